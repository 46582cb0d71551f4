// The summary figures: see summary_figures.h.
#include "statistics/summary_figures.h"

#include "statistics/tally.h"
#include "store/data_module.h"

#include "dbase/codepage.h"
#include "dbase/error.h"
#include "dbase/record.h"
#include "dbase/table.h"
#include "dbase/file_view.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace statistics {

namespace {

using dbase::FieldDef;

const QString kNotAvailable = QStringLiteral("N.A");

dbase::Table& componentOf(store::TDataModule2& dm, const char* name) {
    dbase::Table* t = dm.table(name);
    if (!t) throw std::logic_error(std::string("no table component ") + name);
    return *t;
}

const FieldDef& fieldOf(const dbase::FileView& file, const char* name) {
    const int i = file.schema().find(name);
    if (i < 0) dbase::raise(dbase::ErrorCode::NoSuchField, std::string("Field ") + name + " not found");
    return file.schema().fields[std::size_t(i)];
}

std::string_view textOf(const char* rec, const FieldDef& f) {
    const char* p = rec + f.offset;
    return std::string_view(p, dbase::rec::trimmedLength(p, std::size_t(f.length)));
}

// A number of a record read as a whole number (fields with decimals rounded half to even); nullopt
// when the field is empty.
std::optional<std::int64_t> wholeOf(const char* rec, const FieldDef& f) {
    if (f.decimals == 0)
        if (std::optional<std::int64_t> w = dbase::rec::wholeNumber(rec, f)) return w;
    double v;
    if (!dbase::rec::readNumber(rec, f, v)) return std::nullopt;
    return roundHalfEven(v);
}

bool present(const std::optional<std::int64_t>& v, Presence rule) {
    switch (rule) {
    case Presence::NonZero:
        return v.value_or(0) != 0;
    case Presence::NonEmptyNonZero:
        return v && *v != 0;
    case Presence::Positive:
        return v && *v > 0;
    case Presence::NonEmpty:
        return v.has_value();
    }
    return false;
}

// A date text takes part unless it is the empty mask (".  .") or wholly empty.
bool presentDate(std::string_view text) {
    std::size_t b = 0;
    while (b < text.size() && text[b] == ' ')
        ++b;
    text.remove_prefix(b);
    return !text.empty() && text != ".  .";
}

// What the scan gathers for one field (with one presence rule): every row of the member over that
// field reads its figure from here, so each value is read once per record.
struct FieldScan {
    enum Kind { Number, Date, Photo, Flag } kind = Number;
    const FieldDef* field = nullptr;
    Presence presence = Presence::NonZero;
    bool any = false;
    std::int64_t low = 0, high = 0, sum = 0, count = 0;
    std::int64_t total = 0;     // every value, an empty one as 0
    std::int64_t records = 0;   // records seen
    std::int64_t marked = 0;    // photos, or true flags
    std::string oldest, newest; // Windows-1250
};

FieldScan::Kind kindOf(Figure f) {
    switch (f) {
    case Figure::Oldest:
    case Figure::Newest:
        return FieldScan::Date;
    case Figure::Photos:
        return FieldScan::Photo;
    case Figure::FlagTrue:
    case Figure::FlagNotTrue:
        return FieldScan::Flag;
    default:
        return FieldScan::Number;
    }
}

void take(FieldScan& m, const char* rec) {
    ++m.records;
    switch (m.kind) {
    case FieldScan::Number: {
        const std::optional<std::int64_t> v = wholeOf(rec, *m.field);
        m.total += v.value_or(0);
        if (!present(v, m.presence)) return;
        if (!m.any || *v < m.low) m.low = *v;
        if (!m.any || *v > m.high) m.high = *v;
        m.any = true;
        m.sum += *v;
        ++m.count;
        return;
    }
    case FieldScan::Date: {
        const std::string_view d = textOf(rec, *m.field);
        if (!presentDate(d)) return;
        if (!m.any || d < m.oldest) m.oldest.assign(d);
        if (!m.any || d > m.newest) m.newest.assign(d);
        m.any = true;
        return;
    }
    case FieldScan::Photo:
        m.marked += dbase::rec::memoBlock(rec, *m.field) != 0 ? 1 : 0;
        return;
    case FieldScan::Flag:
        m.marked += dbase::rec::logical(rec, *m.field) ? 1 : 0;
        return;
    }
}

QString shown(const FieldScan& m, Figure figure, bool zeroForNoExtreme) {
    const QString none = zeroForNoExtreme ? QStringLiteral("0") : kNotAvailable;
    switch (figure) {
    case Figure::Smallest:
        return m.any ? QString::number(m.low) : none;
    case Figure::Largest:
        return m.any ? QString::number(m.high) : none;
    case Figure::Average: {
        const std::optional<std::int64_t> a = roundedAverage(m.sum, m.count);
        return a && m.sum != 0 ? QString::number(*a) : kNotAvailable;
    }
    case Figure::Total:
        return QString::number(m.total);
    case Figure::Oldest:
        return m.any ? QString::fromStdString(dbase::cp1250ToUtf8(m.oldest)) : kNotAvailable;
    case Figure::Newest:
        return m.any ? QString::fromStdString(dbase::cp1250ToUtf8(m.newest)) : kNotAvailable;
    case Figure::FlagNotTrue:
        return QString::number(m.records - m.marked);
    default:
        return QString::number(m.marked);
    }
}

bool scanned(Figure f) {
    switch (f) {
    case Figure::Smallest:
    case Figure::Largest:
    case Figure::Average:
    case Figure::Total:
    case Figure::Oldest:
    case Figure::Newest:
    case Figure::Photos:
    case Figure::FlagTrue:
    case Figure::FlagNotTrue:
        return true;
    default:
        return false;
    }
}

// The person named most often in the two performer fields, with the tie rule of the scratch table
// it was once tallied in: first performers in ascending order of their count (key order among equal
// counts), then those named only second, the same way; among equal totals the one added last.
std::optional<std::string> mostNamedPerson(const TextTally& first, const TextTally& second) {
    auto ascending = [](const TextTally& t) {
        std::vector<std::size_t> order = t.keyOrder();
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t a, std::size_t b) { return t.count(a) < t.count(b); });
        return order;
    };
    TextTally persons; // in the order rows were appended
    for (std::size_t i : ascending(first))
        persons.add(first.key(i), first.count(i));
    for (std::size_t i : ascending(second))
        persons.add(second.key(i), second.count(i));
    std::optional<std::size_t> best;
    for (std::size_t i = 0; i < persons.size(); ++i)
        if (!best || persons.count(i) >= persons.count(*best)) best = i;
    if (!best) return std::nullopt;
    return std::string(persons.key(*best));
}

