// The element register's printouts: the element sheet (TQuickReport99, printed from the browse form),
// the three element lists of the main menu (119 middle, 120 full, 121 simple), the inventory list
// (172), the movement items of one element (168), the stored receipt and issue items (169, 170, filled
// from the item views) and the movements of every element (171).
#pragma once

#include "ui/report/report_def.h"

#include <QString>

#include <string>
#include <vector>

namespace elements {

std::vector<ui::report::ReportDef> reportDefs();

// The value labels of the item printouts, top to bottom: "Hardver elem név:" first, the note last.
std::vector<QString> receiptItemLabels();
std::vector<QString> issueItemLabels();
// Name of the value label of line `i` of the item printouts ("V0", "V1", ...).
std::string itemValueName(int i);

// Adds the reports to the shared register and the three lists to the main menu's reports.
void registerReports();

} // namespace elements
