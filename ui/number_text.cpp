// The shown form of numbers; see number_text.h.
#include "number_text.h"

#include "application.h"

#include <QLocale>

#include <charconv>
#include <cmath>
#include <system_error>

namespace ui {

QString decimalSeparator() {
    // Filled on the first call and kept, so the locale is asked once per run.
    static const QString separator = programLocale().decimalPoint();
    return separator;
}

QString shownNumber(double value) {
    if (!std::isfinite(value)) return QString();
    // In this range a double holds whole numbers exactly and qlonglong has room for them. Negative
    // zero comes out as "0".
    if (value == std::trunc(value) && std::fabs(value) < 1e15) return QString::number(qlonglong(value));
    // Fifteen digits drop binary rounding noise: 0.1 + 0.2 gives "0.3". QString::number writes a
    // point whatever the locale, so the next step can rely on finding one.
    QString s = QString::number(value, 'g', 15);
    s.replace(QLatin1Char('.'), decimalSeparator());
    return s;
}

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

QString shownNumber(std::string_view stored) {
    while (!stored.empty() && (stored.front() == ' ' || stored.front() == '\t'))
        stored.remove_prefix(1);
    while (!stored.empty() && (stored.back() == ' ' || stored.back() == '\t'))
        stored.remove_suffix(1);
    if (stored.empty()) return QString();

    // A plain decimal ("-12.50", "7", ".5"): rewritten digit by digit.
    std::string_view rest = stored;
    const bool negative = rest.front() == '-';
    if (rest.front() == '-' || rest.front() == '+') rest.remove_prefix(1);
    // Only the first point splits the text: "1.2.3" leaves a point in the fraction, which then
    // fails the digit test.
    const std::size_t point = rest.find('.');
    std::string_view whole = rest.substr(0, point);
    std::string_view fraction = point == std::string_view::npos ? std::string_view() : rest.substr(point + 1);
    // A lone "-" or "." has no digits on either side and is therefore not plain.
    bool plain = !whole.empty() || !fraction.empty();
    for (char c : whole)
        plain = plain && isDigit(c);
    for (char c : fraction)
        plain = plain && isDigit(c);
    if (plain) {
        // The last digit is kept, so "007" gives "7" and "000" gives "0".
        while (whole.size() > 1 && whole.front() == '0')
            whole.remove_prefix(1);
        // "12.50" keeps the fraction "5"; "35.00" keeps none and then gets no separator.
        while (!fraction.empty() && fraction.back() == '0')
            fraction.remove_suffix(1);
        QString s =
            whole.empty() ? QStringLiteral("0") : QString::fromLatin1(whole.data(), qsizetype(whole.size()));
        if (!fraction.empty())
            s += decimalSeparator() + QString::fromLatin1(fraction.data(), qsizetype(fraction.size()));
        // "-0.00" has become "0" by now and loses its sign; "-0.50" is "0,5" and gets it back.
        if (negative && s != QLatin1String("0")) s.prepend(QLatin1Char('-'));
        return s;
    }

    // Another number form: through its value (read without the C library's locale).
    std::string_view digits = stored;
    // from_chars takes a leading minus but no plus.
    if (digits.front() == '+') digits.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The whole text must have been read: "12abc" stops at the "a" and is shown as stored, while
    // "1.5E3" goes on as 1500.
    if (error == std::errc() && end == digits.data() + digits.size() && std::isfinite(value))
        return shownNumber(value);
    return QString::fromUtf8(stored.data(), qsizetype(stored.size()));
}

} // namespace ui
