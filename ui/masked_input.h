// Number inputs read as the user typed them. Qt's input mask (and an input's length limit) drops a
// typed character its place does not take without a sign: "1 5" typed into a two-place mask became 1,
// "12,5" typed into a digits-only mask became 125, and the field stored a number nobody typed.
// keepTypedText makes an input keep every typed character: a blank becomes an empty place whatever
// character the mask shows its empty places with, and a character the input has no place for (a digit
// past its last place, a comma, point, minus or letter a digits-only mask cannot take) is kept beside
// the text, at the place it was typed. maskedText reads the input with both, so the field's own check
// refuses the gap or the stray character with the field's message instead of storing what is left.
// Deleting (Backspace, Delete, cutting) or setting the text lets the kept characters go: what the
// input then shows is what the user means.
#pragma once

#include <QString>

#include <optional>

class QLineEdit;

namespace ui {

// The text of an input as typed: a masked one with its empty places as blanks and the characters it
// could not take at their places; trimmed.
QString maskedText(const QLineEdit* edit);

// The input keeps what is typed into it as described above.
void keepTypedText(QLineEdit* edit);

// For an input of a field with decimals: as keepTypedText, and a point typed is taken as the program's
// decimal comma ("1234.5" shows and reads "1234,5").
void takeDecimalComma(QLineEdit* edit);

// Whether the input kept a character typed past its last place (a digit typed into a full input, or
// anything after one; a blank there is no character). maskedText reads such a digit with the others
// ("100" and a "0" past three places read "1000"), though the input shows what it holds: a number check
// refuses it as well.
bool typedPastLastPlace(const QLineEdit* edit);

// The whole number typed into a digits-only input, read by maskedText: nullopt when nothing was typed;
// ConversionError naming the input (so its field message is shown) for a gap, a sign, a comma or any
// other character among the digits, or a digit typed past its last place.
std::optional<long long> typedWholeNumber(const QLineEdit* edit);

} // namespace ui
