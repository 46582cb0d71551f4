// How the program writes values for people, in one place and whatever the desktop is set to: figures
// with a decimal comma and their digits in groups of three, separated by a no-break space (the form
// the program's Hungarian locale gives, and a figure never breaks across two lines); the date and
// time of day in the program's own date form; logical values as "True" and "False". The charts, the
// reports, the grids and the forms' labels all take their texts from here.
#pragma once

#include <QDateTime>
#include <QString>

namespace ui {

// The separator between the digit groups of a figure: a no-break space.
inline constexpr char16_t kDigitGroupSeparator = u'\u00A0';

// The digits of the whole part of a written number ("-1234567,25", "2097152") in groups of three.
// A text that is no plain number (an exponent, letters) comes back unchanged.
QString groupDigits(const QString& number);
// A number with `decimals` places after the decimal comma, its digits grouped ("1 234,50").
QString groupedNumber(double value, int decimals);
QString groupedNumber(long long value);

// A moment as the program shows it: the local date and time, "yyyy.MM.dd HH:mm:ss".
QString dateTimeText(const QDateTime& moment);

// A logical value as the program shows it.
QString logicalText(bool value);

} // namespace ui
