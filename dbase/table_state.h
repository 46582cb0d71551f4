// Notes a cursor's settings and puts them back when it goes out of scope, on every path: the index,
// the filter (text, switch and case option), the master link (master and fields) and the position.
// Every form, report and command that changes a shared table for a while uses it, saying which of
// the four it changes; the guard touches nothing else.
//
//   dbase::TableStateGuard keep(table, dbase::Keep::Index | dbase::Keep::Position);
//   table.setIndexName("NEV");  ...   // put back when `keep` ends, also after an exception
//
// The position is the record number, so the cursor returns to its record whatever index is current;
// when the cursor had no record or the record is gone, it goes to the first one.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace dbase {

class Table;

enum class Keep : unsigned {
    Nothing = 0,
    Index = 1,
    Filter = 2,   // text, switch and case option
    Master = 4,   // master table and fields
    Position = 8, // record number
    All = 15,
};
constexpr Keep operator|(Keep a, Keep b) {
    return Keep(unsigned(a) | unsigned(b));
}
constexpr bool has(Keep set, Keep one) {
    return (unsigned(set) & unsigned(one)) != 0;
}

class TableStateGuard {
public:
    // `restored` runs after a restore that changed anything (a view to refresh, say); it may be empty.
    explicit TableStateGuard(Table& table, Keep what = Keep::All, std::function<void()> restored = {});
    // Restores unless restore() already ran. Never throws: a table that refuses its old settings (closed
    // meanwhile) is left as it is.
    ~TableStateGuard();
    TableStateGuard(const TableStateGuard&) = delete;
    TableStateGuard& operator=(const TableStateGuard&) = delete;

    // Puts back what was noted; only what differs is touched. Raises the engine's errors.
    void restore();

    Table& table() const { return table_; }
    const std::string& indexName() const { return indexName_; }
    const std::string& filter() const { return filter_; }
    bool filtered() const { return filtered_; }
    std::uint32_t recNo() const { return recNo_; }

private:
    Table& table_;
    Keep what_;
    std::function<void()> restored_;
    bool active_ = false;
    bool done_ = false;
    std::string indexName_;
    std::string filter_;
    bool filtered_ = false;
    bool filterNoCase_ = false;
    Table* master_ = nullptr;
    std::string masterFields_;
    std::uint32_t recNo_ = 0;
};

} // namespace dbase
