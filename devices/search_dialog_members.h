// The device register's members of the search dialog and sort-order dialog families.
#pragma once

#include "masterdata/search_dialog.h"
#include "masterdata/sort_dialog.h"

#include <vector>

namespace ui {
class FormHost;
}

namespace devices {

// The six device searches, by serial number, name, manufacturer, purchase date, invoice number and
// supplier.
std::vector<masterdata::SearchDialogDef> searchDialogMembers();
masterdata::SortDialogDef sortDialogMember();

// The device grid's columns in field order, SORSZ to FHI, with the key field first.
std::vector<ui::GridColumn> deviceColumns(const std::string& keyFirst);

void createSearchSortForms(ui::FormHost& host);

} // namespace devices
