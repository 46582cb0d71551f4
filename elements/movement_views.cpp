// The warehouse movement views and the inventory form.
#include "elements/movement_views.h"

#include "elements/form_names.h"
#include "elements/issue_prefill.h"
#include "elements/reports.h"

#include "masterdata/form_parts.h"
#include "masterdata/record_parts.h"
#include "masterdata/reports.h"
#include "masterdata/tables.h"

#include "dbase/filter.h"
#include "dbase/table.h"
#include "ui/db_grid.h"
#include "ui/enter_to_next.h"
#include "ui/error_handler.h"
#include "ui/field_binding.h"
#include "ui/form_host.h"
#include "ui/hints.h"
#include "ui/navigator_bar.h"
#include "ui/number_text.h"
#include "ui/read_only_look.h"
#include "ui/services.h"
#include "ui/table_events.h"

#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace elements {

namespace {

// Lets the user follow stock movements from the inventory list to an element's items and on to the
// details of a single item, and prints them at the list and item levels. The forms open one
// another by name through the form host and work on the same two table cursors, so the record
// chosen in one decides what the next one shows. The item form also copies texts from the movement
// view and therefore needs that view showing. The two forms that set a date filter record the
// table's state when shown and put it back in done(), before the dialog closes.
const QString kDateMask = QStringLiteral("9999.99.99");

void nameForm(QDialog* form, const char* instance, const QString& caption) {
    form->setObjectName(QString::fromLatin1(instance));
    form->setProperty("formClass", QLatin1Char('T') + QString::fromLatin1(instance));
    form->setWindowTitle(caption);
}

QLineEdit* dateInput(QWidget* form, const char* name) {
    auto* e = new QLineEdit(form);
    e->setObjectName(QString::fromLatin1(name));
    // The inputs use the same mask that dateRangeFilter later passes to maskIsBlank; if the two
    // differed, an untouched input could no longer be told from a filled one.
    e->setInputMask(masterdata::qtInputMask(kDateMask));
    ui::enterToNext(e);
    return e;
}

QPushButton* button(QWidget* form, const char* name, const QString& caption, const QString& hint = {}) {
    auto* b = new QPushButton(caption, form);
    b->setObjectName(QString::fromLatin1(name));
    // Qt makes buttons in a dialog auto-default, so Enter in an input would press one of them.
    // Here Enter in a date input is meant to move on to the next input.
    b->setAutoDefault(false);
    if (!hint.isEmpty()) ui::setHint(b, hint);
    return b;
}

// A read-only edit bound to a field, under its label, in the next row of `grid`.
QLineEdit* boundEdit(QWidget* form, QGridLayout* grid, int row, const char* name, const char* label,
                     dbase::Table& table, const char* field) {
    auto* e = new QLineEdit(form);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(true);
    ui::bind(e, table, field);
    auto* l = new QLabel(QString::fromUtf8(label), form);
    l->setBuddy(e);
    grid->addWidget(l, row, 0);
    grid->addWidget(e, row, 1);
    return e;
}

// Every record of the file a shared cursor shows, whatever its link and filter (deleted ones left out).
std::uint32_t wholeFileCount(dbase::Table& shared) {
    // A closed table counts as empty, so the label shows 0 and no cursor is opened.
    if (!shared.active()) return 0;
    // The count runs on a cursor of its own, so dropping the link and the filter leaves the shared
    // cursor's position and the records in the grid as they are. The cursor goes away when the
    // function returns.
    const std::unique_ptr<dbase::Table> own = dbase::Table::cursorOf(shared);
    own->setMasterSource(nullptr);
    own->setFiltered(false);
    return own->recordCount();
}

// Receipts and issues stand in the same list, so the columns hold the fields of both kinds, such
// as BEVET and KIVET. The names must be fields of the movement table; the texts are the headings.
std::vector<ui::GridColumn> movementColumns() {
    return {{"TTSZ", QStringLiteral("Tétel sz.")},
            {"MEGN", QStringLiteral("Elem név")},
            {"DAT", QStringLiteral("Dátum")},
            {"SZALL", QStringLiteral("Szállító")},
            {"BIZ", QStringLiteral("Bizonylat szám")},
            {"BEVBIZ", QStringLiteral("Bev.-i biz.")},
            {"KIVBIZ", QStringLiteral("Kiv.-i biz.")},
            {"KIVOK", QStringLiteral("Kivételezés oka")},
            {"KESZLE", QStringLiteral("Készl. m. előtt")},
            {"EGYSAR", QStringLiteral("Egys. ár")},
            {"BEVET", QStringLiteral("Bevét")},
            {"KIVET", QStringLiteral("Kivét")},
            {"AR", QStringLiteral("Ár")},
            {"KESZL", QStringLiteral("Készlet")},
            {"STORNO", QStringLiteral("Sztornózva")},
            {"STORNOT", QStringLiteral("Sztornó tétel")},
            {"BIZNYOMT", QStringLiteral("Biz. nyomtatva")}};
}

} // namespace

