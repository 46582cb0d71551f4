/*
 * Copies a table's settings when built and, in restore(), writes back the kinds that `what_`
 * names. The destructor calls restore() unless it was already called, and swallows whatever it
 * throws.
 */
#include "table_state.h"

#include "table.h"

namespace dbase {

TableStateGuard::TableStateGuard(Table& table, Keep what, std::function<void()> restored)
    : table_(table), what_(what), restored_(std::move(restored)), active_(table.active()) {
    // With an inactive table the noted fields keep their defaults; restore() tests active_ too, so
    // these are never applied.
    if (!active_) return;
    indexName_ = table.indexName();
    filter_ = table.filter();
    filtered_ = table.filtered();
    filterNoCase_ = table.filterCaseInsensitive();
    master_ = table.masterSource();
    masterFields_ = table.masterFields();
    recNo_ = table.recNo();
}

TableStateGuard::~TableStateGuard() {
    if (done_) return;
    try {
        restore();
    } catch (...) {
        // Only a table closed or changed beyond its old settings refuses them; it stays as it is.
    }
}

void TableStateGuard::restore() {
    // Set before any setter can throw, so the destructor does not retry a restore that failed
    // halfway.
    done_ = true;
    if (!active_ || !table_.active()) return;
    Table& t = table_;
    const std::uint32_t before = t.recNo();
    bool changed = false;
    auto put = [&changed](bool differs, auto&& set) {
        if (!differs) return;
        set();
        changed = true;
    };
    if (has(what_, Keep::Master))
        put(t.masterSource() != master_ || t.masterFields() != masterFields_, [&] {
            t.setMasterSource(master_);
            t.setMasterFields(masterFields_);
        });
    if (has(what_, Keep::Index)) put(t.indexName() != indexName_, [&] { t.setIndexName(indexName_); });
    if (has(what_, Keep::Filter)) {
        put(t.filterCaseInsensitive() != filterNoCase_, [&] { t.setFilterCaseInsensitive(filterNoCase_); });
        put(t.filter() != filter_, [&] { t.setFilter(filter_); });
        // Comes last, so a filter switched back on already has its old text and case option.
        put(t.filtered() != filtered_, [&] { t.setFiltered(filtered_); });
    }
    // Always repositioned: a table left at its end still has its last record as current.
    if (has(what_, Keep::Position) && (recNo_ == 0 || !t.gotoRecNo(recNo_))) t.first();
    // Moving counts as a change: noted at record 7, now at 12, `before` is 12 and the callback
    // runs.
    if (restored_ && (changed || t.recNo() != before)) restored_();
}

} // namespace dbase
