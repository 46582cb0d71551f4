// Grouped queries: parses the small SELECT ... GROUP BY subset the statistics forms use, groups the
// live records of one table in a hash table keyed on the raw (trimmed) bytes of the group fields and
// returns the groups as a read-only in-memory table.
#include "query.h"

#include "collation.h"
#include "database.h"
#include "error.h"
#include "filter.h"
#include "record.h"
#include "table_file.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <numeric>
#include <optional>
#include <thread>
#include <vector>

namespace dbase {

namespace {

// ---- Statement --------------------------------------------------------------------------------------

enum class Agg { None, Count, Sum };

struct Column {
    Agg agg = Agg::None;
    std::string field; // as written
    std::string alias; // empty: none
    int src = -1;      // index in the source schema
    std::string name;  // result column name
};

struct Statement {
    std::vector<Column> columns;
    std::string table;
    bool hasWhere = false;
    std::string where;
    std::vector<std::string> whereNames; // field names used in WHERE
    std::vector<std::string> groupBy;
    bool hasOrder = false;
    Agg orderAgg = Agg::None; // ORDER BY COUNT(x) / SUM(x)
    std::string orderName;
    bool orderDesc = false;
};

struct SqlToken {
    enum Type { End, Ident, Comma, LParen, RParen, Bracket, Param, Other } type = End;
    std::string text;
    std::size_t pos = 0;
};

bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

bool isIdentChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

class SqlParser {
public:
    explicit SqlParser(const std::string& sql) : sql_(sql) { next(); }

    Statement parse() {
        Statement st;
        expectKeyword("SELECT");
        do {
            st.columns.push_back(parseColumn());
        } while (accept(SqlToken::Comma));
        expectKeyword("FROM");
        st.table = expectIdent("a table name");
        if (isKeyword("WHERE")) {
            std::size_t start = tok_.pos + tok_.text.size();
            next();
            while (tok_.type != SqlToken::End && !isKeyword("GROUP") && !isKeyword("ORDER")) {
                if (tok_.type == SqlToken::Ident && !isKeyword("AND") && !isKeyword("OR") &&
                    !isKeyword("XOR"))
                    st.whereNames.push_back(tok_.text);
                else if (tok_.type == SqlToken::Bracket)
                    st.whereNames.push_back(tok_.text);
                next();
            }
            st.hasWhere = true;
            st.where = sql_.substr(start, tok_.pos - start);
            if (st.where.find_first_not_of(" \t\r\n") == std::string::npos) fail("empty WHERE condition");
        }
        expectKeyword("GROUP");
        expectKeyword("BY");
        do {
            st.groupBy.push_back(expectIdent("a field name"));
        } while (accept(SqlToken::Comma));
        if (isKeyword("ORDER")) {
            next();
            expectKeyword("BY");
            st.hasOrder = true;
            if (tok_.type == SqlToken::Bracket) {
                st.orderName = tok_.text;
                next();
            } else {
                std::string name = expectIdent("a column name");
                if (tok_.type == SqlToken::LParen &&
                    (equalsNoCase(name, "COUNT") || equalsNoCase(name, "SUM"))) {
                    st.orderAgg = equalsNoCase(name, "COUNT") ? Agg::Count : Agg::Sum;
                    next();
                    st.orderName = expectIdent("a field name");
                    expect(SqlToken::RParen, ")");
                } else {
                    st.orderName = name;
                }
            }
            if (isKeyword("DESC"))
                st.orderDesc = true, next();
            else if (isKeyword("ASC"))
                next();
        }
        if (tok_.type != SqlToken::End) fail("unexpected \"" + tok_.text + "\"");
        return st;
    }

    [[noreturn]] void fail(const std::string& why) const {
        raise(ErrorCode::QrySyntErr, "Invalid SQL statement \"" + sql_ + "\": " + why);
    }

private:
    Column parseColumn() {
        Column c;
        std::string name = expectIdent("a field or COUNT / SUM");
        if (tok_.type == SqlToken::LParen) {
            if (equalsNoCase(name, "COUNT"))
                c.agg = Agg::Count;
            else if (equalsNoCase(name, "SUM"))
                c.agg = Agg::Sum;
            else
                fail("unknown function " + name);
            next();
            c.field = expectIdent("a field name");
            expect(SqlToken::RParen, ")");
            if (isKeyword("AS")) {
                next();
                c.alias = expectIdent("an alias");
                if (isReserved(c.alias)) fail("\"" + c.alias + "\" cannot be an alias");
            }
        } else {
            if (isReserved(name)) fail("a field name expected instead of " + name);
            c.field = name;
        }
        return c;
    }