// Decides the kind by which of the two document numbers is filled, spaces not counting. A receipt
// number "12" beside an issue number of blanks gives Receipt; both filled or both empty gives
// Unknown, as neither then tells the kind.
MovementKind movementKind(const QString& receiptDocument, const QString& issueDocument) {
    const bool receipt = !receiptDocument.trimmed().isEmpty();
    const bool issue = !issueDocument.trimmed().isEmpty();
    if (receipt && !issue) return MovementKind::Receipt;
    if (issue && !receipt) return MovementKind::Issue;
    return MovementKind::Unknown;
}

// Makes the filter text for a range of DAT, or shows a message and returns nothing when either
// date is blank. The callers return on an empty result before they touch the table, so a filter
// set earlier stays in force.
std::optional<std::string> dateRangeFilter(const QString& start, const QString& end) {
    if (masterdata::maskIsBlank(start, kDateMask) || masterdata::maskIsBlank(end, kDateMask)) {
        ui::services().message(QStringLiteral("A kezdő és a záró időszak megadása kötelező !!!"),
                               QStringLiteral("Figyelem:"));
        return std::nullopt;
    }
    // Both bounds belong to the range, so the same date in both inputs selects the items of that
    // one day.
    return "DAT >= " + dbase::quote(start.trimmed().toStdString()) +
           " and DAT <= " + dbase::quote(end.trimmed().toStdString());
}

// --- TForm165 ------------------------------------------------------------------------------------------

