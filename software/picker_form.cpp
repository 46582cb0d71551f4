// The pickers of the software forms: one class for the six of them.
#include "software/picker_form.h"

#include "software/form_names.h"

#include "masterdata/form_parts.h"
#include "masterdata/record_parts.h"
#include "masterdata/tables.h"

#include "dbase/error.h"
#include "dbase/table.h"
#include "ui/db_grid.h"
#include "ui/default_buttons.h"
#include "ui/enter_to_next.h"
#include "ui/error_handler.h"
#include "ui/form_host.h"
#include "ui/hints.h"
#include "ui/navigator_bar.h"
#include "ui/services.h"
#include "ui/table_events.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <memory>

namespace software {

namespace {

using Kind = PickerFormDef::Kind;
const QString kError = QStringLiteral("Hiba történt:");
const QString kWarning = QStringLiteral("Figyelem:");

bool isDevicePicker(Kind k) {
    return k == Kind::StageDevice || k == Kind::StoreDevice;
}

// The first column's cells on the info-tip background, as the pickers have always shown them.
class InfoColumn : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        // Set after the base call, which fills the option from the model and would otherwise
        // overwrite the brush.
        option->backgroundBrush = masterdata::requiredColour();
    }
};

// Lowers through QString so that accented letters fold too, "Ő" to "ő"; the names compared in
// store() may differ in case only.
QString lowered(const std::string& s) {
    return QString::fromStdString(s).toLower();
}

} // namespace

