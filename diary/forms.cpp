/*
 * Registers the diary's seven dialogs with the form host under their instance names, which is how
 * the forms later open one another. The forms share one data module, and with it the current
 * record and filter of tbl_HInaplo. The text search is no class of its own but a general search
 * dialog described by searchMember.
 */
#include "diary/forms.h"

#include "diary/entry_form.h"
#include "diary/entry_views.h"
#include "diary/form_names.h"
#include "diary/maintenance_form.h"
#include "masterdata/form_parts.h"
#include "store/data_module.h"

#include "masterdata/search_dialog.h"
#include "ui/form_host.h"

namespace diary {

namespace {

QString name(const char* formName) {
    return QString::fromLatin1(formName);
}

// TForm180: the entries searched by their text, every entry (the filter off while shown).
masterdata::SearchDialogDef searchMember() {
    masterdata::SearchDialogDef m;
    m.form = name(form_name::Search);
    m.caption = QStringLiteral("Naplóbejegyzés keresés (szöveg szerint):");
    m.table = "tbl_HInaplo";
    // The single choice means the search goes by the SZOV field alone.
    m.choices = {masterdata::SearchChoice{"SZOV", QStringLiteral("Szöveg:"), {}, {}}};
    m.saveIndex = true;
    m.filterOffWhileShown = true;
    m.editHint = QStringLiteral("Keresendő szöveg megadása !");
    m.columns = {{"SZOV", QStringLiteral("Szöveg")},
                 {"DAT", QStringLiteral("Dátum")},
                 {"TIME", QStringLiteral("Időpont")},
                 {"OK", QStringLiteral("OK")}};
    m.gridHint =
        QStringLiteral("Dupla klikk: Kiválasztott naplóbejegyzés adatainak megtekintése | Dupla klikk: "
                       "Kiválasztott naplóbejegyzés adatainak megtekintése !");
    // A hit is opened in the same view form the period list uses, found by its name in the host.
    m.viewForm = name(form_name::View);
    m.viewButton = QStringLiteral("Megtekint");
    m.errorCaption = QStringLiteral("Határidő napló keresés:");
    return m;
}

} // namespace

void createForms(ui::FormHost& host) {
    store::TDataModule2& dm = store::DataModule2();
    // std::ref passes the one data module and host by reference, so all the forms work on the same
    // tables.
    host.createLater<TForm176>(name(form_name::Maintenance), std::ref(dm), std::ref(host));
    host.createLater<DiaryEntryForm>(name(form_name::Add), EntryKind::Add, std::ref(dm), std::ref(host));
    host.createLater<DiaryEntryForm>(name(form_name::Modify), EntryKind::Modify, std::ref(dm),
                                     std::ref(host));
    host.createLater<DiaryEntryForm>(name(form_name::Delete), EntryKind::Delete, std::ref(dm),
                                     std::ref(host));
    host.createLater<TForm173>(name(form_name::List), std::ref(dm), std::ref(host));
    host.createLater<TForm174>(name(form_name::View), std::ref(dm));
    host.createLater<masterdata::SearchDialog>(name(form_name::Search), searchMember(),
                                               std::ref(dm.tbl_HInaplo), &host);
    // This list repeats the names registered above. A form added there has to be added here too,
    // or its inputs keep their unfitted widths.
    for (const char* form : {form_name::Maintenance, form_name::Add, form_name::Modify, form_name::Delete,
                             form_name::List, form_name::View, form_name::Search})
        host.whenMade(name(form), [](QDialog& f) { masterdata::fitInputWidths(&f); });
}

} // namespace diary
