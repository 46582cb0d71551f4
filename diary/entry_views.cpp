/*
 * Shows diary entries from tbl_HInaplo in two read-only dialogs and prints one of them. TForm173
 * lists the records that the table's present filter lets through, and a double click opens
 * TForm174 on the same table, so the current record is all that passes between them. TForm174
 * binds its inputs to that table and, on printing, copies their texts into the labels of a report
 * that reads no table itself. The report object is shared by all prints, so its texts are restored
 * before each filling.
 */
#include "diary/entry_views.h"

#include "diary/form_names.h"
#include "masterdata/form_parts.h"
#include "masterdata/reports.h"
#include "store/data_module.h"
#include "ui/db_grid.h"
#include "ui/default_buttons.h"
#include "ui/error_handler.h"
#include "ui/field_binding.h"
#include "ui/form_host.h"
#include "ui/hints.h"
#include "ui/report/preview.h"
#include "ui/value_text.h"

#include "dbase/table.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace diary {

namespace rpt = ui::report;

// The rows are 22 apart from y = 8: the four captions stand at 8, 30, 52 and 74 and the memo at
// 96, which makes the band 96 + 22 + 8 = 126 high. Values start at x = 90 + 10 = 100, clear of the
// caption column. The label names are the keys SpeedButton1Click fills, so the two must be changed
// together.
rpt::ReportDef entryReportDef() {
    rpt::ReportDef d;
    d.name = EntryReport;
    d.orientation = rpt::Orientation::Portrait;
    d.title = QStringLiteral("Tárolt határidő napló bejegyzés");
    // Filled by the form that prints: nothing is read from a table.
    const double captionWidth = 90, x = captionWidth + 10, pitch = 22;
    auto& items = d.detail.items;
    const struct {
        const char* caption;
        const char* name;
    } lines[] = {
        {"Dátum:", "QRLabel5"}, {"Időpont:", "QRLabel6"}, {"OK:", "QRLabel8"}, {"Szöveg:", "QRLabel14"}};
    double y = 8;
    for (const auto& l : lines) {
        items.push_back(rpt::label(0, y, QString::fromUtf8(l.caption), rpt::Bold, captionWidth));
        items.push_back(rpt::namedLabel(l.name, x, y, 0));
        y += pitch;
    }
    items.push_back(rpt::label(0, y, QStringLiteral("Leírás:"), rpt::Bold, captionWidth));
    // The description may be long, so it gets the rest of the band's width, from x = 100 on, and
    // the memo format.
    rpt::Item memo = rpt::namedLabel("QRMemo1", x, y, rpt::bandWidth(d) - x);
    memo.format = rpt::Format::Memo;
    items.push_back(memo);
    d.detail.height = y + pitch + 8;
    return d;
}

// Built on the first call and kept until the program ends, so the returned reference stays valid.
// Texts set for one print are still there at the next unless they are restored.
rpt::Report& entryReport() {
    static rpt::Report report(entryReportDef());
    return report;
}

namespace {

// The label gets the same parent as the input, so the input must already exist with its parent
// set.
void readOnlyRow(QGridLayout* grid, int row, const char* labelName, const QString& caption, QWidget* input) {
    auto* l = new QLabel(caption, input->parentWidget());
    l->setObjectName(QString::fromLatin1(labelName));
    l->setBuddy(input);
    grid->addWidget(l, row, 0, Qt::AlignTop);
    grid->addWidget(input, row, 1);
}

} // namespace

