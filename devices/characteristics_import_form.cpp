// The characteristics import forms (see characteristics_import_form.h). Reading and importing are
// table steps of their own (characteristics_import.h); the forms add the choices, messages and views.
#include "devices/characteristics_import_form.h"

#include "devices/characteristics_import.h"
#include "devices/characteristics_report.h"
#include "devices/form_names.h"

#include "masterdata/form_parts.h"
#include "masterdata/staging.h"
#include "masterdata/tables.h"

#include "dbase/error.h"
#include "dbase/filter.h"
#include "dbase/table.h"
#include "ui/busy_cursor.h"
#include "ui/db_grid.h"
#include "ui/error_handler.h"
#include "ui/field_binding.h"
#include "ui/form_host.h"
#include "ui/hints.h"
#include "ui/navigator_bar.h"
#include "ui/services.h"
#include "ui/table_events.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

namespace devices {

namespace {

const QString kWarning = QStringLiteral("Figyelem:");
const QString kError = QStringLiteral("Hiba történt:");
const QString kInformation = QStringLiteral("Információ:");

// Shared by the choice of the file and its reading, since a file chosen earlier may be gone when
// it is read.
QString fileNotFound() {
    return QStringLiteral("A megadott állomány nem található !!!");
}

// formClass is the object name with a "T" before it, so Form9 would give TForm9. The name is the
// one the form is registered under with the host.
void setUpForm(QDialog* form, const char* name, const QString& caption) {
    form->setObjectName(QString::fromLatin1(name));
    form->setProperty("formClass", QStringLiteral("T") + QString::fromLatin1(name));
    form->setWindowTitle(caption);
    form->setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

// The parent owns the widget, here and in the helpers below, so the returned pointer is for use
// and never for deleting.
QLineEdit* lineEdit(QWidget* parent, const char* name, const QString& hint = {}) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    if (!hint.isEmpty()) ui::setHint(e, hint);
    return e;
}

// The buddy may be any widget: the import form passes the count labels as buddies of their
// captions.
QLabel* label(QWidget* parent, const QString& text, QWidget* buddy = nullptr, const char* name = nullptr) {
    auto* l = new QLabel(text, parent);
    if (name) l->setObjectName(QString::fromLatin1(name));
    if (buddy) l->setBuddy(buddy);
    return l;
}

QPushButton* pushButton(QWidget* parent, const char* name, const QString& caption, const QString& hint = {}) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    // Inside a QDialog a push button is auto-default unless told otherwise, and Enter in a line
    // edit would then press one.
    b->setAutoDefault(false);
    if (!hint.isEmpty()) ui::setHint(b, hint);
    return b;
}

QToolButton* captionButton(QWidget* parent, const char* name, const QString& caption) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(caption);
    // Without a focus policy of its own a click leaves the keyboard focus where it was, in the
    // grid or a search edit.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QCheckBox* checkBox(QWidget* parent, const char* name, const QString& caption) {
    auto* c = new QCheckBox(caption, parent);
    c->setObjectName(QString::fromLatin1(name));
    return c;
}

// Used both to register the import form and, in the filter form, to find it again, so the two
// can't drift apart.
QString form301() {
    return QString::fromLatin1(form_name::CharacteristicsImport);
}

} // namespace

// --- TForm301 ----------------------------------------------------------------------------------------

CharacteristicsImportForm::CharacteristicsImportForm(dbase::Table& scratch, dbase::Table& staging,
                                                     ui::FormHost* host, QWidget* parent)
    : QDialog(parent), scratch_(scratch), staging_(staging), host_(host) {
    // Makes and connects the widgets; emptying the table and setting the starting state wait for
    // FormShow.
    build();
}

