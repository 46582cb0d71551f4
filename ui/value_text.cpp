/*
 * Turns numbers, moments and logical values into display text; both groupedNumber() forms finish
 * in groupDigits().
 */
#include "value_text.h"

#include <algorithm>
#include <cmath>

namespace ui {

QString groupDigits(const QString& number) {
    const qsizetype start = number.startsWith(QLatin1Char('-')) ? 1 : 0;
    const qsizetype comma = number.indexOf(QLatin1Char(','), start);
    const qsizetype end = comma < 0 ? number.size() : comma;
    if (end == start) return number;
    for (qsizetype i = start; i < number.size(); ++i)
        if (i != comma && !number[i].isDigit()) return number;
    QString out = number;
    // Goes from right to left, so insertions don't shift the places still to come: "-1234567,25"
    // is split at 5, then 2. Stopping above `start` keeps "-123" whole.
    for (qsizetype i = end - 3; i > start; i -= 3)
        out.insert(i, QChar(kDigitGroupSeparator));
    return out;
}

QString groupedNumber(double value, int decimals) {
    if (!std::isfinite(value)) return QString();
    QString s = QString::number(value, 'f', std::max(decimals, 0));
    // A value that rounds to zero is written without a sign.
    if (s.startsWith(QLatin1Char('-')) && s.mid(1).toDouble() == 0) s.remove(0, 1);
    s.replace(QLatin1Char('.'), QLatin1Char(','));
    return groupDigits(s);
}

QString groupedNumber(long long value) {
    return groupDigits(QString::number(value));
}

QString dateTimeText(const QDateTime& moment) {
    return moment.toLocalTime().toString(QStringLiteral("yyyy.MM.dd HH:mm:ss"));
}

QString logicalText(bool value) {
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

} // namespace ui
