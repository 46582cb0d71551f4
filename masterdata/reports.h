// The printed lists of the master data and the address directory, and the record report shape
// they share: a page header with the title (and the list's depth under it), a detail band of
// "Label:" value lines per record, the first line (the record's name) bold italic underlined, and
// a remarks memo across the band when the report has one. The detail band's height decides how
// many records a page holds. Other registers describe their lists with the same RecordReportDesign.
#pragma once

#include "ui/report/preview.h"
#include "ui/report/report.h"
#include "ui/report/report_def.h"

#include <QString>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace masterdata {

// One "Label:" value pair of a detail line. Pairs that share a line stand at their own x; a
// value reaches to the next pair of its line (or to the band's right edge).
struct ReportCell {
    QString label;
    std::string field;
    double x = 0;
    double labelWidth = 150;
};
using ReportLine = std::vector<ReportCell>;

struct RecordReportDesign {
    std::string name;  // "TQuickReport77"
    std::string table; // data-module table ("tbl_T_Gyarto")
    QString title;
    QString subtitle; // "/Teljes lista/"; empty: the report has no subtitle label
    double detailHeight = 0;
    std::vector<ReportLine> lines; // top to bottom
    QString memoLabel;             // a memo under the lines, across the band
    std::string memoField;
    bool dashedMaker = false;       // the footer's maker line as "- Dravenko -" in 11-pixel type
    bool currentRecordOnly = false; // prints the table's current record alone (a scratch copy)
};

// Line pitch and first line of the detail band.
inline constexpr double kReportLineTop = 8;
inline constexpr double kReportLinePitch = 20;

ui::report::ReportDef recordReport(const RecordReportDesign& design);

// The reports of this folder, by design name: TQuickReport77, 111, 80, 112, 82, 190, 191.
std::vector<RecordReportDesign> reportDesigns();
// The report object of a design name, made on first use and kept for the run (the browse forms
// change its title for a print). Raises std::out_of_range for an unknown name.
ui::report::Report& report(std::string_view name);
// Adds another register's report, found by report() and showReport() from now on (the browse
// forms of that register print through it). A name already known keeps its report, so that the
// register may add its reports each time its forms are made.
void addReport(ui::report::ReportDef def);

// The tables of the current data module, by component or data source name.
ui::report::TableResolver dataModuleTables();

// Shows the preview of a report over the data module's tables (see ui::report::preview).
ui::report::PreviewResult showReport(std::string_view name, const ui::report::Prepare& prepare = {});

// Registers the list reports under the instance names the main menu uses ("QuickReport77").
void registerReports();

} // namespace masterdata
