// The software columns of the viewing forms' grids, written once.
#include "software/view_fields.h"

#include <algorithm>

namespace software {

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

std::vector<ui::GridColumn> columnsWithFirst(const std::vector<std::string>& first) {
    std::vector<ui::GridColumn> out;
    for (const std::string& f : first)
        for (const ui::GridColumn& c : gridColumns())
            if (c.field == f) out.push_back(c);
    for (const ui::GridColumn& c : gridColumns())
        if (std::find(first.begin(), first.end(), c.field) == first.end()) out.push_back(c);
    return out;
}

std::vector<masterdata::GridItem> gridItems() {
    std::vector<masterdata::GridItem> items;
    for (const ui::GridColumn& c : gridColumns()) {
        items.push_back(masterdata::gridColumn(c.field, c.title));
        if (c.field == "SZTIP" || c.field == "NYELV" || c.field == "LKONSTR" || c.field == "SZERT")
            items.push_back(masterdata::popupSeparator());
    }
    return items;
}

} // namespace software
