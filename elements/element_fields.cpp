// The element record's controls, and the parts every element form shares.
#include "elements/element_fields.h"

#include "devices/device_parts.h"
#include "devices/photo_box.h"
#include "devices/photo_popup.h"

#include "masterdata/browse_form.h"
#include "masterdata/form_parts.h"
#include "masterdata/record_delete_form.h"
#include "masterdata/record_modify_form.h"
#include "masterdata/record_parts.h"

#include "dbase/codepage.h"
#include "dbase/collation.h"
#include "dbase/table.h"
#include "ui/db_grid.h"
#include "ui/error_handler.h"
#include "ui/field_binding.h"
#include "ui/hints.h"
#include "ui/services.h"
#include "ui/table_events.h"

#include <QAction>
#include <QBoxLayout>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

#include <memory>

namespace elements {

namespace {

const QString kWarning = QStringLiteral("Figyelem:");

const char* targetTable(CharacteristicTarget target) {
    return target == CharacteristicTarget::Staging ? "tbl_Hardver_elem_tet_tmp" : "tbl_Hardver_elem_tet";
}

// A cursor of its own over the whole file of a shared table: no master link, no filter.
std::unique_ptr<dbase::Table> wholeFile(dbase::Table& shared) {
    std::unique_ptr<dbase::Table> own = dbase::Table::cursorOf(shared);
    own->setMasterSource(nullptr);
    own->setFiltered(false);
    return own;
}

bool sameKey(const std::string& a, const QString& name) {
    return dbase::compareText(dbase::utf8ToCp1250(a), dbase::utf8ToCp1250(name.toStdString())) == 0;
}

} // namespace

const std::vector<ElementField>& elementFields() {
    static const std::vector<ElementField> fields = {
        {"DBEdit1", "Megnevezés", "MEGNEV", nullptr, nullptr, true},
        {"DBLookupComboBox1", "Elem típus", "ELEMTIP", "tbl_T_Elemtip", "ELEMTIP"},
        {"DBLookupComboBox2", "Gyártó", "GYARTO", "tbl_T_Gyarto", "GYART"},
        {"DBEdit2", "Gyári szám", "GYARISZ"},
        {"DBEdit3", "Gyártás éve", "GYARTEV"},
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
    auto* picker = masterdata::lookupCombo(form);
    picker->setObjectName(QStringLiteral("DBLookupComboBox5"));
    auto* value = new QLineEdit(form);
    value->setObjectName(QStringLiteral("Edit9"));
    value->setMaxLength(20);
    auto* store =
        masterdata::hintSpeedButton(form, QStringLiteral("SpeedButton3"),
                                    QStringLiteral("Tárol|Jellemző tárolása a hardver eszközhöz !"));
    auto* line = new QGridLayout;
    auto* pickerLabel = new QLabel(QStringLiteral("Egyéb jellemzők"), form);
    pickerLabel->setBuddy(picker);
    auto* valueLabel = new QLabel(QStringLiteral("Egyéb jellemzők értéke"), form);
    valueLabel->setBuddy(value);
    line->addWidget(pickerLabel, 0, 0);
    line->addWidget(picker, 1, 0);
    line->addWidget(valueLabel, 0, 1);
    line->addWidget(value, 1, 1);
    line->addWidget(store, 1, 2);
    layout.addLayout(line);
    ui::DbGrid* grid = devices::addDetailGrid(form, layout, "DBGrid1", QString(), targetTable(target),
                                              devices::characteristicColumns());
    ui::setHint(grid, QStringLiteral("Jobb klikk: Törlés|Jobb klikk: Jellemző törlése !"));

    QObject::connect(store, &QToolButton::clicked, form,
                     ui::guarded(store, [form, target](bool) { storeCharacteristic(form, target); }));
    auto* menu = new QMenu(grid);
    QAction* remove = menu->addAction(QStringLiteral("Törlés"));
    remove->setObjectName(QStringLiteral("rls1"));
    ui::setHint(remove, QStringLiteral("Jellemző törlése !"));
    QObject::connect(remove, &QAction::triggered, grid,
                     ui::guarded(grid, [target](bool) { removeCharacteristic(target); }));
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(grid, &QWidget::customContextMenuRequested, menu,
                     [grid, menu](const QPoint& at) { menu->popup(grid->viewport()->mapToGlobal(at)); });
}

void resetCharacteristicPicker(QWidget* form) {
    auto* picker = form->findChild<QComboBox*>(QStringLiteral("DBLookupComboBox5"));
    masterdata::fillLookupList(picker, masterdata::dataModuleTable("tbl_T_Heljtip"), "HELJTIP");
    picker->setCurrentIndex(-1);
    form->findChild<QLineEdit*>(QStringLiteral("Edit9"))->clear();
}

void storeCharacteristic(QWidget* form, CharacteristicTarget target) {
    auto* picker = form->findChild<QComboBox*>(QStringLiteral("DBLookupComboBox5"));
    auto* value = form->findChild<QLineEdit*>(QStringLiteral("Edit9"));
    const QString type = picker->currentText().trimmed();
    if (type.isEmpty()) {
        ui::services().message(QStringLiteral("Nincs kiválasztva jellemző !!!"), kWarning);
        return;
    }
    const QString text = value->text().trimmed();
    if (text.isEmpty() &&
        !ui::services().ask(QStringLiteral("A jellemzőhöz nincs érték megadva ! Biztosan tároljuk ?"),
                            kWarning))
        return;
    std::string element;
    if (target == CharacteristicTarget::Element) {
        // The row belongs to the element on screen; with none there is nothing to attach it to.
        dbase::Table& elements = masterdata::dataModuleTable("tbl_Hardver_elem");
        if (!elements.active() || elements.recNo() == 0) return;
        element = elements.asString("MEGNEV");
    }
    dbase::Table& rows = masterdata::dataModuleTable(targetTable(target));
    ui::TableEvents& events = ui::TableEvents::of(rows);
    events.insert();
    try {
        if (!element.empty()) rows.setString("MEGNEV", element);
        ui::writeFieldText(rows, "TIP", type, picker);
        ui::writeFieldText(rows, "ERT", text, value);
        events.post();
    } catch (...) {
        events.cancel();
        throw;
    }
    picker->setCurrentIndex(-1);
    value->clear();
}

void removeCharacteristic(CharacteristicTarget target) {
    dbase::Table& t = masterdata::dataModuleTable(targetTable(target));
    if (!t.active() || t.recordCount() == 0) {
        ui::services().message(QStringLiteral("Nincs megadott jellemző !!!"), kWarning);
        return;
    }
    // No question: the row goes at once.
    t.remove();
    ui::TableEvents::of(t).refresh();
}

void addCharacteristicGrid(QWidget* form, QBoxLayout& layout, const char* objectName) {
    devices::addDetailGrid(form, layout, objectName, QStringLiteral("Egyéb jellemzők"),
                           "tbl_Hardver_elem_tet", devices::characteristicColumns());
}

void addPhoto(QWidget* form, QBoxLayout& layout, bool bound, bool fullPopup, ui::FormHost* host) {
    auto* photo = new devices::PhotoBox(form);
    if (bound) photo->bind(masterdata::dataModuleTable("tbl_Hardver_elem"), "FOTO");
    photo->setToolTip(QStringLiteral("Használja a jobb egérgombot"));
    ui::setHint(photo, QStringLiteral("Használja a jobb egérgombot|Használja a jobb egérgombot !"));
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
    own->setIndexName("MEGN");
    const std::string key = name.toStdString();
    if (!own->findKey(dbase::KeyValue(key))) return 0;
    std::uint32_t n = 0;
    for (; !own->eof() && sameKey(own->asString("MEGN"), name); own->next())
        ++n;
    return n;
}

bool hasMovementsOrStock(dbase::Table& elements, dbase::Table& movements) {
    if (!elements.active() || elements.recNo() == 0) return false;
    if (elements.asFloat("AKTK") != 0) return true;
    return movementItemsOf(movements, QString::fromStdString(elements.asString("MEGNEV"))) > 0;
}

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
        if (!own->gotoRecNo(r)) dbase::raise(dbase::ErrorCode::NoCurrRec, table.fileName() + ": row is gone");
        own->edit();
        own->setString(field, name.toStdString());
        own->post();
    }
}

} // namespace elements
