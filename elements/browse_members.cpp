// The element register's members of the browse, tabular browse, filter builder, search and sort
// families.
#include "elements/browse_members.h"

#include "elements/element_fields.h"
#include "elements/form_names.h"

#include "masterdata/form_parts.h"
#include "masterdata/tables.h"

#include "ui/field_binding.h"
#include "ui/form_host.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <memory>

namespace elements {

namespace {

using masterdata::GridItem;
using masterdata::SearchChoice;
using masterdata::SearchDialogDef;

// Titles are narrow literals with Hungarian accents, so they go through fromUtf8; a Latin-1
// conversion would garble letters such as "ő".
GridItem col(std::string field, const char* title) {
    return masterdata::gridColumn(std::move(field), QString::fromUtf8(title));
}

// Built once, on the first call, and handed out by reference for the rest of the run. Both search
// dialogs draw their grid columns from this list through columnsKeyFirst, so a column added here
// appears in both.
const std::vector<ui::GridColumn>& headColumns() {
    static const std::vector<ui::GridColumn> columns = {
        {"MEGNEV", QStringLiteral("Megnevezés")},
        {"ELEMTIP", QStringLiteral("Elem típus")},
        {"GYARTO", QStringLiteral("Gyártó")},
        {"GYARISZ", QStringLiteral("Gyári szám")},
        {"GYARTEV", QStringLiteral("Gyártás éve")},
        {"BAR", QStringLiteral("Utolsó beszerzési ár")},
        {"AKTK", QStringLiteral("Aktuális készlet")},
        {"KERT", QStringLiteral("Készl. ért. ut. besz.-i áron")},
        {"KERTDAT", QStringLiteral("Készl. ért. sz. dátuma")},
        {"RTTSZ", QStringLiteral("Utolsó raktári tétel szám")},
    };
    return columns;
}

// Two passes over headColumns: the first takes the column whose field is the key, the second takes
// the others in their listed order. For "GYARTO" the result starts GYARTO, MEGNEV, ELEMTIP,
// GYARISZ. A key that is not in the list gives the plain order.
std::vector<ui::GridColumn> columnsKeyFirst(const std::string& key) {
    std::vector<ui::GridColumn> columns;
    for (const ui::GridColumn& c : headColumns())
        if (c.field == key) columns.push_back(c);
    for (const ui::GridColumn& c : headColumns())
        if (c.field != key) columns.push_back(c);
    return columns;
}

// The part the two search dialogs have in common; they differ in form name, caption, key and input
// label. The key serves twice, as the field of the single search choice and as the first grid
// column, so the searched values stand at the left edge. With "gyártó alapján" for by, the caption
// ends in "/gyártó alapján/:".
SearchDialogDef elementSearch(const char* form, const char* by, std::string key, const char* label) {
    SearchDialogDef m;
    m.form = QString::fromLatin1(form);
    m.caption =
        QStringLiteral("Hardver elem adatok keresése /") + QString::fromUtf8(by) + QStringLiteral("/:");
    m.table = "tbl_Hardver_elem";
    // The key is copied here, not moved, because columnsKeyFirst still needs it below.
    m.choices = {SearchChoice{key, QString::fromUtf8(label), {}, {}}};
    m.saveIndex = true;
    m.clearOnShow = true;
    m.showCount = true;
    m.columns = columnsKeyFirst(key);
    m.gridHint = QStringLiteral(
        "Dupla klikk: Hardver elem adatok megtekintése|Dupla klikk: Hardver elem adatok megtekintése !");
    m.navigator = true;
    // The grid hint promises the element's data on a double click; this names the form that shows
    // them, so hint and form have to change together.
    m.viewForm = QString::fromLatin1(form_name::ElementView);
    m.errorCaption = QStringLiteral("Hardver elem keresés:");
    return m;
}

// Under the grid of the tabular view: the current element's characteristics and description.
void addGridDetails(masterdata::GridBrowseForm& form, QVBoxLayout& root) {
    // The object name is given because the default of addCharacteristicGrid is DBGrid1, the name
    // the record browse form uses for this grid.
    addCharacteristicGrid(&form, root, "DBGrid2");
    auto* memo = new QPlainTextEdit(&form);
    memo->setObjectName(QStringLiteral("DBMemo1"));
    memo->setReadOnly(true);
    memo->setMaximumHeight(90);
    ui::bind(memo, form.table(), "LEIRAS");
    // The label is made after the memo because it needs it as its buddy; the order of the
    // addWidget calls is what puts it above the memo.
    auto* label = new QLabel(QStringLiteral("Leírás"), &form);
    label->setBuddy(memo);
    root.addWidget(label);
    root.addWidget(memo);
}

} // namespace

// Describes the record browse form as data. The controls come from the shared field table through
// browseFields, and extend adds what that table can't express: the characteristic grid on the page
// titled by generalTab and the photo on the one titled by photoTab.
masterdata::BrowseFormDef viewMember() {
    masterdata::BrowseFormDef d;
    d.instanceName = QString::fromLatin1(form_name::ElementView);
    d.caption = QStringLiteral("Hardver elem adatok áttekintése:");
    d.table = "tbl_Hardver_elem";
    d.fields = browseFields();
    d.printHint = QStringLiteral("Nyomtatás|Hardver elem adatainak nyomtatása !");
    d.filterHint = QStringLiteral("Szűrés|Hardver elem adatsorok szűrése !");
    d.filterForm = QString::fromLatin1(form_name::ElementFilter);
    d.print = masterdata::RecordPrint::KeyFilter;
    d.reportName = "TQuickReport99";
    // The sheet is printed by key, so this field has to be the one that identifies an element;
    // MEGNEV is also what ties the characteristic rows to it.
    d.keyField = "MEGNEV";
    d.printTitle = QStringLiteral("Tárolt Hardver Elem Adatai");
    d.fieldsTab = generalTab();
    d.otherTab = photoTab();
    d.extend = [](masterdata::BrowseForm& form, const masterdata::FormPages& pages) {
        addCharacteristicGrid(&form, *pages.fieldsPage);
        // The photo is bound to the current element's FOTO, and its popup has the two switches
        // only; no host is passed.
        addPhoto(&form, *pages.otherPage, true, false, nullptr);
    };
    // Works on the popup that extend put on the form: resetPhoto looks it up among the form's
    // children and does nothing if there is none.
    d.shown = [](masterdata::BrowseForm& form) { resetPhoto(&form); };
    return d;
}

masterdata::GridBrowseFormDef gridBrowseMember() {
    masterdata::GridBrowseFormDef d;
    d.instanceName = QString::fromLatin1(form_name::ElementGrid);
    d.caption = QStringLiteral("Hardver elem adatok áttekintése /táblázatos/:");
    d.table = "tbl_Hardver_elem";
    // Columns and separators share one list, so a separator's place in it sets the grouping in the
    // popup. The titles are shorter than those in headColumns and are kept separately: renaming a
    // column there does not change it here.
    d.items = {col("MEGNEV", "Megnevezés"),          col("ELEMTIP", "Elem típus"),
               masterdata::popupSeparator(),         col("GYARTO", "Gyártó"),
               col("GYARISZ", "Gyári szám"),         col("GYARTEV", "Gyártás éve"),
               masterdata::popupSeparator(),         col("BAR", "Ut. besz. ár"),
               col("AKTK", "Akt. készl."),           masterdata::popupSeparator(),
               col("KERT", "K. ért. ut. b.-i áron"), col("KERTDAT", "K. ért. sz. dátuma"),
               masterdata::popupSeparator(),         col("RTTSZ", "Ut. r.-i tét. sz.")};
    d.normalForm = QString::fromLatin1(form_name::ElementView);
    d.filterForm = QString::fromLatin1(form_name::ElementFilter);
    d.filterHint = QStringLiteral("Szűrés|Hardver elem adatsorok szűrése !");
    d.keepIndex = true;
    // A plain function is enough here, since addGridDetails takes all it needs from the form and
    // layout it is called with.
    d.extend = addGridDetails;
    return d;
}

masterdata::FilterBuilderFormDef filterBuilderMember() {
    using namespace form_name;
    masterdata::FilterBuilderFormDef m;
    m.form = QString::fromLatin1(ElementFilter);
    m.caption = QStringLiteral("Hardver elem adatok szűrése:");
    m.table = "tbl_Hardver_elem";
    m.rows = 5;
    m.fields = {{QStringLiteral("Megnevezés"), "MEGNEV"},
                {QStringLiteral("Elem típus"), "ELEMTIP"},
                {QStringLiteral("Gyártó"), "GYARTO"},
                {QStringLiteral("Gyári szám"), "GYARISZ"},
                {QStringLiteral("Gyártás éve"), "GYARTEV"},
                {QStringLiteral("Utolsó beszerzési ár"), "BAR"},
                {QStringLiteral("Aktuális készlet"), "AKTK"},
                {QStringLiteral("Készl. ért. ut. besz.-i áron"), "KERT"},
                {QStringLiteral("Készl. ért. sz. dátuma"), "KERTDAT"},
                {QStringLiteral("Utolsó raktári tétel szám"), "RTTSZ"}};
    // Repeats field names from the list above, so a numeric column added there belongs here too.
    // GYARISZ and KERTDAT are offered for filtering but are not numeric.
    m.numericFields = {"GYARTEV", "BAR", "AKTK", "KERT", "RTTSZ"};
    // The forms are listed by name, not by pointer, so the descriptor can be built before they
    // exist. ElementInventory is the one among them that createBrowseForms does not register.
    for (const char* f : {ElementNameSearch, ElementMakerSearch, ElementView, ElementGrid, ElementInventory})
        m.refreshForms << QString::fromLatin1(f);
    return m;
}

std::vector<SearchDialogDef> searchDialogMembers() {
    return {elementSearch(form_name::ElementNameSearch, "megnevezés alapján", "MEGNEV", "Keresendő elemnév:"),
            elementSearch(form_name::ElementMakerSearch, "gyártó alapján", "GYARTO", "Keresendő gyártó:")};
}

masterdata::SortDialogDef sortDialogMember() {
    masterdata::SortDialogDef m;
    m.form = QString::fromLatin1(form_name::ElementSort);
    m.caption = QStringLiteral("Hardver elem adatok rendezettségének beállítása:");
    m.table = "tbl_Hardver_elem";
    // MEGNEV and GYARTO are also the index names that ElementSearchPanel sets on the element
    // table.
    m.orders = {{QStringLiteral("Megnevezés"), "MEGNEV", QStringLiteral("Megnevezés")},
                {QStringLiteral("Gyártó"), "GYARTO", QStringLiteral("Gyártó")}};
    return m;
}

// Hands each descriptor to the host under its form name, for creation later. Table and host are
// wrapped in std::ref so that the references themselves are passed on, not copies; both must still
// exist when a form is finally made.
void createBrowseForms(ui::FormHost& host) {
    dbase::Table& elements = masterdata::dataModuleTable(masterdata::table::tbl_Hardver_elem);
    masterdata::BrowseFormDef view = viewMember();
    // The name is copied out first: the call below moves the descriptor away, and a name read
    // through it could already be emptied. The grid and the filter builder follow the same
    // pattern.
    const QString viewName = view.instanceName;
    host.createLater<masterdata::BrowseForm>(viewName, std::move(view), std::ref(elements), std::ref(host));
    masterdata::GridBrowseFormDef grid = gridBrowseMember();
    const QString gridName = grid.instanceName;
    host.createLater<masterdata::GridBrowseForm>(gridName, std::move(grid), std::ref(elements),
                                                 std::ref(host));
    masterdata::FilterBuilderFormDef filter = filterBuilderMember();
    const QString filterName = filter.form;
    host.createLater<masterdata::FilterBuilderForm>(filterName, std::move(filter), std::ref(elements), &host);
    // Here the descriptor is const and gets copied, so its form name can be passed straight from
    // it.
    for (const SearchDialogDef& m : searchDialogMembers())
        host.createLater<masterdata::SearchDialog>(m.form, m, std::ref(elements), &host);
    const masterdata::SortDialogDef sort = sortDialogMember();
    host.createLater<masterdata::SortDialog>(sort.form, sort, std::ref(elements));
}

} // namespace elements