// Widgets get the object names by which other code finds them: the filter form looks up Label2 by
// name. The handlers are connected last, when the widgets they use exist.
void CharacteristicsImportForm::build() {
    setUpForm(this, form_name::CharacteristicsImport,
              QStringLiteral("Hardver eszköz jellemzők importálása:"));
    auto* root = new QVBoxLayout(this);

    auto* file = new QGridLayout;
    LabeledEdit1 = lineEdit(this, "LabeledEdit1");
    LabeledEdit1->setReadOnly(true);
    SpeedButton1 = masterdata::hintSpeedButton(this, QStringLiteral("SpeedButton1"),
                                               QStringLiteral("Import fájl|Import fájl kiválasztása !"));
    LabeledEdit2 = lineEdit(this, "LabeledEdit2");
    LabeledEdit2->setReadOnly(true);
    BitBtn3 = pushButton(this, "BitBtn3", QStringLiteral("Import fájl bejegyzéseinek beolvasása"));
    file->addWidget(label(this, QStringLiteral("Beolvasandó import fájl neve"), LabeledEdit1), 0, 0);
    file->addWidget(LabeledEdit1, 1, 0);
    file->addWidget(SpeedButton1, 1, 1);
    file->addWidget(label(this, QStringLiteral("Beolvasandó import fájl típusa"), LabeledEdit2), 2, 0);
    file->addWidget(LabeledEdit2, 3, 0);
    file->addWidget(BitBtn3, 3, 2);
    file->setColumnStretch(0, 1);
    root->addLayout(file);

    auto* counts = new QGridLayout;
    // The count labels are made before their captions, which take them as buddies.
    Label2 = label(this, QStringLiteral("0"), nullptr, "Label2");
    Label4 = label(this, QStringLiteral("0"), nullptr, "Label4");
    // Each count is the buddy of its caption, so a screen reader reads "caption: count".
    counts->addWidget(label(this, QStringLiteral("Beolvasott import bejegyzések száma"), Label2, "Label1"), 0,
                      0);
    counts->addWidget(Label2, 0, 1);
    counts->addWidget(
        label(this, QStringLiteral("Importálásra kijelölt bejegyzések száma"), Label4, "Label3"), 1, 0);
    counts->addWidget(Label4, 1, 1);
    counts->setColumnStretch(2, 1);
    root->addLayout(counts);

    auto* tools = new QGridLayout;
    SpeedButton2 =
        masterdata::hintSpeedButton(this, QStringLiteral("SpeedButton2"),
                                    QStringLiteral("Szűrés|Beolvasott import bejegyzések szűrése !"));
    CheckBox1 = checkBox(this, "CheckBox1", QStringLiteral("Rendezettség: Jellemző"));
    CheckBox2 = checkBox(this, "CheckBox2", QStringLiteral("Rendezettség: Érték"));
    Edit1 = lineEdit(this, "Edit1", QStringLiteral("Keresendő jellemző megadása !"));
    Edit2 = lineEdit(this, "Edit2", QStringLiteral("Keresendő érték megadása !"));
    SpeedButton3 =
        captionButton(this, "SpeedButton3", QStringLiteral("Importálásra megjelöl / Jelölést visszavon"));
    SpeedButton4 = captionButton(this, "SpeedButton4", QStringLiteral("Szerkeszt"));
    tools->addWidget(SpeedButton2, 0, 0, 2, 1);
    tools->addWidget(CheckBox1, 0, 1);
    tools->addWidget(Edit1, 0, 2);
    tools->addWidget(CheckBox2, 1, 1);
    tools->addWidget(Edit2, 1, 2);
    tools->addWidget(SpeedButton3, 0, 3);
    tools->addWidget(SpeedButton4, 1, 3);
    tools->setColumnStretch(2, 1);
    root->addLayout(tools);

    DBGrid1 = new ui::DbGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    // The grid shows the same scratch_ cursor the handlers work on, so the row selected in it is
    // the row that gets marked or edited.
    ui::TableModel& model = DBGrid1->setTable(scratch_);
    ui::GridColumn mark{"CARC", QStringLiteral("Import")};
    mark.alignment = Qt::AlignHCenter;
    model.setColumns({mark, {"CARA", QStringLiteral("Jellemző")}, {"CARB", QStringLiteral("Érték")}});
    // Entries change through the marking button and the edit form, not by typing into the grid.
    DBGrid1->setReadOnly(true);
    root->addWidget(DBGrid1, 1);

    auto* buttons = new QHBoxLayout;
    BitBtn2 = pushButton(this, "BitBtn2", QStringLiteral("Importál"), QStringLiteral("Adatok importálása !"));
    BitBtn1 = pushButton(this, "BitBtn1", QStringLiteral("Befejezés"), QStringLiteral("Befejezés !"));
    buttons->addStretch();
    buttons->addWidget(BitBtn2);
    buttons->addWidget(BitBtn1);
    root->addLayout(buttons);

    // Takes a pointer to a member function, and QAbstractButton as the common base of tool
    // buttons, push buttons and check boxes. The clicked signal comes from the user's click and
    // not from setChecked, so boxes set from code don't run their handlers.
    const auto on = [this](QAbstractButton* b, void (CharacteristicsImportForm::*handler)()) {
        connect(b, &QAbstractButton::clicked, this,
                ui::guarded(b, [this, handler](bool) { (this->*handler)(); }));
    };
    on(SpeedButton1, &CharacteristicsImportForm::SpeedButton1Click);
    on(BitBtn3, &CharacteristicsImportForm::BitBtn3Click);
    on(CheckBox1, &CharacteristicsImportForm::CheckBox1Click);
    on(CheckBox2, &CharacteristicsImportForm::CheckBox2Click);
    on(SpeedButton2, &CharacteristicsImportForm::SpeedButton2Click);
    on(SpeedButton3, &CharacteristicsImportForm::SpeedButton3Click);
    on(SpeedButton4, &CharacteristicsImportForm::SpeedButton4Click);
    on(BitBtn2, &CharacteristicsImportForm::BitBtn2Click);
    on(BitBtn1, &CharacteristicsImportForm::BitBtn1Click);
    // Only what the user types searches: clearing the edits from code moves nothing.
    connect(Edit1, &QLineEdit::textEdited, this,
            ui::guarded(Edit1, [this](const QString&) { Edit1Change(); }));
    connect(Edit2, &QLineEdit::textEdited, this,
            ui::guarded(Edit2, [this](const QString&) { Edit2Change(); }));
}

