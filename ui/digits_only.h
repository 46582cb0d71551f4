// Serial-number search fields take digits only. Enter moves on to the next control, digits and
// Backspace pass, every other character (control characters such as Ctrl+V included) is refused
// with a message and never reaches the field. Text that arrives otherwise (the context menu's
// paste, drag and drop) is refused the same way when it holds anything but digits.
#pragma once

#include <QString>

class QLineEdit;

namespace ui {

// "Hibás a karakter (csak numerikus karakter adható meg) !!!"
QString digitsOnlyMessage();

void digitsOnly(QLineEdit* edit);

} // namespace ui
