// The repair add form (see repair_add_form.h).
#include "repairs/repair_add_form.h"

#include "repairs/device_search_panel.h"
#include "repairs/form_names.h"
#include "repairs/issue_offer.h"
#include "repairs/repair_parts.h"
#include "repairs/repair_rules.h"

#include "masterdata/form_names.h"
#include "masterdata/form_parts.h"
#include "masterdata/record_parts.h"
#include "masterdata/reports.h"
#include "masterdata/staging.h"
#include "masterdata/tables.h"

#include "dbase/database.h"
#include "dbase/error.h"
#include "dbase/table.h"
#include "ui/busy_cursor.h"
#include "ui/db_grid.h"
#include "ui/default_buttons.h"
#include "ui/enter_to_next.h"
#include "ui/error_handler.h"
#include "ui/field_binding.h"
#include "ui/form_host.h"
#include "ui/hints.h"
#include "ui/masked_input.h"
#include "ui/services.h"
#include "ui/table_events.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QShowEvent>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace repairs {

namespace {

// Runs the dialog that records one repair or maintenance event of a device. A choice in the search
// panel binds the history cursors of the third page and rewrites the keys of operations already
// staged; SpeedButton1 appends further operations to the staging table, and each change there can
// propose a general condition. BitBtn2 checks the inputs, collects them into a NewRepair, asks its
// questions and only then stores record, operations and task through storeRepair. The staging
// table is shared state: it is emptied on show, after a save, on discard and on closing, so one
// record's operations do not reach the next.
const QString kWarning = QStringLiteral("Figyelem:");

// A length of 0 sets no limit here; countInput relies on this because its mask decides how many
// characters fit.
QLineEdit* edit(QWidget* form, const char* name, int length) {
    auto* e = new QLineEdit(form);
    e->setObjectName(QString::fromLatin1(name));
    if (length > 0) e->setMaxLength(length);
    return e;
}

// A three-digit count input ("999;1; "); it keeps what is typed into it, so that "1 5", "12 5" or
// "1,5" reach the count's check as typed instead of reading 15, 12 or 15.
QLineEdit* countInput(QWidget* form, const char* name) {
    QLineEdit* e = edit(form, name, 0);
    e->setInputMask(masterdata::qtInputMask(QStringLiteral("999")));
    ui::keepTypedText(e);
    return e;
}

// A count as typed, trimmed: a gap or a character the input had no place for kept.
QString countText(const QLineEdit* e) {
    return ui::maskedText(e);
}

// Nothing, or a count of digits only that the input holds whole.
bool countAccepted(const QLineEdit* e) {
    // An empty input passes, so whoever converts the text has to test for emptiness first, as
    // collectRepair and askFollowUp do. The second test is needed because the text alone does not
    // tell that more was typed than the three places hold.
    return countTextAccepted(countText(e)) && !ui::typedPastLastPlace(e);
}

// The returned layout has no place in the form until the caller adds it to a page layout. The
// caption doubles as the accessible name, so an input is announced by the same words that stand
// above it.
QVBoxLayout* labelled(QWidget* form, const QString& caption, QWidget* input) {
    auto* label = new QLabel(caption, form);
    label->setBuddy(input);
    input->setAccessibleName(caption);
    return masterdata::labelledInput(label, input);
}

} // namespace

// The history cursors have to exist before build() runs, because the grids of the third page are
// bound to *history_ and *historyOps_ there. They are cursors separate from the shared tables, so
// moving through the history does not move repairs_ itself.
RepairAddForm::RepairAddForm(ui::FormHost* host, QWidget* parent)
    : QDialog(parent), host_(host), devices_(masterdata::dataModuleTable(masterdata::table::tbl_Hardver)),
      repairs_(masterdata::dataModuleTable(masterdata::table::tbl_Jav_karb)),
      staging_(masterdata::dataModuleTable(masterdata::table::tbl_Jav_karb_muv_tmp)) {
    setProperty("formClass", QStringLiteral("TForm144"));
    setWindowTitle(QStringLiteral("Javítás és Karbantartás adatok felvétele:"));
    // The earlier repairs of the chosen device: a key range on "SORSZ" under a device cursor that
    // is closed while no device is chosen, so the range is empty then.
    deviceCursor_ = dbase::Table::cursorOf(devices_);
    deviceCursor_->close();
    history_ = dbase::Table::cursorOf(repairs_);
    // Filter and master link are cleared first, so that the device link set below is what limits
    // the rows. The index is chosen only on an open cursor.
    history_->setFiltered(false);
    history_->setMasterSource(nullptr);
    if (history_->active()) history_->setIndexName("SORSZ");
    history_->setMasterSource(deviceCursor_.get());
    history_->setMasterFields("SORSZ");
    historyOps_ = dbase::Table::cursorOf(masterdata::dataModuleTable(masterdata::table::tbl_Jav_karb_muv));
    historyOps_->setFiltered(false);
    // The second link of the chain: the operations follow the current row of history_ through
    // DATSORSZ, the key that repairKey makes from date and serial. Moving in DBGrid3 therefore
    // changes what DBGrid4 shows.
    historyOps_->setMasterSource(history_.get());
    historyOps_->setMasterFields("DATSORSZ");
    build();
}

