// The one form every number of the program is shown in, on screen and in print: the general form
// with the decimal separator of the program's own (Hungarian) locale, whatever the desktop is set to.
// 3.00 is shown as "3", 2.50 as "2,5", a whole number without digit groups. The grid model and the
// field binding show every numeric field through it, so what a grid cell or an input reads (also to
// a screen reader) is what it paints, and what an editable input shows is read back as the same value.
#pragma once

#include <QString>

#include <string_view>

namespace ui {

// The decimal separator of the numbers shown (the program locale's: ",").
QString decimalSeparator();

// A computed value: whole numbers below 10^15 with all their digits, others with at most 15
// significant digits; "" for infinities and NaN.
QString shownNumber(double value);

// The stored text of a numeric field ("35.00", "  24", "-0.50"): its digits exactly as stored (no
// rounding through a double), the zeros ending its fraction and the point dropped or turned into the
// separator: "35", "24", "-0,5". An empty text stays empty; a text in another number form ("1.5E3")
// is shown through its value; a text that is no number at all is shown as stored, trimmed.
QString shownNumber(std::string_view stored);

} // namespace ui
