// No push button of a form is a default or auto-default one, so Enter, which moves the focus
// from input to input, never presses a button by accident.
#pragma once

class QWidget;

namespace ui {

// Clears default and autoDefault on every push button under `form`.
void noDefaultButtons(QWidget* form);

} // namespace ui
