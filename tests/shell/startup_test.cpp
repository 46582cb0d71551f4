// Start-up: the objects in their order, the first show of the main window (program directory, its
// configuration entry, today's diary tasks).
#include "shell/diary_queries.h"
#include "shell/startup.h"
#include "shell_fixture.h"
#include "store/config.h"
#include "store/data_folder.h"
#include "tests/support/fault_matrix.h"
#include "tests/support/modal_driver.h"
#include "tests/support/needs_root.h"
#include "tests/support/other_account.h"

#include "dbase/table.h"
#include "dbase/table_file.h"
#include "ui/error_text.h"
#include "ui/table_events.h"

#include <QAction>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <vector>

namespace {

using namespace shelltest;
namespace fs = std::filesystem;

// Starts the program over throwaway data folders, mostly through shell::Program and partly through
// the data module alone, and checks what the user is told and what the tables hold. The clock is
// faked to one fixed day, so that "today" in the diary query is known. A typical test fills a
// folder, closes the data module that filled it, starts the program there and shows the window
// until the day's tasks have been offered. Messages are read from the shared fakes, and a reset
// marks where counting begins. The later tests spoil files, let the disk refuse writes or take
// away write permission.
const QString noTasks =
    QStringLiteral("Mai napra nincs a határidő naplóba bejegyzett és el nem végzett feladat !!!");
const QString todayHeading = QStringLiteral("Mai napra szóló határidő napló bejegyzések száma");
// Month, day, minute and second have one digit each, so the clock text 2026.03.05 14:07:09 also
// proves the padding with zeros.
const QDateTime fifthOfMarch(QDate(2026, 3, 5), QTime(14, 7, 9));

class Startup : public testing::Test {
protected:
    void SetUp() override {
        fake().reset();
        fake().clock = fifthOfMarch;
        // A fatal failure in SetUp keeps the test body from running, so path() is not used without
        // a directory.
        ASSERT_TRUE(tmp.isValid());
    }
    fs::path path(const char* name) const { return fs::path(tmp.path().toStdString()) / name; }
    static QString dirText(const fs::path& p) { return QString::fromStdString(p.string()); }

    // The configuration rows as key = text.
    static std::vector<std::string> configRows(dbase::Table& config) {
        // Walks the table with its own cursor and leaves it past the last row; a caller that needs
        // a current record must move there again.
        std::vector<std::string> rows;
        for (config.first(); !config.eof(); config.next())
            rows.push_back(config.asString("A") + "=" + config.asString("B"));
        return rows;
    }

    // Writes diary entries (date, done) into a folder before the program starts.
    void diary(const fs::path& folder, std::initializer_list<std::pair<const char*, bool>> entries) {
        // A local data module, so the tables are closed on return and the program under test opens
        // the folder afterwards.
        store::TDataModule2 before(folder);
        for (const auto& [date, done] : entries) {
            before.tbl_HInaplo.insert();
            before.tbl_HInaplo.setString("DAT", date);
            before.tbl_HInaplo.setString("TIME", "09:00");
            before.tbl_HInaplo.setString("SZOV", "Teendő");
            before.tbl_HInaplo.setBool("OK", done);
            before.tbl_HInaplo.post();
        }
    }

    // Shows the main window as the program does and waits until today's tasks have been offered.
    static void showAndSettle(shell::TForm1& window) {
        window.show();
        // The notice comes from the event loop, not from show() itself, so the loop must run here.
        // The fatal assertion leaves just this helper; the calling test goes on.
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.todayTasksOffered(); }));
    }

    // Outlives the locals of a test body, so a Program made there is gone before the directory is
    // deleted.
    QTemporaryDir tmp;
};

// Counts the paints of a window.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        // False passes the event on, so the window still paints itself.
        return false;
    }
};

