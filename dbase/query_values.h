// The parts of a grouped query that read its values: blanks as COUNT sees them, the groups found by
// their key bytes, the running value of an aggregate and the writing of a result row.
#pragma once

#include "query_statement.h"
#include "record.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dbase::grouped {

using rec::isPad;
using rec::readNumber;
using rec::trimmedLength;

inline bool isBlankValue(const char* r, const FieldDef& f) {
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

inline std::uint64_t hashBytes(const char* p, std::size_t n) {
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

// The running value of an aggregate: counts and sums of fields without decimals exactly in 64 bits
// (a double is exact only to 2^53, and sums of N(11) fields over a million rows reach 10^17), sums
// of fields with decimals as doubles.
struct AggValue {
    std::int64_t whole = 0;
    double real = 0;
};

[[noreturn]] void sumOverflow(const std::string& column);

inline void addWhole(std::int64_t& total, std::int64_t v, const std::string& column) {
    if (__builtin_add_overflow(total, v, &total)) sumOverflow(column);
}

inline std::int64_t roundWhole(double v, const std::string& column) {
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
                    const std::vector<AggPlan>& aggs);

} // namespace dbase::grouped