MovementView::MovementView(dbase::Table& elements, dbase::Table& movements, ui::FormHost& host,
                           QWidget* parent)
    : QDialog(parent), elements_(elements), movements_(movements), host_(host) {
    nameForm(this, form_name::MovementView, QStringLiteral("Raktári mozgás adatok:"));

    const masterdata::CountPanel panel =
        masterdata::addCountPanel(this, QStringLiteral("Hardver elemek mozgási tételeinek száma"));
    label2_ = panel.count;
    // The navigator steps through the elements, not the movements; the movement cursor follows
    // through its link to the current element.
    navigator_ = masterdata::addNavigator(panel, &elements_, masterdata::browseNavigatorButtons());
    auto* print = masterdata::hintSpeedButton(this, QStringLiteral("SpeedButton1"),
                                              QStringLiteral("Nyomtatás|Adatok nyomtatása !"));
    panel.layout->addWidget(print);
    panel.layout->addStretch();
    QPushButton* finish = masterdata::addFinishButton(panel);

    auto* fields = new QGridLayout;
    // MovementItemView finds these four edits by their object names and copies their texts in this
    // order, so a change to the names or the order has to be made there as well.
    boundEdit(this, fields, 0, "DBEdit1", "Hardver elem név", elements_, "MEGNEV");
    boundEdit(this, fields, 1, "DBEdit2", "Elem típus", elements_, "ELEMTIP");
    boundEdit(this, fields, 2, "DBEdit3", "Gyártó", elements_, "GYARTO");
    boundEdit(this, fields, 3, "DBEdit4", "Akt. készlet a raktárban", elements_, "AKTK");

    auto* itemsRow = new QHBoxLayout;
    itemsRow->addWidget(new QLabel(QStringLiteral("Raktári mozgási tételek:"), this));
    label5_ = new QLabel(QStringLiteral("0"), this);
    label5_->setObjectName(QStringLiteral("Label5"));
    itemsRow->addWidget(label5_);
    itemsRow->addStretch();
    itemsRow->addWidget(new QLabel(QStringLiteral("Időszak"), this));
    checkBox_ = new QCheckBox(this);
    checkBox_->setObjectName(QStringLiteral("CheckBox1"));
    start_ = dateInput(this, "MaskEdit1");
    end_ = dateInput(this, "MaskEdit2");
    setRange_ = masterdata::hintSpeedButton(this, QStringLiteral("SpeedButton2"),
                                            QStringLiteral("Beállítás|Szűrés beállítása !"));
    itemsRow->addWidget(checkBox_);
    itemsRow->addWidget(start_);
    itemsRow->addWidget(new QLabel(QStringLiteral("-"), this));
    itemsRow->addWidget(end_);
    itemsRow->addWidget(setRange_);

    grid_ = new ui::DbGrid(this);
    grid_->setObjectName(QStringLiteral("DBGrid1"));
    // The grid shows the shared movement cursor itself, so the row selected here is the item that
    // BitBtn2Click and the item form read.
    grid_->setTable(movements_).setColumns(movementColumns());
    grid_->setReadOnly(true);
    ui::setHint(grid_,
                QStringLiteral("Dupla click: Tétel részletes adatai|Dupla click: Tétel részletes adatainak "
                               "megtekintése !"));
    // Mouse events of a scrolling view arrive at its viewport, so a filter on the grid itself
    // would miss the double click.
    grid_->viewport()->installEventFilter(this);
    QPushButton* show = button(this, "BitBtn2", QStringLiteral("Akt. tétel megjelenítése"),
                               QStringLiteral("Aktuális tétel részletes adatai !"));

    auto* root = new QVBoxLayout(this);
    root->addWidget(panel.frame);
    root->addLayout(fields);
    root->addLayout(itemsRow);
    root->addWidget(grid_, 1);
    root->addWidget(show, 0, Qt::AlignLeft);
    ui::readOnlyLook(this);

    connect(finish, &QPushButton::clicked, this, ui::guarded(finish, [this](bool) { BitBtn1Click(); }));
    connect(print, &QToolButton::clicked, this, ui::guarded(print, [this](bool) { SpeedButton1Click(); }));
    connect(setRange_, &QToolButton::clicked, this,
            ui::guarded(setRange_, [this](bool) { SpeedButton2Click(); }));
    connect(show, &QPushButton::clicked, this, ui::guarded(show, [this](bool) { BitBtn2Click(); }));
    // A click, or a key that changes the box, applies the box's state (a key that does not change
    // it applies the same state again).
    connect(checkBox_, &QCheckBox::clicked, this, ui::guarded(checkBox_, [this](bool) { CheckBox1Click(); }));
    checkBox_->installEventFilter(this);
    // A step to another element changes which movements the cursor shows, so the item count has to
    // be taken again.
    connect(navigator_, &ui::NavigatorBar::actionDone, this, [this] { showItemCount(); });
}

MovementView::~MovementView() = default;

void MovementView::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored. Running FormShow on those would clear the dates and the tick while the user is
    // working.
    if (!event->spontaneous()) ui::guard(this, [this] { FormShow(); });
}

void MovementView::FormShow() {
    // Index, filter text and switch of the movement table come back at close, on every path.
    kept_.reset();
    // The guard records the index and the filter as they are now, so it must be made before the
    // user can set a range. Its callback lets the views of the table follow once the old state is
    // back.
    kept_.emplace(movements_, dbase::Keep::Index | dbase::Keep::Filter,
                  [this] { ui::TableEvents::of(movements_).refresh(); });
    // The list opens on the element's first item rather than wherever the shared cursor last
    // stood.
    if (movements_.active() && !movements_.isEmpty()) movements_.first();
    // This label counts the movements of the whole file, while Label5 counts those the cursor
    // shows under its link and filter.
    label2_->setText(QString::number(wholeFileCount(movements_)));
    // setChecked does not emit clicked, so CheckBox1Click does not run here; that is why the date
    // inputs and the range button are disabled by hand below.
    checkBox_->setChecked(false);
    for (QLineEdit* e : {start_, end_}) {
        e->clear();
        e->setEnabled(false);
    }
    setRange_->setEnabled(false);
    navigator_->updateButtons();
    showItemCount();
}

// Counts what the shared cursor shows at the moment, so it has to be called after a change of the
// element or of the filter.
void MovementView::showItemCount() {
    label5_->setText(QString::number(movements_.active() ? movements_.recordCount() : 0));
}