TEST_F(Startup, AFreshDataFolderGetsItsProgramDirectoryAndTheNoTaskMessage) {
    const fs::path folder = path("fresh");
    ASSERT_TRUE(store::prepareDataFolder(folder, fake()));
    // Drops whatever the preparation of the folder reported, so the messages below come from the
    // program alone; the clock is set again after the reset.
    fake().reset();
    fake().clock = fifthOfMarch;

    shell::Program program(folder, {});
    shell::TForm1& window = program.mainWindow();
    EXPECT_TRUE(window.ProgramDir.isEmpty()) << "empty until the first show";
    EXPECT_TRUE(fake().messages.empty());

    // The notice waits for the window to be on the screen.
    PaintCounter painted;
    // Qt forgets an event filter when the filter object dies, so the counter may be destroyed
    // before the window.
    window.installEventFilter(&painted);
    // Starts at -1 so that the later check for at least 1 fails in both bad cases: no notice at
    // all, or a notice before the first paint, which would give 0.
    int paintsBeforeNotice = -1;
    bool visibleAtNotice = false;
    fake().onMessage = [&](const testsupport::RecordedMessage&) {
        paintsBeforeNotice = painted.paints;
        visibleAtNotice = window.isVisible();
        return ui::Button::None;
    };
    window.show();
    // The directory and its configuration row are there as soon as show() returns, while the diary
    // notice still waits for the event loop.
    EXPECT_EQ(window.ProgramDir, dirText(folder));
    EXPECT_EQ(configRows(program.dataModule().tbl_Config),
              std::vector<std::string>{"PRDIR=" + folder.string()});
    EXPECT_TRUE(fake().messages.empty()) << "not before the window is painted";
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.todayTasksOffered(); }));
    fake().onMessage = nullptr;
    EXPECT_GE(paintsBeforeNotice, 1);
    EXPECT_TRUE(visibleAtNotice);
    ASSERT_EQ(fake().messages.size(), 1u);
    EXPECT_EQ(fake().messages[0].text, noTasks);
    EXPECT_EQ(fake().messages[0].caption, QStringLiteral("Figyelem:"));
    EXPECT_EQ(fake().messages[0].buttons, ui::Buttons(ui::Button::Ok));
    EXPECT_EQ(window.clockLabel()->text(), QStringLiteral("2026.03.05 14:07:09"));

    // The first show only.
    window.hide();
    window.show();
    // An absent message cannot be waited for by condition. The short wait, a forced repaint and
    // one more round of events give a second notice its chance, since the first one followed a
    // paint.
    QTest::qWait(50);
    window.repaint();
    QCoreApplication::processEvents();
    EXPECT_EQ(fake().messages.size(), 1u);
}

TEST_F(Startup, AnotherFolderOverwritesTheEntry) {
    const fs::path first = path("first");
    store::createShippedDataSet(first);
    {
        // The block ends the first program before the folder is renamed, so the second one finds
        // closed files under the new path.
        shell::Program program(first, {});
        showAndSettle(program.mainWindow());
    }
    const fs::path moved = path("moved");
    fs::rename(first, moved);
    shell::Program program(moved, {});
    showAndSettle(program.mainWindow());
    EXPECT_EQ(program.mainWindow().ProgramDir, dirText(moved));
    // Comparing the whole list shows that the row was replaced: a second PRDIR row beside the old
    // one would fail.
    EXPECT_EQ(configRows(program.dataModule().tbl_Config),
              std::vector<std::string>{"PRDIR=" + moved.string()});
    EXPECT_EQ(store::configText(program.dataModule().tbl_Config, store::config_key::ProgramDir),
              moved.string());
}

