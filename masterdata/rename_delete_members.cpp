/*
 * Describes the key rename dialogs and record delete forms of the master data as tables of
 * descriptors, and registers them with a form host. nameRename(), checkedRename() and
 * navigatorDelete() fill in what a group of members shares; makeRenameMembers() and
 * makeDeleteMembers() add the texts, tables and fields of each one. Both lists are built on first
 * use and stay constant afterwards. createRenameDialogs() and createDeleteForms() walk them and
 * hand each descriptor to the host under its instance name, so a new member needs only an entry in
 * its list.
 */
#include "masterdata/rename_delete_members.h"

#include "masterdata/form_names.h"

#include "ui/form_host.h"

namespace masterdata {

namespace {

using Kind = KeyRenameDialogDef::Kind;
using Field = DeleteFormField;
using FieldKind = DeleteFormField::Kind;

// Defaults for the rename dialogs, set by nameRename() and checkedRename(). The directory member
// replaces both with its own texts.
const char kSetHint[] = "Kiadói név módosításának végrehajtása !";
const char kUndoHint[] = "Módosított kiadói névadat elvetése !";

// Describes a dialog that changes a record's name, with one message for an empty name and one for
// a name already taken. The texts are read as UTF-8 because of their accented letters.
KeyRenameDialogDef nameRename(const char* instance, const char* caption, const char* table, const char* field,
                              int maxLength, const char* required, const char* duplicate,
                              const char* errorCaption) {
    KeyRenameDialogDef d;
    d.instance = QLatin1String(instance);
    d.caption = QString::fromUtf8(caption);
    d.table = table;
    d.kind = Kind::Name;
    // The column name serves as the index name too; for the manufacturers both are GYART.
    d.index = field;
    d.field = field;
    d.inputName = QStringLiteral("Edit1");
    d.inputLabel = QStringLiteral("Név");
    d.maxLength = maxLength;
    d.setHint = QString::fromUtf8(kSetHint);
    d.undoText = QStringLiteral("Elvet");
    d.undoHint = QString::fromUtf8(kUndoHint);
    d.requiredMessage = QString::fromUtf8(required);
    d.requiredCaption = QStringLiteral("Figyelem:");
    d.duplicateMessage = QString::fromUtf8(duplicate);
    d.duplicateCaption = QStringLiteral("Hiba történt:");
    d.errorCaption = QString::fromUtf8(errorCaption);
    return d;
}

// Describes a dialog for a supplier's number, where `kind` tells which one. Index, maximum length
// and the required and duplicate messages are not set here and keep the descriptor's defaults.
KeyRenameDialogDef checkedRename(const char* instance, const char* caption, Kind kind, const char* field,
                                 const char* control, const char* label) {
    KeyRenameDialogDef d;
    d.instance = QLatin1String(instance);
    d.caption = QString::fromUtf8(caption);
    // The table is fixed, so this function suits only fields of the supplier table.
    d.table = "tbl_T_Szall";
    d.kind = kind;
    d.field = field;
    d.inputName = QString::fromUtf8(control);
    d.inputLabel = QString::fromUtf8(label);
    d.setHint = QString::fromUtf8(kSetHint);
    d.undoText = QStringLiteral("Elvet");
    d.undoHint = QString::fromUtf8(kUndoHint);
    d.errorCaption = QStringLiteral("Szállító adat módosítás:");
    return d;
}

std::vector<KeyRenameDialogDef> makeRenameMembers() {
    std::vector<KeyRenameDialogDef> m;
    m.push_back(nameRename(form::ManufacturerRename, "Gyártó nevének módosítása:", "tbl_T_Gyarto", "GYART",
                           25, "Gyártó nevének megadása kötelező !!!",
                           "Már szerepel ilyen nevű gyártó az adatállományban !!!",
                           "Gyártó adat módosítás:"));
    m.push_back(nameRename(form::SupplierRename, "Szállító nevének módosítása:", "tbl_T_Szall", "SZALL", 25,
                           "Szállító nevének megadása kötelező !!!",
                           "Már szerepel ilyen nevű szállító az adatállományban !!!",
                           "Szállító adat módosítás:"));
    // The supplier table has three dialogs: one for the name above, and these two for ADOSZ and
    // BSZLA. Their control names differ, MaskEdit1 and MaskEdit2.
    m.push_back(checkedRename(form::SupplierTaxNumber, "Szállító adószámának módosítása:", Kind::TaxNumber,
                              "ADOSZ", "MaskEdit1", "Adószám"));
    m.push_back(checkedRename(form::SupplierBankAccount, "Szállító bankszámla számának módosítása:",
                              Kind::BankAccount, "BSZLA", "MaskEdit2", "Bankszámla szám"));

    KeyRenameDialogDef dir = nameRename(
        form::DirectoryRename, " Név módosítása:", "tbl_Cimtar", "NEV", 40, "Név megadása kötelező !!!",
        "Már szerepel ilyen nevű adat az adatbázisban !!!", "Címtár adat módosítás:");
    // These lines must follow nameRename(), which has already filled the same members with the
    // common texts.
    dir.setHint = QStringLiteral("Név módosítása a megadottra !");
    dir.undoText = QStringLiteral("Alaphelyzet");
    dir.undoHint = QStringLiteral("Megadott név elvetése !");
    dir.requiredCaption = QStringLiteral("Tárolási hiba:");
    dir.duplicateCaption = QStringLiteral("Tárolási hiba:");
    // Set for this member alone; the other four keep the descriptor's default.
    dir.rememberNewValue = true;
    m.push_back(std::move(dir));
    return m;
}

// The address and contact fields that manufacturers and suppliers share, after the name, the kind,
// the country and (for suppliers) the tax data.
void addAddressFields(std::vector<Field>& f) {
    // Appends to what the list already holds, so call it after the member's own fields are
    // assigned; an assignment afterwards would drop these. It uses the control names DBEdit2 to
    // DBEdit14 and DBMemo1, which is why its callers name their further edits from DBEdit15 on.
    f.push_back({"DBEdit2", "Külföldi cím", "KCIM"});
    f.push_back({"DBEdit3", "Ir. szám", "IRSZAM"});
    f.push_back({"DBEdit4", "Település", "TELEP"});
    f.push_back({"DBEdit5", "Utca", "UTCA"});
    f.push_back({"DBEdit6", "Ház szám", "HAZSZ"});
    f.push_back({"DBEdit7", "Telefon", "TEL"});
    f.push_back({"DBEdit8", "Fax", "FAX"});
    f.push_back({"DBEdit9", "E-mail", "EMAIL"});
    f.push_back({"DBEdit10", "Internet cím", "WWW"});
    f.push_back({"DBEdit11", "Ügyintéző", "UINT"});
    f.push_back({"DBEdit12", "Egyéb - A", "EA"});
    f.push_back({"DBEdit13", "Egyéb - B", "EB"});
    f.push_back({"DBEdit14", "Egyéb - C", "EC"});
    f.push_back({"DBMemo1", "Megjegyzések /Leírások/", "MEGJ", FieldKind::Memo});
}

// Sets up the part that the four delete forms share. The fields are left empty for the caller to
// fill.
RecordDeleteFormDef navigatorDelete(const char* instance, const char* caption, const char* table) {
    RecordDeleteFormDef d;
    d.instance = QLatin1String(instance);
    d.caption = QString::fromUtf8(caption);
    d.table = table;
    d.variant = RecordDeleteFormDef::Variant::Navigator;
    return d;
}

std::vector<RecordDeleteFormDef> makeDeleteMembers() {
    std::vector<RecordDeleteFormDef> m;

    RecordDeleteFormDef gyarto =
        navigatorDelete(form::ManufacturerDelete, "Gyártó adatok törlése:", "tbl_T_Gyarto");
    gyarto.fields = {{"DBEdit1", "Név", "GYART", FieldKind::Edit, true},
                     {"DBEdit15", "HW/SW gyárt.", "HWSW"},
                     {"DBLookupComboBox1", "Ország", "ORSZ", FieldKind::Lookup}};
    // Follows the assignment above, so the address block stands after name, HWSW and country in
    // the list.
    addAddressFields(gyarto.fields);
    // Of the four delete members only this one adds hints for Post and Cancel.
    gyarto.extraHints = {{ui::NavigatorBar::Post, QStringLiteral("Tárolás|Tárolás !")},
                         {ui::NavigatorBar::Cancel, QStringLiteral("Elvetés|Elvetés !")}};
    m.push_back(std::move(gyarto));

    RecordDeleteFormDef szall =
        navigatorDelete(form::SupplierDelete, "Szállító adatok törlése:", "tbl_T_Szall");
    // Adds DBEdit16 to DBEdit18 for the tax and bank data to the layout of the manufacturers.
    // ADOSZ and BSZLA are the same columns that the two checked rename dialogs change.
    szall.fields = {{"DBEdit1", "Név", "SZALL", FieldKind::Edit, true},
                    {"DBEdit15", "HHW/SW Sz.", "HWSW"},
                    {"DBLookupComboBox1", "Ország", "ORSZ", FieldKind::Lookup},
                    {"DBEdit16", "Adószám", "ADOSZ"},
                    {"DBEdit17", "EU - Adószám", "EUADOSZ"},
                    {"DBEdit18", "Bankszámla szám", "BSZLA"}};
    addAddressFields(szall.fields);
    m.push_back(std::move(szall));

    RecordDeleteFormDef felh =
        navigatorDelete(form::UserDelete, "Felhasználók adatainak törlése:", "tbl_T_Felhaszn");
    // Lists its own fields instead of calling addAddressFields(): the same control names stand for
    // other columns here. DBEdit3, for instance, is TEL, while in the shared block it is IRSZAM.
    felh.fields = {{"DBEdit1", "Név", "NEV", FieldKind::Edit, true},
                   {"DBEdit2", "Beosztás", "BEOSZT", FieldKind::Edit, true},
                   {"DBEdit3", "Telefon", "TEL"},
                   {"DBEdit4", "E-mail", "EMAIL"},
                   {"DBEdit5", "Egyéb - A", "EA"},
                   {"DBEdit6", "Egyéb - B", "EB"},
                   {"DBEdit7", "Egyéb - C", "EC"}};
    m.push_back(std::move(felh));

    RecordDeleteFormDef cimtar =
        navigatorDelete(form::DirectoryDelete, " Címtár adatok törlése:", "tbl_Cimtar");
    // Close to the shared address block but not the same: the postal code column is IRSZ instead
    // of IRSZAM, the memo is LEIRAS instead of MEGJ, and there is no DBEdit2. Changes to
    // addAddressFields() therefore do not reach this form and have to be repeated here where they
    // apply.
    cimtar.fields = {{"DBEdit1", "Név", "NEV", FieldKind::Edit, true},
                     {"DBLookupComboBox1", "Típus", "TIP", FieldKind::Lookup},
                     {"DBEdit3", "Ir. szám", "IRSZ"},
                     {"DBEdit4", "Település", "TELEP"},
                     {"DBEdit5", "Utca", "UTCA"},
                     {"DBEdit6", "Ház szám", "HAZSZ"},
                     {"DBEdit7", "Telefon", "TEL"},
                     {"DBEdit8", "Fax", "FAX"},
                     {"DBEdit9", "E-mail", "EMAIL"},
                     {"DBEdit10", "Internet", "WWW"},
                     {"DBEdit11", "Egyéb - A", "EA"},
                     {"DBEdit12", "Egyéb - B", "EB"},
                     {"DBEdit13", "Egyéb - C", "EC"},
                     {"DBMemo1", "Leírás", "LEIRAS", FieldKind::Memo}};
    m.push_back(std::move(cimtar));
    return m;
}

} // namespace

// The list is built in the first call and lives until the program ends, so callers may keep
// references to its elements.
const std::vector<KeyRenameDialogDef>& keyRenameMembers() {
    static const std::vector<KeyRenameDialogDef> members = makeRenameMembers();
    return members;
}

// Built once and kept in the same way as the rename list. The order of the entries is the order in
// which createDeleteForms() registers the forms.
const std::vector<RecordDeleteFormDef>& recordDeleteMembers() {
    static const std::vector<RecordDeleteFormDef> members = makeDeleteMembers();
    return members;
}

void createRenameDialogs(ui::FormHost& host) {
    // The descriptor is passed as a constant element, not moved as in createMember(), so the
    // shared list stays whole for later callers.
    for (const KeyRenameDialogDef& d : keyRenameMembers())
        host.createLater<KeyRenameDialog>(d.instance, d);
}

void createDeleteForms(ui::FormHost& host) {
    // As above, the list keeps its descriptors; each form is registered under its own `instance`
    // name.
    for (const RecordDeleteFormDef& d : recordDeleteMembers())
        host.createLater<RecordDeleteForm>(d.instance, d);
}

} // namespace masterdata
