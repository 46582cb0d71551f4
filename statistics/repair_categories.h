// The counting behind the repair category chains: the repair log's records of each of up to five
// categories (by repair date or by the days until a further examination), counted by their repair,
// maintenance and planned-maintenance flags, and the counts added into the category rows of the
// scratch table. No widgets; the result forms and the benchmark use it.
//
// The records are those the shared repair cursor shows (its filter and master link honoured); the
// cursor itself does not move. A record lies in every category that holds it. A repair date that is
// no calendar date and an empty number of days lie in no category.
#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <functional>

namespace dbase {
class Table;
}

namespace statistics {

// What a repair category is made of.
enum class RepairScan {
    None, // not a repair chain
    Date, // DAT between the bounds, both calendar dates "yyyy.MM.dd"
    Days, // TVIZSGSZ between the bounds, both whole numbers
};

// The ten bound texts: lower 1, upper 1, lower 2, ... upper 5; an empty text leaves its category
// out (CategoryBounds of the result forms).
using BoundTexts = std::array<QString, 10>;

// The category label of a pair, as the definition form writes it into CARA.
QString repairCategoryLabel(const QString& lower, const QString& upper);

struct RepairCount {
    std::int64_t records = 0;     // the records in the category
    std::int64_t repairs = 0;     // JAV
    std::int64_t maintenance = 0; // KARB
    std::int64_t planned = 0;     // TKARB
    bool operator==(const RepairCount&) const = default;
};

// Counts the records the cursor shows into the five categories (a category not in use stays at 0).
// A bound that does not convert (no calendar date, no whole number) raises ui::ConversionError
// before anything is counted. `shown`, when given, receives the number of records the cursor shows
// (its record count, taken in the same pass).
std::array<RepairCount, 5> countRepairCategories(dbase::Table& repairs, RepairScan kind,
                                                 const BoundTexts& bounds, std::int64_t* shown = nullptr);

// Adds the counts into the scratch table's rows, each row written once. A category's row is the
// first one of its label in the order of the current index (so of two categories with the same
// bounds the first row gets both counts and the second stays at 0). `missing` is called once for
// every category in use whose row the scratch table does not hold; `lookupFailed` once for a
// category whose lookup raised an engine error (which then counts as not found).
void addRepairCounts(dbase::Table& scratch, const BoundTexts& bounds,
                     const std::array<RepairCount, 5>& counts, const std::function<void()>& missing,
                     const std::function<void()>& lookupFailed);

} // namespace statistics