// Association rows per software (serial, name and version) of a file: the smallest and largest
// number, over the software whose serial is not blank; nullopt when there is none.
std::optional<std::pair<std::int64_t, std::int64_t>> associationRange(dbase::Table& component) {
    component.recordCount(); // brings the view up to date
    const dbase::FileView file = component.fileView();
    const FieldDef& serial = fieldOf(file, "SZVSORSZ");
    const FieldDef& name = fieldOf(file, "SZVMEGN");
    const FieldDef& version = fieldOf(file, "SZVVERZIO");
    TextTally tally;
    std::string key;
    for (std::uint32_t r = 1; r <= file.recordCount(); ++r) {
        const char* rec = file.record(r);
        if (rec[0] == '*') continue;
        const std::string_view s = textOf(rec, serial);
        std::size_t b = 0;
        while (b < s.size() && s[b] == ' ')
            ++b;
        if (b == s.size()) continue; // a blank serial is counted 0 and filtered out
        key.assign(s.substr(b));
        key += '\x01';
        key += textOf(rec, name);
        key += '\x01';
        key += textOf(rec, version);
        tally.add(key);
    }
    if (tally.size() == 0) return std::nullopt;
    std::int64_t lo = tally.count(0), hi = tally.count(0);
    for (std::size_t i = 1; i < tally.size(); ++i) {
        lo = std::min(lo, tally.count(i));
        hi = std::max(hi, tally.count(i));
    }
    return std::make_pair(lo, hi);
}

} // namespace

