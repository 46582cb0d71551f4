/*
 * Builds the two dialogs that start a backup and a restore, and turns their input into calls of
 * runBackup and runRestore. A shared base lays out the controls, while the derived forms supply
 * the texts, the file picker and the start action. A chosen file name passes through takeFileName
 * into the name label, which then holds the path handed to the run. The start button stays
 * disabled until that has happened, and reset returns the form to this state at each showing.
 * During a run, progress comes back through the callbacks made by hooks, which write to the two
 * bars and their percent labels.
 */
#include "housekeeping/archive_forms.h"

#include "housekeeping/runs.h"
#include "store/data_module.h"
#include "ui/default_buttons.h"
#include "ui/enter_to_next.h"
#include "ui/error_handler.h"
#include "ui/hints.h"
#include "ui/services.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace housekeeping {

namespace {

// The literals hold accented Hungarian letters as UTF-8, so they must be decoded as such; read as
// Latin-1, "é" would become two characters.
QString q(const char* s) {
    return QString::fromUtf8(s);
}

// Serves as a state as well as a text: takeFileName compares the name label with it before
// enabling the start button.
const char* const kNotGiven = "Nem megadott.";

QLabel* label(QWidget* parent, const char* name, const QString& text) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

// The fixed width keeps a long path from widening the grid in a dialog whose own size is fixed;
// what does not fit is cut off on screen, but text() still returns it whole.
QLabel* valueLabel(QWidget* parent, const char* name) {
    QLabel* l = label(parent, name, q(kNotGiven));
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, QColor(Qt::blue));
    l->setPalette(p);
    l->setFixedWidth(380);
    return l;
}

