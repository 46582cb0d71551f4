// The backup, restore and backup log forms driven as a user drives them: the file dialogs, the
// protection box and edits, "Indul", "Alaphelyzet", "Befejezés"; their texts; the menu commands.

#include "housekeeping/archive_forms.h"
#include "housekeeping/backup_log_form.h"
#include "housekeeping/backup_set.h"
#include "housekeeping/forms.h"
#include "housekeeping/runs.h"

#include "shell/main_window.h"
#include "tests/support/data_module_fixture.h"
#include "tests/support/fake_services.h"
#include "tests/support/typing.h"
#include "ui/db_grid.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using namespace housekeeping;
using testsupport::child;
using testsupport::fakeServices;
using testsupport::q;

// Presses and releases the left button at the widget's centre, which is where QTest clicks when it
// gets no position. Directly connected slots have run by the time the call returns, so a test can
// check the outcome on its next line. A disabled button does not react, which is why several tests
// check isEnabled before they click.
void click(QWidget* w) {
    QTest::mouseClick(w, Qt::LeftButton);
}

// Finds the label by its object name and returns a copy of its text, so every call reads what the
// form shows at that moment.
QString labelText(const QObject& form, const char* name) {
    return child<QLabel>(form, name)->text();
}

// Gives each test an open data module, a host that holds the forms, and a temporary folder of its
// own. `archive` is a path in that folder without an extension, so the tests can see which
// extension a form adds and can append ".zip" or ".bak" themselves.
class ArchiveForms : public testsupport::DataModuleTest {
protected:
    // The order counts: createForms is handed *host, so openFormHost has to come before it. The
    // base class sets up first here and takes down last in TearDown.
    void SetUp() override {
        DataModuleTest::SetUp();
        openDataModule();
        openFormHost();
        housekeeping::createForms(*host);
        archive = out.path() + QStringLiteral("/mentes");
    }
    void TearDown() override {
        // A form that a test left open is hidden before the base class takes the fixture down. The
        // lookup result is tested for null, so a name without a form is passed over.
        for (const char* name : {"Form182", "Form183", "Form184"})
            if (QDialog* f = host->form(QString::fromLatin1(name))) f->hide();
        DataModuleTest::TearDown();
    }
    QTemporaryDir out;
    QString archive;
};

TEST_F(ArchiveForms, BackupFormShowsItsTextsAndStartsReset) {
    auto& f = showForm<TForm183>(QStringLiteral("Form183"));
    EXPECT_EQ(f.windowTitle(), q(" Mentés készítése az adatállományokról:"));
    EXPECT_GE(f.width(), 480); // at least its designed size, larger where its content needs it
    EXPECT_GE(f.height(), 379);
    // The titles are compared as an ordered list, so a group box that moves to another place among
    // the form's children fails the test just as a changed title does.
    QStringList boxes;
    for (auto* b : f.findChildren<QGroupBox*>())
        boxes << b->title();
    EXPECT_EQ(boxes, (QStringList{q(" Létrehozandó állomány "), q(" Védelem "), q(" Eljárás ")}));
    EXPECT_EQ(child<QToolButton>(f, "SpeedButton1")->statusTip(),
              q("Létrehozandó állomány nevének és típusának megadása !"));
    // Each entry packs a caption and a status tip around "|". For BitBtn2 the split gives t[0]
    // "Indul" and t[1] "Mentési eljárás indítása !", so neither text may itself contain that
    // character.
    const std::pair<const char*, const char*> buttons[] = {
        {"BitBtn2", "Indul|Mentési eljárás indítása !"},
        {"BitBtn3", "Alaphelyzet|Adatok és értékek alaphelyzetbe állítása !"},
        {"BitBtn1", "Befejezés|Befejezés !"}};
    for (const auto& [name, texts] : buttons) {
        const QStringList t = q(texts).split('|');
        EXPECT_EQ(child<QPushButton>(f, name)->text(), t[0]);
        EXPECT_EQ(child<QPushButton>(f, name)->statusTip(), t[1]);
    }
    for (const char* name : {"Label2", "Label4"})
        EXPECT_EQ(labelText(f, name), q("Nem megadott."));
    for (const char* name : {"Label8", "Label10"})
        EXPECT_EQ(labelText(f, name), q("0%"));
    // Without a target file there is nothing to start, so "Indul" stays disabled until the file
    // dialog has returned a name.
    EXPECT_FALSE(child<QPushButton>(f, "BitBtn2")->isEnabled());
    // Both password edits stay disabled until the protection box is ticked. They accept at most
    // ten characters and show them masked.
    for (QLineEdit* e : {child<QLineEdit>(f, "Edit1"), child<QLineEdit>(f, "Edit2")}) {
        EXPECT_FALSE(e->isEnabled());
        EXPECT_EQ(e->maxLength(), 10);
        EXPECT_EQ(e->echoMode(), QLineEdit::Password);
    }
}

