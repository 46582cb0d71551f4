// The repair log's members of the view families (see view_members.h). The delete and browse forms
// show one record the same way: the device and the event on the first page, the operations and
// the outcome of the work on the second.
#include "repairs/view_members.h"

#include "repairs/form_names.h"
#include "repairs/repair_parts.h"
#include "repairs/reports.h"

#include "masterdata/form_parts.h"
#include "masterdata/tables.h"

#include "dbase/table.h"
#include "ui/db_grid.h"
#include "ui/form_host.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

#include <memory>

namespace repairs {

namespace {

// Shared by the delete form and the browse form, so both caption their record count with the same
// words.
const char* kCountCaption = "Tárolt javítás - karbantartás adatok száma";
const char* kOperationsTab = "Elvégzett javítási és karbantartási műveletek";

// One field of the record view. The delete form and the browse form are both filled from the same
// list, so an entry added or moved there changes both of them. The members point to string
// literals, which live as long as the program, so nothing here owns memory.
struct ViewField {
    // Object name of the control. The prefix carries meaning: deleteMember makes a memo of a name
    // that starts with "DBMemo" and an edit of any other, so "DBEdit10" becomes an edit and
    // "DBMemo1" a memo.
    const char* control;
    // Accented UTF-8 text, so it has to be converted with fromUtf8. The control names are plain
    // ASCII and go through fromLatin1, which would garble these labels.
    const char* label;
    // Field name in the repair table; it has to match the table's structure exactly.
    const char* field;
};

// The first page's fields of the record view, in tab order.
const std::vector<ViewField>& viewFields() {
    // Built at the first call and kept until the program ends, so the reference handed out stays
    // valid for both callers.
    static const std::vector<ViewField> fields = {
        {"DBEdit1", "Sorszám", "SORSZ"},
        {"DBEdit2", "Megnevezés", "MEGNEV"},
        {"DBEdit3", "Eszköz típus", "ESZKTIP"},
        {"DBEdit4", "Gyártó", "GYARTO"},
        {"DBEdit5", "Gyártás éve", "GYARTEV"},
        {"DBEdit6", "Gyári szám", "GYARISZ"},
        {"DBEdit7", "Felhasználás helye - Egység", "FHE"},
        {"DBEdit8", "Felhasználás helye - Iroda", "FHI"},
        {"DBEdit9", "Dátum", "DAT"},
        {"DBEdit10", "Helyszín", "HELYSZ"},
        {"DBEdit11", "Felhasznált munkaóra", "FMUNKO"},
        {"DBEdit12", "Egyéb - A", "EA"},
        {"DBEdit13", "Egyéb - B", "EB"},
        {"DBEdit14", "Egyéb - C", "EC"},
        {"DBMemo1", "Hiba jelenség / Hardver eszköz javítás előtti általános állapota", "HIBAJ"},
    };
    return fields;
}

// The flags on the first page, the operations and the outcome on the second.
void addRecordViewRest(QWidget* form, const masterdata::FormPages& pages) {
    // Called from the extend callbacks of the delete and the browse form, which pass in the two
    // pages to fill. The flags and the outcome come from the repair table, the grid from the
    // separate operations table, so the data module must be able to supply both when a form is
    // built.
    dbase::Table& repairs = masterdata::dataModuleTable(masterdata::table::tbl_Jav_karb);
    addFlagBoxes(form, pages.fieldsPage, repairs, true);
    addGrid(form, pages.otherPage, QStringLiteral("DBGrid2"),
            QStringLiteral("Elvégzett javítási / karbantartási műveletek"),
            masterdata::dataModuleTable(masterdata::table::tbl_Jav_karb_muv), operationColumns());
    addOutcomeFields(form, pages.otherPage, repairs, true);
}

// Makes one column of the tabular browse. The popup text is given where the menu should word a
// column differently from the grid title: GYARTEV has the title "Gyárt. éve" and the popup text
// "Gyártás éve". Without it an empty string goes to gridColumn. Separators between popup groups do
// not come from here but from popupSeparator.
masterdata::GridItem col(const char* field, const char* title, int width, bool centred,
                         const char* popup = nullptr) {
    masterdata::GridItem item =
        masterdata::gridColumn(field, QString::fromUtf8(title), popup ? QString::fromUtf8(popup) : QString());
    item.width = width;
    item.centred = centred;
    return item;
}

// Common definition of the four search dialogs, which differ in form name, caption, index and
// prompt. The index argument does double duty: it is the index of the dialog's single search
// choice and also the field whose column is put first, so it must be spelled like one of the field
// names in the column table below.
masterdata::SearchDialogDef search(const char* form, const char* by, const char* index, const char* label) {
    masterdata::SearchDialogDef m;
    // The wording of the search basis goes between slashes: "dátum alapján" gives the caption
    // "Javítás / karbantartás adatok keresése /dátum alapján/:".
    m.form = QString::fromLatin1(form);
    m.caption = QStringLiteral("Javítás / karbantartás adatok keresése /") + QString::fromUtf8(by) +
                QStringLiteral("/:");
    m.table = "tbl_Jav_karb";
    m.choices = {masterdata::SearchChoice{index, QString::fromUtf8(label), {}, {}}};
    m.saveIndex = true;
    m.clearOnShow = true;
    m.firstOnShow = true;
    m.showCount = true;
    m.navigator = true;
    // Field name and title of the result columns in their standing order, before the searched
    // field is moved to the front.
    const char* columns[][2] = {{"SORSZ", "Sorszám"},
                                {"MEGNEV", "Megnevezés"},
                                {"ESZKTIP", "Eszköz típus"},
                                {"GYARTO", "Gyártó"},
                                {"GYARTEV", "Gyárt. éve"},
                                {"GYARISZ", "Gyári szám"},
                                {"FHE", "Felhasználás helye - Egység"},
                                {"FHI", "Felhasználás helye - Iroda"},
                                {"DAT", "Dátum"},
                                {"HELYSZ", "Helyszín"},
                                {"JAV", "Javítás"},
                                {"KARB", "Karbantartás"},
                                {"TKARB", "Terv. karb."},
                                {"FMUNKO", "Felh. m. óra"},
                                {"EA", "Egyéb - A"},
                                {"EB", "Egyéb - B"},
                                {"EC", "Egyéb - C"},
                                {"ALLJU", "Áll. jav. után"},
                                {"TVIZSGSZ", "További vizsg. szüks."},
                                {"JAVVEGA", "Javítást végezte - A"},
                                {"JAVVEGB", "Javítást végezte - B"}};
    // Two passes over the same table put the searched column first and leave the rest in order.
    // For the index "DAT" the columns become DAT, SORSZ, MEGNEV and so on, with DAT left out at
    // its old place, 21 in all. The std::string makes the comparison one of text; comparing the
    // two char pointers would compare addresses.
    for (const auto& c : columns)
        if (std::string(c[0]) == index) m.columns.push_back({c[0], QString::fromUtf8(c[1]), true, true});
    // The complement of the first pass: the same test negated, so no column is lost or shown
    // twice. An index missing from the table would leave the columns in their standing order.
    for (const auto& c : columns)
        if (std::string(c[0]) != index) m.columns.push_back({c[0], QString::fromUtf8(c[1]), true, true});
    m.gridHint =
        QStringLiteral("Dupla klikk: Megtekintés|Dupla klikk: Javítás / karbantartás adatok megtekintése !");
    // The browse form made from browseMember, named by the same constant, so a found record can be
    // opened there.
    m.viewForm = QString::fromLatin1(form_name::RepairView);
    m.errorCaption = QStringLiteral("Javítás / karbantartás keresés:");
    return m;
}

} // namespace

// Describes the delete form. The operations table is listed as the detail of the Cascade variant,
// because operation records belong to a repair record and would have no parent once it is gone.
// The page contents beyond the plain fields are added by the extend callback.
masterdata::RecordDeleteFormDef deleteMember() {
    masterdata::RecordDeleteFormDef d;
    d.instance = QString::fromLatin1(form_name::RepairDelete);
    d.caption = QStringLiteral("Javítás és Karbantartás adatok törlése:");
    d.table = "tbl_Jav_karb";
    d.variant = masterdata::RecordDeleteFormDef::Variant::Cascade;
    // Turns the shared field list into delete form fields; the kind of control is derived from the
    // prefix of its name.
    for (const ViewField& f : viewFields())
        d.fields.push_back({QString::fromLatin1(f.control), QString::fromUtf8(f.label), f.field,
                            QByteArray(f.control).startsWith("DBMemo")
                                ? masterdata::DeleteFormField::Kind::Memo
                                : masterdata::DeleteFormField::Kind::Edit});
    d.details = {"tbl_Jav_karb_muv"};
    d.emptyMessage = QStringLiteral("Üres a javítás / karbantartás adattábla !!!");
    d.emptyCaption = QStringLiteral("Figyelem:");
    d.question = QStringLiteral("Biztosan töröljük a javítás / karbantartás adatait ?");
    d.questionCaption = QStringLiteral("Figyelem:");
    d.deleteHint = QStringLiteral("Aktuális javítás / karbantartás adatok törlése !");
    d.fieldsTab = generalTab();
    d.otherTab = QString::fromUtf8(kOperationsTab);
    // Captures nothing, so the definition can be copied and kept after this function has returned.
    d.extend = [](masterdata::RecordDeleteForm& form, const masterdata::FormPages& pages) {
        addRecordViewRest(&form, pages);
    };
    d.shown = [](masterdata::RecordDeleteForm& form) {
        // The table is taken from the form itself. Moving to the first record needs an open table,
        // hence the test for active.
        dbase::Table& repairs = form.table();
        if (repairs.active()) repairs.first(); // the operations follow their record
    };
    d.countCaption = QString::fromUtf8(kCountCaption);
    d.doneMessage = QStringLiteral("Törlés végrehajtva !!!");
    d.doneCaption = QStringLiteral("Figyelem:");
    d.disableWhenEmpty = true;
    d.firstPageAfterDelete = true;
    return d;
}

// Describes the browse form. Its record print reuses the full list report, narrowed by the key
// field DATSORSZ to the record on show and printed under a title of its own.
masterdata::BrowseFormDef browseMember() {
    masterdata::BrowseFormDef d;
    d.instanceName = QString::fromLatin1(form_name::RepairView);
    d.caption = QStringLiteral("Javítás és Karbantartás adatok áttekintése:");
    d.table = "tbl_Jav_karb";
    // The same fields, labels and control names as on the delete form. No kind of control is
    // passed on here, so the memo prefix is evaluated for the delete form alone.
    for (const ViewField& f : viewFields()) {
        masterdata::BrowseField b;
        b.field = f.field;
        b.label = QString::fromUtf8(f.label);
        b.objectName = QString::fromLatin1(f.control);
        d.fields.push_back(b);
    }
    d.countLabel = QString::fromUtf8(kCountCaption);
    // filterMember refers to this label by the same name to keep the count up to date after
    // filtering; change the two together.
    d.countLabelName = QStringLiteral("Label4");
    d.printHint = QStringLiteral("Nyomtatás|Javítás / karbantartás adatainak nyomtatása !");
    d.filterHint = QStringLiteral("Szűrés|Javítás / karbantartás adatsorok szűrése !");
    d.filterForm = QString::fromLatin1(form_name::RepairFilter);
    d.print = masterdata::RecordPrint::KeyFilter;
    d.reportName = form_name::FullListReport;
    d.keyField = "DATSORSZ";
    d.printTitle = recordPrintTitle();
    d.fieldsTab = generalTab();
    d.otherTab = QStringLiteral("Elvégzett javitási és karbantartási műveletek");
    d.extend = [](masterdata::BrowseForm& form, const masterdata::FormPages& pages) {
        addRecordViewRest(&form, pages);
    };
    return d;
}

// Describes the tabular browse, with the operations of the current repair in a second grid below
// the main one.
masterdata::GridBrowseFormDef gridMember() {
    masterdata::GridBrowseFormDef d;
    d.instanceName = QString::fromLatin1(form_name::RepairGrid);
    d.caption = QStringLiteral("Javítás és karbantartás adatok áttekintése /táblázatos/:");
    d.table = "tbl_Jav_karb";
    using masterdata::popupSeparator;
    // The order of the items is the order of the columns and of the popup entries. The separators
    // only divide the popup into groups: event, device, work, extra fields, condition and persons.
    d.items = {col("DAT", "Dátum", 66, true),
               col("HELYSZ", "Helyszín", 64, false),
               popupSeparator(),
               col("SORSZ", "Sorszám", 0, true),
               col("MEGNEV", "Megnevezés", 64, false),
               col("ESZKTIP", "Eszköz típus", 64, false),
               col("GYARTO", "Gyártó", 64, false),
               col("GYARTEV", "Gyárt. éve", 0, true, "Gyártás éve"),
               col("GYARISZ", "Gyári szám", 64, false),
               col("FHE", "Felhasználás helye - Egység", 64, false, "Felh. helye - Egység"),
               col("FHI", "Felhasználás helye - Iroda", 64, false, "Felh. helye - Iroda"),
               popupSeparator(),
               col("JAV", "Javítás", 64, true),
               col("KARB", "Karbantartás", 64, true),
               col("TKARB", "Terv. karb.", 64, true, "Terv. karbantartás"),
               col("FMUNKO", "Felh. m. óra", 64, true, "Felhasznált m. óra"),
               popupSeparator(),
               col("EA", "Egyéb - A", 64, false),
               col("EB", "Egyéb - B", 64, false),
               col("EC", "Egyéb - C", 64, false),
               popupSeparator(),
               col("ALLJU", "Áll. jav. után", 64, true, "Állapot jav. után"),
               col("TVIZSGSZ", "További vizsg. szüks.", 64, true),
               popupSeparator(),
               col("JAVVEGA", "Javítást végezte - A", 64, true),
               col("JAVVEGB", "Javítást végezte - B", 188, true)};
    d.normalForm = QString::fromLatin1(form_name::RepairView);
    d.filterForm = QString::fromLatin1(form_name::RepairFilter);
    d.filterHint = QStringLiteral("Szűrés|Javítás / karbantartás adatok szűrése !");
    d.infoColumns = 2;
    d.firstOnShow = true;
    // Appends the divider, the caption and the operations grid below what the form has already put
    // into its root layout. The widgets are children of the form, which deletes them with itself.
    d.extend = [](masterdata::GridBrowseForm& form, QVBoxLayout& root) {
        auto* divider = new QFrame(&form);
        divider->setFrameShape(QFrame::HLine);
        root.addWidget(divider);
        auto* caption = new QLabel(QStringLiteral("Elvégzett javítási / karbantartási műveletek"), &form);
        caption->setObjectName(QStringLiteral("Label21"));
        root.addWidget(caption);
        auto* grid = new ui::DbGrid(&form);
        grid->setObjectName(QStringLiteral("DBGrid2"));
        grid->setReadOnly(true);
        // The columns have to be set before the widths below, which address them by position.
        grid->setTable(masterdata::dataModuleTable(masterdata::table::tbl_Jav_karb_muv))
            .setColumns(operationColumns());
        caption->setBuddy(grid);
        // One width for each of the first three operation columns. The loop bound and this array
        // must keep the same length, and follow operationColumns if its columns are reordered.
        const int widths[] = {286, 213, 67};
        for (int i = 0; i < 3; ++i)
            grid->setColumnWidth(i, widths[i]);
        // The stretch factor gives this grid a share of the spare height when the window grows.
        root.addWidget(grid, 1);
    };
    return d;
}

// The four dialogs share everything from search except the serial number one, which accepts digits
// only and is therefore made as a variable first and altered before it joins the list.
std::vector<masterdata::SearchDialogDef> searchMembers() {
    using namespace form_name;
    masterdata::SearchDialogDef bySerial =
        search(RepairSerialSearch, "hardver eszköz sorszáma alapján", "SORSZ", "Keresendő sorszám:");
    bySerial.digitsOnly = true;
    return {bySerial,
            search(RepairNameSearch, "hardver eszköz megnevezése alapján", "MEGNEV", "Keresendő megnevezés:"),
            search(RepairDateSearch, "dátum alapján", "DAT", "Keresendő dátum:"),
            search(RepairPlaceSearch, "helyszín alapján", "HELYSZ", "Keresendő helyszín:")};
}

masterdata::FilterBuilderFormDef filterMember() {
    masterdata::FilterBuilderFormDef m;
    m.form = QString::fromLatin1(form_name::RepairFilter);
    m.caption = QStringLiteral("Javítás / karbantartás adatok szűrése:");
    m.table = "tbl_Jav_karb";
    m.rows = 5;
    // Caption first and field name second, the reverse of the column table in search; both are
    // char pointers, so the compiler would not notice a swapped pair.
    const char* fields[][2] = {{"Sorszám", "SORSZ"},
                               {"Megnevezés", "MEGNEV"},
                               {"Eszköz típus", "ESZKTIP"},
                               {"Gyártó", "GYARTO"},
                               {"Gyártás éve", "GYARTEV"},
                               {"Gyári szám", "GYARISZ"},
                               {"Felhaszn. helye - Egység", "FHE"},
                               {"Felhaszn. helye - Iroda", "FHI"},
                               {"Dátum", "DAT"},
                               {"Helyszín", "HELYSZ"},
                               {"Javítás", "JAV"},
                               {"Karbantartás", "KARB"},
                               {"Tervezett karbantartás", "TKARB"},
                               {"Felhasznált munkaóra", "FMUNKO"},
                               {"Egyéb - A", "EA"},
                               {"Egyéb - B", "EB"},
                               {"Egyéb - C", "EC"},
                               {"Ált. áll. jav. után", "ALLJU"},
                               {"Tov. vizsg. szüks.", "TVIZSGSZ"},
                               {"Javítást végezte - A", "JAVVEGA"},
                               {"Javítást végezte - B", "JAVVEGB"}};
    for (const auto& f : fields)
        m.fields.push_back({QString::fromUtf8(f[0]), f[1]});
    // These names must also occur in the field table above. They are the fields handled as
    // numbers, the others keep the default treatment.
    m.numericFields = {"SORSZ", "GYARTEV", "FMUNKO", "ALLJU", "TVIZSGSZ"};
    // The two browse forms that show the filtered table, by the names createViewForms registers
    // them under.
    m.refreshForms = {QString::fromLatin1(form_name::RepairView), QString::fromLatin1(form_name::RepairGrid)};
    m.countLabels = {{QString::fromLatin1(form_name::RepairView), QStringLiteral("Label4")}};
    return m;
}

// Registers the forms under their instance names. The definitions are locals of this function and
// so are passed unwrapped; the table and the host outlive it and go in by reference or address.
// The browse, grid, search and filter forms get the same Table object, so a move or a filter set
// on it in one of them concerns the others too.
void createViewForms(ui::FormHost& host) {
    const masterdata::RecordDeleteFormDef del = deleteMember();
    host.createLater<masterdata::RecordDeleteForm>(del.instance, del);
    dbase::Table& repairs = masterdata::dataModuleTable(masterdata::table::tbl_Jav_karb);
    const masterdata::BrowseFormDef view = browseMember();
    host.createLater<masterdata::BrowseForm>(view.instanceName, view, std::ref(repairs), std::ref(host));
    const masterdata::GridBrowseFormDef grid = gridMember();
    host.createLater<masterdata::GridBrowseForm>(grid.instanceName, grid, std::ref(repairs), std::ref(host));
    for (const masterdata::SearchDialogDef& m : searchMembers())
        host.createLater<masterdata::SearchDialog>(m.form, m, std::ref(repairs), &host);
    masterdata::FilterBuilderFormDef filter = filterMember();
    // The name is copied out first: the next call moves the definition away, and with it the
    // string that would have served as the name.
    const QString name = filter.form;
    host.createLater<masterdata::FilterBuilderForm>(name, std::move(filter), std::ref(repairs), &host);
}

} // namespace repairs
