// Grouped queries: reads the small SELECT ... GROUP BY subset the statistics forms use, groups the
// live records of one table in a hash table keyed on the raw (trimmed) bytes of the group fields and
// returns the groups as a read-only in-memory table. open() runs in stages: the source table, the plan
// of the statement against its fields, then either the totals (query_totals.cpp) or the groups, their
// aggregates, their order and the result table.
#include "query.h"

#include "collation.h"
#include "database.h"
#include "error.h"
#include "filter.h"
#include "query_statement.h"
#include "query_totals.h"
#include "query_values.h"
#include "record.h"
#include "table_file.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <memory>
#include <numeric>
#include <optional>
#include <thread>
#include <vector>

namespace dbase {

using namespace grouped;

namespace {

std::atomic<std::uint32_t> groupPartRecords{131072};

// The source table of a statement, for its field lookups and their errors.
struct Source {
    std::shared_ptr<TableFile> file;
    const Statement& st;
    const std::string& sql;

    const Schema& schema() const { return file->schema(); }
    int field(const std::string& name) const {
        int idx = schema().find(name);
        if (idx < 0)
            raise(ErrorCode::NoSuchField,
                  "Field " + name + " not found in " + st.table + " (\"" + sql + "\")");
        return idx;
    }
};

// The table: a file of the data folder, never a path.
std::shared_ptr<TableFile> openSource(Database& db, const Statement& st, const std::string& sql) {
    const std::string fileName = st.table + ".dbf";
    if (!db.exists(fileName))
        raise(ErrorCode::NoSuchTable, "Table " + st.table + " not found (\"" + sql + "\")");
    return db.openFile(db.resolve(fileName).filename().string(), false);
}

// What a statement asks of its table, checked against the table's fields.
struct Plan {
    std::vector<int> plainCols, aggCols; // places in the statement's columns
    std::vector<int> groupSrc;           // the grouped fields, in the source schema
    int orderCol = -1;                   // the result column ORDER BY names; -1: by group key
    std::shared_ptr<const Filter> where;
    std::vector<AggPlan> aggs;       // per aggregate column
    std::vector<std::size_t> perRow; // the aggregates read from every record
    Schema out;                      // the result's layout
};

// Columns and their result names.
void bindColumns(Statement& st, const Source& source, Plan& plan) {
    const Schema& src = source.schema();
    for (std::size_t i = 0; i < st.columns.size(); ++i) {
        Column& c = st.columns[i];
        c.src = source.field(c.field);
        const FieldDef& f = src.fields[std::size_t(c.src)];
        switch (c.agg) {
        case Agg::None:
            if (f.isMemo()) statementError(source.sql, "memo field " + f.name + " cannot be grouped");
            c.name = f.name;
            plan.plainCols.push_back(int(i));
            break;
        case Agg::Count:
            c.name = c.alias.empty() ? "COUNT OF " + f.name : c.alias;
            plan.aggCols.push_back(int(i));
            break;
        case Agg::Sum:
            if (!f.isNumeric()) statementError(source.sql, "SUM of the non-numeric field " + f.name);
            c.name = c.alias.empty() ? "SUM OF " + f.name : c.alias;
            plan.aggCols.push_back(int(i));
            break;
        }
        for (std::size_t j = 0; j < i; ++j)
            if (equalsNoCase(st.columns[j].name, c.name))
                statementError(source.sql, "column " + c.name + " appears twice");
    }
}

// GROUP BY must name exactly the plain columns.
void bindGroups(const Statement& st, const Source& source, Plan& plan) {
    for (const std::string& g : st.groupBy) {
        int idx = source.field(g);
        if (std::find(plan.groupSrc.begin(), plan.groupSrc.end(), idx) != plan.groupSrc.end())
            statementError(source.sql, g + " grouped twice");
        bool selected = std::any_of(plan.plainCols.begin(), plan.plainCols.end(),
                                    [&](int c) { return st.columns[std::size_t(c)].src == idx; });
        if (!selected) statementError(source.sql, "grouped field " + g + " is not selected");
        plan.groupSrc.push_back(idx);
    }
    for (int c : plan.plainCols)
        if (std::find(plan.groupSrc.begin(), plan.groupSrc.end(), st.columns[std::size_t(c)].src) ==
            plan.groupSrc.end())
            statementError(source.sql,
                           "selected field " + st.columns[std::size_t(c)].field + " is not grouped");
}

// ORDER BY: a result column.
void bindOrder(const Statement& st, const Source& source, Plan& plan) {
    if (!st.hasOrder) return;
    for (std::size_t i = 0; i < st.columns.size() && plan.orderCol < 0; ++i) {
        const Column& c = st.columns[i];
        if (st.orderAgg == Agg::None ? equalsNoCase(c.name, st.orderName)
                                     : c.agg == st.orderAgg && equalsNoCase(c.field, st.orderName))
            plan.orderCol = int(i);
    }
    if (plan.orderCol < 0) statementError(source.sql, "ORDER BY names no column of the result");
}

void compileWhere(const Statement& st, const Source& source, const std::map<std::string, std::string>& params,
                  Plan& plan) {
    if (!st.hasWhere) return;
    for (const std::string& n : st.whereNames)
        source.field(n);
    try {
        plan.where = Filter::compile(st.where, source.schema(), false, &params);
    } catch (const Error& e) {
        statementError(source.sql, e.what());
    }
}

// An aggregate of a group field needs no work per row: every row of a group holds the same value
// there, so it follows from the group's row count.
void planAggregates(const Statement& st, const Schema& src, Plan& plan) {
    for (int c : plan.aggCols) {
        const Column& col = st.columns[std::size_t(c)];
        bool fromGroup =
            std::find(plan.groupSrc.begin(), plan.groupSrc.end(), col.src) != plan.groupSrc.end();
        const FieldDef& f = src.fields[std::size_t(col.src)];
        plan.aggs.push_back({col.agg, f, fromGroup, col.agg == Agg::Count || f.decimals == 0, col.name});
    }
    for (std::size_t k = 0; k < plan.aggs.size(); ++k)
        if (!plan.aggs[k].fromGroup) plan.perRow.push_back(k);
}

// The layout of the result: a grouped column as its field, an aggregate as N(20).
Schema resultSchema(const Statement& st, const Schema& src) {
    Schema out;
    for (const Column& c : st.columns) {
        FieldDef d;
        if (c.agg == Agg::None) {
            d = src.fields[std::size_t(c.src)];
        } else {
            d.type = 'N';
            d.length = 20;
            d.decimals = c.agg == Agg::Sum ? src.fields[std::size_t(c.src)].decimals : 0;
        }
        d.name = c.name;
        d.offset = 0;
        out.fields.push_back(d);
    }
    out.layout();
    return out;
}

Plan planOf(Statement& st, const Source& source, const std::map<std::string, std::string>& params) {
    Plan plan;
    bindColumns(st, source, plan);
    bindGroups(st, source, plan);
    bindOrder(st, source, plan);
    compileWhere(st, source, params, plan);
    planAggregates(st, source.schema(), plan);
    plan.out = resultSchema(st, source.schema());
    return plan;
}

// A clause that reads one text field only: evaluated once per different value of it. -1 otherwise.
int codedWhereField(const Statement& st, const Schema& src, const Plan& plan) {
    if (!plan.where || st.whereNames.empty()) return -1;
    int coded = src.find(st.whereNames.front());
    for (const std::string& n : st.whereNames)
        if (src.find(n) != coded) coded = -1;
    if (coded >= 0 && (src.fields[std::size_t(coded)].isNumeric() || src.fields[std::size_t(coded)].isMemo()))
        coded = -1;
    return coded;
}

// Each group keeps the grouped fields' bytes of its first record in a short record of its own
// (`schema` places them): the rows are made from these, never from the file again, so the records
// are read once, in large pieces past the record cache.
struct SampleLayout {
    Schema schema;
    std::vector<FieldDef> fields; // the grouped fields, in group order
    int length = 1;

