// TForm200, the data-file information: see data_file_info_form.h.
#include "statistics/data_file_info_form.h"

#include "statistics/data_files.h"
#include "statistics/stat_parts.h"
#include "store/data_module.h"
#include "ui/error_handler.h"
#include "ui/hints.h"
#include "ui/report/preview.h"
#include "ui/report/report.h"
#include "ui/report/report_def.h"
#include "ui/services.h"
#include "ui/value_text.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace statistics {

namespace {

// Decodes literals as UTF-8, because the Hungarian captions contain letters such as ő that Latin-1
// cannot represent.
QString q(const char* s) {
    return QString::fromUtf8(s);
}

// Stands in for a missing size or modification time, and for the memo fields when BitBtn3Click
// shows an entry without a memo file.
const QString kNoFile = QStringLiteral("-----------"); // eleven hyphens: no such file

// One line of information, described once for both outputs: page() builds the screen labels from
// it, dataFileReport() lays out the printed ones, and BitBtn1Click copies the text from label to
// reportLabel. The pointers refer to string literals and own nothing.
struct Row {
    const char* group; // nullptr: no group caption above the row
    // Object name of the group caption; nullptr leaves the caption without a name, so it cannot be
    // looked up later.
    const char* groupLabel;
    const char* caption;
    // Must be unique within the dialog, since setText and text find the label by this name on
    // either tab.
    const char* label;
    const char* reportLabel;
};

// The first page's rows and the report labels they are copied into.
const std::vector<Row>& fileRows() {
    static const std::vector<Row> rows = {
        {"Adatállomány", nullptr, "File:", "Label6", "QRLabel20"},
        {nullptr, nullptr, "File méret [bájt]:", "Label7", "QRLabel21"},
        {nullptr, nullptr, "Utolsó módosítás dátuma:", "Label8", "QRLabel22"},
        {"Index állomány", nullptr, "File:", "Label12", "QRLabel23"},
        {nullptr, nullptr, "File méret [bájt]:", "Label13", "QRLabel24"},
        {"MEMO állomány", nullptr, "File:", "Label17", "QRLabel25"},
        {nullptr, nullptr, "File méret [bájt]:", "Label18", "QRLabel26"},
        {"Adatok", nullptr, "Tárolt rekordok száma:", "Label23", "QRLabel27"},
        {nullptr, nullptr, "Törölt rekordok száma:", "Label24", "QRLabel28"},
        {nullptr, nullptr, "Elérhető rekordok száma:", "Label25", "QRLabel29"},
    };
    return rows;
}

const std::vector<Row>& totalRows() {
    // Unlike the first page, these groups carry label names, because BitBtn1Click copies their
    // captions into the report through kTotalGroups.
    static const std::vector<Row> rows = {
        {"Adatállományok", "Label26", "Fájlok:", "Label29", "QRLabel45"},
        {nullptr, nullptr, "File méret [bájt]:", "Label30", "QRLabel46"},
        {"Index állományok", "Label31", "Fájlok:", "Label34", "QRLabel47"},
        {nullptr, nullptr, "File méret [bájt]:", "Label35", "QRLabel48"},
        {"MEMO állományok", "Label36", "Fájlok:", "Label39", "QRLabel49"},
        {nullptr, nullptr, "File méret [bájt]:", "Label40", "QRLabel50"},
        {"Adatok", "Label41", "Tárolt rekordok száma:", "Label45", "QRLabel51"},
        {nullptr, nullptr, "Törölt rekordok száma:", "Label46", "QRLabel52"},
        {nullptr, nullptr, "Elérhető rekordok száma:", "Label47", "QRLabel53"},
    };
    return rows;
}

// The group captions of the totals and the report labels they go to.
const std::pair<const char*, const char*> kTotalGroups[] = {
    {"Label26", "QRLabel32"}, {"Label31", "QRLabel35"}, {"Label36", "QRLabel38"}, {"Label41", "QRLabel41"}};

QWidget* page(QWidget* parent, const std::vector<Row>& rows) {
    auto* w = new QWidget(parent);
    auto* grid = new QGridLayout(w);
    int r = 0;
    for (const Row& row : rows) {
        if (row.group) {
            QLabel* g = navyLabel(w, row.groupLabel ? row.groupLabel : "", q(row.group));
            QFont bold = g->font();
            bold.setBold(true);
            g->setFont(bold);
            grid->addWidget(g, r++, 0, 1, 2);
        }
        grid->addWidget(navyLabel(w, "", q(row.caption)), r, 0);
        grid->addWidget(blueLabel(w, row.label, QString()), r++, 1);
    }
    // Here r is one past the last used line; that empty line takes the spare height and keeps the
    // rows together at the top.
    grid->setRowStretch(r, 1);
    return w;
}

// Tests whether a size is present, not its value, so an empty file shows 0 and a missing one shows
// the dashes.
QString sizeText(const FileFacts& f) {
    return f.size ? QString::number(*f.size) : kNoFile;
}

// Called directly by showFile and handed to dataFileTotals as its callback, so both report a
// failed count with the same message.
void countFailed() {
    ui::services().message(q("Hiba történt !"), q("Adatállomány infó:"), ui::Button::Ok);
}

} // namespace

