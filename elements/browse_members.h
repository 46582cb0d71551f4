// The element register's views and their helpers: the record browse form TForm98 (the element sheet
// printed by key), the tabular view TForm122 (characteristics and description under the grid, the
// index put back at close), the filter builder TForm100, the two search dialogs TForm96 and TForm97
// and the sort dialog TForm135.
#pragma once

#include "masterdata/search_dialog.h"
#include "masterdata/sort_dialog.h"

#include "masterdata/browse_form.h"
#include "masterdata/filter_builder.h"
#include "masterdata/grid_browse_form.h"

#include <vector>

namespace ui {
class FormHost;
}

namespace elements {

masterdata::BrowseFormDef viewMember();
masterdata::GridBrowseFormDef gridBrowseMember();
masterdata::FilterBuilderFormDef filterBuilderMember();
std::vector<masterdata::SearchDialogDef> searchDialogMembers();
masterdata::SortDialogDef sortDialogMember();

void createBrowseForms(ui::FormHost& host);

} // namespace elements
