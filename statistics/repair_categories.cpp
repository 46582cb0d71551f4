// The counting behind the repair category chains: see repair_categories.h.
#include "statistics/repair_categories.h"

#include "statistics/shown_records.h"
#include "ui/conversion.h"

#include "dbase/database.h"
#include "dbase/error.h"
#include "dbase/record.h"
#include "dbase/table.h"

#include <map>
#include <optional>

namespace statistics {

namespace {

// A day as yyyymmdd, so that days compare as whole numbers.
using Day = std::int32_t;

// Month and day each take two decimal places, so numeric order is calendar order: 5 March 2024
// gives 2024 * 10000 + 3 * 100 + 5 = 20240305.
Day dayOf(const QDate& d) {
    return d.year() * 10000 + d.month() * 100 + d.day();
}

// A stored repair date "yyyy.MM.dd" as a day; nullopt when it names no day of the calendar.
std::optional<Day> storedDay(const char* p, std::size_t length) {
    // The length is tested first, so that the dots and the digit positions up to p[9] are known to
    // lie inside the field.
    if (length < 10 || p[4] != '.' || p[7] != '.') return std::nullopt;
    // A field wider than ten bytes may hold nothing but padding after the date; "2024.03.05x" is
    // no date.
    for (std::size_t i = 10; i < length; ++i)
        if (!dbase::rec::isPad(p[i])) return std::nullopt;
    // Leaves out the two dots: "2024.03.05" becomes "20240305".
    const char digits[8] = {p[0], p[1], p[2], p[3], p[5], p[6], p[8], p[9]};
    // Must come before the loop below, which subtracts '0' from each character without a check of
    // its own.
    if (!dbase::rec::isCalendarDate(std::string_view(digits, 8))) return std::nullopt;
    Day d = 0;
    for (char c : digits)
        d = d * 10 + (c - '0');
    return d;
}

// Both bounds belong to the range. `used` is kept apart from them because 0 is also a possible
// bound.
struct Range {
    bool used = false;
    std::int64_t lower = 0, upper = 0;
};

} // namespace

// addRepairCounts looks rows up by this text, so the spaces around the hyphen are part of the key:
// bounds "1" and "30" give "1 - 30".
QString repairCategoryLabel(const QString& lower, const QString& upper) {
    return lower + QStringLiteral(" - ") + upper;
}

// Works in three steps: the bound texts become numeric ranges, the log is read in parts that each
// fill counters of their own, and the parts are summed. A conversion error can therefore only come
// before the scan.
std::array<RepairCount, 5> countRepairCategories(dbase::Table& repairs, RepairScan kind,
                                                 const BoundTexts& bounds, std::int64_t* shown) {
    std::array<Range, 5> ranges{};
    for (std::size_t k = 0; k < 5; ++k) {
        // Category k has its pair at 2k and 2k + 1: the third one (k = 2) reads bounds[4] and
        // bounds[5].
        const QString& lower = bounds[2 * k];
        const QString& upper = bounds[2 * k + 1];
        if (lower.isEmpty() || upper.isEmpty()) continue;
        Range& r = ranges[k];
        r.used = true;
        if (kind == RepairScan::Date) {
            r.lower = dayOf(ui::toDate(lower));
            r.upper = dayOf(ui::toDate(upper));
        } else {
            r.lower = ui::toInt(lower);
            r.upper = ui::toInt(upper);
        }
    }
    std::array<RepairCount, 5> counts{};
    // Without a category to count there is no need to read the log; the record count alone serves
    // `shown`.
    if (kind == RepairScan::None) {
        if (shown) *shown = repairs.recordCount();
        return counts;
    }
    const dbase::FieldDef& key = repairs.field(kind == RepairScan::Date ? "DAT" : "TVIZSGSZ");
    const dbase::FieldDef& jav = repairs.field("JAV");
    const dbase::FieldDef& karb = repairs.field("KARB");
    const dbase::FieldDef& tkarb = repairs.field("TKARB");
    // Counts per part of the log, read at once, added up after.
    constexpr unsigned kParts = 4;
    // Each part writes only its own element, so the counters need no lock. Five counts of 32 bytes
    // and `shown` make 168 bytes, which the alignment rounds up to 192.
    struct alignas(64) PartCounts : std::array<RepairCount, 5> {
        std::int64_t shown = 0;
    }; // a cache line of its own
    std::array<PartCounts, kParts> perPart{};
    // Since the parts are read at once, this callback may write nothing but perPart[part]; the
    // ranges and field definitions are only read.
    forEachShownInParts(repairs, kParts, [&](unsigned part, const char* rec) {
        // Counted before the value is looked at, so a record that lies in no category is still
        // counted as shown.
        ++perPart[part].shown;
        double value = 0;
        if (kind == RepairScan::Date) {
            const std::optional<Day> d = storedDay(rec + key.offset, std::size_t(key.length));
            if (!d) return;
            value = *d;
        } else if (!dbase::rec::readNumber(rec, key, value)) {
            return;
        }
        // Ranges may overlap, so the loop does not stop at the first match: with 1 - 30 and 20 -
        // 40, a value of 25 counts in both. A reversed pair such as 30 - 1 matches nothing.
        for (std::size_t k = 0; k < 5; ++k) {
            const Range& r = ranges[k];
            if (!r.used || value < double(r.lower) || value > double(r.upper)) continue;
            RepairCount& c = perPart[part][k];
            ++c.records;
            c.repairs += dbase::rec::logical(rec, jav) ? 1 : 0;
            c.maintenance += dbase::rec::logical(rec, karb) ? 1 : 0;
            c.planned += dbase::rec::logical(rec, tkarb) ? 1 : 0;
        }
    });
    if (shown) *shown = 0;
    for (const auto& part : perPart) {
        if (shown) *shown += part.shown;
        for (std::size_t k = 0; k < 5; ++k) {
            counts[k].records += part[k].records;
            counts[k].repairs += part[k].repairs;
            counts[k].maintenance += part[k].maintenance;
            counts[k].planned += part[k].planned;
        }
    }
    return counts;
}

void addRepairCounts(dbase::Table& scratch, const BoundTexts& bounds,
                     const std::array<RepairCount, 5>& counts, const std::function<void()>& missing,
                     const std::function<void()>& lookupFailed) {
    // Collecting by record number merges categories that share a row: two categories "1 - 30" with
    // 4 repairs each give their common row 8, in one write.
    std::map<std::uint32_t, RepairCount> rows; // record number -> what it gets
    for (std::size_t k = 0; k < 5; ++k) {
        const QString& lower = bounds[2 * k];
        const QString& upper = bounds[2 * k + 1];
        if (lower.isEmpty() || upper.isEmpty()) continue;
        bool found = false;
        // The try block covers a single lookup, so an engine error costs only that category and
        // the loop goes on with the next.
        try {
            found = scratch.findKey(dbase::KeyValue(repairCategoryLabel(lower, upper).toStdString()));
        } catch (const dbase::Error&) {
            if (lookupFailed) lookupFailed();
            continue;
        }
        if (!found) {
            // A missing row is reported only if its category counted at least one record; with
            // none, there is nothing to add.
            if (missing && counts[k].records > 0) missing();
            continue;
        }
        // The record number has to be taken now, because the next findKey moves the cursor.
        RepairCount& row = rows[scratch.recNo()];
        row.records += counts[k].records;
        row.repairs += counts[k].repairs;
        row.maintenance += counts[k].maintenance;
        row.planned += counts[k].planned;
    }
    if (rows.empty()) return;
    // A scratch table that belongs to no database is edited without a unit of work. With one, the
    // commit below is reached only if no edit raised an error.
    std::optional<dbase::UnitOfWork> work;
    if (scratch.database()) work.emplace(*scratch.database());
    for (const auto& [recNo, c] : rows) {
        if (!scratch.gotoRecNo(recNo)) continue;
        scratch.edit();
        // The counts are added to what the row already holds, so calling this twice with the same
        // counts doubles them. `records` is not written; it only decides whether a missing row is
        // reported.
        scratch.setInt("NUMB", scratch.asInt("NUMB") + c.repairs);
        scratch.setInt("NUMC", scratch.asInt("NUMC") + c.maintenance);
        scratch.setInt("NUMD", scratch.asInt("NUMD") + c.planned);
        scratch.post();
    }
    if (work) work->commit();
    // The lookups and edits have moved the cursor; the caller gets it back on the first row.
    scratch.first();
}

} // namespace statistics
