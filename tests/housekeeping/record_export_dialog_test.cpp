// The record export dialogs driven as a user drives them: their texts and reset, the save dialog and
// what the name and type lines make of its answer, "Indul" for both file kinds with the lines
// following the run, a refused target and a failing folder; the menu commands.

#include "housekeeping/form_names.h"
#include "housekeeping/forms.h"
#include "housekeeping/record_export_dialog.h"
#include "housekeeping/record_export_members.h"

#include "dbase/table.h"
#include "shell/main_window.h"
#include "tests/support/c_locale.h"
#include "tests/support/data_module_fixture.h"
#include "tests/support/fake_services.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using namespace housekeeping;
using testsupport::child;
using testsupport::fakeServices;
using testsupport::q;
using ui::Button;

// Clicks the centre of the widget with the left button. The click is handled before the call
// returns, so a whole export started with BitBtn2, its questions included, is over when the next
// line runs.
void click(QWidget* w) {
    QTest::mouseClick(w, Qt::LeftButton);
}

// Reads a label by its object name. The tests follow the dialog through these labels: Label3 for
// the number of records, Label7 and Label8 for name and type, Label10 and Label12 for the
// progress.
QString line(const QObject& form, const char* name) {
    return child<QLabel>(form, name)->text();
}

// Every test starts with three devices, one characteristic that belongs to device 1 and one user
// who belongs to device 2. The counts expected below follow from this: three device rows, and one
// row in each follow-up file. The other registers are empty.
class ExportDialogs : public testsupport::DataModuleTest {
protected:
    void SetUp() override {
        DataModuleTest::SetUp();
        openDataModule();
        openFormHost();
        housekeeping::createForms(*host);
        // Drops whatever the fakes recorded during the set-up, so that the tests can count
        // messages and dialogs from zero.
        fakeServices().reset();
        for (const char* sorsz : {"1", "2", "3"})
            testsupport::addRecord(dm->tbl_Hardver, {{"SORSZ", sorsz}});
        testsupport::addRecord(dm->tbl_Hardver_tet, {{"SORSZ", "1"}, {"TIP", "Szín"}});
        testsupport::addRecord(dm->tbl_Hardver_fh, {{"SORSZ", "2"}, {"NEV", "Kiss Anna"}});
        // Puts the device register on its first record after the inserts, so each test starts from
        // a known position.
        dm->tbl_Hardver.first();
    }
    void TearDown() override {
        // The names come from the list of export members and are not repeated here, so a dialog
        // added to that list is hidden as well.
        for (const auto& m : recordExportMembers())
            if (QDialog* f = host->form(QString::fromLatin1(m.name))) f->hide();
        DataModuleTest::TearDown();
    }
    RecordExportDialog& show(const char* name) {
        return showForm<RecordExportDialog>(QString::fromLatin1(name));
    }
    // The user picks `file` (empty: Cancel) with the save dialog closed on filter entry `entry`.
    void choose(RecordExportDialog& f, const QString& file, int entry) {
        // Both answers are queued before the click, because the dialog is opened and closed within
        // it. The filter entry counts even with an empty file name, since the dialog's type line
        // follows it on Cancel too. `entry` must be 0 (CSV) or 1 (TEXT).
        fakeServices().saveFileAnswers = {file};
        fakeServices().saveFilterAnswers = {RecordExportDialog::fileFilters().at(entry)};
        click(child<QToolButton>(f, "SpeedButton1"));
    }
    QString path(const char* name) const { return out.path() + QLatin1Char('/') + q(name); }
    QTemporaryDir out;
};

