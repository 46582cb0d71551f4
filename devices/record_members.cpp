/*
 * Describes the device add, modify and delete forms as definitions, data plus callbacks, and hands
 * them to the form host. On the add form the pickers write to two staging tables; saving passes
 * these along with a fill callback to saveCopies, which works on the device table and the stored
 * detail tables. The modify form's pickers are pointed at the stored detail tables instead, with
 * the current device's serial number. Inputs are found by their names throughout, so a name has to
 * stay the same in the input list, the required checks and the callbacks. The staging tables are
 * emptied whenever the add form is cleared or closed.
 */
#include "devices/record_members.h"

#include "devices/detail_pickers.h"
#include "devices/device_fields.h"
#include "devices/device_parts.h"
#include "devices/form_names.h"
#include "devices/invoice_prompt.h"
#include "devices/multi_copy_save.h"
#include "devices/photo_box.h"
#include "devices/photo_popup.h"

#include "masterdata/record_parts.h"
#include "masterdata/staging.h"

#include "masterdata/form_parts.h"
#include "masterdata/tables.h"

#include "dbase/table.h"
#include "store/config.h"
#include "ui/busy_cursor.h"
#include "ui/conversion.h"
#include "ui/form_host.h"
#include "ui/hints.h"
#include "ui/services.h"

#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace devices {