TEST_F(Startup, TodaysOpenTasksAreListedInsteadOfTheMessage) {
    const fs::path folder = path("data");
    store::createShippedDataSet(folder);
    // Two of the six count: dated 2026.03.05 and not done. The others are one done today, one from
    // the day before, one from the day after and one of the same day a year earlier, which a
    // comparison without the year would let in.
    diary(folder, {{"2026.03.05", false},
                   {"2026.03.05", false},
                   {"2026.03.05", true},
                   {"2026.03.04", false},
                   {"2026.03.06", false},
                   {"2025.03.05", false}});
    long long listed = -1;
    bool filteredWhileOpen = false;
    // The list form holds up the caller while it is open, so the count and the filter state are
    // taken from inside the driver's callback. The driver must exist before the window is shown.
    testsupport::ModalDriver driver(QStringLiteral("Form173"), [&](QWidget*) {
        listed = store::DataModule2().tbl_HInaplo.recordCount();
        filteredWhileOpen = store::DataModule2().tbl_HInaplo.filtered();
    });
    shell::Program program(
        folder, {[](ui::FormHost& host) { host.add(QStringLiteral("Form173"), standIn({"Label1"})); }});
    // A filter of the diary from before, switched off, is as it was afterwards.
    dbase::Table& diaryTable = program.dataModule().tbl_HInaplo;
    // Text and switch are set apart on purpose: the query has to put back a filter that has a text
    // but is off, not merely clear its own.
    diaryTable.setFilter("SZOV='Más'");
    diaryTable.setFiltered(false);

    showAndSettle(program.mainWindow());
    EXPECT_TRUE(fake().messages.empty());
    EXPECT_EQ(driver.runs(), 1);
    EXPECT_EQ(listed, 2) << "open entries of today only";
    EXPECT_TRUE(filteredWhileOpen);
    EXPECT_EQ(program.mainWindow()
                  .forms()
                  .form(QStringLiteral("Form173"))
                  ->findChild<QLabel*>(QStringLiteral("Label1"))
                  ->text(),
              todayHeading);
    EXPECT_EQ(diaryTable.filter(), "SZOV='Más'");
    EXPECT_FALSE(diaryTable.filtered());
    // With the filter off again the six entries are back, against the two seen while the form was
    // open.
    EXPECT_EQ(diaryTable.recordCount(), 6u);
}

TEST_F(Startup, TheTodayQueryCountsOpenEntriesOfTheDay) {
    const fs::path folder = path("data");
    store::createShippedDataSet(folder);
    diary(folder, {{"2026.03.05", false}, {"2026.03.05", true}, {"2026.03.04", false}});
    store::TDataModule2 dm(folder);
    ui::FormHost host; // no list form yet: a count, and nothing pretends to list
    // This filter leaves the one done entry of three. The query must replace it, not add to it:
    // joined with "not done" it would give 0 for each day, whereas 1 is expected for 5 March and
    // for 4 March.
    dm.tbl_HInaplo.setFilter("OK='true'");
    dm.tbl_HInaplo.setFiltered(true);
    struct Case {
        QDate day;
        long long count;
        bool message;
    } cases[] = {{QDate(2026, 3, 5), 1, false}, {QDate(2026, 3, 4), 1, false}, {QDate(2026, 3, 6), 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.day.toString().toStdString());
        // The day is passed to the query as an argument, so the clock need not be set again after
        // this reset.
        fake().reset();
        EXPECT_EQ(shell::runDiaryQuery(shell::DiaryPeriod::Today, dm, host, fake(), c.day), c.count);
        EXPECT_EQ(fake().messageTexts(), c.message ? QStringList{noTasks} : QStringList{});
        EXPECT_EQ(dm.tbl_HInaplo.filter(), "OK='true'");
        EXPECT_TRUE(dm.tbl_HInaplo.filtered());
        EXPECT_EQ(dm.tbl_HInaplo.recordCount(), 1u);
    }
    // No Program owns these tables, so the test releases their events itself while the tables
    // still exist.
    for (dbase::Table* t : dm.tables())
        ui::TableEvents::release(*t);
}

