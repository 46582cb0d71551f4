// The totals of a grouped query, read from the decoded columns of its file where they serve.
#include "query_totals.h"

#include "filter.h"
#include "record.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <map>
#include <mutex>
#include <thread>

namespace dbase::grouped {

namespace {

// ---- Decoded columns ------------------------------------------------------------------------------
//
// The category forms run one statement over the same file once per range, and again at every run.
// For their totals the fields read are decoded once per file state: a record's live flag, each
// field's blank flag (as COUNT sees it) and, for a numeric field whose every value is a whole number
// within 2^53, the number itself. A text field the WHERE clause compares is decoded as codes: its
// different values (every byte of the field) once, and per record the place of its value among
// them, so that the clause is evaluated once per different value instead of once per record.
// The decoding of the last few files read is kept together with their change stamps: any change of
// a file's records (by this program, or by another once this view has caught up with it) makes it
// be decoded again. The decoding reads the file in large pieces past the record cache (a first run
// after the table opened fills no cache it does not need), a large file in parts on several threads.

// Uninitialised huge-page memory, as the record buffer: a million fresh zeroed pages cost more than
// the decoding itself; every element is written.
template <typename T> using DecodedVector = std::vector<T, UninitAllocator<T>>;

struct DecodedColumn {
    DecodedVector<std::uint8_t> blank; // 1: no value (COUNT skips it, a comparison fails)
    bool whole = false;                // `value` holds every value: blank or a whole number within 2^53
    DecodedVector<std::int64_t> value; // 0 where blank
    // Codes: asked for once per file state; given up for a field with too many different values.
    bool codesTried = false;
    bool coded = false;
    DecodedVector<std::uint32_t> code; // per record: its value's place in `values`
    std::string values;                // the different values, the field's width each, in code order
    std::size_t distinct = 0;
};

struct DecodedFile {
    std::weak_ptr<TableFile> file;
    std::uint64_t stamp = 0;
    std::uint32_t count = 0;
    std::uint64_t used = 0; // the clock of its last use: the least recently used file gives way
    std::shared_ptr<const DecodedVector<std::uint8_t>> live;
    std::map<int, std::shared_ptr<const DecodedColumn>> columns; // by field index
};

constexpr std::size_t kDecodedFiles = 4;
std::mutex decodedMutex;
std::vector<DecodedFile>& decodedFiles() {
    static std::vector<DecodedFile> d;
    return d;
}
std::uint64_t decodedClock = 0;

// More different values than this and a field is not worth coding: the clause would be evaluated
// nearly as often as per record, and the values would take as much memory as the records.
std::size_t codeLimit(std::uint32_t count) {
    return std::max<std::size_t>(std::size_t(1) << 16, count / 4);
}

// The parts a pass over `count` records is cut into, each read on a thread of its own.
unsigned decodeParts(std::uint32_t count) {
    constexpr std::uint32_t kMinPart = 8192;
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    return std::max(1u, std::min({4u, cores, unsigned(count / kMinPart)}));
}

struct Wanted {
    int field;
    DecodedColumn* column;
    bool codes;
};

// Decodes the live flags (when `live` is given) and the fields of `wanted` in one pass over the
// records.
void decode(const TableFile& file, DecodedVector<std::uint8_t>* live, const std::vector<Wanted>& wanted) {
    constexpr std::int64_t kExact = std::int64_t(1) << 53;
    const std::uint32_t n = file.recordCount();
    const Schema& schema = file.schema();
    const std::size_t limit = codeLimit(n);
    if (live) live->resize(n);
    std::vector<bool> mayBeWhole(wanted.size());
    for (std::size_t k = 0; k < wanted.size(); ++k) {
        const FieldDef& f = schema.fields[std::size_t(wanted[k].field)];
        DecodedColumn& c = *wanted[k].column;
        c.blank.resize(n);
        mayBeWhole[k] = f.isNumeric() && f.decimals == 0;
        if (mayBeWhole[k]) c.value.resize(n);
        c.codesTried = wanted[k].codes;
        if (wanted[k].codes) c.code.resize(n);
    }

    struct Part {
        std::uint32_t first = 1, last = 0;
        std::vector<char> whole, coding;
        std::vector<std::unique_ptr<GroupTable>> values; // per wanted field with codes
        std::exception_ptr failed;
    };
    const unsigned parts = decodeParts(n);
    std::vector<Part> part(parts);
    for (unsigned i = 0; i < parts; ++i) {
        Part& p = part[i];
        p.first = std::uint32_t(std::uint64_t(n) * i / parts) + 1;
        p.last = std::uint32_t(std::uint64_t(n) * (i + 1) / parts);
        for (std::size_t k = 0; k < wanted.size(); ++k) {
            p.whole.push_back(mayBeWhole[k] ? 1 : 0);
            p.coding.push_back(wanted[k].codes ? 1 : 0);
            p.values.push_back(wanted[k].codes ? std::make_unique<GroupTable>() : nullptr);
        }
    }
    auto run = [&](Part& p) {
        try {
            file.scan(p.first, p.last, [&](std::uint32_t recNo, const char* rec) {
                const std::uint32_t r = recNo - 1;
                if (live) (*live)[r] = rec[0] == '*' ? 0 : 1;
                for (std::size_t k = 0; k < wanted.size(); ++k) {
                    const FieldDef& f = schema.fields[std::size_t(wanted[k].field)];
                    DecodedColumn& c = *wanted[k].column;
                    if (p.coding[k]) {
                        bool created = false;
                        const std::uint32_t id = p.values[k]->find(
                            std::string_view(rec + f.offset, std::size_t(f.length)), 0, created);
                        if (created && p.values[k]->size() > limit)
                            p.coding[k] = 0; // this field is read from the records
                        else
                            c.code[r] = id;
                    }
                    if (!p.whole[k]) {
                        c.blank[r] = isBlankValue(rec, f) ? 1 : 0;
                        continue;
                    }
                    double v;
                    c.blank[r] = 0;
                    c.value[r] = 0;
                    // The usual case first: a whole number of up to 15 digits, read as the filter reads it.
                    const int fast = f.type == 'N' || f.type == 'F'
                                         ? rec::parseAsciiNumber(rec + f.offset, f.length, v)
                                         : -1;
                    if (fast == 0) {
                        c.blank[r] = 1;
                    } else if (fast == 1 && v == std::trunc(v)) {
                        c.value[r] = static_cast<std::int64_t>(v);
                    } else if (const std::optional<std::int64_t> w = rec::wholeNumber(rec, f);
                               w && *w <= kExact && *w >= -kExact) {
                        c.value[r] = *w;
                    } else if (!readNumber(rec, f, v)) {
                        c.blank[r] = 1;
                    } else {
                        // A fraction, or a number too long to be exact: this field is read from the
                        // records. The blanks go on being written.
                        p.whole[k] = 0;
                    }
                }
            });
        } catch (...) {
            p.failed = std::current_exception();
        }
    };
    {
        std::vector<std::thread> workers;
        for (unsigned i = 1; i < parts; ++i)
            workers.emplace_back([&, i] { run(part[i]); });
        run(part[0]);
        for (std::thread& w : workers)
            w.join();
    }
    for (const Part& p : part)
        if (p.failed) std::rethrow_exception(p.failed);

    for (std::size_t k = 0; k < wanted.size(); ++k) {
        const FieldDef& f = schema.fields[std::size_t(wanted[k].field)];
        DecodedColumn& c = *wanted[k].column;
        c.whole =
            mayBeWhole[k] && std::all_of(part.begin(), part.end(), [&](const Part& p) { return p.whole[k]; });
        if (!c.whole) {
            c.value.clear();
            c.value.shrink_to_fit();
        }
        if (!wanted[k].codes) continue;
        // One list of the different values; each part's codes renumbered into it.
        bool coded = std::all_of(part.begin(), part.end(), [&](const Part& p) { return p.coding[k]; });
        GroupTable merged;
        std::vector<std::vector<std::uint32_t>> renumber(parts);
        for (unsigned i = 0; coded && i < parts && parts > 1; ++i) {
            const GroupTable& own = *part[i].values[k];
            renumber[i].resize(own.size());
            for (std::size_t g = 0; g < own.size(); ++g) {
                bool created = false;
                renumber[i][g] = merged.find(own.key(g), 0, created);
            }
            if (merged.size() > limit) coded = false;
        }
        if (!coded) {
            c.code.clear();
            c.code.shrink_to_fit();
            continue;
        }
        const GroupTable& all = parts > 1 ? merged : *part[0].values[k];
        if (parts > 1)
            for (unsigned i = 0; i < parts; ++i)
                for (std::uint32_t r = part[i].first - 1; r < part[i].last; ++r)
                    c.code[r] = renumber[i][c.code[r]];
        c.coded = true;
        c.distinct = all.size();
        c.values.reserve(all.size() * std::size_t(f.length));
        for (std::size_t g = 0; g < all.size(); ++g)
            c.values.append(all.key(g));
    }
}

struct DecodedView {
    std::shared_ptr<const DecodedVector<std::uint8_t>> live;
    std::map<int, std::shared_ptr<const DecodedColumn>> columns;
};

// The live flags and the decoded columns of these fields of the file as it is now; `coded` (when not
// -1) is a field of them asked for with codes.
DecodedView decodedView(const std::shared_ptr<TableFile>& file, const std::vector<int>& fields, int coded) {
    std::lock_guard<std::mutex> lock(decodedMutex);
    std::vector<DecodedFile>& files = decodedFiles();
    DecodedFile* d = nullptr;
    for (DecodedFile& e : files) {
        if (e.file.lock() == file)
            d = &e;
        else if (e.file.expired() && e.live)
            e = DecodedFile{}; // a file no longer open: its decoding is of no more use
    }
    if (!d) {
        // A free place, or else the file used least recently gives way.
        for (DecodedFile& e : files)
            if (e.file.expired() && !d) d = &e;
        if (!d && files.size() < kDecodedFiles) d = &files.emplace_back();
        if (!d)
            d = &*std::min_element(
                files.begin(), files.end(),
                [](const DecodedFile& a, const DecodedFile& b) { return a.used < b.used; });
        *d = DecodedFile{};
        d->file = file;
    }
    if (d->stamp != file->stamp() || d->count != file->recordCount() || !d->live) {
        *d = DecodedFile{};
        d->file = file;
        d->stamp = file->stamp();
        d->count = file->recordCount();
    }
    d->used = ++decodedClock;
    std::vector<Wanted> wanted;
    std::vector<std::shared_ptr<DecodedColumn>> made;
    for (int idx : fields) {
        if (std::any_of(wanted.begin(), wanted.end(), [&](const Wanted& w) { return w.field == idx; }))
            continue;
        auto it = d->columns.find(idx);
        if (it != d->columns.end() && (idx != coded || it->second->codesTried)) continue;
        made.push_back(std::make_shared<DecodedColumn>());
        wanted.push_back({idx, made.back().get(), idx == coded});
    }
    std::shared_ptr<DecodedVector<std::uint8_t>> live;
    if (!d->live) live = std::make_shared<DecodedVector<std::uint8_t>>();
    if (live || !wanted.empty()) decode(*file, live.get(), wanted);
    if (live) d->live = std::move(live);
    for (std::size_t k = 0; k < wanted.size(); ++k)
        d->columns[wanted[k].field] = made[k];
    DecodedView view{d->live, {}};
    for (int idx : fields)
        view.columns[idx] = d->columns[idx];
    return view;
}

} // namespace

std::unique_ptr<Table> totalsOf(const std::shared_ptr<TableFile>& file, const Filter* where,
                                const std::optional<std::vector<RangeCondition>>& range, int coded,
                                const std::vector<Column>& columns, const std::vector<AggPlan>& aggs,
                                const Schema& out) {
    std::vector<AggValue> total(aggs.size());
    const TableFile& f = *file;
    const Schema& src = f.schema();
    const std::uint32_t count = f.recordCount();

    // Which fields can be read decoded: every aggregate a count or a sum of whole numbers.
    bool decoded = std::all_of(aggs.begin(), aggs.end(), [](const AggPlan& p) { return p.exact; });
    std::vector<int> fields;
    for (std::size_t j = 0; decoded && j < aggs.size(); ++j)
        fields.push_back(src.find(aggs[j].field.name));
    if (decoded && range)
        for (const RangeCondition& c : *range)
            fields.push_back(c.field);
    if (!where || range) coded = -1;
    if (decoded && coded >= 0) fields.push_back(coded);
    DecodedView view;
    if (decoded) {
        view = decodedView(file, fields, coded);
        for (std::size_t j = 0; j < aggs.size(); ++j)
            if (aggs[j].agg == Agg::Sum && !view.columns[fields[j]]->whole) decoded = false;
    }
    const bool decodedWhere =
        decoded && range && std::all_of(range->begin(), range->end(), [&](const RangeCondition& c) {
            return view.columns[c.field]->whole;
        });
    const DecodedColumn* codes =
        decoded && coded >= 0 && view.columns[coded]->coded ? view.columns[coded].get() : nullptr;

    if (!decoded) {
        f.scan(1, count, [&](std::uint32_t, const char* rec) {
            if (rec[0] == '*') return;
            if (where && !where->matches(rec)) return;
            for (std::size_t j = 0; j < aggs.size(); ++j)
                accumulate(total[j], aggs[j], rec);
        });
    } else {
        std::vector<const DecodedColumn*> aggColumns;
        for (std::size_t j = 0; j < aggs.size(); ++j)
            aggColumns.push_back(view.columns[fields[j]].get());
        const std::uint8_t* live = view.live->data();
        const auto add = [&](std::uint32_t r) {
            for (std::size_t j = 0; j < aggs.size(); ++j) {
                const DecodedColumn& c = *aggColumns[j];
                if (aggs[j].agg == Agg::Count)
                    total[j].whole += c.blank[r] ? 0 : 1;
                else
                    addWhole(total[j].whole, c.value[r], aggs[j].name);
            }
        };
        if (codes) {
            // The clause once per different value: a record of blanks holding the value in its field
            // passes exactly when every record holding it does (the clause reads no other byte).
            const FieldDef& cf = src.fields[std::size_t(coded)];
            const std::size_t width = std::size_t(cf.length);
            std::string probe(std::size_t(src.recordLength), ' ');
            std::vector<std::uint8_t> passes(codes->distinct);
            for (std::size_t v = 0; v < codes->distinct; ++v) {
                std::memcpy(probe.data() + cf.offset, codes->values.data() + v * width, width);
                passes[v] = where->matches(probe.data()) ? 1 : 0;
            }
            const std::uint32_t* code = codes->code.data();
            for (std::uint32_t r = 0; r < count; ++r)
                if (live[r] && passes[code[r]]) add(r);
        } else if (decodedWhere || !where) {
            struct Cond {
                const DecodedColumn* column;
                CmpOp op;
                double number;
            };
            std::vector<Cond> conds;
            if (decodedWhere)
                for (const RangeCondition& c : *range)
                    conds.push_back({view.columns[c.field].get(), c.op, c.number});
            for (std::uint32_t r = 0; r < count; ++r) {
                if (!live[r]) continue;
                bool pass = true;
                for (const Cond& c : conds)
                    if (!holds(c.op, c.column->blank[r] != 0, double(c.column->value[r]), c.number)) {
                        pass = false;
                        break;
                    }
                if (pass) add(r);
            }
        } else {
            f.scan(1, count, [&](std::uint32_t recNo, const char* rec) {
                if (live[recNo - 1] && where->matches(rec)) add(recNo - 1);
            });
        }
    }
    std::shared_ptr<TableFile> mem = TableFile::inMemory(out);
    std::string buf;
    writeResultRow(buf, out, columns, src, nullptr, total.data(), aggs);
    mem->appendRaw(buf.data());
    auto table = std::make_unique<Table>(mem);
    table->open();
    return table;
}

} // namespace dbase::grouped
