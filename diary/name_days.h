// The key of a day's row in the name-day table: its month and day, "02.14". The shipped table holds
// the rows of a common year (plus "02.29"). In a leap year custom moves the names of 24 to 28
// February one day later and leaves 24 February without names, so there 25 to 29 February read the
// row of the day before and 24 February has no key (shown as "Nem ismert", like a missing row).
#pragma once

#include <QDate>
#include <QString>

#include <optional>

namespace diary {

std::optional<QString> nameDayKey(const QDate& day);

} // namespace diary
