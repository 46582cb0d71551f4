/*
 * Describes the invoice views as data and hands them to the host for creation: two record views
 * built by one function, a tabular view and two filter builders, which work on the same invoice
 * head table. One field list feeds both the record views and the filter builders, while the
 * tabular view keeps its own column list, so a new head field has to be entered in both lists. The
 * callbacks stored in the definitions run later, from the finished forms, and some hold the host
 * by reference, so the host must outlive the forms.
 */
#include "invoices/browse_members.h"

#include "invoices/form_names.h"
#include "invoices/invoice_views.h"
#include "invoices/reports.h"

#include "masterdata/form_names.h"
#include "masterdata/form_parts.h"
#include "masterdata/record_parts.h"
#include "masterdata/tables.h"

#include "dbase/error.h"
#include "dbase/table.h"
#include "store/data_module.h"
#include "ui/db_grid.h"
#include "ui/form_host.h"
#include "ui/services.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QVBoxLayout>

#include <memory>

namespace invoices {

namespace {

using masterdata::BrowseField;
using masterdata::BrowseForm;
using masterdata::BrowseFormDef;
using masterdata::gridColumn;
using masterdata::GridItem;
using masterdata::popupSeparator;

const QString kCountLabel = QStringLiteral("Tárolt számla adatok száma");

// The head fields of the views, with their labels, in tab order.
const std::pair<const char*, const char*> kHeadFields[] = {
    {"SZALL", "Szállító"},
    {"ADOSZ", "Adószám"},
    {"BANKSZLA", "Bankszámla szám"},
    {"IRSZ", "Ir. sz."},
    {"TELEP", "Település"},
    {"UTCA", "Utca"},
    {"HAZSZ", "Ház szám"},
    {"SZLASZ", "Számla száma"},
    {"SZLAKELET", "Számla kelte"},
    {"TKELET", "Teljesítés kelte"},
    {"FIZHI", "Fizetési határidő"},
    {"FIZMOD", "Fizetés módja"},
    {"RENDSZAM", "Rendelés szám"},
    {"SZLEVSZ", "Szállítólevél szám"},
    {"KERESKAZ", "Kereskedő azonosító"},
};

// The supplier of the invoice on screen in the supplier browse form; a supplier no longer in the
// register is said to be missing.
void showSupplier(BrowseForm& form, ui::FormHost& host) {
    // The browse form is opened by name alone, so the supplier found is passed on as the cursor
    // position that findKey leaves in the shared supplier table. The search therefore has to run
    // on this table and not on a cursor of its own.
    dbase::Table& suppliers = masterdata::dataModuleTable(masterdata::table::tbl_T_Szall);
    // A control that is absent or is no line edit gives null here and so an empty name, which is
    // answered below like a supplier that is not found.
    const auto* edit = qobject_cast<const QLineEdit*>(form.control("SZALL"));
    const QString name = edit ? edit->text() : QString();
    bool found = false;
    try {
        // The index has to be chosen before findKey, since the key is looked up in the current
        // index; other code may have left the table on another one.
        suppliers.setIndexName("SZALL");
        found = !name.isEmpty() && suppliers.findKey(dbase::KeyValue(name.toStdString()));
    } catch (const dbase::Error&) {
        // A search that could not run is reported apart from a search without a hit, so a table
        // fault is not presented as a missing supplier.
        masterdata::reportSearchError(QStringLiteral("Szállító keresés:"));
        return;
    }
    if (!found) {
        ui::services().message(QStringLiteral("Nincs ilyen szállító az adatbázisban !!!"),
                               QStringLiteral("Szállító keresés:"));
        return;
    }
    masterdata::showHostForm(host, QString::fromLatin1(masterdata::form::SupplierBrowse));
}

// Builds the definition of one record view. The two views share fields, item grid and totals, and
// differ in name, caption, filter form, report and the kind of click that opens the supplier.
BrowseFormDef invoiceView(const char* instance, const char* caption, const char* filterForm,
                          const char* report, masterdata::LinkTrigger supplierTrigger, ui::FormHost& host) {
    BrowseFormDef d;
    d.instanceName = QString::fromLatin1(instance);
    d.caption = QString::fromUtf8(caption);
    d.table = "tbl_Szla";
    d.countLabel = kCountLabel;
    for (const auto& [field, label] : kHeadFields) {
        BrowseField f;
        f.field = field;
        f.label = QString::fromUtf8(label);
        d.fields.push_back(f);
    }
    // Relies on SZALL being the first entry of kHeadFields: with another field in front, the hint
    // and the supplier search would land on that field. The reference stays good only while
    // nothing more is added to d.fields.
    BrowseField& supplier = d.fields.front();
    supplier.hint = QStringLiteral("Szállító keresés|Szállító adatok keresése és megjelenítése !");
    // The host is captured by reference and used when the user clicks, long after this function
    // has returned.
    supplier.action = [&host](BrowseForm& form) { showSupplier(form, host); };
    d.linkTrigger = supplierTrigger;
    d.filterButtonFirst = true;
    d.filterForm = QString::fromLatin1(filterForm);
    d.filterHint = QStringLiteral("Szűrés|Számla adatok szűrése !");
    d.printHint = QStringLiteral("Nyomtatás|Nyomtatás !");
    d.print = masterdata::RecordPrint::Own;
    d.reportName = report;
    // The report name is copied into a string that the print callback owns, so the callback does
    // not depend on the pointer passed in.
    const std::string design = report;
    d.printOwn = [design](BrowseForm& form) { printInvoice(design, form.table()); };
    // Runs when a form is extended, not when the definition is made, so the item table is looked
    // up in the data module at that moment.
    d.extend = [](BrowseForm& form, const masterdata::FormPages& pages) {
        QVBoxLayout& layout = *pages.otherPage;
        addItemGrid(&form, layout, masterdata::dataModuleTable(masterdata::table::tbl_Szla_Tet),
                    QStringLiteral("DBGrid1"), QStringLiteral("Egység ár"));
        addHeadTotals(&form, layout, form.table());
    };
    return d;
}

// The tabular view shows the fifteen fields of kHeadFields and, after them, the three totals,
// which the record views add through addHeadTotals instead. Order and captions are kept here on
// their own; the separators divide the list into groups.
std::vector<GridItem> headItems() {
    return {gridColumn("SZALL", QStringLiteral("Szállító")),
            popupSeparator(),
            gridColumn("ADOSZ", QStringLiteral("Adószám")),
            gridColumn("BANKSZLA", QStringLiteral("Bankszámla szám")),
            popupSeparator(),
            gridColumn("IRSZ", QStringLiteral("Ir. sz."), QStringLiteral("Irányító szám")),
            gridColumn("TELEP", QStringLiteral("Település")),
            gridColumn("UTCA", QStringLiteral("Utca")),
            gridColumn("HAZSZ", QStringLiteral("Ház szám")),
            popupSeparator(),
            gridColumn("SZLASZ", QStringLiteral("Számla száma"), QStringLiteral("Számla szám")),
            popupSeparator(),
            gridColumn("SZLAKELET", QStringLiteral("Számla kelte")),
            gridColumn("TKELET", QStringLiteral("Teljesítés kelte")),
            gridColumn("FIZHI", QStringLiteral("Fizetési határidő")),
            popupSeparator(),
            gridColumn("FIZMOD", QStringLiteral("Fizetés módja")),
            popupSeparator(),
            gridColumn("RENDSZAM", QStringLiteral("Rendelés szám")),
            gridColumn("SZLEVSZ", QStringLiteral("Szállítólevél szám")),
            gridColumn("KERESKAZ", QStringLiteral("Kereskedő azonosító")),
            popupSeparator(),
            gridColumn("SUMNETT", QStringLiteral("Nettó összesen")),
            gridColumn("SUMAFA", QStringLiteral("ÁFA összesen")),
            gridColumn("SUMBR", QStringLiteral("Bruttó összesen"))};
}

// The item fields as InvoiceForm::writeItem stores them, led by the item number. SZALL and SZLASZ,
// which tie an item to its invoice, are left out because the head on the same form already shows
// them.
std::vector<GridItem> itemItems() {
    return {gridColumn("TETSZ", QStringLiteral("Tétel szám")),
            popupSeparator(),
            gridColumn("CIKKSZ", QStringLiteral("Cikkszám")),
            gridColumn("MEGNEV", QStringLiteral("Megnevezés")),
            popupSeparator(),
            gridColumn("MENNY", QStringLiteral("Mennyiség")),
            gridColumn("EGYSAR", QStringLiteral("Egység ár")),
            gridColumn("NETTAR", QStringLiteral("Nettó ár")),
            gridColumn("AFASZ", QStringLiteral("ÁFA %")),
            gridColumn("AFA", QStringLiteral("ÁFA")),
            gridColumn("BRAR", QStringLiteral("Bruttó ár")),
            popupSeparator(),
            gridColumn("MEGJ", QStringLiteral("Megjegyzés"))};
}

// Builds a filter builder over the head fields plus the three totals, eighteen fields in all. Both
// filter builders offer the same fields and differ in their form name and in the forms listed for
// refreshing.
masterdata::FilterBuilderFormDef filterMember(const char* form, QStringList refresh) {
    masterdata::FilterBuilderFormDef m;
    m.form = QString::fromLatin1(form);
    m.caption = QStringLiteral(" Számla adatok szűrése:");
    m.table = "tbl_Szla";
    m.rows = 3;
    for (const auto& [field, label] : kHeadFields)
        m.fields.push_back(
            {field == std::string("SZLASZ") ? QStringLiteral("Számla szám") : QString::fromUtf8(label),
             field});
    // Index 3 is IRSZ, the fourth entry of kHeadFields (SZALL 0, ADOSZ 1, BANKSZLA 2). Inserting a
    // field before it would put this caption on the wrong field, so the index must move along.
    m.fields[3].caption = QStringLiteral("Ir. szám");
    m.fields.push_back({QStringLiteral("Nettó összesen"), "SUMNETT"});
    m.fields.push_back({QStringLiteral("Áfa összesen"), "SUMAFA"});
    m.fields.push_back({QStringLiteral("Bruttó összesen"), "SUMBR"});
    // The totals are named a second time here to mark them as numbers; a numeric field added to
    // the list above needs its entry in both places.
    m.numericFields = {"SUMNETT", "SUMAFA", "SUMBR"};
    m.refreshForms = std::move(refresh);
    return m;
}

} // namespace

std::vector<BrowseFormDef> browseFormDefs(ui::FormHost& host) {
    // The display view opens the supplier on a double click, the browse view on a single one. Each
    // has its own filter form and report, though both read the same head table.
    return {invoiceView(form::InvoiceDisplay, " Számla adatok megjelenítése:", form::DisplayFilter,
                        kDisplayReport, masterdata::LinkTrigger::DoubleClick, host),
            invoiceView(form::InvoiceBrowse, " Számla adatok áttekintése:", form::BrowseFilter, kBrowseReport,
                        masterdata::LinkTrigger::Click, host)};
}

masterdata::GridBrowseFormDef gridBrowseDef() {
    masterdata::GridBrowseFormDef d;
    d.instanceName = QString::fromLatin1(form::InvoiceGrid);
    d.caption = QStringLiteral("Számla adatok áttekintése /táblázatos/:");
    d.table = "tbl_Szla";
    d.items = headItems();
    d.countLabel = kCountLabel;
    // The same filter builder serves this view and the record browse view, which is why
    // filterBuilderMembers lists both for refreshing.
    d.filterForm = QString::fromLatin1(form::BrowseFilter);
    d.filterHint = QStringLiteral("Szűrés|Számla adatok szűrése !");
    d.printHint = QStringLiteral("Nyomtatás|Nyomtatás !");
    d.print = [](masterdata::GridBrowseForm& form) { printInvoice(kBrowseReport, form.table()); };
    d.extend = [](masterdata::GridBrowseForm& form, QVBoxLayout& layout) {
        auto* group = new QGroupBox(QStringLiteral(" Számla tételek "), &form);
        auto* box = new QVBoxLayout(group);
        const masterdata::BrowseGrid items = masterdata::addBrowseGrid(
            &form, masterdata::dataModuleTable(masterdata::table::tbl_Szla_Tet), itemItems(),
            QStringLiteral("DBGrid2"), QStringLiteral("PopupMenu2"), form.def().gridHint, true);
        box->addWidget(items.grid);
        // The stretch factor lets the item group take up spare height when the window grows.
        layout.addWidget(group, 1);
    };
    return d;
}

std::vector<masterdata::FilterBuilderFormDef> filterBuilderMembers() {
    // The display filter names no forms to refresh; the browse filter names the record browse form
    // and the tabular form.
    return {filterMember(form::DisplayFilter, {}),
            filterMember(form::BrowseFilter,
                         {QString::fromLatin1(form::InvoiceBrowse), QString::fromLatin1(form::InvoiceGrid)})};
}

void createBrowseForms(ui::FormHost& host) {
    // The views and filter builders receive this one table object by reference, the same one
    // InvoiceForm::heads() returns, so they work on a common cursor and not on copies.
    dbase::Table& heads = masterdata::dataModuleTable(masterdata::table::tbl_Szla);
    for (BrowseFormDef& d : browseFormDefs(host)) {
        // The name is copied out before the definition is moved; taking it from d in the same call
        // could read a string that has already been moved away.
        const QString name = d.instanceName;
        host.createLater<BrowseForm>(name, std::move(d), std::ref(heads), std::ref(host));
    }
    host.createLater<masterdata::GridBrowseForm>(QString::fromLatin1(form::InvoiceGrid), gridBrowseDef(),
                                                 std::ref(heads), std::ref(host));
    // The definition is passed as a copy here, not moved, because m.form is read in the same call.
    for (const masterdata::FilterBuilderFormDef& m : filterBuilderMembers())
        host.createLater<masterdata::FilterBuilderForm>(m.form, m, std::ref(heads), &host);
    registerReports();
}

} // namespace invoices
