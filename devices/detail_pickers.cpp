/*
 * Lets a form collect the users and characteristics of a device. DetailTargets decides where the
 * rows go and whether they carry a serial number, so the same controls serve both staging and
 * detail tables. A click on the store button runs storeUser, which takes the chosen name, looks up
 * the person's other data and passes a fill function to appendRow; that function alone opens,
 * posts or cancels the new row. The characteristic side is described by a CharacteristicPicker and
 * handled by its own functions. resetDetailPickers must run after addDetailPickers, since it finds
 * the controls by name.
 */
#include "devices/detail_pickers.h"

#include "devices/characteristic_picker.h"
#include "devices/device_parts.h"

#include "masterdata/form_parts.h"
#include "masterdata/record_parts.h"
#include "masterdata/tables.h"

#include "dbase/table.h"
#include "ui/db_grid.h"
#include "ui/error_handler.h"
#include "ui/field_binding.h"
#include "ui/services.h"
#include "ui/table_events.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace devices {

namespace {

const QString kWarning = QStringLiteral("Figyelem:");

QComboBox* picker(QWidget* form, const char* name) {
    return form->findChild<QComboBox*>(QString::fromLatin1(name));
}

// Appends a row to the target: SORSZ when the target has one to fill, then the fields.
// False when the rows belong to a record and none is on screen: nothing is written then.
bool appendRow(dbase::Table& target, const DetailTargets& targets,
               const std::function<void(dbase::Table&)>& fill) {
    // Two cases are kept apart: no `serial` function means rows without SORSZ, while a function
    // that returns nullopt means there is no record to attach the row to.
    std::optional<long long> serial;
    if (targets.serial) {
        serial = targets.serial();
        if (!serial) return false;
    }
    ui::TableEvents& events = ui::TableEvents::of(target);
    events.insert();
    try {
        // SORSZ is set before the caller's fields and the post, so the row is never posted without
        // its owner.
        if (serial) target.setInt("SORSZ", *serial);
        fill(target);
        events.post();
    } catch (...) {
        events.cancel();
        throw;
    }
    return true;
}

// The characteristic picker of the device forms: its rows carry the device's serial number (staging
// rows have none yet).
CharacteristicPicker characteristicPicker(const DetailTargets& targets) {
    CharacteristicPicker p;
    p.grid = "DBGrid2";
    p.removeItem = "rls2";
    p.table = targets.characteristics;
    p.typeTable = "tbl_T_Heszkjtip";
    p.typeField = "HESZKJTIP";
    // The serial number is asked for when `owner` is called, not when the form is built, so the
    // row belongs to the record then on screen. The inner function keeps that number by value. For
    // staging tables `owner` stays empty.
    if (targets.serial)
        p.owner = [serial = targets.serial]() -> std::optional<RowOwner> {
            const std::optional<long long> s = serial();
            if (!s) return std::nullopt;
            return RowOwner([n = *s](dbase::Table& t) { t.setInt("SORSZ", n); });
        };
    return p;
}

} // namespace

void addDetailPickers(QWidget* form, QBoxLayout& layout, const DetailTargets& targets) {
    auto* row = new QHBoxLayout;

    auto* users = new QVBoxLayout;
    auto* userPicker = masterdata::lookupCombo(form);
    userPicker->setObjectName(QStringLiteral("DBLookupComboBox4"));
    auto* storeUserButton = masterdata::hintSpeedButton(
        form, "SpeedButton2", QStringLiteral("Tárol|Felhasználó tárolása a hardver eszközhöz !"));
    storeUserButton->setAccessibleName(QStringLiteral("Felhasználó tárolása"));
    storeUserButton->setAccessibleDescription(storeUserButton->statusTip());
    auto* userLine = new QHBoxLayout;
    userLine->addWidget(userPicker, 1);
    userLine->addWidget(storeUserButton);
    auto* userLabel = new QLabel(QStringLiteral("Felhasználók"), form);
    userLabel->setBuddy(userPicker);
    users->addWidget(userLabel);
    users->addLayout(userLine);
    ui::DbGrid* userGrid = addDetailGrid(form, *users, "DBGrid1", QString(), targets.users, userColumns());

    auto* chars = new QVBoxLayout;
    addCharacteristicPicker(form, *chars, characteristicPicker(targets));

    row->addLayout(users);
    row->addLayout(chars);
    layout.addLayout(row, 1);

    // The handlers keep their own copies of `targets`, because the caller's object may be gone by
    // the time of a click.
    QObject::connect(storeUserButton, &QToolButton::clicked, form,
                     ui::guarded(storeUserButton, [form, targets](bool) { storeUser(form, targets); }));
    addRemovePopup(userGrid, "rls1", QString(), [form, targets] { removeUser(form, targets); });
}

void resetDetailPickers(QWidget* form) {
    masterdata::fillLookupList(picker(form, "DBLookupComboBox4"),
                               masterdata::dataModuleTable(masterdata::table::tbl_T_Felhaszn), "NEV");
    // Filling a combo box can select its first entry. Index -1 leaves nothing chosen, so storing
    // without a choice leads to the message in storeUser.
    picker(form, "DBLookupComboBox4")->setCurrentIndex(-1);
    // The reset has no targets at hand, so the descriptor is built from default ones: the control
    // names and the type table are set, the owner is not.
    resetCharacteristicPicker(form, characteristicPicker({}));
}

void storeUser(QWidget* form, const DetailTargets& targets) {
    QComboBox* chosen = picker(form, "DBLookupComboBox4");
    const QString name = chosen->currentText().trimmed();
    if (name.isEmpty()) {
        ui::services().message(QStringLiteral("Nincs kiválasztva felhasználó !!!"), kWarning);
        return;
    }
    // The user's other data from the users register, read without moving its shared cursor.
    const std::unique_ptr<dbase::Table> people =
        dbase::Table::cursorOf(masterdata::dataModuleTable(masterdata::table::tbl_T_Felhaszn));
    // findKey searches by the current index, so the name index has to be chosen first.
    people->setIndexName("NEV");
    const bool found = people->findKey(name.toStdString());
    // A name not found in the users register is still stored, with NEV alone. When it is found,
    // the listed fields are copied into the row, which therefore does not follow later changes in
    // the register.
    appendRow(masterdata::dataModuleTable(targets.users), targets, [&](dbase::Table& t) {
        ui::writeFieldText(t, "NEV", name, chosen);
        if (!found) return;
        for (const char* f : {"BEOSZT", "TEL", "EMAIL", "EA", "EB", "EC"})
            t.setString(f, people->asString(f));
    });
    chosen->setCurrentIndex(-1);
}

// The form is not needed: the row to remove is the current one of the target table, which the grid
// shows.
void removeUser(QWidget*, const DetailTargets& targets) {
    removeCurrentRow(targets.users, QStringLiteral("Nincs megadott felhasználó !!!"));
}

} // namespace devices
