/*
 * Describes the browse forms for software and for manufacturer details as data, and registers them
 * with the form host. Each member function fills a definition; the shared masterdata form classes
 * turn it into a window. What a definition's fields cannot express goes into two hooks: extend
 * adds or hides controls, and shown refreshes them. createBrowseForms pairs each definition with
 * its data module table, so the data module must exist before it is called.
 */
#include "software/browse_members.h"

#include "software/form_names.h"
#include "software/record_view.h"
#include "software/view_fields.h"

#include "devices/current_value_single.h"

#include "masterdata/form_parts.h"
#include "masterdata/tables.h"

#include "dbase/table.h"
#include "ui/form_host.h"

#include <QBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace software {

namespace {

// The part that the view form and the single-value form share: table, filter and printing by the
// key SORSZ. The field list stays empty because the record view, added by the caller's extend,
// shows the fields. A caller that sets no extend gets a form without them.
masterdata::BrowseFormDef softwareBrowse(const char* instanceName, const char* caption) {
    masterdata::BrowseFormDef d;
    d.instanceName = QString::fromLatin1(instanceName);
    d.caption = QString::fromUtf8(caption);
    d.table = "tbl_Szoftver";
    d.printHint = QStringLiteral("Nyomtatás|Szoftver adatainak nyomtatása !");
    d.filterHint = QStringLiteral("Szűrés|Szoftver adatsorok szűrése !");
    d.filterForm = QString::fromLatin1(form_name::SoftwareFilter);
    d.print = masterdata::RecordPrint::KeyFilter;
    d.reportName = "TQuickReport103";
    d.keyField = "SORSZ";
    d.printTitle = QStringLiteral("Tárolt Szoftver Adatai");
    return d;
}

// Labels are read as UTF-8 because they carry accented letters; control names are plain ASCII, for
// which Latin-1 is enough.
masterdata::BrowseField plain(const char* field, const char* label, const char* control) {
    masterdata::BrowseField f;
    f.field = field;
    f.label = QString::fromUtf8(label);
    f.objectName = QString::fromLatin1(control);
    return f;
}

// A plain field with two additions: the kind of link it opens and the hint for it.
masterdata::BrowseField link(const char* field, const char* label, const char* control,
                             masterdata::LinkKind kind, const char* hint) {
    masterdata::BrowseField f = plain(field, label, control);
    f.link = kind;
    f.hint = QString::fromUtf8(hint);
    return f;
}

// The software record in sheet mode: the fields read-only, the association grids, the photo's two
// display switches.
void addRecordView(masterdata::BrowseForm& form, const masterdata::FormPages& pages) {
    // The form is the view's Qt parent, so the view goes with it. The host is passed as null here,
    // unlike in the association form, which hands its own on.
    pages.fieldsPage->addWidget(new RecordView(RecordView::Mode::Sheet, &form, nullptr), 1);
}

// Finds the view by its type among all descendants of the form, so it counts on extend having
// added just one. Without a view it does nothing.
void resetRecordView(masterdata::BrowseForm& form) {
    if (auto* view = form.findChild<RecordView*>()) view->reset();
}

} // namespace

masterdata::BrowseFormDef viewMember() {
    masterdata::BrowseFormDef d = softwareBrowse(form_name::SoftwareView, "Szoftver adatok áttekintése:");
    d.extend = [](masterdata::BrowseForm& form, const masterdata::FormPages& pages) {
        addRecordView(form, pages);
    };
    d.shown = [](masterdata::BrowseForm& form) { resetRecordView(form); };
    return d;
}

// The view form's definition with the value calculation added. As extend adds two groups of
// controls, shown has two things to reset: the record view and the calculation date.
masterdata::BrowseFormDef valueOneMember() {
    masterdata::BrowseFormDef d =
        softwareBrowse(form_name::SoftwareValueOne, "Szoftver adatok aktuális értékének számítása - Egyedi:");
    d.extend = [](masterdata::BrowseForm& form, const masterdata::FormPages& pages) {
        devices::addSingleValueControls(form, pages);
        addRecordView(form, pages);
    };
    d.shown = [](masterdata::BrowseForm& form) {
        resetRecordView(form);
        devices::resetSingleValueDate(form);
    };
    return d;
}

