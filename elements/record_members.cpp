// The element register's add, modify, rename and delete forms.
#include "elements/record_members.h"

#include "elements/element_fields.h"
#include "elements/form_names.h"

#include "devices/photo_box.h"

#include "masterdata/form_parts.h"
#include "masterdata/name_search.h"
#include "masterdata/record_parts.h"
#include "masterdata/staging.h"
#include "masterdata/tables.h"

#include "dbase/database.h"
#include "dbase/error.h"
#include "dbase/table.h"
#include "dbase/table_state.h"
#include "ui/busy_cursor.h"
#include "ui/conversion.h"
#include "ui/field_binding.h"
#include "ui/form_host.h"
#include "ui/services.h"
#include "ui/table_events.h"

#include <QLineEdit>
#include <QPalette>
#include <QVBoxLayout>

#include <memory>
#include <stdexcept>

namespace elements {

namespace {

using masterdata::addEdit;
using masterdata::AddInput;
using masterdata::addLookup;
using masterdata::CheckResult;
using masterdata::digitsOnly;
using masterdata::lineEdit;
using Nav = ui::NavigatorBar;

const QString kWarning = QStringLiteral("Figyelem:");
const QString kError = QStringLiteral("Hiba történt:");

// Shared by the add form's check and the rename's refuseName, so both refuse a taken-over name in
// the same words. It is a narrow UTF-8 literal, which is why each use converts it with
// QString::fromUtf8.
constexpr char kMovementNameMessage[] =
    "A név nem használható, mert ilyen nevű hardver elemnek raktári mozgás tételei vannak !!!";

// The read-only stock figures of the add form: input, label, what a new element starts with.
struct StockInput {
    const char* name;
    const char* label;
    const char* start;
};
// Four inputs start at "0" and one, Edit7, starts empty. storeElement gives a new record the same
// shape, four fields set to 0 and KERTDAT cleared, without reading these inputs, so a change to a
// start text here needs its counterpart there.
constexpr StockInput kStockInputs[] = {
    {"Edit4", "Utolsó beszerzési ár", "0"},         {"Edit5", "Aktuális készlet", "0"},
    {"Edit6", "Készl. ért. ut. besz.-i áron", "0"}, {"Edit7", "Készl. ért. sz. dátuma", ""},
    {"Edit8", "Utolsó raktári. tétel szám", "0"},
};

// Builds the add form's inputs as data. storeElement and addChecks find them again by name, so
// renaming an input here means changing the name there as well.
std::vector<AddInput> addInputs() {
    AddInput year = masterdata::addMasked("MaskEdit1", "Gyártás éve", "GYARTEV", "9999");
    // The mask alone does not settle the value: the digitsOnly check is attached too, because
    // storeElement later turns this text into a number with toLongLong.
    year.check = masterdata::InputCheck{digitsOnly, QStringLiteral("Hibás a gyártás éve adat !!!"), kError};
    std::vector<AddInput> inputs = {
        addEdit("Edit2", "Megnevezés", "MEGNEV", 35),
        addLookup("DBLookupComboBox1", "Elem típus", "ELEMTIP", "tbl_T_Elemtip", "ELEMTIP"),
        addLookup("DBLookupComboBox2", "Gyártó", "GYARTO", "tbl_T_Gyarto", "GYART"),
        addEdit("Edit3", "Gyári szám", "GYARISZ", 20),
        year,
    };
    // The stock figures are bound to no field: their field name is empty and their length 0. They
    // are only shown.
    for (const StockInput& s : kStockInputs)
        inputs.push_back(addEdit(s.name, s.label, "", 0));
    inputs.push_back(masterdata::addMemo("Memo2", "Leírás", "LEIRAS"));
    return inputs;
}

dbase::Table& movementTable() {
    return masterdata::dataModuleTable(masterdata::table::tbl_Rakt_mozg);
}

// The duplicate search of the add form: the trimmed name on the name index, the index in force put
// back. A failed search is reported and refuses the save (not knowing is no licence to store twice).
bool nameIsFree(dbase::Table& elements, const QString& name) {
    // Declared before the search so that its destructor runs on each way out of the function,
    // whether the name is free, taken, or the search failed.
    dbase::TableStateGuard keep(elements, dbase::Keep::Index,
                                [&elements] { ui::TableEvents::of(elements).refresh(); });
    bool taken = false;
    try {
        // The name is brought to composed form first, so that an accented letter typed as two code
        // points, such as e followed by U+0301, is searched for as the single letter é.
        taken = masterdata::nameTaken(elements, "MEGNEV", name.normalized(QString::NormalizationForm_C));
    } catch (const dbase::Error&) {
        masterdata::reportSearchError(QStringLiteral("Hardver elem állomány:"));
        return false;
    }
    if (taken) {
        ui::services().message(QStringLiteral("Már szerepel ilyen nevű hardver elem az adatállományban !!!"),
                               kWarning);
        return false;
    }
    return true;
}

// Runs before the save, and false refuses it. The duplicate search goes first and shows its own
// message, so a refused name brings up one message, not two.
bool addChecks(masterdata::RecordAddForm& form) {
    const QString name = form.storedText(QStringLiteral("Edit2")).trimmed();
    if (!nameIsFree(form.table(), name)) return false;
    // Items written by other programs may carry a name no element holds any more: a new element
    // under that name would take them over as its own.
    if (movementItemsOf(movementTable(), name) > 0) {
        ui::services().message(QString::fromUtf8(kMovementNameMessage), kWarning);
        return false;
    }
    return true;
}

// The staged characteristics and the element, all of it or nothing.
bool storeElement(masterdata::RecordAddForm& form) {
    // The save runs as one unit of work: the staged characteristics are copied under the new name,
    // then the element record is inserted, filled and posted, and only then is the whole
    // committed. Any exception on the way undoes all of it and is passed on to the caller.
    dbase::Table& elements = form.table();
    // Tested before anything is written, because the unit of work below dereferences the database
    // pointer.
    if (!elements.database()) throw std::logic_error("the element add form needs a table of a data folder");
    dbase::Table& staging = masterdata::dataModuleTable(masterdata::table::tbl_Hardver_elem_tet_tmp);
    dbase::Table& characteristics = masterdata::dataModuleTable(masterdata::table::tbl_Hardver_elem_tet);
    // Trimmed once and used for both the characteristic rows and the element. The name is what
    // ties them together, so the two must be identical, and it is also the trimmed form that
    // addChecks tested.
    const std::string name = form.storedText(QStringLiteral("Edit2")).trimmed().toStdString();
    ui::TableEvents& events = ui::TableEvents::of(elements);
    ui::BusyCursor busy;
    try {
        // It lives inside the try block on purpose: when an exception leaves the block, this
        // object is destroyed before the handler's body starts, so the refreshes there read the
        // tables after the rollback.
        dbase::UnitOfWork work(*elements.database());
        // The callback stamps the element's name on each copied row, since the rows were staged
        // before the name was final.
        masterdata::copyStagedRows(staging, characteristics,
                                   [&name](dbase::Table& row) { row.setString("MEGNEV", name); });
        // Opens the new record. The field writes that follow, down to the photo, belong between
        // this call and post.
        events.insert();
        elements.setString("MEGNEV", name);
        // The field name is taken from the form's descriptor instead of being repeated here. Each
        // of the three names must therefore exist among the inputs of addInputs, since the match
        // is used straight away.
        for (const char* input : {"DBLookupComboBox1", "DBLookupComboBox2", "Edit3"}) {
            const AddInput* in = nullptr;
            for (const AddInput& a : form.descriptor().inputs)
                if (a.name == QLatin1String(input)) in = &a;
            ui::writeFieldText(elements, in->field, form.storedText(in->name).trimmed(),
                               form.input(in->name));
        }
        const QString year = form.storedText(QStringLiteral("MaskEdit1")).trimmed();
        // An empty year leaves GYARTEV unwritten instead of storing 0; "1998" is stored as the
        // number 1998.
        if (!year.isEmpty()) elements.setInt("GYARTEV", year.toLongLong());
        for (const char* zero : {"BAR", "AKTK", "KERT", "RTTSZ"})
            elements.setInt(zero, 0);
        elements.clear("KERTDAT");
        // Unlike the other texts, the memo is stored untrimmed, so leading blanks and line breaks
        // stay as typed.
        ui::writeFieldText(elements, "LEIRAS", form.storedText(QStringLiteral("Memo2")),
                           form.input(QStringLiteral("Memo2")));
        // The photo goes into the same record, so it has to be written before the post.
        devices::writeAddFormPhoto(form, elements);
        events.post();
        work.commit();
    } catch (...) {
        // Rolled back: the staged rows are staged again, no element and no characteristic is stored.
        if (events.editing()) events.cancel();
        // The refreshes come after the edit is cancelled, and cover all three tables the attempt
        // touched, so that none goes on showing rows that were rolled back.
        events.refresh();
        ui::TableEvents::of(staging).refresh();
        ui::TableEvents::of(characteristics).refresh();
        throw;
    }
    // The copied characteristic rows were not written through this table's TableEvents here, so it
    // is told of the change explicitly, once the commit has succeeded.
    ui::TableEvents::of(characteristics).refresh();
    return true;
}

void extendAddForm(masterdata::RecordAddForm& form, const masterdata::FormPages& pages, ui::FormHost* host) {
    QPalette green;
    green.setColor(QPalette::Base, QColor(0xC0, 0xDC, 0xC0)); // money green
    for (const StockInput& s : kStockInputs) {
        QLineEdit* e = lineEdit(form, s.name);
        e->setReadOnly(true);
        // Tab passes over these read-only figures, while a click can still put the cursor in one,
        // for example to copy its text.
        e->setFocusPolicy(Qt::ClickFocus);
        e->setPalette(green);
    }
    // A new element has no record yet to hang characteristics on, so the picker works on the
    // staging table, and storeElement copies the rows over at the save.
    addCharacteristicPicker(&form, *pages.fieldsPage, CharacteristicTarget::Staging);
    addPhoto(&form, *pages.otherPage, false, true, host);
}

// Brings the form back to its starting state. All parts must be reset together: a photo or staged
// row left behind would be saved with the next element.
void clearAddForm(masterdata::RecordAddForm& form) {
    for (const StockInput& s : kStockInputs)
        lineEdit(form, s.name)->setText(QString::fromLatin1(s.start));
    resetCharacteristicPicker(&form);
    if (auto* photo = form.findChild<devices::PhotoBox*>()) photo->clear();
    resetPhoto(&form);
    masterdata::emptyStaging(masterdata::dataModuleTable(masterdata::table::tbl_Hardver_elem_tet_tmp));
}

// The rename's dependents: the element's characteristic rows and the software rows that name it.
// Every row is collected before the first write.
void renameDependents(dbase::Table&, const QString& oldName, const QString& newName) {
    dbase::Table& characteristics = masterdata::dataModuleTable(masterdata::table::tbl_Hardver_elem_tet);
    dbase::Table& software = masterdata::dataModuleTable(masterdata::table::tbl_Szoftver_elem);
    // Both searches go by the old name, and renameRows changes that very value. Writing while
    // searching would alter which rows match, so the row numbers are fixed first.
    const std::vector<std::uint32_t> rows = rowsNaming(characteristics, "MEGNEV", oldName);
    // When the software table is not active the list stays empty, and the rename covers only the
    // characteristics.
    const std::vector<std::uint32_t> softwareRows =
        software.active() ? rowsNaming(software, "ELEMMEGN", oldName) : std::vector<std::uint32_t>{};
    renameRows(characteristics, "MEGNEV", rows, newName);
    renameRows(software, "ELEMMEGN", softwareRows, newName);
}

void refreshDependents() {
    for (const char* t : {"tbl_Hardver_elem_tet", "tbl_Szoftver_elem"})
        ui::TableEvents::of(masterdata::dataModuleTable(t)).refresh();
}

} // namespace

masterdata::RecordAddFormDef addMember(ui::FormHost* host) {
    masterdata::RecordAddFormDef d;
    d.formName = QString::fromLatin1(form_name::ElementAdd);
    d.caption = QStringLiteral("Hardver elem adatok felvétele:");
    d.table = "tbl_Hardver_elem";
    d.inputs = addInputs();
    // Only the name and the type are compulsory. Maker, serial number and year may be left empty.
    d.required = {
        {QStringLiteral("Edit2"), QStringLiteral("Az elem megnevezésének megadása kötelező !!!"), kWarning},
        {QStringLiteral("DBLookupComboBox1"), QStringLiteral("Az elem típusának megadása kötelező !!!"),
         kWarning}};
    d.buttons = {{QStringLiteral("SpeedButton1"), QStringLiteral("T"),
                  QStringLiteral("Törzsadat karbantartás|Törzsadatok karbantartása !"),
                  QString::fromLatin1(form_name::MasterDataHub), QString()}};
    // The two halves of a save: addChecks may refuse it with a message, storeElement then writes.
    d.beforeSave = addChecks;
    d.store = storeElement;
    d.fieldsTab = generalTab();
    d.otherTab = photoTab();
    d.extend = [host](masterdata::RecordAddForm& form, const masterdata::FormPages& pages) {
        extendAddForm(form, pages, host);
    };
    d.cleared = clearAddForm;
    // Staged characteristics of an element that was never saved are dropped at close too, not only
    // when the form is cleared.
    d.closed = [](masterdata::RecordAddForm&) {
        masterdata::emptyStaging(masterdata::dataModuleTable(masterdata::table::tbl_Hardver_elem_tet_tmp));
    };
    return d;
}

masterdata::RecordModifyFormDef modifyMember(ui::FormHost* host) {
    masterdata::RecordModifyFormDef d;
    d.formName = QString::fromLatin1(form_name::ElementModify);
    d.caption = QStringLiteral("Hardver elem adatok módosítása:");
    d.table = "tbl_Hardver_elem";
    d.variant = masterdata::ModifyVariant::NavigatorPost;
    d.inputs = modifyInputs();
    // No insert or delete button: new elements come from the add form with its checks and staging,
    // and deletion from the delete form with its refusal.
    d.navigatorButtons = {Nav::First, Nav::Prior, Nav::Next, Nav::Last, Nav::Post, Nav::Cancel};
    d.navigatorHints = {{Nav::First, QStringLiteral("Első rekord|Első rekord !")},
                        {Nav::Prior, QStringLiteral("Előző rekord|Előző rekord !")},
                        {Nav::Next, QStringLiteral("Következő rekord|Következő rekord !")},
                        {Nav::Last, QStringLiteral("Utolsó rekord|Utolsó rekord !")},
                        {Nav::Post, QStringLiteral("Tárol|Tárol !")},
                        {Nav::Cancel, QStringLiteral("Elvet|Elvet !")}};
    // The name has its own dialog because a rename must also change the dependent rows and is
    // refused once the element has movement items.
    d.buttons = {{QStringLiteral("SpeedButton2"), QStringLiteral("N"),
                  QStringLiteral("Megnevezés módosítása|Hardver elem megnevezésének módosítása !"),
                  QString::fromLatin1(form_name::ElementRename), QStringLiteral("DBEdit1")},
                 {QStringLiteral("SpeedButton1"), QStringLiteral("T"),
                  QStringLiteral("Törzsadat karbantartás|Törzsadatok karbantartása !"),
                  QString::fromLatin1(form_name::MasterDataHub), QString()}};
    d.fieldsTab = generalTab();
    d.otherTab = photoTab();
    d.extend = [host](masterdata::RecordModifyForm& form, const masterdata::FormPages& pages) {
        // Here the element already exists, so the picker's target is the element itself and no
        // staging is involved.
        addCharacteristicPicker(&form, *pages.fieldsPage, CharacteristicTarget::Element);
        addPhoto(&form, *pages.otherPage, true, true, host);
    };
    d.shown = [](masterdata::RecordModifyForm& form) {
        resetCharacteristicPicker(&form);
        resetPhoto(&form);
    };
    return d;
}

masterdata::KeyRenameDialogDef renameMember() {
    masterdata::KeyRenameDialogDef d;
    d.instance = QString::fromLatin1(form_name::ElementRename);
    d.caption = QStringLiteral("Hardver elem megnevezésének módosítása:");
    d.table = "tbl_Hardver_elem";
    d.kind = masterdata::KeyRenameDialogDef::Kind::Name;
    d.index = "MEGNEV";
    d.field = "MEGNEV";
    d.inputName = QStringLiteral("Edit1");
    d.inputLabel = QStringLiteral("Név");
    // The same limit as the add form's Edit2, so that a name accepted by one form fits the other.
    d.maxLength = 35;
    d.setHint = QStringLiteral("Megnevezés módosításának végrehajtása !");
    d.undoText = QStringLiteral("Elvet");
    d.undoHint = QStringLiteral("Módosított megnevezés elvetése !");
    d.requiredMessage = QStringLiteral("Hardver elem nevének megadása kötelező !!!");
    d.requiredCaption = kWarning;
    d.duplicateMessage = QStringLiteral("Már szerepel ilyen megnevezésű hardver elem az adatállományban !!!");
    d.duplicateCaption = kError;
    d.errorCaption = QStringLiteral("Hardver elem adat módosítás:");
    // Tests the element's present name. The conditions stand in this order so that the name is
    // read only when the table is open and has a current record; without one, this check refuses
    // nothing.
    d.refuse = [](dbase::Table& elements) {
        return elements.active() && elements.recNo() != 0 &&
               movementItemsOf(movementTable(), QString::fromStdString(elements.asString("MEGNEV"))) > 0;
    };
    d.refuseMessage = QStringLiteral(
        "A név módosítása nem hajtható végre, mert a hardver elemnek van raktári mozgás tétele !!!");
    d.refuseCaption = kWarning;
    d.trimName = true;
    d.keepIndex = true;
    // Tests the new name, where refuse above tests the old one. Items already carrying the new
    // name would otherwise become this element's items.
    d.refuseName = [](const QString& name) { return movementItemsOf(movementTable(), name) > 0; };
    d.refuseNameMessage = QString::fromUtf8(kMovementNameMessage);
    d.refuseNameCaption = kWarning;
    d.renameDependents = renameDependents;
    d.dependentsChanged = refreshDependents;
    return d;
}

masterdata::RecordDeleteFormDef deleteMember() {
    masterdata::RecordDeleteFormDef d;
    d.instance = QString::fromLatin1(form_name::ElementDelete);
    d.caption = QStringLiteral("Hardver elem adatok törlése:");
    d.table = "tbl_Hardver_elem";
    d.variant = masterdata::RecordDeleteFormDef::Variant::Cascade;
    d.fields = deleteFields();
    // The characteristics are the element's own rows, so they are listed to go with it in the
    // cascade.
    d.details = {"tbl_Hardver_elem_tet"};
    d.emptyMessage = QStringLiteral("Üres a hardver elem adattábla !!!");
    d.emptyCaption = kWarning;
    d.question = QStringLiteral("Biztosan törürljük a hardver elem adatait ?");
    d.questionCaption = kWarning;
    d.deleteHint = QStringLiteral("Adatrekord törlése !");
    // Stricter than the rename: stock alone blocks the deletion, even when there are no movement
    // items.
    d.refuse = [](dbase::Table& elements) { return hasMovementsOrStock(elements, movementTable()); };
    d.refuseMessage = QStringLiteral(
        "A törlés nem hajtható végre, mert a hardver elemnek van raktári mozgás tétele vagy készlete !!!");
    d.refuseCaption = kWarning;
    d.firstPageAfterDelete = true;
    d.fieldsTab = generalTab();
    d.otherTab = photoTab();
    // Characteristics appear in a plain grid here instead of the picker the other two forms use,
    // so shown has only the photo to reset.
    d.extend = [](masterdata::RecordDeleteForm& form, const masterdata::FormPages& pages) {
        addCharacteristicGrid(&form, *pages.fieldsPage);
        addPhoto(&form, *pages.otherPage, true, false, nullptr);
    };
    d.shown = [](masterdata::RecordDeleteForm& form) { resetPhoto(&form); };
    return d;
}

// The modify form opens the rename dialog by its form name, so the rename must be registered with
// the same host. The host pointer is kept in the extend callbacks of the add and modify forms, so
// the host has to outlive them.
void createRecordForms(ui::FormHost& host) {
    masterdata::createMember(host, addMember(&host));
    masterdata::createMember(host, modifyMember(&host));
    masterdata::createMember(host, renameMember());
    masterdata::createMember(host, deleteMember());
}

} // namespace elements
