// The repair log's members of the view families: the delete form (TForm152), the browse form
// (TForm158), the tabular browse (TForm161), the four search dialogs (TForm154-TForm157) and the
// filter builder (TForm162).
#pragma once

#include "masterdata/browse_form.h"
#include "masterdata/filter_builder.h"
#include "masterdata/grid_browse_form.h"
#include "masterdata/record_delete_form.h"
#include "masterdata/search_dialog.h"

#include <vector>

namespace ui {
class FormHost;
}

namespace repairs {

masterdata::RecordDeleteFormDef deleteMember();
masterdata::BrowseFormDef browseMember();
masterdata::GridBrowseFormDef gridMember();
std::vector<masterdata::SearchDialogDef> searchMembers();
masterdata::FilterBuilderFormDef filterMember();

// Creates the members above in the host.
void createViewForms(ui::FormHost& host);

} // namespace repairs