// The table is looked up by def_.table and not def.table, as the parameter has been moved from by
// then; this relies on def_ being declared before table_. The table belongs to the data module and
// is shared with the other forms, so moving or reindexing it here is seen by them.
PickerForm::PickerForm(PickerFormDef def, ui::FormHost* host, QWidget* parent)
    : QDialog(parent), def_(std::move(def)), host_(host), table_(&masterdata::dataModuleTable(def_.table)) {
    setWindowTitle(def_.caption);
    setObjectName(def_.formName);
    setProperty("formClass", QStringLiteral("T") + def_.formName);

    auto* top = new QHBoxLayout;
    auto* associate = new QPushButton(QStringLiteral("Társítás"), this);
    associate->setObjectName(QStringLiteral("BitBtn2"));
    ui::setHint(associate, QStringLiteral("Eszköz társítása a szoftverhez !"));
    connect(associate, &QPushButton::clicked, this, ui::guarded(associate, [this](bool) { BitBtn2Click(); }));
    top->addWidget(associate);

    DBNavigator1 = new ui::NavigatorBar(this);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    // The navigator, the grid and the handlers work on one table and one cursor, so stepping here
    // changes the record that "Társítás" takes.
    DBNavigator1->setTable(table_);
    DBNavigator1->setVisibleButtons(
        {ui::NavigatorBar::First, ui::NavigatorBar::Prior, ui::NavigatorBar::Next, ui::NavigatorBar::Last});
    DBNavigator1->setHints({QStringLiteral("Első rekord|Első rekord !"),
                            QStringLiteral("Előző rekord|Előző rekord !"),
                            QStringLiteral("Következő rekord|Következő rekord !"),
                            QStringLiteral("Utolsó rekord|Utolsó rekord !")});
    top->addWidget(DBNavigator1);

    auto* label = new QLabel(def_.label, this);
    label->setObjectName(QStringLiteral("Label1"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMaxLength(35);
    ui::setHint(Edit1, QStringLiteral("Keresendő hardver eszköz neve !"));
    label->setBuddy(Edit1);
    // textChanged also fires when code changes the text, so the clear() in FormShow can run a
    // search as well.
    connect(Edit1, &QLineEdit::textChanged, this,
            ui::guarded(Edit1, [this](const QString&) { Edit1Change(); }));
    top->addWidget(label);
    top->addWidget(Edit1, 1);

    auto* finish = new QPushButton(QStringLiteral("Befejezés"), this);
    finish->setObjectName(QStringLiteral("BitBtn1"));
    ui::setHint(finish, QStringLiteral("Befejezés !"));
    connect(finish, &QPushButton::clicked, this, ui::guarded(finish, [this](bool) { BitBtn1Click(); }));
    top->addWidget(finish);

    DBGrid1 = new ui::DbGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setTable(*table_).setColumns(def_.columns);
    DBGrid1->setReadOnly(true);
    // The grid is given as parent because a view does not take ownership of a column delegate.
    DBGrid1->setItemDelegateForColumn(0, new InfoColumn(DBGrid1));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(DBGrid1, 1);
    resize(760, 420);
    // These two run last, when all the child widgets exist. In a QDialog a push button is an
    // auto-default by nature, so Enter in the search field could press one.
    ui::enterToNextAll(this);
    ui::noDefaultButtons(this);
}

void PickerForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, for example after the window was minimised.
    // Running FormShow then would clear the search and take the record browsed to as the software
    // being modified.
    if (!event->spontaneous()) ui::guard(this, [this] { FormShow(); });
}

void PickerForm::FormShow() {
    // The index and the serial have to be taken before the lines below: clearing the search can
    // switch the index to MEGNEV, and first() leaves the current software.
    if (def_.kind == Kind::SourceForModify) {
        shownIndex_.reset();
        if (!table_->indexName().empty())
            shownIndex_.emplace(*table_, dbase::Keep::Index,
                                [this] { ui::TableEvents::of(*table_).refresh(); });
        modified_.reset();
        // With no current record modified_ stays empty, and chooseForModify then does nothing.
        if (table_->active() && table_->recNo() != 0) modified_ = table_->asInt("SORSZ");
    }
    // If text was left from the last time, this runs Edit1Change with an empty text; first() comes
    // after it, so the list still opens on its first record. An already empty field sends no
    // signal.
    Edit1->clear();
    if (table_->active()) {
        table_->first();
        ui::TableEvents::of(*table_).refresh();
    }
}

void PickerForm::Edit1Change() {
    if (!table_->active()) return;
    const std::string previous = table_->indexName();
    try {
        // findNearest searches along the current index, so the name index has to be set first.
        // Except for SourceForAdd the list then stays in name order.
        table_->setIndexName("MEGNEV");
        table_->findNearest(Edit1->text().toStdString());
        // The update source of a software being added is searched by name but listed in the order
        // the software table had, on the record found.
        if (def_.kind == Kind::SourceForAdd) table_->setIndexName(previous);
    } catch (const dbase::Error&) {
        masterdata::reportSearchError(QStringLiteral("Adatok keresése:"));
    }
    // Runs after a reported error too, since the index or the position may have changed before it.
    ui::TableEvents::of(*table_).refresh();
}

void PickerForm::BitBtn2Click() {
    switch (def_.kind) {
    case Kind::StageDevice:
        // The key field is also the name of the index searched in the staging table. The last
        // argument picks the kind of key: devices are told apart by serial, elements by name.
        stage(masterdata::dataModuleTable(masterdata::table::tbl_Szoftver_szg_tmp), "SZGSORSZ", false);
        break;
    case Kind::StageElement:
        stage(masterdata::dataModuleTable(masterdata::table::tbl_Szoftver_elem_tmp), "ELEMMEGN", true);
        break;
    case Kind::StoreDevice:
        store(masterdata::dataModuleTable(masterdata::table::tbl_Szoftver_szg), true);
        break;
    case Kind::StoreElement:
        store(masterdata::dataModuleTable(masterdata::table::tbl_Szoftver_elem), false);
        break;
    case Kind::SourceForAdd:
        chooseForAdd();
        break;
    case Kind::SourceForModify:
        chooseForModify();
        break;
    }
}

// A row for the software being added; a device or element staged already is refused.
void PickerForm::stage(dbase::Table& staging, const std::string& keyField, bool byName) {
    if (!table_->active() || table_->recordCount() == 0) {
        ui::services().message(isDevicePicker(def_.kind)
                                   ? QStringLiteral("Üres a hardver eszköz adattábla !!!")
                                   : QStringLiteral("Üres a hardver elem adattábla !!!"),
                               kError);
        return;
    }
    bool found = false;
    try {
        const std::unique_ptr<dbase::Table> own = dbase::Table::cursorOf(staging);
        // A row hidden by a filter would still be a duplicate, so the cursor looks at the whole
        // table.
        own->setFiltered(false);
        own->setIndexName(keyField);
        // A numeric index is searched with a double: device 12 is looked up as 12.0 in SZGSORSZ.
        found =
            byName ? own->findKey(table_->asString("MEGNEV")) : own->findKey(double(table_->asInt("SORSZ")));
    } catch (const dbase::Error&) {
        masterdata::reportSearchError(QStringLiteral("Szoftver állomány:"));
        return;
    }
    if (found) {
        ui::services().message(
            byName ? QStringLiteral(
                         "Ezt a megnevezésű hardver elemet már társítottuk a felveendő szoftverhez !!!")
                   : QStringLiteral(
                         "Ezt a sorszámú hardver eszközt már társítottuk a felveendő szoftverhez !!!"),
            kError);
        return;
    }
    ui::TableEvents& events = ui::TableEvents::of(staging);
    events.insert();
    // If filling or posting fails, the insert is cancelled before the error goes on, so the
    // staging table is not left with a half-filled new row.
    try {
        if (byName) {
            staging.setString("ELEMMEGN", table_->asString("MEGNEV"));
        } else {
            staging.setInt("SZGSORSZ", table_->asInt("SORSZ"));
            staging.setString("SZGMEGN", table_->asString("MEGNEV"));
        }
        events.post();
    } catch (...) {
        events.cancel();
        throw;
    }
}

// An association of the current software, stored at once; one made already is refused.
void PickerForm::store(dbase::Table& associations, bool device) {
    if (!table_->active() || table_->recordCount() == 0) {
        ui::services().message(device ? QStringLiteral("Üres a hardver eszköz adattábla !!!")
                                      : QStringLiteral("Üres a hardver elem adattábla !!!"),
                               kError);
        return;
    }
    dbase::Table& software = masterdata::dataModuleTable(masterdata::table::tbl_Szoftver);
    // A record number of 0 is accepted only while a new software is being inserted; otherwise
    // there is no software to attach to and the call ends without a message.
    if (!software.active() || (software.recNo() == 0 && software.state() != dbase::State::Insert)) return;
    // The software's fields as shown, a change not posted yet included.
    ui::TableEvents& softwareEvents = ui::TableEvents::of(software);
    // Brings what has been typed into the record, so that the serial, name and version read below
    // are the ones on the screen.
    if (softwareEvents.editing()) softwareEvents.updateRecord();

    // For an element this stays 0 and is not compared; the name decides.
    const long long deviceSerial = device ? table_->asInt("SORSZ") : 0;
    const QString elementName = lowered(table_->asString("MEGNEV"));
    {
        // The association table follows the software: its rows are the current software's.
        const std::unique_ptr<dbase::Table> own = dbase::Table::cursorOf(associations);
        // Walks the rows instead of searching by key because element names are compared without
        // regard to case. The separate cursor leaves the association list on its row, and it is
        // gone before the insert starts.
        for (own->first(); !own->eof(); own->next()) {
            const bool same = device ? own->asInt("SZGSORSZ") == deviceSerial
                                     : lowered(own->asString("ELEMMEGN")) == elementName;
            if (same) {
                ui::services().message(
                    device
                        ? QStringLiteral(
                              "Ezt a sorszámú hardver eszközt már társítottuk a módosítandó szoftverhez !!!")
                        : QStringLiteral("Ezt a megnevezésű hardver elemet már társítottuk a módosítandó "
                                         "szoftverhez !!!"),
                    kError);
                return;
            }
        }
    }
    ui::TableEvents& events = ui::TableEvents::of(associations);
    events.insert();
    try {
        if (device) {
            associations.setInt("SZGSORSZ", deviceSerial);
            associations.setString("SZGMEGN", table_->asString("MEGNEV"));
        } else {
            associations.setString("ELEMMEGN", table_->asString("MEGNEV"));
        }
        // The link to the software, followed by copies of its maker, name and version as they are
        // at this moment.
        associations.setInt("SZVSORSZ", software.asInt("SORSZ"));
        associations.setString("SZVGYARTO", software.asString("GYARTO"));
        associations.setString("SZVMEGN", software.asString("MEGNEV"));
        associations.setString("SZVVERZIO", software.asString("VERZIO"));
        events.post();
    } catch (...) {
        events.cancel();
        throw;
    }
}

// Writes into two fields of the add form, found by object name, and stores nothing. An empty list
// clears both, which removes a source chosen before; a missing host or form ends the call.
void PickerForm::chooseForAdd() {
    QDialog* add = host_ ? host_->form(QString::fromLatin1(form_name::SoftwareAdd)) : nullptr;
    if (!add) return;
    const bool any = table_->active() && table_->recordCount() > 0;
    if (auto* serial = add->findChild<QLineEdit*>(QStringLiteral("Edit11")))
        serial->setText(any ? QString::number(table_->asInt("SORSZ")) : QString());
    if (auto* name = add->findChild<QLineEdit*>(QStringLiteral("Edit9")))
        name->setText(any ? QString::fromStdString(table_->asString("MEGNEV")) : QString());
}

void PickerForm::chooseForModify() {
    if (!table_->active() || table_->recordCount() == 0 || !modified_) return;
    // Read before findKey, which moves this same table from the chosen software to the modified
    // one.
    const long long chosen = table_->asInt("SORSZ");
    const std::string chosenName = table_->asString("MEGNEV");
    ui::TableEvents& events = ui::TableEvents::of(*table_);
    // The index goes back on every path, the refusals included; then the views show the table as it is.
    struct Refresh {
        ui::TableEvents& events;
        ~Refresh() { events.refresh(); }
    } refresh{events};
    // Declared after refresh and so destroyed before it: the index is back in place when the views
    // are refreshed.
    dbase::TableStateGuard keep(*table_, dbase::Keep::Index);
    if (chosen == *modified_) {
        ui::services().message(
            QStringLiteral("A frissítés forrása nem lehet ugyanaz a szoftver, mint amelyiket frissítjük !!!"),
            kWarning);
        return;
    }
    bool found = false;
    try {
        table_->setIndexName("SORSZ");
        // Moves to the record to be changed. With software 5 being modified and 12 chosen, the
        // table goes to 5 and gets 12 as FERROLSSZ.
        found = table_->findKey(double(*modified_));
    } catch (const dbase::Error&) {
        masterdata::reportSearchError(QStringLiteral("Szoftver keresés:"));
    }
    // A search that failed with an error ends here too, as found is still false, so this message
    // follows the reported error.
    if (!found) {
        ui::services().message(QStringLiteral("Nem található a módosítandó szoftver !!!"), kWarning);
        return;
    }
    events.edit();
    try {
        table_->setInt("FERROLSSZ", chosen);
        table_->setString("FERROLMEGN", chosenName);
        // Stored at once: the software being modified comes back with its update source and not
        // being edited.
        events.post();
    } catch (...) {
        events.cancel();
        throw;
    }
}

void PickerForm::BitBtn1Click() {
    // Rejecting undoes nothing, as each "Társítás" has already done its work; it closes the picker
    // by way of done().
    reject();
}

// Accepting and rejecting, the Escape key included, all pass through here, so this is the one
// place to put the index back. Only SourceForModify ever fills shownIndex_; emptying it makes a
// second call harmless to the order.
void PickerForm::done(int result) {
    if (shownIndex_) ui::guard(this, [this] { shownIndex_->restore(); });
    shownIndex_.reset();
    QDialog::done(result);
}

} // namespace software