// Ticking the box just opens the inputs; the range takes effect when SpeedButton2Click sets it.
// Unticking lifts the filter at once.
void MovementView::CheckBox1Click() {
    const bool on = checkBox_->isChecked();
    start_->setEnabled(on);
    end_->setEnabled(on);
    setRange_->setEnabled(on);
    // The test of filtered() makes a repeated call harmless, which matters because a key release
    // can bring the same state a second time. Only the filter's switch goes off: its text and the
    // dates in the inputs stay, so the range can be set again after another tick.
    if (!on && movements_.active() && movements_.filtered()) {
        movements_.setFiltered(false);
        ui::TableEvents::of(movements_).refresh();
        showItemCount();
    }
}

void MovementView::SpeedButton2Click() {
    // displayText keeps the mask's blanks and separators, which the comparison with the mask
    // needs; text() would leave the blanks out.
    const std::optional<std::string> filter = dateRangeFilter(start_->displayText(), end_->displayText());
    if (!filter) return;
    // The new text goes in before the switch goes on, so the table is not filtered by an older
    // range in between. The count follows last because it depends on the result.
    movements_.setFilter(*filter);
    movements_.setFiltered(true);
    ui::TableEvents::of(movements_).refresh();
    showItemCount();
}

void MovementView::BitBtn2Click() {
    // Record number 0 means there is no current item. The document fields are then not read, and
    // the case ends in the same message as an item whose kind cannot be told.
    const bool item = movements_.active() && movements_.recNo() != 0;
    const MovementKind kind = item ? movementKind(QString::fromStdString(movements_.asString("BEVBIZ")),
                                                  QString::fromStdString(movements_.asString("KIVBIZ")))
                                   : MovementKind::Unknown;
    switch (kind) {
    case MovementKind::Receipt:
        // The item form is opened while this dialog is still showing, because its FormShow fills
        // nothing otherwise.
        host_.show(QString::fromLatin1(form_name::ReceiptItemView));
        return;
    case MovementKind::Issue:
        host_.show(QString::fromLatin1(form_name::IssueItemView));
        return;
    case MovementKind::Unknown:
        ui::services().message(
            QStringLiteral("A bizonylatok alapján nem állapítható meg a mozgás típusa !!!"),
            QStringLiteral("Hiba történt:"));
        return;
    }
}

void MovementView::SpeedButton1Click() {
    masterdata::showReport("TQuickReport168",
                           [](ui::report::Report& report, const ui::report::TableResolver&) {
                               report.setTitle(QStringLiteral("Raktári Mozgás Adatok"));
                               report.setSubtitle(QString());
                           });
}

void MovementView::BitBtn1Click() {
    accept();
}

// The finish button, Esc and the window's close button all end in done(), so restoring here covers
// each way of closing. The guard is dropped afterwards, so a further call finds nothing to
// restore.
void MovementView::done(int result) {
    if (kept_) {
        ui::guard(this, [this] { kept_->restore(); });
        kept_.reset();
    }
    QDialog::done(result);
}

bool MovementView::eventFilter(QObject* watched, QEvent* event) {
    // Returning true keeps the double click from the grid's own handling; other mouse events pass
    // through.
    if (watched == grid_->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        ui::guard(grid_, [this] { BitBtn2Click(); });
        return true;
    }
    // The filter runs before the box handles the release. For the space key this applies the old
    // state, and the clicked signal that follows applies the new one. The event is passed on, as
    // the box would not change otherwise.
    if (watched == checkBox_ && event->type() == QEvent::KeyRelease)
        ui::guard(checkBox_, [this] { CheckBox1Click(); });
    return QDialog::eventFilter(watched, event);
}

// --- TForm166, TForm167 ---------------------------------------------------------------------------------