namespace {

using Nav = ui::NavigatorBar;

const QString kError = QStringLiteral("Hiba történt:");

// Targets for a device that is already stored: the pickers work on the real detail tables. The
// serial is a callback, not a value, so each call reads the record the table stands on at that
// moment, also after the navigator has moved. It gives nullopt when the table is closed or has no
// current record, since there is then no device a detail could belong to.
DetailTargets modifyTargets() {
    DetailTargets t;
    t.users = "tbl_Hardver_fh";
    t.characteristics = "tbl_Hardver_tet";
    t.serial = []() -> std::optional<long long> {
        dbase::Table& devices = masterdata::dataModuleTable(masterdata::table::tbl_Hardver);
        if (!devices.active() || devices.recNo() == 0) return std::nullopt;
        return devices.asInt("SORSZ");
    };
    return t;
}

// --- Add form ------------------------------------------------------------------------------------------

using masterdata::addEdit;
using masterdata::AddInput;
using masterdata::addLookup;
using masterdata::CheckResult;
using masterdata::digitsOnly;
using masterdata::lineEdit;

// Name of the copy count's input on the third tab. The tab is built with it, and the check before
// saving, the save itself and the clearing all look the input up by it.
constexpr char kCopies[] = "MaskEdit8";

// A masked input; with `digitsMessage`, one that takes digits only, or nothing.
AddInput addMasked(const char* name, const char* label, const char* field, const char* mask,
                   const char* digitsMessage = nullptr) {
    // The shared helper gets no check; one is attached below only when a message is given. The two
    // date inputs and "MaskEdit6" are added without a message and so get no digit check here.
    AddInput in = masterdata::addMasked(name, label, field, mask);
    if (digitsMessage)
        in.check = masterdata::InputCheck{digitsOnly, QString::fromUtf8(digitsMessage), kError};
    return in;
}

// An empty field name marks an input that is shown but not written by fillDevice: the serial
// number, the current value and its date. The field names matter beyond storing, because
// fillDevice picks out SZAZON, FHE and FHI by name for the copies after the first.
std::vector<AddInput> addInputs() {
    return {
        addEdit("Edit1", "Sorszám", "", 0),
        addEdit("Edit2", "Megnevezés", "MEGNEV", 35),
        addLookup("DBLookupComboBox1", "Eszköz típus", "ESZKTIP", "tbl_T_Eszktip", "ESZKTIP"),
        addLookup("DBLookupComboBox2", "Gyártó", "GYARTO", "tbl_T_Gyarto", "GYART"),
        addEdit("Edit3", "Gyári szám", "GYARISZ", 20),
        addMasked("MaskEdit1", "Gyártás éve", "GYARTEV", "9999", "Hibás a gyártás éve adat !!!"),
        addMasked("MaskEdit2", "Beszerzés dátuma", "BESZDAT", "9999.99.99"),
        addEdit("Edit4", "Beszerzési bizonylat száma", "SZLASZ", 25),
        addLookup("DBLookupComboBox3", "Szállító", "SZALL", "tbl_T_Szall", "SZALL"),
        addMasked("MaskEdit3", "Besz.-i ár", "BAR", "999999999", "Hibás a beszerzési ár adat !!!"),
        addEdit("Edit5", "Leltári szám", "SZAZON", 25),
        addMasked("MaskEdit4", "Hazn. vétel dátuma", "HVETDAT", "9999.99.99"),
        addMasked("MaskEdit5", "Terv. élett.", "TERVEL", "9999", "Hibás a tervezett élettartam adat !!!"),
        addMasked("MaskEdit6", "Akt. érték", "", "999999999"),
        addEdit("Edit6", "Akt. érték sz. dát.", "", 0),
        addMasked("MaskEdit7", "Számv.-i ért.", "SZERT", "999999999", "Hibás a számviteli érték adat !!!"),
        addEdit("Edit7", "Felhasználás helye - Egység", "FHE", 20),
        addEdit("Edit8", "Felhasználás helye - Iroda", "FHI", 20),
        masterdata::addMemo("Memo1", "Egyéb leírás", "LEIRAS")};
}

// Unlike modifyTargets, no serial callback is set: these rows are collected before the device they
// belong to has a record. The table names must match the ones storeDevices reads from and
// emptyDeviceStaging empties.
DetailTargets stagingTargets() {
    DetailTargets t;
    t.users = "tbl_Hardver_fh_tmp";
    t.characteristics = "tbl_Hardver_tet_tmp";
    return t;
}

// Empties both staging tables together, so that users or characteristics picked for one device
// cannot turn up under the next one.
void emptyDeviceStaging() {
    masterdata::emptyStaging(masterdata::dataModuleTable(masterdata::table::tbl_Hardver_fh_tmp));
    masterdata::emptyStaging(masterdata::dataModuleTable(masterdata::table::tbl_Hardver_tet_tmp));
}

// One copy of the device from the inputs; the inventory number and the place of use only on the first.
void fillDevice(masterdata::RecordAddForm& form, dbase::Table& t, int index) {
    // The index counts from 0. With three copies, copy 0 gets every input that has a field, while
    // copies 1 and 2 leave out SZAZON, FHE and FHI and are otherwise filled alike.
    for (const AddInput& in : form.descriptor().inputs) {
        if (in.field.empty()) continue;
        if (index > 0 && (in.field == "SZAZON" || in.field == "FHE" || in.field == "FHI")) continue;
        writeCopyField(form, t, in);
    }
    // The current value and its date have inputs without a field, so the loop above passes them
    // by. A new device starts with value 0 and an empty date.
    t.setInt("AKTERT", 0);
    t.clear("AKTERTD");
    writeAddFormPhoto(form, t);
}

// Collects what saveCopies needs: the head table, the configuration table with the serial
// counter's key, the staged and stored detail pairs, and the fill callback. Returns true only when
// saveCopies gives back a value; the value itself is not used here.
bool storeDevices(masterdata::RecordAddForm& form) {
    ui::BusyCursor busy;
    MultiCopySave save;
    save.head = &form.table();
    save.config = &masterdata::dataModuleTable(masterdata::table::tbl_Config);
    save.counterKey = store::config_key::DeviceSerial;
    // Both details take the head's own serial field and nothing beyond their staged fields.
    save.details = {{&masterdata::dataModuleTable(masterdata::table::tbl_Hardver_fh_tmp),
                     &masterdata::dataModuleTable(masterdata::table::tbl_Hardver_fh), true, {}, {}},
                    {&masterdata::dataModuleTable(masterdata::table::tbl_Hardver_tet_tmp),
                     &masterdata::dataModuleTable(masterdata::table::tbl_Hardver_tet), false, {}, {}}};
    // The form is captured by reference, which holds because the save object is local and is used
    // up before this function returns.
    save.fill = [&form](dbase::Table& t, int index) { fillDevice(form, t, index); };
    // Text that is empty or not a number gives 0 here. That happens when proposeDeviceSerial found
    // no number to propose and left the input empty.
    const long long proposed = lineEdit(form, "Edit1")->text().trimmed().toLongLong();
    return saveCopies(save, proposed, copyCount(form, kCopies)).has_value();
}

// Puts the proposed serial number into "Edit1", from where storeDevices reads it back at saving.
// Without a proposal the input is emptied, so that no number from an earlier device stays in it.
void proposeDeviceSerial(masterdata::RecordAddForm& form) {
    const std::optional<long long> next =
        proposeSerial(masterdata::dataModuleTable(masterdata::table::tbl_Config),
                      store::config_key::DeviceSerial, form.table());
    lineEdit(form, "Edit1")->setText(next ? QString::number(*next) : QString());
}

// The third tab with the copy count, the photo, the pickers and the import button.
void extendAddForm(masterdata::RecordAddForm& form, const masterdata::FormPages& pages, ui::FormHost* host) {
    // The user may not type into these: the serial is filled in by proposeDeviceSerial, and the
    // other two have no field, so anything typed there would be lost.
    for (const char* readOnly : {"Edit1", "MaskEdit6", "Edit6"})
        lineEdit(form, readOnly)->setReadOnly(true);
    attachInvoicePrompt(form.input(QStringLiteral("Edit4")));

    // The pickers fill the same staging tables that the save later copies from, so nothing reaches
    // the stored details before the device is saved.
    const DetailTargets targets = stagingTargets();
    addDetailPickers(&form, *pages.fieldsPage, targets);
    auto* import = masterdata::hintSpeedButton(&form, "SpeedButton4",
                                               QStringLiteral("Importálás|Jellemzők importálása fájlból !"));
    pages.fieldsPage->addWidget(import, 0, Qt::AlignRight);
    // The import forms are registered before this one; a host without them leaves the button off.
    import->setEnabled(host && host->has(QString::fromLatin1(form_name::CharacteristicsImport)));
    // The button's state was set once, while the form was built; the click looks the form up again
    // before showing it. The host is captured as a plain pointer and must outlive the form.
    QObject::connect(import, &QToolButton::clicked, &form, [host] {
        if (host && host->form(QString::fromLatin1(form_name::CharacteristicsImport)))
            host->show(QString::fromLatin1(form_name::CharacteristicsImport));
    });

    // The box has to stay a descendant of the form: the cleared callback finds it by its type and
    // not through a kept pointer.
    auto* photo = new PhotoBox(&form);
    new PhotoPopup(photo, PhotoPopup::Kind::Full, host);
    auto* photoLabel = new QLabel(QStringLiteral("Fotó"), &form);
    photoLabel->setBuddy(photo);
    pages.otherPage->addWidget(photoLabel);
    pages.otherPage->addWidget(photo, 2);

    addCopiesTab(pages, kCopies,
                 QStringLiteral("Létrehozandó hardver eszköz adatrekordok száma (ezekkel az adatokkal):"),
                 {"Az itt megadott adatokkal ennyi példányban kerül rögzítésre az adatrekord.",
                  "A leltári szám, a felhasználás helye és a felhasználók adatai csak az első "
                  "rekord esetében kerülnek "
                  "tárolásra, a többi rekord esetében azokat a későbbeikben a módosítás menüpont "
                  "alatt kell berögzíteni.",
                  "A sorszám minden tárolt adatrekord esetében  egyel növekszik."});
}

} // namespace

