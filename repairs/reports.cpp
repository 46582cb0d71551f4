// The repair log's reports (see reports.h). Each list prints a record's fields as "Caption:" value
// pairs, then the record's operations under column titles, followed by an empty line, also for a
// record without operations. The work sheet has no table of its own: the add form fills its named
// labels, and its operation lines are the rows staged for the record.
#include "repairs/reports.h"

#include "ui/report/crowding.h"

#include "repairs/form_names.h"

#include "masterdata/reports.h"

#include "store/report_registry.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace repairs {

namespace {

using namespace ui::report;

constexpr double kPitch = 20;

struct Cell {
    const char* caption;
    const char* field; // the field the lists print
    const char* name;  // the label of the work sheet that the add form fills
};

// Lines of up to three pairs from `y` down; the y under the last line. `named` puts named labels
// (the work sheet's values) in place of fields.
double addLines(std::vector<Item>& items, double y, double width,
                std::initializer_list<std::initializer_list<Cell>> lines, bool named) {
    for (const auto& line : lines) {
        const double column = width / double(line.size() > 1 ? 3 : 1);
        double x = 0;
        for (const Cell& c : line) {
            const double labelWidth = std::max(110.0, std::min(column * 0.7, 7.0 * std::strlen(c.caption)));
            items.push_back(label(x, y, QString::fromUtf8(c.caption), Bold, labelWidth - 4));
            if (named)
                items.push_back(namedLabel(c.name, x + labelWidth, y, column - labelWidth - 4));
            else
                items.push_back(field(x + labelWidth, y, c.field, column - labelWidth - 4));
            x += column;
        }
        y += kPitch;
    }
    return y;
}

// The operation column titles over the lines, and one line per operation of `table`.
SubDetail operationLines(std::string table, std::string masterFields) {
    SubDetail s;
    s.table = std::move(table);
    s.masterFields = std::move(masterFields);
    s.printIfEmpty = true;
    const struct {
        const char* title;
        const char* field;
        Align align;
    } columns[] = {
        {"Elvégzett javítási / karbantartási művelet", "MUVELET", Align::Left},
        {"Egyéb leírás a művelethez", "EGYEB", Align::Left},
        {"Műv. eredm.", "EREDM", Align::Center},
        {"Felhasznált hardver elem", "FHELEM", Align::Left},
    };
    s.header.height = 22;
    s.band.height = 18;
    // Each heading gets the room it needs, the rest shared out; 4 pixels between the columns.
    QStringList titles;
    for (const auto& c : columns)
        titles << QString::fromUtf8(c.title);
    const std::vector<double> widths = columnsByNeed(titles, Bold, 13, 716);
    double x = 0;
    for (std::size_t i = 0; i < std::size(columns); ++i) {
        const double w = widths[i] - 4;
        s.header.items.push_back(label(x, 2, titles[qsizetype(i)], Bold, w, columns[i].align));
        s.band.items.push_back(field(x, 0, columns[i].field, w, Plain, columns[i].align));
        x += widths[i];
    }
    s.header.items.push_back(rule(0, 20, 712, LineStyle::Dashed));
    s.footer.height = 18; // the empty line after the operations
    return s;
}

enum class Kind { Full, Simple, WorkSheet };

ReportDef repairReport(Kind kind) {
    ReportDef d;
    const bool named = kind == Kind::WorkSheet;
    switch (kind) {
    case Kind::Full:
        d.name = form_name::FullListReport;
        d.title = fullListTitle();
        d.subtitle = fullListSubtitle();
        break;
    case Kind::Simple:
        d.name = form_name::SimpleListReport;
        d.title = recordPrintTitle();
        d.subtitle = QStringLiteral("/Egyszerűsített lista/");
        break;
    case Kind::WorkSheet:
        d.name = form_name::WorkSheetReport;
        d.title = QStringLiteral("Javítási / Karbantartási Munkalap");
        break;
    }
    d.table = named ? "" : "tbl_Jav_karb";
    d.hasSubtitle = !d.subtitle.isEmpty();
    if (d.hasSubtitle) d.subtitleName = "QRLabel4";
    const double width = bandWidth(d);
    std::vector<Item>& items = d.detail.items;
    double y = 8;
    y = addLines(items, y, width,
                 {{{"Dátum:", "DAT", "QRLabel5"}, {"Helyszín:", "HELYSZ", "QRLabel6"}},
                  {{"HW eszk. s. sz.:", "SORSZ", "QRLabel14"},
                   {"HW eszk. megn.:", "MEGNEV", "QRLabel4"},
                   {"HW eszk. típ.:", "ESZKTIP", "QRLabel28"}},
                  {{"HW eszk. gyártó:", "GYARTO", "QRLabel9"},
                   {"HW eszk. gy. éve:", "GYARTEV", "QRLabel26"},
                   {"HW eszk. gyárisz.:", "GYARISZ", "QRLabel16"}},
                  {{"FH - Egység:", "FHE", "QRLabel31"}, {"FH - Iroda:", "FHI", "QRLabel32"}},
                  {{"Javítás:", "JAV", "QRLabel20"},
                   {"Karbantartás:", "KARB", "QRLabel21"},
                   {"Tervezett karbantartás:", "TKARB", "QRLabel22"}},
                  {{"Felhasznált munkaóra:", "FMUNKO", "QRLabel24"}},
                  {{"Egyéb - A:", "EA", "QRLabel36"},
                   {"Egyéb - B:", "EB", "QRLabel37"},
                   {"Egyéb - C:", "EC", "QRLabel38"}}},
                 named);
    const bool memos = kind != Kind::Simple;
    auto memoBlock = [&](const char* caption, const char* field, const char* name) {
        items.push_back(label(0, y, QString::fromUtf8(caption), Bold));
        y += kPitch;
        if (kind == Kind::WorkSheet) {
            Item text = namedLabel(name, 0, y, width, QString(), Plain);
            text.format = Format::Memo;
            text.rect.setHeight(lineHeight(13) * 2);
            items.push_back(text);
        } else {
            items.push_back(memo(0, y, field, width, lineHeight(13) * 2));
        }
        y += lineHeight(13) * 2 + 6;
    };
    if (memos)
        memoBlock("Hiba jelenség / Hardver eszköz javítás előtti általános állapota:", "HIBAJ",
                  "QRRichText1");
    y = addLines(
        items, y, width,
        {{{"Hardver eszköz általános állapota a javítás / karbantartás után:", "ALLJU", "QRLabel41"}},
         {{"További vizsgálat / karbantartás szükséges ennyi napon belül:", "TVIZSGSZ", "QRLabel43"}},
         {{"Jav.-t / Karbant.-t végezte:", "JAVVEGA", "QRLabel45"}, {"", "JAVVEGB", "QRLabel46"}}},
        named);
    if (memos) memoBlock("Egyéb leírás a javítási / karbantartási műveletekhez:", "LEIRAS", "QRRichText2");
    d.detail.height = y + 4;
    d.detail.ruleOnTop = kind != Kind::WorkSheet;
    d.subDetails.push_back(
        operationLines(named ? "tbl_Jav_karb_muv_tmp" : "tbl_Jav_karb_muv", named ? "" : "DATSORSZ"));
    return d;
}

} // namespace

QString fullListTitle() {
    return QStringLiteral("Javítás / Karbantartás Adatok Listája");
}

QString fullListSubtitle() {
    return QStringLiteral("/Teljes lista/");
}

QString recordPrintTitle() {
    return QStringLiteral("Tárolt Javítás / Karbantartás Adatai");
}

std::vector<ReportDef> reportDefs() {
    return {repairReport(Kind::Full), repairReport(Kind::Simple), repairReport(Kind::WorkSheet)};
}

void registerReports() {
    for (ReportDef& d : reportDefs()) {
        const std::string name = d.name;
        masterdata::addReport(std::move(d));
        if (name != form_name::WorkSheetReport)
            store::registerReport(QString::fromStdString(name.substr(1)),
                                  [name] { masterdata::showReport(name); });
    }
}

} // namespace repairs