    static bool isReserved(std::string_view w) {
        for (const char* k :
             {"SELECT", "FROM", "WHERE", "GROUP", "ORDER", "BY", "AS", "ASC", "DESC", "AND", "OR"})
            if (equalsNoCase(w, k)) return true;
        return false;
    }

    void next() {
        const std::string& s = sql_;
        while (pos_ < s.size() && std::isspace(static_cast<unsigned char>(s[pos_])))
            ++pos_;
        tok_ = SqlToken{};
        tok_.pos = pos_;
        if (pos_ >= s.size()) return;
        char c = s[pos_];
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            std::size_t b = pos_;
            while (pos_ < s.size() && isIdentChar(s[pos_]))
                ++pos_;
            tok_.type = SqlToken::Ident;
            tok_.text = s.substr(b, pos_ - b);
            return;
        }
        switch (c) {
        case ',':
            tok_.type = SqlToken::Comma;
            break;
        case '(':
            tok_.type = SqlToken::LParen;
            break;
        case ')':
            tok_.type = SqlToken::RParen;
            break;
        case '\'': { // only inside WHERE; the filter compiler reads its contents
            std::size_t b = pos_++;
            for (;;) {
                if (pos_ >= s.size()) fail("unterminated quoted text");
                if (s[pos_++] == '\'') {
                    if (pos_ < s.size() && s[pos_] == '\'')
                        ++pos_;
                    else
                        break;
                }
            }
            tok_.type = SqlToken::Other;
            tok_.text = s.substr(b, pos_ - b);
            return;
        }
        case '[': {
            std::size_t e = s.find(']', pos_);
            if (e == std::string::npos) fail("unterminated column name in brackets");
            tok_.type = SqlToken::Bracket;
            tok_.text = s.substr(pos_ + 1, e - pos_ - 1);
            pos_ = e + 1;
            return;
        }
        case ':': {
            std::size_t b = pos_++;
            while (pos_ < s.size() && isIdentChar(s[pos_]))
                ++pos_;
            tok_.type = SqlToken::Param;
            tok_.text = s.substr(b, pos_ - b);
            return;
        }
        default:
            tok_.type = SqlToken::Other;
            break;
        }
        tok_.text = std::string(1, c);
        ++pos_;
    }

    bool isKeyword(const char* k) const { return tok_.type == SqlToken::Ident && equalsNoCase(tok_.text, k); }

    void expectKeyword(const char* k) {
        if (!isKeyword(k)) fail(std::string(k) + " expected" + near());
        next();
    }

    std::string expectIdent(const char* what) {
        if (tok_.type != SqlToken::Ident) fail(std::string(what) + " expected" + near());
        std::string s = tok_.text;
        next();
        return s;
    }

    void expect(SqlToken::Type t, const char* what) {
        if (tok_.type != t) fail(std::string(what) + " expected" + near());
        next();
    }

    bool accept(SqlToken::Type t) {
        if (tok_.type != t) return false;
        next();
        return true;
    }

    std::string near() const {
        return tok_.type == SqlToken::End ? " at the end" : " before \"" + tok_.text + "\"";
    }

    const std::string& sql_;
    std::size_t pos_ = 0;
    SqlToken tok_;
};

// ---- Reading values ---------------------------------------------------------------------------------

using rec::isPad;
using rec::readNumber;
using rec::trimmedLength;

bool isBlankValue(const char* r, const FieldDef& f) {
    if (f.isNumeric()) {
        double v;
        return !readNumber(r, f, v);
    }
    if (f.isMemo()) return rec::memoBlock(r, f) == 0;
    const char* p = r + f.offset;
    if (f.type == 'L') return isPad(*p) || *p == '?';
    return trimmedLength(p, std::size_t(f.length)) == 0;
}

inline std::uint64_t rotl(std::uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
}

inline std::uint64_t load64(const char* p) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
}

inline std::uint64_t load32(const char* p) {
    std::uint32_t w;
    std::memcpy(&w, p, 4);
    return w;
}

