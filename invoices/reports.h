// The printed invoices: the single-invoice reports of the display and browse forms (TQuickReport86
// and TQuickReport147, one layout under two names) and the two lists of the main menu, simplified
// (TQuickReport149) and full with the items (TQuickReport150).
//
// The single-invoice reports have no head table of their own to read: the form that prints fills
// their value labels from the invoice on screen (fillInvoiceLabels), and the items follow that head
// through the report's own cursors. The lists run over every head of the invoice table in its current
// order and under its current filter.
#pragma once

#include "ui/report/preview.h"
#include "ui/report/report.h"
#include "ui/report/report_def.h"

#include <string>
#include <string_view>
#include <vector>

namespace dbase {
class Table;
}

namespace invoices {

inline constexpr char kDisplayReport[] = "TQuickReport86";
inline constexpr char kBrowseReport[] = "TQuickReport147";
inline constexpr char kSimpleList[] = "TQuickReport149";
inline constexpr char kFullList[] = "TQuickReport150";

// The designs, by design name.
ui::report::ReportDef singleInvoiceReport(std::string name);
ui::report::ReportDef simpleList();
ui::report::ReportDef fullList();

// The report object of a design name, made on first use and kept for the run. Raises
// std::out_of_range for an unknown name.
ui::report::Report& report(std::string_view name);

// The name of the value label a head field prints in ("lblSZALL"); the address line is "lblCIM".
std::string valueLabel(std::string_view field);
// The value labels of a single-invoice report from the current record of `head`.
void fillInvoiceLabels(ui::report::Report& report, const dbase::Table& head);

// Previews the single-invoice report over the current head of `heads`; nothing without one.
void printInvoice(std::string_view reportName, const dbase::Table& heads);

// Registers the lists under the instance names the main menu uses ("QuickReport149").
void registerReports();

} // namespace invoices