// FormShow works on tables and may throw, and an exception must not leave an event handler into
// Qt, hence the guard.
void CharacteristicsImportForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    ui::guard(this, [this] { FormShow(); });
}

// QDialog's ways of closing meet here: accept and reject call done, and close() on a visible
// dialog gets here through reject. Cleaning up in this place therefore covers the finish button,
// Escape and the window's close button alike. It runs before the base class hides the form.
void CharacteristicsImportForm::done(int result) {
    ui::guard(this, [this] { FormClose(); });
    QDialog::done(result);
}

// An empty name means no index, which gives the table's own order. The index is set on the table
// directly, so the refresh is needed for the views to show the new order.
void CharacteristicsImportForm::setOrder(const char* index) {
    scratch_.setIndexName(index);
    ui::TableEvents::of(scratch_).refresh();
}

// Puts the form in its starting state: an empty scratch table without filter or index, and
// controls that stay off until BitBtn3Click has read a file. The table's former index and filter
// are noted first and come back in FormClose.
void CharacteristicsImportForm::FormShow() {
    keep_.reset();
    // Has to come before the lines below clear the filter and the index, or there would be nothing
    // left to restore.
    keep_.emplace(scratch_, dbase::Keep::Index | dbase::Keep::Filter,
                  [this] { ui::TableEvents::of(scratch_).refresh(); });
    // Rows the statistics left behind are nobody's entries: one they marked would be imported unasked.
    masterdata::emptyStaging(scratch_);
    scratch_.setFilter("");
    scratch_.setFiltered(false);
    marked_ = 0;
    LabeledEdit1->clear();
    LabeledEdit2->clear();
    // Importing is off until a file has been read; BitBtn3Click turns it on with the search and
    // filter controls.
    BitBtn2->setEnabled(false);
    for (QCheckBox* box : {CheckBox1, CheckBox2}) {
        const QSignalBlocker quiet(box);
        box->setChecked(false);
        box->setEnabled(false);
    }
    for (QLineEdit* edit : {Edit1, Edit2}) {
        edit->clear();
        edit->setEnabled(false);
    }
    SpeedButton2->setEnabled(false);
    // Comes last, so that its refresh also shows the views the emptied and unfiltered table.
    setOrder("");
}

void CharacteristicsImportForm::FormClose() {
    // keep_ is set from FormShow until here, so a second call, or one with no showing before it,
    // does nothing.
    if (!keep_) return;
    ui::BusyCursor busy;
    // The first error is held back so that the second step still runs: a failed emptying must not
    // leave the table with this form's index and filter. Where both fail, the first error is the
    // one reported.
    std::exception_ptr failed;
    try {
        masterdata::emptyStaging(scratch_); // a pending edit is dropped with the entries
    } catch (...) {
        failed = std::current_exception();
    }
    try {
        keep_->restore();
    } catch (...) {
        if (!failed) failed = std::current_exception();
    }
    // Dropped before the rethrow, so that closing again after an error doesn't repeat the cleanup.
    keep_.reset();
    if (failed) std::rethrow_exception(failed);
}