// Left to Qt, the child grids would be deleted in the QWidget base destructor, which runs after
// the members of this class, the cursors among them, are gone. Deleting them here also takes them
// off the parent's child list, so they are not deleted twice.
RepairAddForm::~RepairAddForm() {
    // The grids go before the cursors they show.
    delete DBGrid4;
    delete DBGrid3;
    // The event objects are released while both cursors still exist, the operations before the
    // repairs they depend on.
    ui::TableEvents::release(*historyOps_);
    ui::TableEvents::release(*history_);
}

// Called once, from the constructor. The widget pointers set here are used without null checks by
// the handlers, so a control removed from a page must also be removed from resetInputs,
// collectRepair and printWorkSheet.
void RepairAddForm::build() {
    auto* root = new QVBoxLayout(this);

    // Top panel: the two counts and the buttons.
    auto* top = new QHBoxLayout;
    // Returns the number label, not the caption; it reads 0 until showCounts fills it.
    auto addCount = [&](const char* caption, const char* name) {
        auto* box = new QVBoxLayout;
        auto* c = new QLabel(QString::fromUtf8(caption), this);
        auto* n = new QLabel(QStringLiteral("0"), this);
        n->setObjectName(QString::fromLatin1(name));
        box->addWidget(c);
        box->addWidget(n);
        top->addLayout(box);
        return n;
    };
    Label2 = addCount("Tárolt hardver eszközök száma", "Label2");
    Label4 = addCount("Tárolt javítás - karbantartás adatok száma", "Label4");
    top->addStretch();
    auto button = [&](const char* name, const char* caption, const char* hint) {
        auto* b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        ui::setHint(b, QString::fromUtf8(hint));
        top->addWidget(b);
        return b;
    };
    BitBtn2 = button("BitBtn2", "Tárol", "Megadott adatok tárolása !");
    BitBtn3 = button("BitBtn3", "Elvet", "Megadott adatok elvetése !");
    SpeedButton2 = masterdata::hintSpeedButton(
        this, QStringLiteral("SpeedButton2"),
        QStringLiteral(
            "Javítási / karbantartási művelet|Javítási / karbantartási műveletek felvétele, módosítása "
            "és törlése !"));
    SpeedButton2->setText(QStringLiteral("M"));
    top->addWidget(SpeedButton2);
    BitBtn1 = button("BitBtn1", "Befejezés", "Befejezés !");
    root->addLayout(top);
    connect(BitBtn2, &QPushButton::clicked, this, ui::guarded(BitBtn2, [this](bool) { BitBtn2Click(); }));
    connect(BitBtn3, &QPushButton::clicked, this, ui::guarded(BitBtn3, [this](bool) { BitBtn3Click(); }));
    // Not wrapped in ui::guarded like its neighbours: the handler only closes the dialog, and
    // done() guards its own table work.
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(SpeedButton2, &QToolButton::clicked, this,
            ui::guarded(SpeedButton2, [this](bool) { SpeedButton2Click(); }));

    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("PageControl1"));
    root->addWidget(tabs_, 1);

    // Page 1: the device and the event.
    auto* general = new QWidget(tabs_);
    auto* g = new QVBoxLayout(general);
    // The panel searches in devices_ itself, not in a separate cursor. That is why FormShow
    // remembers the index of this table and done() puts it back.
    panel_ = new DeviceSearchPanel(devices_, general);
    g->addWidget(panel_, 1);
    // This signal is what starts bindHistory and rekeyStaged; no other handler needs to know how
    // the device was chosen.
    connect(panel_, &DeviceSearchPanel::choiceChanged, this,
            ui::guarded(panel_, [this](bool chosen) { choiceChanged(chosen); }));
    // The form can be built without a host; the double click then does nothing.
    connect(panel_, &DeviceSearchPanel::deviceDoubleClicked, this, ui::guarded(panel_, [this] {
                if (host_) host_->show(QString::fromLatin1(form_name::DeviceView));
            }));
    auto* event = new QGridLayout;
    DateTimePicker1 = new QDateEdit(general);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker1->setDisplayFormat(QStringLiteral("yyyy.MM.dd"));
    DateTimePicker1->setCalendarPopup(true);
    Edit12 = edit(general, "Edit12", 20);
    MaskEdit2 = countInput(general, "MaskEdit2");
    Edit14 = edit(general, "Edit14", 25);
    Edit15 = edit(general, "Edit15", 25);
    Edit16 = edit(general, "Edit16", 25);
    masterdata::markRequired(Edit12);
    event->addLayout(labelled(general, QStringLiteral("Dátum"), DateTimePicker1), 0, 0);
    event->addLayout(labelled(general, QStringLiteral("Helyszín"), Edit12), 0, 1);
    event->addLayout(labelled(general, QStringLiteral("Felhasznált munkaóra"), MaskEdit2), 0, 2);
    event->addLayout(labelled(general, QStringLiteral("Egyéb - A"), Edit14), 1, 0);
    event->addLayout(labelled(general, QStringLiteral("Egyéb - B"), Edit15), 1, 1);
    event->addLayout(labelled(general, QStringLiteral("Egyéb - C"), Edit16), 1, 2);
    auto* flags = new QHBoxLayout;
    CheckBox1 = new QCheckBox(QStringLiteral("Javítás"), general);
    CheckBox2 = new QCheckBox(QStringLiteral("Karbantartás"), general);
    CheckBox3 = new QCheckBox(QStringLiteral("Tervezett karbantartás"), general);
    int n = 1;
    // The object names come from the position in this list: the second entry gets n = 2 and
    // becomes CheckBox2. Reordering the list would give the boxes each other's names.
    for (QCheckBox* c : {CheckBox1, CheckBox2, CheckBox3}) {
        c->setObjectName(QStringLiteral("CheckBox%1").arg(n++));
        flags->addWidget(c);
    }
    flags->addStretch();
    g->addLayout(event);
    g->addLayout(flags);
    tabs_->addTab(general, generalTab());

    // Page 2: the fault, the operations and the outcome.
    auto* work = new QWidget(tabs_);
    auto* w = new QVBoxLayout(work);
    Memo1 = masterdata::memoInput(work);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    w->addLayout(labelled(
        work, QStringLiteral("Hiba jelenség / Hardver eszköz javítás előtti általános állapota"), Memo1));
    auto* editor = new QHBoxLayout;
    DBLookupComboBox1 = masterdata::lookupCombo(work);
    DBLookupComboBox1->setObjectName(QStringLiteral("DBLookupComboBox1"));
    Edit17 = edit(work, "Edit17", 20);
    ComboBox1 = masterdata::fixedItemsCombo(work, {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}, 1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    DBLookupComboBox2 = masterdata::lookupCombo(work);
    DBLookupComboBox2->setObjectName(QStringLiteral("DBLookupComboBox2"));
    SpeedButton1 =
        masterdata::hintSpeedButton(work, QStringLiteral("SpeedButton1"),
                                    QStringLiteral("Tárol|Javítási / karbantartási művelet rögzítése !"));
    editor->addLayout(
        labelled(work, QStringLiteral("Elvégzett javítási / karbantartási művelet"), DBLookupComboBox1), 3);
    editor->addLayout(labelled(work, QStringLiteral("Egyéb  leírás a művelethez"), Edit17), 2);
    editor->addLayout(labelled(work, QStringLiteral("Műv. eredm."), ComboBox1), 1);
    editor->addLayout(labelled(work, QStringLiteral("Felhasznált hardver elem"), DBLookupComboBox2), 3);
    editor->addWidget(SpeedButton1, 0, Qt::AlignBottom);
    w->addLayout(editor);
    connect(SpeedButton1, &QToolButton::clicked, this,
            ui::guarded(SpeedButton1, [this](bool) { SpeedButton1Click(); }));
    DBGrid2 =
        addGrid(work, w, QStringLiteral("DBGrid2"), QString(), staging_, operationColumns(),
                QStringLiteral("Jobb klikk: Törlés|Jobb klikk: Javítási / karbantartási művelet törlése !"));
    // The menu belongs to the form and is opened by hand below, since CustomContextMenu makes Qt
    // send a signal instead of showing a menu of its own.
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    QAction* remove = PopupMenu1->addAction(QStringLiteral("Törlés"));
    remove->setObjectName(QStringLiteral("rls1"));
    ui::setHint(remove, QStringLiteral("Javítási művelet törlése !"));
    connect(remove, &QAction::triggered, this, ui::guarded(DBGrid2, [this](bool) { rls1Click(); }));
    DBGrid2->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area reports the point in the coordinates of its viewport, so the viewport has to
    // map it; mapping through the grid itself could shift the menu by the header and frame.
    connect(DBGrid2, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->popup(DBGrid2->viewport()->mapToGlobal(p)); });
    auto* outcome = new QGridLayout;
    ComboBox2 = masterdata::fixedItemsCombo(work, {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}, 1);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    masterdata::markRequired(ComboBox2);
    MaskEdit3 = countInput(work, "MaskEdit3");
    Edit19 = edit(work, "Edit19", 25);
    Edit20 = edit(work, "Edit20", 25);
    outcome->addLayout(
        labelled(work, QStringLiteral("Hardver eszköz általános állapota a javítás / karbantartás után:"),
                 ComboBox2),
        0, 0);
    outcome->addLayout(
        labelled(work, QStringLiteral("További vizsgálat / karbantartás szükséges ennyi napon belül:"),
                 MaskEdit3),
        0, 1);
    outcome->addLayout(labelled(work, QStringLiteral("Javítást / karbatartást végezte"), Edit19), 1, 0);
    // No caption of its own: it continues Edit19 above it, and the two are stored side by side as
    // JAVVEGA and JAVVEGB.
    outcome->addWidget(Edit20, 1, 1, Qt::AlignBottom);
    w->addLayout(outcome);
    Memo2 = masterdata::memoInput(work);
    Memo2->setObjectName(QStringLiteral("Memo2"));
    w->addLayout(
        labelled(work, QStringLiteral("Egyéb leírás a javítási / karbantartási műveletekhez"), Memo2));
    tabs_->addTab(work, QStringLiteral("Elvégzett javítási és karbantartási műveletek"));

    // Page 3: the earlier repairs of the chosen device.
    auto* other = new QWidget(tabs_);
    auto* o = new QVBoxLayout(other);
    DBGrid3 =
        addGrid(other, o, QStringLiteral("DBGrid3"),
                QStringLiteral("Hardver eszközön elvégzett korábbi javítási és karbantartási események"),
                *history_, historyColumns());
    // The same column set as the staging grid DBGrid2, so the staging table and the stored
    // operation table both need the fields that operationColumns() names.
    DBGrid4 = addGrid(other, o, QStringLiteral("DBGrid4"),
                      QStringLiteral("Korábbi javítási eseméyekhez kapcsolódó javítási műveletek"),
                      *historyOps_, operationColumns());
    tabs_->addTab(other, QStringLiteral("Egyéb adatok"));

    // These calls go over the form as a whole and so come last, when the inputs of all three pages
    // exist.
    ui::enterToNextAll(this);
    ui::noDefaultButtons(this);
    masterdata::fitInputWidths(this);
}

