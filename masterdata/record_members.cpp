/*
 * Builds the descriptors from which the add and modify forms of manufacturers, suppliers, users
 * and directory entries are made. Small helpers make single inputs, shared lists supply the
 * address part that manufacturers and suppliers have in common, and one function per form puts
 * these together with its messages, buttons and postal-code wiring. The two create functions at
 * the end gather the finished descriptors and move each into the form host under its instance
 * name. Controls are tied together by object name alone, so a name used in a required list, a
 * button or a postal setting must match an input of the same form.
 */
#include "masterdata/record_members.h"

#include "masterdata/form_names.h"
#include "masterdata/postal_code.h"

#include "ui/error_handler.h"
#include "ui/form_host.h"
#include "ui/hints.h"
#include "ui/services.h"

#include "dbase/error.h"
#include "dbase/table.h"

#include <QComboBox>
#include <QDialog>
#include <QFocusEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

namespace masterdata {

namespace {

using Kind = AddInput::Kind;
using MKind = ModifyInput::Kind;
using Nav = ui::NavigatorBar;

// These constants are built at program start, and the order between source files is not fixed, so
// the member functions must not be called from another file's static initialiser.
const QString kAttention = QStringLiteral("Figyelem:");
const QString kErrorCaption = QStringLiteral("Hiba történt:");
// The longest item, "HW/SW", has 5 characters, which is the length the add forms pass to combo()
// for the HWSW field. A longer item needs that limit raised too.
const QStringList kHwSw = {QStringLiteral("HW"), QStringLiteral("SW"), QStringLiteral("HW/SW")};
// Component name and column of the list, not of the edited record: a manufacturer's ORSZ field
// picks from the MEGNEV column of tbl_Orsz.
const LookupSource kCountries{"tbl_Orsz", "MEGNEV"};
const LookupSource kDirectoryTypes{"tbl_T_Ctip", "CIMTTIP"};

// Starts as a plain edit, so name, label, field and length are set in one place, then switches the
// kind and adds the choices. lookup() and masked() work the same way.
AddInput combo(const char* name, const char* label, const char* field, int maxLength, QStringList items) {
    AddInput in = addEdit(name, label, field, maxLength);
    in.kind = Kind::Combo;
    in.items = std::move(items);
    return in;
}

AddInput lookup(const char* name, const char* label, const char* field, LookupSource source) {
    AddInput in = addEdit(name, label, field, 0);
    in.kind = Kind::Lookup;
    in.lookup = std::move(source);
    return in;
}

// No length is given (0), as the mask fixes the shape: "99999999-9-99" has 8 + 1 + 2 = 11 digit
// places. The store mode is set here for all masked inputs, so a change reaches both the tax
// number and the bank account.
AddInput masked(const char* name, const char* label, const char* field, const char* mask, InputCheck check) {
    AddInput in = addEdit(name, label, field, 0);
    in.kind = Kind::MaskEdit;
    in.mask = QString::fromUtf8(mask);
    in.maskStore = MaskStore::EmptyWhenBlank;
    in.check = std::move(check);
    return in;
}

// The address and contact inputs that manufacturers and suppliers share, Edit4 to Memo1.
std::vector<AddInput> partnerAddressInputs() {
    // Takes the names Edit4 to Edit15 and Memo1, so a form using this list must keep its own
    // inputs off them. The supplier form's foreign address is Edit16 for that matter, while the
    // manufacturer's is Edit3.
    return {
        addEdit("Edit4", "Ir. szám", "IRSZAM", 4),
        addEdit("Edit5", "Település", "TELEP", 38),
        addEdit("Edit6", "Utca", "UTCA", 20),
        addEdit("Edit7", "Ház szám", "HAZSZ", 10),
        addEdit("Edit8", "Telefon", "TEL", 18),
        addEdit("Edit9", "Fax", "FAX", 18),
        addEdit("Edit10", "E-mail", "EMAIL", 25),
        addEdit("Edit11", "Internet cím", "WWW", 35),
        addEdit("Edit12", "Ügyintéző", "UINT", 25),
        addEdit("Edit13", "Egyéb - A", "EA", 20),
        addEdit("Edit14", "Egyéb - B", "EB", 20),
        addEdit("Edit15", "Egyéb - C", "EC", 20),
        addMemo("Memo1", "Megjegyzések /Leírások/", "MEGJ"),
    };
}

// Postal code, town, phone and fax, by the names given in partnerAddressInputs(). Renumbering an
// input there means changing it here as well, since the compiler can't notice a mismatch.
const PostalInputs kPartnerPostal{QStringLiteral("Edit4"), QStringLiteral("Edit5"), QStringLiteral("Edit8"),
                                  QStringLiteral("Edit9")};

// Base of the other modify inputs: editable and not required until a caller changes that. Unlike
// the add inputs, no text length is passed.
ModifyInput bound(const char* name, const char* label, const char* field, MKind kind = MKind::Edit) {
    ModifyInput in;
    in.name = QString::fromUtf8(name);
    in.label = QString::fromUtf8(label);
    in.field = field;
    in.kind = kind;
    return in;
}

// For a name that is changed through a rename dialog: the control shows it with the required mark
// but takes no typing. The form has to offer a button that opens the dialog, or the name can't be
// changed there.
ModifyInput key(const char* name, const char* label, const char* field) {
    ModifyInput in = bound(name, label, field);
    in.readOnly = true;
    in.required = true;
    return in;
}

// Takes its input by value and hands back the altered copy, so it can wrap a bound() call inside
// an initializer list. Unlike key(), it leaves `required` alone.
ModifyInput readOnly(ModifyInput in) {
    in.readOnly = true;
    return in;
}

ModifyInput boundLookup(const char* name, const char* label, const char* field, LookupSource source) {
    ModifyInput in = bound(name, label, field, MKind::Lookup);
    in.lookup = std::move(source);
    return in;
}

// Bound address and contact controls of manufacturers and suppliers, KCIM to MEGJ.
std::vector<ModifyInput> partnerAddressControls() {
    // Uses DBEdit2 to DBEdit14 and DBMemo1; the forms' own controls are DBEdit1 and DBEdit15
    // upwards. KCIM is included here, while on the add side each form adds it itself.
    return {
        bound("DBEdit2", "Külföldi cím", "KCIM"),
        bound("DBEdit3", "Ir. szám", "IRSZAM"),
        bound("DBEdit4", "Település", "TELEP"),
        bound("DBEdit5", "Utca", "UTCA"),
        bound("DBEdit6", "Ház szám", "HAZSZ"),
        bound("DBEdit7", "Telefon", "TEL"),
        bound("DBEdit8", "Fax", "FAX"),
        bound("DBEdit9", "E-mail", "EMAIL"),
        bound("DBEdit10", "Internet cím", "WWW"),
        bound("DBEdit11", "Ügyintéző", "UINT"),
        bound("DBEdit12", "Egyéb - A", "EA"),
        bound("DBEdit13", "Egyéb - B", "EB"),
        bound("DBEdit14", "Egyéb - C", "EC"),
        bound("DBMemo1", "Megjegyzések /Leírások/", "MEGJ", MKind::Memo),
    };
}

FormButton speedButton(const char* name, const char* caption, const char* hint, const char* opens,
                       const char* beside) {
    // Filled by position from five strings of the same type, so two swapped arguments would still
    // compile. `opens` is the instance name of a form and `beside` the object name of a control on
    // this one.
    return {QString::fromUtf8(name), QString::fromUtf8(caption), QString::fromUtf8(hint),
            QString::fromUtf8(opens), QString::fromUtf8(beside)};
}

// Neither Insert nor Delete is listed: adding and deleting records have forms of their own.
const std::vector<Nav::Button> kNavigatorPostButtons = {Nav::First, Nav::Prior, Nav::Next,
                                                        Nav::Last,  Nav::Post,  Nav::Cancel};

// A member's instance name (its class name follows from it), window caption and data-module table.
template <class Descriptor> Descriptor member(const char* formName, const char* caption, std::string table) {
    // Works for any descriptor with formName, caption and table; the rest keeps the descriptor's
    // defaults until the caller fills it in.
    Descriptor d;
    d.formName = QString::fromLatin1(formName);
    d.caption = QString::fromUtf8(caption);
    d.table = std::move(table);
    return d;
}

// What the manufacturer and supplier add forms share after their own inputs: the address inputs,
// the name required, a name already stored refused, the postal-code completion.
void addPartnerParts(RecordAddFormDef& d, std::string nameIndex, const char* requiredMessage,
                     const char* duplicateMessage, const char* searchErrorCaption) {
    // Appends to what is already there, so the caller must assign d.inputs before this call;
    // assigning it afterwards would drop the address inputs. The temporary list lives until the
    // loop ends, which is why its elements can be moved out.
    for (AddInput& in : partnerAddressInputs())
        d.inputs.push_back(std::move(in));
    // Replaces the whole required list and counts on the caller's name input being called "Edit1".
    // A form with further required inputs must add them after this call.
    d.required = {{QStringLiteral("Edit1"), QString::fromUtf8(requiredMessage), kAttention}};
    d.nameIndex = std::move(nameIndex);
    d.duplicateMessage = QString::fromUtf8(duplicateMessage);
    d.duplicateCaption = kErrorCaption;
    d.searchErrorCaption = QString::fromUtf8(searchErrorCaption);
    d.postal = kPartnerPostal;
}

// A modify form whose navigator posts and cancels, with the standard hints.
RecordModifyFormDef navigatorPostMember(const char* formName, const char* caption, std::string table) {
    auto d = member<RecordModifyFormDef>(formName, caption, std::move(table));
    d.variant = ModifyVariant::NavigatorPost;
    d.navigatorButtons = kNavigatorPostButtons;
    // Each descriptor gets its own copy of the map, so a member may reword a hint without touching
    // the other forms.
    d.navigatorHints = standardModifyHints();
    return d;
}

} // namespace

// --- Members ------------------------------------------------------------------------------------

RecordAddFormDef manufacturerAddForm() {
    // Ends up with 17 inputs: the 4 listed here, then the 13 shared address inputs, in that order.
    auto d = member<RecordAddFormDef>(form::ManufacturerAdd, "Gyártó adatok felvétele:", "tbl_T_Gyarto");
    d.inputs = {
        addEdit("Edit1", "Név", "GYART", 25),
        combo("ComboBox1", "HW/SW gy.", "HWSW", 5, kHwSw),
        lookup("DBLookupComboBox1", "Ország", "ORSZ", kCountries),
        addEdit("Edit3", "Külföldi cím", "KCIM", 50),
    };
    addPartnerParts(d, "GYART", "Gyártó nevének megadása kötelező !!!",
                    "Már szerepel ilyen nevű gyártó az adatbázisban !!!", "Gyártó adatok keresése:");
    return d;
}

RecordAddFormDef supplierAddForm() {
    auto d = member<RecordAddFormDef>(form::SupplierAdd, "Szállító adatok felvétele:", "tbl_T_Szall");
    // Each check carries its function together with the message and caption for a failure, so the
    // form needs no knowledge of tax numbers or bank accounts.
    const InputCheck taxNumber{&checkTaxNumber, QString::fromUtf8(kTaxNumberInvalid),
                               QString::fromUtf8(kCheckFailedCaption)};
    const InputCheck bankAccount{&checkBankAccount, QString::fromUtf8(kBankAccountInvalid),
                                 QString::fromUtf8(kCheckFailedCaption)};
    // The 7 inputs here and the 13 shared ones make 20. Edit16 comes before Edit4 in the list, so
    // the numbers in the names don't give the order.
    d.inputs = {
        addEdit("Edit1", "Név", "SZALL", 25),
        combo("ComboBox1", "HW/SW sz.", "HWSW", 5, kHwSw),
        lookup("DBLookupComboBox1", "Ország", "ORSZ", kCountries),
        masked("MaskEdit1", "Adószám", "ADOSZ", "99999999-9-99", taxNumber),
        addEdit("Edit2", "EU - Adószám", "EUADOSZ", 20),
        masked("MaskEdit2", "Bankszámla szám", "BSZLA", "99999999-99999999-99999999", bankAccount),
        addEdit("Edit16", "Külföldi cím", "KCIM", 50),
    };
    addPartnerParts(d, "SZALL", "Szállító nevének megadása kötelező !!!",
                    "Már szerepel ilyen nevű szállító az adatbázisban !!!", "Szállító adatok keresése:");
    return d;
}

// Edit4 to Edit7 mean other fields here than on the partner forms (Edit4 is the e-mail, not the
// postal code), so kPartnerPostal must not be used; no postal completion is set.
RecordAddFormDef userAddForm() {
    auto d = member<RecordAddFormDef>(form::UserAdd, "Felhasználók adatainak felvétele:", "tbl_T_Felhaszn");
    d.inputs = {
        addEdit("Edit1", "Név", "NEV", 25),      addEdit("Edit2", "Beosztás", "BEOSZT", 25),
        addEdit("Edit3", "Telefon", "TEL", 15),  addEdit("Edit4", "E-mail", "EMAIL", 25),
        addEdit("Edit5", "Egyéb - A", "EA", 25), addEdit("Edit6", "Egyéb - B", "EB", 25),
        addEdit("Edit7", "Egyéb - C", "EC", 25),
    };
    d.required = {
        {QStringLiteral("Edit1"), QStringLiteral("A felhasználó nevének megadása kötelező !!!"), kAttention},
        {QStringLiteral("Edit2"), QStringLiteral("A felhasználó beosztásának megadása kötelező !!!"),
         kAttention},
    };
    // No name index: two users may have the same name.
    return d;
}

RecordAddFormDef directoryAddForm() {
    auto d = member<RecordAddFormDef>(form::DirectoryAdd, "Címtár adatok felvétele:", "tbl_Cimtar");
    d.inputs = {
        addEdit("Edit1", "Név", "NEV", 40),
        lookup("DBLookupComboBox1", "Típus", "TIP", kDirectoryTypes),
        addEdit("Edit2", "Ir. szám", "IRSZ", 4),
        addEdit("Edit3", "Település", "TELEP", 40),
        addEdit("Edit4", "Utca", "UTCA", 25),
        addEdit("Edit5", "Ház szám", "HAZSZ", 10),
        addEdit("Edit6", "Telefon", "TEL", 15),
        addEdit("Edit7", "Fax", "FAX", 15),
        addEdit("Edit8", "E-mail", "EMAIL", 30),
        addEdit("Edit9", "Internet", "WWW", 40),
        addEdit("Edit10", "Egyéb - A", "EA", 20),
        addEdit("Edit11", "Egyéb - B", "EB", 20),
        addEdit("Edit12", "Egyéb - C", "EC", 20),
        addMemo("Memo1", "Leírás", "LEIRAS"),
    };
    // The messages use the form's own caption as their title, not the shared kAttention and
    // kErrorCaption. d.caption is already filled by member() at this point.
    d.required = {{QStringLiteral("Edit1"), QStringLiteral("Név megadása kötelező !!!"), d.caption}};
    d.nameIndex = "NEV";
    d.duplicateMessage = QStringLiteral("Már szerepel ilyen nevű címtár adat az adatbázisban !!!");
    d.duplicateCaption = d.caption;
    d.searchErrorCaption = QStringLiteral("Címtár adatok keresése:");
    // Same four roles as kPartnerPostal under this form's numbering: Edit2 is the postal code,
    // Edit3 the town, Edit6 the phone and Edit7 the fax.
    d.postal = PostalInputs{QStringLiteral("Edit2"), QStringLiteral("Edit3"), QStringLiteral("Edit6"),
                            QStringLiteral("Edit7")};
    d.buttons = {speedButton("SpeedButton1", "K", "Karbantartás|Címtár típusok karbantartása !",
                             form::DirectoryTypes, "DBLookupComboBox1")};
    // The other three add members leave both reset settings at the descriptor's defaults.
    d.resetCaption = QStringLiteral("Alaphelyzet");
    d.resetRefreshesCount = false;
    return d;
}

// Builds new descriptors at each call, so the caller owns them and may move them away. A new add
// form must be listed here to be created by createRecordAddForms().
std::vector<RecordAddFormDef> recordAddMembers() {
    return {manufacturerAddForm(), supplierAddForm(), userAddForm(), directoryAddForm()};
}

// Returned by value as a starting set: the directory form rewords Post, and the user form drops
// Post and rewords Cancel.
std::map<Nav::Button, QString> standardModifyHints() {
    return {
        {Nav::First, QStringLiteral("Első rekord|Első rekord !")},
        {Nav::Prior, QStringLiteral("Előző rekord|Előző rekord !")},
        {Nav::Next, QStringLiteral("Következő rekord|Következő rekord !")},
        {Nav::Last, QStringLiteral("Utolsó rekord|Utolsó rekord !")},
        {Nav::Post, QStringLiteral("Tárolás|Tárolás !")},
        {Nav::Cancel, QStringLiteral("Elvetés|Elvetés !")},
    };
}

RecordModifyFormDef manufacturerModifyForm() {
    auto d = navigatorPostMember(form::ManufacturerModify, "Gyártó adatok módosítása:", "tbl_T_Gyarto");
    d.inputs = {
        key("DBEdit1", "Név", "GYART"),
        bound("DBEdit15", "HW/SW gyárt.", "HWSW"),
        boundLookup("DBLookupComboBox1", "Ország", "ORSZ", kCountries),
    };
    // Appended after the 3 controls above, giving 17 in all; the assignment to d.inputs therefore
    // has to stay before the loop.
    for (ModifyInput& in : partnerAddressControls())
        d.inputs.push_back(std::move(in));
    d.buttons = {speedButton("SpeedButton1", "N", "Név módosítása|Gyártó nevének módosítása !",
                             form::ManufacturerRename, "DBEdit1")};
    // Names the two controls and, separately, the fields they are bound to. All four must agree
    // with partnerAddressControls(), where DBEdit3 is IRSZAM and DBEdit4 is TELEP.
    d.postal = PostalFields{QStringLiteral("DBEdit3"), QStringLiteral("DBEdit4"), "IRSZAM", "TELEP"};
    return d;
}

RecordModifyFormDef supplierModifyForm() {
    auto d = navigatorPostMember(form::SupplierModify, "Szállító adatok módosítása:", "tbl_T_Szall");
    // Name, tax number and bank account change only through their dialogs ("N", "A", "B").
    d.inputs = {
        key("DBEdit1", "Név", "SZALL"),
        bound("DBEdit15", "HW/SW száll.", "HWSW"),
        boundLookup("DBLookupComboBox1", "Ország", "ORSZ", kCountries),
        readOnly(bound("DBEdit16", "Adószám", "ADOSZ")),
        bound("DBEdit17", "EU - Adószám", "EUADOSZ"),
        readOnly(bound("DBEdit18", "Bankszámla szám", "BSZLA")),
    };
    for (ModifyInput& in : partnerAddressControls())
        d.inputs.push_back(std::move(in));
    // One button for each of the three read-only controls: DBEdit1, DBEdit16 and DBEdit18.
    // Dropping a button leaves its value with no way to be changed from this form.
    d.buttons = {
        speedButton("SpeedButton1", "N", "Név módosítása|Szállító nevének módosítása !", form::SupplierRename,
                    "DBEdit1"),
        speedButton("SpeedButton2", "A", "Adószám módosítása|Szállító adószámának módosítása !",
                    form::SupplierTaxNumber, "DBEdit16"),
        speedButton("SpeedButton3", "B",
                    "Bankszámla szám módosítása|Szállító bankszámla számának módosítása !",
                    form::SupplierBankAccount, "DBEdit18"),
    };
    // No postal-code completion here.
    return d;
}

RecordModifyFormDef directoryModifyForm() {
    // Doesn't use partnerAddressControls(): this table calls the postal code IRSZ, not IRSZAM, and
    // its list has neither KCIM nor UINT.
    auto d = navigatorPostMember(form::DirectoryModify, "Címtár adatok módosítása:", "tbl_Cimtar");
    d.inputs = {
        key("DBEdit1", "Név", "NEV"),
        boundLookup("DBLookupComboBox1", "Típus", "TIP", kDirectoryTypes),
        bound("DBEdit3", "Ir. szám", "IRSZ"),
        bound("DBEdit4", "Település", "TELEP"),
        bound("DBEdit5", "Utca", "UTCA"),
        bound("DBEdit6", "Ház szám", "HAZSZ"),
        bound("DBEdit7", "Telefon", "TEL"),
        bound("DBEdit8", "Fax", "FAX"),
        bound("DBEdit9", "E-mail", "EMAIL"),
        bound("DBEdit10", "Internet", "WWW"),
        bound("DBEdit11", "Egyéb - A", "EA"),
        bound("DBEdit12", "Egyéb - B", "EB"),
        bound("DBEdit13", "Egyéb - C", "EC"),
        bound("DBMemo1", "Leírás", "LEIRAS", MKind::Memo),
    };
    // Overwrites the standard text in this form's copy of the hints; the other five stay as they
    // are.
    d.navigatorHints[Nav::Post] = QStringLiteral("Rekord tárolása|Rekord tárolása !");
    d.buttons = {
        speedButton("SpeedButton1", "N", "Név módosítása|Név módosítása !", form::DirectoryRename, "DBEdit1"),
        speedButton("SpeedButton2", "K", "Karbantartás|Címtár típusok karbantartása !", form::DirectoryTypes,
                    "DBLookupComboBox1"),
    };
    d.postal = PostalFields{QStringLiteral("DBEdit3"), QStringLiteral("DBEdit4"), "IRSZ", "TELEP"};
    return d;
}

RecordModifyFormDef userModifyForm() {
    // Starts from member() and not navigatorPostMember(), because this form has a different
    // variant and no Post button.
    auto d =
        member<RecordModifyFormDef>(form::UserModify, "Felhasználók adatainak módosítása:", "tbl_T_Felhaszn");
    d.variant = ModifyVariant::ModifyButton;
    // Made with bound() and not key(), so the name can be edited in place; this form offers no
    // rename button.
    ModifyInput name = bound("DBEdit1", "Név", "NEV");
    name.required = true;
    ModifyInput position = bound("DBEdit2", "Beosztás", "BEOSZT");
    position.required = true;
    d.inputs = {
        name,
        position,
        bound("DBEdit3", "Telefon", "TEL"),
        bound("DBEdit4", "E-mail", "EMAIL"),
        bound("DBEdit5", "Egyéb - A", "EA"),
        bound("DBEdit6", "Egyéb - B", "EB"),
        bound("DBEdit7", "Egyéb - C", "EC"),
    };
    d.navigatorButtons = {Nav::First, Nav::Prior, Nav::Next, Nav::Last, Nav::Cancel};
    d.navigatorHints = standardModifyHints();
    // Post is not among the buttons above, so its hint is taken out of the copied set as well.
    d.navigatorHints.erase(Nav::Post);
    d.navigatorHints[Nav::Cancel] = QStringLiteral("Elvet|Elvet !");
    // Kept apart from the `required` flags set on the two inputs. When a field becomes required or
    // stops being so, change the flag, this list and the message together.
    d.requiredFields = {"NEV", "BEOSZT"};
    d.requiredMessage = QStringLiteral("A Név és a Beosztás megadása kötelező !!!");
    return d;
}

std::vector<RecordModifyFormDef> recordModifyMembers() {
    return {manufacturerModifyForm(), supplierModifyForm(), directoryModifyForm(), userModifyForm()};
}

void createRecordAddForms(ui::FormHost& host) {
    for (RecordAddFormDef& d : recordAddMembers()) {
        // The name is copied first because d is moved from in the next call, and reading
        // d.formName after that could give an empty string. The list itself is a temporary that
        // lasts for the whole loop, so its elements can be given away.
        const QString name = d.formName;
        host.createLater<RecordAddForm>(name, std::move(d));
    }
}

void createRecordModifyForms(ui::FormHost& host) {
    // Same hand-over as for the add forms: each descriptor is moved into the host, and nothing
    // here keeps a copy.
    for (RecordModifyFormDef& d : recordModifyMembers()) {
        const QString name = d.formName;
        host.createLater<RecordModifyForm>(name, std::move(d));
    }
}

} // namespace masterdata
