// The software register's reports: the data sheet of one software (TQuickReport103, printed from
// the view and the single current value form), the three lists (123 full and 124 middle, a page per
// software; 125 simplified, continuous), the value list (143, landscape), and the lists of the two
// collected views: software by manufacturer (128) and by device (131), a page per manufacturer or
// device with its software under it.
#pragma once

#include "ui/report/report_def.h"

#include <vector>

namespace software {

std::vector<ui::report::ReportDef> reportDefs();

// Adds the reports to the shared report list and the main menu's lists to the report registry.
void registerReports();

} // namespace software
