// The browse forms of the master data and the address directory: record browse forms Form76
// (manufacturers), Form79 (suppliers), Form81 (users), Form192 (directory) and tabular browse
// forms Form110, Form113, Form114, Form194 over the same tables.
#pragma once

#include "masterdata/browse_form.h"
#include "masterdata/grid_browse_form.h"

#include <vector>

namespace ui {
class FormHost;
}

namespace masterdata {

std::vector<BrowseFormDef> browseFormDefs();
std::vector<GridBrowseFormDef> gridBrowseDefs();

// Creates the browse forms in the host under their instance names and registers the list reports
// (registerReports). Needs the data module.
void createBrowseForms(ui::FormHost& host);

} // namespace masterdata
