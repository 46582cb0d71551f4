// Enter moves the focus to the next control in tab order, so a form can be filled in without
// the mouse. The key is not swallowed: the control still gets it and reacts as it ordinarily does
// (a line edit ends its editing, nothing presses a button since no button is a default one).
// Memos, grids, buttons and radio buttons do not get it, so Enter in a memo starts a new line.
#pragma once

#include <QObject>

class QCheckBox;
class QKeyEvent;
class QWidget;

namespace ui {

// True for Enter and Return without Ctrl, Alt or Meta.
bool isEnterKey(const QKeyEvent* event);

class EnterToNext : public QObject {
    Q_OBJECT
public:
    // The one filter every control shares.
    static EnterToNext& instance();
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};

// Attaches the handler to one control (not to a digits-only field, which has Enter-to-next of
// its own).
void enterToNext(QWidget* control);
// Attaches it to every single-line input under `form`: line edits, combo boxes, spin and date
// edits, check boxes. Memos, grids, buttons and radio buttons are left out.
void enterToNextAll(QWidget* form);
// Whether the handler is attached to the control.
bool hasEnterToNext(const QWidget* control);

// Enter flips the check box; the focus stays on it and the key goes on as usual.
void enterTogglesCheckBox(QCheckBox* box);

} // namespace ui