TEST_F(ArchiveForms, ChoosingTheBackupFile) {
    auto& f = showForm<TForm183>(QStringLiteral("Form183"));
    // No answer has been queued in the fake services, so the dialog returns as if the user had
    // pressed Cancel.
    click(child<QToolButton>(f, "SpeedButton1")); // cancelled
    EXPECT_EQ(child<QLabel>(f, "Label2")->text(), q("Nem megadott."));
    EXPECT_FALSE(child<QPushButton>(f, "BitBtn2")->isEnabled());
    // An ASSERT, because the lines below index the first recorded dialog.
    ASSERT_EQ(fakeServices().fileDialogs.size(), 1u);
    EXPECT_EQ(fakeServices().fileDialogs[0].caption, q("Létrehozandó archív állomány:"));
    EXPECT_TRUE(fakeServices().fileDialogs[0].save);
    EXPECT_FALSE(fakeServices().fileDialogs[0].askOverwrite);

    // The name has no extension, so the form adds one: "mentes" becomes "mentes.zip", and the type
    // line follows with "ZIP állomány."
    fakeServices().saveFileAnswers = {archive};
    click(child<QToolButton>(f, "SpeedButton1"));
    EXPECT_EQ(child<QLabel>(f, "Label2")->text(), archive + ".zip");
    EXPECT_EQ(child<QLabel>(f, "Label4")->text(), q("ZIP állomány."));
    EXPECT_TRUE(child<QPushButton>(f, "BitBtn2")->isEnabled());

    // An extension the user typed is kept. The type line is the extension in capitals, so ".bak"
    // gives "BAK állomány."
    fakeServices().saveFileAnswers = {archive + ".bak"};
    click(child<QToolButton>(f, "SpeedButton1"));
    EXPECT_EQ(child<QLabel>(f, "Label2")->text(), archive + ".bak");
    EXPECT_EQ(child<QLabel>(f, "Label4")->text(), q("BAK állomány."));

    click(child<QToolButton>(f, "SpeedButton1")); // cancelled again: nothing changes
    EXPECT_EQ(child<QLabel>(f, "Label2")->text(), archive + ".bak");
    EXPECT_TRUE(child<QPushButton>(f, "BitBtn2")->isEnabled());

    // The reset takes away the chosen name along with its type, and that disables "Indul" again.
    click(child<QPushButton>(f, "BitBtn3"));
    EXPECT_EQ(child<QLabel>(f, "Label2")->text(), q("Nem megadott."));
    EXPECT_EQ(child<QLabel>(f, "Label4")->text(), q("Nem megadott."));
    EXPECT_FALSE(child<QPushButton>(f, "BitBtn2")->isEnabled());
}

TEST_F(ArchiveForms, ProtectedBackupFromTheKeyboard) {
    auto& f = showForm<TForm183>(QStringLiteral("Form183"));
    fakeServices().saveFileAnswers = {archive};
    click(child<QToolButton>(f, "SpeedButton1"));

    // A plain QCheckBox toggles on the space bar and ignores Enter, so this passes only while the
    // form handles the key itself. The focus is set first, as it would be for a user at the
    // keyboard.
    child<QCheckBox>(f, "CheckBox1")->setFocus();
    QTest::keyClick(child<QCheckBox>(f, "CheckBox1"), Qt::Key_Return); // Enter ticks the box
    EXPECT_TRUE(child<QCheckBox>(f, "CheckBox1")->isChecked());
    EXPECT_TRUE(child<QLineEdit>(f, "Edit1")->isEnabled());
    EXPECT_TRUE(child<QLineEdit>(f, "Edit2")->isEnabled());
    testsupport::typeText(child<QLineEdit>(f, "Edit1"), q("titok"));
    testsupport::typeText(child<QLineEdit>(f, "Edit2"), q("titok"));
    click(child<QPushButton>(f, "BitBtn2"));

    // Comparing the whole list also proves that no other message came up, such as the one about
    // passwords that differ.
    EXPECT_EQ(fakeServices().messageTexts(), QStringList{q("54 állomány tömörítve !")});
    EXPECT_EQ(fakeServices().messages[0].caption, q("Eljárás végrehajtása:"));
    for (QProgressBar* b : {child<QProgressBar>(f, "ProgressBar1"), child<QProgressBar>(f, "ProgressBar2")})
        EXPECT_EQ(b->value(), 100);
    EXPECT_EQ(labelText(f, "Label8"), q("100%"));
    EXPECT_EQ(labelText(f, "Label10"), q("100%"));
    EXPECT_TRUE(child<QLineEdit>(f, "Edit1")->text().isEmpty()); // the password is not kept
    EXPECT_TRUE(child<QLineEdit>(f, "Edit2")->text().isEmpty());
    EXPECT_TRUE(child<QPushButton>(f, "BitBtn2")->isEnabled());
    // An independent program checks the archive: "t" tests every entry, and the password follows
    // -p without a blank. Exit code 0 means that the entries could be read with "titok". The 7zz
    // program has to be on the PATH, otherwise waitForFinished returns false and the ASSERT stops
    // the test.
    QProcess p;
    p.start(QStringLiteral("7zz"), {QStringLiteral("t"), QStringLiteral("-ptitok"), archive + ".zip"});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0);

    // A password that is typed and left is emptied when the form closes.
    testsupport::typeText(child<QLineEdit>(f, "Edit1"), q("titok"));
    click(child<QPushButton>(f, "BitBtn1"));
    EXPECT_FALSE(f.isVisible());
    EXPECT_TRUE(child<QLineEdit>(f, "Edit1")->text().isEmpty());
}