// Spontaneous show events come from the window system, for instance when a minimized window is
// restored. Running FormShow for those would wipe a half-filled record and its staged operations.
void RepairAddForm::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!e->spontaneous()) ui::guard(this, [this] { FormShow(); });
}

void RepairAddForm::FormShow() {
    // Taken only when none is held, so a repeated show before done() keeps the index remembered
    // first and does not replace it with the one the search has set since. The callback refreshes
    // the views of devices_ when the index is put back.
    if (!deviceIndex_)
        deviceIndex_.emplace(devices_, dbase::Keep::Index,
                             [this] { ui::TableEvents::of(devices_).refresh(); });
    tabs_->setCurrentIndex(0);
    // Rows a crash or an earlier run left behind never reach this record.
    masterdata::emptyStaging(staging_);
    resetInputs();
    DateTimePicker1->setDate(ui::services().now().date());
}

// Reached through resetInputs, so the counts are read again after each save as well as on show.
void RepairAddForm::showCounts() {
    masterdata::showRecordCount(Label2, devices_);
    masterdata::showRecordCount(Label4, repairs_);
}

// Puts the inputs back to an empty record dated today. It does not touch the staging table:
// FormShow, BitBtn2Click and BitBtn3Click empty that themselves just before calling this.
void RepairAddForm::resetInputs() {
    showCounts();
    panel_->reset();
    bindHistory(false);
    DateTimePicker1->setDate(ui::services().now().date());
    for (QLineEdit* e : {Edit12, MaskEdit2, Edit14, Edit15, Edit16, Edit17, MaskEdit3, Edit19, Edit20})
        e->clear();
    for (QCheckBox* c : {CheckBox1, CheckBox2, CheckBox3})
        c->setChecked(false);
    Memo1->clear();
    Memo2->clear();
    // The lists are refilled before the combos are cleared below, so that an entry the refill
    // leaves current does not stand as the user's choice.
    reloadLookups();
    for (QComboBox* c : {DBLookupComboBox1, DBLookupComboBox2, ComboBox1, ComboBox2}) {
        c->setCurrentIndex(-1);
        // The text is cleared along with the index because the handlers read currentText(), not
        // the index.
        c->setEditText(QString());
    }
}

