/*
 * Turns table-driven descriptions of record lists into printable reports and hands them out by
 * name. reportDesigns() supplies the built-in descriptions, recordReport() lays each one out as a
 * ReportDef, and knownReports() keeps the finished Report objects in one map built on first use.
 * report(), addReport() and showReport() all go through that map, so they share the same objects.
 * registerReports() only hooks six of the names to callbacks, each of which looks its report up
 * when it runs.
 */
#include "masterdata/reports.h"

#include "store/data_module.h"
#include "store/report_registry.h"
#include "ui/report/crowding.h"

#include <algorithm>
#include <map>
#include <memory>
#include <stdexcept>

namespace masterdata {

using namespace ui::report;

// Lays the detail band out from top to bottom with a running y: the first line stands at 8 and
// each further one 20 lower. Nothing is measured against detailHeight except the memo, so a line
// added to a design must fit the height given there.
ReportDef recordReport(const RecordReportDesign& design) {
    ReportDef d;
    d.name = design.name;
    d.table = design.table;
    d.title = design.title;
    d.subtitle = design.subtitle;
    d.currentRecordOnly = design.currentRecordOnly;
    d.hasSubtitle = !design.subtitle.isEmpty();
    d.detail.height = design.detailHeight;
    if (design.dashedMaker) {
        d.footer.makerDashes = true;
        d.footer.makerFontPx = 11;
    }

    const double width = bandWidth(d);
    double y = kReportLineTop;
    // Cleared only after a whole line is done, so all the pairs on the first line get the name
    // style, not just the first pair.
    bool nameLine = true;
    for (const ReportLine& line : design.lines) {
        for (std::size_t i = 0; i < line.size(); ++i) {
            const ReportCell& cell = line[i];
            const bool last = i + 1 == line.size();
            // A value stops 4 short of the next pair. In the directory's second line the postal
            // code pair starts at 300 and the town at 425, so the end is 421; with a label room of
            // 80 the value gets 41.
            const double end = last ? width : line[i + 1].x - 4;
            const unsigned labelStyle = nameLine ? (Bold | Italic | Underline) : Bold;
            const unsigned valueStyle = nameLine ? (Bold | Italic | Underline) : Plain;
            // A caption longer than the design's width pushes its value on rather than print cut.
            const double room = labelRoom(cell.label, labelStyle, 13, cell.labelWidth);
            d.detail.items.push_back(label(cell.x, y, cell.label, labelStyle, room));
            // The floor of 1 keeps the width positive when a wide label takes all the space up to
            // the end.
            d.detail.items.push_back(
                field(cell.x + room, y, cell.field, std::max(1.0, end - cell.x - room), valueStyle));
        }
        nameLine = false;
        y += kReportLinePitch;
    }
    // The field name decides whether there is a memo; a memoLabel without a memoField prints
    // nothing.
    if (!design.memoField.empty()) {
        y += 4;
        d.detail.items.push_back(label(0, y, design.memoLabel, Bold, width));
        y += kReportLinePitch;
        // The memo takes what the lines leave, less 8 at the bottom, but at least one text line.
        // For TQuickReport77, 14 lines bring y to 288, the gap and label to 312, and the memo gets
        // 944 - 312 - 8 = 624. Each line added to the list takes 20 from it.
        const double height = std::max(lineHeight(13), design.detailHeight - y - 8);
        d.detail.items.push_back(memo(0, y, design.memoField, width, height));
    }
    return d;
}

namespace {

// A line with a single pair, at the ReportCell defaults: x 0 and label width 150.
ReportLine one(const char* text, std::string field) {
    return {ReportCell{QString::fromUtf8(text), std::move(field)}};
}

// The address and contact lines shared by the manufacturer and supplier lists.
std::vector<ReportLine> contactLines() {
    return {one("Ir. szám:", "IRSZAM"),  one("Település:", "TELEP"),  one("Utca:", "UTCA"),
            one("Ház szám:", "HAZSZ"),   one("Telefon:", "TEL"),      one("Fax:", "FAX"),
            one("E-mail cím:", "EMAIL"), one("Internet cím:", "WWW"), one("Ügyintéző:", "UINT"),
            one("Egyéb - A:", "EA"),     one("Egyéb - B:", "EB"),     one("Egyéb - C:", "EC")};
}

std::vector<ReportLine> manufacturerLines() {
    std::vector<ReportLine> lines{one("Gyártó:", "GYART"), one("HW/SW gyártó:", "HWSW")};
    // contactLines() returns a fresh vector that lives until the loop ends, so its lines can be
    // moved out.
    for (ReportLine& l : contactLines())
        lines.push_back(std::move(l));
    return lines;
}

std::vector<ReportLine> supplierLines() {
    std::vector<ReportLine> lines{one("Szállító:", "SZALL"), one("HW/SW száll.:", "HWSW"),
                                  one("Adószám:", "ADOSZ"), one("EU - Adószám:", "EUADOSZ"),
                                  one("Bankszla szám:", "BSZLA")};
    for (ReportLine& l : contactLines())
        lines.push_back(std::move(l));
    return lines;
}

// A directory entry: the type, postal code and town share a line, as do street and house number,
// telephone and fax. The labels are narrower than in the other lists, so that a town of 40
// characters ("Hódmezővásárhely-Kútvölgy") and the right-hand labels have room.
std::vector<ReportLine> directoryLines() {
    // Three columns start at 0, 300 and 425. A line without a right-hand pair lets its middle
    // value run on to the band's edge.
    constexpr double left = 0, label = 100, middle = 300, shortLabel = 80, right = 425;
    auto cell = [](const char* text, std::string field, double x, double labelWidth) {
        return ReportCell{QString::fromUtf8(text), std::move(field), x, labelWidth};
    };
    // Hides the outer one() inside this function, so that single-pair lines get the label width of
    // 100 and their values align with those of the shared lines.
    auto one = [&](const char* text, std::string field) {
        return ReportLine{cell(text, std::move(field), left, label)};
    };
    return {one("Név:", "NEV"),
            {cell("Típus:", "TIP", left, label), cell("Ir. szám:", "IRSZ", middle, shortLabel),
             cell("Település:", "TELEP", right, shortLabel)},
            {cell("Utca:", "UTCA", left, label), cell("Ház szám:", "HAZSZ", middle, shortLabel)},
            {cell("Telefon:", "TEL", left, label), cell("Fax:", "FAX", middle, shortLabel)},
            one("E-mail:", "EMAIL"),
            one("Internet:", "WWW"),
            one("Egyéb - A:", "EA"),
            one("Egyéb - B:", "EB"),
            one("Egyéb - C:", "EC")};
}

const QString kFull = QStringLiteral("/Teljes lista/");
const QString kSimplified = QStringLiteral("/Egyszerűsített lista/");
const QString kRemarks = QStringLiteral("Megjegyzések /Leírások/:");

} // namespace

// The entries are filled by position, so a new member of RecordReportDesign belongs at the end or
// every entry here shifts. The full and simplified lists of a register share table and lines, and
// differ in subtitle, height and memo.
std::vector<RecordReportDesign> reportDesigns() {
    const QString manufacturers = QStringLiteral("Gyártó Adatok Listája");
    const QString suppliers = QStringLiteral("Szállító Adatok Listája");
    std::vector<RecordReportDesign> designs;
    designs.push_back(
        {"TQuickReport77", "tbl_T_Gyarto", manufacturers, kFull, 944, manufacturerLines(), kRemarks, "MEGJ"});
    designs.push_back(
        {"TQuickReport111", "tbl_T_Gyarto", manufacturers, kSimplified, 384, manufacturerLines(), {}, {}});
    designs.push_back(
        {"TQuickReport80", "tbl_T_Szall", suppliers, kFull, 944, supplierLines(), kRemarks, "MEGJ"});
    designs.push_back(
        {"TQuickReport112", "tbl_T_Szall", suppliers, kSimplified, 448, supplierLines(), {}, {}});
    designs.push_back(
        {"TQuickReport82",
         "tbl_T_Felhaszn",
         QStringLiteral("Felhasználó Adatok Listája"),
         {},
         192,
         {one("Felhasználó:", "NEV"), one("Beosztás:", "BEOSZT"), one("Telefon:", "TEL"),
          one("E-mail:", "EMAIL"), one("Egyéb - A:", "EA"), one("Egyéb - B:", "EB"), one("Egyéb - C:", "EC")},
         {},
         {}});
    // The one trailing true is dashedMaker; currentRecordOnly keeps its default, so this list is
    // not limited to the current record.
    designs.push_back({"TQuickReport190",
                       "tbl_Cimtar",
                       QStringLiteral("Címtár adatok listája"),
                       {},
                       240,
                       directoryLines(),
                       {},
                       {},
                       true});
    // Same lines as TQuickReport190, but over tbl_Cimtar_tmp, with a memo and both flags set: it
    // prints the current record alone.
    designs.push_back({"TQuickReport191",
                       "tbl_Cimtar_tmp",
                       QStringLiteral("Tárolt címtár adat"),
                       {},
                       960,
                       directoryLines(),
                       QStringLiteral("Leírás:"),
                       "LEIRAS",
                       true,
                       true});
    return designs;
}

namespace {

// The map owns the reports and nothing here removes one, so references given out by report() stay
// valid while others are added. The transparent std::less<> lets find() take a string_view without
// building a string.
std::map<std::string, std::unique_ptr<Report>, std::less<>>& knownReports() {
    static std::map<std::string, std::unique_ptr<Report>, std::less<>> reports = [] {
        std::map<std::string, std::unique_ptr<Report>, std::less<>> made;
        for (const RecordReportDesign& design : reportDesigns())
            made.emplace(design.name, std::make_unique<Report>(recordReport(design)));
        return made;
    }();
    return reports;
}

} // namespace

// Returns the shared object, not a copy: what a caller changes on it is still there for the next
// one.
Report& report(std::string_view name) {
    auto& reports = knownReports();
    const auto it = reports.find(name);
    if (it == reports.end()) throw std::out_of_range("no report named " + std::string(name));
    return *it->second;
}

void addReport(ReportDef def) {
    auto& reports = knownReports();
    // The name is copied first because def is moved from in the emplace below.
    const std::string name = def.name;
    // Reaching the map has already built the built-in reports, so an added report cannot replace
    // one of those. The check also avoids building a Report that would be thrown away.
    if (!reports.count(name)) reports.emplace(name, std::make_unique<Report>(std::move(def)));
}

TableResolver dataModuleTables() {
    // The data module is looked up at each call and not captured, so a resolver follows a change
    // of module and gives null while there is none.
    return [](std::string_view name) -> dbase::Table* {
        store::TDataModule2* dm = store::currentDataModule();
        return dm ? dm->table(name) : nullptr;
    };
}

// An unknown name raises out_of_range from report(), before preview() starts.
PreviewResult showReport(std::string_view name, const Prepare& prepare) {
    return preview(report(name), dataModuleTables(), prepare);
}

void registerReports() {
    // The lists of the main menu; TQuickReport191 prints only through the directory browse form.
    for (const char* name : {"TQuickReport77", "TQuickReport111", "TQuickReport80", "TQuickReport112",
                             "TQuickReport82", "TQuickReport190"}) {
        // The callback captures its own std::string, so it does not depend on the loop variable.
        const std::string design(name);
        // name + 1 drops the leading T: "TQuickReport77" is registered as "QuickReport77", while
        // the callback looks the report up under the full design name.
        store::registerReport(QString::fromLatin1(name + 1), [design] { showReport(design); });
    }
}

} // namespace masterdata