inline std::uint64_t hashWord(std::uint64_t h, std::uint64_t w) {
    return rotl(h ^ (w * 0x87C37B91114253D5ull), 31) * 0x4CF5AD432745937Full;
}

std::uint64_t hashBytes(const char* p, std::size_t n) {
    std::uint64_t h = 0x243F6A8885A308D3ull ^ (n * 0x9E3779B97F4A7C15ull);
    if (n >= 8) {
        const char* end = p + n;
        for (; p + 8 <= end; p += 8)
            h = hashWord(h, load64(p));
        if (p < end) h = hashWord(h, load64(end - 8)); // the last word overlaps the one before
    } else if (n >= 4) {
        h = hashWord(h, load32(p) | (load32(p + n - 4) << 32));
    } else if (n > 0) {
        auto b = [&](std::size_t i) { return std::uint64_t(static_cast<unsigned char>(p[i])); };
        h = hashWord(h, b(0) | (b(n / 2) << 8) | (b(n - 1) << 16));
    }
    // Final avalanche, so that the low bits that pick the slot depend on every key byte.
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    return h ^ (h >> 33);
}

// Groups in insertion order, found through an open-addressing table of indexes.
class GroupTable {
public:
    GroupTable() : slots_(1024, -1) {}

    // Index of the group with this key, created (with record `recNo` as its sample) when new.
    std::uint32_t find(std::string_view key, std::uint32_t recNo, bool& created) {
        const std::uint64_t h = hashBytes(key.data(), key.size());
        std::size_t mask = slots_.size() - 1;
        for (std::size_t i = std::size_t(h) & mask;; i = (i + 1) & mask) {
            std::int32_t s = slots_[i];
            if (s < 0) break;
            const Group& g = groups_[std::size_t(s)];
            if (g.hash == h && g.keyLen == key.size() &&
                std::memcmp(arena_.data() + g.keyOff, key.data(), key.size()) == 0) {
                created = false;
                return std::uint32_t(s);
            }
        }
        created = true;
        Group g{h, std::uint32_t(arena_.size()), std::uint32_t(key.size()), recNo};
        arena_.append(key);
        groups_.push_back(g);
        if (groups_.size() * 2 > slots_.size())
            rehash();
        else
            place(groups_.size() - 1);
        return std::uint32_t(groups_.size() - 1);
    }

    std::size_t size() const { return groups_.size(); }
    std::uint32_t sample(std::size_t g) const { return groups_[g].recNo; }
    std::string_view key(std::size_t g) const {
        return std::string_view(arena_).substr(groups_[g].keyOff, groups_[g].keyLen);
    }

private:
    struct Group {
        std::uint64_t hash;
        std::uint32_t keyOff, keyLen, recNo;
    };
    void place(std::size_t g) {
        std::size_t mask = slots_.size() - 1;
        std::size_t i = std::size_t(groups_[g].hash) & mask;
        while (slots_[i] >= 0)
            i = (i + 1) & mask;
        slots_[i] = std::int32_t(g);
    }
    void rehash() {
        slots_.assign(slots_.size() * 2, -1);
        for (std::size_t g = 0; g < groups_.size(); ++g)
            place(g);
    }

    std::vector<std::int32_t> slots_;
    std::vector<Group> groups_;
    std::string arena_;
};

void writeNumber(char* out, int width, int decimals, double v, const std::string& column) {
    if (decimals < 0) decimals = 0;
    if (decimals > 15) decimals = 15;
    double scale = std::pow(10.0, decimals);
    v = std::round(v * scale) / scale;
    if (!numtext::toField(out, width, v, decimals))
        raise(ErrorCode::NumOverflow, "The value of " + column + " does not fit its field");
}

// Writes a whole number right-aligned in its field.
void writeWhole(char* out, int width, std::int64_t v, const std::string& column) {
    if (!numtext::wholeToField(out, width, static_cast<long long>(v)))
        raise(ErrorCode::NumOverflow, "The value of " + column + " does not fit its field");
}

// The running value of an aggregate: counts and sums of fields without decimals exactly in 64 bits
// (a double is exact only to 2^53, and sums of N(11) fields over a million rows reach 10^17), sums
// of fields with decimals as doubles.
struct AggValue {
    std::int64_t whole = 0;
    double real = 0;
};

