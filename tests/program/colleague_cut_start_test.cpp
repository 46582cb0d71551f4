// A colleague's pack cut between its renames stops no one's program. Two accounts of one group share
// a set-group-ID data folder; the first packs the address book (Cimtar: a data file and a memo file)
// and is killed once the memo file is in place and the data file is not. Only the first account
// reaches its staged files. The second account's program starts all the same: the user is told once
// whose operation was cut and that it is finished when that account opens the folder again; the
// address book is refused by name with that text; every other table reads and saves. Once the first
// account opens the folder, the pack is finished and nothing is lost.
#include "program/start.h"
#include "program/subsystems.h"
#include "shell/main_window.h"
#include "store/data_module.h"
#include "tests/dbase/cut_saves.h"
#include "tests/support/data_module_fixture.h"
#include "tests/support/fake_services.h"
#include "tests/support/needs_root.h"
#include "tests/support/other_account.h"
#include "ui/error_handler.h"

#include "dbase/database.h"
#include "dbase/error.h"
#include "dbase/fault.h"
#include "dbase/journal.h"
#include "dbase/table.h"

#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr gid_t kGroup = 4244;
const char* const kTest = "ColleaguesCut.TheProgramStartsAndRefusesOnlyTheTableCutHalfWay";

std::string rowsOfAddressBook(const fs::path& folder) {
    dbase::Database db(folder);
    dbase::Table t(db, "Cimtar.DBF");
    t.open();
    std::string rows;
    for (t.first(); !t.eof(); t.next())
        rows += t.asString("NEV") + "=" + t.memo("LEIRAS") + ";";
    return rows;
}

