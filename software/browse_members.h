// The software register's members of the browse families: the software view (Form102), the
// single current value form built on it (Form139), the tabular view (Form126) and the manufacturer
// detail view of the by-manufacturer view (Form129, over the collected manufacturers).
#pragma once

#include "masterdata/browse_form.h"
#include "masterdata/grid_browse_form.h"

namespace ui {
class FormHost;
}

namespace software {

masterdata::BrowseFormDef viewMember();
masterdata::BrowseFormDef valueOneMember();
masterdata::BrowseFormDef manufacturerDetailMember();
masterdata::GridBrowseFormDef gridBrowseMember();

void createBrowseForms(ui::FormHost& host);

} // namespace software
