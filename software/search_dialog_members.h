// The software register's members of the search dialog family (Form101, Form105 to Form109) and
// of the sort-order dialog family (Form136).
#pragma once

#include "masterdata/search_dialog.h"
#include "masterdata/sort_dialog.h"

#include <vector>

namespace ui {
class FormHost;
}

namespace software {

// The six searches: by serial number, manufacturer, name, purchase date, purchase document number
// and supplier.
std::vector<masterdata::SearchDialogDef> searchDialogMembers();
masterdata::SortDialogDef sortDialogMember();

void createSearchSortForms(ui::FormHost& host);

} // namespace software
