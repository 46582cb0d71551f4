// The incremental search dialogs of the master data: manufacturers, suppliers, users, the address
// directory, postal codes and countries. (No master-data register has a sort-order dialog.)
#pragma once

#include "masterdata/search_dialog.h"

#include <vector>

namespace ui {
class FormHost;
}

namespace masterdata {

// The members, in the order they are created: Form68, Form69, Form70, Form195, Form196, Form197.
const std::vector<masterdata::SearchDialogDef>& searchDialogMembers();

// Creates the dialogs in the host over the data module's tables.
void createSearchSortForms(ui::FormHost& host);

} // namespace masterdata
