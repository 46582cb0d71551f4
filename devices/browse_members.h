// The device register's members of the browse families: the device view, the single current value
// form built on it, and the tabular view with the device's users and characteristics under the grid.
#pragma once

#include "masterdata/browse_form.h"
#include "masterdata/grid_browse_form.h"

namespace ui {
class FormHost;
}

namespace devices {

masterdata::GridBrowseFormDef gridBrowseMember();
// The device view and the single current value form, which is the view with a calculation date
// and "Számítás".
masterdata::BrowseFormDef viewMember();
masterdata::BrowseFormDef valueOneMember();
void createBrowseForms(ui::FormHost& host);

} // namespace devices