[[noreturn]] void sumOverflow(const std::string& column) {
    raise(ErrorCode::NumOverflow, "The sum of " + column + " leaves the range of 64 bits");
}

void addWhole(std::int64_t& total, std::int64_t v, const std::string& column) {
    if (__builtin_add_overflow(total, v, &total)) sumOverflow(column);
}

std::int64_t roundWhole(double v, const std::string& column) {
    if (!(std::fabs(v) < 9.2e18)) sumOverflow(column);
    return std::llround(v);
}

// The plan of one aggregate column.
struct AggPlan {
    Agg agg;
    FieldDef field;
    bool fromGroup;   // of a grouped field: follows from the group's row count
    bool exact;       // a count, or a sum of whole numbers
    std::string name; // result column, for errors
};

// Adds one record's value into an aggregate's running value.
inline void accumulate(AggValue& a, const AggPlan& p, const char* rec) {
    const FieldDef& f = p.field;
    double v;
    if (p.agg == Agg::Count) {
        a.whole += isBlankValue(rec, f) ? 0 : 1;
    } else if (!p.exact) {
        if (readNumber(rec, f, v)) a.real += v;
    } else if (std::optional<std::int64_t> w = rec::wholeNumber(rec, f)) {
        addWhole(a.whole, *w, p.name);
    } else if (readNumber(rec, f, v)) { // a fraction in a field declared without decimals
        addWhole(a.whole, roundWhole(v, p.name), p.name);
    }
}

// Writes a record of the result: the aggregates from their running values; the grouped columns
// from `sample` (a record of the group), or blank when there is none.
void writeResultRow(std::string& buf, const Schema& out, const std::vector<Column>& columns,
                    const Schema& src, const char* sample, const AggValue* values,
                    const std::vector<AggPlan>& aggs) {
    buf.assign(std::size_t(out.recordLength), ' ');
    std::size_t k = 0;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const Column& c = columns[i];
        const FieldDef& d = out.fields[i];
        char* dst = buf.data() + d.offset;
        if (c.agg == Agg::None) {
            if (!sample) continue;
            const FieldDef& f = src.fields[std::size_t(c.src)];
            const char* p = sample + f.offset;
            // Texts are equal up to trailing padding within a group: write them blank-padded.
            std::size_t n = f.isNumeric() ? std::size_t(f.length) : trimmedLength(p, std::size_t(f.length));
            std::memcpy(dst, p, n);
        } else {
            const AggValue& a = values[k];
            if (aggs[k].exact)
                writeWhole(dst, d.length, a.whole, d.name);
            else
                writeNumber(dst, d.length, d.decimals, a.real, d.name);
            ++k;
        }
    }
}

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

// A WHERE clause made only of comparisons of numeric fields with numbers, joined by AND: evaluated on
// the decoded numbers, the way the filter compares them (a blank field is equal to no number and
// neither smaller nor greater than one).
enum class CmpOp { Eq, Ne, Lt, Gt, Le, Ge };

struct RangeCondition {
    int field; // index in the source schema
    CmpOp op;
    double number;
};

class RangeWhere {
public:
    // The conditions, or nullopt when the clause is anything else (the filter then evaluates it).
    static std::optional<std::vector<RangeCondition>>
    parse(const std::string& where, const Schema& src, const std::map<std::string, std::string>& params) {
        RangeWhere p(where, src, params);
        std::vector<RangeCondition> out;
        if (!p.expression(out) || p.pos_ != p.text_.size()) return std::nullopt;
        return out;
    }

private:
    RangeWhere(const std::string& text, const Schema& src, const std::map<std::string, std::string>& params)
        : text_(text), src_(src), params_(params) {
        skip();
    }

