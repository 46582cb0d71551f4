// Moving the focus along a form's tab order, the way Tab does.
#pragma once

class QWidget;

namespace ui {

// The control after `from` in the tab order of its window that can take the focus by Tab
// (enabled, visible, a tab stop); after the last one the search wraps to the first. nullptr
// when there is none but `from`.
QWidget* nextTabStop(QWidget* from);
// Moves the focus there; false when there is nowhere to go.
bool focusNextTabStop(QWidget* from);

} // namespace ui