TEST_F(Startup, LabelsAndCommandsAreReadyBeforeTheFirstShow) {
    const fs::path folder = path("data");
    store::createShippedDataSet(folder);
    {
        // Closed at the end of the block, so the two records are in the file when the program
        // counts them for the label.
        store::TDataModule2 before(folder);
        addRecord(before.tbl_T_Eszktip, {{"ESZKTIP", "Asztali gép"}});
        addRecord(before.tbl_T_Eszktip, {{"ESZKTIP", "Nyomtató"}});
    }
    shell::Program program(
        folder, {[](ui::FormHost& host) { host.add(QStringLiteral("Form3"), standIn({"Label2"})); }});
    shell::TForm1& window = program.mainWindow();
    EXPECT_EQ(
        window.forms().form(QStringLiteral("Form3"))->findChild<QLabel*>(QStringLiteral("Label2"))->text(),
        QStringLiteral("2"));
    // Form3 is the one form added here: the first command is live and the second is not, before
    // anything has been shown.
    EXPECT_TRUE(window.menuItem(QStringLiteral("HWeszkztpus1"))->isEnabled());
    EXPECT_FALSE(window.menuItem(QStringLiteral("HWeszkzjellemz1"))->isEnabled());
    EXPECT_EQ(shell::Form1(), &window);
    EXPECT_EQ(&store::DataModule2(), &program.dataModule());
}