const ui::report::ReportDef& dataFileReport() {
    using namespace ui::report;
    // Built on the first call and kept for the life of the program. It holds layout and fixed
    // captions; the changing values are put into a Report by name in BitBtn1Click.
    static const ReportDef def = [] {
        ReportDef d;
        d.name = "TQuickReport201";
        d.title = q("Információk az adatállományokról");
        d.subtitle = QString();
        d.hasSubtitle = true;
        d.subtitleName = "QRLabel2";
        const double w = bandWidth(d);
        double y = 0;
        auto& items = d.detail.items;
        items.push_back(namedLabel("QRLabel5", 0, y, w, {}, Bold, Align::Center, 15));
        y += 28;
        // Captures y by reference, so each call continues below the previous block. When groups is
        // given, it needs one entry per row that has a group, in the same order, because g
        // advances once per group with no bounds check.
        auto pairs = [&](const std::vector<Row>& rows, const std::pair<const char*, const char*>* groups) {
            int g = 0;
            for (const Row& row : rows) {
                if (row.group) {
                    if (groups)
                        items.push_back(
                            namedLabel(groups[g++].second, 20, y, 300, q(row.group), Bold | Underline));
                    else
                        items.push_back(label(20, y, q(row.group), Bold | Underline));
                    y += 20;
                }
                items.push_back(label(40, y, q(row.caption), Bold));
                items.push_back(namedLabel(row.reportLabel, 260, y, w - 260));
                y += 18;
            }
        };
        // Moves y from 28 to 288: 4 groups of 20 and 10 rows of 18.
        pairs(fileRows(), nullptr);
        y += 6;
        items.push_back(label(0, y, QString(175, QLatin1Char('-')), Plain, w, Align::Center, 9));
        y += 18;
        items.push_back(label(0, y, q("Összesítő"), Bold, w, Align::Center, 15));
        y += 28;
        pairs(totalRows(), kTotalGroups);
        // The separator and heading bring y from 288 to 340, and the totals add 4 times 20 and 9
        // times 18, giving 582 and a height of 592.
        d.detail.height = y + 10;
        return d;
    }();
    return def;
}

// Builds both tabs with empty value labels; FormShow fills them when the dialog is shown. Widgets
// are owned by their Qt parents, so nothing is deleted by hand.
TForm200::TForm200(QWidget* parent) : QDialog(parent) {
    setWindowTitle(q(" Információk az adatállományokról:"));
    setFixedDialog(this, 520, 470);
    auto* root = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    auto* first = new QWidget(PageControl1);
    first->setObjectName(QStringLiteral("TabSheet1"));
    auto* firstLayout = new QVBoxLayout(first);
    auto* chooser = new QHBoxLayout;
    ComboBox1 = new QComboBox(first);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    // Items are added in the order of dataFileEntries(), which lets the combo box index serve
    // directly as the entry index in showFile.
    for (const DataFileEntry& e : dataFileEntries())
        ComboBox1->addItem(q(e.entry));
    ui::setHint(ComboBox1, q("Adatállomány kiválasztása !"));
    chooser->addWidget(ComboBox1, 1);
    auto* choose = new QPushButton(q("Választ"), first);
    choose->setObjectName(QStringLiteral("BitBtn3"));
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter would then press one
    // of them.
    choose->setAutoDefault(false);
    ui::setHint(choose, q("Választott adatállomány információinak megjelenítése !"));
    chooser->addWidget(choose);
    firstLayout->addLayout(chooser);
    QLabel* name = blueLabel(first, "Label1", QString());
    name->setAlignment(Qt::AlignCenter);
    firstLayout->addWidget(name);
    firstLayout->addWidget(page(first, fileRows()), 1);
    PageControl1->addTab(first, q("Adatállományok"));
    QWidget* second = page(PageControl1, totalRows());
    second->setObjectName(QStringLiteral("TabSheet2"));
    PageControl1->addTab(second, q("Összesítő"));
    root->addWidget(PageControl1, 1);
    auto* buttons = new QHBoxLayout;
    auto* print = new QPushButton(q("Nyomtatás"), this);
    print->setObjectName(QStringLiteral("BitBtn1"));
    print->setAutoDefault(false);
    ui::setHint(print, q("Információk nyomtatása !"));
    buttons->addWidget(print);
    buttons->addStretch();
    auto* finish = new QPushButton(q("Befejezés"), this);
    finish->setObjectName(QStringLiteral("BitBtn2"));
    finish->setAutoDefault(false);
    ui::setHint(finish, q("Befejezés !"));
    buttons->addWidget(finish);
    root->addLayout(buttons);
    connect(finish, &QPushButton::clicked, this, &QDialog::reject);
    // The generic lambda accepts and drops whatever arguments the signal passes on, such as the
    // checked flag of clicked.
    connect(choose, &QPushButton::clicked, this, ui::guarded(choose, [this](auto&&...) { BitBtn3Click(); }));
    connect(print, &QPushButton::clicked, this, ui::guarded(print, [this](auto&&...) { BitBtn1Click(); }));
}

