#include "software/search_dialog_members.h"

#include "software/form_names.h"
#include "software/view_fields.h"

#include "masterdata/form_parts.h"

#include "ui/form_host.h"

#include <memory>

namespace software {

namespace {

using invoices::SearchChoice;
using invoices::SearchDialogDef;

SearchDialogDef softwareSearch(const char* form, const char* by, std::string key, const char* label,
                               int width, std::vector<std::string> firstColumns) {
    SearchDialogDef m;
    m.form = QString::fromLatin1(form);
    m.caption = QStringLiteral("Szoftver adatok keresése /") + QString::fromUtf8(by) + QStringLiteral("/:");
    m.table = "tbl_Szoftver";
    m.choices = {SearchChoice{key, QString::fromUtf8(label), width, {}, {}}};
    m.saveIndex = true;
    m.clearOnShow = true;
    m.firstOnShow = true;
    m.showCount = true;
    m.columns = columnsWithFirst(firstColumns);
    m.gridHint = QStringLiteral(
        "Dupla klikk: Szoftver adatok megtekintése|Dupla klikk: Szoftver adatok megtekintése !");
    m.navigator = true;
    m.viewForm = QString::fromLatin1(form_name::SoftwareView);
    m.errorCaption = QStringLiteral("Szoftver keresés:");
    return m;
}

} // namespace

std::vector<SearchDialogDef> searchDialogMembers() {
    using namespace form_name;
    SearchDialogDef bySerial =
        softwareSearch(SoftwareSerialSearch, "sorszám alapján", "SORSZ", "Keresendő sorszám:", 8,
                       {"SORSZ", "MEGNEV", "SZTIP", "GYARTO"});
    bySerial.digitsOnly = true;
    return {
        bySerial,
        softwareSearch(SoftwareMakerSearch, "gyártó alapján", "GYARTO", "Keresendő gyártó:", 25,
                       {"GYARTO", "SORSZ", "MEGNEV", "SZTIP"}),
        softwareSearch(SoftwareNameSearch, "megnevezés alapján", "MEGNEV", "Keresendő megnevezés:", 35,
                       {"MEGNEV", "SORSZ", "GYARTO", "SZTIP"}),
        softwareSearch(SoftwarePurchaseDateSearch, "beszerzés dátuma alapján", "BESZDAT",
                       "Keresendő beszerzési dátum:", 10, {"BESZDAT", "SORSZ", "GYARTO", "MEGNEV", "SZTIP"}),
        softwareSearch(SoftwareInvoiceSearch, "beszerzési bizonylat szám alapján", "SZLASZ",
                       "Keresendő besz.-i biz. szám:", 25, {"SZLASZ", "SORSZ", "MEGNEV", "GYARTO", "SZTIP"}),
        softwareSearch(SoftwareSupplierSearch, "szállító alapján", "SZALL", "Keresendő szállító:", 25,
                       {"SZALL", "SORSZ", "MEGNEV", "GYARTO", "SZTIP"}),
    };
}

invoices::SortDialogDef sortDialogMember() {
    invoices::SortDialogDef m;
    m.form = QString::fromLatin1(form_name::SoftwareSort);
    m.caption = QStringLiteral("Szoftver adatok rendezettségének beállítása:");
    m.table = "tbl_Szoftver";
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

} // namespace software