// The notice is all Hungarian: what the engine found is told in the user's words, not its own.
TEST_F(Startup, ADamagedTableIsNamedOnceInHungarianWithWhatBringsItBack) {
    struct Case {
        const char* what;
        const char* file;                         // the file spoiled
        std::function<void(std::fstream&)> spoil; // on the file opened for reading and writing
        QString line;                             // the notice's line for it
    };
    const std::vector<Case> cases = {
        {"another program lowered the header's count", "T_Eszktip.dbf",
         [](std::fstream& f) {
             // Bytes 4 to 7 of a dBase header hold the record count, low byte first. Writing 1
             // over a count of 2 leaves one record behind the counted ones, hence the two numbers
             // in the expected line. The length is passed because the text contains zero bytes.
             f.seekp(4);
             f.write("\x01\0\0\0", 4); // the second record lies past it
         },
         QStringLiteral("T_Eszktip.dbf: a fejléce szerint 1 rekordot tartalmaz, de utánuk még 1 rekord van a "
                        "fájlban")},
        {"a memo file's next free block past its end", "Hardver.dbt",
         [](std::fstream& f) {
             // The first four bytes of the memo file give the next free block, low byte first:
             // hexadecimal 40 is 64, far beyond the single block the file has.
             f.seekp(0);
             f.write("\x40\0\0\0", 4); // block 64 of a file of one block
         },
         QStringLiteral(
             "Hardver.dbt: a memófájl következő szabad blokkja (64) a fájl végén túl van (1 blokk)")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fake().reset();
        // The folder is named after the case, so the cases do not share files and the first folder
        // can be opened again after the loop.
        const fs::path folder = path(c.what);
        store::createShippedDataSet(folder);
        {
            // Two records are needed for the first case, and the module must be closed before the
            // file is spoiled, or its own writing could cover the damage.
            store::TDataModule2 before(folder);
            addRecord(before.tbl_T_Eszktip, {{"ESZKTIP", "Asztali gép"}});
            addRecord(before.tbl_T_Eszktip, {{"ESZKTIP", "Nyomtató"}});
        }
        {
            // Opening for both reading and writing keeps the existing content; writing alone would
            // empty the file. The stream closes with the block, so the bytes are on disk before
            // the program starts.
            std::fstream f(folder / c.file, std::ios::in | std::ios::out | std::ios::binary);
            ASSERT_TRUE(f.is_open());
            c.spoil(f);
        }
        shell::Program program(folder, {});
        ASSERT_EQ(fake().messages.size(), 1u) << "before the window shows";
        const testsupport::RecordedMessage& told = fake().messages[0];
        EXPECT_EQ(told.caption, QStringLiteral("Figyelem:"));
        EXPECT_EQ(told.icon, ui::Icon::Warning);
        EXPECT_TRUE(told.text.startsWith(QStringLiteral("Sérült adatállomány, csak olvasható")))
            << told.text.toStdString();
        EXPECT_TRUE(told.text.contains(c.line)) << told.text.toStdString();
        EXPECT_TRUE(told.text.contains(QStringLiteral("Archiválás / Visszaállítás")))
            << told.text.toStdString();
        // A table's line reads as file name, colon, reason, so a single colon with a space means
        // that one table is named.
        EXPECT_EQ(told.text.count(QStringLiteral(": ")), 1) << "the sound tables are not named";
        for (const char* english : {"records", "header", "opened", "read-only", "block "})
            EXPECT_FALSE(told.text.contains(QLatin1String(english))) << told.text.toStdString();

        showAndSettle(program.mainWindow());
        // The diary notice joins the list after the window is shown, so only the messages about
        // damage are counted.
        EXPECT_EQ(fake().messageTexts().filter(QStringLiteral("Sérült")).size(), 1) << "said once";
    }
    // The table of the first case is read-only: every save is refused.
    fake().reset();
    // A second start on the same folder: the damage is still there and the table opens read-only
    // again.
    shell::Program program(path(cases[0].what), {});
    EXPECT_TRUE(program.dataModule().tbl_T_Eszktip.fileData()->readOnly());
}

// A save the disk refused, whose undo it refused as well, ends the program while the disk still
// refuses: the refusal says in Hungarian that the change may still be made at the next open, and the
// next start tells, naming the table, whether it was completed or dropped.
TEST_F(Startup, AChangeLeftToTheNextOpenIsToldAtThatOpenByTable) {
    const fs::path folder = path("data");
    store::createShippedDataSet(folder);
    {
        store::TDataModule2 before(folder);
        addRecord(before.tbl_T_Eszktip, {{"ESZKTIP", "Asztali gép"}});
    }
    QString refusal;
    // Moves the point at which the disk begins to refuse one call further with each round, until
    // the refusal hits both the save and its undo. Rounds that end in another error, or in none,
    // leave the text empty and the loop goes on.
    for (long n = 1; n < 60 && refusal.isEmpty(); ++n) {
        testsupport::FaultyDisk disk(testsupport::FaultPlan{testsupport::FaultPlan::Mode::ForGood, n, 0, EIO, {}});
        // Declared after the disk, so it is destroyed first, while calls are still refused;
        // otherwise its closing could finish or undo the change.
        store::TDataModule2 dm(folder); // let go before the disk answers
        dm.tbl_T_Eszktip.first();
        dm.tbl_T_Eszktip.edit();
        dm.tbl_T_Eszktip.setString("ESZKTIP", "Nyomtató");
        // Installed after opening and editing, so the refusals begin with the save and not with
        // the reads before it.
        disk.install();
        try {
            dm.tbl_T_Eszktip.post();
        } catch (const dbase::Error& e) {
            if (e.leftToNextOpen()) refusal = ui::engineErrorText(e);
        }
    } // the program ends while the disk refuses; then it answers
    ASSERT_FALSE(refusal.isEmpty()) << "no call left the save to the next open";
    EXPECT_TRUE(refusal.contains(QStringLiteral("A változás a mappa következő megnyitásakor még elkészülhet.")))
        << refusal.toStdString();

    fake().reset();
    shell::Program program(folder, {});
    const QStringList told = fake().messageTexts().filter(QStringLiteral("félbemaradt módosítás"));
    ASSERT_EQ(told.size(), 1) << fake().messageTexts().join("\n--\n").toStdString();
    // Either outcome is allowed, depending on how far the save had got. The one record decides
    // which word the notice must use: with "Nyomtató" stored it has to say completed, otherwise
    // dropped.
    const bool stored = program.dataModule().tbl_T_Eszktip.asString("ESZKTIP") == "Nyomtató";
    EXPECT_TRUE(told[0].contains(stored ? QStringLiteral("elkészült") : QStringLiteral("elvetett")))
        << told[0].toStdString();
    EXPECT_TRUE(told[0].contains(QStringLiteral("T_Eszktip.dbf"), Qt::CaseInsensitive)) << told[0].toStdString();
}

// Tables the user may read but not write (here: made 0444 in a folder the user may write) open
// read-only: the program starts, names them once in Hungarian, and leaves them as they are. The
// program runs as "nobody" in this test program started again (see rerunAs).
TEST_F(Startup, TablesTheUserMayOnlyReadAreNamedOnceAndTheProgramStarts) {
    // The test body runs in two processes. In the one started under the other account this gives
    // the folder, and the branch writes down what it sees and returns; in the first process it is
    // null and the set-up below runs.
    if (const char* folder = testsupport::accountPart()) {
        std::string out;
        shell::Program program(folder, {});
        out += "at start:\n" + fake().messageTexts().join("\n--\n").toStdString() + "\n";
        fake().reset();
        fake().clock = fifthOfMarch;
        program.mainWindow().show();
        out += QTest::qWaitFor([&] { return program.mainWindow().todayTasksOffered(); }) ? "shown\n" : "not shown\n";
        out += "after:\n" + fake().messageTexts().join("\n--\n").toStdString() + "\n";
        store::TDataModule2& dm = program.dataModule();
        try {
            // The refusal is expected at insert(), before a field is set, and its name goes into
            // the report.
            dm.tbl_T_Gyarto.insert();
            out += "saved into Gyarto.DBF\n";
        } catch (const dbase::Error& e) {
            out += std::string(e.name()) + "\n";
        }
        // A table with write permission must still take a record while others in the same folder
        // are read-only.
        addRecord(dm.tbl_T_Eszktip, {{"ESZKTIP", "Nyomtató"}});
        out += "saved into T_Eszktip.dbf: " + std::to_string(dm.tbl_T_Eszktip.recordCount()) + "\n";
        testsupport::reportToParent(out);
        return;
    }
    KELVARO_SKIP_UNLESS_ROOT("to take on another account");
    // A temporary directory is created for its owner alone; without this the other account could
    // not reach the data folder inside it.
    ASSERT_EQ(chmod(tmp.path().toLocal8Bit().constData(), 0755), 0);
    const fs::path folder = path("data");
    store::createShippedDataSet(folder);
    fs::remove_all(folder / ".kelvaro-index"); // as a copy of the files would come
    // The folder itself stays writable for the other account, so that just the permissions of
    // single files make the difference.
    ASSERT_EQ(chmod(folder.c_str(), 0777), 0);
    for (const auto& e : fs::directory_iterator(folder))
        ASSERT_EQ(chmod(e.path().c_str(), 0666), 0);
    // Hardver.dbt is a memo file, yet the expected notice names Hardver.dbf: a memo that cannot be
    // written makes its table read-only.
    for (const char* name : {"Config.DBF", "Gyarto.DBF", "Hardver.dbt"})
        ASSERT_EQ(chmod((folder / name).c_str(), 0444), 0);

    // The second argument is this test's own suite and name, so renaming the test means changing
    // the string too.
    const std::string seen = testsupport::rerunAs(
        testsupport::nobody(), "Startup.TablesTheUserMayOnlyReadAreNamedOnceAndTheProgramStarts", folder.string());
    // The whole report is compared, so an additional message, such as one about the read-only
    // Config.DBF at the first show, would fail the test.
    EXPECT_EQ(seen, "at start:\n"
                    "Ezekhez az adatállományokhoz nincs írási joga, ezért csak olvashatók, módosítás nem menthető "
                    "beléjük:\n\nConfig.DBF\nHardver.dbf\nGyarto.DBF\n\nHa módosítani szeretne bennük, kérjen "
                    "írási jogot a fájlokra (vagy másolja őket egy írható adatkönyvtárba) !\n"
                    "shown\n"
                    "after:\n" +
                        noTasks.toStdString() +
                        "\n"
                        "DBIERR_TABLEREADONLY\n"
                        "saved into T_Eszktip.dbf: 1\n");
}

TEST_F(Startup, AFolderThatCannotBeOpenedRaises) {
    const fs::path folder = path("data");
    store::createShippedDataSet(folder);
    fs::remove(folder / "Hardver.dbf");
    EXPECT_THROW(shell::Program(folder, {}), std::exception);
    // A start that throws must not leave the global pointer to a main window behind.
    EXPECT_EQ(shell::Form1(), nullptr);
}

} // namespace