void CharacteristicsImportForm::SpeedButton1Click() {
    // Goes in as the filter to offer and comes back as the one the user picked.
    QString filter = lastFilter_;
    const QString name = ui::services().openFileName(QStringLiteral("Importálandó fájl kiválasztása:"),
                                                     QString(), reportFileFilter(), &filter);
    // Remembered even when no usable file was chosen, so the next dialog opens with the same
    // filter.
    if (!filter.isEmpty()) lastFilter_ = filter;
    if (name.isEmpty() || !QFileInfo(name).isFile()) {
        ui::services().message(fileNotFound(), kError);
        return;
    }
    // The name and its kind go together: a name that is kept keeps its kind too.
    if (name.trimmed().isEmpty() || QFileInfo(name).suffix().isEmpty()) return;
    // Both fields are read-only for the user and are filled together here, so BitBtn3Click finds a
    // name and a kind that belong to each other.
    LabeledEdit1->setText(name);
    // A filter that maps to no kind falls back to the default given here. The field holds the
    // kind's display name, which BitBtn3Click turns back into a kind through reportKindNamed, so
    // both directions must know the same names.
    LabeledEdit2->setText(reportKindName(reportKindOfFilter(filter).value_or(ReportKind::Aida64)));
}

// Appends the chosen file's entries to those already in the scratch table and moves to the first
// new one. A file that can't be read changes nothing but a pending edit, which is posted before
// the read.
void CharacteristicsImportForm::BitBtn3Click() {
    // Trimmed for the emptiness test alone: the read below takes the field's text unchanged, since
    // blanks may be part of a path.
    const QString name = LabeledEdit1->text().trimmed();
    const std::optional<ReportKind> kind = reportKindNamed(LabeledEdit2->text());
    if (name.isEmpty() || !kind) {
        ui::services().message(
            QStringLiteral("A beolvasandó fájl nevének és típusának megadása kötelező !!!"), kWarning);
        return;
    }
    std::optional<int> appended;
    std::uint32_t firstNew = 0;
    {
        ui::BusyCursor busy;
        // Posting comes before the count: a pending new row would otherwise be added later and
        // shift the numbers.
        postPendingEdit();
        // Record numbers start at 1 and new rows go to the end: with 120 raw records before the
        // read, the first new entry is record 121.
        firstNew = scratch_.rawRecordCount() + 1;
        appended = appendReportFile(scratch_, LabeledEdit1->text(), *kind);
    }
    if (!appended) {
        ui::services().message(fileNotFound(), kError);
        return;
    }
    // The rows were posted through a cursor of appendReportFile's own, so the views on scratch_
    // have to be told here.
    ui::TableEvents::of(scratch_).refresh();
    // The jump fails when the file gave no entries, as with record 121 in a table of 120. The
    // cursor then stays where it is, or goes to the first row if it stands on none.
    if (!scratch_.gotoRecNo(firstNew) && scratch_.recNo() == 0) scratch_.first();
    Label2->setText(QString::number(*appended));
    // The list type is spelled out because the pointers are of different widget classes, from
    // which a braced list can't deduce one type.
    for (QWidget* w :
         std::initializer_list<QWidget*>{CheckBox1, CheckBox2, Edit1, Edit2, SpeedButton2, BitBtn2})
        w->setEnabled(true);
}

// The two order boxes work as a pair of which at most one is ticked and both may be off. Ticking
// this one unticks the other, opens just its own search edit and orders by CARA; unticking it
// closes both edits and drops the index. Both edits are emptied either way, as a text typed for
// the former order no longer fits.
void CharacteristicsImportForm::CheckBox1Click() {
    Edit1->clear();
    Edit2->clear();
    if (CheckBox1->isChecked()) {
        const QSignalBlocker quiet(CheckBox2);
        CheckBox2->setChecked(false);
        Edit1->setEnabled(true);
        Edit2->setEnabled(false);
        setOrder("CARA");
        return;
    }
    // Reached when this box was just unticked. If the other were ticked, its order would stay in
    // force.
    if (!CheckBox2->isChecked()) {
        Edit1->setEnabled(false);
        Edit2->setEnabled(false);
        setOrder("");
    }
}

