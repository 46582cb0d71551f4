/*
 * Builds the device register's reports as data and makes them available for showing. A layout
 * grows downwards: each helper appends its items from a given height and returns the height where
 * the next may start, and the last one decides the height of the detail band. Every report goes to
 * the shared list, and all but the single device's data sheet also to the registry.
 */
#include "devices/reports.h"

#include "devices/list_report_parts.h"

#include "masterdata/reports.h"

#include "store/report_registry.h"

#include <string>

namespace devices {

namespace {

using namespace ui::report;

// Given both to the device rows and to the description and photo block below them, so that the two
// line up.
constexpr double kLabel = 95;

// Rows 1 to 8 of the device block.
double addHeadRows(std::vector<Item>& items, double y) {
    y = addListLines(
        items, y,
        {{{"Sorsz.:", "SORSZ"}, {"Megnev.:", "MEGNEV"}, {"Eszk. típ.:", "ESZKTIP"}},
         {{"Gyártó::", "GYARTO"}, {"Gyári szám:", "GYARISZ"}, {"Gyárt. éve:", "GYARTEV"}},
         {{"Besz. dát.:", "BESZDAT"}, {"Besz. biz. sz.:", "SZLASZ"}, {"Szállító:", "SZALL"}},
         {{"Besz.-i ár:", "BAR"}, {"Lelt.-i sz.:", "SZAZON"}, {"Haszn. vét. dát.:", "HVETDAT"}},
         {{"Terv. élett.:", "TERVEL"}, {"Akt. ért.:", "AKTERT"}, {"Akt. ért. sz. dát.:", "AKTERTD"}},
         {{"Számv.-i ért.", "SZERT"}}},
        kLabel);
    return addListLines(items, y,
                        {{{"Felhasználás helye - Egység:", "FHE"}}, {{"Felhasználás helye - Iroda:", "FHI"}}},
                        200, 600);
}

// A caption with a dashed rule and column heads over a detail list, and the list's rows.
SubDetail detailList(const char* caption, std::string table, std::initializer_list<LineCell> columns) {
    // SORSZ is the link to the device being printed: it limits the list to the rows that carry
    // that device's serial number.
    SubDetail s;
    s.table = std::move(table);
    s.masterFields = "SORSZ";
    s.header.height = 48;
    s.header.items.push_back(label(0, 4, QString::fromUtf8(caption), Bold));
    s.header.items.push_back(rule(0, 22, 700, LineStyle::Dashed));
    s.band.height = 18;
    // Columns are 220 wide with a gap of 10. Three columns start at 20, 250 and 480, and the last
    // ends at 700, where the dashed rule ends too; a fourth would run past it.
    double x = 20;
    for (const LineCell& c : columns) {
        s.header.items.push_back(label(x, 26, QString::fromUtf8(c.label), Bold));
        s.band.items.push_back(field(x, 0, c.field, 220));
        x += 230;
    }
    return s;
}

// Full prints the head rows, the description with the photo and both detail lists; Middle leaves
// out the description and photo; Simple prints the head rows alone.
enum class Depth { Full, Middle, Simple };

ReportDef deviceReport(std::string name, const char* title, const char* subtitle, Depth depth,
                       bool pagePerDevice) {
    ReportDef d = listReport(std::move(name), "tbl_Hardver", title, subtitle);
    // The height may be set only after the last block has been added, since it is the final y plus
    // a margin of 4.
    double y = addHeadRows(d.detail.items, 8);
    if (depth == Depth::Full) y = addDescriptionAndPhoto(d, y, kLabel);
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
    return valueListReport(
        "TQuickReport142", "tbl_Hardver", "Hardver Eszközök Aktuális és Számviteli Értékének Listája",
        {{{"Sorszám:", "SORSZ"}, {"Megnevezés:", "MEGNEV"}, {"Típus:", "ESZKTIP"}},
         {{"Gyártó:", "GYARTO"}, {"Gyári szám:", "GYARISZ"}, {"Gyártás éve:", "GYARTEV"}},
         {{"Beszerzés dátuma:", "BESZDAT"}, {"Beszerzési ár:", "BAR"}, {"Szállító:", "SZALL"}}});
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
        // The name is copied first because the definition is moved away on the next line. The
        // callback keeps its own copy, as this one ends with the loop step.
        const std::string name = d.name;
        masterdata::addReport(std::move(d));
        // The data sheet gets no registry entry. The others are registered without their leading
        // letter: "TQuickReport116" becomes "QuickReport116", while the callback still shows the
        // report by its full name.
        if (name != "TQuickReport89")
            store::registerReport(QString::fromStdString(name.substr(1)),
                                  [name] { masterdata::showReport(name); });
    }
}

} // namespace devices