TForm173::TForm173(store::TDataModule2& dataModule, ui::FormHost& host, QWidget* parent)
    : QDialog(parent), dm_(dataModule), host_(host) {
    setObjectName(QString::fromLatin1(form_name::List));
    setProperty("formClass", QStringLiteral("TForm173"));
    setWindowTitle(QStringLiteral("Határidő napló szerinti aktuális feladatok:"));
    auto* Label1 = new QLabel(QStringLiteral("Mai napra szóló határidő napló bejegyzések száma"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = new QLabel(QStringLiteral("0"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    DBGrid1 = new ui::DbGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    // No filter is set here: whoever shows the form decides beforehand which records the table
    // lets through.
    DBGrid1->setTable(dm_.tbl_HInaplo)
        .setColumns({{"DAT", QStringLiteral("Dátum")},
                     {"TIME", QStringLiteral("Időpont")},
                     {"SZOV", QStringLiteral("Szöveg")}});
    DBGrid1->setReadOnly(true);
    ui::setHint(DBGrid1, QStringLiteral(
                             "Dupla klikk: Kiválasztott naplóbejegyzés adatainak megtekintése | Dupla klikk: "
                             "Kiválasztott naplóbejegyzés adatainak megtekintése !"));
    // Qt delivers the mouse events of a scrolling view to its viewport, so a filter on the grid
    // itself would not see the double clicks.
    DBGrid1->viewport()->installEventFilter(this);
    auto* BitBtn1 = new QPushButton(QStringLiteral("Befejezés"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::close);

    auto* heading = new QHBoxLayout;
    heading->addWidget(Label1);
    heading->addWidget(Label2);
    heading->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(heading);
    layout->addWidget(DBGrid1, 1);
    layout->addLayout(buttons);
    ui::noDefaultButtons(this);
}

void TForm173::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    ui::guard(this, [this] { FormShow(); });
}

// The count is taken at each show, since the filter may have changed since the last one; the "0"
// from the constructor is only a placeholder.
void TForm173::FormShow() {
    masterdata::showRecordCount(Label2, dm_.tbl_HInaplo);
}

// No key is handed over: the view form shows the record that is current in the shared table, which
// is the one chosen in the grid.
void TForm173::DBGrid1DblClick() {
    host_.show(QString::fromLatin1(form_name::View));
}

// Returning true ends the handling of the double click, so the grid does not act on it as well.
// Everything else goes on to QDialog.
bool TForm173::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick && watched == DBGrid1->viewport()) {
        ui::guard(DBGrid1, [this] { DBGrid1DblClick(); });
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

TForm174::TForm174(store::TDataModule2& dataModule, QWidget* parent) : QDialog(parent), dm_(dataModule) {
    setObjectName(QString::fromLatin1(form_name::View));
    setProperty("formClass", QStringLiteral("TForm174"));
    setWindowTitle(QStringLiteral("Határidő napló bejegyzések áttekintése:"));
    dbase::Table& t = dm_.tbl_HInaplo;

    const masterdata::CountPanel panel =
        masterdata::addCountPanel(this, QStringLiteral("Naplóbejegyzések száma"));
    // The panel brings its own "Label1", a name the date row below also uses. Renaming it keeps
    // the object names distinct. The result is used without a null test, so the panel must contain
    // that label.
    panel.frame->findChild<QLabel*>(QStringLiteral("Label1"))->setObjectName(QStringLiteral("Label6"));
    Label7 = panel.count;
    Label7->setObjectName(QStringLiteral("Label7"));
    masterdata::addNavigator(panel, &t, masterdata::browseNavigatorButtons());
    QToolButton* SpeedButton1 = masterdata::hintSpeedButton(panel.frame, QStringLiteral("SpeedButton1"),
                                                            QStringLiteral("Nyomtatás|Adatok nyomtatása !"));
    panel.layout->addWidget(SpeedButton1);
    connect(SpeedButton1, &QToolButton::clicked, this,
            [this, SpeedButton1] { ui::guard(SpeedButton1, [this] { SpeedButton1Click(); }); });
    panel.layout->addStretch(1);
    QPushButton* BitBtn1 = masterdata::addFinishButton(panel);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::close);

    auto* grid = new QGridLayout;
    const struct {
        const char* label;
        const char* caption;
        const char* edit;
        const char* field;
    } rows[] = {{"Label1", "Dátum", "DBEdit1", "DAT"},
                {"Label2", "Időpont", "DBEdit2", "TIME"},
                {"Label3", "Szöveg", "DBEdit3", "SZOV"}};
    int row = 0;
    for (const auto& r : rows) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(r.edit));
        e->setReadOnly(true);
        // Binding ties the input to the table's field, so stepping with the navigator needs no
        // code in this form to reload it.
        ui::bind(e, t, r.field);
        readOnlyRow(grid, row++, r.label, QString::fromUtf8(r.caption), e);
    }
    auto* memo = new QPlainTextEdit(this);
    memo->setObjectName(QStringLiteral("DBMemo1"));
    memo->setReadOnly(true);
    ui::bind(memo, t, "LEIR");
    // The loop has left row at 3, so the description takes the fourth line of the grid.
    readOnlyRow(grid, row, "Label4", QStringLiteral("Leírás"), memo);
    grid->setColumnStretch(1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(panel.frame);
    layout->addLayout(grid, 1);
    ui::noDefaultButtons(this);
}

void TForm174::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    ui::guard(this, [this] { FormShow(); });
}

// Only the count needs setting here; the inputs follow the table through their bindings.
void TForm174::FormShow() {
    masterdata::showRecordCount(Label7, dm_.tbl_HInaplo);
}

// The inputs are found by object name and used without a null test, so these names must match
// those given in the constructor.
void TForm174::SpeedButton1Click() {
    // What the form shows, put into the report's labels for this print only.
    const auto text = [this](const char* edit) {
        return findChild<QLineEdit*>(QString::fromLatin1(edit))->text();
    };
    const QString date = text("DBEdit1"), time = text("DBEdit2"), shortText = text("DBEdit3");
    const QString description = findChild<QPlainTextEdit*>(QStringLiteral("DBMemo1"))->toPlainText();
    // The form has no input for the done flag, so it is read from the current record, the same one
    // the bound inputs show.
    const QString done = ui::logicalText(dm_.tbl_HInaplo.asBool("OK"));
    rpt::preview(entryReport(), masterdata::dataModuleTables(),
                 [&](rpt::Report& r, const rpt::TableResolver&) {
                     // Has to come first: the report is shared, and restoring after the setText
                     // calls would wipe out the new texts. The lambda holds the local texts by
                     // reference, so it may only run while this method does.
                     r.restoreTexts();
                     r.setText("QRLabel5", date);
                     r.setText("QRLabel6", time);
                     r.setText("QRLabel8", done);
                     r.setText("QRLabel14", shortText);
                     r.setText("QRMemo1", description);
                 });
}

} // namespace diary