// The mirror of CheckBox1Click for the value: index CARB and Edit2. A change to one of the two
// handlers belongs in the other as well.
void CharacteristicsImportForm::CheckBox2Click() {
    Edit1->clear();
    Edit2->clear();
    if (CheckBox2->isChecked()) {
        const QSignalBlocker quiet(CheckBox1);
        CheckBox1->setChecked(false);
        Edit1->setEnabled(false);
        Edit2->setEnabled(true);
        setOrder("CARB");
        return;
    }
    if (!CheckBox1->isChecked()) {
        Edit1->setEnabled(false);
        Edit2->setEnabled(false);
        setOrder("");
    }
}

// Moves the cursor to the entry nearest to the typed text; no row is hidden or changed. A
// dbase::Error becomes a message under the given caption, while other exceptions go on to the
// guarded connection.
void CharacteristicsImportForm::searchNearest(QLineEdit* edit, const char* index, const QString& caption) {
    try {
        // findNearest searches by the current index, so that has to be the edit's own.
        // BitBtn3Click enables both edits even with no order ticked, so the index may be another
        // one here. It is set just when it differs, which spares a refresh at each keystroke.
        if (scratch_.indexName() != index) setOrder(index);
        scratch_.findNearest(edit->text().toStdString());
    } catch (const dbase::Error&) {
        ui::services().message(QStringLiteral("Hiba történt !!!"), caption);
    }
}

void CharacteristicsImportForm::Edit1Change() {
    searchNearest(Edit1, "CARA", QStringLiteral("Jellemző keresés:"));
}

void CharacteristicsImportForm::Edit2Change() {
    searchNearest(Edit2, "CARB", QStringLiteral("Érték keresés:"));
}

void CharacteristicsImportForm::SpeedButton2Click() {
    // Without a host the button does nothing. The filter form works on the same scratch_ table, so
    // its filter takes effect here directly.
    if (host_) masterdata::showHostForm(*host_, QString::fromLatin1(form_name::CharacteristicsImportFilter));
}

// True means the user has been told and the caller must stop. Whether the table is open is asked
// first, since a closed one has no count to read.
bool CharacteristicsImportForm::refuseWhenEmpty() {
    if (scratch_.active() && scratch_.recordCount() > 0) return false;
    ui::services().message(QStringLiteral("Nincsenek beolvasott bejegyzések !!!"),
                           QStringLiteral("figyelem"));
    return true;
}

// Turns the mark of the current entry on or off: edit, write CARC, post. importEntries later picks
// the rows by this mark.
void CharacteristicsImportForm::SpeedButton3Click() {
    if (refuseWhenEmpty()) return;
    // Record number 0 means the cursor stands on no row, and an edit needs one.
    if (scratch_.recNo() == 0) scratch_.first();
    ui::TableEvents& events = ui::TableEvents::of(scratch_);
    events.edit();
    // Read before CARC is overwritten, since both the new value and the step of the counter depend
    // on it. Anything in the field counts as a mark here.
    const bool wasMarked = !scratch_.asString("CARC").empty();
    if (wasMarked)
        scratch_.clear("CARC");
    else
        scratch_.setString("CARC", kImportMark);
    events.post();
    // Counted by steps rather than by going through the table: with 3 marked, marking another
    // gives 4 and taking it back gives 3. It follows the post, so a failed post leaves the count
    // alone.
    marked_ += wasMarked ? -1 : 1;
    Label4->setText(QString::number(marked_));
}

void CharacteristicsImportForm::SpeedButton4Click() {
    if (refuseWhenEmpty()) return;
    // The edit form is bound to the cursor's current row and has no buttons to move with, so a row
    // must be chosen before it opens.
    if (scratch_.recNo() == 0) scratch_.first();
    if (host_) masterdata::showHostForm(*host_, QString::fromLatin1(form_name::CharacteristicsImportEdit));
}

// Reading and importing use cursors of their own, which would not see a change still pending in
// this one. Called before both, so what the user has typed counts; outside an edit it does
// nothing.
void CharacteristicsImportForm::postPendingEdit() {
    ui::TableEvents& events = ui::TableEvents::of(scratch_);
    if (events.editing()) events.post();
}