void RepairAddForm::reloadLookups() {
    masterdata::fillLookupList(DBLookupComboBox1,
                               masterdata::dataModuleTable(masterdata::table::tbl_T_Jav_muv), "MUVELET");
    masterdata::fillLookupList(DBLookupComboBox2,
                               masterdata::dataModuleTable(masterdata::table::tbl_Hardver_elem), "MEGNEV");
}

// Binding gives history_ a fresh device cursor as master; unbinding only closes the present one
// and leaves it attached, which empties the range without taking the chain apart. Binding again
// while already bound is allowed and simply replaces the cursor.
void RepairAddForm::bindHistory(bool bound) {
    if (bound) {
        // A device cursor of our own on the chosen device: the device grid may move on.
        std::unique_ptr<dbase::Table> device = dbase::Table::cursorOf(devices_);
        // The order matters: history_ is pointed at the new cursor before the assignment to
        // deviceCursor_ destroys the old one. The other way round it would hold a dangling master
        // for a moment. Moving the unique_ptr leaves the object at the same address, so the
        // pointer handed over here stays valid.
        history_->setMasterSource(device.get());
        history_->setMasterFields("SORSZ");
        deviceCursor_ = std::move(device);
        history_->first();
    } else if (deviceCursor_->active()) {
        deviceCursor_->close();
    }
    DBGrid3->setEnabled(bound);
    DBGrid4->setEnabled(bound);
    // The repairs are refreshed before their operations, since the second list depends on the
    // current row of the first.
    ui::TableEvents::of(*history_).refresh();
    ui::TableEvents::of(*historyOps_).refresh();
}