// The first account packs the address book in a child that dies before its second rename.
std::string cutPack(const fs::path& folder) {
    const pid_t child = fork();
    if (child == 0) {
        alarm(60);
        try {
            dbase::Database db(folder);
            dbase::Table t(db, "Cimtar.DBF");
            t.setExclusive(true);
            t.open();
            static int renames = 0;
            dbase::fault::setHook([](dbase::fault::Step step, const fs::path&) {
                if (step == dbase::fault::Step::Rename && ++renames == 2) _exit(0);
                return std::error_code();
            });
            t.pack();
        } catch (...) {
            _exit(2);
        }
        _exit(1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? std::to_string(WEXITSTATUS(status)) : "killed";
}

TEST(ColleaguesCut, TheProgramStartsAndRefusesOnlyTheTableCutHalfWay) {
    if (const char* folder = testsupport::accountPart()) {
        testsupport::fakeServices().reset();
        std::unique_ptr<shell::Program> program =
            program::start(folder, testsupport::fakeServices(), program::subsystemFormFactories());
        std::string out = program ? "started\n" : "not started\n";
        out += testsupport::fakeServices().messageTexts().join("\n--\n").toStdString() + "\n";
        if (!program) return testsupport::reportToParent(out);
        program->mainWindow().show();
        out += QTest::qWaitFor([&] { return program->mainWindow().todayTasksOffered(); }) ? "shown\n" : "not shown\n";
        store::TDataModule2& dm = program->dataModule();
        out += std::string("address book open: ") + (dm.tbl_Cimtar.active() ? "yes" : "no") + "\n";
        try {
            dm.tbl_Cimtar.insert();
            out += "address book takes a row\n";
        } catch (const dbase::SaveCutError& e) {
            out += "address book refused: " + ui::errorText(e).toStdString() + "\n";
        }
        out += "Hardver rows: " + std::to_string(dm.tbl_Hardver.recordCount()) + "\n";
        testsupport::addRecord(dm.tbl_T_Eszktip, {{"ESZKTIP", "Nyomtató"}});
        out += "saved into T_Eszktip.dbf: " + std::to_string(dm.tbl_T_Eszktip.recordCount()) + "\n";
        testsupport::reportToParent(out);
        return;
    }
    KELVARO_SKIP_UNLESS_ROOT("to take on other accounts");
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    ASSERT_EQ(chmod(tmp.path().toLocal8Bit().constData(), 0755), 0);
    ASSERT_EQ(testsupport::closedToOthers(tmp.path().toStdString()), "")
        << "the accounts must reach the test's folder";
    const fs::path folder = testsupport::freshDataFolder(tmp);
    {
        store::TDataModule2 dm(folder);
        for (const char* name : {"Kovács", "Nagy", "Szabó"}) {
            dm.tbl_Cimtar.insert();
            dm.tbl_Cimtar.setString("NEV", name);
            dm.tbl_Cimtar.setMemo("LEIRAS", std::string("a címtár leírása: ") + name);
            dm.tbl_Cimtar.post();
        }
        dm.tbl_Cimtar.first();
        dm.tbl_Cimtar.remove(); // a deleted row, which the pack drops
    }
    const std::string packed = "Nagy=a címtár leírása: Nagy;Szabó=a címtár leírása: Szabó;";
    testsupport::shareWithGroup(folder, kGroup);
    const testsupport::Account first{65534, 65534, {kGroup}, 022}, second{33, 33, {kGroup}, 022};
    ASSERT_EQ(testsupport::asAccount(first, [&] { return cutPack(folder); }), "0");

    const std::string seen = testsupport::rerunAs(second, kTest, folder.string());
    const std::string told =
        "A nobody felhasználó a Cimtar.DBF adattáblán végzett tömörítése, kiürítése vagy visszaállítása "
        "félbeszakadt (naplója: ";
    EXPECT_EQ(seen.rfind("started\n" + told, 0), 0u) << seen;
    EXPECT_NE(seen.find("Befejezni csak a nobody felhasználó tudja: a program akkor fejezi be, amikor a nobody "
                        "felhasználó újra megnyitja ezt az adatkönyvtárat."),
              std::string::npos)
        << seen;
    EXPECT_NE(seen.find("shown\naddress book open: no\naddress book refused: " + told), std::string::npos) << seen;
    EXPECT_NE(seen.find("\nHardver rows: 0\nsaved into T_Eszktip.dbf: 1\n"), std::string::npos) << seen;
    EXPECT_EQ(seen.find("nem indítható"), std::string::npos) << seen;

    // The first account opens the folder: its pack is finished, and the address book is whole.
    EXPECT_EQ(testsupport::asAccount(first, [&] { return rowsOfAddressBook(folder); }), packed);
    EXPECT_EQ(testsupport::asAccount(second, [&] { return std::to_string(dbase::Journal::orphans(folder).size()); }),
              "0");
}

// This account's own cut pack that cannot be finished now stops its program no more than a
// colleague's does: its staged files cannot be reached (a group member renamed the staging folder
// away), or it is an earlier build's journal, which this build does not finish. The program starts,
// says the refusal's own text once, keeps the address book closed and refusing by name, and every
// other table saves.
TEST(OwnCutPack, TheProgramStartsWithTheTableItCannotFinishClosed) {
    using Why = dbase::SaveCutError::Why;
    struct Case {
        const char* what;
        Why why;
        std::string told; // the start of the refusal's text
        std::function<void(const fs::path&)> cut;
    };
    const std::vector<Case> cases = {
        {"its staging folder renamed away", Why::Unreachable,
         "A Cimtar.DBF adattábla tömörítése, ürítése vagy visszatöltése (" + testsupport::ownAccountName() +
             " felhasználó indította) félbeszakadt",
         [](const fs::path& folder) {
             ASSERT_EQ(cutPack(folder), "0");
             for (const auto& e : fs::directory_iterator(folder))
                 if (e.path().filename().string().rfind(".kelvaro-stage-", 0) == 0)
                     fs::rename(e.path(), folder / "elvitt");
             ASSERT_TRUE(fs::exists(folder / "elvitt"));
         }},
        {"an earlier build's journal", Why::EarlierBuild,
         "A Cimtar.DBF adattábla tömörítését, ürítését vagy visszatöltését a program egy korábbi változata "
         "félbehagyta",
         [](const fs::path& folder) {
             const std::string staged = "Cimtar.DBF.0123456789abcdef.new";
             fs::copy_file(folder / "Cimtar.DBF", folder / staged);
             cutsaves::setFlag(folder / "Cimtar.DBF", true);
             cutsaves::writeBytes(folder / "kelvaro-4242-00000000000000bb.jnl",
                                  cutsaves::journalBytes({{true, staged, "Cimtar.DBF", 0, {}}}));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir tmp;
        ASSERT_TRUE(tmp.isValid());
        const fs::path folder = testsupport::freshDataFolder(tmp);
        {
            store::TDataModule2 dm(folder);
            for (const char* name : {"Kovács", "Nagy"})
                testsupport::addRecord(dm.tbl_Cimtar, {{"NEV", name}});
            dm.tbl_Cimtar.first();
            dm.tbl_Cimtar.remove(); // a deleted row, which the pack drops
        }
        c.cut(folder);
        testsupport::fakeServices().reset();
        std::unique_ptr<shell::Program> program =
            program::start(folder, testsupport::fakeServices(), program::subsystemFormFactories());
        const QString said = testsupport::fakeServices().messageTexts().join("\n--\n");
        ASSERT_NE(program, nullptr) << said.toStdString();
        EXPECT_TRUE(said.startsWith(QString::fromStdString(c.told))) << said.toStdString();
        store::TDataModule2& dm = program->dataModule();
        EXPECT_FALSE(dm.tbl_Cimtar.active());
        try {
            dm.tbl_Cimtar.insert();
            ADD_FAILURE() << "the address book takes a row";
        } catch (const dbase::SaveCutError& e) {
            EXPECT_EQ(int(e.why()), int(c.why)) << e.what();
            EXPECT_EQ(e.table(), "Cimtar.DBF");
        }
        testsupport::addRecord(dm.tbl_T_Eszktip, {{"ESZKTIP", "Nyomtató"}});
        EXPECT_EQ(dm.tbl_T_Eszktip.recordCount(), 1);
    }
}

} // namespace