MovementItemView::MovementItemView(MovementKind kind, dbase::Table& movements, ui::FormHost& host,
                                   QWidget* parent)
    : QDialog(parent), kind_(kind), movements_(movements), host_(host) {
    const bool receipt = kind == MovementKind::Receipt;
    nameForm(this, receipt ? form_name::ReceiptItemView : form_name::IssueItemView,
             receipt ? QStringLiteral("Raktári bevételezési tétel:")
                     : QStringLiteral("Raktári kivételezési tétel:"));
    // A row holds the label, the field, whether the text comes from the movement view's element
    // edits, and the edit made for it below. The four element rows must stay first and in this
    // order: the heading is placed by their number and FormShow pairs them with DBEdit1 to DBEdit4
    // by position.
    if (receipt)
        lines_ = {{"Hardver elem név", "MEGNEV", true, nullptr},
                  {"Elem típus", "ELEMTIP", true, nullptr},
                  {"Gyártó", "GYARTO", true, nullptr},
                  {"Akt. készlet a raktárban", "AKTK", true, nullptr},
                  {"Tétel sz.", "TTSZ", false, nullptr},
                  {"Dátum", "DAT", false, nullptr},
                  {"Szállító", "SZALL", false, nullptr},
                  {"Bizonylat szám", "BIZ", false, nullptr},
                  {"Bevételezési bizonylat szám", "BEVBIZ", false, nullptr},
                  {"Készl. m. előtt", "KESZLE", false, nullptr},
                  {"Egység ár", "EGYSAR", false, nullptr},
                  {"Bevételezendő menny.", "BEVET", false, nullptr},
                  {"Ár", "AR", false, nullptr},
                  {"Készlet m. után", "KESZL", false, nullptr},
                  {"Egyéb - A", "EA", false, nullptr},
                  {"Egyéb - B", "EB", false, nullptr},
                  {"Sztornózva", "STORNO", false, nullptr},
                  {"Sztornó tétel", "STORNOT", false, nullptr}};
    else
        lines_ = {{"Termék név", "MEGNEV", true, nullptr},
                  {"Elem típus", "ELEMTIP", true, nullptr},
                  {"Gyártó", "GYARTO", true, nullptr},
                  {"Akt. készlet a raktárban", "AKTK", true, nullptr},
                  {"Tétel sz.", "TTSZ", false, nullptr},
                  {"Dátum", "DAT", false, nullptr},
                  {"Bizonylat szám", "BIZ", false, nullptr},
                  {"Kivételezési bizonylat szám", "KIVBIZ", false, nullptr},
                  {"Készl. m. előtt", "KESZLE", false, nullptr},
                  {"Kivételezendő menny.", "KIVET", false, nullptr},
                  {"Készlet m. után", "KESZL", false, nullptr},
                  {"Kivételezés oka", "KIVOK", false, nullptr},
                  {"Egyéb - A", "EA", false, nullptr},
                  {"Egyéb - B", "EB", false, nullptr},
                  {"Sztornózva", "STORNO", false, nullptr},
                  {"Sztornó tétel", "STORNOT", false, nullptr}};

    auto* root = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    QPushButton* print =
        button(this, "BitBtn2", QStringLiteral(" Nyomtat"), QStringLiteral("Adatok nyomtatása !"));
    QPushButton* finish = button(this, "BitBtn1", QStringLiteral("Befejezés"));
    top->addStretch();
    top->addWidget(print);
    top->addWidget(finish);
    root->addLayout(top);
    auto* grid = new QGridLayout;
    int row = 0;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        // Taken by reference, so that the new edit is kept in lines_, where FormShow and edit()
        // look for it.
        Line& line = lines_[i];
        // The heading comes after the four element rows and takes a grid row of its own, so from
        // here on the row runs one ahead of the index: Edit5 (i = 4) stands in row 5, below the
        // heading in row 4.
        if (i == 4) grid->addWidget(new QLabel(QStringLiteral(" Raktár tétel "), this), row++, 0, 1, 2);
        line.edit = new QLineEdit(this);
        line.edit->setObjectName(QStringLiteral("Edit%1").arg(i + 1));
        line.edit->setReadOnly(true);
        auto* l = new QLabel(QString::fromUtf8(line.label), this);
        l->setBuddy(line.edit);
        grid->addWidget(l, row, 0);
        grid->addWidget(line.edit, row++, 1);
    }
    note_ = new QPlainTextEdit(this);
    note_->setObjectName(QStringLiteral("Memo1"));
    note_->setReadOnly(true);
    auto* noteLabel = new QLabel(QStringLiteral("Megjegyzés a mozgáshoz"), this);
    noteLabel->setBuddy(note_);
    grid->addWidget(noteLabel, row, 0, Qt::AlignTop);
    grid->addWidget(note_, row, 1);
    root->addLayout(grid);
    ui::readOnlyLook(this);

    connect(print, &QPushButton::clicked, this, ui::guarded(print, [this](bool) { BitBtn2Click(); }));
    connect(finish, &QPushButton::clicked, this, ui::guarded(finish, [this](bool) { accept(); }));
}

void MovementItemView::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The edits are filled afresh when the program shows the form, but not when the window system
    // merely brings the window back.
    if (!event->spontaneous()) ui::guard(this, [this] { FormShow(); });
}