// The one source of the date text for DAT, for the key and for the work sheet. Zero padding gives
// it a fixed width, 5 March 2024 being 2024.03.05, so the texts sort in date order. An invalid
// date gives an empty text, which inputsAccepted stops before a save.
QString RepairAddForm::dateText() const {
    return DateTimePicker1->date().toString(QStringLiteral("yyyy.MM.dd"));
}

// Returns false in every case, so a check can show its message and fail in one statement; the void
// handlers cast the result away.
bool RepairAddForm::refuse(const char* message) {
    ui::services().message(QString::fromUtf8(message), kWarning);
    return false;
}

// When the choice is lost the staged rows keep their last key. That does no harm to further input,
// because both adding an operation and saving are refused until a device is chosen again.
void RepairAddForm::choiceChanged(bool chosen) {
    bindHistory(chosen);
    if (chosen) rekeyStaged();
}

// The staged operations take the chosen device, the date and the place.
void RepairAddForm::rekeyStaged() {
    // The record numbers are gathered before anything is written. The loop changes key fields, and
    // walking the rows by an index on such a field could skip a row or meet it twice as it moves.
    const std::vector<std::uint32_t> staged = masterdata::stagedRows(staging_);
    if (staged.empty()) return;
    const long long serial = panel_->value(0).toLongLong();
    const std::string date = dateText().toStdString();
    const std::string place = Edit12->text().trimmed().toStdString();
    // A separate cursor does the writing, so the current row of staging_, which DBGrid2 shows, is
    // not moved by the loop.
    std::unique_ptr<dbase::Table> own = dbase::Table::cursorOf(staging_);
    own->setIndexName("");
    {
        // The rows are rewritten as one unit, committed after the last of them, because operations
        // under two different keys would not belong to one record.
        dbase::UnitOfWork work(*staging_.database());
        for (std::uint32_t recNo : staged) {
            if (!own->gotoRecNo(recNo)) continue;
            own->edit();
            own->setInt("SORSZ", serial);
            own->setString("DAT", date);
            // The key is rebuilt from the same date and serial that go into DAT and SORSZ here;
            // the three fields have to change together.
            own->setString("DATSORSZ", repairKey(date, serial));
            own->setString("HELYSZ", place);
            own->post();
        }
        work.commit();
    }
    // The writes went past the event object of staging_, so its views have to be told.
    ui::TableEvents::of(staging_).refresh();
}

