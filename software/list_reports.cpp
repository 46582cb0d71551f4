/*
 * Builds the printed software reports as data: every report is a ReportDef whose detail band holds
 * labels and fields at computed positions, with SubDetail bands after it for linked rows. In the
 * record-style reports a running y passes from helper to helper and finally sets the band height,
 * so a line added in one helper moves all that follows. The two collected lists count their
 * positions from kPitch and share one table of columns. reportDefs builds the set afresh on each
 * call, and registerReports hands every definition over and offers those with a listed name for
 * opening.
 */
#include "software/list_reports.h"

#include "software/form_names.h"

#include "devices/list_report_parts.h"

#include "masterdata/reports.h"

#include "store/report_registry.h"

#include <string>

namespace software {

namespace {

using namespace ui::report;
using devices::addDescriptionAndPhoto;
using devices::addListLines;
using devices::listReport;
using devices::valueListReport;

constexpr double kPitch = devices::kListPitch;
constexpr double kColumn = devices::kListColumn;
// Width kept for a label in the software block; a field's width is what is left of its column
// after this and a gap of 4.
constexpr double kLabel = 110;

// Rows 1 to 10 of the software block, the labels as they print ("Gyártó::" and "Frissítés erről::").
double addSoftwareRows(std::vector<Item>& items, double y) {
    // The first row in the weight of the record's name.
    y = addListLines(items, y,
                     {{{"Sorsz.:", "SORSZ", Bold | Underline},
                       {"Megnev.:", "MEGNEV", Bold | Italic | Underline},
                       {"Szv. típ.:", "SZTIP", Bold | Italic}},
                      {{"Gyártó::", "GYARTO"}, {"Verzió:", "VERZIO"}, {"Kiadás:", "KIADAS"}},
                      {{"Nyelv:", "NYELV"}, {"Soroz. sz.:", "SOROZSZ"}}},
                     kLabel);
    // Row 4: the update source's serial and name side by side after one label.
    addPair(items, 0, y, Pair{QStringLiteral("Teljes / Friss.:"), "TPF"}, kLabel, kColumn - kLabel - 4);
    addPair(items, kColumn, y, Pair{QStringLiteral("Frissítés erről::"), "FERROLSSZ"}, kLabel, 60);
    // The name field starts after the label (110), the serial (60) and a gap of 4, so at kColumn +
    // 174. Its width of 2 * kColumn - 178 ends it at 3 * kColumn - 4, just short of the third
    // column's edge.
    items.push_back(field(kColumn + kLabel + 64, y, "FERROLMEGN", 2 * kColumn - kLabel - 68));
    // Row 4 is placed by hand, so y has to be moved on here; addListLines returns the moved y
    // itself.
    y += kPitch;
    y = addListLines(
        items, y,
        {{{"Lic. típus:", "LICTIP"}, {"Lic. száma:", "LICSZ"}, {"Mért. egys.:", "MEGYS"}},
         {{"Lic. Konstr.:", "LKONSTR"}, {"Besz.-i biz. sz.:", "SZLASZ"}},
         {{"Besz. dátuma:", "BESZDAT"}, {"Szállító:", "SZALL"}, {"Besz.-i ár:", "BAR"}},
         {{"Számv.-i azon.:", "SZAZON"}, {"Haszn. v. dát.:", "HVETDAT"}, {"Terv. élett.:", "TERVEL"}},
         {{"Akt. ért.:", "AKTERT"}, {"Akt. ért. sz. dát.:", "AKTERTD"}, {"Számv.-i ért.:", "SZERT"}},
         {{"Egyéb - A:", "EA"}, {"Egyéb - B:", "EB"}}},
        kLabel);
    return y;
}

// The heading of a list of associations: caption, a rule of dashes and the column heads.
double addAssociationHeading(std::vector<Item>& items, double y, const char* caption,
                             std::initializer_list<const char*> heads) {
    items.push_back(label(0, y, QString::fromUtf8(caption), Bold));
    items.push_back(rule(0, y + 18, 700, LineStyle::Dashed));
    // Heads stand at 20, 170, 320 and so on. The device row's fields in addAssociationLists start
    // at the same 20 and 170, so the two places have to change together.
    double x = 20;
    for (const char* h : heads) {
        items.push_back(label(x, y + 22, QString::fromUtf8(h), Bold));
        x += 150;
    }
    // The caption takes y, the rule y + 18 and the heads y + 22, which leaves 22 for the line of
    // heads before the next item.
    return y + 44;
}

// The device rows, the element heading (once per software) and the element rows, in this order.
void addAssociationLists(ReportDef& d) {
    SubDetail devicesList;
    devicesList.table = "tbl_Szoftver_szg";
    devicesList.masterFields = "SORSZ";
    devicesList.band.height = 18;
    devicesList.band.items = {field(20, 0, "SZGSORSZ", 140), field(170, 0, "SZGMEGN", 500)};
    // push_back stores a copy, so the band must be complete before this line; later changes to the
    // local would not reach the report.
    d.subDetails.push_back(devicesList);

    // This band gets no table and no master field, unlike its neighbours, because it only carries
    // fixed text.
    SubDetail elementHeading;
    elementHeading.band.height = 48;
    // Starting at 4 and taking 44, the heading ends at 48, the band height set above. The returned
    // y is therefore not used, but a taller heading needs a new height.
    addAssociationHeading(elementHeading.band.items, 4, "Társított hardver elemek", {"Elem megnevezése"});
    d.subDetails.push_back(elementHeading);

    SubDetail elementsList;
    elementsList.table = "tbl_Szoftver_elem";
    elementsList.masterFields = "SORSZ";
    elementsList.band.height = 18;
    elementsList.band.items = {field(20, 0, "ELEMMEGN", 500)};
    d.subDetails.push_back(elementsList);
}

// Full prints the software rows, the description and photo, and the associations; Middle leaves
// out the description and photo; Simple keeps the software rows alone.
enum class Depth { Full, Middle, Simple };

ReportDef softwareReport(std::string name, const char* title, const char* subtitle, Depth depth,
                         bool pagePerSoftware) {
    ReportDef d = listReport(std::move(name), "tbl_Szoftver", title, subtitle);
    double y = addSoftwareRows(d.detail.items, 8);
    if (depth == Depth::Full) y = addDescriptionAndPhoto(d, y, kLabel);
    if (depth != Depth::Simple) {
        // Only the heading of the devices belongs to the detail band. It has to be the last thing
        // in it, since the device rows come as the first sub-detail right after the band.
        y = addAssociationHeading(d.detail.items, y + 8, "Társított hardver eszközök",
                                  {"Sorszám", "Eszköz megnevezése"});
        addAssociationLists(d);
    }
    // Set last, when y is below whatever the chosen depth has added.
    d.detail.height = y + 4;
    d.detail.newPageBefore = pagePerSoftware;
    return d;
}

// The name bold italic underlined, the type bold italic.
ReportDef valueList() {
    return valueListReport(
        "TQuickReport143", "tbl_Szoftver", "Szoftverek Aktuális és Számviteli Értékének Listája",
        {{{"Sorszám:", "SORSZ"},
          {"Megnevezés:", "MEGNEV", Bold | Italic | Underline},
          {"Típus:", "SZTIP", Bold | Italic}},
         {{"Gyártó:", "GYARTO"}, {"Verzió:", "VERZIO"}, {"Kiadás:", "KIADAS"}},
         {{"Beszerzés dátuma:", "BESZDAT"}, {"Beszerzési ár:", "BAR"}, {"Szállító:", "SZALL"}}});
}

// The software columns of the two collected lists, in two lines: heads and fields share a slot.
struct Slot {
    const char* head;
    const char* field;
    // 0 or 1, the line within the pair of lines; each step moves the item down by 16.
    int line;
    int column;
};
constexpr Slot kSlots[] = {
    {"S. sz.", "SORSZ", 0, 0},
    {"Megnevezés", "MEGNEV", 0, 1},
    {"Verzió", "VERZIO", 0, 3},
    {"Kiadás", "KIADAS", 0, 4},
    {"Nyelv", "NYELV", 0, 5},
    {"Sorozat szám", "SOROZSZ", 0, 6},
    {"Telj. / Friss.", "TPF", 0, 8},
    {"Licenc típ.", "LICTIP", 0, 9},
    {"Licencek száma", "LICSZ", 0, 10},
    {"Mértékegység", "MEGYS", 1, 0},
    {"Licenc konstr.", "LKONSTR", 1, 1},
    {"H. vét. dátuma", "HVETDAT", 1, 3},
    {"Besz.-i ár", "BAR", 1, 4},
    {"Terv. élett", "TERVEL", 1, 5},
    {"Akt. érték", "AKTERT", 1, 6},
    {"Akt. ért. sz. dát.", "AKTERTD", 1, 7},
    {"Számvit.-i azon.", "SZAZON", 1, 8},
    {"Számvit.-i érték", "SZERT", 1, 10},
};

// Puts the heads into the master's detail band and the fields into the row band at the same x, so
// each field prints under its head.
void addSoftwareColumns(const ReportDef& d, std::vector<Item>& heads, double headTop, SubDetail& rows) {
    // The width is asked of the report itself, and both callers set the landscape orientation
    // before they call. With a band of 960 a slot would be 80, and MEGNEV would start at 80 with a
    // width of 2 * 80 - 4 = 156.
    const double slot = bandWidth(d) / 12;
    for (const Slot& s : kSlots) {
        heads.push_back(label(s.column * slot, headTop + s.line * 16, QString::fromUtf8(s.head), Bold, 0,
                              Align::Left, 11));
        rows.band.items.push_back(field(s.column * slot, 2 + s.line * 16, s.field,
                                        (s.column == 1 || s.column == 6 ? 2 : 1) * slot - 4, Plain,
                                        Align::Left, Format::Auto, 11));
    }
    // The second line of fields starts at 2 + 16 = 18, which leaves it 18 of the 36.
    rows.band.height = 36;
    rows.band.ruleOnTop = true;
}

ReportDef byManufacturerList() {
    ReportDef d;
    d.name = "TQuickReport128";
    d.orientation = Orientation::Landscape;
    d.table = "tbl_T_Gyarto_tmp";
    d.title = QStringLiteral("Szoftver Adatok Listája Gyártónként");
    std::vector<Item>& items = d.detail.items;
    addPair(items, 0, 8, Pair{QStringLiteral("Gyártó:"), "GYART", Bold | Italic | Underline}, 110, 400);
    addPair(items, 0, 8 + kPitch, Pair{QStringLiteral("HW/SW gyártó:"), "HWSW", Bold | Italic}, 110, 100);
    addPair(items, 0, 8 + 2 * kPitch, Pair{QStringLiteral("Ország:"), "ORSZ"}, 110, 300);
    items.push_back(label(0, 8 + 3 * kPitch + 6, QStringLiteral("Gyártóhoz tartozó szoftverek"), Bold));
    SubDetail rows;
    rows.table = "tbl_Szoftver";
    // Names the field of the manufacturer table that is printed above as GYART; the software
    // table's own manufacturer field is called GYARTO.
    rows.masterFields = "GYART";
    // d is passed as const, yet the heads do land in it, because items refers to d.detail.items.
    addSoftwareColumns(d, items, 8 + 4 * kPitch + 6, rows);
    d.subDetails.push_back(rows);
    // The top of the column heads plus 36, room for their two lines of 16.
    d.detail.height = 8 + 4 * kPitch + 6 + 36;
    d.detail.newPageBefore = true;
    return d;
}

ReportDef byDeviceList() {
    ReportDef d;
    d.name = "TQuickReport131";
    d.orientation = Orientation::Landscape;
    d.table = "tbl_tmp";
    d.title = QStringLiteral("Szoftver Adatok Listája Hardver Eszközönként");
    std::vector<Item>& items = d.detail.items;
    const double third = bandWidth(d) / 3;
    addPair(items, 0, 8, Pair{QStringLiteral("S.sz.:"), "NUMA", Bold | Italic | Underline}, 60, 100);
    addPair(items, 170, 8, Pair{QStringLiteral("Hardver eszköz neve:"), "CARA", Bold | Italic | Underline},
            150, 500);
    struct DeviceCell {
        const char* label;
        const char* field;
        int line;
        int column;
    };
    const DeviceCell cells[] = {
        {"Eszköz típus:", "ESZKTIP", 0, 0},     {"Gyártó:", "GYARTO", 1, 0},
        {"Gyári szám:", "GYARISZ", 1, 1},       {"Gyártás éve:", "GYARTEV", 1, 2},
        {"Beszerzés dátuma:", "BESZDAT", 2, 0}, {"Szállító:", "SZALL", 2, 1},
        {"Besz.-i ár:", "BAR", 2, 2},           {"Számv.-i azonosító:", "SZAZON", 3, 0},
        {"Akt. érték:", "AKTERT", 3, 1},        {"Számv.-i érték:", "SZERT", 3, 2},
        {"Felh. helye - Egység:", "FHE", 4, 0}, {"Felh. helye - Iroda:", "FHI", 4, 1},
    };
    for (const DeviceCell& c : cells) {
        const double x = c.column * third;
        const double y = 8 + (c.line + 1) * kPitch;
        items.push_back(label(x, y, QString::fromUtf8(c.label), Bold | Italic, 150));
        Item value = field(x + 150, y, c.field, third - 154, Bold | Italic);
        // The value is taken from the device table by name, because the report itself runs over
        // tbl_tmp, where NUMA and CARA are read.
        value.table = "tbl_Hardver";
        items.push_back(value);
    }
    const double headingTop = 8 + 6 * kPitch + 6;
    items.push_back(label(0, headingTop, QStringLiteral("Hardver eszközhöz tartozó szoftverek"), Bold));
    SubDetail rows;
    rows.table = "tbl_Szoftver_tmp";
    rows.masterFields = "NUMA";
    addSoftwareColumns(d, items, headingTop + kPitch, rows);
    d.subDetails.push_back(rows);
    d.detail.height = headingTop + kPitch + 36;
    d.detail.newPageBefore = true;
    return d;
}

} // namespace

std::vector<ReportDef> reportDefs() {
    const char* list = "Szoftver Adatok Listája";
    return {softwareReport("TQuickReport103", "Tárolt Szoftver Adatai", "", Depth::Full, false),
            softwareReport("TQuickReport123", list, "/Teljes lista/", Depth::Full, true),
            softwareReport("TQuickReport124", list, "/Közép szintű lista/", Depth::Middle, true),
            softwareReport("TQuickReport125", list, "/Egyszerűsített lista/", Depth::Simple, false),
            valueList(),
            byManufacturerList(),
            byDeviceList()};
}

void registerReports() {
    for (ReportDef& d : reportDefs()) {
        // Copied before the move below, which may leave d.name empty. The callback also keeps its
        // own copy, as this one ends with the loop pass.
        const std::string name = d.name;
        masterdata::addReport(std::move(d));
        // The listed names lack the leading letter of the report names: "TQuickReport123" is
        // compared as "QuickReport123". The registry gets the short name, while showReport is
        // called with the full one. A report name must not be empty, since substr(1) would throw.
        for (const char* listed : {form_name::SoftwareFullList, form_name::SoftwareMiddleList,
                                   form_name::SoftwareSimpleList, form_name::SoftwareValueList})
            if (name.substr(1) == listed)
                store::registerReport(QString::fromLatin1(listed), [name] { masterdata::showReport(name); });
    }
}

} // namespace software
