// Counting for the statistics: see tally.h.
#include "statistics/tally.h"

#include "dbase/collation.h"
#include "dbase/number_text.h"
#include "dbase/table.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <stdexcept>

namespace statistics {

// Works from the floor, so the rest lies in 0 … 1 for negative values too: -2.5 has floor -3 and
// rest 0.5, and since -3 is odd the result goes up to -2.
std::int64_t roundHalfEven(double value) {
    // NaN and the infinities have no whole-number neighbour and count as 0, which also keeps them
    // away from the cast below.
    if (!std::isfinite(value)) return 0;
    const double floor = std::floor(value);
    const double rest = value - floor;
    auto result = static_cast<std::int64_t>(floor);
    if (rest > 0.5 || (rest == 0.5 && (result & 1) != 0)) ++result;
    return result;
}

// Gives nullopt for a negative count as well as for 0. Example: -7 / 2 first gives quotient -3 and
// rest -1, which become -4 and 1; twice the rest equals the count and -4 is even, so the result is
// -4.
std::optional<std::int64_t> roundedAverage(std::int64_t sum, std::int64_t count) {
    if (count <= 0) return std::nullopt;
    const __int128 s = sum;
    __int128 quotient = s / count;
    __int128 rest = s % count;
    // Floor division, so that the rest lies in 0 … count-1 for negative sums too.
    if (rest < 0) {
        rest += count;
        --quotient;
    }
    // Comparing twice the rest with the count avoids fractions; in 64 bits the doubling could
    // overflow for a very large count, hence the 128-bit values.
    const __int128 twice = rest * 2;
    if (twice > count || (twice == count && (quotient & 1) != 0)) ++quotient;
    return static_cast<std::int64_t>(quotient);
}

// A blank logical gives an empty text, so a value never filled in stays distinct from "False".
std::string valueText(const dbase::Table& table, std::string_view field) {
    if (table.field(field).type == 'L') {
        if (table.isBlank(field)) return {};
        return table.asBool(field) ? "True" : "False";
    }
    return table.asString(field);
}

// ---- ResultTable ------------------------------------------------------------------------------------

ResultTable::ResultTable(std::vector<ResultColumn> columns) : columns_(std::move(columns)) {
    // recordLength_ starts at 1 for the flag byte that opens every dBase record; a text of 10 and
    // a number of 6 make records of 17 bytes.
    for (const ResultColumn& c : columns_)
        recordLength_ += c.length;
}

void ResultTable::add(std::initializer_list<ResultValue> row) {
    const std::size_t start = rows_.size();
    // The new record is all blanks, and a blank flag byte means "not deleted". A monostate value,
    // or a column for which the row has no value, is therefore simply left as it is.
    rows_.append(std::size_t(recordLength_), ' ');
    std::size_t offset = start + 1;
    auto value = row.begin();
    for (std::size_t i = 0; i < columns_.size() && value != row.end(); ++i, ++value) {
        const ResultColumn& c = columns_[i];
        // Taken only after the append, which may move the buffer. With columns of 10 and 6 the
        // values start at bytes 1 and 11 of the record.
        char* dst = rows_.data() + offset;
        if (const auto* text = std::get_if<std::string_view>(&*value)) {
            // Text longer than its column is cut to the column's bytes, whereas a number that
            // doesn't fit throws below, since a cut number would be a wrong one.
            std::memcpy(dst, text->data(), std::min(text->size(), std::size_t(c.length)));
        } else if (const auto* n = std::get_if<std::int64_t>(&*value)) {
            if (!dbase::numtext::wholeToField(dst, c.length, static_cast<long long>(*n)))
                throw std::overflow_error("result value too wide");
        }
        offset += std::size_t(c.length);
    }
}

// The schema lists the columns in the order add() wrote them, because the raw bytes are read back
// by position alone.
std::unique_ptr<dbase::Table> ResultTable::open() const {
    dbase::Schema schema;
    for (const ResultColumn& c : columns_) {
        dbase::FieldDef f;
        f.name = c.name;
        f.type = c.type;
        f.length = c.length;
        schema.fields.push_back(f);
    }
    schema.layout();
    return dbase::Table::ofRecords(std::move(schema), rows_);
}

// ---- TextTally --------------------------------------------------------------------------------------

namespace {

// Eight bytes at a time, then a final mix so that the low bits that pick the slot depend on every byte.
std::uint64_t hashOf(std::string_view s) {
    // The length goes into the seed because the tail is padded with zero bytes: without it, a text
    // and the same text followed by a zero byte could hash alike.
    std::uint64_t h = 0x9E3779B97F4A7C15ull ^ (s.size() * 0xC2B2AE3D27D4EB4Full);
    std::size_t i = 0;
    for (; i + 8 <= s.size(); i += 8) {
        std::uint64_t w;
        std::memcpy(&w, s.data() + i, 8);
        h = (h ^ (w * 0x87C37B91114253D5ull)) * 0x4CF5AD432745937Full;
        h ^= h >> 29;
    }
    std::uint64_t tail = 0;
    std::memcpy(&tail, s.data() + i, s.size() - i);
    h = (h ^ (tail * 0x87C37B91114253D5ull)) * 0x4CF5AD432745937Full;
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    return h ^ (h >> 33);
}

} // namespace

// offsets_ starts with a 0 so that key i always has an end at i + 1. The slot count must be a
// power of two, since the mask replaces a division.
TextTally::TextTally() : offsets_{0}, slots_(1024, 0) {}

// Returns the key's slot, or the empty slot where it would go, so find() and add() share one
// search. The loop ends because add() keeps at least half of the slots empty.
std::size_t TextTally::slotOf(std::string_view key, std::uint64_t hash) const {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = std::size_t(hash) & mask;; i = (i + 1) & mask) {
        const std::uint32_t s = slots_[i];
        if (s == 0) return i;
        if (hashes_[s - 1] == hash && this->key(s - 1) == key) return i;
    }
}

