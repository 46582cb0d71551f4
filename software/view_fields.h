// The software record's 27 grid columns with their titles, as the searches, the tabular view and the
// two collected views show them.
#pragma once

#include "masterdata/grid_browse_form.h"
#include "ui/table_model.h"

#include <string>
#include <vector>

namespace software {

// The grid's columns in field order, SORSZ to EB, with their titles.
const std::vector<ui::GridColumn>& gridColumns();
// The columns with `first` in front, in that order, and the rest in field order.
std::vector<ui::GridColumn> columnsWithFirst(const std::vector<std::string>& first);

// The 27 columns as popup items, with a separator after "Szoftver típus", "Nyelv", "Licenc
// konstrukció" and "Számv. ért." (31 items).
std::vector<masterdata::GridItem> gridItems();
// The same items with the tabular view's starting widths and centred columns.
std::vector<masterdata::GridItem> tabularItems();

} // namespace software
