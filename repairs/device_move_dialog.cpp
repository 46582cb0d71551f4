// The device move dialog (see device_move_dialog.h).
#include "repairs/device_move_dialog.h"

#include "repairs/device_search_panel.h"
#include "repairs/form_names.h"
#include "repairs/record_members.h"
#include "repairs/repair_rules.h"

#include "masterdata/form_parts.h"
#include "masterdata/tables.h"

#include "dbase/database.h"
#include "dbase/table.h"
#include "ui/busy_cursor.h"
#include "ui/default_buttons.h"
#include "ui/enter_to_next.h"
#include "ui/error_handler.h"
#include "ui/form_host.h"
#include "ui/hints.h"
#include "ui/services.h"
#include "ui/table_events.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QShowEvent>
#include <QVBoxLayout>

#include <memory>

namespace repairs {

// Moves the current repair record to the device chosen in the search panel. A show started by the
// program runs FormShow, which saves the device table's index before the panel changes it and
// notes the record's present device; done() puts the index back. BitBtn1Click makes its checks
// first and only then rewrites the operations and the record in one unit of work. The device and
// repair tables are the data module's shared ones, which is why the index has to be restored.
DeviceMoveDialog::DeviceMoveDialog(QWidget* parent)
    : QDialog(parent), devices_(masterdata::dataModuleTable(masterdata::table::tbl_Hardver)),
      repairs_(masterdata::dataModuleTable(masterdata::table::tbl_Jav_karb)) {
    setProperty("formClass", QStringLiteral("TForm151"));
    setWindowTitle(QStringLiteral("Hardver eszköz választása:"));
    auto* root = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* count = new QVBoxLayout;
    count->addWidget(new QLabel(QStringLiteral("Tárolt hardver eszközök száma"), this));
    Label2 = new QLabel(QStringLiteral("0"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    count->addWidget(Label2);
    top->addLayout(count);
    top->addStretch();
    BitBtn1 = new QPushButton(QStringLiteral("Módosít"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    ui::setHint(BitBtn1, QStringLiteral("Hardver eszköz adatok módosítása a javítás / karbantartáshoz !"));
    BitBtn2 = new QPushButton(QStringLiteral("Befejezés"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    ui::setHint(BitBtn2, QStringLiteral("Befejezés !"));
    top->addWidget(BitBtn1);
    top->addWidget(BitBtn2);
    root->addLayout(top);
    connect(BitBtn1, &QPushButton::clicked, this, ui::guarded(BitBtn1, [this](bool) { BitBtn1Click(); }));
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    panel_ = new DeviceSearchPanel(devices_, this);
    root->addWidget(panel_, 1);
    ui::enterToNextAll(this);
    ui::noDefaultButtons(this);
    masterdata::fitInputWidths(this);
}

void DeviceMoveDialog::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // A spontaneous show comes from the window system, as when a minimised window returns; running
    // FormShow then would drop the device already chosen.
    if (!e->spontaneous()) ui::guard(this, [this] { FormShow(); });
}

void DeviceMoveDialog::FormShow() {
    // Saved before panel_->reset() sets the serial index, and once per showing: a second FormShow
    // would otherwise take the panel's index for the one to restore.
    if (!deviceIndex_)
        deviceIndex_.emplace(devices_, dbase::Keep::Index,
                             [this] { ui::TableEvents::of(devices_).refresh(); });
    masterdata::showRecordCount(Label2, devices_);
    panel_->reset();
    RecordDeviceSerial = repairs_.active() && repairs_.recNo() ? repairs_.asInt("SORSZ") : 0;
}

QString DeviceMoveDialog::modifyFormText(const char* control, const char* field) const {
    // Text typed in the modify form may not have reached the record yet, so the edit on screen
    // comes first. The field is read when there is no host, no such form or no edit of that name.
    if (ui::FormHost* host = ui::FormHost::current())
        if (QDialog* form = host->form(QString::fromLatin1(form_name::RepairModify)))
            if (auto* edit = form->findChild<QLineEdit*>(QString::fromLatin1(control)))
                return edit->text().trimmed();
    return QString::fromStdString(repairs_.asString(field)).trimmed();
}

void DeviceMoveDialog::BitBtn1Click() {
    const QString warning = QStringLiteral("Figyelem:");
    // value(0) is the serial copied by "Kiválaszt"; a row merely current in the grid is no choice.
    if (!panel_->chosen() || panel_->value(0).isEmpty()) {
        ui::services().message(QStringLiteral("Nincs választva hardver eszköz !!!"), warning);
        return;
    }
    const long long serial = panel_->value(0).toLongLong();
    if (serial == RecordDeviceSerial) {
        ui::services().message(
            QStringLiteral("Ugyanaz a hardver eszköz van kiválasztva, mint a módosítandó !!!"), warning);
        return;
    }
    const QString date = modifyFormText("DBEdit9", "DAT");
    if (!checkRepairDate(date)) return;
    const QString place = modifyFormText("DBEdit10", "HELYSZ");
    if (place.isEmpty()) {
        ui::services().message(QStringLiteral("A helyszín nincs megadva !!!"), warning);
        return;
    }
    if (!repairs_.active() || repairs_.recNo() == 0) return;
    // Ten characters hold a date such as "2024.05.17". Key and operations take the same cut text,
    // so they agree.
    const std::string dateText = date.left(10).toStdString();
    const std::string key = repairKey(dateText, serial);
    if (!keyFree(key, repairs_.recNo())) return;

    // The modify form's pending input goes with the record, now that every check has passed.
    ui::TableEvents& events = ui::TableEvents::of(repairs_);
    if (events.editing()) events.updateRecord();
    std::string oldKey;
    {
        // The operations are found by the key they were stored under, so it is read from the file.
        // The filter is off so that it cannot hide the record from gotoRecNo.
        std::unique_ptr<dbase::Table> stored = dbase::Table::cursorOf(repairs_);
        stored->setFiltered(false);
        oldKey = stored->gotoRecNo(repairs_.recNo()) ? stored->asString("DATSORSZ")
                                                     : repairs_.asString("DATSORSZ");
    }
    {
        ui::BusyCursor busy;
        // commit() comes after the last write, so an error thrown on the way skips it.
        dbase::UnitOfWork work(*repairs_.database());
        rekeyOperations(masterdata::dataModuleTable(masterdata::table::tbl_Jav_karb_muv), oldKey,
                        {key, serial, dateText, place.toStdString(), true});
        // A record already in edit keeps the user's other changes, and they are posted with the
        // move.
        if (!events.editing()) events.edit();
        repairs_.setInt("SORSZ", serial);
        repairs_.setString("DATSORSZ", key);
        // The numbers follow the order of kFields in the search panel, 1 for MEGNEV up to 7 for
        // FHI; the two must change together.
        repairs_.setString("MEGNEV", panel_->value(1).toStdString());
        repairs_.setString("ESZKTIP", panel_->value(2).toStdString());
        repairs_.setString("GYARTO", panel_->value(3).toStdString());
        repairs_.setInt("GYARTEV", panel_->value(4).isEmpty() ? 0 : panel_->value(4).toLongLong());
        repairs_.setString("GYARISZ", panel_->value(5).toStdString());
        repairs_.setString("FHE", panel_->value(6).toStdString());
        repairs_.setString("FHI", panel_->value(7).toStdString());
        events.post();
        work.commit();
    }
    RecordDeviceSerial = serial; // the record is now this device's
    ui::TableEvents::of(masterdata::dataModuleTable(masterdata::table::tbl_Jav_karb_muv)).refresh();
    events.refresh();
}

void DeviceMoveDialog::BitBtn2Click() {
    // On a visible dialog close() leads through reject() to done(), so the index is restored on
    // this way out too.
    close();
}

void DeviceMoveDialog::done(int result) {
    ui::guard(this, [this] {
        if (deviceIndex_) {
            // The saved state is dropped even if restore() throws; FormShow saves a new one only
            // when deviceIndex_ is empty.
            const auto forget = qScopeGuard([this] { deviceIndex_.reset(); });
            deviceIndex_->restore();
        }
    });
    QDialog::done(result);
}

} // namespace repairs
