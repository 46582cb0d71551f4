// The record export dialog. The name and type lines are the whole of an export request: "Indul"
// reads them and nothing else, as the user sees them. The writers report the file they start, the
// table it comes from and the records written; the lines follow them.
#include "housekeeping/record_export_dialog.h"

#include "dbase/table.h"
#include "store/data_module.h"
#include "ui/busy_cursor.h"
#include "ui/default_buttons.h"
#include "ui/error_handler.h"
#include "ui/services.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

namespace housekeeping {

namespace {

QString q(const char* s) {
    return QString::fromUtf8(s);
}

// These texts are state as well as display: SpeedButton1Click compares the name line with
// NotGiven, and BitBtn2Click picks the writer by comparing the type line with CsvType. Set and
// compare them through these constants only.
const char* const NotGiven = "Nem megadott.";
const char* const CsvType = "CSV állomány.";
const char* const TextType = "TEXT állomány.";

// The parent owns the label, so callers keep the returned pointer only for lines that change
// during a run.
QLabel* label(QWidget* parent, QGridLayout* grid, int row, int column, const char* name, const char* text) {
    auto* l = new QLabel(q(text), parent);
    l->setObjectName(QString::fromLatin1(name));
    grid->addWidget(l, row, column);
    return l;
}

QGroupBox* groupBox(QWidget* parent, const char* name, const char* title) {
    auto* box = new QGroupBox(q(title), parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

QPushButton* button(QWidget* parent, const char* name, const char* caption) {
    auto* b = new QPushButton(q(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setFixedSize(100, 25);
    return b;
}

// def.table must name a component the data module has; the pointer is dereferenced untested.
dbase::Table& registerTable(const RecordExportDialogDef& def) {
    return *store::DataModule2().table(def.table);
}

} // namespace

// The order matters: the constructor starts with the first entry, CSV, and SpeedButton1Click takes
// index 1 as the text entry.
const QStringList& RecordExportDialog::fileFilters() {
    static const QStringList filters{q("CSV állomány (*.csv)"), q("TEXT állomány (*.txt)")};
    return filters;
}

RecordExportDialog::RecordExportDialog(const RecordExportDialogDef& def, QWidget* parent)
    : QDialog(parent), def_(def), filterEntry_(fileFilters().first()) {
    setWindowTitle(q(def.caption));
    // "Form62" gives the class name "TForm62".
    setProperty("formClass", QStringLiteral("T") + QString::fromLatin1(def.name));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(480, 331);
    auto* root = new QVBoxLayout(this);

    QGroupBox* state = groupBox(this, "GroupBox1", " Végrehajthatóság ");
    auto* stateGrid = new QGridLayout(state);
    label(state, stateGrid, 0, 0, "Label1", "Szűrő állapot:");
    filterLine_ = label(state, stateGrid, 0, 1, "Label4", "Kikapcsolva.");
    label(state, stateGrid, 1, 0, "Label2", "Exportálható rekordok száma:");
    countLine_ = label(state, stateGrid, 1, 1, "Label3", "0");
    stateGrid->setColumnStretch(1, 1);
    root->addWidget(state);

    QGroupBox* file = groupBox(this, "GroupBox2", " Létrehozandó állomány ");
    auto* fileGrid = new QGridLayout(file);
    SpeedButton1 = new QToolButton(file);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    SpeedButton1->setAccessibleName(q("Létrehozandó állomány"));
    // A click leaves the keyboard focus where it was, and Tab passes the button by.
    SpeedButton1->setFocusPolicy(Qt::NoFocus);
    fileGrid->addWidget(SpeedButton1, 0, 0, 2, 1);
    label(file, fileGrid, 0, 1, "Label5", "Név:");
    nameLine_ = label(file, fileGrid, 0, 2, "Label7", NotGiven);
    label(file, fileGrid, 1, 1, "Label6", "Típus:");
    typeLine_ = label(file, fileGrid, 1, 2, "Label8", NotGiven);
    // A full path can be wider than the fixed-size window, so it wraps.
    nameLine_->setWordWrap(true);
    fileGrid->setColumnStretch(2, 1);
    root->addWidget(file);

    QGroupBox* run = groupBox(this, "GroupBox3", " Eljárás ");
    auto* runGrid = new QGridLayout(run);
    label(run, runGrid, 0, 0, "Label9", "Exportált rekordok száma:");
    written_ = label(run, runGrid, 0, 1, "Label10", "0");
    label(run, runGrid, 1, 0, "Label11", "Elkészült:");
    percent_ = label(run, runGrid, 1, 1, "Label12", "0 %");
    percent_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ProgressBar1 = new QProgressBar(run);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setTextVisible(false);
    runGrid->addWidget(ProgressBar1, 2, 0, 1, 2);
    root->addWidget(run);

    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFrameShape(QFrame::StyledPanel);
    auto* buttons = new QHBoxLayout(panel);
    BitBtn2 = button(panel, "BitBtn2", "Indul");
    BitBtn3 = button(panel, "BitBtn3", "Alaphelyzet");
    BitBtn1 = button(panel, "BitBtn1", "Befejezés");
    buttons->addWidget(BitBtn2);
    buttons->addWidget(BitBtn3);
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    root->addWidget(panel);
    ui::noDefaultButtons(this);

    connect(SpeedButton1, &QToolButton::clicked, this,
            ui::guarded(SpeedButton1, [this](auto&&...) { SpeedButton1Click(); }));
    connect(BitBtn2, &QPushButton::clicked, this,
            ui::guarded(BitBtn2, [this](auto&&...) { BitBtn2Click(); }));
    // The reset button runs the same FormShow as opening the dialog, so both end in the same
    // state.
    connect(BitBtn3, &QPushButton::clicked, this, ui::guarded(BitBtn3, [this](auto&&...) { FormShow(); }));
    connect(BitBtn1, &QPushButton::clicked, this, [this] { reject(); });
}

// The lines are reset before the base class handles the event, so a dialog shown again carries
// over no name or counters.
void RecordExportDialog::showEvent(QShowEvent* event) {
    ui::guard(this, [this] { FormShow(); });
    QDialog::showEvent(event);
}

// Puts the dialog in its starting state from the register table's current filter and record count.
// filterEntry_ is left alone, so the file type picked last stays selected for the next save
// dialog.
void RecordExportDialog::FormShow() {
    const dbase::Table& t = registerTable(def_);
    const int count = int(t.recordCount());
    filterLine_->setText(q(t.filtered() ? "Bekapcsolva." : "Kikapcsolva."));
    countLine_->setText(QString::number(count));
    nameLine_->setText(q(NotGiven));
    typeLine_->setText(q(NotGiven));
    written_->setText(QStringLiteral("0"));
    percent_->setText(QStringLiteral("0 %"));
    ProgressBar1->setRange(0, std::max(count, 1)); // a range of 0..0 would show a busy bar
    ProgressBar1->setValue(0);
    // Only SpeedButton1Click enables the start button again. With no records that button is
    // disabled too, so an empty register cannot be exported.
    BitBtn2->setEnabled(false);
    SpeedButton1->setEnabled(count != 0);
    BitBtn3->setEnabled(count != 0);
}

// Fills the name and type lines that BitBtn2Click reads later; nothing is written here. After a
// cancelled choice the name line stays, and the type is worked out again from it.
void RecordExportDialog::SpeedButton1Click() {
    // The save dialog asks nothing about an existing file: the writers ask when they start.
    const QString caption = def_.plain ? QString() : q("Létrehozandó export állomány:");
    const QString chosen = ui::services().saveFileName(
        caption, QString(), fileFilters().join(QStringLiteral(";;")), false, &filterEntry_);
    const bool textEntry = filterEntry_ == fileFilters().at(1);
    if (!chosen.trimmed().isEmpty()) {
        // Only a name without an extension gets one from the chosen filter: "/x/eszk" with the
        // text filter becomes "/x/eszk.txt", while "/x/eszk.dat" stays as typed.
        const bool bare = fileExtension(chosen).trimmed().isEmpty();
        nameLine_->setText(bare ? chosen + (textEntry ? QStringLiteral(".txt") : QStringLiteral(".csv"))
                                : chosen);
    }
    // The extension outranks the filter: "eszk.txt" is a text export even under the CSV entry. The
    // filter decides only for other extensions, such as ".dat".
    const QString extension = fileExtension(nameLine_->text()).toUpper();
    const bool text =
        extension == QStringLiteral(".TXT") || (extension != QStringLiteral(".CSV") && textEntry);
    typeLine_->setText(q(text ? TextType : CsvType));
    // If the first choice is cancelled, the line still holds NotGiven and the start button stays
    // disabled.
    if (nameLine_->text() != q(NotGiven)) BitBtn2->setEnabled(true);
}

// The hooks capture this dialog, so they may be called only while it lives; BitBtn2Click passes
// them to a writer that finishes before it returns.
ExportHooks RecordExportDialog::hooks() {
    ExportHooks h;
    // Called for a follow-up file once the user has accepted it, before any question about
    // overwriting, so that question appears with the follow-up's name on the line.
    h.fileStarted = [this](const QString& name) { nameLine_->setText(name); };
    // Runs once for each file written, so the counters and the bar start again from zero for a
    // follow-up table with its own row count.
    h.tableStarted = [this](bool filtered, int count) {
        filterLine_->setText(q(filtered ? "Bekapcsolva." : "Kikapcsolva."));
        countLine_->setText(QString::number(count));
        written_->setText(QStringLiteral("0"));
        percent_->setText(QStringLiteral("0 %"));
        ProgressBar1->setRange(0, std::max(count, 1));
        ProgressBar1->setValue(0);
    };
    h.progress = [this](int written, int percent) {
        written_->setText(QString::number(written));
        percent_->setText(QString::number(percent) + QStringLiteral(" %"));
        // The bar counts records, not percent, to match the range set from the table's count.
        ProgressBar1->setValue(written);
        if (def_.plain) return; // these registers show their counters when the run is over
        // The writer runs inside the click handler and does not return to the event loop between
        // records; setText alone would only schedule a repaint, so the new figures are painted at
        // once.
        written_->repaint();
        percent_->repaint();
        ProgressBar1->repaint();
    };
    return h;
}

// Errors from the writers are not caught here; they leave through the wrapper given to connect.
void RecordExportDialog::BitBtn2Click() {
    std::optional<ui::BusyCursor> busy;
    // The optional holds the cursor object until the function is left, also when a writer throws.
    if (!def_.plain) busy.emplace();
    // Read before the run, because fileStarted overwrites the name line while writeCsvExport still
    // builds each follow-up name from the first file's name.
    const QString fileName = nameLine_->text();
    if (typeLine_->text() == q(CsvType))
        writeCsvExport(store::DataModule2(), def_, fileName, exportDecimalPoint(), hooks());
    else
        writeTextExport(store::DataModule2(), def_, fileName, exportDecimalPoint(), hooks());
}

} // namespace housekeeping
