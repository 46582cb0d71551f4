// The device register's members of the browse families: the tabular view with the device's users
// and characteristics under the grid.
#pragma once

#include "masterdata/grid_browse_form.h"

namespace ui {
class FormHost;
}

namespace devices {

masterdata::GridBrowseFormDef gridBrowseMember();
void createBrowseForms(ui::FormHost& host);

} // namespace devices