TEST_F(ArchiveForms, MismatchedPasswordsStopTheBackup) {
    auto& f = showForm<TForm183>(QStringLiteral("Form183"));
    fakeServices().saveFileAnswers = {archive};
    click(child<QToolButton>(f, "SpeedButton1"));
    click(child<QCheckBox>(f, "CheckBox1"));
    testsupport::typeText(child<QLineEdit>(f, "Edit1"), q("titok"));
    // The second text differs from the first only by a trailing blank, five characters against
    // six, so the form must compare the passwords untrimmed.
    testsupport::typeText(child<QLineEdit>(f, "Edit2"), q("titok "));
    click(child<QPushButton>(f, "BitBtn2"));
    EXPECT_EQ(fakeServices().messageTexts(), QStringList{q("A jelszó és a megerősítés nem egyezik meg !!!")});
    // The comparison comes before any work on the archive: no file has appeared and the percentage
    // still stands at its starting value.
    EXPECT_FALSE(QFile::exists(archive + ".zip"));
    EXPECT_EQ(labelText(f, "Label10"), q("0%"));
    click(child<QCheckBox>(f, "CheckBox1")); // unticked: the edits go grey
    EXPECT_FALSE(child<QLineEdit>(f, "Edit1")->isEnabled());
}

TEST_F(ArchiveForms, RestoreFormBringsTheBackupBack) {
    // The backup is taken while tbl_Hardver is empty and the record is added afterwards. A
    // successful restore therefore has to bring the count from 1 back to 0, which the end of the
    // test checks.
    ASSERT_TRUE(runBackup(*dm, archive + ".zip", false, {}, {}).finished);
    testsupport::addRecord(dm->tbl_Hardver, {{"SORSZ", "7"}});
    ASSERT_EQ(dm->tbl_Hardver.recordCount(), 1u);
    fakeServices().reset();

    auto& f = showForm<TForm184>(QStringLiteral("Form184"));
    EXPECT_EQ(f.windowTitle(), q(" Mentett adatállományok visszaállítása:"));
    // A restore needs no confirmation of the password, so this form has no second edit.
    EXPECT_EQ(f.findChild<QLineEdit*>(QStringLiteral("Edit2")), nullptr);
    EXPECT_EQ(f.findChildren<QGroupBox*>().front()->title(),
              q(" Visszaállítandó állományokat tartalmazó tömörítvény "));
    EXPECT_EQ(child<QPushButton>(f, "BitBtn2")->statusTip(), q("Visszaállítási eljárás indítása !"));

    // Cancel is reported here as a file that was not found, whereas the backup form stays silent
    // on it.
    click(child<QToolButton>(f, "SpeedButton1")); // cancelled
    EXPECT_EQ(fakeServices().messageTexts(), QStringList{q("A megadott állomány nem található !!!")});
    EXPECT_EQ(fakeServices().messages[0].caption, q("Hiba történt:"));
    EXPECT_EQ(fakeServices().fileDialogs.back().caption, q("Tömörítvény kiválasztása:"));
    EXPECT_FALSE(child<QPushButton>(f, "BitBtn2")->isEnabled());

    fakeServices().reset();
    fakeServices().openFileAnswers = {archive + ".zip"};
    click(child<QToolButton>(f, "SpeedButton1"));
    EXPECT_EQ(child<QLabel>(f, "Label2")->text(), archive + ".zip");
    // An ASSERT, because a click on a disabled button would do nothing and the checks after it
    // would fail for a misleading reason.
    ASSERT_TRUE(child<QPushButton>(f, "BitBtn2")->isEnabled());
    click(child<QPushButton>(f, "BitBtn2"));
    EXPECT_EQ(fakeServices().messageTexts(), QStringList{q("Visszaállítva 54 állomány !")});
    EXPECT_EQ(labelText(f, "Label7"), q("100%"));
    EXPECT_EQ(labelText(f, "Label9"), q("100%"));
    // The added record is gone and the table is open again, so the program can go on working with
    // the restored files.
    EXPECT_EQ(dm->tbl_Hardver.recordCount(), 0u);
    EXPECT_TRUE(dm->tbl_Hardver.active());
}