TEST_F(ExportDialogs, TextsAndTheReset) {
    // The filter is set before the dialog is shown. It leaves devices 2 and 3 of the three, hence
    // "Bekapcsolva." in Label4, "2" in Label3 and 2 as the maximum of the progress bar.
    dm->tbl_Hardver.setFilter("SORSZ > 1");
    dm->tbl_Hardver.setFiltered(true);
    auto& f = show(form::DeviceExport);
    EXPECT_EQ(f.windowTitle(), q("Hardver eszköz adatok exportálása:"));
    EXPECT_EQ(f.property("formClass").toString(), q("TForm62"));
    EXPECT_GE(f.width(), 480); // at least its designed size, larger where its content needs it
    EXPECT_GE(f.height(), 331);
    QStringList boxes;
    for (auto* b : f.findChildren<QGroupBox*>())
        boxes << b->title();
    EXPECT_EQ(boxes, (QStringList{q(" Végrehajthatóság "), q(" Létrehozandó állomány "), q(" Eljárás ")}));
    // Name and expected text of each label right after opening. The percentage is written with a
    // blank before the sign here, "0 %", while the backup form shows "0%".
    const std::pair<const char*, const char*> texts[] = {{"Label1", "Szűrő állapot:"},
                                                         {"Label4", "Bekapcsolva."},
                                                         {"Label2", "Exportálható rekordok száma:"},
                                                         {"Label3", "2"},
                                                         {"Label5", "Név:"},
                                                         {"Label7", "Nem megadott."},
                                                         {"Label6", "Típus:"},
                                                         {"Label8", "Nem megadott."},
                                                         {"Label9", "Exportált rekordok száma:"},
                                                         {"Label10", "0"},
                                                         {"Label11", "Elkészült:"},
                                                         {"Label12", "0 %"}};
    for (const auto& [name, text] : texts)
        EXPECT_EQ(line(f, name), q(text)) << name;
    EXPECT_TRUE(child<QLabel>(f, "Label12")->alignment().testFlag(Qt::AlignRight));
    const std::pair<const char*, const char*> buttons[] = {
        {"BitBtn2", "Indul"}, {"BitBtn3", "Alaphelyzet"}, {"BitBtn1", "Befejezés"}};
    for (const auto& [name, caption] : buttons)
        EXPECT_EQ(child<QPushButton>(f, name)->text(), q(caption));
    auto* picture = child<QToolButton>(f, "SpeedButton1");
    EXPECT_EQ(picture->accessibleName(), q("Létrehozandó állomány"));
    // With two visible records a file may be chosen, but "Indul" still waits for its name.
    EXPECT_TRUE(picture->isEnabled());
    EXPECT_FALSE(child<QPushButton>(f, "BitBtn2")->isEnabled());
    EXPECT_EQ(child<QProgressBar>(f, "ProgressBar1")->maximum(), 2);

    // Every member carries its caption; a register without visible records cannot export.
    const std::pair<const char*, const char*> captions[] = {
        {form::InvoiceExport, " Számla adatok exportálása:"},
        {form::ManufacturerExport, " Gyártó adatok exportálása:"},
        {form::SupplierExport, " Szállító adatok exportálása:"},
        {form::UserExport, "Felhasználó adatok exportálása:"},
        {form::ElementExport, "Hardver elem adatok exportálása:"},
        {form::SoftwareExport, "Szoftver adatok exportálása:"},
        {form::RepairExport, "Javítás / karbantartás adatok exportálása:"}};
    for (const auto& [name, caption] : captions) {
        // The fixture adds nothing to these seven registers, so each dialog opens with a count of
        // 0 and with both the file button and the reset disabled. Each is hidden again before the
        // next one is shown.
        auto& m = show(name);
        EXPECT_EQ(m.windowTitle(), q(caption));
        EXPECT_EQ(line(m, "Label3"), q("0"));
        EXPECT_EQ(line(m, "Label4"), q("Kikapcsolva."));
        EXPECT_FALSE(child<QToolButton>(m, "SpeedButton1")->isEnabled());
        EXPECT_FALSE(child<QPushButton>(m, "BitBtn3")->isEnabled());
        m.hide();
    }
}

