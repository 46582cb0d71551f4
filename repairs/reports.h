// The repair log's reports: the full and the simplified list of the repair records with their
// operations, and the work sheet the add form prints for the record being stored.
#pragma once

#include "ui/report/report_def.h"

#include <vector>

namespace repairs {

// TQuickReport159 (full list), TQuickReport160 (simplified list), TQuickReport153 (work sheet).
std::vector<ui::report::ReportDef> reportDefs();

// Makes the reports known; the two lists under the names the main menu previews them by.
void registerReports();

// Titles of the full list; the browse form's one-record print replaces them for its preview.
QString fullListTitle();
QString fullListSubtitle();
QString recordPrintTitle();

} // namespace repairs