TEST_F(ArchiveForms, LogViewerListsTheRuns) {
    auto& log = showForm<TForm182>(QStringLiteral("Form182"));
    EXPECT_EQ(log.windowTitle(), q(" Mentési napló megtekintése:"));
    EXPECT_GE(log.width(), 585); // at least its designed size, larger where its content needs it
    EXPECT_GE(log.height(), 379);
    EXPECT_EQ(labelText(log, "Label2"), q("0"));
    EXPECT_EQ(labelText(log, "Label1"), q("Napló sorainak száma"));
    // Closing hides the form without destroying it; the same object is shown again further down.
    click(child<QPushButton>(log, "BitBtn1"));
    EXPECT_FALSE(log.isVisible());

    // Both runs are started without a form. Each adds one line to the log, and the viewer has to
    // pick the lines up when it is shown again: its count goes from 0 to 2.
    runBackup(*dm, archive + ".zip", false, {}, {});
    runRestore(*dm, archive + ".zip", false, {});
    host->show(log);
    EXPECT_EQ(labelText(log, "Label2"), q("2"));
    auto* grid = child<ui::DbGrid>(log, "DBGrid1");
    QAbstractItemModel* model = grid->model();
    // Qt's table view redeclares sizeHintForColumn as protected, while QAbstractItemView declares
    // it public. The cast makes the call possible, and since the function is virtual the table's
    // own version still runs.
    auto valuesWidth = [grid](int c) { return static_cast<QAbstractItemView*>(grid)->sizeHintForColumn(c); };
    ASSERT_EQ(model->columnCount(), 6);
    const char* columns[] = {"Dátum",        "Művelet", "Cél / Forrás állomány",
                             "Méret [byte]", "Védelem", "Eredmény"};
    QApplication::processEvents(); // the scroll bars follow the columns' widths
    for (int c = 0; c < 6; ++c) {
        EXPECT_EQ(model->headerData(c, Qt::Horizontal).toString(), q(columns[c]));
        // Fitted to its values, not kept at a designed width: both runs' values show, or the grid
        // scrolls sideways.
        if (grid->horizontalScrollBar()->maximum() == 0) {
            EXPECT_GE(grid->columnWidth(c), valuesWidth(c)) << columns[c];
        }
        // The upper limit is the wider of the header's and the values' needs plus two pixels. With
        // a header of 60 and values of 90, the column may be 92 wide at most.
        EXPECT_LE(grid->columnWidth(c),
                  std::max(grid->horizontalHeader()->sectionSizeHint(c), valuesWidth(c)) + 2)
            << columns[c] << " keeps its designed width";
    }
    EXPECT_EQ(model->rowCount(), 2);
    QStringList operations;
    // Column 1 holds the operation. The list is sorted before the comparison, so the order in
    // which the viewer shows the runs is left open.
    for (int r = 0; r < 2; ++r)
        operations << model->index(r, 1).data().toString();
    operations.sort();
    EXPECT_EQ(operations, (QStringList{q("Mentés készítése"), q("Mentés visszaállítása")}));
    EXPECT_TRUE(child<ui::DbGrid>(log, "DBGrid1")->isReadOnly());
}

TEST(ArchiveMenu, CommandsLightUpWithTheirForms) {
    QTemporaryDir tmp;
    const auto folder = testsupport::freshDataFolder(tmp);
    // The data module is created before the window and, as locals are destroyed in reverse order,
    // outlives it.
    store::TDataModule2 dm(folder);
    shell::TForm1 window;
    window.updateCommands();
    for (const char* item : {"Ments1", "Visszallts1", "Mentsinapl1"})
        EXPECT_FALSE(window.menuItem(QString::fromLatin1(item))->isEnabled()) << item;
    // The same three commands are checked before and after createForms. updateCommands is called
    // again in between, because the expected state is the one it works out from the forms present
    // at that moment.
    housekeeping::createForms(window.forms());
    window.updateCommands();
    for (const char* item : {"Ments1", "Visszallts1", "Mentsinapl1"})
        EXPECT_TRUE(window.menuItem(QString::fromLatin1(item))->isEnabled()) << item;
}

} // namespace
