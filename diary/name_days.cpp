/*
 * Turns a date into its name-day key: 2024-02-25 gives "02.24", 2023-02-25 gives "02.25", an
 * invalid date gives none.
 */
#include "diary/name_days.h"

namespace diary {

std::optional<QString> nameDayKey(const QDate& day) {
    if (!day.isValid()) return std::nullopt;
    if (QDate::isLeapYear(day.year()) && day.month() == 2 && day.day() >= 24) {
        if (day.day() == 24) return std::nullopt;
        return day.addDays(-1).toString(QStringLiteral("MM.dd"));
    }
    return day.toString(QStringLiteral("MM.dd"));
}

} // namespace diary