    SampleLayout(const Schema& src, const std::vector<int>& groupSrc) : schema(src) {
        for (int idx : groupSrc) {
            FieldDef& f = schema.fields[std::size_t(idx)];
            f.offset = length;
            length += f.length;
            fields.push_back(f);
        }
        schema.recordLength = length;
    }
};

// The groups of a run of records: found in the order their first records come.
struct Grouping {
    GroupTable groups;
    std::vector<AggValue> acc;         // groups x aggregates
    std::vector<std::uint32_t> rowsOf; // rows per group
    std::string samples;
    std::exception_ptr error;

    const char* sample(std::size_t g, int sampleLen) const {
        return samples.data() + g * std::size_t(sampleLen);
    }
};

// Groups records `first` to `last` into `into`. One pass reads through the record cache, which keeps
// what it read for the next statement (the table stays cached while a cursor holds it open); the
// parts read past it, side by side.
void groupRun(Grouping& into, const TableFile& file, const Plan& plan, std::uint32_t first,
              std::uint32_t last, bool throughCache) {
    const std::vector<AggPlan>& aggs = plan.aggs;
    const Filter* where = plan.where.get();
    std::vector<FieldDef> groupFields;
    std::size_t maxKey = 1;
    for (int idx : plan.groupSrc) {
        groupFields.push_back(file.schema().fields[std::size_t(idx)]);
        maxKey += groupFields.back().isNumeric()
                      ? 1 + sizeof(double)
                      : sizeof(std::uint32_t) + std::size_t(groupFields.back().length);
    }
    std::vector<char> keyBuf(maxKey);
    const auto take = [&](std::uint32_t r, const char* rec) {
        if (rec[0] == '*') return;
        if (where && !where->matches(rec)) return;
        char* k = keyBuf.data();
        for (const FieldDef& f : groupFields) {
            double v;
            if (!f.isNumeric()) {
                const char* p = rec + f.offset;
                std::uint32_t n = std::uint32_t(trimmedLength(p, std::size_t(f.length)));
                std::memcpy(k, &n, sizeof n);
                std::memcpy(k + sizeof n, p, n);
                k += sizeof n + n;
            } else if (readNumber(rec, f, v)) {
                if (v == 0) v = 0; // -0 and 0 are one group
                *k++ = '\1';
                std::memcpy(k, &v, sizeof v);
                k += sizeof v;
            } else {
                *k++ = '\0';
            }
        }
        bool created = false;
        std::size_t g =
            into.groups.find(std::string_view(keyBuf.data(), std::size_t(k - keyBuf.data())), r, created);
        if (created) {
            into.acc.resize(into.acc.size() + aggs.size());
            into.rowsOf.push_back(0);
            into.samples += ' ';
            for (const FieldDef& f : groupFields)
                into.samples.append(rec + f.offset, std::size_t(f.length));
        }
        ++into.rowsOf[g];
        AggValue* a = into.acc.data() + g * aggs.size();
        for (std::size_t j : plan.perRow)
            accumulate(a[j], aggs[j], rec);
    };
    if (throughCache) {
        for (std::uint32_t r = first; r <= last; ++r)
            take(r, file.record(r));
    } else {
        file.scan(first, last, take);
    }
}

// The groups of the whole file. A large table is grouped in parts on several threads, joined in record
// order, so the groups, their first records and the totals are those of one pass. Only whole-number
// aggregates are shared out: a sum of fractions is added in record order, as one pass adds it.
Grouping groupAll(const TableFile& file, const Plan& plan, int sampleLen) {
    const std::vector<AggPlan>& aggs = plan.aggs;
    const std::uint32_t count = file.recordCount();
    const bool wholeOnly =
        std::all_of(plan.perRow.begin(), plan.perRow.end(), [&](std::size_t j) { return aggs[j].exact; });
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const std::uint32_t parts =
        wholeOnly ? std::min<std::uint32_t>({4u, cores, count / groupPartRecords.load()}) : 1u;
    Grouping all;
    if (parts <= 1) {
        groupRun(all, file, plan, 1, count, true);
        return all;
    }
    std::vector<Grouping> part(parts);
    std::vector<std::thread> threads;
    for (std::uint32_t p = 1; p < parts; ++p)
        threads.emplace_back([&, p] {
            try {
                groupRun(part[p], file, plan, std::uint32_t(std::uint64_t(count) * p / parts) + 1,
                         std::uint32_t(std::uint64_t(count) * (p + 1) / parts), false);
            } catch (...) {
                part[p].error = std::current_exception();
            }
        });
    try {
        groupRun(part[0], file, plan, 1, std::uint32_t(count / parts), false);
    } catch (...) {
        part[0].error = std::current_exception();
    }
    for (std::thread& t : threads)
        t.join();
    for (const Grouping& g : part)
        if (g.error) std::rethrow_exception(g.error);
    all = std::move(part[0]);
    for (std::uint32_t p = 1; p < parts; ++p) {
        const Grouping& from = part[p];
        for (std::size_t g = 0; g < from.groups.size(); ++g) {
            bool created = false;
            const std::size_t to = all.groups.find(from.groups.key(g), from.groups.sample(g), created);
            if (created) {
                all.acc.resize(all.acc.size() + aggs.size());
                all.rowsOf.push_back(0);
                all.samples.append(from.samples, g * std::size_t(sampleLen), std::size_t(sampleLen));
            }
            all.rowsOf[to] += from.rowsOf[g];
            for (std::size_t j : plan.perRow)
                addWhole(all.acc[to * aggs.size() + j].whole, from.acc[g * aggs.size() + j].whole,
                         aggs[j].name);
        }
    }
    return all;
}

// The aggregates of grouped fields, from each group's sample and row count.
void aggregateGroupFields(Grouping& all, const Plan& plan, const Schema& src, const SampleLayout& samples) {
    const std::vector<AggPlan>& aggs = plan.aggs;
    for (std::size_t j = 0; j < aggs.size(); ++j) {
        if (!aggs[j].fromGroup) continue;
        const FieldDef& f = samples.schema.fields[std::size_t(src.find(aggs[j].field.name))];
        for (std::size_t g = 0; g < all.groups.size(); ++g) {
            const char* rec = all.sample(g, samples.length);
            AggValue& a = all.acc[g * aggs.size() + j];
            const std::uint32_t rows = all.rowsOf[g];
            double v = 0;
            if (aggs[j].agg == Agg::Count) {
                a.whole = isBlankValue(rec, f) ? 0 : rows;
            } else if (!aggs[j].exact) {
                a.real = readNumber(rec, f, v) ? v * rows : 0;
            } else {
                std::int64_t w = 0;
                if (std::optional<std::int64_t> x = rec::wholeNumber(rec, f))
                    w = *x;
                else if (readNumber(rec, f, v))
                    w = roundWhole(v, aggs[j].name);
                if (__builtin_mul_overflow(w, std::int64_t(rows), &a.whole)) sumOverflow(aggs[j].name);
            }
        }
    }
}

// Appends the sort key of a field of a sample: Hungarian order for texts, a blank number first.
void appendSortKey(std::string& key, const char* rec, const FieldDef& f) {
    double v;
    if (f.isNumeric()) {
        if (readNumber(rec, f, v))
            appendNumberKey(key, v);
        else
            appendBlankNumberKey(key);
    } else {
        const char* p = rec + f.offset;
        appendTextKey(key, std::string_view(p, trimmedLength(p, std::size_t(f.length))));
    }
}

// The order of the groups: group key unless ORDER BY says otherwise.
std::vector<std::size_t> groupOrder(const Grouping& all, const Statement& st, const Plan& plan,
                                    const SampleLayout& samples) {
    const std::size_t ng = all.groups.size();
    std::vector<std::string> sortKeys(ng);
    for (std::size_t g = 0; g < ng; ++g)
        for (const FieldDef& f : samples.fields)
            appendSortKey(sortKeys[g], all.sample(g, samples.length), f);
    auto keyLess = [&](std::size_t a, std::size_t b) {
        if (int c = sortKeys[a].compare(sortKeys[b]); c != 0) return c < 0;
        return all.groups.key(a) < all.groups.key(b); // texts equal but for case or accents
    };
    std::vector<std::size_t> order(ng);
    std::iota(order.begin(), order.end(), std::size_t(0));
    const bool desc = st.orderDesc;
    if (plan.orderCol < 0) {
        std::sort(order.begin(), order.end(), keyLess);
    } else if (st.columns[std::size_t(plan.orderCol)].agg != Agg::None) {
        const std::size_t na = plan.aggs.size();
        const std::size_t k = std::size_t(std::find(plan.aggCols.begin(), plan.aggCols.end(), plan.orderCol) -
                                          plan.aggCols.begin());
        const bool exact = plan.aggs[k].exact;
        std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            const AggValue& x = all.acc[a * na + k];
            const AggValue& y = all.acc[b * na + k];
            if (exact ? x.whole != y.whole : x.real != y.real)
                return exact ? (desc ? x.whole > y.whole : x.whole < y.whole)
                             : (desc ? x.real > y.real : x.real < y.real);
            return keyLess(a, b);
        });
    } else {
        // One group field: its own key, then the whole group key.
        const FieldDef& f = samples.schema.fields[std::size_t(st.columns[std::size_t(plan.orderCol)].src)];
        std::vector<std::string> colKeys(ng);
        for (std::size_t g = 0; g < ng; ++g)
            appendSortKey(colKeys[g], all.sample(g, samples.length), f);
        std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            if (int c = colKeys[a].compare(colKeys[b]); c != 0) return desc ? c > 0 : c < 0;
            return desc ? keyLess(b, a) : keyLess(a, b);
        });
    }
    return order;
}