// Does not start from softwareBrowse, since it reads another table and needs neither its print
// settings nor its filter form.
masterdata::BrowseFormDef manufacturerDetailMember() {
    using masterdata::LinkKind;
    masterdata::BrowseFormDef d;
    d.instanceName = QString::fromLatin1(form_name::ManufacturerDetail);
    d.caption = QStringLiteral("Gyártó adatok áttekintése:");
    d.table = "tbl_T_Gyarto_tmp";
    // The control numbers do not follow the order of the rows: DBEdit11 and DBEdit12 stand before
    // DBEdit9 and DBEdit10. Find a control by its object name, not by its place in the list.
    d.fields = {
        plain("GYART", "Név", "DBEdit1"),
        plain("HWSW", "HW/SW gyárt.", "DBEdit2"),
        plain("ORSZ", "Ország", "DBEdit3"),
        plain("KCIM", "Külföldi cím", "DBEdit4"),
        plain("IRSZAM", "Ir. szám", "DBEdit5"),
        plain("TELEP", "Település", "DBEdit6"),
        plain("UTCA", "Utca", "DBEdit7"),
        plain("HAZSZ", "Ház szám", "DBEdit8"),
        plain("TEL", "Telefon", "DBEdit11"),
        plain("FAX", "Fax", "DBEdit12"),
        link("EMAIL", "E-mail", "DBEdit9", LinkKind::Mail, "E-mail üzenet küldése a megadott címre !"),
        link("WWW", "Internet cím", "DBEdit10", LinkKind::Web, "Internet cím behívása böngésző programba !"),
        plain("UINT", "Ügyintéző", "DBEdit13"),
        plain("EA", "Egyéb - A", "DBEdit14"),
        plain("EB", "Egyéb - B", "DBEdit15"),
        plain("EC", "Egyéb - C", "DBEdit16"),
        plain("MEGJ", "Megjegyzések /Leírások/", "DBMemo1")};
    // No print and no filter: the form shows the collected manufacturers only.
    d.extend = [](masterdata::BrowseForm& form, const masterdata::FormPages&) { form.printButton()->hide(); };
    // The count is that of the whole manufacturers table, not of the collected ones.
    d.shown = [](masterdata::BrowseForm& form) {
        // Example: with 3 manufacturers collected out of 120 stored, the label reads 120.
        masterdata::showRecordCount(form.countLabel(),
                                    masterdata::dataModuleTable(masterdata::table::tbl_T_Gyarto));
    };
    return d;
}

// The table view of the same software records. Its normalForm is the instance name that viewMember
// registers; both take it from one constant, so the two forms stay linked when the name changes.
masterdata::GridBrowseFormDef gridBrowseMember() {
    masterdata::GridBrowseFormDef d;
    d.instanceName = QString::fromLatin1(form_name::SoftwareGrid);
    d.caption = QStringLiteral("Szoftver adatok áttekintése /táblázatos/:");
    d.table = "tbl_Szoftver";
    d.items = tabularItems();
    d.normalForm = QString::fromLatin1(form_name::SoftwareView);
    d.filterForm = QString::fromLatin1(form_name::SoftwareFilter);
    d.filterHint = QStringLiteral("Szűrés|Szoftver adatok szűrése !");
    return d;
}

void createBrowseForms(ui::FormHost& host) {
    // The loop takes each definition by value because the elements of a braced list are const and
    // could not be moved from.
    for (masterdata::BrowseFormDef d : {viewMember(), valueOneMember(), manufacturerDetailMember()}) {
        // Name and table are taken out first, because d is given away in the createLater call.
        const QString name = d.instanceName;
        dbase::Table& table = masterdata::dataModuleTable(d.table);
        // The form is made on its first use, so the arguments have to wait until then. std::ref
        // passes the table and the host on as references instead of copies, and both must still
        // exist at that time.
        host.createLater<masterdata::BrowseForm>(name, std::move(d), std::ref(table), std::ref(host));
    }
    // Handled outside the loop because both its definition and its form class are different types;
    // the order of steps is the same.
    masterdata::GridBrowseFormDef grid = gridBrowseMember();
    const QString name = grid.instanceName;
    dbase::Table& table = masterdata::dataModuleTable(grid.table);
    host.createLater<masterdata::GridBrowseForm>(name, std::move(grid), std::ref(table), std::ref(host));
}

} // namespace software
