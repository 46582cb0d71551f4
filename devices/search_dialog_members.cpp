#include "devices/search_dialog_members.h"

#include "devices/form_names.h"

#include "masterdata/form_parts.h"

#include "ui/form_host.h"

#include <memory>

namespace devices {

namespace {

using invoices::SearchChoice;
using invoices::SearchDialogDef;

// The device head fields with their grid titles, in field order.
const std::vector<ui::GridColumn>& headColumns() {
    static const std::vector<ui::GridColumn> columns = {
        {"SORSZ", QStringLiteral("Sorszám")},
        {"MEGNEV", QStringLiteral("Megnevezés")},
        {"ESZKTIP", QStringLiteral("Eszköz típus")},
        {"GYARTO", QStringLiteral("Gyártó")},
        {"GYARISZ", QStringLiteral("Gyári szám")},
        {"GYARTEV", QStringLiteral("Gyártás éve")},
        {"BESZDAT", QStringLiteral("Beszerzés dátuma")},
        {"SZLASZ", QStringLiteral("Besz.-i bizonylat száma")},
        {"SZALL", QStringLiteral("Szállító")},
        {"BAR", QStringLiteral("Beszerzési ár")},
        {"SZAZON", QStringLiteral("Leltári szám")},
        {"HVETDAT", QStringLiteral("Használatba vétel dátuma")},
        {"TERVEL", QStringLiteral("Tervezett élettartam")},
        {"AKTERT", QStringLiteral("Aktuális érték")},
        {"AKTERTD", QStringLiteral("Aktuális érték sz. dátuma")},
        {"SZERT", QStringLiteral("Számviteli érték")},
        {"FHE", QStringLiteral("Felhaszn. helye - Egység")},
        {"FHI", QStringLiteral("Felhaszn. helye - Iroda")},
    };
    return columns;
}

SearchDialogDef deviceSearch(const char* form, const char* by, std::string key, const char* label,
                             int width) {
    SearchDialogDef m;
    m.form = QString::fromLatin1(form);
    m.caption =
        QStringLiteral("Hardver eszköz adatok keresése /") + QString::fromUtf8(by) + QStringLiteral("/:");
    m.table = "tbl_Hardver";
    m.choices = {SearchChoice{key, QString::fromUtf8(label), width, {}, {}}};
    m.saveIndex = true;
    m.clearOnShow = true;
    m.showCount = true;
    m.columns = deviceColumns(key);
    m.gridHint = QStringLiteral("Dupla klikk: Hardver eszköz adatok megtekintése|Dupla klikk: Hardver eszköz "
                                "adatok megtekintése !");
    m.navigator = true;
    m.viewForm = QString::fromLatin1(form_name::DeviceView);
    m.errorCaption = QStringLiteral("Hardver eszköz keresés:");
    return m;
}

} // namespace

std::vector<ui::GridColumn> deviceColumns(const std::string& keyFirst) {
    std::vector<ui::GridColumn> columns;
    for (const ui::GridColumn& c : headColumns())
        if (c.field == keyFirst) columns.push_back(c);
    for (const ui::GridColumn& c : headColumns())
        if (c.field != keyFirst) columns.push_back(c);
    return columns;
}

std::vector<SearchDialogDef> searchDialogMembers() {
    SearchDialogDef bySerial =
        deviceSearch(form_name::DeviceSerialSearch, "sorszám alapján", "SORSZ", "Keresendő sorszám:", 8);
    bySerial.digitsOnly = true;
    return {
        bySerial,
        deviceSearch(form_name::DeviceNameSearch, "megnevezés alapján", "MEGNEV",
                     "Keresendő megnevezés:", 35),
        deviceSearch(form_name::DeviceMakerSearch, "gyártó alapján", "GYARTO", "Keresendő gyártó:", 25),
        deviceSearch(form_name::DevicePurchaseDateSearch, "beszerzés dátuma alapján", "BESZDAT",
                     "Keresendő beszerzési dátum:", 10),
        deviceSearch(form_name::DeviceInvoiceSearch, "beszerzési bizonylat száma alapján", "SZLASZ",
                     "Keresendő számla szám:", 25),
        deviceSearch(form_name::DeviceSupplierSearch, "szállító alapján", "SZALL", "Keresendő szállító:", 25),
    };
}

invoices::SortDialogDef sortDialogMember() {
    invoices::SortDialogDef m;
    m.form = QString::fromLatin1(form_name::DeviceSort);
    m.caption = QStringLiteral("Hardver eszköz adatok rendezettségének beállítása:");
    m.table = "tbl_Hardver";
    m.orders = {{QStringLiteral("Sorszám"), "SORSZ", QStringLiteral("Sorszám")},
                {QStringLiteral("Megnevezés"), "MEGNEV", QStringLiteral("Megnevezés")},
                {QStringLiteral("Gyártó"), "GYARTO", QStringLiteral("Gyártó")},
                {QStringLiteral("Bezserzés dátuma"), "BESZDAT", QStringLiteral("Beszerzés dátuma")},
                {QStringLiteral("Számla szám"), "SZLASZ", QStringLiteral("Számla szám")},
                {QStringLiteral("Szállító"), "SZALL", QStringLiteral("Szállító")}};
    return m;
}

void createSearchSortForms(ui::FormHost& host) {
    for (const SearchDialogDef& m : searchDialogMembers())
        host.createLater<invoices::SearchDialog>(m.form, m, std::ref(masterdata::dataModuleTable(m.table)),
                                                 &host);
    const invoices::SortDialogDef sort = sortDialogMember();
    host.createLater<invoices::SortDialog>(sort.form, sort,
                                           std::ref(masterdata::dataModuleTable(sort.table)));
}

} // namespace devices
