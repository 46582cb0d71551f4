#include "devices/reports.h"

#include "masterdata/reports.h"

#include "app/report_registry.h"

#include <string>

namespace devices {

namespace {

using namespace ui::report;

constexpr double kPitch = 20;
constexpr double kColumn = 240; // three label and value pairs to a line
constexpr double kLabel = 95;

using Cell = LineCell;

// Lines of up to three pairs from `y` down; the y under the last line.
double addLines(std::vector<Item>& items, double y, std::initializer_list<std::initializer_list<Cell>> lines,
                double column = kColumn, double labelWidth = kLabel) {
    return addPairLines(items, y, lines, column, labelWidth, kPitch);
}

// Rows 1 to 8 of the device block.
double addHeadRows(std::vector<Item>& items, double y) {
    y = addLines(items, y,
                 {{{"Sorsz.:", "SORSZ"}, {"Megnev.:", "MEGNEV"}, {"Eszk. típ.:", "ESZKTIP"}},
                  {{"Gyártó::", "GYARTO"}, {"Gyári szám:", "GYARISZ"}, {"Gyárt. éve:", "GYARTEV"}},
                  {{"Besz. dát.:", "BESZDAT"}, {"Besz. biz. sz.:", "SZLASZ"}, {"Szállító:", "SZALL"}},
                  {{"Besz.-i ár:", "BAR"}, {"Lelt.-i sz.:", "SZAZON"}, {"Haszn. vét. dát.:", "HVETDAT"}},
                  {{"Terv. élett.:", "TERVEL"}, {"Akt. ért.:", "AKTERT"}, {"Akt. ért. sz. dát.:", "AKTERTD"}},
                  {{"Számv.-i ért.", "SZERT"}}});
    return addLines(items, y,
                    {{{"Felhasználás helye - Egység:", "FHE"}}, {{"Felhasználás helye - Iroda:", "FHI"}}},
                    600, 200);
}

// A caption with a dashed rule and column heads over a detail list, and the list's rows.
SubDetail detailList(const char* caption, std::string table, std::initializer_list<Cell> columns) {
    SubDetail s;
    s.table = std::move(table);
    s.masterFields = "SORSZ";
    s.header.height = 48;
    s.header.items.push_back(label(0, 4, QString::fromUtf8(caption), Bold));
    s.header.items.push_back(rule(0, 22, 700, LineStyle::Dashed));
    s.band.height = 18;
    double x = 20;
    for (const Cell& c : columns) {
        s.header.items.push_back(label(x, 26, QString::fromUtf8(c.label), Bold));
        s.band.items.push_back(field(x, 0, c.field, 220));
        x += 230;
    }
    return s;
}

enum class Depth { Full, Middle, Simple };

ReportDef deviceReport(std::string name, const char* title, const char* subtitle, Depth depth,
                       bool pagePerDevice) {
    ReportDef d;
    d.name = std::move(name);
    d.table = "tbl_Hardver";
    d.title = QString::fromUtf8(title);
    d.subtitle = QString::fromUtf8(subtitle);
    d.hasSubtitle = !d.subtitle.isEmpty();
    double y = addHeadRows(d.detail.items, 8);
    if (depth == Depth::Full) {
        d.detail.items.push_back(label(0, y + 4, QStringLiteral("Egyéb leírás:"), Bold));
        y += kPitch + 4;
        d.detail.items.push_back(memo(0, y, "LEIRAS", bandWidth(d), lineHeight(13)));
        y += lineHeight(13) + 8;
        d.detail.items.push_back(label(0, y, QStringLiteral("Fotó"), Bold));
        d.detail.items.push_back(picture(kLabel, y, "FOTO", 350, 350));
        y += 358;
    }
    d.detail.height = y + 4;
    d.detail.newPageBefore = pagePerDevice;
    if (depth != Depth::Simple) {
        d.subDetails.push_back(
            detailList("Egyéb jellemzők", "tbl_Hardver_tet", {{"Jellemző", "TIP"}, {"Érték", "ERT"}}));
        d.subDetails.push_back(detailList("Felhasználók", "tbl_Hardver_fh",
                                          {{"Név", "NEV"}, {"Beosztás", "BEOSZT"}, {"Telefon", "TEL"}}));
    }
    return d;
}

ReportDef valueList() {
    ReportDef d;
    d.name = "TQuickReport142";
    d.orientation = Orientation::Landscape;
    d.table = "tbl_Hardver";
    d.title = QStringLiteral("Hardver Eszközök Aktuális és Számviteli Értékének Listája");
    const double column = bandWidth(d) / 3;
    double y =
        addLines(d.detail.items, 8,
                 {{{"Sorszám:", "SORSZ"}, {"Megnevezés:", "MEGNEV"}, {"Típus:", "ESZKTIP"}},
                  {{"Gyártó:", "GYARTO"}, {"Gyári szám:", "GYARISZ"}, {"Gyártás éve:", "GYARTEV"}},
                  {{"Beszerzés dátuma:", "BESZDAT"}, {"Beszerzési ár:", "BAR"}, {"Szállító:", "SZALL"}}},
                 column, 130);
    const double six = bandWidth(d) / 6;
    const char* heads[] = {"Használatba vétel dátuma",   "Tervezett élettartam /év/", "Aktuális érték",
                           "Aktuális ért. szám. dátuma", "Számviteli azonosító",      "Számviteli érték"};
    const char* fields[] = {"HVETDAT", "TERVEL", "AKTERT", "AKTERTD", "SZAZON", "SZERT"};
    for (int i = 0; i < 6; ++i) {
        d.detail.items.push_back(label(i * six, y, QString::fromUtf8(heads[i]), Bold, six - 4));
        d.detail.items.push_back(field(i * six, y + kPitch, fields[i], six - 4));
    }
    d.detail.height = y + 2 * kPitch + 8;
    d.detail.ruleOnTop = true;
    return d;
}

} // namespace

std::vector<ReportDef> reportDefs() {
    const char* list = "Hardver Eszköz Adatok Listája";
    return {deviceReport("TQuickReport89", "Tárolt Hardver Eszköz Adatai", "", Depth::Full, false),
            deviceReport("TQuickReport116", list, "/Teljes lista/", Depth::Full, true),
            deviceReport("TQuickReport117", list, "/Közép szintű lista/", Depth::Middle, true),
            deviceReport("TQuickReport118", list, "/Egyszerűsített lista/", Depth::Simple, false),
            valueList()};
}

void registerReports() {
    for (ReportDef& d : reportDefs()) {
        const std::string name = d.name;
        masterdata::addReport(std::move(d));
        if (name != "TQuickReport89")
            app::registerReport(QString::fromStdString(name.substr(1)),
                                [name] { masterdata::showReport(name); });
    }
}

} // namespace devices
