/*
 * Builds the windows that reindex, purge and undelete the program's tables, and runs that work
 * straight from the click on the start button. The reindex window walks reindexRows() and logs one
 * outcome per table. The other two share a base class that lays out a check box and a result label
 * per row of deletedRecordsRows(); a run there collects the ticked tables, asks for confirmation
 * when marked records exist, and writes its counts back by row index. The click handler holds up
 * the event loop while it works, so progress is painted by direct repaints. Showing a window puts
 * it back to its starting state.
 */
#include "housekeeping/table_care_forms.h"

#include "dbase/error.h"
#include "dbase/table.h"
#include "housekeeping/table_care.h"
#include "housekeeping/table_lists.h"
#include "store/data_module.h"
#include "store/pack.h"
#include "store/share.h"
#include "ui/busy_cursor.h"
#include "ui/default_buttons.h"
#include "ui/error_handler.h"
#include "ui/hints.h"
#include "ui/services.h"
#include "ui/table_events.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace housekeeping {

namespace {

// The captions and messages contain accented letters, so they are decoded as UTF-8; object names
// are plain ASCII and go through fromLatin1 instead.
QString q(const char* s) {
    return QString::fromUtf8(s);
}

// Two palette roles are set because labels and check boxes draw with WindowText while the text
// edit draws with Text; one helper then serves them both.
void setColor(QWidget* w, Qt::GlobalColor color) {
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, QColor(color));
    p.setColor(QPalette::Text, QColor(color));
    w->setPalette(p);
}

QLabel* label(QWidget* parent, const char* name, const QString& text, Qt::GlobalColor color) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    setColor(l, color);
    return l;
}

