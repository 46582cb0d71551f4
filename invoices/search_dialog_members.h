// The invoice register's search dialogs (Form71, Form73, Form74, Form75 open the invoice display;
// Form26 and Form28 find the invoice to change or to delete) and its sort-order dialog (Form137).
#pragma once

#include "masterdata/search_dialog.h"
#include "masterdata/sort_dialog.h"

#include <vector>

namespace ui {
class FormHost;
}

namespace invoices {

// The members, in the order they are created.
const std::vector<masterdata::SearchDialogDef>& searchDialogMembers();
masterdata::SortDialogDef sortDialogMember();

// Creates the dialogs in the host over the data module's invoice table.
void createSearchSortForms(ui::FormHost& host);

} // namespace invoices
