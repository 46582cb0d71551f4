// The device register's reports: the data sheet of one device (TQuickReport89, printed from the
// view and the single current value form), the three lists (116 full, a page per device; 117 middle,
// a page per device; 118 simplified, continuous) and the value list (142, landscape).
#pragma once

#include "ui/report/report_def.h"

#include <vector>

namespace devices {

std::vector<ui::report::ReportDef> reportDefs();

// Adds the reports to the shared report list and the main menu's lists to the report registry.
void registerReports();

} // namespace devices
