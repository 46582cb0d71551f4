// Number inputs show and read what the user typed. Qt's input mask (and an input's length limit) drops
// a typed character its place does not take without a sign: "1 5" typed into a two-place mask became 1,
// "12,5" typed into a digits-only mask became 125, and the field stored a number nobody typed. A
// number input therefore has no mask and no length limit: it remembers its places (the digits its
// field takes) and shows every character typed, a gap, a comma, a sign, a letter or a digit past its
// last place included, so what is painted, what a screen reader hears and what the field's check reads
// are one text. The check refuses such a text with the input's own message; nothing is stored or
// searched as the digits left.
#pragma once

#include <QString>
#include <QStringView>

#include <optional>

class QLineEdit;

namespace ui {

// A number input of a whole number of at most `places` digits: no mask, no length limit, every typed
// character shown. Written through a field binding (ui::writeFieldText), a text that is no such number
// raises ConversionError naming the input, so the input's field message is shown and nothing stored.
void wholeNumberInput(QLineEdit* edit, int places);

// The same for an input set up with a mask of digit places ("99999999", "000;_") or a length limit:
// the places are what the mask or the limit allowed. Any other mask is left as it is.
void keepTypedText(QLineEdit* edit);

// An input of an amount with decimals that holds `places` characters ("12345678,99": 11): no length
// limit, every typed character shown, and a point typed is taken as the program's decimal comma
// ("1234.5" shows and reads "1234,5"). Its form checks the amount itself.
void decimalInput(QLineEdit* edit, int places);
// The same with the places taken from the input's length limit.
void takeDecimalComma(QLineEdit* edit);

// The places of a number input; 0 for any other input.
int numberPlaces(const QLineEdit* edit);
// Whether the input is a whole-number input (wholeNumberInput, keepTypedText).
bool isWholeNumberInput(const QLineEdit* edit);

// The message a refused whole number shows when no field message is registered for the input (the
// device search's serial box: its digits-only message); empty: the conversion text.
void setRefusalMessage(QLineEdit* edit, const QString& message);

// The text of an input as typed, trimmed: a masked one with its empty places as blanks.
QString maskedText(const QLineEdit* edit);

// Whether the text typed holds more characters than the input has places (a digit typed into a full
// input, or anything after one).
bool typedPastLastPlace(const QLineEdit* edit);

// Whether `text` holds ASCII digits only (an empty text does): the one digits check of the program's
// number inputs, search boxes, masks and check digits.
bool allDigits(QStringView text);

// Whether `text` is a whole number the input takes: digits only, no more than its places.
bool acceptsWholeNumber(const QLineEdit* edit, const QString& text);

// The whole number typed into a whole-number input: nullopt when nothing was typed; ConversionError
// naming the input (so its field message is shown) for a gap, a sign, a comma or any other character
// among the digits, or a digit past its last place.
std::optional<long long> typedWholeNumber(const QLineEdit* edit);

} // namespace ui