void collectSummary(const SummaryDef& def, store::TDataModule2& dm,
                    const std::function<void(const char*, const QString&)>& write) {
    dbase::Table& table = componentOf(dm, def.table);
    table.recordCount(); // brings the view up to date with other copies' writes
    const dbase::FileView file = table.fileView();

    // 1. Over every live record of the file: distinct counts, most frequent values, performers.
    std::map<std::string, TextTally> tallies; // by field
    for (const SummaryRowDef& row : def.rows)
        if (row.figure == Figure::Distinct || row.figure == Figure::MostFrequent)
            tallies[row.field];
        else if (row.figure == Figure::Performer)
            tallies["JAVVEGA"], tallies["JAVVEGB"];
    if (!tallies.empty()) {
        std::vector<std::pair<const FieldDef*, TextTally*>> fields;
        for (auto& [name, tally] : tallies)
            fields.emplace_back(&fieldOf(file, name.c_str()), &tally);
        for (std::uint32_t r = 1; r <= file.recordCount(); ++r) {
            const char* rec = file.record(r);
            if (rec[0] == '*') continue;
            for (auto& [f, tally] : fields)
                if (std::string_view v = textOf(rec, *f); !v.empty() && v.find_first_not_of(' ') != v.npos)
                    tally->add(v);
        }
    }
    for (const SummaryRowDef& row : def.rows) {
        if (row.figure == Figure::Distinct) {
            write(row.label, QString::number(tallies[row.field].size()));
        } else if (row.figure == Figure::MostFrequent) {
            const std::optional<std::string> v = mostFrequent(tallies[row.field]);
            write(row.label, v ? QString::fromStdString(dbase::cp1250ToUtf8(*v)) : kNotAvailable);
        } else if (row.figure == Figure::Performer) {
            const std::optional<std::string> v = mostNamedPerson(tallies["JAVVEGA"], tallies["JAVVEGB"]);
            write(row.label, v ? QString::fromStdString(dbase::cp1250ToUtf8(*v)) : kNotAvailable);
        } else if (row.figure == Figure::RecordCount) {
            write(row.label, QString::number(componentOf(dm, row.field).recordCount()));
        }
    }

    // 2. The scan, under the table's index range, filter and link, on a cursor of its own so that the
    //    shared table keeps its position. Without a filter or link every live record is visited.
    std::vector<FieldScan> scans;
    std::vector<std::pair<const SummaryRowDef*, std::size_t>> shownRows; // row, its scan
    for (const SummaryRowDef& row : def.rows) {
        if (!scanned(row.figure)) continue;
        const FieldDef* field = &fieldOf(file, row.field);
        const FieldScan::Kind kind = kindOf(row.figure);
        std::size_t k = 0;
        while (k < scans.size() &&
               !(scans[k].field == field && scans[k].kind == kind && scans[k].presence == row.presence))
            ++k;
        if (k == scans.size()) {
            FieldScan m;
            m.kind = kind;
            m.field = field;
            m.presence = row.presence;
            scans.push_back(m);
        }
        shownRows.emplace_back(&row, k);
    }
    if (!scans.empty()) {
        if (!table.filtered() && !table.masterSource()) {
            for (std::uint32_t r = 1; r <= file.recordCount(); ++r) {
                const char* rec = file.record(r);
                if (rec[0] == '*') continue;
                for (FieldScan& m : scans)
                    take(m, rec);
            }
        } else {
            std::unique_ptr<dbase::Table> cursor = dbase::Table::cursorOf(table);
            for (cursor->first(); !cursor->eof(); cursor->next())
                if (const char* rec = cursor->currentRecord())
                    for (FieldScan& m : scans)
                        take(m, rec);
        }
        for (const auto& [row, k] : shownRows)
            write(row->label, shown(scans[k], row->figure, def.zeroForNoExtreme));
    }

    // 3. Association counts per software.
    for (const SummaryRowDef& row : def.rows) {
        if (row.figure != Figure::AssocSmallest && row.figure != Figure::AssocLargest) continue;
        const auto range = associationRange(componentOf(dm, row.field));
        const std::int64_t v = !range                                ? 0
                               : row.figure == Figure::AssocSmallest ? range->first
                                                                     : range->second;
        write(row.label, v == 0 ? kNotAvailable : QString::number(v));
    }
}

} // namespace statistics
