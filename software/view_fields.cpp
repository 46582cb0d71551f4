// The software columns of the viewing forms' grids, written once.
#include "software/view_fields.h"

#include <algorithm>
#include <map>

namespace software {

// The order here is what the functions below build on. Titles are kept apart from the record
// view's labels, so SZLASZ reads differently in a grid than on a form. LEIRAS, the memo field, has
// no column.
const std::vector<ui::GridColumn>& gridColumns() {
    static const std::vector<ui::GridColumn> columns = {
        {"SORSZ", QStringLiteral("Sorszám")},
        {"MEGNEV", QStringLiteral("Megnevezés")},
        {"SZTIP", QStringLiteral("Szoftver típus")},
        {"GYARTO", QStringLiteral("Gyártó")},
        {"VERZIO", QStringLiteral("Verzió")},
        {"KIADAS", QStringLiteral("Kiadás")},
        {"NYELV", QStringLiteral("Nyelv")},
        {"SOROZSZ", QStringLiteral("Sorozat szám")},
        {"TPF", QStringLiteral("Teljes / Frissítés")},
        {"FERROLSSZ", QStringLiteral("FE sorszám")},
        {"FERROLMEGN", QStringLiteral("FE megnevezés")},
        {"LICTIP", QStringLiteral("Licenc típus")},
        {"LICSZ", QStringLiteral("Licencek száma")},
        {"MEGYS", QStringLiteral("Licenc mértékegys.")},
        {"LKONSTR", QStringLiteral("Licenc konstrukció")},
        {"SZLASZ", QStringLiteral("Számla száma")},
        {"BESZDAT", QStringLiteral("Beszerzés dátuma")},
        {"SZALL", QStringLiteral("Szállító")},
        {"BAR", QStringLiteral("Besz.-i ár")},
        {"SZAZON", QStringLiteral("Számviteli azonosító")},
        {"HVETDAT", QStringLiteral("H.-ba vétel dátuma")},
        {"TERVEL", QStringLiteral("Terv. élett.")},
        {"AKTERT", QStringLiteral("Akt. érték")},
        {"AKTERTD", QStringLiteral("Akt. ért. sz. dátuma")},
        {"SZERT", QStringLiteral("Számv. ért.")},
        {"EA", QStringLiteral("Egyéb - A")},
        {"EB", QStringLiteral("Egyéb - B")},
    };
    return columns;
}

// Takes the named columns in the caller's order, then all the others in field order. For
// {"GYARTO", "SORSZ"} the result starts GYARTO, SORSZ, MEGNEV, SZTIP, VERZIO and still has 27
// columns. A name that matches no column is dropped without notice, and one given twice appears
// twice.
std::vector<ui::GridColumn> columnsWithFirst(const std::vector<std::string>& first) {
    std::vector<ui::GridColumn> out;
    for (const std::string& f : first)
        for (const ui::GridColumn& c : gridColumns())
            if (c.field == f) out.push_back(c);
    // Skipping the names already placed keeps a column from showing up a second time.
    for (const ui::GridColumn& c : gridColumns())
        if (std::find(first.begin(), first.end(), c.field) == first.end()) out.push_back(c);
    return out;
}

std::vector<masterdata::GridItem> gridItems() {
    std::vector<masterdata::GridItem> items;
    for (const ui::GridColumn& c : gridColumns()) {
        items.push_back(masterdata::gridColumn(c.field, c.title));
        // Separators hang on field names and not on positions, so moving one of these four columns
        // moves the end of its group as well.
        if (c.field == "SZTIP" || c.field == "NYELV" || c.field == "LKONSTR" || c.field == "SZERT")
            items.push_back(masterdata::popupSeparator());
    }
    return items;
}

std::vector<masterdata::GridItem> tabularItems() {
    // Width in pixels (0: as wide as the title and the field need) and whether the column is centred.
    static const std::map<std::string, std::pair<int, bool>> looks = {
        {"SORSZ", {55, true}},        {"NYELV", {0, true}},     {"VERZIO", {120, false}},
        {"SOROZSZ", {250, false}},    {"TPF", {105, true}},     {"FERROLSSZ", {80, true}},
        {"FERROLMEGN", {240, false}}, {"LICTIP", {155, true}},  {"LICSZ", {100, true}},
        {"MEGYS", {150, true}},       {"LKONSTR", {150, true}}, {"SZLASZ", {160, false}},
        {"BESZDAT", {115, true}},     {"SZALL", {185, false}},  {"BAR", {90, true}},
        {"SZAZON", {160, false}},     {"HVETDAT", {120, true}}, {"TERVEL", {75, true}},
        {"AKTERT", {90, true}},       {"AKTERTD", {120, true}}, {"SZERT", {90, true}},
        {"EA", {200, false}},         {"EB", {200, false}},
    };
    // Starting from gridItems() keeps order, titles and separators the same in both lists; only
    // the looks differ.
    std::vector<masterdata::GridItem> items = gridItems();
    for (masterdata::GridItem& item : items) {
        const auto it = looks.find(item.field);
        // An item without an entry, such as MEGNEV or KIADAS, keeps the width and alignment it was
        // made with.
        if (it == looks.end()) continue;
        // SORSZ becomes 55 pixels wide and centred; NYELV is centred with width 0, so it is sized
        // by its content.
        item.width = it->second.first;
        item.centred = it->second.second;
    }
    return items;
}

} // namespace software