// Add and modify forms both end up here, one with input texts and the other with field values, so
// the rule and its messages are the same for both. For example, a purchase on 2020.05.01 with use
// from 2020.04.01 fails, while the same purchase with no date of use passes.
bool datesPass(const QString& purchase, const QString& inUse) {
    return datesInOrder(purchase, inUse, QStringLiteral("Hibás a beszerzés dátuma adat !!!"),
                        QStringLiteral("Hibás a használatba vétel dátuma adat !!!"));
}

// The host pointer is kept in the extend callback and used when the form is built and by its
// import button, so the host must live as long as the form.
masterdata::RecordAddFormDef addMember(ui::FormHost* host) {
    masterdata::RecordAddFormDef d;
    d.formName = QString::fromLatin1(form_name::DeviceAdd);
    d.caption = QStringLiteral("Hardver eszköz adatok felvétele:");
    d.table = "tbl_Hardver";
    d.inputs = addInputs();
    d.required = {{QStringLiteral("Edit2"), QStringLiteral("Az eszköz megnevezésének megadása kötelező !!!"),
                   QStringLiteral("Figyelem:")},
                  {QStringLiteral("DBLookupComboBox1"),
                   QStringLiteral("Az eszköz típusának megadása kötelező !!!"), QStringLiteral("Figyelem:")}};
    d.buttons = {{QStringLiteral("SpeedButton1"), QStringLiteral("T"),
                  QStringLiteral("Törzsadat karbantartás|Törzsadatok karbantartása !"),
                  QString::fromLatin1(form_name::MasterDataHub), QString()}};
    // The copy count is checked before the dates, so when both are wrong only the count's message
    // appears. Returning false refuses the save.
    d.beforeSave = [](masterdata::RecordAddForm& form) {
        if (!copyCountAccepted(form, kCopies)) {
            ui::services().message(
                QStringLiteral("Hibás a létrehozandó hardver eszköz adatrekordok száma adat !!!"), kError);
            return false;
        }
        return datesPass(form.storedText(QStringLiteral("MaskEdit2")),
                         form.storedText(QStringLiteral("MaskEdit4")));
    };
    d.store = storeDevices;
    d.fieldsTab = generalTab();
    d.otherTab = otherTab();
    d.extend = [host](masterdata::RecordAddForm& form, const masterdata::FormPages& pages) {
        extendAddForm(form, pages, host);
    };
    // Brings back the state for a new device beyond the plain inputs: a fresh serial proposal, no
    // copy count, no photo, reset pickers and empty staging tables. Leaving out the last step
    // would carry the previous device's details over to the next one.
    d.cleared = [](masterdata::RecordAddForm& form) {
        proposeDeviceSerial(form);
        lineEdit(form, kCopies)->clear();
        if (auto* photo = form.findChild<PhotoBox*>()) photo->clear();
        resetPhoto(&form);
        resetDetailPickers(&form);
        emptyDeviceStaging();
    };
    // Closing without saving can leave picked rows behind, so the staging tables are emptied here
    // as well.
    d.closed = [](masterdata::RecordAddForm&) { emptyDeviceStaging(); };
    return d;
}

