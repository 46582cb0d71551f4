/*
 * Takes down a table's index, filter, master link and record number on construction and puts them
 * back through restore(), called by hand or by the destructor. A table closed at either moment is
 * left as it is.
 */
#include "table_state_guard.h"

#include "dbase/table.h"

#include <QDebug>

#include <exception>

namespace ui::report {

TableStateGuard::TableStateGuard(dbase::Table& table) : table_(table), active_(table.active()) {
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
    } catch (const std::exception& e) {
        // An exception leaving a destructor would end the program, so a failed restore is only
        // logged.
        qWarning() << "table state not restored:" << e.what();
    }
}

void TableStateGuard::restore() {
    // Set before any work, so that a restore that throws part way is not run again by the
    // destructor.
    done_ = true;
    if (!active_ || !table_.active()) return;
    dbase::Table& t = table_;
    if (t.masterSource() != master_ || t.masterFields() != masterFields_) {
        t.setMasterSource(master_);
        t.setMasterFields(masterFields_);
    }
    if (t.indexName() != indexName_) t.setIndexName(indexName_);
    if (t.filterCaseInsensitive() != filterNoCase_) t.setFilterCaseInsensitive(filterNoCase_);
    if (t.filter() != filter_) t.setFilter(filter_);
    if (t.filtered() != filtered_) t.setFiltered(filtered_);
    // Always repositioned: a table left at its end still has its last record as current.
    if (recNo_ == 0 || !t.gotoRecNo(recNo_)) t.first();
}

} // namespace ui::report