// Places the keys again from their stored hashes. No texts are compared, as the keys are already
// known to differ; key numbers don't change.
void TextTally::grow() {
    slots_.assign(slots_.size() * 2, 0);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t k = 0; k < counts_.size(); ++k) {
        std::size_t i = std::size_t(hashes_[k]) & mask;
        while (slots_[i] != 0)
            i = (i + 1) & mask;
        slots_[i] = std::uint32_t(k + 1);
    }
}

// Trailing blanks are not removed here: the caller must do it, or "alma" and "alma " become two
// keys.
std::size_t TextTally::add(std::string_view key, std::int64_t n) {
    const std::uint64_t h = hashOf(key);
    std::size_t slot = slotOf(key, h);
    if (slots_[slot] != 0) {
        counts_[slots_[slot] - 1] += n;
        return slots_[slot] - 1;
    }
    arena_.append(key);
    offsets_.push_back(arena_.size());
    counts_.push_back(n);
    hashes_.push_back(h);
    slots_[slot] = std::uint32_t(counts_.size());
    // The 513th key takes 1024 slots to 2048. After this, slot is out of date, so the return value
    // comes from counts_.
    if (counts_.size() * 2 > slots_.size()) grow();
    return counts_.size() - 1;
}

long TextTally::find(std::string_view key) const {
    const std::uint32_t s = slots_[slotOf(key, hashOf(key))];
    return s == 0 ? -1 : long(s - 1);
}

// Each sort key is built once rather than at each comparison. As no two keys are equal, the
// exact-text tie-break gives a full order, and the result doesn't depend on the order of adding.
std::vector<std::size_t> TextTally::keyOrder() const {
    std::vector<std::string> sortKeys(size());
    for (std::size_t i = 0; i < size(); ++i)
        dbase::appendTextKey(sortKeys[i], key(i));
    std::vector<std::size_t> order(size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        if (int c = sortKeys[a].compare(sortKeys[b]); c != 0) return c < 0;
        return key(a) < key(b);
    });
    return order;
}

// The strict comparison lets the earlier key keep its place on a tie: counts of 3, 5, 5 in key
// order pick the second. The result is a copy, so it outlives the tally.
std::optional<std::string> mostFrequent(const TextTally& tally) {
    std::optional<std::size_t> best;
    for (std::size_t i : tally.keyOrder())
        if (!best || tally.count(i) > tally.count(*best)) best = i;
    if (!best) return std::nullopt;
    return std::string(tally.key(*best));
}

} // namespace statistics