// Adds one operation to the staging table. The checks run in order and the first failure ends the
// handler with nothing written and the inputs kept. Device and place are required already here
// because each staged row carries them.
void RepairAddForm::SpeedButton1Click() {
    const QString operation = DBLookupComboBox1->currentText().trimmed();
    const QString result = ComboBox1->currentText().trimmed();
    const QString element = DBLookupComboBox2->currentText().trimmed();
    if (!panel_->chosen() || panel_->value(0).isEmpty())
        return (void)refuse("Nincs kiválasztva hardver eszköz !!!");
    if (Edit12->text().trimmed().isEmpty()) return (void)refuse("A helyszín nincs megadva !!!");
    if (operation.isEmpty())
        return (void)refuse("Az elvégzett javítási / karbantartási művelet megadása kötelező !!!");
    // The result is optional, but when given it must be a single digit: 7 passes, 10 does not.
    if (!result.isEmpty() && !oneDigit(result))
        return (void)refuse("A művelet eredménye csak numerikus adatot tartalmazhat (0 - 9) !!!");

    // Comes before the insert and its outcome is not looked at, so the operation is staged
    // whatever the user decides about the element.
    if (!element.isEmpty()) offerIssue(host_, element, panel_->value(0), dateText());

    const long long serial = panel_->value(0).toLongLong();
    const std::string date = dateText().toStdString();
    ui::TableEvents& events = ui::TableEvents::of(staging_);
    events.insert();
    try {
        staging_.setInt("SORSZ", serial);
        staging_.setString("DAT", date);
        staging_.setString("DATSORSZ", repairKey(date, serial));
        staging_.setString("HELYSZ", Edit12->text().trimmed().toStdString());
        staging_.setString("MUVELET", operation.toStdString());
        staging_.setString("EGYEB", Edit17->text().trimmed().toStdString());
        // Without a result the field stays blank instead of becoming 0, which is a valid result;
        // proposeCondition relies on the difference.
        if (!result.isEmpty()) staging_.setInt("EREDM", result.toInt());
        staging_.setString("FHELEM", element.toStdString());
        events.post();
    } catch (...) {
        // Takes the table out of its insert state before the error goes on to the guarded caller.
        // The inputs are cleared only after a successful post, so the user still has what was
        // typed.
        events.cancel();
        throw;
    }
    for (QComboBox* c : {DBLookupComboBox1, ComboBox1, DBLookupComboBox2}) {
        c->setCurrentIndex(-1);
        c->setEditText(QString());
    }
    Edit17->clear();
    // Runs after the post, so that the new row is counted.
    proposeCondition();
}

// Removes the current row of staging_, without asking. A closed or empty table is refused first,
// since there is no row to remove.
void RepairAddForm::rls1Click() {
    if (!staging_.active() || staging_.recordCount() == 0) return (void)refuse("Nincs mit törölni !!!");
    ui::TableEvents::of(staging_).remove();
    proposeCondition();
}

// Passes one entry per staged row to proposedCondition, with nullopt for a blank result: rows
// holding 3, blank and 5 give {3, nullopt, 5}. A proposal overwrites whatever stands in ComboBox2,
// even a value typed by hand; without a proposal the text stays as it is.
void RepairAddForm::proposeCondition() {
    std::vector<std::optional<int>> results;
    std::unique_ptr<dbase::Table> own = dbase::Table::cursorOf(staging_);
    for (own->first(); !own->eof(); own->next())
        results.push_back(own->isBlank("EREDM") ? std::nullopt
                                                : std::optional<int>(int(own->asInt("EREDM"))));
    if (const std::optional<int> proposed = proposedCondition(results))
        ComboBox2->setEditText(QString::number(*proposed));
}

// The lists are read again once show returns, so that changes to the operation list can be offered
// here.
void RepairAddForm::SpeedButton2Click() {
    if (host_) host_->show(QString::fromLatin1(masterdata::form::RepairOperations));
    reloadLookups();
}

// Stops at the first failure with its message and changes nothing. The later steps build on it:
// collectRepair converts the serial, the condition and the counts without checking them again.
bool RepairAddForm::inputsAccepted() {
    const QString condition = ComboBox2->currentText().trimmed();
    if (!panel_->chosen() || panel_->value(0).isEmpty())
        return refuse("Nincs kiválasztva hardver eszköz !!!");
    if (!DateTimePicker1->date().isValid()) return refuse("Dátum nincs megadva !!!");
    if (Edit12->text().trimmed().isEmpty()) return refuse("A helyszín nincs megadva !!!");
    if (condition.isEmpty())
        return refuse("A javítás / karbantartás utáni általános állapot megadása kötelező !!!");
    if (!oneDigit(condition))
        return refuse("A javítás / karbantartás utáni általános állapot csak numerikus adatot "
                      "tartalmazhat (0 - 9) !!!");
    // Blanks between the digits of a mask make no number: refused before anything is asked.
    if (!countAccepted(MaskEdit2)) return refuse("Hibás a felhasznált munkaóra adat !!!");
    if (!countAccepted(MaskEdit3)) return refuse("Hibás a további vizsgálat adat !!!");
    return true;
}

