/*
 * Puts a type list, a value input and a store button above a grid of characteristics, and stores
 * and removes the grid's rows. No object keeps the widgets: addCharacteristicPicker gives them
 * fixed object names, and resetting and storing find them again by those names under the form. A
 * form therefore needs the picker added before either is called, and has room for one picker. The
 * tables are looked up by the names in CharacteristicPicker whenever a step runs.
 */
#include "devices/characteristic_picker.h"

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

#include <QBoxLayout>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace devices {

namespace {

const QString kWarning = QStringLiteral("Figyelem:");

// Searches the form's children at any depth and gives null where none has the name, so the picker
// must have been added to this form.
QComboBox* typeBox(QWidget* form) {
    return form->findChild<QComboBox*>(QStringLiteral("DBLookupComboBox5"));
}

QLineEdit* valueInput(QWidget* form) {
    return form->findChild<QLineEdit*>(QStringLiteral("Edit9"));
}

} // namespace

void addCharacteristicPicker(QWidget* form, QBoxLayout& layout, const CharacteristicPicker& picker) {
    auto* types = masterdata::lookupCombo(form);
    types->setObjectName(QStringLiteral("DBLookupComboBox5"));
    auto* value = new QLineEdit(form);
    value->setObjectName(QStringLiteral("Edit9"));
    value->setMaxLength(20);
    auto* store =
        masterdata::hintSpeedButton(form, QStringLiteral("SpeedButton3"),
                                    QStringLiteral("Tárol|Jellemző tárolása a hardver eszközhöz !"));
    store->setAccessibleName(QStringLiteral("Jellemző tárolása"));
    // Read back from the status tip, so it has to come after the button was made with its hint.
    store->setAccessibleDescription(store->statusTip());
    auto* line = new QGridLayout;
    auto* typeLabel = new QLabel(QStringLiteral("Egyéb jellemzők"), form);
    typeLabel->setBuddy(types);
    auto* valueLabel = new QLabel(QStringLiteral("Egyéb jellemzők értéke"), form);
    valueLabel->setBuddy(value);
    line->addWidget(typeLabel, 0, 0);
    line->addWidget(types, 1, 0);
    line->addWidget(valueLabel, 0, 1);
    line->addWidget(value, 1, 1);
    line->addWidget(store, 1, 2);
    layout.addLayout(line);
    ui::DbGrid* grid =
        addDetailGrid(form, layout, picker.grid, QString(), picker.table, characteristicColumns());
    if (!picker.gridHint.isEmpty()) ui::setHint(grid, picker.gridHint);

    // The picker is captured by value, because the click comes long after the caller's reference
    // may have ended. With the form as context the connection ends when the form does.
    QObject::connect(store, &QToolButton::clicked, form,
                     ui::guarded(store, [form, picker](bool) { storeCharacteristic(form, picker); }));
    addRemovePopup(grid, picker.removeItem, picker.removeHint, [picker] { removeCharacteristic(picker); });
}

void resetCharacteristicPicker(QWidget* form, const CharacteristicPicker& picker) {
    masterdata::fillLookupList(typeBox(form), masterdata::dataModuleTable(picker.typeTable),
                               picker.typeField);
    // Filling the list may leave an entry selected; -1 leaves no type chosen, the state
    // storeCharacteristic refuses.
    typeBox(form)->setCurrentIndex(-1);
    valueInput(form)->clear();
}

// The checks come before the insert, so a refusal leaves the table untouched and the inputs as
// typed.
void storeCharacteristic(QWidget* form, const CharacteristicPicker& picker) {
    QComboBox* types = typeBox(form);
    QLineEdit* value = valueInput(form);
    const QString type = types->currentText().trimmed();
    if (type.isEmpty()) {
        ui::services().message(QStringLiteral("Nincs kiválasztva jellemző !!!"), kWarning);
        return;
    }
    const QString text = value->text().trimmed();
    // The question is asked just for an empty value: "   " trims to nothing and asks, "16 GB" goes
    // straight on.
    if (text.isEmpty() &&
        !ui::services().ask(QStringLiteral("A jellemzőhöz nincs érték megadva ! Biztosan tároljuk ?"),
                            kWarning))
        return;
    // Three cases: no owner function means a row without a key; an owner function that returns
    // nullopt stops the storing; otherwise the returned writer fills in the key.
    std::optional<RowOwner> owner;
    if (picker.owner) {
        owner = picker.owner();
        if (!owner) return; // the row would belong to a record, and none is on screen
    }
    dbase::Table& rows = masterdata::dataModuleTable(picker.table);
    ui::TableEvents& events = ui::TableEvents::of(rows);
    events.insert();
    // A failure after the insert cancels the new row, so the table isn't left in the middle of an
    // insert, and the error goes on to the caller.
    try {
        // Tests both the optional and the function inside it, as calling an empty std::function
        // throws.
        if (owner && *owner) (*owner)(rows);
        ui::writeFieldText(rows, "TIP", type, types);
        ui::writeFieldText(rows, "ERT", text, value);
        events.post();
    } catch (...) {
        events.cancel();
        throw;
    }
    // Reached after a successful post; on an error the user's choice and text stay for another
    // try.
    types->setCurrentIndex(-1);
    value->clear();
}

void removeCharacteristic(const CharacteristicPicker& picker) {
    removeCurrentRow(picker.table, QStringLiteral("Nincs megadott jellemző !!!"));
}

} // namespace devices