    void skip() {
        while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_])))
            ++pos_;
    }
    bool accept(std::string_view token) {
        if (text_.compare(pos_, token.size(), token) != 0) return false;
        pos_ += token.size();
        skip();
        return true;
    }
    bool acceptAnd() {
        if (pos_ + 3 > text_.size() || !equalsNoCase(std::string_view(text_).substr(pos_, 3), "AND"))
            return false;
        if (pos_ + 3 < text_.size() && isIdentChar(text_[pos_ + 3])) return false;
        pos_ += 3;
        skip();
        return true;
    }
    bool expression(std::vector<RangeCondition>& out) {
        do {
            if (!term(out)) return false;
        } while (acceptAnd());
        return true;
    }
    bool term(std::vector<RangeCondition>& out) {
        if (accept("(")) return expression(out) && accept(")");
        return comparison(out);
    }
    // A field (plain or in brackets), a parameter or a plain number.
    struct Operand {
        int field = -1;
        std::optional<double> number;
    };
    std::optional<Operand> operand() {
        Operand o;
        if (pos_ < text_.size() && text_[pos_] == '[') {
            const std::size_t e = text_.find(']', pos_);
            if (e == std::string::npos) return std::nullopt;
            o.field = src_.find(text_.substr(pos_ + 1, e - pos_ - 1));
            pos_ = e + 1;
        } else if (pos_ < text_.size() && text_[pos_] == ':') {
            std::size_t b = ++pos_;
            while (pos_ < text_.size() && isIdentChar(text_[pos_]))
                ++pos_;
            auto it = params_.find(text_.substr(b, pos_ - b));
            if (it == params_.end() || it->second.find_first_not_of(' ') == std::string::npos)
                return std::nullopt;
            o.number = rec::parseNumber(it->second);
            if (!o.number || !std::isfinite(*o.number)) return std::nullopt;
        } else if (pos_ < text_.size() &&
                   (std::isalpha(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '_')) {
            std::size_t b = pos_;
            while (pos_ < text_.size() && isIdentChar(text_[pos_]))
                ++pos_;
            o.field = src_.find(text_.substr(b, pos_ - b));
        } else {
            std::size_t b = pos_;
            if (pos_ < text_.size() && (text_[pos_] == '-' || text_[pos_] == '+')) ++pos_;
            while (pos_ < text_.size() &&
                   (std::isdigit(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '.'))
                ++pos_;
            if (pos_ == b) return std::nullopt;
            o.number = rec::parseNumber(text_.substr(b, pos_ - b));
            if (!o.number) return std::nullopt;
        }
        if (o.field < 0 && !o.number) return std::nullopt;
        if (o.field >= 0 && !src_.fields[std::size_t(o.field)].isNumeric()) return std::nullopt;
        skip();
        return o;
    }
    std::optional<CmpOp> op() {
        static const std::pair<const char*, CmpOp> ops[] = {{"<>", CmpOp::Ne}, {">=", CmpOp::Ge},
                                                            {"<=", CmpOp::Le}, {"=", CmpOp::Eq},
                                                            {"<", CmpOp::Lt},  {">", CmpOp::Gt}};
        for (const auto& [t, o] : ops)
            if (accept(t)) return o;
        return std::nullopt;
    }
    bool comparison(std::vector<RangeCondition>& out) {
        std::optional<Operand> a = operand();
        if (!a) return false;
        std::optional<CmpOp> o = op();
        if (!o) return false;
        std::optional<Operand> b = operand();
        if (!b) return false;
        if (a->field >= 0 && b->number) {
            out.push_back({a->field, *o, *b->number});
            return true;
        }
        if (b->field >= 0 && a->number) {
            static const CmpOp flipped[] = {CmpOp::Eq, CmpOp::Ne, CmpOp::Gt, CmpOp::Lt, CmpOp::Ge, CmpOp::Le};
            out.push_back({b->field, flipped[int(*o)], *a->number});
            return true;
        }
        return false; // field against field, number against number: the filter's
    }

    const std::string& text_;
    const Schema& src_;
    const std::map<std::string, std::string>& params_;
    std::size_t pos_ = 0;
};

inline bool holds(CmpOp op, bool blank, double x, double n) {
    if (blank) return op == CmpOp::Ne;
    switch (op) {
    case CmpOp::Eq:
        return x == n;
    case CmpOp::Ne:
        return x != n;
    case CmpOp::Lt:
        return x < n;
    case CmpOp::Gt:
        return x > n;
    case CmpOp::Le:
        return x <= n;
    case CmpOp::Ge:
        return x >= n;
    }
    return false;
}

// The totals of every aggregate over the records that pass, as one row: what adding up the groups
// gives, without making them (a group's count and sums are those of its records). Counts and sums
// of whole numbers come from the decoded columns; the WHERE clause too when it only compares
// numeric fields with numbers, or through the codes of the one text field it reads (`coded`, -1
// when it reads another kind or several fields); else the filter reads it from the records.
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

namespace {
std::atomic<std::uint32_t> groupPartRecords{131072};
} // namespace

void Query::setGroupPartRecords(std::uint32_t records) {
    groupPartRecords = std::max<std::uint32_t>(1, records);
}

void Query::open() {
    close();
    SqlParser parser(sql_);
    Statement st = parser.parse();

    // The table: a file of the data folder, never a path.
    const std::string fileName = st.table + ".dbf";
    if (!db_.exists(fileName))
        raise(ErrorCode::NoSuchTable, "Table " + st.table + " not found (\"" + sql_ + "\")");
    std::shared_ptr<TableFile> file = db_.openFile(db_.resolve(fileName).filename().string(), false);
    const Schema& src = file->schema();

    auto findField = [&](const std::string& name) {
        int idx = src.find(name);
        if (idx < 0)
            raise(ErrorCode::NoSuchField,
                  "Field " + name + " not found in " + st.table + " (\"" + sql_ + "\")");
        return idx;
    };

    // Columns and their result names.
    std::vector<int> plainCols, aggCols;
    for (std::size_t i = 0; i < st.columns.size(); ++i) {
        Column& c = st.columns[i];
        c.src = findField(c.field);
        const FieldDef& f = src.fields[std::size_t(c.src)];
        switch (c.agg) {
        case Agg::None:
            if (f.isMemo()) parser.fail("memo field " + f.name + " cannot be grouped");
            c.name = f.name;
            plainCols.push_back(int(i));
            break;
        case Agg::Count:
            c.name = c.alias.empty() ? "COUNT OF " + f.name : c.alias;
            aggCols.push_back(int(i));
            break;
        case Agg::Sum:
            if (!f.isNumeric()) parser.fail("SUM of the non-numeric field " + f.name);
            c.name = c.alias.empty() ? "SUM OF " + f.name : c.alias;
            aggCols.push_back(int(i));
            break;
        }
        for (std::size_t j = 0; j < i; ++j)
            if (equalsNoCase(st.columns[j].name, c.name)) parser.fail("column " + c.name + " appears twice");
    }

    // GROUP BY must name exactly the plain columns.
    std::vector<int> groupSrc;
    for (const std::string& g : st.groupBy) {
        int idx = findField(g);
        if (std::find(groupSrc.begin(), groupSrc.end(), idx) != groupSrc.end())
            parser.fail(g + " grouped twice");
        bool selected = std::any_of(plainCols.begin(), plainCols.end(),
                                    [&](int c) { return st.columns[std::size_t(c)].src == idx; });
        if (!selected) parser.fail("grouped field " + g + " is not selected");
        groupSrc.push_back(idx);
    }
    for (int c : plainCols)
        if (std::find(groupSrc.begin(), groupSrc.end(), st.columns[std::size_t(c)].src) == groupSrc.end())
            parser.fail("selected field " + st.columns[std::size_t(c)].field + " is not grouped");

    // ORDER BY: a result column.
    int orderCol = -1;
    if (st.hasOrder) {
        for (std::size_t i = 0; i < st.columns.size() && orderCol < 0; ++i) {
            const Column& c = st.columns[i];
            if (st.orderAgg == Agg::None ? equalsNoCase(c.name, st.orderName)
                                         : c.agg == st.orderAgg && equalsNoCase(c.field, st.orderName))
                orderCol = int(i);
        }
        if (orderCol < 0) parser.fail("ORDER BY names no column of the result");
    }

    std::shared_ptr<const Filter> where;
    if (st.hasWhere) {
        for (const std::string& n : st.whereNames)
            findField(n);
        try {
            where = Filter::compile(st.where, src, false, &params_);
        } catch (const Error& e) {
            parser.fail(e.what());
        }
    }

    // Grouping. An aggregate of a group field needs no work per row: every row of a group holds the
    // same value there, so it follows from the group's row count.
    std::vector<AggPlan> aggs;
    for (int c : aggCols) {
        const Column& col = st.columns[std::size_t(c)];
        bool fromGroup = std::find(groupSrc.begin(), groupSrc.end(), col.src) != groupSrc.end();
        const FieldDef& f = src.fields[std::size_t(col.src)];
        aggs.push_back({col.agg, f, fromGroup, col.agg == Agg::Count || f.decimals == 0, col.name});
    }
    std::vector<std::size_t> perRow;
    for (std::size_t k = 0; k < aggs.size(); ++k)
        if (!aggs[k].fromGroup) perRow.push_back(k);
    std::vector<FieldDef> groupFields;
    std::size_t maxKey = 1;
    for (int idx : groupSrc) {
        groupFields.push_back(src.fields[std::size_t(idx)]);
        maxKey += groupFields.back().isNumeric()
                      ? 1 + sizeof(double)
                      : sizeof(std::uint32_t) + std::size_t(groupFields.back().length);
    }

    // The layout of the result.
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

    if (rows_ == Rows::Totals) {
        std::optional<std::vector<RangeCondition>> range;
        if (st.hasWhere) range = RangeWhere::parse(st.where, src, params_);
        // A clause that reads one text field only: evaluated once per different value of it.
        int coded = -1;
        if (where && !st.whereNames.empty()) {
            coded = src.find(st.whereNames.front());
            for (const std::string& n : st.whereNames)
                if (src.find(n) != coded) coded = -1;
            if (coded >= 0 &&
                (src.fields[std::size_t(coded)].isNumeric() || src.fields[std::size_t(coded)].isMemo()))
                coded = -1;
        }
        result_ = totalsOf(file, where.get(), range, coded, st.columns, aggs, out);
        return;
    }

    // Each group keeps the grouped fields' bytes of its first record in a short record of its own
    // (`sampleSchema` places them): the rows are made from these, never from the file again, so the
    // records are read once, in large pieces past the record cache.
    Schema sampleSchema = src;
    std::vector<FieldDef> sampleFields;
    int sampleLen = 1;
    for (int idx : groupSrc) {
        FieldDef& f = sampleSchema.fields[std::size_t(idx)];
        f.offset = sampleLen;
        sampleLen += f.length;
        sampleFields.push_back(f);
    }
    sampleSchema.recordLength = sampleLen;
    std::string samples;
    const auto sampleOf = [&](std::size_t g) { return samples.data() + g * std::size_t(sampleLen); };

    // The groups of a run of records: found in the order their first records come.
    struct Grouping {
        GroupTable groups;
        std::vector<AggValue> acc;         // groups x aggregates
        std::vector<std::uint32_t> rowsOf; // rows per group
        std::string samples;
        std::exception_ptr error;
    };
    // One pass reads through the record cache, which keeps what it read for the next statement (the
    // table stays cached while a cursor holds it open); the parts read past it, side by side.
    const auto group = [&](Grouping& into, std::uint32_t first, std::uint32_t last, bool throughCache) {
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
            for (std::size_t j : perRow)
                accumulate(a[j], aggs[j], rec);
        };
        if (throughCache) {
            for (std::uint32_t r = first; r <= last; ++r)
                take(r, file->record(r));
        } else {
            file->scan(first, last, take);
        }
    };
    const std::uint32_t count = file->recordCount();
    // A large table is grouped in parts on several threads, joined in record order, so the groups,
    // their first records and the totals are those of one pass. Only whole-number aggregates are
    // shared out: a sum of fractions is added in record order, as one pass adds it.
    const bool wholeOnly =
        std::all_of(perRow.begin(), perRow.end(), [&](std::size_t j) { return aggs[j].exact; });
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const std::uint32_t parts =
        wholeOnly ? std::min<std::uint32_t>({4u, cores, count / groupPartRecords.load()}) : 1u;
    Grouping all;
    if (parts <= 1) {
        group(all, 1, count, true);
    } else {
        std::vector<Grouping> part(parts);
        std::vector<std::thread> threads;
        for (std::uint32_t p = 1; p < parts; ++p)
            threads.emplace_back([&, p] {
                try {
                    group(part[p], std::uint32_t(std::uint64_t(count) * p / parts) + 1,
                          std::uint32_t(std::uint64_t(count) * (p + 1) / parts), false);
                } catch (...) {
                    part[p].error = std::current_exception();
                }
            });
        try {
            group(part[0], 1, std::uint32_t(count / parts), false);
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
                for (std::size_t j : perRow)
                    addWhole(all.acc[to * aggs.size() + j].whole, from.acc[g * aggs.size() + j].whole,
                             aggs[j].name);
            }
        }
    }
    GroupTable& groups = all.groups;
    std::vector<AggValue>& acc = all.acc;
    std::vector<std::uint32_t>& rowsOf = all.rowsOf;
    samples = std::move(all.samples);
    for (std::size_t j = 0; j < aggs.size(); ++j) {
        if (!aggs[j].fromGroup) continue;
        const FieldDef& f = sampleSchema.fields[std::size_t(src.find(aggs[j].field.name))];
        for (std::size_t g = 0; g < groups.size(); ++g) {
            const char* rec = sampleOf(g);
            AggValue& a = acc[g * aggs.size() + j];
            double v = 0;
            if (aggs[j].agg == Agg::Count) {
                a.whole = isBlankValue(rec, f) ? 0 : rowsOf[g];
            } else if (!aggs[j].exact) {
                a.real = readNumber(rec, f, v) ? v * rowsOf[g] : 0;
            } else {
                std::int64_t w = 0;
                if (std::optional<std::int64_t> x = rec::wholeNumber(rec, f))
                    w = *x;
                else if (readNumber(rec, f, v))
                    w = roundWhole(v, aggs[j].name);
                if (__builtin_mul_overflow(w, std::int64_t(rowsOf[g]), &a.whole)) sumOverflow(aggs[j].name);
            }
        }
    }

    // Order: group key (Hungarian order for texts) unless ORDER BY says otherwise.
    const std::size_t ng = groups.size();
    std::vector<std::string> sortKeys(ng);
    for (std::size_t g = 0; g < ng; ++g) {
        const char* rec = sampleOf(g);
        for (const FieldDef& f : sampleFields) {
            double v;
            if (f.isNumeric()) {
                if (readNumber(rec, f, v))
                    appendNumberKey(sortKeys[g], v);
                else
                    appendBlankNumberKey(sortKeys[g]);
            } else {
                const char* p = rec + f.offset;
                appendTextKey(sortKeys[g], std::string_view(p, trimmedLength(p, std::size_t(f.length))));
            }
        }
    }
    auto keyLess = [&](std::size_t a, std::size_t b) {
        if (int c = sortKeys[a].compare(sortKeys[b]); c != 0) return c < 0;
        return groups.key(a) < groups.key(b); // texts equal but for case or accents
    };
    std::vector<std::size_t> order(ng);
    std::iota(order.begin(), order.end(), std::size_t(0));
    if (orderCol < 0) {
        std::sort(order.begin(), order.end(), keyLess);
    } else if (st.columns[std::size_t(orderCol)].agg != Agg::None) {
        std::size_t k = std::size_t(std::find(aggCols.begin(), aggCols.end(), orderCol) - aggCols.begin());
        const bool desc = st.orderDesc;
        const bool exact = aggs[k].exact;
        std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            const AggValue& x = acc[a * aggs.size() + k];
            const AggValue& y = acc[b * aggs.size() + k];
            if (exact ? x.whole != y.whole : x.real != y.real)
                return exact ? (desc ? x.whole > y.whole : x.whole < y.whole)
                             : (desc ? x.real > y.real : x.real < y.real);
            return keyLess(a, b);
        });
    } else {
        // One group field: its own key, then the whole group key.
        const FieldDef& f = sampleSchema.fields[std::size_t(st.columns[std::size_t(orderCol)].src)];
        std::vector<std::string> colKeys(ng);
        for (std::size_t g = 0; g < ng; ++g) {
            const char* rec = sampleOf(g);
            double v;
            if (f.isNumeric()) {
                if (readNumber(rec, f, v))
                    appendNumberKey(colKeys[g], v);
                else
                    appendBlankNumberKey(colKeys[g]);
            } else {
                const char* p = rec + f.offset;
                appendTextKey(colKeys[g], std::string_view(p, trimmedLength(p, std::size_t(f.length))));
            }
        }
        const bool desc = st.orderDesc;
        std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            if (int c = colKeys[a].compare(colKeys[b]); c != 0) return desc ? c > 0 : c < 0;
            return desc ? keyLess(b, a) : keyLess(a, b);
        });
    }

    // The result table.
    std::shared_ptr<TableFile> mem = TableFile::inMemory(out);
    std::string buf;
    for (std::size_t g : order) {
        writeResultRow(buf, out, st.columns, sampleSchema, sampleOf(g), acc.data() + g * aggs.size(), aggs);
        mem->appendRaw(buf.data());
    }
    file.reset();

    auto table = std::make_unique<Table>(mem);
    table->open();
    result_ = std::move(table);
}

} // namespace dbase