// Takes a snapshot of the inputs. Serial, date and place travel as fields of NewRepair, while the
// remaining columns are written by the fill function that storeRepair receives with it.
NewRepair RepairAddForm::collectRepair() const {
    // The memos as every form stores them (CR LF); a character the file cannot hold stops here.
    const std::string faultText = ui::storedMemoText(Memo1->toPlainText(), Memo1).toStdString();
    const std::string workText = ui::storedMemoText(Memo2->toPlainText(), Memo2).toStdString();
    NewRepair repair;
    repair.serial = panel_->value(0).toLongLong();
    repair.date = dateText().toStdString();
    repair.place = Edit12->text().trimmed().toStdString();
    QStringList device;
    // Panel value 0 is the serial and is taken separately, so the list is shifted by one: value(1)
    // becomes device[0] for MEGNEV and value(4) becomes device[3] for GYARTEV.
    for (int i = 1; i < 8; ++i)
        device << panel_->value(i);
    const bool flags[] = {CheckBox1->isChecked(), CheckBox2->isChecked(), CheckBox3->isChecked()};
    const QString hours = countText(MaskEdit2).trimmed();
    const QString days = countText(MaskEdit3).trimmed();
    // Already known to be one digit. Without that check a text that is no number would silently
    // become 0 here.
    const long long condition = ComboBox2->currentText().trimmed().toLongLong();
    const std::string texts[] = {
        Edit14->text().trimmed().toStdString(), Edit15->text().trimmed().toStdString(),
        Edit16->text().trimmed().toStdString(), Edit19->text().trimmed().toStdString(),
        Edit20->text().trimmed().toStdString()};
    // Captures by value, arrays included, because it runs after this method has returned. It reads
    // no widget, so it writes what was collected even if an input changes in between.
    repair.fill = [=](dbase::Table& record) {
        record.setString("MEGNEV", device[0].toStdString());
        record.setString("ESZKTIP", device[1].toStdString());
        record.setString("GYARTO", device[2].toStdString());
        // An empty number leaves its field blank rather than 0; the same holds for FMUNKO and
        // TVIZSGSZ below. Hours typed as 12 store 12, an empty input stores nothing.
        if (!device[3].isEmpty()) record.setInt("GYARTEV", device[3].toLongLong());
        record.setString("GYARISZ", device[4].toStdString());
        record.setString("FHE", device[5].toStdString());
        record.setString("FHI", device[6].toStdString());
        record.setBool("JAV", flags[0]);
        record.setBool("KARB", flags[1]);
        record.setBool("TKARB", flags[2]);
        if (!hours.isEmpty()) record.setInt("FMUNKO", hours.toLongLong());
        record.setString("EA", texts[0]);
        record.setString("EB", texts[1]);
        record.setString("EC", texts[2]);
        record.setMemo("HIBAJ", faultText);
        record.setInt("ALLJU", condition);
        if (!days.isEmpty()) record.setInt("TVIZSGSZ", days.toLongLong());
        record.setString("JAVVEGA", texts[3]);
        record.setString("JAVVEGB", texts[4]);
        record.setMemo("LEIRAS", workText);
    };
    return repair;
}

// Returns false both when the day is taken and when the lookup fails, each with its own message,
// so the caller needs a single test. Errors other than dbase::Error pass through to the guarded
// click.
bool RepairAddForm::dayIsFree(const NewRepair& repair) {
    // One record per device and day. A lookup that fails refuses the save: it could not tell.
    const QString searchCaption = QStringLiteral("Javítás / karbantartás keresés:");
    bool taken = false;
    try {
        // The key holds date and serial only: a second record of device 12 on 2024.03.05 meets the
        // first one, while the same device a day later does not.
        taken = repairKeyTaken(repairs_, repairKey(repair.date, repair.serial));
    } catch (const dbase::Error&) {
        ui::services().message(QStringLiteral("Hiba történt !!!"), searchCaption);
        return false;
    }
    if (taken) {
        ui::services().message(
            QStringLiteral(
                "Ennek a hardver eszköznek erre a napra már van rögzítve javítás / karbantartás "
                "adatrekordja (ugyanarra a hardver eszközre egy napra csak egy javítás / karbantartás "
                "tárolható) !!!"),
            searchCaption);
        return false;
    }
    return true;
}

// Fills taskDate and taskText only when a day count was given and the user agrees; otherwise both
// stay as collectRepair left them. Nothing is written to a table here.
void RepairAddForm::askFollowUp(NewRepair& repair) {
    const QString days = countText(MaskEdit3).trimmed();
    if (days.isEmpty()) return;
    const QString due =
        followUpDate(DateTimePicker1->date(), days.toLongLong()).toString(QStringLiteral("yyyy.MM.dd"));
    if (!ui::services().ask(QStringLiteral("További vizsgálat / karbantartás szükséges ") + days +
                                QStringLiteral(" napon belül. A határidő naplóba ütemezzük feladatként erre "
                                               "a dátumra: ") +
                                due + QStringLiteral(" 09:00 ?"),
                            kWarning))
        return;
    repair.taskDate = due.toStdString();
    repair.taskText = "Vizsg. / karbant. szüks.: " + panel_->value(0).toStdString() + " s.sz. hardv. eszk.";
}

