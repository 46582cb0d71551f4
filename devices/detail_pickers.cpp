#include "devices/detail_pickers.h"

#include "devices/device_parts.h"

#include "masterdata/form_parts.h"
#include "masterdata/record_parts.h"

#include "dbase/table.h"
#include "ui/db_grid.h"
#include "ui/error_handler.h"
#include "ui/field_binding.h"
#include "ui/hints.h"
#include "ui/services.h"
#include "ui/table_events.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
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
    std::optional<long long> serial;
    if (targets.serial) {
        serial = targets.serial();
        if (!serial) return false;
    }
    ui::TableEvents& events = ui::TableEvents::of(target);
    events.insert();
    try {
        if (serial) target.setInt("SORSZ", *serial);
        fill(target);
        events.post();
    } catch (...) {
        events.cancel();
        throw;
    }
    return true;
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
    auto* charPicker = masterdata::lookupCombo(form);
    charPicker->setObjectName(QStringLiteral("DBLookupComboBox5"));
    auto* value = new QLineEdit(form);
    value->setObjectName(QStringLiteral("Edit9"));
    value->setMaxLength(20);
    auto* storeCharButton = masterdata::hintSpeedButton(
        form, "SpeedButton3", QStringLiteral("Tárol|Jellemző tárolása a hardver eszközhöz !"));
    storeCharButton->setAccessibleName(QStringLiteral("Jellemző tárolása"));
    storeCharButton->setAccessibleDescription(storeCharButton->statusTip());
    auto* charLine = new QGridLayout;
    auto* charLabel = new QLabel(QStringLiteral("Egyéb jellemzők"), form);
    charLabel->setBuddy(charPicker);
    auto* valueLabel = new QLabel(QStringLiteral("Egyéb jellemzők értéke"), form);
    valueLabel->setBuddy(value);
    charLine->addWidget(charLabel, 0, 0);
    charLine->addWidget(charPicker, 1, 0);
    charLine->addWidget(valueLabel, 0, 1);
    charLine->addWidget(value, 1, 1);
    charLine->addWidget(storeCharButton, 1, 2);
    chars->addLayout(charLine);
    ui::DbGrid* charGrid =
        addDetailGrid(form, *chars, "DBGrid2", QString(), targets.characteristics, characteristicColumns());

    row->addLayout(users);
    row->addLayout(chars);
    layout.addLayout(row, 1);

    QObject::connect(storeUserButton, &QToolButton::clicked, form,
                     ui::guarded(storeUserButton, [form, targets](bool) { storeUser(form, targets); }));
    QObject::connect(
        storeCharButton, &QToolButton::clicked, form,
        ui::guarded(storeCharButton, [form, targets](bool) { storeCharacteristic(form, targets); }));
    addRemovePopup(userGrid, "rls1", QString(), [form, targets] { removeUser(form, targets); });
    addRemovePopup(charGrid, "rls2", QString(), [form, targets] { removeCharacteristic(form, targets); });
}

void resetDetailPickers(QWidget* form) {
    masterdata::fillLookupList(picker(form, "DBLookupComboBox4"),
                               masterdata::dataModuleTable("tbl_T_Felhaszn"), "NEV");
    masterdata::fillLookupList(picker(form, "DBLookupComboBox5"),
                               masterdata::dataModuleTable("tbl_T_Heszkjtip"), "HESZKJTIP");
    picker(form, "DBLookupComboBox4")->setCurrentIndex(-1);
    picker(form, "DBLookupComboBox5")->setCurrentIndex(-1);
    form->findChild<QLineEdit*>(QStringLiteral("Edit9"))->clear();
}

void storeCharacteristic(QWidget* form, const DetailTargets& targets) {
    QComboBox* chosen = picker(form, "DBLookupComboBox5");
    auto* value = form->findChild<QLineEdit*>(QStringLiteral("Edit9"));
    const QString type = chosen->currentText().trimmed();
    if (type.isEmpty()) {
        ui::services().message(QStringLiteral("Nincs kiválasztva jellemző !!!"), kWarning);
        return;
    }
    const QString text = value->text().trimmed();
    if (text.isEmpty() &&
        !ui::services().ask(QStringLiteral("A jellemzőhöz nincs érték megadva ! Biztosan tároljuk ?"),
                            kWarning))
        return;
    appendRow(masterdata::dataModuleTable(targets.characteristics), targets, [&](dbase::Table& t) {
        ui::writeFieldText(t, "TIP", type, chosen);
        ui::writeFieldText(t, "ERT", text, value);
    });
    chosen->setCurrentIndex(-1);
    value->clear();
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
        dbase::Table::cursorOf(masterdata::dataModuleTable("tbl_T_Felhaszn"));
    people->setIndexName("NEV");
    const bool found = people->findKey(name.toStdString());
    appendRow(masterdata::dataModuleTable(targets.users), targets, [&](dbase::Table& t) {
        ui::writeFieldText(t, "NEV", name, chosen);
        if (!found) return;
        for (const char* f : {"BEOSZT", "TEL", "EMAIL", "EA", "EB", "EC"})
            t.setString(f, people->asString(f));
    });
    chosen->setCurrentIndex(-1);
}

void removeUser(QWidget*, const DetailTargets& targets) {
    removeCurrentRow(targets.users, QStringLiteral("Nincs megadott felhasználó !!!"));
}

void removeCharacteristic(QWidget*, const DetailTargets& targets) {
    removeCurrentRow(targets.characteristics, QStringLiteral("Nincs megadott jellemző !!!"));
}

} // namespace devices