QGroupBox* groupBox(QWidget* parent, const char* name, const char* title) {
    auto* box = new QGroupBox(q(title), parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setStyleSheet(QStringLiteral("QGroupBox { font-weight: bold; color: navy; }"));
    return box;
}

// Starts disabled, since the protection box starts unchecked. Typed or pasted text stops at 10
// characters, and the style sheet shows each one as an asterisk (character code 42).
QLineEdit* passwordEdit(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setMaxLength(10);
    e->setEchoMode(QLineEdit::Password);
    e->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    e->setEnabled(false);
    return e;
}

QProgressBar* bar(QWidget* parent, const char* name) {
    auto* b = new QProgressBar(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setRange(0, 100);
    b->setValue(0);
    b->setTextVisible(false);
    return b;
}

QPushButton* button(QWidget* parent, const char* name, const char* caption, const char* hint) {
    auto* b = new QPushButton(q(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setFixedSize(100, 25);
    ui::setHint(b, q(hint));
    return b;
}

// The percent label shows the bar's position followed by "%".
void setPercent(QProgressBar* bar, QLabel* label, int percent) {
    // Both the bar and the label are compared, so a call is skipped only when neither would
    // change. After reset both stand at 0, and a report of 0 draws nothing.
    const QString text = QString::number(percent) + QLatin1Char('%');
    if (bar->value() == percent && label->text() == text) return; // libzip reports every few kilobytes
    bar->setValue(percent);
    // The label is read back from the bar because QProgressBar ignores a value outside its range:
    // with the bar at 40, a report of 130 leaves both at 40.
    label->setText(QString::number(bar->value()) + QLatin1Char('%'));
    // repaint() draws at once, where update() would wait for the event loop, which may not turn
    // while a run keeps this thread busy.
    bar->repaint();
    label->repaint();
}

} // namespace

// Makes every control before connecting signals, and calls reset last because it touches nearly
// all of them. The click handlers are virtual but are called only from lambdas at a later click,
// when the derived form is complete.
ArchiveForm::ArchiveForm(const Texts& texts, QWidget* parent) : QDialog(parent) {
    setWindowTitle(q(texts.caption));
    // setWindowFlags replaces the whole set, so Qt::Dialog has to be repeated here along with each
    // title bar button wanted.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(480, 379);
    auto* root = new QVBoxLayout(this);

    auto* panel1 = new QFrame(this);
    panel1->setObjectName(QStringLiteral("Panel1"));
    panel1->setFrameShape(QFrame::StyledPanel);
    auto* upper = new QVBoxLayout(panel1);

    QGroupBox* fileBox = groupBox(panel1, "GroupBox1", texts.fileBox);
    auto* fileGrid = new QGridLayout(fileBox);
    SpeedButton1 = new QToolButton(fileBox);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("..."));
    // Without focus the picker stays out of the Tab order, and clicking it does not take the
    // cursor from a password field.
    SpeedButton1->setFocusPolicy(Qt::NoFocus);
    ui::setHint(SpeedButton1, q(texts.fileHint));
    nameLabel = valueLabel(fileBox, "Label2");
    typeLabel = valueLabel(fileBox, "Label4");
    fileGrid->addWidget(SpeedButton1, 0, 0, 2, 1);
    fileGrid->addWidget(label(fileBox, "Label1", q("Név:")), 0, 1);
    fileGrid->addWidget(nameLabel, 0, 2);
    fileGrid->addWidget(label(fileBox, "Label3", q("Típus:")), 1, 1);
    fileGrid->addWidget(typeLabel, 1, 2);
    upper->addWidget(fileBox);

    QGroupBox* protectBox = groupBox(panel1, "GroupBox2", " Védelem ");
    auto* protectGrid = new QGridLayout(protectBox);
    CheckBox1 = new QCheckBox(q("Védelem"), protectBox);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    protectGrid->addWidget(CheckBox1, 1, 0);
    Edit1 = passwordEdit(protectBox, "Edit1");
    protectGrid->addWidget(label(protectBox, "Label5", q("Jelszó")), 0, 1);
    protectGrid->addWidget(Edit1, 1, 1);
    // Without a confirmation Edit2 stays null, so shared code has to test it before use.
    if (texts.confirmation) {
        Edit2 = passwordEdit(protectBox, "Edit2");
        protectGrid->addWidget(label(protectBox, "Label6", q("Jelszó megerősítése")), 0, 2);
        protectGrid->addWidget(Edit2, 1, 2);
    }
    upper->addWidget(protectBox);

    QGroupBox* runBox = groupBox(panel1, "GroupBox3", " Eljárás ");
    auto* runGrid = new QGridLayout(runBox);
    // The object names come from the texts because the two forms number these labels differently:
    // Label8 and Label10 for the backup, Label7 and Label9 for the restore.
    itemPercent = label(runBox, texts.itemPercentName, QStringLiteral("0%"));
    totalPercent = label(runBox, texts.totalPercentName, QStringLiteral("0%"));
    itemPercent->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    totalPercent->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ProgressBar1 = bar(runBox, "ProgressBar1");
    ProgressBar2 = bar(runBox, "ProgressBar2");
    runGrid->addWidget(new QLabel(q("Akt. állomány:"), runBox), 0, 0);
    runGrid->addWidget(itemPercent, 0, 1);
    runGrid->addWidget(ProgressBar1, 1, 0, 1, 2);
    runGrid->addWidget(new QLabel(q("Teljes eljárás:"), runBox), 2, 0);
    runGrid->addWidget(totalPercent, 2, 1);
    runGrid->addWidget(ProgressBar2, 3, 0, 1, 2);
    upper->addWidget(runBox);
    root->addWidget(panel1, 1);

    auto* panel2 = new QFrame(this);
    panel2->setObjectName(QStringLiteral("Panel2"));
    panel2->setFrameShape(QFrame::StyledPanel);
    auto* buttons = new QHBoxLayout(panel2);
    BitBtn2 = button(panel2, "BitBtn2", "Indul", texts.startHint);
    BitBtn3 = button(panel2, "BitBtn3", "Alaphelyzet", "Adatok és értékek alaphelyzetbe állítása !");
    BitBtn1 = button(panel2, "BitBtn1", "Befejezés", "Befejezés !");
    buttons->addWidget(BitBtn2);
    buttons->addWidget(BitBtn3);
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    root->addWidget(panel2);
    ui::noDefaultButtons(this);

    ui::enterTogglesCheckBox(CheckBox1);
    ui::enterToNext(Edit1);
    if (Edit2) ui::enterToNext(Edit2);
    // toggled also fires when code changes the box, so the password fields follow setChecked as
    // well as the user's click.
    connect(CheckBox1, &QCheckBox::toggled, this, [this] { CheckBox1Click(); });
    connect(SpeedButton1, &QToolButton::clicked, this,
            ui::guarded(SpeedButton1, [this](auto&&...) { SpeedButton1Click(); }));
    connect(BitBtn2, &QPushButton::clicked, this,
            ui::guarded(BitBtn2, [this](auto&&...) { BitBtn2Click(); }));
    connect(BitBtn3, &QPushButton::clicked, this, [this] { reset(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { reject(); });
    reset();
}

// The password fields are disabled explicitly because setChecked(false) emits toggled only if the
// box was checked. Disabling the start button means a file must be chosen again before the next
// run.
void ArchiveForm::reset() {
    nameLabel->setText(q(kNotGiven));
    typeLabel->setText(q(kNotGiven));
    CheckBox1->setChecked(false);
    clearPasswords();
    Edit1->setEnabled(false);
    if (Edit2) Edit2->setEnabled(false);
    itemPercent->setText(QStringLiteral("0%"));
    totalPercent->setText(QStringLiteral("0%"));
    ProgressBar1->setValue(0);
    ProgressBar2->setValue(0);
    BitBtn2->setEnabled(false);
}

void ArchiveForm::clearPasswords() {
    Edit1->clear();
    if (Edit2) Edit2->clear();
}

void ArchiveForm::CheckBox1Click() {
    Edit1->setEnabled(CheckBox1->isChecked());
    if (Edit2) Edit2->setEnabled(CheckBox1->isChecked());
}

// The extension is sought in the last path part only, so a dot in a folder name does not count:
// "/data.d/save" becomes "/data.d/save.zip" with the ZIP type, while "/data/a.tar.gz" is kept and
// shown as type "GZ". A blank name returns false and leaves an earlier choice standing.
bool ArchiveForm::takeFileName(const QString& fileName) {
    if (fileName.trimmed().isEmpty()) return false;
    const QString name = QFileInfo(fileName).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot < 0 ? QString() : name.mid(dot + 1).trimmed();
    if (extension.isEmpty()) {
        nameLabel->setText(fileName + QStringLiteral(".zip"));
        typeLabel->setText(q("ZIP állomány."));
    } else {
        nameLabel->setText(fileName);
        typeLabel->setText(extension.toUpper() + q(" állomány."));
    }
    if (nameLabel->text() != q(kNotGiven)) BitBtn2->setEnabled(true);
    return true;
}

void ArchiveForm::showEvent(QShowEvent* event) {
    reset();
    QDialog::showEvent(event);
}

void ArchiveForm::hideEvent(QHideEvent* event) {
    clearPasswords(); // the password lives only while the form is open
    QDialog::hideEvent(event);
}

// The callbacks capture this form and its controls, so they must not be called after the form is
// destroyed. Both bars are moved together at the end and on going back to the start.
RunHooks ArchiveForm::hooks() {
    RunHooks h;
    h.progress.item = [this](int p) { setPercent(ProgressBar1, itemPercent, p); };
    h.progress.total = [this](int p) { setPercent(ProgressBar2, totalPercent, p); };
    h.reachedEnd = [this] {
        setPercent(ProgressBar1, itemPercent, 100);
        setPercent(ProgressBar2, totalPercent, 100);
    };
    h.backToStart = [this] {
        setPercent(ProgressBar1, itemPercent, 0);
        setPercent(ProgressBar2, totalPercent, 0);
    };
    return h;
}

// The final true asks for the confirmation field, on which BitBtn2Click relies when it reads Edit2
// without a null test.
TForm183::TForm183(QWidget* parent)
    : ArchiveForm({" Mentés készítése az adatállományokról:", " Létrehozandó állomány ",
                   "Létrehozandó állomány nevének és típusának megadása !", "Mentési eljárás indítása !",
                   "Label8", "Label10", true},
                  parent) {}

void TForm183::SpeedButton1Click() {
    // An existing archive is replaced without a question (the run replaces it whole).
    takeFileName(ui::services().saveFileName(q("Létrehozandó archív állomány:"), QString(),
                                             q("ZIP állomány (*.zip)"), false));
}

void TForm183::BitBtn2Click() {
    // The texts are copied before the fields are cleared, so the run gets them while the form no
    // longer shows them. Another run needs them typed again, though the file name and the check
    // box stay as they were.
    const QString password = Edit1->text(), confirmation = Edit2->text();
    clearPasswords();
    runBackup(store::DataModule2(), nameLabel->text(), CheckBox1->isChecked(), password, confirmation,
              hooks());
}

// The final false leaves out the confirmation field, as a restore asks for the password once.
TForm184::TForm184(QWidget* parent)
    : ArchiveForm(
          {" Mentett adatállományok visszaállítása:", " Visszaállítandó állományokat tartalmazó tömörítvény ",
           "Visszaállítandó állományokat tartalmazó tömörítvény nevének és típusának megadása !",
           "Visszaállítási eljárás indítása !", "Label7", "Label9", false},
          parent) {}

void TForm184::SpeedButton1Click() {
    const QString fileName =
        ui::services().openFileName(q("Tömörítvény kiválasztása:"), QString(), q("ZIP állomány (*.zip)"));
    // isFile is false for a folder as well as for a missing name. Either ends at the message, and
    // a file chosen earlier stays selected.
    if (fileName.isEmpty() || !QFileInfo(fileName).isFile()) {
        ui::services().inform(q("A megadott állomány nem található !!!"), q(text::ErrorCaption));
        return;
    }
    takeFileName(fileName);
}

// The same order as in the backup: copy the password, clear the field, then run. The check box
// state goes along as its own argument, separate from the password text.
void TForm184::BitBtn2Click() {
    const QString password = Edit1->text();
    clearPasswords();
    runRestore(store::DataModule2(), nameLabel->text(), CheckBox1->isChecked(), password, hooks());
}

} // namespace housekeeping