// Finds the edit by field name among the lines of this form's kind, and gives null for a field the
// kind does not have, such as SZALL on an issue.
QLineEdit* MovementItemView::edit(const std::string& field) const {
    for (const Line& l : lines_)
        if (l.field == field) return l.edit;
    return nullptr;
}

void MovementItemView::FormShow() {
    // Emptied before the checks below, so an early return leaves blank inputs rather than the
    // previous item's texts.
    for (Line& l : lines_)
        l.edit->clear();
    note_->clear();
    // Opened from the movement view only: its element fields and the movement table's current item.
    QDialog* view = host_.made(QString::fromLatin1(form_name::MovementView));
    if (!view || !host_.isShowing(QString::fromLatin1(form_name::MovementView))) return;
    static const char* const elementEdits[] = {"DBEdit1", "DBEdit2", "DBEdit3", "DBEdit4"};
    // Counts the element lines alone, since the movement lines in the same loop have no
    // counterpart among the view's edits. The count must not pass the four names above.
    int element = 0;
    const bool item = movements_.active() && movements_.recNo() != 0;
    for (Line& l : lines_) {
        if (l.element) {
            // The element's texts are copied from the view's edits, so this form repeats what the
            // user saw there and needs no element table of its own.
            if (auto* source = view->findChild<QLineEdit*>(QString::fromLatin1(elementEdits[element++])))
                l.edit->setText(source->text());
        } else if (item) {
            // Without a current item these lines stay blank, while the element lines above are
            // still filled.
            l.edit->setText(ui::shownFieldText(movements_, l.field));
        }
    }
    if (item) note_->setPlainText(QString::fromStdString(movements_.memo("MEGJ")));
}

void MovementItemView::BitBtn2Click() {
    const bool receipt = kind_ == MovementKind::Receipt;
    // The printout's lines in their order, each taken from the view's edit of that field.
    static const char* const receiptFields[] = {"MEGNEV", "ELEMTIP", "GYARTO", "AKTK",  "DAT",    "TTSZ",
                                                "BIZ",    "KESZLE",  "BEVET",  "KESZL", "EGYSAR", "AR",
                                                "BEVBIZ", "SZALL",   "EA",     "EB",    "STORNO", "STORNOT"};
    static const char* const issueFields[] = {"MEGNEV", "ELEMTIP", "GYARTO", "AKTK",   "DAT",
                                              "TTSZ",   "BIZ",     "KESZLE", "KIVET",  "KESZL",
                                              "EA",     "EB",      "KIVOK",  "STORNO", "STORNOT"};
    // The results of edit() are used without a null test, so a field named in the lists above must
    // also be among the lines built for that kind in the constructor.
    std::vector<QString> values;
    if (receipt)
        for (const char* f : receiptFields)
            values.push_back(edit(f)->text());
    else
        for (const char* f : issueFields)
            values.push_back(edit(f)->text());
    // The remarks follow the fields directly, so their index depends on the kind: 18 after the
    // receipt's eighteen fields, 15 after the issue's fifteen.
    values.push_back(note_->toPlainText());
    // Values reach the report by position, through itemValueName(i), so moving a field in a list
    // above moves it to another place on the printout. The callback refers to the local vector and
    // so relies on running within this call.
    masterdata::showReport(receipt ? "TQuickReport169" : "TQuickReport170",
                           [&values](ui::report::Report& report, const ui::report::TableResolver&) {
                               for (std::size_t i = 0; i < values.size(); ++i)
                                   report.setText(itemValueName(int(i)), values[i]);
                           });
}

// --- TForm132 -----------------------------------------------------------------------------------------

