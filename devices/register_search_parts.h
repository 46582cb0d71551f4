// Building parts of the search, sort-order and filter forms that the registers of purchased items (the
// devices and the software) share: one search per index with the same settings and texts built from the
// register's name, the same six sort orders, the filter builder's shape, and the creation of those forms
// over the data module's tables. Each register's members files give only what is its own.
#pragma once

#include "masterdata/filter_builder.h"
#include "masterdata/search_dialog.h"
#include "masterdata/sort_dialog.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace ui {
class FormHost;
}

namespace devices {

// What the searches of a register share.
struct RegisterSearches {
    const char* records;  // "Hardver eszköz adatok": the captions and the grid's hint name them
    const char* searched; // "Hardver eszköz": "<searched> keresés:" over an error
    std::string table;    // data-module component, "tbl_Hardver"
    const char* viewForm; // the record view a double click opens
    bool firstOnShow = false;
};

// The search by the index `key`: caption "<records> keresése /<by>/:", `label` over the search field,
// the grid's `columns` (the key column first); the index is put back at close, the field emptied at
// show, the count and the navigator shown.
masterdata::SearchDialogDef keySearch(const RegisterSearches& r, const char* form, const char* by,
                                      std::string key, const char* label,
                                      std::vector<ui::GridColumn> columns);

// The sort-order dialog "<records> rendezettségének beállítása:" over `table`: by serial number, name,
// manufacturer, purchase date, invoice number and supplier.
masterdata::SortDialogDef purchaseSortDialog(const char* form, const char* records, std::string table);

// The filter builder "<records> szűrése:" over `table` with five condition rows, rewriting the count
// label of `refreshForms` in this order.
masterdata::FilterBuilderFormDef registerFilter(const char* form, const char* records, std::string table,
                                                std::vector<masterdata::FilterField> fields,
                                                std::vector<std::string> numericFields,
                                                std::initializer_list<const char*> refreshForms);

// The searches and the sort dialog, each over its data-module table.
void createSearchSortDialogs(ui::FormHost& host, const std::vector<masterdata::SearchDialogDef>& searches,
                             const masterdata::SortDialogDef& sort);
// The filter builder over its data-module table.
void createFilterBuilder(ui::FormHost& host, masterdata::FilterBuilderFormDef filter);

} // namespace devices
