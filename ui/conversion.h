// Text to number and date conversions of the inputs. Each raises ConversionError when the text
// is not what it should be; the error names the input, so the application error handler can
// tell which field it was.
#pragma once

#include <QDate>
#include <QString>

#include <optional>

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

} // namespace ui
