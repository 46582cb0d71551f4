// The software fields and columns of the viewing forms, written once.
#include "software/view_fields.h"

#include "devices/device_parts.h"
#include "devices/photo_box.h"
#include "devices/photo_popup.h"

#include "masterdata/browse_form.h"
#include "masterdata/form_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace software {

namespace {

struct ViewField {
    const char* control;
    const char* label;
    const char* field;
};

// In the tab order of the modify form.
constexpr ViewField kFields[] = {
    {"DBEdit19", "Sorszám", "SORSZ"},
    {"DBEdit1", "Megnevezés", "MEGNEV"},
    {"DBLookupComboBox1", "Szoftver típus", "SZTIP"},
    {"DBLookupComboBox2", "Gyártó", "GYARTO"},
    {"DBEdit2", "Verzió", "VERZIO"},
    {"DBLookupComboBox6", "Kiadás", "KIADAS"},
    {"DBEdit3", "Nyelv", "NYELV"},
    {"DBEdit4", "Sorozatszám", "SOROZSZ"},
    {"DBCheckBox1", "Teljes / Frissítés", "TPF"},
    {"DBEdit5", "Frissítés esetén frissítés erről", "FERROLSSZ"},
    {"DBEdit6", "", "FERROLMEGN"},
    {"DBLookupComboBox9", "Licenc típus", "LICTIP"},
    {"DBEdit7", "Licencek száma", "LICSZ"},
    {"DBLookupComboBox7", "Mérték egység", "MEGYS"},
    {"DBLookupComboBox8", "Licenc konstrukció", "LKONSTR"},
    {"DBEdit8", "Beszerzési bizonylat száma", "SZLASZ"},
    {"DBEdit9", "Besz. dátuma", "BESZDAT"},
    {"DBLookupComboBox10", "Szállító", "SZALL"},
    {"DBEdit10", "Besz.-i ár", "BAR"},
    {"DBEdit11", "Számviteli azonosító (pl. leltári szám)", "SZAZON"},
    {"DBEdit12", "Haszn.-ba vétel dátuma", "HVETDAT"},
    {"DBEdit13", "Tervezett élettartam", "TERVEL"},
    {"DBEdit14", "Aktuális érték", "AKTERT"},
    {"DBEdit15", "Aktuális érték számítás dátuma", "AKTERTD"},
    {"DBEdit16", "Számviteli érték", "SZERT"},
    {"DBEdit17", "Egyéb - A", "EA"},
    {"DBEdit18", "Egyéb - B", "EB"},
    {"DBMemo1", "Egyéb leírás", "LEIRAS"},
};

} // namespace

std::vector<masterdata::BrowseField> browseFields() {
    std::vector<masterdata::BrowseField> out;
    for (const ViewField& f : kFields) {
        masterdata::BrowseField b;
        b.field = f.field;
        b.label = QString::fromUtf8(f.label);
        b.objectName = QString::fromLatin1(f.control);
        out.push_back(std::move(b));
    }
    return out;
}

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

void addSoftwareDetails(QWidget* form, const masterdata::FormPages& pages) {
    auto* grids = new QHBoxLayout;
    auto* devicesBox = new QVBoxLayout;
    auto* elementsBox = new QVBoxLayout;
    devices::addDetailGrid(
        form, *devicesBox, "DBGrid2", QStringLiteral("Társított hardver eszközök"), "tbl_Szoftver_szg",
        {{"SZGSORSZ", QStringLiteral("Sorszám")}, {"SZGMEGN", QStringLiteral("Eszk. megnevezése")}});
    devices::addDetailGrid(form, *elementsBox, "DBGrid1", QStringLiteral("Társított hardver elemek"),
                           "tbl_Szoftver_elem", {{"ELEMMEGN", QStringLiteral("Elem megnevezése")}});
    grids->addLayout(devicesBox);
    grids->addLayout(elementsBox);
    pages.fieldsPage->addLayout(grids, 1);

    auto* photo = new devices::PhotoBox(form);
    photo->bind(masterdata::dataModuleTable("tbl_Szoftver"), "FOTO");
    new devices::PhotoPopup(photo, devices::PhotoPopup::Kind::SwitchesOnly, nullptr);
    auto* label = new QLabel(QStringLiteral("Fotó"), form);
    label->setBuddy(photo);
    pages.otherPage->addWidget(label);
    pages.otherPage->addWidget(photo, 2);
}

void resetPhoto(QWidget* form) {
    if (auto* popup = form->findChild<devices::PhotoPopup*>()) popup->reset();
}

} // namespace software
