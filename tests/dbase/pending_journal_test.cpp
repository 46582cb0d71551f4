// Journals that cannot be replayed: another account's that this one may not read, and journals
// planted in a shared folder that name anything but tables of it. They are pending, never taken for
// finished: left as they are, the tables they name (or, unread, the tables whose unfinished flag is
// set) refuse every save with a message naming the journal and its owner, and nothing a later save
// wrote is lost.
#include "dbase/database.h"
#include "dbase/error.h"
#include "dbase/journal.h"
#include "dbase/layout.h"
#include "dbase/table.h"
#include "tests/dbase/cut_saves.h"
#include "tests/dbase/save_cases.h"
#include "tests/support/needs_root.h"
#include "tests/support/other_account.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace dbase;
using namespace savecases;
using namespace cutsaves;

namespace {

using testsupport::TempDir;

bool isFlagged(const fs::path& table) {
    const std::string bytes = bytesOf(table);
    return bytes.size() > layout::UnfinishedFlagAt && bytes[layout::UnfinishedFlagAt] != 0;
}

// Journals of each foreign kind, planted beside the register: each is left as it is, writes nothing
// outside the folder, turns no table into a link, and the register refuses saves naming it.
// The name of a private staging folder, where a planted link stands.
const char* const kStaged = ".kelvaro-stage-00000000000000bb";

TEST(ForeignJournal, IsLeftAsItIsAndItsTablesRefuseSaves) {
    KELVARO_SKIP_UNLESS_ROOT("to give the journal another owner");
    TempDir dir, outside;
    fillTable(dir.path());
    const fs::path secret = outside.path() / "secret.dbf";
    const fs::path privateFolder = outside.path() / "private";
    fs::create_directory(privateFolder);
    writeBytes(secret, "the user's private file");
    chmod(secret.c_str(), 0600);
    writeBytes(privateFolder / kTable, "the user's private table");
    const std::string header = bytesOf(dir.path() / kTable).substr(0, 32);
    const std::string name = "kelvaro-4242-0badf00d.jnl";

    struct Case {
        const char* what;
        std::vector<JournalEntry> entries;
        bool flag; // the register's unfinished flag set, as the planted unit would have it
    } cases[] = {
        {"a write to a name that is a link to a file outside",
         {{false, kTable, {}, 0, header}, {false, "Privat.dbf", {}, 0, "planted bytes"}},
         false},
        {"a write to ../secret.dbf", {{false, "../secret.dbf", {}, 0, "planted"}}, true},
        {"a write to an absolute path", {{false, secret.string(), {}, 0, "planted"}}, true},
        {"a rename from a staging folder that is a link",
         {{true, std::string(kStaged) + "/" + kTable, kTable, 0, {}}},
         false},
        {"a rename whose target is outside",
         {{true, std::string(kTable) + ".new", "../secret.dbf", 0, {}}},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& e : fs::directory_iterator(dir.path()))
            if (e.is_symlink() || Journal::isJournalName(e.path().filename().string())) fs::remove(e.path());
        fs::create_symlink(secret, dir.path() / "Privat.dbf");
        fs::create_directory_symlink(privateFolder, dir.path() / kStaged);
        std::string table = bytesOf(dir.path() / kTable);
        table[layout::UnfinishedFlagAt] = c.flag ? 1 : 0;
        writeBytes(dir.path() / kTable, table);
        const std::string journal = journalBytes(c.entries);
        writeBytes(dir.path() / name, journal);
        ASSERT_EQ(chown((dir.path() / name).c_str(), 65534, 65534), 0);

        EXPECT_EQ(saveRow(dir.path(), 9, "Mentés"),
                  "refused|" + std::to_string(int(SaveCutError::Why::Foreign)) + "|" + name + "|nobody");
        // A reader cannot show it either.
        {
            Database db(dir.path(), /*readOnly=*/true);
            Table t(db, kTable, tags());
            try {
                t.open();
                (void)rowsOf(t);
                ADD_FAILURE() << "read";
            } catch (const SaveCutError& e) {
                EXPECT_EQ(refusal(e),
                          std::to_string(int(SaveCutError::Why::Foreign)) + "|" + name + "|nobody");
            }
        }
        EXPECT_EQ(bytesOf(dir.path() / name), journal) << "the journal is left as it is";
        EXPECT_EQ(bytesOf(dir.path() / kTable), table) << "nothing written";
        EXPECT_EQ(bytesOf(secret), "the user's private file");
        EXPECT_EQ(fs::status(secret).permissions(), fs::perms(0600));
        EXPECT_EQ(bytesOf(privateFolder / kTable), "the user's private table");
        EXPECT_FALSE(fs::is_symlink(dir.path() / kTable));
    }
}

// Two accounts of one group share a set-group-ID folder. The first, its journal left 0600 (one the
// other may not read, as an earlier build made it under umask 077) or 0644 (one it may read, under
// 022), is killed half way through a unit of work. The second opens the register: under the unreadable journal it is refused, naming the journal
// and its owner, and writes nothing (the flag stays); a table the unit did not touch takes its save.
// A readable journal it replays, since it may write the tables. Then the first account starts again
// and finishes its unit, the second saves, and no committed row is lost.
TEST(PendingJournal, AnotherAccountsUnreadableJournalRefusesItsTablesUntilItsOwnerFinishesIt) {
    KELVARO_SKIP_UNLESS_ROOT("to take on other accounts");
    constexpr gid_t kGroup = 4242;
    for (const mode_t umask : {mode_t(077), mode_t(022)}) {
        SCOPED_TRACE("the first account's umask " + std::to_string(umask));
        TempDir top;
        const fs::path data = sharedUnitFolder(top.path(), kGroup);
        const testsupport::Account first{65534, 65534, {kGroup}, umask};
        const testsupport::Account second{33, 33, {kGroup}, 022};

        std::vector<std::string> whole;
        {
            TempDir copy;
            copyFolder(data, copy.path());
            ASSERT_FALSE(killUnitAt(copy.path(), 0));
            Database db(copy.path());
            whole = rowsOfBoth(db);
        }
        EXPECT_EQ(testsupport::asAccount(first, [&] { return std::to_string(killUnitAt(data, 2)); }), "1");
        const std::vector<std::string> journals = journalsIn(data);
        ASSERT_EQ(journals.size(), 1u);
        struct stat st {};
        ASSERT_EQ(stat((data / journals[0]).c_str(), &st), 0);
        // A journal takes the folder's read bits whatever the umask, so the group may finish it (it
        // reads it and removes it through the folder) and no one writes into it; one an earlier build
        // made under the umask (0600 or 0644) is what the second account meets here.
        EXPECT_EQ(st.st_mode & 0777, 0444u);
        chmod((data / journals[0]).c_str(), umask == 077 ? 0600 : 0644);
        const std::string held = bytesOf(data / kTable);
        ASSERT_TRUE(isFlagged(data / kTable));

        const std::string tried = testsupport::asAccount(second, [&] {
            std::string said = saveRow(data, 6, "A második fiók sora");
            Database db(data);
            Table other(db, "Egyeb.dbf");
            other.open();
            other.insert();
            other.setInt("SORSZ", 1);
            other.post();
            return said + "; untouched table saved";
        });
        if (umask == 077) {
            EXPECT_EQ(tried, "refused|" + std::to_string(int(SaveCutError::Why::NoRight)) + "|" +
                                 journals[0] + "|nobody; untouched table saved");
            EXPECT_EQ(bytesOf(data / kTable), held) << "nothing written over the half-applied unit";
            EXPECT_TRUE(isFlagged(data / kTable)) << "the flag stays under the pending journal";
            EXPECT_EQ(journalsIn(data), journals);
            // The start's clean-up of gone copies' files waits for it too (the journal may write them).
            EXPECT_EQ(
                testsupport::asAccount(second, [&] { return std::to_string(Journal::orphans(data).size()); }),
                "1");

            // Its owner starts again and finishes it; then the second account's save goes through.
            EXPECT_EQ(testsupport::asAccount(first,
                                             [&] {
                                                 Database db(data);
                                                 return std::to_string(rowsOfBoth(db).size());
                                             }),
                      std::to_string(whole.size()));
            EXPECT_EQ(testsupport::asAccount(second, [&] { return saveRow(data, 6, "A második fiók sora"); }),
                      "saved");
        } else {
            EXPECT_EQ(tried, "saved; untouched table saved") << "a journal it may read is replayed";
        }
        EXPECT_TRUE(journalsIn(data).empty());
        Database db(data);
        std::vector<std::string> rows = rowsOfBoth(db);
        std::vector<std::string> expected = whole;
        Table t(db, kTable, tags());
        t.open();
        expected.insert(expected.begin() + 5, rowsOf(t).at(5));
        EXPECT_EQ(rows, expected) << "every committed row kept";
        EXPECT_EQ(rowsOf(t).at(5).rfind(" 6|A második fiók sora", 0), 0u);
    }
}

} // namespace