masterdata::RecordModifyFormDef modifyMember(ui::FormHost* host) {
    masterdata::RecordModifyFormDef d;
    d.formName = QString::fromLatin1(form_name::DeviceModify);
    d.caption = QStringLiteral("Hardver eszköz adatok módosítása:");
    d.table = "tbl_Hardver";
    d.variant = masterdata::ModifyVariant::ModifyButton;
    d.inputs = modifyInputs();
    // The navigator only moves between records and cancels. It offers no insert, delete or post,
    // so a change is stored through the form's own button.
    d.navigatorButtons = {Nav::First, Nav::Prior, Nav::Next, Nav::Last, Nav::Cancel};
    d.navigatorHints = {{Nav::First, QStringLiteral("Első rekord|Első rekord !")},
                        {Nav::Prior, QStringLiteral("Előző rekord|Előző rekord !")},
                        {Nav::Next, QStringLiteral("Következő rekord|Következő rekord !")},
                        {Nav::Last, QStringLiteral("Utolsó rekord|Utolsó rekord !")},
                        {Nav::Cancel, QStringLiteral("Elvet|Elvet !")}};
    // The same two fields that the add form requires, but named by table field instead of by
    // input, and with one message for both.
    d.requiredFields = {"MEGNEV", "ESZKTIP"};
    d.requiredMessage = QStringLiteral("A megnevezés és az eszköz típus megadása kötelező !!!");
    // Checks the values in the table's current record, not the texts of the inputs. The pickers
    // are reset only after the dates have passed, so a refused post leaves them as the user set
    // them.
    d.beforePost = [](masterdata::RecordModifyForm& form) {
        dbase::Table& t = form.table();
        if (!datesPass(QString::fromStdString(t.asString("BESZDAT")),
                       QString::fromStdString(t.asString("HVETDAT"))))
            return false;
        resetDetailPickers(&form);
        return true;
    };
    d.fieldsTab = generalTab();
    d.otherTab = otherTab();
    d.extend = [host](masterdata::RecordModifyForm& form, const masterdata::FormPages& pages) {
        // This is a local object handed over by address; the pointer is valid only until the call
        // returns and must not be kept.
        const DetailTargets targets = modifyTargets();
        addDeviceDetails(&form, pages, true, host, &targets);
    };
    d.shown = [](masterdata::RecordModifyForm& form) {
        resetDetailPickers(&form);
        resetPhoto(&form);
    };
    return d;
}

masterdata::RecordDeleteFormDef deleteMember() {
    masterdata::RecordDeleteFormDef d;
    d.instance = QString::fromLatin1(form_name::DeviceDelete);
    d.caption = QStringLiteral("Hardver eszköz adatok törlése:");
    d.table = "tbl_Hardver";
    d.variant = masterdata::RecordDeleteFormDef::Variant::Cascade;
    d.fields = deleteFields();
    // Both detail tables have to be listed for the cascade. A table left out would keep rows under
    // the serial number of a device that no longer exists.
    d.details = {"tbl_Hardver_fh", "tbl_Hardver_tet"};
    d.emptyMessage = QStringLiteral("Üres a hardver eszköz adattábla !!!");
    d.emptyCaption = QStringLiteral("Figyelem:");
    d.question = QStringLiteral("Biztosan törli az adatokat ?");
    d.questionCaption = QStringLiteral("Figyelem");
    d.deleteHint = QStringLiteral("Adatrekord törlése !");
    d.fieldsTab = generalTab();
    d.otherTab = otherTab();
    // Neither a host nor picker targets are passed, as nothing is edited on this form; the details
    // are only shown before the deletion.
    d.extend = [](masterdata::RecordDeleteForm& form, const masterdata::FormPages& pages) {
        addDeviceDetails(&form, pages, false, nullptr);
    };
    d.shown = [](masterdata::RecordDeleteForm& form) { resetPhoto(&form); };
    return d;
}

// The add and modify definitions keep the address of the host, so it must outlive the forms
// created here.
void createRecordForms(ui::FormHost& host) {
    masterdata::createMember(host, addMember(&host));
    masterdata::createMember(host, modifyMember(&host));
    masterdata::createMember(host, deleteMember());
}

} // namespace devices