MovementListDialog::MovementListDialog(dbase::Table& movements, QWidget* parent)
    : QDialog(parent), movements_(movements) {
    nameForm(this, form_name::MovementList, QStringLiteral("Hardver elemek raktári mozgásainak listázása:"));
    checkBox_ = new QCheckBox(QStringLiteral("Szűrés be / kikapcsolása"), this);
    checkBox_->setObjectName(QStringLiteral("CheckBox1"));
    start_ = dateInput(this, "MaskEdit1");
    end_ = dateInput(this, "MaskEdit2");
    QPushButton* list =
        button(this, "BitBtn2", QStringLiteral("Listáz"), QStringLiteral("Lista elkészítése !"));
    QPushButton* finish = button(this, "BitBtn1", QStringLiteral("Befejezés"));

    auto* root = new QVBoxLayout(this);
    root->addWidget(checkBox_);
    auto* dates = new QGridLayout;
    auto* startLabel = new QLabel(QStringLiteral("Időszak kezdete"), this);
    startLabel->setBuddy(start_);
    auto* endLabel = new QLabel(QStringLiteral("Időszak vége"), this);
    endLabel->setBuddy(end_);
    dates->addWidget(startLabel, 0, 0);
    dates->addWidget(endLabel, 0, 2);
    dates->addWidget(start_, 1, 0);
    dates->addWidget(new QLabel(QStringLiteral("-"), this), 1, 1);
    dates->addWidget(end_, 1, 2);
    root->addLayout(dates);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(list);
    buttons->addWidget(finish);
    root->addLayout(buttons);

    connect(checkBox_, &QCheckBox::clicked, this, ui::guarded(checkBox_, [this](bool) { CheckBox1Click(); }));
    connect(list, &QPushButton::clicked, this, ui::guarded(list, [this](bool) { BitBtn2Click(); }));
    connect(finish, &QPushButton::clicked, this, ui::guarded(finish, [this](bool) { accept(); }));
}

MovementListDialog::~MovementListDialog() = default;

void MovementListDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) ui::guard(this, [this] { FormShow(); });
}

void MovementListDialog::FormShow() {
    kept_.reset();
    // Listing changes the filter and nothing else of the table's state, so the filter is all the
    // guard has to keep.
    kept_.emplace(movements_, dbase::Keep::Filter, [this] { ui::TableEvents::of(movements_).refresh(); });
    // The tick is cleared without a clicked signal, so the inputs below are disabled here to match
    // it.
    checkBox_->setChecked(false);
    for (QLineEdit* e : {start_, end_}) {
        e->clear();
        e->setEnabled(false);
    }
}

// Unlike the box of the movement view, this one leaves the table alone. Its state is read when the
// list is made, so ticking and unticking before that has no effect on the records.
void MovementListDialog::CheckBox1Click() {
    start_->setEnabled(checkBox_->isChecked());
    end_->setEnabled(checkBox_->isChecked());
}

void MovementListDialog::BitBtn2Click() {
    if (!checkBox_->isChecked()) {
        // A range from an earlier listing may still be set while the dialog is open, so both the
        // switch and the text are cleared to list without one.
        movements_.setFiltered(false);
        movements_.setFilter(std::string());
    } else {
        const std::optional<std::string> filter = dateRangeFilter(start_->displayText(), end_->displayText());
        // With a date missing, no report is made and the table keeps its filter; the message has
        // already been shown.
        if (!filter) return;
        movements_.setFilter(*filter);
        movements_.setFiltered(true);
    }
    // The filter is settled and the table's views are told before the report starts.
    ui::TableEvents::of(movements_).refresh();
    masterdata::showReport("TQuickReport171");
}

void MovementListDialog::done(int result) {
    // The user's range must not outlast the dialog, as other forms use the same cursor. Placed in
    // done(), the restore runs for the finish button and for Esc alike.
    if (kept_) {
        ui::guard(this, [this] { kept_->restore(); });
        kept_.reset();
    }
    QDialog::done(result);
}

// --- TForm133 -----------------------------------------------------------------------------------------

