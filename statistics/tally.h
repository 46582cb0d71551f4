// The counting the statistics rest on, without widgets: whole-number rounding and averages, the
// texts of values as the forms show them, tallies by exact text in memory, and read-only result
// tables in memory that a grid shows like any table.
//
// Tallies compare texts exactly (after the trailing pad blanks, as the engine groups them): the
// index tags ignore case, so a tally kept through FindKey on a tag would merge "Dell" and "DELL".
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace dbase {
class Table;
struct FieldDef;
} // namespace dbase

namespace statistics {

// A number read as a whole number: the nearest one, a half going to the even neighbour (2.5 -> 2,
// 3.5 -> 4, 0.5 -> 0).
std::int64_t roundHalfEven(double value);
// sum / count rounded the same way, exactly in integers; nullopt when count is 0 (no NaN).
std::optional<std::int64_t> roundedAverage(std::int64_t sum, std::int64_t count);

// The text of a field of the current record as a grid shows it: a logical field "True" or "False".
std::string valueText(const dbase::Table& table, std::string_view field);

// --- Results in memory

struct ResultColumn {
    std::string name;
    char type = 'C'; // 'C' text or 'N' whole number
    int length = 10;
};
// Blank, text (Windows-1250 bytes, as stored) or a whole number.
using ResultValue = std::variant<std::monostate, std::string_view, std::int64_t>;

class ResultTable {
public:
    explicit ResultTable(std::vector<ResultColumn> columns);
    void reserve(std::size_t rows) { rows_.reserve(rows * std::size_t(recordLength_)); }
    void add(std::initializer_list<ResultValue> row);
    std::size_t size() const { return rows_.size() / std::size_t(recordLength_); }
    // A read-only table of the rows as added, open, on its first row.
    std::unique_ptr<dbase::Table> open() const;

private:
    std::vector<ResultColumn> columns_;
    std::string rows_; // the raw records one after the other
    int recordLength_ = 1;
};

// --- Tallies by exact text

// Counts per key (Windows-1250 bytes as stored, trailing blanks removed), keys kept in the order
// first met. Keys live one after the other in one buffer and are found through an open-addressing
// table of their numbers, so a million different keys cost no allocation each.
class TextTally {
public:
    TextTally();
    // Adds n to the key's count; a new key is appended. Returns the key's number.
    std::size_t add(std::string_view key, std::int64_t n = 1);
    std::size_t size() const { return counts_.size(); }
    std::string_view key(std::size_t i) const {
        return std::string_view(arena_).substr(offsets_[i], offsets_[i + 1] - offsets_[i]);
    }
    std::int64_t count(std::size_t i) const { return counts_[i]; }
    // Number of a key, -1 when absent.
    long find(std::string_view key) const;
    // Numbers in Hungarian key order (case-insensitive, as the indexes order), exact text deciding ties.
    std::vector<std::size_t> keyOrder() const;

private:
    std::size_t slotOf(std::string_view key, std::uint64_t hash) const;
    void grow();

    std::string arena_;
    std::vector<std::size_t> offsets_; // key i is arena_[offsets_[i], offsets_[i + 1])
    std::vector<std::int64_t> counts_;
    std::vector<std::uint64_t> hashes_;
    std::vector<std::uint32_t> slots_; // key number + 1; 0 is empty
};

// The key with the greatest count; among equal counts the first in Hungarian key order (the order a
// grouped query ordered by its count descending gives). nullopt when the tally is empty.
std::optional<std::string> mostFrequent(const TextTally& tally);

} // namespace statistics