// Copies the marked entries into the staging table and reports the outcome. An error leaves
// through the guarded connection before any message of success.
void CharacteristicsImportForm::BitBtn2Click() {
    ImportOutcome outcome;
    {
        // The block ends the busy cursor before a message box waits for the user.
        ui::BusyCursor busy;
        postPendingEdit();
        outcome = importEntries(scratch_, staging_);
    }
    if (outcome.imported == 0) {
        ui::services().message(QStringLiteral("Nincs importálásra megjelölt beolvasott bejegyzés !!!"),
                               kWarning);
        return;
    }
    // The import posted its rows through another cursor, so the views on the staging table learn
    // of them here.
    ui::TableEvents::of(staging_).refresh();
    ui::services().message(QStringLiteral("Importálás rendben megtörtént !!!"), kInformation);
    // Shortened entries are among the imported ones, not in addition to them: 10 imported with 2
    // shortened means 10 new rows, 2 of them cut.
    if (outcome.shortened > 0)
        ui::services().message(
            QStringLiteral("Rövidítve átvett bejegyzések száma: %1 !!!").arg(outcome.shortened),
            kInformation);
}

void CharacteristicsImportForm::BitBtn1Click() {
    close();
}

// --- TForm302 ----------------------------------------------------------------------------------------

CharacteristicsFilterForm::CharacteristicsFilterForm(dbase::Table& scratch, ui::FormHost* host,
                                                     QWidget* parent)
    : QDialog(parent), scratch_(scratch), host_(host) {
    // Builds the whole form in the constructor. Nothing is reset when it is shown, so the last
    // condition typed is still there when the user comes back.
    setUpForm(this, form_name::CharacteristicsImportFilter,
              QStringLiteral("Beolvasott import bejegyzések szűrése:"));
    auto* root = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    Edit1 = lineEdit(this, "Edit1");
    Edit2 = lineEdit(this, "Edit2");
    for (QLineEdit* e : {Edit1, Edit2})
        e->setMaxLength(20);
    CheckBox2 = checkBox(this, "CheckBox2", QStringLiteral("És"));
    CheckBox3 = checkBox(this, "CheckBox3", QStringLiteral("Vagy"));
    CheckBox1 = checkBox(this, "CheckBox1", QStringLiteral("Bekapcsol"));
    grid->addWidget(label(this, QStringLiteral("Jellemző"), Edit1), 0, 0);
    grid->addWidget(Edit1, 0, 1);
    auto* connectors = new QHBoxLayout;
    connectors->addWidget(CheckBox2);
    connectors->addWidget(CheckBox3);
    connectors->addStretch();
    grid->addLayout(connectors, 1, 1);
    grid->addWidget(label(this, QStringLiteral("Érték"), Edit2), 2, 0);
    grid->addWidget(Edit2, 2, 1);
    grid->addWidget(CheckBox1, 3, 1);
    root->addLayout(grid);
    auto* buttons = new QHBoxLayout;
    auto* set = pushButton(this, "BitBtn2", QStringLiteral("Beállít"),
                           QStringLiteral("Megadott szűrési feltétel beállítása !"));
    auto* finish = pushButton(this, "BitBtn1", QStringLiteral("Befejezés"), QStringLiteral("Befejezés !"));
    buttons->addStretch();
    buttons->addWidget(set);
    buttons->addWidget(finish);
    root->addLayout(buttons);
    connect(set, &QPushButton::clicked, this, ui::guarded(set, [this](bool) { BitBtn2Click(); }));
    connect(finish, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
}

// Builds one expression from the two values and the ticked connectors, in the order they stand on
// the form. Name CPU, the first connector and value i5 give CARA = CPU and CARB = i5, each value
// in quotes; a name alone gives just the first comparison.
void CharacteristicsFilterForm::BitBtn2Click() {
    const QString name = Edit1->text().trimmed();
    const QString value = Edit2->text().trimmed();
    if (name.isEmpty() && value.isEmpty() && !CheckBox2->isChecked() && !CheckBox3->isChecked()) {
        ui::services().message(QStringLiteral("Nincs megadva szűrési feltétel !!!"), kWarning);
        return;
    }
    // Both values are quoted: the user's text never becomes part of the expression's syntax.
    std::string condition;
    if (!name.isEmpty()) condition += "CARA = " + dbase::quote(name.toStdString());
    if (CheckBox2->isChecked()) condition += " and ";
    if (CheckBox3->isChecked()) condition += " or ";
    if (!value.isEmpty()) condition += "CARB = " + dbase::quote(value.toStdString());
    // A connector with nothing before or after it leaves blanks at that end, which are taken off
    // here.
    condition = QString::fromStdString(condition).trimmed().toStdString();
    // The parts are joined as given, so the expression may be incomplete, for instance a connector
    // with no value after it. An Error from setFilter is told to the user, and the return skips
    // the switch and refresh below.
    try {
        scratch_.setFilter(condition);
    } catch (const dbase::Error&) {
        ui::services().message(QStringLiteral("Hibás a szűrési feltétel !!!"),
                               QStringLiteral("Szűrő beállítása:"));
        return;
    }
    // The condition is stored whether or not the box is ticked; the box decides if it is applied.
    scratch_.setFiltered(CheckBox1->isChecked());
    ui::TableEvents::of(scratch_).refresh();
    // The import form is looked up by name and its count updated where both it and the label
    // exist; with no host or no such form the filter still holds.
    if (QDialog* importForm = host_ ? host_->form(form301()) : nullptr)
        if (auto* count = importForm->findChild<QLabel*>(QStringLiteral("Label2")))
            masterdata::showRecordCount(count, scratch_);
}

void CharacteristicsFilterForm::BitBtn1Click() {
    close();
}

// --- TForm303 ----------------------------------------------------------------------------------------

CharacteristicsEditForm::CharacteristicsEditForm(dbase::Table& scratch, QWidget* parent) : QDialog(parent) {
    // Edits the current row of the scratch table it shares with the import form. It has no row of
    // its own to load, so it follows whatever row that cursor stands on.
    setUpForm(this, form_name::CharacteristicsImportEdit,
              QStringLiteral("Beolvasott import bejegyzés szerkesztése:"));
    auto* root = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    DBNavigator1 = new ui::NavigatorBar(this);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    // Just Post and Cancel are shown, so this form offers no button to move to, insert or delete
    // an entry.
    DBNavigator1->setVisibleButtons({ui::NavigatorBar::Post, ui::NavigatorBar::Cancel});
    DBNavigator1->setTable(&scratch);
    auto* finish = pushButton(this, "BitBtn1", QStringLiteral("Befejezés"), QStringLiteral("Befejezés !"));
    top->addWidget(DBNavigator1);
    top->addStretch();
    top->addWidget(finish);
    root->addLayout(top);
    auto* grid = new QGridLayout;
    auto* name = lineEdit(this, "DBEdit1");
    auto* value = lineEdit(this, "DBEdit2");
    // Bound to the shared table, so an edit left unposted when this form closes is still pending
    // there: the import form posts it before reading or importing, or drops it on closing.
    ui::bind(name, scratch, "CARA");
    ui::bind(value, scratch, "CARB");
    grid->addWidget(label(this, QStringLiteral("Jellemző"), name), 0, 0);
    grid->addWidget(name, 0, 1);
    grid->addWidget(label(this, QStringLiteral("Érték"), value), 1, 0);
    grid->addWidget(value, 1, 1);
    root->addLayout(grid);
    connect(finish, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
}

void CharacteristicsEditForm::BitBtn1Click() {
    close();
}

// Registers the three forms with the host under the names they look each other up by. They share
// one scratch table, which is how a filter or an edit made in one shows in the others; the staging
// table goes to the import form alone.
void createCharacteristicsImportForms(ui::FormHost& host) {
    dbase::Table& scratch = masterdata::dataModuleTable(masterdata::table::tbl_tmp);
    dbase::Table& staging = masterdata::dataModuleTable(masterdata::table::tbl_Hardver_tet_tmp);
    // std::ref passes the table itself on to a constructor that takes a reference; a plain
    // argument might be copied for the later creation.
    host.createLater<CharacteristicsEditForm>(QString::fromLatin1(form_name::CharacteristicsImportEdit),
                                              std::ref(scratch));
    host.createLater<CharacteristicsFilterForm>(QString::fromLatin1(form_name::CharacteristicsImportFilter),
                                                std::ref(scratch), &host);
    // The filter and import forms keep the host's address, so the host must outlive them.
    host.createLater<CharacteristicsImportForm>(form301(), std::ref(scratch), std::ref(staging), &host);
}

} // namespace devices