// findChild searches the whole widget tree, including the tab not in view. The name must belong to
// a label built in the constructor, as the result is used without a null check.
void TForm200::setText(const char* label, const QString& text) {
    findChild<QLabel*>(QString::fromLatin1(label))->setText(text);
}

QString TForm200::text(const char* label) const {
    return findChild<QLabel*>(QString::fromLatin1(label))->text();
}

// Loads the data before the base class handles the event. It runs on every show, so reopening the
// same dialog starts again from the first tab and entry.
void TForm200::showEvent(QShowEvent* event) {
    ui::guard(this, [this] { FormShow(); });
    QDialog::showEvent(event);
}

// Fills the first tab for one entry, which must be a valid index into dataFileEntries(). The
// memoDashes text goes into both memo fields when the entry has no memo file; FormShow passes a
// string one hyphen shorter than kNoFile.
void TForm200::showFile(int entry, const QString& memoDashes) {
    store::TDataModule2& dm = store::DataModule2();
    const DataFileEntry& e = dataFileEntries()[std::size_t(entry)];
    setText("Label1", q(e.entry));
    // The table's own file name is the base from which the index and memo names are derived.
    const QString data = QString::fromStdString(dm.table(e.table)->fileName());
    const FileFacts f = fileFacts(dm, data);
    setText("Label6", data);
    setText("Label7", sizeText(f));
    // The time of the last change in local time, written as the program writes every date and time.
    setText("Label8", f.modified.isValid() ? ui::dateTimeText(f.modified) : kNoFile);
    setText("Label12", indexFileName(data));
    setText("Label13", sizeText(fileFacts(dm, indexFileName(data))));
    // An entry marked as having a memo shows the memo file's name even if the file is missing; its
    // size then shows as dashes.
    if (e.memo) {
        setText("Label17", memoFileName(data));
        setText("Label18", sizeText(fileFacts(dm, memoFileName(data))));
    } else {
        setText("Label17", memoDashes);
        setText("Label18", memoDashes);
    }
    const RecordFacts r = recordFacts(dm, e.table);
    if (!r.counted) countFailed();
    setText("Label23", QString::number(r.stored));
    // Deleted records are the difference of the two counts: 120 stored and 100 available give 20.
    setText("Label24", QString::number(r.stored - r.available));
    setText("Label25", QString::number(r.available));
}

void TForm200::FormShow() {
    PageControl1->setCurrentIndex(0);
    ComboBox1->setCurrentIndex(0);
    // Needed because setting the combo box index loads nothing by itself: no handler is connected
    // to its change signal.
    showFile(0, QStringLiteral("----------"));
    // The totals are gathered again on each show, while choosing another file leaves them as they
    // are.
    const DataFileTotals t = dataFileTotals(store::DataModule2(), countFailed);
    setText("Label29", QStringLiteral("*.dbf"));
    setText("Label30", QString::number(t.dataBytes));
    setText("Label34", QStringLiteral("*.mdx"));
    setText("Label35", QString::number(t.indexBytes));
    setText("Label39", QStringLiteral("*.dbt"));
    setText("Label40", QString::number(t.memoBytes));
    setText("Label45", QString::number(t.stored));
    setText("Label46", QString::number(t.stored - t.available));
    setText("Label47", QString::number(t.available));
}

void TForm200::BitBtn3Click() {
    // The index is -1 when nothing is selected, for example with an empty list, and must not reach
    // showFile.
    if (ComboBox1->currentIndex() >= 0) showFile(ComboBox1->currentIndex(), kNoFile);
}

// Prints the texts now on the labels instead of reading the files again. The report therefore
// describes the file last displayed, even if another one has since been picked in the combo box
// without pressing the button.
void TForm200::BitBtn1Click() {
    ui::report::Report report(dataFileReport());
    report.setText("QRLabel2", text("Label1"));
    report.setText("QRLabel5", text("Label1"));
    for (const Row& row : fileRows())
        report.setText(row.reportLabel, text(row.label));
    for (const Row& row : totalRows())
        report.setText(row.reportLabel, text(row.label));
    for (const auto& [label, reportLabel] : kTotalGroups)
        report.setText(reportLabel, text(label));
    // The report consists of labels whose texts are already set, so the table lookup answers
    // nullptr for any name.
    ui::report::preview(report, [](std::string_view) -> dbase::Table* { return nullptr; });
}

} // namespace statistics