// The hint shows in the main window's status bar only: these forms show no tooltips.
QPushButton* button(QWidget* parent, const char* name, const char* caption, const char* hint) {
    auto* b = new QPushButton(q(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setFixedSize(100, 25);
    ui::setHint(b, q(hint));
    // Comes after setHint so that a tooltip set along with the hint would be cleared again.
    b->setToolTip(QString());
    return b;
}

QFrame* panel(QWidget* parent, const char* name, int height) {
    auto* p = new QFrame(parent);
    p->setObjectName(QString::fromLatin1(name));
    p->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    p->setLineWidth(1);
    // A height of 0 means the panel is not fixed and takes what its layout gives it, as the
    // reindex log panel does.
    if (height > 0) p->setFixedHeight(height);
    return p;
}

void fixedDialog(QDialog* form, const char* caption, int width, int height) {
    form->setWindowTitle(q(caption));
    // The flags replace the whole set, so Qt::Dialog has to be named again; leaving out the
    // maximize hint goes with the fixed size below.
    form->setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    form->setFixedSize(width, height);
}

// The form's top panel "Panel1": "Indul" and "Alaphelyzet" at the left, "Befejezés" at the right.
struct ButtonBar {
    // The pointers are borrowed: the widgets and layouts belong to the form through Qt's parent
    // links, so copying or dropping a ButtonBar frees nothing.
    QVBoxLayout* root;
    QFrame* panel;
    QHBoxLayout* bar; // start, reset, stretch, close
    QPushButton* start;
    QPushButton* reset;
    QPushButton* close;
};

// Call it once per form and before other panels are added: it installs the form's own layout, and
// Panel1 is on top because it is the first widget in it. Callers append their panels to the
// returned root.
ButtonBar buttonBar(QDialog* form, const char* startHint) {
    ButtonBar b{};
    b.root = new QVBoxLayout(form);
    b.root->setContentsMargins(0, 0, 0, 0);
    b.root->setSpacing(0);
    b.panel = panel(form, "Panel1", 41);
    b.bar = new QHBoxLayout(b.panel);
    b.bar->setContentsMargins(4, 0, 4, 0);
    b.start = button(b.panel, "BitBtn2", "Indul", startHint);
    b.reset = button(b.panel, "BitBtn3", "Alaphelyzet", "Adatok és értékek alaphelyzetbe állítása !");
    b.close = button(b.panel, "BitBtn1", "Befejezés", "Befejezés !");
    b.bar->addWidget(b.start);
    b.bar->addWidget(b.reset);
    b.bar->addStretch();
    b.bar->addWidget(b.close);
    b.root->addWidget(b.panel);
    return b;
}

// repaint() draws at once. An update() would only queue a paint event, which could not be handled
// until the click handler returned, so counters and log lines would stay stale during a run.
void repaintNow(QWidget* w) {
    w->repaint();
}

// The grid row of a line of the table list: the two rules take a row each.
int gridRow(int line) {
    return line - 1 + (line >= 4 ? 1 : 0) + (line >= 7 ? 1 : 0);
}

void addRules(QGridLayout* grid, QWidget* parent, int columns) {
    for (int line : {4, 7}) {
        auto* rule = new QFrame(parent);
        rule->setFrameShape(QFrame::HLine);
        rule->setFrameShadow(QFrame::Sunken);
        rule->setFixedHeight(3);
        grid->addWidget(rule, gridRow(line) - 1, 0, 1, columns);
    }
}

// Lines 5 and 6 hold the detail tables, slightly indented under their masters.
int indent(const DeletedRecordsRow& row) {
    return row.line == 5 || row.line == 6 ? 12 : 0;
}

// The undelete results the form names; any other engine error ends the run at the error handler.
bool namedUndeleteResult(dbase::ErrorCode code) {
    switch (code) {
    case dbase::ErrorCode::InvalidHndl:
    case dbase::ErrorCode::TableReadOnly:
    case dbase::ErrorCode::FileLocked:
    case dbase::ErrorCode::NoCurrRec:
        return true;
    default:
        return false;
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Reindex

TForm65::TForm65(QWidget* parent) : QDialog(parent) {
    fixedDialog(this, " Adatállományok újraindexelése:", 505, 248);
    ButtonBar top = buttonBar(this, "Újraindexelés indítása !");
    BitBtn2 = top.start;
    BitBtn3 = top.reset;
    BitBtn1 = top.close;
    Label1 = label(top.panel, "Label1", q("Újraindexelt táblák száma"), Qt::darkBlue);
    Label2 = label(top.panel, "Label2", QStringLiteral("0"), Qt::blue);
    Label1->setAlignment(Qt::AlignCenter);
    Label2->setAlignment(Qt::AlignCenter);
    auto* count = new QVBoxLayout;
    count->setSpacing(0);
    count->addWidget(Label1);
    count->addWidget(Label2);
    // The bar holds start, reset, stretch, close at indexes 0 to 3. Inserting the counter at 3
    // puts it before close, and the second stretch at 4 follows it, so the counter floats between
    // two stretches.
    top.bar->insertLayout(3, count);
    top.bar->insertStretch(4);
    QVBoxLayout* root = top.root;

    QFrame* panel2 = panel(this, "Panel2", 0);
    auto* lower = new QVBoxLayout(panel2);
    lower->setContentsMargins(0, 0, 0, 0);
    Memo1 = new QPlainTextEdit(panel2);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setColor(Memo1, Qt::blue);
    lower->addWidget(Memo1);
    root->addWidget(panel2, 1);
    ui::noDefaultButtons(this);

    connect(BitBtn2, &QPushButton::clicked, this,
            ui::guarded(BitBtn2, [this](auto&&...) { BitBtn2Click(); }));
    connect(BitBtn3, &QPushButton::clicked, this, [this] { reset(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { reject(); });
    reset();
}

void TForm65::showEvent(QShowEvent* event) {
    reset();
    QDialog::showEvent(event);
}

// The start button is enabled again only here: a run disables it and leaves it so, and a second
// run needs the reset button or a new showing of the form.
void TForm65::reset() {
    Memo1->clear();
    Label1->hide();
    Label2->hide();
    Label2->setText(QStringLiteral("0"));
    BitBtn2->setEnabled(true);
}

void TForm65::log(const QString& line) {
    Memo1->appendPlainText(line);
    repaintNow(Memo1);
}

void TForm65::BitBtn2Click() {
    int errors = 0;
    {
        // The inner block ends the busy cursor before the closing message is shown.
        ui::BusyCursor busy;
        BitBtn2->setEnabled(false);
        Label1->show();
        Label2->setText(QStringLiteral("0"));
        Label2->show();
        repaintNow(Label1);
        repaintNow(Label2);
        int handled = 0;
        for (const ReindexRow& row : reindexRows()) {
            // Logged before the work starts, so the window names the table in progress while a
            // long reindex holds up the event loop.
            log(q(row.firstLine));
            dbase::Table* table = store::DataModule2().table(row.table);
            // reindexTable returns nullopt on success, hence the negation. A name the data module
            // has no table for is counted as an error without calling it, and the loop goes on to
            // the next row either way.
            const bool done = table && !reindexTable(*table);
            if (!done) ++errors;
            log(done ? successLine(row) : q(row.errorLine));
            // Counts tables handled, failed ones included: after 35 rows with 2 failures the label
            // reads 35 and the last log line reports 2.
            Label2->setText(QString::number(++handled));
            repaintNow(Label2);
        }
        log(QString());
        log(q("Fellépett hibák száma: ") + QString::number(errors));
    }
    ui::services().message(q("Adatállományok újraindexelése megtörtént !"), q("Eljárás:"), ui::Button::Ok);
}

// ---------------------------------------------------------------------------------------------
// The list of 29 tables

DeletedRecordsForm::DeletedRecordsForm(const Texts& texts, QWidget* parent) : QDialog(parent), texts_(texts) {
    fixedDialog(this, texts.caption, 705, texts.progressBar ? 528 : 472);
    const ButtonBar top = buttonBar(this, texts.startHint);
    QVBoxLayout* root = top.root;
    QPushButton* start = top.start;
    QPushButton* resetButton = top.reset;
    QPushButton* close = top.close;

    const auto rows = deletedRecordsRows();
    QFrame* panel2 = panel(this, "Panel2", 240);
    auto* boxGrid = new QGridLayout(panel2);
    QFrame* panel4 = panel(this, "Panel4", 192);
    auto* resultGrid = new QGridLayout(panel4);
    // boxes_ and results_ are filled in row order, so index i means the same table in both and in
    // deletedRecordsRows(). ticked() and showResult() depend on this.
    for (const DeletedRecordsRow& row : rows) {
        auto* box = new QCheckBox(q(row.caption), panel2);
        box->setObjectName(QString::fromLatin1(row.checkBox));
        setColor(box, Qt::darkBlue);
        box->setStyleSheet(QStringLiteral("margin-left: %1px").arg(indent(row)));
        boxGrid->addWidget(box, gridRow(row.line), row.column);
        boxes_.push_back(box);

        QLabel* name = label(panel4, row.nameLabel, q(row.name), Qt::darkBlue);
        name->setIndent(indent(row));
        QLabel* result = label(panel4, row.resultLabel, QStringLiteral("0"), Qt::blue);
        result->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        result->setFixedWidth(60);
        // A table column takes two grid columns here, name and number: column 4 lands in 8 and 9.
        // That is why the rules span 10 columns in this panel and 5 in the check box panel.
        resultGrid->addWidget(name, gridRow(row.line), 2 * row.column);
        resultGrid->addWidget(result, gridRow(row.line), 2 * row.column + 1);
        results_.push_back(result);
    }
    addRules(boxGrid, panel2, 5);
    addRules(resultGrid, panel4, 10);
    root->addWidget(panel2);
    // Without this branch ProgressBar1 stays null, so only a subclass that asks for the bar in its
    // Texts may use it.
    if (texts.progressBar) {
        QFrame* panel8 = panel(this, "Panel8", 57);
        panel8->setLineWidth(4);
        auto* barLayout = new QHBoxLayout(panel8);
        ProgressBar1 = new QProgressBar(panel8);
        ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
        ProgressBar1->setRange(0, 100);
        ProgressBar1->setTextVisible(false);
        ProgressBar1->setFixedWidth(673);
        barLayout->addWidget(ProgressBar1);
        root->addWidget(panel8);
    }
    root->addWidget(panel4);
    root->addStretch();
    ui::noDefaultButtons(this);

    // Focus goes start, reset, close and then through the boxes; starting the chain at close joins
    // the two parts. The boxes follow deletedRecordsTabOrder(), which differs from the order they
    // were created in.
    QWidget* previous = close;
    setTabOrder(start, resetButton);
    setTabOrder(resetButton, close);
    for (int i : deletedRecordsTabOrder()) {
        setTabOrder(previous, boxes_[static_cast<std::size_t>(i)]);
        previous = boxes_[static_cast<std::size_t>(i)];
    }

    // BitBtn2Click and reset are virtual and are called from the lambdas at click time, when the
    // derived form is complete. The constructor itself calls neither; the starting state is set by
    // showEvent.
    connect(start, &QPushButton::clicked, this, ui::guarded(start, [this](auto&&...) { BitBtn2Click(); }));
    connect(resetButton, &QPushButton::clicked, this, [this] { reset(); });
    connect(close, &QPushButton::clicked, this, [this] { reject(); });
}

void DeletedRecordsForm::showEvent(QShowEvent* event) {
    reset();
    QDialog::showEvent(event);
}

void DeletedRecordsForm::reset() {
    for (QCheckBox* box : boxes_)
        box->setChecked(true);
    for (QLabel* result : results_)
        result->setText(QStringLiteral("0"));
}

QString DeletedRecordsForm::operation() const {
    return q(texts_.operation);
}

std::vector<DeletedRecordsForm::Ticked> DeletedRecordsForm::ticked() const {
    std::vector<Ticked> tables;
    const auto rows = deletedRecordsRows();
    // Rows whose table the data module does not know are skipped even when ticked, so the index i
    // is stored with the pointer: positions in the result need not match row numbers.
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (boxes_[i]->isChecked())
            if (dbase::Table* t = store::DataModule2().table(rows[i].table))
                tables.push_back({static_cast<int>(i), t});
    return tables;
}

bool DeletedRecordsForm::confirmed(const std::vector<Ticked>& tables) const {
    std::int64_t marked = 0;
    for (const Ticked& t : tables)
        marked += markedRecords(*t.table);
    // With nothing marked the run still goes ahead, without a question; false is returned only
    // when the user was asked and did not answer Yes.
    if (marked == 0) return true;
    return ui::services().message(q(texts_.question).arg(marked), operation(),
                                  ui::Button::Yes | ui::Button::No, ui::Icon::Question,
                                  ui::Button::No) == ui::Button::Yes;
}

void DeletedRecordsForm::showResult(int row, std::int64_t count) {
    QLabel* result = results_[static_cast<std::size_t>(row)];
    result->setText(QString::number(count));
    repaintNow(result);
}

// ---------------------------------------------------------------------------------------------
// Purge

TForm66::TForm66(QWidget* parent)
    : DeletedRecordsForm(
          {" Törlés véglegesítés:", "Törlés véglegesítés:", "Törlés véglegesítés indítása !",
           "A kijelölt adattáblákban %1 törölt rekord van, ezek végleg törlődnek. Biztosan folytatja ?",
           false},
          parent) {}

void TForm66::BitBtn2Click() {
    const std::vector<Ticked> tables = ticked();
    if (!confirmed(tables)) return;
    {
        ui::BusyCursor busy;
        for (const Ticked& t : tables) {
            // The result is the drop in the raw count, which includes deleted records: 120 before
            // and 115 after shows 5. It has to be read before the pack, since the old count is
            // gone afterwards.
            const std::int64_t before = t.table->rawRecordCount();
            store::PackTable(*t.table, operation());
            showResult(t.row, before - static_cast<std::int64_t>(t.table->rawRecordCount()));
        }
    }
    ui::services().message(q("Törlés véglegesítés megtörtént !"), q("Eljárás:"), ui::Button::Ok);
}

// ---------------------------------------------------------------------------------------------
// Undelete

TForm67::TForm67(QWidget* parent)
    : DeletedRecordsForm(
          {" Törlés visszaállítás:", "Törlés visszaállítás:", "Törlés visszaállítás indítása !",
           "A kijelölt adattáblákban %1 törölt rekord van, ezek visszaállításra kerülnek. Biztosan "
           "folytatja ?",
           true},
          parent) {}

// Reached through the base class's showEvent and reset button. The bar exists here because this
// form's Texts ask for it.
void TForm67::reset() {
    DeletedRecordsForm::reset();
    ProgressBar1->setValue(0);
}

void TForm67::setProgress(int percent) {
    // The undelete walk calls this once per record, so repainting only when the percent changes
    // keeps the painting cost down on large tables.
    if (ProgressBar1->value() == percent) return;
    ProgressBar1->setValue(percent);
    repaintNow(ProgressBar1);
}

void TForm67::BitBtn2Click() {
    const std::vector<Ticked> tables = ticked();
    std::int64_t total = 0;
    for (const Ticked& t : tables)
        total += t.table->rawRecordCount();
    // Covers both empty tables and no ticked box. It also keeps a total of 0 away from the percent
    // calculation below.
    if (total == 0) {
        ui::services().message(q("Nincsenek rekordok az adatállományokban !!!"), operation(), ui::Button::Ok);
        return;
    }
    if (!confirmed(tables)) return;
    ui::BusyCursor busy;
    ProgressBar1->setMaximum(100);
    std::int64_t progress = 0;
    // The total is taken once, before the run. The cap holds the bar at its end should a walk pass
    // more records than were counted then.
    const auto show = [&] { setProgress(store::sharePercent(std::min(progress, total), total).value_or(0)); };
    for (const Ticked& t : tables) {
        const std::int64_t count = t.table->rawRecordCount();
        if (count == 0) continue;
        const std::int64_t start = progress;
        // Stays 0 if undeleteTable throws, because the assignment is then never reached; the label
        // so shows 0 for a table that was rolled back.
        std::int64_t restored = 0;
        try {
            restored = undeleteTable(*t.table, [&] {
                ++progress;
                show();
            });
        } catch (const dbase::Error& e) {
            // Rethrowing ends the run and leaves the later tables untouched. Tables already
            // finished keep their restored records, since a unit of work covers one table only.
            if (!namedUndeleteResult(e.code())) throw;
            // The table is rolled back whole: one message for it, nothing restored.
            ui::services().message(QString::fromLatin1(e.name()) + QStringLiteral(" !!!"), operation(),
                                   ui::Button::Ok);
        }
        // The walk uses a cursor of its own and raises no scroll events on the table component, so
        // one refresh per table follows it, also after a failure reported above.
        ui::TableEvents::of(*t.table).refresh();
        // Moves to the table's end even if the walk stopped early: with start 100 and count 300,
        // an error after 50 records takes progress from 150 to 400, and the next table begins at
        // its proper place.
        progress = start + count;
        show();
        showResult(t.row, restored);
    }
}

} // namespace housekeeping
