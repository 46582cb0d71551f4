// Moving the focus along a form's tab order, the way Tab does, and the first place to type into.
#pragma once

#include <QList>

class QWidget;

namespace ui {

// The control after `from` in the tab order of its window that can take the focus by Tab
// (enabled, visible, a tab stop); after the last one the search wraps to the first. nullptr
// when there is none but `from`.
QWidget* nextTabStop(QWidget* from);
// Moves the focus there, marked as a keyboard move as Tab marks it (the focus frame shows); false
// when there is nowhere to go.
bool focusNextTabStop(QWidget* from);

// Whether the user can type into (or choose in) the control: enabled, taking focus, not read-only.
bool isEditableInput(const QWidget* control);
// Gives the focus to the first of `inputs` that is editable; false when none is.
bool focusFirstEditable(const QList<QWidget*>& inputs);

} // namespace ui
