// Text to number and date conversions of the inputs. Each raises ConversionError when the text
// is not what it should be; the error names the input, so the application error handler can
// tell which field it was.
#pragma once

#include <QDate>
#include <QString>

#include <optional>
#include <string_view>

class QLineEdit;
class QWidget;

namespace ui {

// A whole number: optional blanks around, an optional sign, digits. "19-5", "", "1.5" fail.
long long toInt(const QString& text, QWidget* editor = nullptr);
long long toInt(const QLineEdit* edit);
// A number with an optional decimal point or comma ("12", "-3.5", "2,25").
double toNumber(const QString& text, QWidget* editor = nullptr);
double toNumber(const QLineEdit* edit);
// A "yyyy.MM.dd" date.
QDate toDate(const QString& text, QWidget* editor = nullptr);

// The same, where a blank text means "no value".
std::optional<long long> toOptionalInt(const QString& text, QWidget* editor = nullptr);
std::optional<double> toOptionalNumber(const QString& text, QWidget* editor = nullptr);

// True when the trimmed text is empty or the empty date mask (".  ." and the like).
bool isBlankDate(const QString& text);

// A date text as the program stores it: "yyyy.MM.dd" naming a day of the calendar. A blank text
// and the empty date mask mean "no date" and pass (a form that needs a date says so itself).
bool isValidDateText(const QString& text);
// The same as a check: raises ConversionError naming `editor` for any other text.
void checkDateText(const QString& text, QWidget* editor = nullptr);

// The text fields that hold date texts are named by the table catalogue through one lookup (by the
// table's file name and the field name); without it no text field is a date.
using DateTextLookup = bool (*)(std::string_view fileName, std::string_view field);
void setDateTextLookup(DateTextLookup lookup);
bool isDateTextField(std::string_view fileName, std::string_view field);

// Text as a field of a data file can hold it: composed (NFC), so "e" followed by a combining acute
// becomes the "é" Windows-1250 has. A character the file still cannot hold raises ConversionError
// naming `editor` and the character; nothing is replaced.
QString storableText(const QString& text, QWidget* editor = nullptr);

} // namespace ui
