/*
 * Builds the definitions of the dialogs that search and sort the invoice heads and registers them
 * with the form host. One base definition gives a search its columns, its single search field and
 * its viewer; the searches for changing and deleting start from it and override what differs. The
 * list of searches is built once and shared, while the sort definition is made anew on each call.
 * At creation every dialog is given the same table object, so a change one of them makes to that
 * table is there for the others too.
 */
#include "invoices/search_dialog_members.h"

#include "invoices/form_names.h"

#include "masterdata/tables.h"
#include "store/data_module.h"
#include "ui/form_host.h"

#include <algorithm>
#include <memory>

namespace invoices {

namespace {

const char kTable[] = "tbl_Szla";

// The head fields every invoice search lists, the searched one moved to the front.
std::vector<ui::GridColumn> headColumns(const std::string& key) {
    std::vector<ui::GridColumn> c = {
        {"SZALL", QStringLiteral("Szállító")},
        {"SZLASZ", QStringLiteral("Számla száma")},
        {"SZLAKELET", QStringLiteral("Számla kelte")},
        {"TKELET", QStringLiteral("Teljesítés kelte")},
        {"FIZHI", QStringLiteral("Fizetési határidő")},
        {"FIZMOD", QStringLiteral("Fizetés módja")},
        {"RENDSZAM", QStringLiteral("Rendelés szám")},
        {"SZLEVSZ", QStringLiteral("Szállítólevél szám")},
        {"KERESKAZ", QStringLiteral("Kereskedő azonosító")},
        {"SUMNETT", QStringLiteral("Nettó összesen")},
        {"SUMAFA", QStringLiteral("ÁFA összesen")},
        {"SUMBR", QStringLiteral("Bruttó összesen")},
    };
    // The key must be one of the fields listed above: for an unknown one find_if returns end(),
    // and it + 1 would step past it. For RENDSZAM, at index 6, the rotate puts it first and moves
    // SZALL to FIZMOD one place right, while SZLEVSZ and the rest stay. SZALL is first already, so
    // nothing moves.
    auto it = std::find_if(c.begin(), c.end(), [&](const ui::GridColumn& g) { return g.field == key; });
    std::rotate(c.begin(), it, it + 1);
    return c;
}

masterdata::SearchDialogDef invoiceSearch(const char* form, const char* caption, std::string key) {
    masterdata::SearchDialogDef m;
    m.form = QString::fromLatin1(form);
    m.caption = QString::fromUtf8(caption);
    m.table = kTable;
    m.choices = {masterdata::SearchChoice{key, {}, {}, {}}};
    // pickSearch does not reset this, so the searches for changing and deleting carry it as well.
    m.saveIndex = true;
    m.clearOnShow = true;
    m.showCount = true;
    m.columns = headColumns(key);
    m.gridHint = QStringLiteral("Dupla click: rekord megtekintése|Dupla click: rekord megtekintése !");
    // The parameter called form does not hide the namespace here, because a name before :: is
    // looked up only among namespaces, types and templates.
    m.viewForm = QString::fromLatin1(form::InvoiceDisplay);
    m.viewButton = QStringLiteral("Megtekint");
    m.errorCaption = QStringLiteral("Számla keresés:");
    return m;
}

// The searches that pick the invoice to change or to delete.
masterdata::SearchDialogDef pickSearch(const char* form, const char* caption, const char* opens,
                                       const char* button, const char* what, const char* emptyCaption) {
    // Whatever is not overwritten below, such as clearOnShow, the columns and errorCaption, stays
    // as invoiceSearch set it, so a change there reaches these searches too.
    masterdata::SearchDialogDef m = invoiceSearch(form, caption, "SZLASZ");
    m.showCount = false;
    m.editHint = QStringLiteral("Keresendő számla számának megadása !");
    const QString hint = QStringLiteral("Dupla click: kiválasztott számla ") + QString::fromUtf8(what);
    m.gridHint = hint + u'|' + hint + QStringLiteral(" !");
    m.viewForm = QString::fromLatin1(opens);
    m.viewButton = QString::fromUtf8(button);
    m.emptyMessage = QStringLiteral("Üres a számla adatbázis !!!");
    m.emptyCaption = QString::fromUtf8(emptyCaption);
    return m;
}

std::vector<masterdata::SearchDialogDef> makeMembers() {
    std::vector<masterdata::SearchDialogDef> m;
    m.push_back(invoiceSearch(form::SearchBySupplier, " Számla keresés /szállító alapján/:", "SZALL"));
    m.push_back(invoiceSearch(form::SearchByNumber, " Számla keresés /számla szám alapján/:", "SZLASZ"));
    m.push_back(invoiceSearch(form::SearchByOrder, "Számla keresés /rendelés szám alapján/:", "RENDSZAM"));
    m.push_back(invoiceSearch(form::SearchByDeliveryNote,
                              " Számla keresés /szállítólevél szám alapján/:", "SZLEVSZ"));
    m.push_back(pickSearch(form::ModifySearch, " Számla keresése módosításhoz:", form::InvoiceModify,
                           "Módosítás", "módosítása", "Számla módosítás:"));
    // The delete search puts the order back too, so that a sort order chosen earlier stays in force.
    m.push_back(pickSearch(form::DeleteSearch, " Számla keresése törléshez:", form::InvoiceDelete, "Törlés",
                           "törlése", "Számla törlés:"));
    return m;
}

} // namespace

const std::vector<masterdata::SearchDialogDef>& searchDialogMembers() {
    // Made on the first call and kept until the program ends, so the returned reference stays
    // valid for callers that hold on to it.
    static const std::vector<masterdata::SearchDialogDef> members = makeMembers();
    return members;
}

masterdata::SortDialogDef sortDialogMember() {
    // The middle member of each choice names the order. SZSZK and SZSZSZ are not among the fields
    // of headColumns; by their labels they are two-part orders that begin with the supplier.
    return {QString::fromLatin1(form::SortOrder),
            QStringLiteral("Számla adatok rendezettségének beállítása:"),
            kTable,
            {{QStringLiteral("Számla szám"), "SZLASZ", QStringLiteral("Számla szám")},
             {QStringLiteral("Rendelés szám"), "RENDSZAM", QStringLiteral("Rendelés szám")},
             {QStringLiteral("Szállító"), "SZALL", QStringLiteral("Szállító")},
             {QStringLiteral("Száálítólevél szám"), "SZLEVSZ", QStringLiteral("Szállítólevél szám")},
             {QStringLiteral("Szálító + számla kelte"), "SZSZK", QStringLiteral("Szálító + számla kelte")},
             {QStringLiteral("Szállító + számla szám"), "SZSZSZ", QStringLiteral("Szállító + számla szám")}}};
}

void createSearchSortForms(ui::FormHost& host) {
    dbase::Table& heads = masterdata::dataModuleTable(masterdata::table::tbl_Szla);
    // std::ref hands over the table as a reference, so that passing it through the host cannot
    // turn into a copy of the table.
    for (const masterdata::SearchDialogDef& m : searchDialogMembers())
        host.createLater<masterdata::SearchDialog>(m.form, m, std::ref(heads), &host);
    host.createLater<masterdata::SortDialog>(QString::fromLatin1(form::SortOrder), sortDialogMember(),
                                             std::ref(heads));
}

} // namespace invoices
