// Notes what a print changes on a shared table and puts it back: the current index, the filter
// text, its switch and case option, the master link and the current record. The record is found
// again by its record number, so the table returns to it whatever index is current.
#pragma once

#include <cstdint>
#include <string>

namespace dbase {
class Table;
}

namespace ui::report {

class TableStateGuard {
public:
    explicit TableStateGuard(dbase::Table& table);
    // Restores unless restore() already ran; never throws.
    ~TableStateGuard();
    TableStateGuard(const TableStateGuard&) = delete;
    TableStateGuard& operator=(const TableStateGuard&) = delete;

    // Puts back what was noted; only what differs is touched. May raise the engine's errors.
    void restore();

    dbase::Table& table() const { return table_; }
    const std::string& indexName() const { return indexName_; }
    const std::string& filter() const { return filter_; }
    bool filtered() const { return filtered_; }
    std::uint32_t recNo() const { return recNo_; }

private:
    dbase::Table& table_;
    bool active_ = false;
    bool done_ = false;
    std::string indexName_;
    std::string filter_;
    bool filtered_ = false;
    bool filterNoCase_ = false;
    dbase::Table* master_ = nullptr;
    std::string masterFields_;
    std::uint32_t recNo_ = 0;
};

} // namespace ui::report