// The result table: a row per group, in `order`.
std::shared_ptr<TableFile> groupRows(const Grouping& all, const std::vector<std::size_t>& order,
                                     const Statement& st, const Plan& plan, const SampleLayout& samples) {
    std::shared_ptr<TableFile> mem = TableFile::inMemory(plan.out);
    std::string buf;
    for (std::size_t g : order) {
        writeResultRow(buf, plan.out, st.columns, samples.schema, all.sample(g, samples.length),
                       all.acc.data() + g * plan.aggs.size(), plan.aggs);
        mem->appendRaw(buf.data());
    }
    return mem;
}

} // namespace

// ---- Query ----------------------------------------------------------------------------------------------

Query::Query(Database& db) : db_(db) {}
Query::~Query() = default;

void Query::setSql(const std::string& sql) {
    close();
    sql_ = sql;
}

void Query::setParam(const std::string& name, const std::string& value) {
    std::string n = name;
    if (!n.empty() && n.front() == ':') n.erase(0, 1);
    params_[n] = value;
}

void Query::close() {
    result_.reset();
}

bool Query::active() const {
    return result_ && result_->active();
}

Table& Query::result() {
    if (!result_) raise(ErrorCode::InvalidHndl, "The query is not open");
    return *result_;
}

void Query::setGroupPartRecords(std::uint32_t records) {
    groupPartRecords = std::max<std::uint32_t>(1, records);
}

void Query::open() {
    close();
    Statement st = parseStatement(sql_);
    Source source{openSource(db_, st, sql_), st, sql_};
    const Schema& src = source.schema();
    const Plan plan = planOf(st, source, params_);

    if (rows_ == Rows::Totals) {
        std::optional<std::vector<RangeCondition>> range;
        if (st.hasWhere) range = rangeConditions(st.where, src, params_);
        result_ = totalsOf(source.file, plan.where.get(), range, codedWhereField(st, src, plan), st.columns,
                           plan.aggs, plan.out);
        return;
    }

    const SampleLayout samples(src, plan.groupSrc);
    Grouping all = groupAll(*source.file, plan, samples.length);
    aggregateGroupFields(all, plan, src, samples);
    const std::vector<std::size_t> order = groupOrder(all, st, plan, samples);
    std::shared_ptr<TableFile> mem = groupRows(all, order, st, plan, samples);
    source.file.reset();

    auto table = std::make_unique<Table>(mem);
    table->open();
    result_ = std::move(table);
}

} // namespace dbase
