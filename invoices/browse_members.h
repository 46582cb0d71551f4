// The invoice views: the display form the invoice searches open (Form72), the record browse form
// (Form146), the tabular browse form (Form148), and the filter builders of the views (Form85 for
// the display form, Form164 for the two browse forms and the main menu).
#pragma once

#include "masterdata/browse_form.h"
#include "masterdata/filter_builder.h"
#include "masterdata/grid_browse_form.h"

#include <vector>

namespace ui {
class FormHost;
}

namespace invoices {

// The members; `host` is where the supplier click opens the supplier browse form.
std::vector<masterdata::BrowseFormDef> browseFormDefs(ui::FormHost& host);
masterdata::GridBrowseFormDef gridBrowseDef();
std::vector<masterdata::FilterBuilderFormDef> filterBuilderMembers();

// Creates the views and the filter builders in the host and registers the invoice lists.
void createBrowseForms(ui::FormHost& host);

} // namespace invoices
