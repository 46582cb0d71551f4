// The element record's controls, and the parts every element form shares.
#include "elements/element_fields.h"

#include "devices/characteristic_picker.h"
#include "devices/device_parts.h"
#include "devices/photo_box.h"
#include "devices/photo_popup.h"

#include "masterdata/browse_form.h"
#include "masterdata/form_parts.h"
#include "masterdata/record_delete_form.h"
#include "masterdata/record_modify_form.h"
#include "masterdata/record_parts.h"
#include "masterdata/tables.h"

#include "dbase/codepage.h"
#include "dbase/collation.h"
#include "dbase/table.h"
#include "ui/db_grid.h"
#include "ui/hints.h"

#include <QBoxLayout>

#include <memory>
#include <optional>

namespace elements {

namespace {

// The characteristic picker of the element forms: on the modify form its rows carry the element's name.
devices::CharacteristicPicker characteristicPicker(CharacteristicTarget target) {
    // Everything up to the staging test holds for both targets: the control names, the hints and
    // the list of characteristic types. The targets differ in the table written to and in the
    // owner.
    devices::CharacteristicPicker p;
    p.grid = "DBGrid1";
    p.removeItem = "rls1";
    p.gridHint = QStringLiteral("Jobb klikk: Törlés|Jobb klikk: Jellemző törlése !");
    p.removeHint = QStringLiteral("Jellemző törlése !");
    p.typeTable = "tbl_T_Heljtip";
    p.typeField = "HELJTIP";
    // While an element is being added it has no name to tie rows to, so the staging picker is
    // returned without an owner.
    if (target == CharacteristicTarget::Staging) {
        p.table = "tbl_Hardver_elem_tet_tmp";
        return p;
    }
    p.table = "tbl_Hardver_elem_tet";
    // The current element is looked up when the owner is asked for, not when the picker is built,
    // so moving to another element is taken into account. A closed table or one without a current
    // record gives no owner.
    p.owner = []() -> std::optional<devices::RowOwner> {
        dbase::Table& elements = masterdata::dataModuleTable(masterdata::table::tbl_Hardver_elem);
        if (!elements.active() || elements.recNo() == 0) return std::nullopt;
        // The name is captured by value, so the stored row keeps it even if the element table
        // moves before the function runs. An empty name leaves MEGNEV of the row unwritten.
        return devices::RowOwner([name = elements.asString("MEGNEV")](dbase::Table& rows) {
            if (!name.empty()) rows.setString("MEGNEV", name);
        });
    };
    return p;
}

// A cursor of its own over the whole file of a shared table: no master link, no filter.
std::unique_ptr<dbase::Table> wholeFile(dbase::Table& shared) {
    std::unique_ptr<dbase::Table> own = dbase::Table::cursorOf(shared);
    // Counting and renaming must also reach the rows that a link or filter on a form's view would
    // hide.
    own->setMasterSource(nullptr);
    own->setFiltered(false);
    return own;
}

// Both names arrive as UTF-8 and are converted to code page 1250 first, so they are compared by
// the collation's rules and not as UTF-8 bytes.
bool sameKey(const std::string& a, const QString& name) {
    return dbase::compareText(dbase::utf8ToCp1250(a), dbase::utf8ToCp1250(name.toStdString())) == 0;
}

} // namespace

const std::vector<ElementField>& elementFields() {
    // Each row gives control, label and field, then the lookup table and its field where there is
    // one; the true in sixth place marks a read-only field. The lookup field may be named
    // differently from the element's own: GYARTO is chosen from GYART of tbl_T_Gyarto.
    static const std::vector<ElementField> fields = {
        {"DBEdit1", "Megnevezés", "MEGNEV", nullptr, nullptr, true},
        {"DBLookupComboBox1", "Elem típus", "ELEMTIP", "tbl_T_Elemtip", "ELEMTIP"},
        {"DBLookupComboBox2", "Gyártó", "GYARTO", "tbl_T_Gyarto", "GYART"},
        {"DBEdit2", "Gyári szám", "GYARISZ"},
        {"DBEdit3", "Gyártás éve", "GYARTEV", nullptr, nullptr, false, 4},
        {"DBEdit4", "Utolsó beszerzési ár", "BAR", nullptr, nullptr, true},
        {"DBEdit5", "Aktuális készlet", "AKTK", nullptr, nullptr, true},
        {"DBEdit6", "Készl. ért. ut. besz.-i áron", "KERT", nullptr, nullptr, true},
        {"DBEdit7", "Készl. ért. sz. dátuma", "KERTDAT", nullptr, nullptr, true},
        {"DBEdit8", "Utolsó raktári. tétel szám", "RTTSZ", nullptr, nullptr, true},
        {"DBMemo1", "Leírás", "LEIRAS"},
    };
    return fields;
}

std::vector<masterdata::BrowseField> browseFields() {
    std::vector<masterdata::BrowseField> out = masterdata::browseFieldsOf(elementFields());
    // Changes the label in the browse form's copy only; the delete and modify forms still take
    // theirs from the shared table.
    for (masterdata::BrowseField& b : out)
        if (b.field == "RTTSZ") b.label = QStringLiteral("Utolsó raktári tétel szám");
    return out;
}

std::vector<masterdata::DeleteFormField> deleteFields() {
    return masterdata::deleteFieldsOf(elementFields());
}

std::vector<masterdata::ModifyInput> modifyInputs() {
    return masterdata::modifyInputsOf(elementFields(), {"MEGNEV", "ELEMTIP"});
}

QString generalTab() {
    return QStringLiteral("Általános adatok");
}

QString photoTab() {
    return QStringLiteral("Fotó");
}

void addCharacteristicPicker(QWidget* form, QBoxLayout& layout, CharacteristicTarget target) {
    devices::addCharacteristicPicker(form, layout, characteristicPicker(target));
}

void resetCharacteristicPicker(QWidget* form) {
    // Passing Staging is fine for either kind of form, since both targets name the same controls
    // and the same type list.
    devices::resetCharacteristicPicker(form, characteristicPicker(CharacteristicTarget::Staging));
}

void addCharacteristicGrid(QWidget* form, QBoxLayout& layout, const char* objectName) {
    devices::addDetailGrid(form, layout, objectName, QStringLiteral("Egyéb jellemzők"),
                           "tbl_Hardver_elem_tet", devices::characteristicColumns());
}

void addPhoto(QWidget* form, QBoxLayout& layout, bool bound, bool fullPopup, ui::FormHost* host) {
    auto* photo = new devices::PhotoBox(form);
    // Unbound, the box shows nothing from the table and does not follow the current element.
    if (bound) photo->bind(masterdata::dataModuleTable(masterdata::table::tbl_Hardver_elem), "FOTO");
    photo->setToolTip(QStringLiteral("Használja a jobb egérgombot"));
    ui::setHint(photo, QStringLiteral("Használja a jobb egérgombot|Használja a jobb egérgombot !"));
    // No pointer to the popup is kept; resetPhoto finds it again through the form's children, so
    // it has to stay in the form's object tree. That search returns one popup, which suits one
    // photo per form.
    new devices::PhotoPopup(
        photo, fullPopup ? devices::PhotoPopup::Kind::Full : devices::PhotoPopup::Kind::SwitchesOnly, host);
    layout.addWidget(photo, 1);
}

void resetPhoto(QWidget* form) {
    if (auto* popup = form->findChild<devices::PhotoPopup*>()) popup->reset();
}

std::uint32_t movementItemsOf(dbase::Table& movements, const QString& name) {
    if (!movements.active())
        dbase::raise(dbase::ErrorCode::InvalidHndl, movements.fileName() + ": table is not open");
    const std::unique_ptr<dbase::Table> own = wholeFile(movements);
    // In this index equal names stand next to each other, which lets the count below start at the
    // first match and stop at the first different name. With A, B, B, B, C and the name B, findKey
    // lands on the first B, three rows are counted and C ends the loop.
    own->setIndexName("MEGN");
    const std::string key = name.toStdString();
    if (!own->findKey(dbase::KeyValue(key))) return 0;
    std::uint32_t n = 0;
    for (; !own->eof() && sameKey(own->asString("MEGN"), name); own->next())
        ++n;
    return n;
}

// The stock is tested first, so the movement table is read, and has to be open, only when AKTK is
// 0. Without a current element the answer is false; a stock of 0 with one movement item gives
// true.
bool hasMovementsOrStock(dbase::Table& elements, dbase::Table& movements) {
    if (!elements.active() || elements.recNo() == 0) return false;
    if (elements.asFloat("AKTK") != 0) return true;
    return movementItemsOf(movements, QString::fromStdString(elements.asString("MEGNEV"))) > 0;
}

// Reads the table from first row to last, so the field needs no index. The numbers it returns are
// meant for renameRows, which goes straight to those records and so isn't disturbed by names
// changing on the way.
std::vector<std::uint32_t> rowsNaming(dbase::Table& table, const std::string& field, const QString& name) {
    const std::unique_ptr<dbase::Table> own = wholeFile(table);
    own->setIndexName("");
    std::vector<std::uint32_t> rows;
    for (own->first(); !own->eof(); own->next())
        if (sameKey(own->asString(field), name)) rows.push_back(own->recNo());
    return rows;
}

void renameRows(dbase::Table& table, const std::string& field, const std::vector<std::uint32_t>& rows,
                const QString& name) {
    if (rows.empty()) return;
    const std::unique_ptr<dbase::Table> own = wholeFile(table);
    own->setIndexName("");
    for (std::uint32_t r : rows) {
        // A record that can no longer be reached stops the run with an error. Each row is posted
        // by itself, so with rows 3, 8 and 9 and 8 gone, row 3 already has the new name and 9
        // keeps the old one.
        if (!own->gotoRecNo(r)) dbase::raise(dbase::ErrorCode::NoCurrRec, table.fileName() + ": row is gone");
        own->edit();
        own->setString(field, name.toStdString());
        own->post();
    }
}

} // namespace elements
