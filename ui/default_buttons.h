// No push button of a form is a default or auto-default one, so Enter, which moves the focus from
// input to input, never presses a button by accident. A button that has the focus is pressed by
// Enter, as by Space: the user has gone to it on purpose.
#pragma once

class QWidget;

namespace ui {

// Clears default and autoDefault on every push button under `form`, and lets Enter press the one
// that has the focus.
void noDefaultButtons(QWidget* form);

} // namespace ui