TEST_F(ExportDialogs, NameAndTypeFromTheSaveDialog) {
    auto& f = show(form::DeviceExport);
    const QString d = out.path();
    // The cases run in order on one dialog and build on each other: the last two expect the name
    // that the case before them left. A missing extension is taken from the filter entry, while
    // "lista.dat" keeps its own and takes only its type from the entry. A name ending in .csv, in
    // capitals or not, is "CSV állomány." whatever entry was picked, so "eszk.csv" keeps that type
    // under entry 1.
    const struct {
        const char* why;
        QString file; // empty: Cancel
        int entry;
        QString name;
        const char* type;
    } cases[] = {
        {"Cancel before any choice", QString(), 0, q("Nem megadott."), "CSV állomány."},
        {"Cancel on the second entry", QString(), 1, q("Nem megadott."), "TEXT állomány."},
        {"no extension, first entry", d + "/eszk", 0, d + "/eszk.csv", "CSV állomány."},
        {"no extension, second entry", d + "/eszk", 1, d + "/eszk.txt", "TEXT állomány."},
        {"another extension, first entry", d + "/lista.dat", 0, d + "/lista.dat", "CSV állomány."},
        {"another extension, second entry", d + "/lista.dat", 1, d + "/lista.dat", "TEXT állomány."},
        {".CSV in capitals", d + "/ESZK.CSV", 1, d + "/ESZK.CSV", "CSV állomány."},
        {"a folder with a dot", d + "/a.b/eszk", 0, d + "/a.b/eszk.csv", "CSV állomány."},
        {"Cancel keeps the name, the entry sets the type", QString(), 1, d + "/a.b/eszk.csv",
         "CSV állomány."},
        {"blanks only are no name", q("   "), 1, d + "/a.b/eszk.csv", "CSV állomány."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        choose(f, c.file, c.entry);
        EXPECT_EQ(line(f, "Label7"), c.name);
        EXPECT_EQ(line(f, "Label8"), q(c.type));
        // "Indul" is enabled exactly when the name line holds a name. After the two opening cases
        // it is still disabled, and from the third on it stays enabled.
        EXPECT_EQ(child<QPushButton>(f, "BitBtn2")->isEnabled(), c.name != q("Nem megadott."));
    }
    const auto& dialog = fakeServices().fileDialogs.front();
    EXPECT_TRUE(dialog.save);
    EXPECT_EQ(dialog.caption, q("Létrehozandó export állomány:"));
    EXPECT_EQ(dialog.filter, q("CSV állomány (*.csv);;TEXT állomány (*.txt)"));
    EXPECT_EQ(dialog.selectedFilter, q("CSV állomány (*.csv)")); // the first entry at first
    EXPECT_FALSE(dialog.askOverwrite);                           // the export asks its own question
    // The entry chosen last is the one the dialog opens with next.
    EXPECT_EQ(fakeServices().fileDialogs.back().selectedFilter, q("TEXT állomány (*.txt)"));

    click(child<QPushButton>(f, "BitBtn3"));
    EXPECT_EQ(line(f, "Label7"), q("Nem megadott."));
    EXPECT_FALSE(child<QPushButton>(f, "BitBtn2")->isEnabled());

    // The plain registers show the save dialog under the platform's own title.
    testsupport::addRecord(dm->tbl_T_Felhaszn, {{"NEV", "Kiss Anna"}});
    auto& users = show(form::UserExport);
    choose(users, d + "/f", 0);
    EXPECT_TRUE(fakeServices().fileDialogs.back().caption.isEmpty());
}

TEST_F(ExportDialogs, CsvExportWithFollowUpsFromTheDialog) {
    auto& f = show(form::DeviceExport);
    choose(f, path("eszk"), 0);
    // One answer for each follow-up question: the characteristics first, then the users. No file
    // exists yet, so no question about overwriting comes between them.
    fakeServices().answer({Button::Yes, Button::Yes});
    click(child<QPushButton>(f, "BitBtn2"));
    EXPECT_EQ(fakeServices().messages.size(), 2u);
    for (const char* file : {"eszk.csv", "eszk_Jell.csv", "eszk_Felh.csv"})
        EXPECT_TRUE(QFile::exists(path(file)));
    // The lines describe the last file: its name, its table, its rows.
    EXPECT_EQ(line(f, "Label7"), path("eszk_Felh.csv"));
    // The users file has a single row, so the total, the number written and the bar all stand at
    // 1, which makes 100 %. The three devices exported first no longer show.
    EXPECT_EQ(line(f, "Label3"), q("1"));
    EXPECT_EQ(line(f, "Label10"), q("1"));
    EXPECT_EQ(line(f, "Label12"), q("100 %"));
    EXPECT_EQ(child<QProgressBar>(f, "ProgressBar1")->value(), 1);
    EXPECT_TRUE(child<QPushButton>(f, "BitBtn2")->isEnabled());
    // The busy cursor has been taken back, and the characteristics table is linked to the devices
    // again after its own export.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(dm->tbl_Hardver_tet.masterSource(), &dm->tbl_Hardver);

    // A second start writes to the name shown and builds its follow-up names from it.
    fakeServices().reset();
    // Label7 shows eszk_Felh.csv, which exists by now. The first Yes allows overwriting it, the
    // second asks for the characteristics, which go to eszk_Felh_Jell.csv, and the No declines the
    // users.
    fakeServices().answer({Button::Yes, Button::Yes, Button::No});
    click(child<QPushButton>(f, "BitBtn2"));
    EXPECT_EQ(fakeServices().messageTexts().first(), q("A megadott állománynév már létezik !  Felülírható?"));
    EXPECT_TRUE(QFile::exists(path("eszk_Felh_Jell.csv")));
}

TEST_F(ExportDialogs, TextExportFromTheDialog) {
    auto& f = show(form::DeviceExport);
    choose(f, path("eszk"), 1);
    click(child<QPushButton>(f, "BitBtn2"));
    // A text export holds the characteristics and users inside each device's block, so it asks no
    // follow-up question.
    EXPECT_TRUE(fakeServices().messages.empty());
    QFile file(path("eszk.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Each device's block ends in a rule of 147 underscores, so three devices give three.
    // QByteArray::count includes overlapping matches, so a rule even one character longer would
    // raise the number.
    EXPECT_EQ(file.readAll().count(QByteArray(147, '_')), 3);
    EXPECT_EQ(line(f, "Label10"), q("3"));
    EXPECT_EQ(line(f, "Label12"), q("100 %"));
}

TEST_F(ExportDialogs, RefusedTargetAndUnwritableFolder) {
    auto& f = show(form::DeviceExport);
    // This is the device table's own file, the very one the export reads from.
    const QString table = QString::fromStdString((folder / "Hardver.dbf").string());
    QFile before(table);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray bytes = before.readAll();
    before.close();
    choose(f, table, 0);
    // Any question would be answered with Yes, so it is the refusal alone that keeps the table
    // from being overwritten. The single message and the unchanged bytes prove both halves.
    fakeServices().defaultAnswer = Button::Yes;
    click(child<QPushButton>(f, "BitBtn2"));
    ASSERT_EQ(fakeServices().messages.size(), 1u);
    EXPECT_EQ(fakeServices().messages[0].text, q("Az export állomány nem lehet a program adatállománya !!!"));
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    EXPECT_EQ(before.readAll(), bytes);

    fakeServices().reset();
    // The folder "nincs" does not exist, so the export fails only once it tries to make its file,
    // after the dialog has accepted the name.
    choose(f, path("nincs/eszk.csv"), 0);
    click(child<QPushButton>(f, "BitBtn2"));
    ASSERT_EQ(fakeServices().messages.size(), 1u); // the error handler's message
    EXPECT_TRUE(fakeServices().messages[0].text.contains(path("nincs/eszk.csv")));
    // The error path also takes back the busy cursor and restores the link between the tables.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(dm->tbl_Hardver_tet.masterSource(), &dm->tbl_Hardver);
}

TEST(ExportMenu, TheEightCommandsLightUpWithTheirDialogs) {
    QTemporaryDir tmp;
    const auto folder = testsupport::freshDataFolder(tmp);
    store::TDataModule2 dm(folder);
    shell::TForm1 window;
    // The object names of the eight menu commands, written as the window defines them.
    const char* items[] = {"Szmlk1",         "Gyrt2",          "Szllt2",      "Felhasznlk2",
                           "Hardvereszkzk1", "Hardverelemek1", "Szoftverek1", "Javtskarbantarts1"};
    window.updateCommands();
    for (const char* item : items)
        EXPECT_FALSE(window.menuItem(QString::fromLatin1(item))->isEnabled()) << item;
    // Each command is disabled until its dialog exists; the second updateCommands call is the one
    // that has to find all eight.
    housekeeping::createForms(window.forms());
    window.updateCommands();
    for (const char* item : items)
        EXPECT_TRUE(window.menuItem(QString::fromLatin1(item))->isEnabled()) << item;
}

} // namespace

// The dialog writes numbers with decimals in the program's own regional form, with the Hungarian decimal
// comma, whatever the desktop is set to: one folder exports the same bytes under C and under hu_HU. The
// test sets the C library's locale both ways itself; ctest runs it once more under each LC_ALL, the
// desktop the application object starts from.
TEST_F(ExportDialogs, NumbersWithDecimalsTakeTheHungarianCommaOnEveryDesktop) {
    // The record is added once, before the loop, so both passes export the same row. 2.5 has to
    // change its decimal sign, and 1200 would show any thousands separator.
    testsupport::addRecord(dm->tbl_Hardver_elem, {{"MEGNEV", "Kábel"}, {"AKTK", "2.5"}, {"BAR", "1200"}});
    std::vector<QByteArray> files;
    for (const char* locale : testsupport::kTestLocales) {
        SCOPED_TRACE(locale);
        // Sets the C library's locale for this pass. A machine without the locale fails the test
        // instead of skipping it.
        testsupport::CLocale desktop(locale);
        ASSERT_TRUE(desktop.ok()) << locale << " is missing: scripts/setup generates it";
        auto& f = show(form::ElementExport);
        // The first pass writes e1.csv and the second e2.csv, so no question about overwriting
        // comes up. The one queued No is for the characteristics.
        const QString name = path(files.empty() ? "e1" : "e2");
        choose(f, name, 0);
        fakeServices().answer({Button::No});
        click(child<QPushButton>(f, "BitBtn2"));
        f.hide();
        QFile file(name + QStringLiteral(".csv"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        files.push_back(file.readAll());
    }
    ASSERT_EQ(files.size(), 2u);
    // The semicolons on both sides pin the whole value, so "12,5" or "2,50" would not match.
    EXPECT_TRUE(files[0].contains(";2,5;")) << files[0].toStdString();
    EXPECT_TRUE(files[0].contains(";1200;")) << files[0].toStdString();
    EXPECT_EQ(files[0], files[1]);
}
