/*
 * Describes six search dialogs as plain data and creates them in a form host. makeMembers fills
 * one SearchDialogDef per dialog, through registerSearch, lookupSearch or, for the directory,
 * field by field. searchDialogMembers keeps the finished list for the rest of the run, and
 * createSearchSortForms walks it and pairs each definition with its table. The definitions carry
 * table and form names only, so building the list touches no table; the lookup by name happens
 * when the forms are created.
 */
#include "masterdata/search_dialog_members.h"

#include "masterdata/form_names.h"
#include "masterdata/form_parts.h"

#include "ui/form_host.h"

#include <memory>

namespace masterdata {

namespace {

using masterdata::SearchChoice;
using masterdata::SearchDialogDef;
using ui::GridColumn;

// Returns two texts joined by a bar, the second with a closing exclamation mark: "X" gives "Dupla
// klikk: X|Dupla klikk: X !".
QString doubleClickHint(const QString& what) {
    const QString text = QStringLiteral("Dupla klikk: ") + what;
    return text + u'|' + text + QStringLiteral(" !");
}

// Manufacturers and suppliers: same address and contact columns after the key.
std::vector<GridColumn> companyColumns(const std::string& key, const QString& keyTitle) {
    // Only the key column differs between the callers; the other seven field names must exist in
    // both tables.
    return {{key, keyTitle},
            {"ORSZ", QStringLiteral("Ország")},
            {"KCIM", QStringLiteral("Külföldi cím")},
            {"TELEP", QStringLiteral("Település")},
            {"TEL", QStringLiteral("Telefon")},
            {"FAX", QStringLiteral("Fax")},
            {"EMAIL", QStringLiteral("E-mail")},
            {"WWW", QStringLiteral("Internet cím")}};
}

// The register searches: the key is the table's only index; shown, they start over at the top.
SearchDialogDef registerSearch(QString form, QString caption, std::string table, std::string key,
                               QString label, std::vector<GridColumn> columns, QString what, QString viewForm,
                               QString errorCaption) {
    // saveIndex and viewButton are not set here, so these dialogs keep the defaults of
    // SearchDialogDef for them.
    SearchDialogDef m;
    m.form = std::move(form);
    m.caption = std::move(caption);
    m.table = std::move(table);
    // The single choice leaves its last two texts empty; lookupSearch's callers fill them with a
    // caption and a radio button name. The key and label are moved away here, so neither may be
    // read further down.
    m.choices = {SearchChoice{std::move(key), std::move(label), {}, {}}};
    m.clearOnShow = true;
    m.firstOnShow = true;
    m.showCount = true;
    m.columns = std::move(columns);
    m.gridHint = doubleClickHint(what);
    m.navigator = true;
    m.viewForm = std::move(viewForm);
    m.errorCaption = std::move(errorCaption);
    return m;
}

// Postal codes and countries: two ways of searching, nothing to open.
SearchDialogDef lookupSearch(QString form, QString caption, std::string table,
                             std::vector<SearchChoice> choices, std::vector<GridColumn> columns,
                             QString errorCaption) {
    // viewForm and gridHint stay unset, because these lists have no record form to open by a
    // double click.
    SearchDialogDef m;
    m.form = std::move(form);
    m.caption = std::move(caption);
    m.table = std::move(table);
    m.choices = std::move(choices);
    // Set only for the dialogs that offer two indexes; the ones with a single choice leave it at
    // its default.
    m.saveIndex = true;
    m.clearOnShow = true;
    m.firstOnShow = true;
    m.showCount = true;
    m.columns = std::move(columns);
    m.navigator = true;
    m.errorCaption = std::move(errorCaption);
    return m;
}

// The order of the push_back calls is the order in which createSearchSortForms hands the dialogs
// to the host, so moving an entry changes the creation order.
std::vector<SearchDialogDef> makeMembers() {
    std::vector<SearchDialogDef> m;
    // "GYART" is given twice, as the index to search and as the first grid column. The two are
    // independent strings and have to be changed together; the same holds for "SZALL" below.
    m.push_back(registerSearch(
        QLatin1String(form::ManufacturerSearch), QStringLiteral("Gyártó adatok keresése:"), "tbl_T_Gyarto",
        "GYART", QStringLiteral("Keresendő gyártó:"), companyColumns("GYART", QStringLiteral("Gyártó")),
        QStringLiteral("Gyártó adatok megtekintése"), QLatin1String(form::ManufacturerBrowse),
        QStringLiteral("Gyártó keresés:")));
    m.push_back(registerSearch(
        QLatin1String(form::SupplierSearch), QStringLiteral("Szállító adatok keresése:"), "tbl_T_Szall",
        "SZALL", QStringLiteral("Keresendő szállító:"), companyColumns("SZALL", QStringLiteral("Szállító")),
        QStringLiteral("Szállító adatok megtekintése"), QLatin1String(form::SupplierBrowse),
        QStringLiteral("Szállító keresés:")));
    m.push_back(registerSearch(QLatin1String(form::UserSearch),
                               QStringLiteral("Felhasználó adatok keresése:"), "tbl_T_Felhaszn", "NEV",
                               QStringLiteral("Keresendő felhasználó:"),
                               {{"NEV", QStringLiteral("Név")},
                                {"BEOSZT", QStringLiteral("Beosztás")},
                                {"TEL", QStringLiteral("Telefon")},
                                {"EMAIL", QStringLiteral("E-mail")}},
                               QStringLiteral("Felhasználó adatok megtekintése"),
                               QLatin1String(form::UserBrowse), QStringLiteral("Felhasználó keresés:")));

    // The directory search has no show or close handling of its own.
    SearchDialogDef cimtar;
    // Filled by hand because registerSearch would switch on clearOnShow, firstOnShow, showCount
    // and navigator, which all keep their defaults here.
    cimtar.form = QLatin1String(form::DirectorySearch);
    cimtar.caption = QStringLiteral(" Címtár adat keresés:");
    cimtar.table = "tbl_Cimtar";
    cimtar.choices = {SearchChoice{"NEV", QStringLiteral("Keresendő név:"), {}, {}}};
    cimtar.columns = {{"NEV", QStringLiteral("Név")},       {"TIP", QStringLiteral("Típus")},
                      {"IRSZ", QStringLiteral("Ir. szám")}, {"TELEP", QStringLiteral("Település")},
                      {"UTCA", QStringLiteral("Utca")},     {"HAZSZ", QStringLiteral("Ház szám")},
                      {"TEL", QStringLiteral("Telefon")},   {"FAX", QStringLiteral("Fax")},
                      {"EMAIL", QStringLiteral("E-mail")},  {"WWW", QStringLiteral("Internet")}};
    // Written out in full since doubleClickHint would put its own "Dupla klikk: " in front; the
    // form with the bar between two texts is the same.
    cimtar.gridHint = QStringLiteral("Dupla click: rekord megtekintése|Dupla click: rekord megtekintése !");
    cimtar.viewForm = QLatin1String(form::DirectoryBrowse);
    cimtar.viewButton = QStringLiteral("Megtekint");
    cimtar.errorCaption = QStringLiteral("Címtár keresés:");
    m.push_back(cimtar);

    // The first choice searches by TELEP although the grid starts with IRSZ. The radio button
    // names run against the list order: the first choice is RadioButton2, the second RadioButton1,
    // so a button's number can't be used as a position in choices.
    m.push_back(lookupSearch(QLatin1String(form::PostalCodeSearch),
                             QStringLiteral("Település adatok keresése:"), "tbl_Irsz",
                             {SearchChoice{"TELEP", QStringLiteral("Keresendő település"),
                                           QStringLiteral("Település"), QStringLiteral("RadioButton2")},
                              SearchChoice{"IRSZ", QStringLiteral("Keresendő irányítószám"),
                                           QStringLiteral("Irányító szám"), QStringLiteral("RadioButton1")}},
                             {{"IRSZ", QStringLiteral("Ir. sz.")},
                              {"TELEP", QStringLiteral("Település")},
                              {"TELK", QStringLiteral("Tel. k.")}},
                             QStringLiteral("Település keresés:")));
    // Here the button names do follow the list order. JEL is shown as a column but is not among
    // the choices, so the dialog offers no search by it.
    m.push_back(lookupSearch(QLatin1String(form::CountrySearch), QStringLiteral("Ország adatok keresése:"),
                             "tbl_Orsz",
                             {SearchChoice{"MEGNEV", QStringLiteral("Keresendő ország"),
                                           QStringLiteral("Ország"), QStringLiteral("RadioButton1")},
                              SearchChoice{"KOD", QStringLiteral("Keresendő ország kód"),
                                           QStringLiteral("Ország kód"), QStringLiteral("RadioButton2")}},
                             {{"JEL", QStringLiteral("Orsz. jel")},
                              {"MEGNEV", QStringLiteral("Ország")},
                              {"KOD", QStringLiteral("Orsz. kód")}},
                             QStringLiteral("Ország keresés:")));
    return m;
}

} // namespace

const std::vector<SearchDialogDef>& searchDialogMembers() {
    // Built on the first call and not changed afterwards, so references to the list and its
    // elements stay valid until the program's statics are destroyed.
    static const std::vector<SearchDialogDef> members = makeMembers();
    return members;
}

// The table lookup runs inside this loop, even if the host builds the dialog itself later, so the
// data module has to be ready before the call. std::ref passes the table as a reference, so that
// storing the arguments does not copy it.
void createSearchSortForms(ui::FormHost& host) {
    for (const SearchDialogDef& m : searchDialogMembers())
        host.createLater<masterdata::SearchDialog>(m.form, m, std::ref(dataModuleTable(m.table)), &host);
}

} // namespace masterdata
