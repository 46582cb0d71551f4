// The software register's members of the search dialog family (Form101, Form105 to Form109) and
// of the sort-order dialog family (Form136).
#pragma once

#include "invoices/search_dialog.h"
#include "invoices/sort_dialog.h"

#include <vector>

namespace ui {
class FormHost;
}

namespace software {

// The six searches: by serial number, manufacturer, name, purchase date, purchase document number
// and supplier.
std::vector<invoices::SearchDialogDef> searchDialogMembers();
invoices::SortDialogDef sortDialogMember();

void createSearchSortForms(ui::FormHost& host);

} // namespace software
