// Masked inputs read as the user typed them. Qt's input mask drops a typed character that its place
// does not take, so where the mask shows its empty places with a character other than the space, a
// blank typed between digits vanished ("1 5" became 15 and was stored). keepTypedBlanks makes a typed
// blank an empty place, as it always is where the blank character is the space; maskedText reads every
// empty place as a blank. A gap thus stays in the text, and the field's own check refuses it.
#pragma once

#include <QString>

class QLineEdit;

namespace ui {

// The text of an input, a masked one with its empty places as blanks; trimmed.
QString maskedText(const QLineEdit* edit);

// A blank typed into the masked input leaves an empty place and moves on, whatever character the
// mask shows its empty places with.
void keepTypedBlanks(QLineEdit* edit);

} // namespace ui