InventoryForm::InventoryForm(dbase::Table& elements, dbase::Table& movements, ui::FormHost& host,
                             QWidget* parent)
    : QDialog(parent), elements_(elements), movements_(movements), host_(host) {
    nameForm(this, form_name::ElementInventory, QStringLiteral("Hardver elemek leltár adatai:"));
    const masterdata::CountPanel panel =
        masterdata::addCountPanel(this, QStringLiteral("Tárolt hardver elem rekordok száma"));
    label2_ = panel.count;
    panel.layout->addStretch();
    QPushButton* print = masterdata::addPanelButton(panel, "BitBtn2", QStringLiteral("Nyomtatás"),
                                                    QStringLiteral("Leltár lista nyomtatása !"));
    QPushButton* element = masterdata::addPanelButton(panel, "BitBtn3", QStringLiteral("Hardver elem"),
                                                      QStringLiteral("Aktuális hardver elem adatai !"));
    QPushButton* moves =
        masterdata::addPanelButton(panel, "BitBtn4", QStringLiteral("Raktári mozgások"),
                                   QStringLiteral("Aktuális hardver elem raktári mozgásai !"));
    QPushButton* finish = masterdata::addFinishButton(panel);

    grid_ = new ui::DbGrid(this);
    grid_->setObjectName(QStringLiteral("DBGrid1"));
    // setTable returns the grid's model, and the columns are set on that.
    ui::TableModel& model = grid_->setTable(elements_);
    model.setColumns({{"MEGNEV", QStringLiteral("Hardver elem")},
                      {"AKTK", QStringLiteral("Aktuális készlet")},
                      {"KERT", QStringLiteral("Készl. ért. ut. besz.-i áron")},
                      {"KERTDAT", QStringLiteral("Készl. ért. sz. dát.")},
                      {"BAR", QStringLiteral("Ut. besz.-i ár")},
                      {"RTTSZ", QStringLiteral("Ut. rakt.-i t. szám")}});
    grid_->setReadOnly(true);
    ui::setHint(grid_, QStringLiteral("Aktuális hardver elem adatai|Aktuális hardver elem adatai !"));
    // The filter goes on the viewport, where the double clicks arrive; eventFilter turns them into
    // BitBtn3Click.
    grid_->viewport()->installEventFilter(this);

    auto* root = new QVBoxLayout(this);
    root->addWidget(panel.frame);
    root->addWidget(grid_, 1);

    connect(print, &QPushButton::clicked, this, ui::guarded(print, [this](bool) { BitBtn2Click(); }));
    connect(element, &QPushButton::clicked, this, ui::guarded(element, [this](bool) { BitBtn3Click(); }));
    connect(moves, &QPushButton::clicked, this, ui::guarded(moves, [this](bool) { BitBtn4Click(); }));
    connect(finish, &QPushButton::clicked, this, ui::guarded(finish, [this](bool) { accept(); }));
}

void InventoryForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) ui::guard(this, [this] { FormShow(); });
}

void InventoryForm::FormShow() {
    // The count is taken again whenever the program shows the form, so elements added or deleted
    // in the meantime are included. No table state is kept here, because this form sets neither an
    // index nor a filter.
    masterdata::showRecordCount(label2_, elements_);
}

void InventoryForm::BitBtn2Click() {
    masterdata::showReport("TQuickReport172");
}

void InventoryForm::BitBtn3Click() {
    // No key is handed over: the form is opened by its name alone, and the selection lives in the
    // shared element cursor that this grid moves.
    host_.show(QString::fromLatin1(form_name::ElementView));
}

void InventoryForm::BitBtn4Click() {
    // The current element's items, through the data module's link.
    if (!movements_.active() || movements_.recordCount() <= 0) {
        ui::services().message(QStringLiteral("Nincs az aktuális hardver elemnek raktári mozgás tétele !!!"),
                               QStringLiteral("Figyelem:"));
        return;
    }
    // Opened only when the current element has at least one movement; a closed movement table gets
    // the same message as an empty one.
    host_.show(QString::fromLatin1(form_name::MovementView));
}

bool InventoryForm::eventFilter(QObject* watched, QEvent* event) {
    // A double click on the list does the same as the element button, and returning true ends its
    // handling there.
    if (watched == grid_->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        ui::guard(grid_, [this] { BitBtn3Click(); });
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Registers the forms under the names by which the others show them. The tables and the host are
// passed with std::ref, so the forms work on the data module's own cursors and not on copies;
// those objects must therefore live as long as the forms.
void createMovementViews(ui::FormHost& host) {
    dbase::Table& elements = masterdata::dataModuleTable(masterdata::table::tbl_Hardver_elem);
    dbase::Table& movements = masterdata::dataModuleTable(masterdata::table::tbl_Rakt_mozg);
    host.createLater<MovementView>(QString::fromLatin1(form_name::MovementView), std::ref(elements),
                                   std::ref(movements), std::ref(host));
    // One class serves two names. The kind given here must fit the name, because MovementView
    // picks the name from the item's kind and the form builds its lines from this argument.
    host.createLater<MovementItemView>(QString::fromLatin1(form_name::ReceiptItemView), MovementKind::Receipt,
                                       std::ref(movements), std::ref(host));
    host.createLater<MovementItemView>(QString::fromLatin1(form_name::IssueItemView), MovementKind::Issue,
                                       std::ref(movements), std::ref(host));
    host.createLater<MovementListDialog>(QString::fromLatin1(form_name::MovementList), std::ref(movements));
    host.createLater<InventoryForm>(QString::fromLatin1(form_name::ElementInventory), std::ref(elements),
                                    std::ref(movements), std::ref(host));
}

} // namespace elements
