/*
 * Adds a calculation date and a button to a record form and values the one record its table stands
 * on. The form itself carries the state: the controls are found again by object name, so
 * addSingleValueControls must run before the other two functions can have an effect. The button
 * leads to calculateCurrentValue, which either shows a refusal or stores the value with its date.
 */
#include "devices/current_value_single.h"

#include "devices/current_value.h"

#include "masterdata/browse_form.h"
#include "masterdata/form_parts.h"

#include "dbase/table.h"
#include "ui/error_handler.h"
#include "ui/hints.h"
#include "ui/services.h"
#include "ui/table_events.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace devices {

void addSingleValueControls(masterdata::BrowseForm& form, const masterdata::FormPages& pages) {
    auto* picker = new QDateEdit(&form);
    picker->setObjectName(QStringLiteral("DateTimePicker1"));
    picker->setDisplayFormat(QStringLiteral("yyyy.MM.dd"));
    picker->setCalendarPopup(true);
    auto* label = new QLabel(QStringLiteral("Sz. dátuma:"), &form);
    label->setBuddy(picker);
    auto* calculate = new QPushButton(QStringLiteral("Számítás"), &form);
    calculate->setObjectName(QStringLiteral("BitBtn2"));
    // In a dialog a push button is an auto-default one, and Enter in a field could press it. Since
    // this button writes to the table, that is switched off.
    calculate->setAutoDefault(false);
    ui::setHint(calculate, QStringLiteral("Aktuális érték számítása és rögzítése az adatállományba !"));
    // The form is also the context of the connection, so the captured reference is not used after
    // the form is gone.
    QObject::connect(calculate, &QPushButton::clicked, &form,
                     ui::guarded(calculate, [&form](bool) { calculateCurrentValue(form); }));
    pages.top->addWidget(label);
    pages.top->addWidget(picker);
    pages.top->addWidget(calculate);
}

void resetSingleValueDate(masterdata::BrowseForm& form) {
    if (auto* picker = form.findChild<QDateEdit*>(QStringLiteral("DateTimePicker1")))
        picker->setDate(ui::services().now().date());
}

void calculateCurrentValue(masterdata::BrowseForm& form) {
    dbase::Table& t = form.table();
    if (!t.active() || t.recNo() == 0) return; // no record on screen
    // The picker is expected to exist here, as it does when the click comes from the button added
    // beside it.
    const QDate date = form.findChild<QDateEdit*>(QStringLiteral("DateTimePicker1"))->date();
    // The value is computed before the record is put into edit, so a refusal leaves nothing to
    // cancel.
    const ValueResult r = currentValue(t.asString("BAR"), t.asString("HVETDAT"), t.asString("TERVEL"), date);
    if (r.refusal != ValueRefusal::None) {
        ui::services().message(refusalMessage(r.refusal), QStringLiteral("Figyelem:"));
        return;
    }
    ui::TableEvents& events = ui::TableEvents::of(t);
    // Edit and post go through TableEvents rather than straight to the table, unlike the
    // whole-register run, which writes through its own cursor.
    events.edit();
    try {
        t.setInt("AKTERT", r.value);
        t.setString("AKTERTD", date.toString(QStringLiteral("yyyy.MM.dd")).toStdString());
        events.post();
    } catch (...) {
        events.cancel();
        throw;
    }
    ui::services().inform(QStringLiteral("Aktuális érték számítása és rögzítése megtörtént !!!"),
                          QStringLiteral("Eljárás:"));
}

} // namespace devices