// The save in its fixed order: check, collect, test the key, ask, store, refresh, print, clear. If
// storeRepair throws, the steps after it do not run, so the staged operations and the inputs
// remain for another attempt.
void RepairAddForm::BitBtn2Click() {
    if (!inputsAccepted()) return;
    NewRepair repair = collectRepair();
    if (!dayIsFree(repair)) return;
    // The questions first; the answers are carried out together once everything is stored.
    askFollowUp(repair);
    const bool sheet = ui::services().ask(
        QStringLiteral("Kíván a javításról / karbantartásról munkalapot nyomtatni ?"), QString());
    {
        // The inner block ends the busy cursor before the report is shown.
        ui::BusyCursor busy;
        storeRepair(repairs_, masterdata::dataModuleTable(masterdata::table::tbl_Jav_karb_muv), staging_,
                    masterdata::dataModuleTable(masterdata::table::tbl_HInaplo), repair);
    }
    // These are the tables storeRepair was given to write to; refreshing them lets open views show
    // the new rows.
    for (const char* name : {"tbl_Jav_karb", "tbl_Jav_karb_muv", "tbl_HInaplo"})
        ui::TableEvents::of(masterdata::dataModuleTable(name)).refresh();

    // Must come before resetInputs, because the sheet is filled from the widgets and not from the
    // stored record.
    if (sheet) printWorkSheet();
    masterdata::emptyStaging(staging_);
    resetInputs();
    tabs_->setCurrentIndex(0); // the next record starts where the first one did
}

// Pairs each report control with the text of one input. The control numbers follow no order,
// value(0) going to QRLabel14 and value(4) to QRLabel26, so a new line has to be matched by name.
void RepairAddForm::printWorkSheet() {
    const QString texts[][2] = {
        {QStringLiteral("QRLabel5"), dateText()},
        {QStringLiteral("QRLabel6"), Edit12->text().trimmed()},
        {QStringLiteral("QRLabel14"), panel_->value(0)},
        {QStringLiteral("QRLabel4"), panel_->value(1)},
        {QStringLiteral("QRLabel28"), panel_->value(2)},
        {QStringLiteral("QRLabel9"), panel_->value(3)},
        {QStringLiteral("QRLabel26"), panel_->value(4)},
        {QStringLiteral("QRLabel16"), panel_->value(5)},
        {QStringLiteral("QRLabel31"), panel_->value(6)},
        {QStringLiteral("QRLabel32"), panel_->value(7)},
        {QStringLiteral("QRLabel20"),
         CheckBox1->isChecked() ? QStringLiteral("True") : QStringLiteral("False")},
        {QStringLiteral("QRLabel21"),
         CheckBox2->isChecked() ? QStringLiteral("True") : QStringLiteral("False")},
        {QStringLiteral("QRLabel22"),
         CheckBox3->isChecked() ? QStringLiteral("True") : QStringLiteral("False")},
        {QStringLiteral("QRLabel24"), countText(MaskEdit2).trimmed()},
        {QStringLiteral("QRLabel36"), Edit14->text().trimmed()},
        {QStringLiteral("QRLabel37"), Edit15->text().trimmed()},
        {QStringLiteral("QRLabel38"), Edit16->text().trimmed()},
        {QStringLiteral("QRRichText1"), Memo1->toPlainText()},
        {QStringLiteral("QRLabel41"), ComboBox2->currentText().trimmed()},
        {QStringLiteral("QRLabel43"), countText(MaskEdit3).trimmed()},
        {QStringLiteral("QRLabel45"), Edit19->text().trimmed()},
        {QStringLiteral("QRLabel46"), Edit20->text().trimmed()},
        {QStringLiteral("QRRichText2"), Memo2->toPlainText()},
    };
    // The callback refers to texts by reference, so it has to run before this method returns. The
    // table resolver is left unnamed because no table is read for the sheet.
    masterdata::showReport(form_name::WorkSheetReport,
                           [&](ui::report::Report& report, const ui::report::TableResolver&) {
                               for (const auto& t : texts)
                                   report.setText(t[0].toStdString(), t[1]);
                           });
}

// Drops the whole record without asking, the staged operations included. The dialog stays open on
// the page it was on.
void RepairAddForm::BitBtn3Click() {
    ui::BusyCursor busy;
    masterdata::emptyStaging(staging_);
    resetInputs();
}

// For a visible dialog close() leads through reject() to done(), where the cleanup is, so this
// button and the window's own close button end the same way.
void RepairAddForm::BitBtn1Click() {
    close();
}

// The common end of the dialog. The history is unbound first, then the index of devices_ is put
// back and the staging table emptied. QDialog::done stands outside the guarded block, apart from
// this cleanup.
void RepairAddForm::done(int result) {
    ui::guard(this, [this] {
        bindHistory(false);
        if (deviceIndex_) {
            // Drops the remembered index even when restore() throws. Otherwise the next FormShow
            // would find one still held and not take a new one.
            const auto forget = qScopeGuard([this] { deviceIndex_.reset(); });
            deviceIndex_->restore();
        }
        masterdata::emptyStaging(staging_);
    });
    QDialog::done(result);
}

} // namespace repairs
