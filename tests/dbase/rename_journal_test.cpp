// A journal of renames (a pack's, an emptying's, a restore's) killed part way, while another copy of
// the program runs all along on the same folder. That copy must never be shown a table half
// replaced without knowing it: the tables whose names the renames take carry the unfinished flag
// before the journal exists, and each table's memo file goes into place before its data file, so
// that no moment shows a new data file (unflagged) beside its old memo file. Whatever order the
// caller gives. The running copy then finishes the renames before it writes, or refuses the save by
// name; a save it reports done is there at the next start, and the table opens.
#include "dbase/database.h"
#include "dbase/error.h"
#include "dbase/fault.h"
#include "dbase/file_lock.h"
#include "dbase/file_writes.h"
#include "dbase/folder_files.h"
#include "dbase/journal.h"
#include "dbase/layout.h"
#include "dbase/staging_folder.h"
#include "dbase/table.h"
#include "tests/dbase/cut_saves.h"
#include "tests/dbase/save_cases.h"
#include "tests/support/faults.h"
#include "tests/support/needs_root.h"
#include "tests/support/other_account.h"
#include "tests/support/other_process.h"
#include "tests/support/records_on_disk.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace fs = std::filesystem;
using namespace dbase;
using namespace savecases;
using namespace cutsaves;

namespace {

using testsupport::TempDir;
using testsupport::asAccount;

const char* const kMemo = "Hardver.dbt";

// Where the killed copy stops: at the journal of renames made whole (its folder synced, no flag
// needed after it), or just before the `n`th rename.
struct Stop {
    const char* what;
    int beforeRename; // 0: once the journal is whole
};

// The copy that dies: it restores the register from `restored` and ends itself at `stop`
// (cut_saves.h).
void killedRestore(const fs::path& dir, const fs::path& restored, Stop stop) {
    ASSERT_TRUE(cutsaves::killedRestore(dir, registerIn(restored), stop.beforeRename));
}

// The register with row 7 added (a memo of its own, at the old memo file's next free block), as a
// backup holds it.
void makeRestored(const fs::path& dir, const fs::path& restored) {
    copyFolder(dir, restored);
    Database db(restored);
    Table t(db, kTable, tags());
    t.open();
    addRow(t, 7, "Visszaállított", "a mentés leírása");
}

// Each row's number and memo text (its first 30 bytes), which a memo file of another time mixes up.
std::vector<std::string> memosOf(const std::vector<std::string>& rows) {
    std::vector<std::string> out;
    for (const std::string& row : rows)
        out.push_back(row.substr(1, row.find('|') - 1) + "|" + row.substr(row.rfind('|') + 1, 30));
    return out;
}

TEST(RenameJournal, KilledPartWayLosesNoSaveOfACopyRunningAllAlong) {
    for (const Stop stop : {Stop{"killed between the table's two renames", 2},
                            Stop{"killed once the journal was whole, before the first rename", 0}}) {
        SCOPED_TRACE(stop.what);
        TempDir dir, restored;
        fillTable(dir.path());
        makeRestored(dir.path(), restored.path());
        const std::vector<std::string> restoredRows = rowsIn(restored.path());

        Database running(dir.path()); // the other copy, started before the restore
        killedRestore(dir.path(), restored.path(), stop);

        // It edits row 1's memo.
        bool saved = false;
        try {
            Table t(running, kTable, tags());
            t.open();
            t.gotoRecNo(1);
            t.edit();
            t.setMemo("LEIRAS", "a futó példány mentése");
            t.post();
            saved = true;
        } catch (const Error& e) {
            // Refused by name: the restore's journal it cannot finish yet.
            EXPECT_TRUE(e.code() == ErrorCode::Locked || e.code() == ErrorCode::SaveCut) << e.what();
        }

        // The next start: the table opens, it is the restored one, and a save said done is there.
        std::vector<std::string> rows;
        try {
            rows = rowsIn(dir.path());
        } catch (const Error& e) {
            ADD_FAILURE() << "the table is refused at the next start: " << e.what();
            continue;
        }
        std::vector<std::string> want = memosOf(restoredRows);
        if (saved) want[0] = "1|a futó példány mentése";
        EXPECT_EQ(memosOf(rows), want)
            << (saved ? "the save reported done is lost" : "the restore is not whole");
        EXPECT_TRUE(Journal::orphans(dir.path()).empty());
    }
}

// ---- Where a rename's source may lie -----------------------------------------------------------

// A dead copy's journal of renames, replayed at the next start only when its files lie in a private
// staging folder of the journal's owner: no other account can have put an entry of its own there.
// Anywhere else (the data folder itself or the staging folder of earlier builds: an earlier build's
// journal, which this one does not finish; a folder others may enter; one another account owns, so
// its files cannot be reached), or another account's journal, it is left as it is, the table
// refusing saves by name, and nothing is moved into the table's place.
TEST(RenameJournal, IsReplayedOnlyFromAPrivateStagingFolderOfItsOwner) {
    const bool otherAccounts = testsupport::canChangeAccount();
    const std::string staged = ".kelvaro-stage-00000000000000dd";
    const std::string foreign = std::to_string(int(SaveCutError::Why::Foreign));
    const std::string ownerFinishes = std::to_string(int(SaveCutError::Why::OwnerFinishes));
    const std::string unreachable = std::to_string(int(SaveCutError::Why::Unreachable));
    const std::string earlier = std::to_string(int(SaveCutError::Why::EarlierBuild));
    struct Case {
        const char* what;
        std::string folder;  // where the staged file lies ("" the data folder)
        mode_t mode;         // of that folder
        uid_t folderOwner;   // of that folder
        uid_t journalOwner;  // of the journal
        std::string refusal; // "" replayed, else the refusal's reason and owner
    };
    const uid_t me = ::geteuid();
    std::vector<Case> cases = {
        {"a private staging folder of its owner", staged, 0700, me, me, ""},
        {"the data folder itself, as earlier builds staged", "", 0700, me, me, earlier},
        {"the staging folder of earlier builds", ".kelvaro-restore", 0700, me, me, earlier},
        {"a staging folder the group may enter", staged, 02770, me, me, foreign},
    };
    if (otherAccounts) {
        cases.push_back({"a staging folder of another account", staged, 0700, 65534, me, unreachable});
        cases.push_back({"another account's journal", staged, 0700, 65534, 65534, ownerFinishes});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir, restored;
        fillTable(dir.path());
        makeRestored(dir.path(), restored.path());
        const std::string table = bytesOf(dir.path() / kTable);
        auto sourceOf = [&c](const std::string& name) {
            return c.folder.empty() ? name + ".0123456789abcdef.new" : c.folder + "/" + name;
        };
        if (!c.folder.empty()) fs::create_directory(dir.path() / c.folder);
        std::vector<JournalEntry> renames;
        for (const char* name : {kMemo, kTable}) {
            writeBytes(dir.path() / sourceOf(name), bytesOf(restored.path() / name));
            renames.push_back({true, sourceOf(name), name, 0, {}});
        }
        if (!c.folder.empty()) {
            ASSERT_EQ(chown((dir.path() / c.folder).c_str(), c.folderOwner, c.folderOwner), 0);
            ASSERT_EQ(chmod((dir.path() / c.folder).c_str(), c.mode), 0);
        }
        const std::string source = sourceOf(kTable);
        const std::string journal = "kelvaro-4242-00000000000000dd.jnl";
        writeBytes(dir.path() / journal, journalBytes(renames));
        ASSERT_EQ(chown((dir.path() / journal).c_str(), c.journalOwner, c.journalOwner), 0);
        std::string flagged = table;
        flagged[layout::UnfinishedFlagAt] = 1; // as the journal's writer left it
        writeBytes(dir.path() / kTable, flagged);

        const std::string said = saveRow(dir.path(), 9, "Mentés");
        if (c.refusal.empty()) {
            EXPECT_EQ(said, "saved");
            EXPECT_TRUE(journalsIn(dir.path()).empty());
            EXPECT_FALSE(fs::exists(dir.path() / c.folder)) << "the staging folder goes with the journal";
            EXPECT_EQ(memosOf(rowsIn(dir.path())).size(), 6u) << "the restored table, and the save";
        } else {
            const std::string owner = c.journalOwner == me ? testsupport::ownAccountName() : "nobody";
            EXPECT_EQ(said, "refused|" + c.refusal + "|" + journal + "|" + owner);
            EXPECT_EQ(journalsIn(dir.path()), std::vector<std::string>{journal}) << "left as it is";
            EXPECT_EQ(bytesOf(dir.path() / kTable), flagged) << "nothing moved into the table's place";
            EXPECT_TRUE(fs::exists(dir.path() / source));
        }
    }
}

// The staging folders a dead copy of this account left are removed when a table is next opened,
// while no journal is in the folder that may still name their files; a live copy's, and another
// account's, stay.
TEST(StagingFolders, ADeadCopysAreRemovedAtTheNextOpen) {
    TempDir dir;
    fillTable(dir.path());
    auto stagingIn = [&dir] {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir.path()))
            if (StagingFolder::isStagingName(e.path().filename().string()))
                out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    };
    auto leaveDead = [&dir] { // a copy that dies with a file staged
        ASSERT_TRUE(stoppedInChild([&] {
            Database db(dir.path());
            const StagingFolder staging = db.files().makeStaging();
            const int fd = staging.folder().makeExact(kTable);
            ::close(fd);
            _exit(0);
        }));
    };
    auto openTable = [&dir] {
        Database db(dir.path());
        Table t(db, kTable, tags());
        t.open();
    };
    Database db(dir.path());
    const StagingFolder live = db.files().makeStaging();
    std::string others;
    if (testsupport::canChangeAccount()) {
        others = ".kelvaro-stage-00000000000000ee";
        fs::create_directory(dir.path() / others);
        writeBytes(dir.path() / others / ".lock", "");
        ASSERT_EQ(chown((dir.path() / others).c_str(), 65534, 65534), 0);
        chmod((dir.path() / others).c_str(), 0700);
    }
    std::vector<std::string> kept = {live.name()};
    if (!others.empty()) kept.push_back(others);
    std::sort(kept.begin(), kept.end());

    leaveDead();
    ASSERT_EQ(stagingIn().size(), kept.size() + 1);
    // While a journal is in the folder (here a live copy's, whose lock is held), the dead copy's
    // folder stays: the journal may be its own, still naming its files.
    const std::string journal = "kelvaro-4242-00000000000000ef.jnl";
    writeBytes(dir.path() / journal, "whatever");
    const int held = ::open((dir.path() / journal).c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_TRUE(tryLock(held, lock_byte::Journal, LockKind::Exclusive));
    openTable();
    EXPECT_EQ(stagingIn().size(), kept.size() + 1);
    ::close(held);
    fs::remove(dir.path() / journal);

    openTable();
    EXPECT_EQ(stagingIn(), kept);
}

// ---- Staged files that cannot be reached ------------------------------------------------------

// The staging folders in the folder, by name.
std::vector<std::string> stagingIn(const fs::path& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir))
        if (StagingFolder::isStagingName(e.path().filename().string())) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

// A second copy opens the table while the first restores: its open lists the folder (no journal
// yet), then the first copy writes its journal of renames, puts the memo file in place and dies,
// and only then does the second take the free lock of the first one's staging folder. It must look
// again: the folder stays for the journal, which finishes the restore whole.
TEST(StagingFolders, ADeadCopysIsKeptForAJournalWrittenAfterTheListing) {
    TempDir dir, restored;
    fillTable(dir.path());
    makeRestored(dir.path(), restored.path());
    const std::vector<std::string> restoredRows = rowsIn(restored.path());
    static fs::path data, from;
    data = dir.path();
    from = restored.path();
    // The first copy: its restore staged, then it dies (the journal not yet written).
    ASSERT_TRUE(stoppedInChild([&] {
        Database db(dir.path());
        StagingFolder staging = db.files().makeStaging();
        for (const char* name : {kTable, kMemo}) {
            const std::string bytes = bytesOf(restored.path() / name);
            const int fd = staging.folder().makeExact(name, O_WRONLY);
            file_writes::writeAll(fd, bytes.data(), bytes.size(), 0, staging.folder().pathOf(name));
            ::close(fd);
        }
        staging.keep();
        _exit(0);
    }));
    ASSERT_EQ(stagingIn(dir.path()).size(), 1u);
    // What it does just before it dies, once the second copy has listed the folder.
    staging_hooks::beforeTaking = [](const std::string& name) {
        staging_hooks::beforeTaking = nullptr;
        setFlag(data / kTable, true);
        writeBytes(data / "kelvaro-4242-00000000000000aa.jnl",
                   journalBytes({{true, name + "/" + kMemo, kMemo, 0, {}}, {true, name + "/" + kTable, kTable, 0, {}}}));
        fs::rename(data / name / kMemo, data / kMemo);
    };
    {
        Database second(dir.path());
        Table t(second, kTable, tags());
        try {
            t.open();
        } catch (const Error&) {
            // refused once it met the flag: the journal is there now
        }
    }
    staging_hooks::beforeTaking = nullptr;
    // The folder was kept for the journal (the second copy's open may have finished it already), and
    // the next start has the restore whole.
    std::vector<std::string> rows;
    try {
        rows = rowsIn(dir.path());
    } catch (const Error& e) {
        ADD_FAILURE() << "the table is refused at the next start: " << e.what();
    }
    EXPECT_EQ(memosOf(rows), memosOf(restoredRows));
    EXPECT_TRUE(journalsIn(dir.path()).empty());
    EXPECT_TRUE(stagingIn(dir.path()).empty());
}

// A staging folder whose maker died before it made its lock file is a dead copy's all the same.
TEST(StagingFolders, OneWithoutItsLockFileIsRemoved) {
    TempDir dir;
    fillTable(dir.path());
    const fs::path lockless = dir.path() / ".kelvaro-stage-00000000000000ab";
    fs::create_directory(lockless);
    ASSERT_EQ(chmod(lockless.c_str(), 0700), 0);
    writeBytes(lockless / kTable, "staged, never renamed");
    rowsIn(dir.path());
    EXPECT_TRUE(stagingIn(dir.path()).empty());
}

// A copy that packs the register dies between its two renames: the new memo file in place, the old
// data file (flagged) still there, the new one in the staging folder.
void killedPack(const fs::path& dir) {
    static int renames = 0;
    renames = 0;
    ASSERT_TRUE(stoppedInChild([&] {
        Database db(dir);
        Table t(db, kTable, tags());
        t.open();
        // Row 1's memo moves to the end of the memo file: the pack moves it back.
        t.gotoRecNo(1);
        t.edit();
        t.setMemo("LEIRAS", longText('e'));
        t.post();
        fault::setHook([](fault::Step step, const fs::path&) {
            if (step == fault::Step::Rename && ++renames == 2) _exit(0);
            return std::error_code();
        });
        t.pack();
    }));
}

// A journal of renames by an account that may only read a data file it replaces (0644, another
// account's, in a folder the group may write) could not flag that file, and used to go on: a copy
// holding the table open under its write lock, as a serial counter holds it, met no flag and saved
// into the file the rename took the name from. It is refused naming the file before anything is
// written, and every save the copy is told was stored is in the file at the table's name.
TEST(RenameJournal, IsRefusedOverADataFileItCannotFlag) {
    KELVARO_SKIP_UNLESS_ROOT("to take on another account");
    TempDir root;
    const fs::path dir = testsupport::groupFolder(root.path(), 65534, 02775); // nobody's group
    fillTable(dir);
    const fs::path table = dir / kTable;
    ASSERT_EQ(::chmod(table.c_str(), 0644), 0);
    testsupport::OtherProcessHolds other(table, testsupport::OtherProcessHolds::Hold::OpenAndWriteLock);
    ASSERT_TRUE(other.holding());

    const std::string said = asAccount(testsupport::nobody(002), [&]() -> std::string {
        Database db(dir);
        StagingFolder staging = db.files().makeStaging();
        const std::string copy = bytesOf(table);
        const int fd = staging.folder().makeExact(kTable, O_WRONLY);
        if (fd < 0 || ::write(fd, copy.data(), copy.size()) != static_cast<ssize_t>(copy.size()))
            return std::string("staging: ") + std::strerror(errno);
        ::close(fd);
        try {
            (void)db.journal().replaceFiles(staging, {{staging.folder().pathOf(kTable), table}});
            return "replaced";
        } catch (const Error& e) {
            return std::string(e.name()) + " " + e.path();
        }
    });
    EXPECT_EQ(said, "DBIERR_TABLEREADONLY " + table.string());
    EXPECT_TRUE(journalsIn(dir).empty());
    EXPECT_TRUE(stagingIn(dir).empty());

    const std::size_t rows = testsupport::recordsOnDisk(table).size();
    std::string stored;
    for (int i = 0; i < 20; ++i)
        stored += "stored\n";
    EXPECT_EQ(other.append(20), stored);
    EXPECT_EQ(testsupport::recordsOnDisk(table).size(), rows + 20)
        << "a save the copy was told was stored is lost";
}

// Another member of the group that shares the data folder renames a cut pack's staging folder away,
// or puts a private folder of its own at its name. The pack's journal cannot be finished: the table
// keeps its flag and is refused by name (never opened as the old data file beside the new memo
// file) until the folder is back, and then the pack is finished whole.
TEST(RenameJournal, AStagingFolderAGroupMemberMovedKeepsTheTableRefusedUntilItIsBack) {
    KELVARO_SKIP_UNLESS_ROOT("to take on another account");
    const std::string unreachable = std::to_string(int(SaveCutError::Why::Unreachable));
    for (const bool ownFolderThere : {false, true}) {
        SCOPED_TRACE(ownFolderThere ? "a private folder of its own put at the name" : "renamed away");
        TempDir root;
        const fs::path dir = testsupport::groupFolder(root.path(), 65534, 02770); // nobody's group
        fillTable(dir);
        killedPack(dir);
        const std::vector<std::string> staging = stagingIn(dir);
        ASSERT_EQ(staging.size(), 1u);
        ASSERT_EQ(journalsIn(dir).size(), 1u);
        const std::string journal = journalsIn(dir).front();
        const std::string flagged = bytesOf(dir / kTable);
        ASSERT_NE(flagged[layout::UnfinishedFlagAt], 0);
        const std::string moved = asAccount(testsupport::nobody(), [&] {
            const std::string from = (dir / staging.front()).string(), to = (dir / "elvitt").string();
            if (::rename(from.c_str(), to.c_str()) != 0) return std::string("rename: ") + std::strerror(errno);
            if (ownFolderThere && ::mkdir(from.c_str(), 0700) != 0) return std::string("mkdir: ") + std::strerror(errno);
            return std::string("moved");
        });
        ASSERT_EQ(moved, "moved");

        for (int open = 0; open < 2; ++open) {
            SCOPED_TRACE(open == 0 ? "a save" : "a read");
            try {
                if (open == 0) {
                    const std::string said = saveRow(dir, 9, "Mentés");
                    EXPECT_EQ(said, "refused|" + unreachable + "|" + journal + "|root");
                } else {
                    rowsIn(dir);
                    ADD_FAILURE() << "opened as the old data file beside the new memo file";
                }
            } catch (const SaveCutError& e) {
                EXPECT_EQ(e.table(), kTable);
                EXPECT_EQ(int(e.why()), int(SaveCutError::Why::Unreachable)) << e.what();
            } catch (const Error& e) {
                ADD_FAILURE() << "not refused by name: " << e.what();
            }
            EXPECT_EQ(bytesOf(dir / kTable), flagged) << "the old data file keeps its flag";
            EXPECT_EQ(journalsIn(dir), std::vector<std::string>{journal});
        }

        // The folder back at its name: the pack is finished, and the table whole.
        if (ownFolderThere) fs::remove(dir / staging.front());
        fs::rename(dir / "elvitt", dir / staging.front());
        std::vector<std::string> rows;
        try {
            rows = rowsIn(dir);
        } catch (const Error& e) {
            ADD_FAILURE() << "refused with its folder back: " << e.what();
        }
        ASSERT_EQ(rows.size(), 3u);
        EXPECT_EQ(memosOf(rows)[0], "1|" + longText('e').substr(0, 30));
        EXPECT_TRUE(journalsIn(dir).empty());
        EXPECT_TRUE(stagingIn(dir).empty());
    }
}

// An earlier build's pack, cut once its new data file was in place: its new memo file, beside the
// table under "NAME.<16 hex digits>.new", is the only copy of the packed memos. This build does not
// finish such a journal; an open removes none of its files, and the table is refused by name with
// what to do, which, done, leaves the table whole.
TEST(RenameJournal, AnEarlierBuildsCutPackKeepsItsFilesAndSaysWhatToDo) {
    TempDir dir, restored;
    fillTable(dir.path());
    makeRestored(dir.path(), restored.path());
    const std::vector<std::string> packedRows = rowsIn(restored.path());
    const std::string newMemo = std::string(kMemo) + ".0123456789abcdef.new";
    const std::string journal = "kelvaro-4242-00000000000000bb.jnl";
    writeBytes(dir.path() / kTable, bytesOf(restored.path() / kTable)); // renamed already
    writeBytes(dir.path() / newMemo, bytesOf(restored.path() / kMemo));
    writeBytes(dir.path() / journal,
               journalBytes({{true, std::string(kTable) + ".0123456789abcdef.new", kTable, 0, {}},
                             {true, newMemo, kMemo, 0, {}}}));
    // A reader that may not write (a copy opened read-only, kelvaro-dbf) is told the same, never that
    // the journal is none of this program's (whose advice is to remove it).
    try {
        Database db(dir.path(), /*readOnly=*/true);
        Table t(db, kTable, tags());
        t.open();
        ADD_FAILURE() << "read beside an earlier build's cut pack";
    } catch (const SaveCutError& e) {
        EXPECT_EQ(int(e.why()), int(SaveCutError::Why::EarlierBuild)) << e.what();
        EXPECT_NE(std::string(e.what()).find("rename in the data folder " + newMemo + " to " + kMemo),
                  std::string::npos)
            << e.what();
    }
    std::string said;
    for (int open = 0; open < 2; ++open) {
        try {
            Database db(dir.path());
            Table t(db, kTable, tags());
            t.open();
            addRow(t, 9, "Mentés");
            ADD_FAILURE() << "saved beside an earlier build's cut pack";
        } catch (const SaveCutError& e) {
            EXPECT_EQ(int(e.why()), int(SaveCutError::Why::EarlierBuild)) << e.what();
            EXPECT_EQ(e.table(), kTable);
            EXPECT_EQ(e.journal(), journal);
            said = e.what();
        }
        EXPECT_TRUE(fs::exists(dir.path() / newMemo)) << "the only copy of the packed memos removed";
    }
    EXPECT_NE(said.find("rename in the data folder " + newMemo + " to " + kMemo + ", then remove " + journal),
              std::string::npos)
        << said;
    // Done as it says: the packed table, whole.
    fs::rename(dir.path() / newMemo, dir.path() / kMemo);
    fs::remove(dir.path() / journal);
    EXPECT_EQ(memosOf(rowsIn(dir.path())), memosOf(packedRows));
}

// The replay of a dead copy's restore removes the staging folder it renamed the files out of through
// the descriptor it held, never by its name: a folder another account put at that name while the
// replay ran (the old one renamed away) stays with what it holds.
TEST(RenameJournal, TheReplayRemovesTheStagingFolderItHeldNotWhatIsAtItsName) {
    KELVARO_SKIP_UNLESS_ROOT("to give a folder to another account");
    TempDir dir, restored;
    fillTable(dir.path());
    makeRestored(dir.path(), restored.path());
    killedRestore(dir.path(), restored.path(), Stop{"killed before the first rename", 1});
    std::vector<fs::path> staging;
    for (const auto& e : fs::directory_iterator(dir.path()))
        if (StagingFolder::isStagingName(e.path().filename().string())) staging.push_back(e.path());
    ASSERT_EQ(staging.size(), 1u);
    static fs::path swapped, away;
    swapped = staging[0];
    away = dir.path() / "elvitt";
    // As the replay makes its first rename, the staging folder is renamed away and another put at its name.
    fault::setHook([](fault::Step step, const fs::path&) {
        if (step == fault::Step::Rename && !fs::exists(away)) {
            fs::rename(swapped, away);
            fs::create_directory(swapped);
            fs::permissions(swapped, fs::perms::owner_all);
            writeBytes(swapped / "sajat.txt", "másé");
            // Another account's: no tidy-up of this account's leftovers takes it.
            (void)!chown(swapped.c_str(), 65534, 65534);
        }
        return std::error_code();
    });
    std::vector<std::string> rows;
    try {
        rows = rowsIn(dir.path());
    } catch (const Error& e) {
        ADD_FAILURE() << e.what();
    }
    fault::setHook({});
    EXPECT_EQ(memosOf(rows), memosOf(rowsIn(restored.path()))) << "the restore finished";
    EXPECT_TRUE(journalsIn(dir.path()).empty());
    EXPECT_EQ(bytesOf(swapped / "sajat.txt"), "másé") << "the folder put at the name meanwhile stays, whole";
}

// An open removes an earlier build's NAME.new file only once a fresh look at the folder finds no
// journal, whatever the listing it keeps says: a journal made after that listing (an earlier build's
// copy cut between its renames meanwhile) may name the file, the only copy of the new data. Where the
// listing it keeps shows a journal, it does not start at all.
TEST(RenameJournal, TheNewFilesTidyUpLooksAgainForAJournalBeforeItRemovesAnything) {
    static fs::path folder;
    static int listings = 0, plantAt = 0;
    auto openCounting = [](int plant) {
        listings = 0;
        plantAt = 0;
        fault::listingStops = [](const fs::path& listed, std::size_t read) {
            if (read == 0 && listed == folder && ++listings == plantAt)
                writeBytes(folder / "kelvaro-4242-00000000000000ab.jnl",
                           journalBytes({{false, "nincs.txt", {}, 0, "x"}})); // one no open removes
            return 0;
        };
        {
            Database db(folder);
            Table t(db, kTable, tags());
            listings = 0; // the open's own listings
            plantAt = plant;
            t.open();
        }
        fault::listingStops = nullptr;
        return listings;
    };
    TempDir dir;
    folder = dir.path();
    fillTable(dir.path());
    const fs::path leftover = dir.path() / (std::string(kTable) + ".new");
    // Without a journal the open removes it, its last look at the folder the one before that.
    writeBytes(leftover, "régi csomagolás");
    const int looks = openCounting(0);
    ASSERT_FALSE(fs::exists(leftover));
    ASSERT_GE(looks, 1);
    // A journal made just before that last look: the file stays.
    writeBytes(leftover, "régi csomagolás");
    EXPECT_EQ(openCounting(looks), looks);
    EXPECT_TRUE(fs::exists(leftover)) << "removed beside a journal that may name it";
    // Beside a journal the listing it keeps shows, the tidy-up does not start: no look again for it,
    // as many looks as where no leftover lies.
    const int beside = openCounting(0);
    EXPECT_TRUE(fs::exists(leftover));
    fs::remove(leftover);
    EXPECT_EQ(beside, openCounting(0)) << "the tidy-up looked again beside a journal";
}

// A dead copy's staging folder and an earlier build's NAME.new file beside the table: the open's tidy-up
// removes the staging folder first, and a journal made meanwhile (an earlier build's copy cut between
// its renames, planted here as the staged file goes) is after every listing the tidy-up began with. The
// NAME.new file, which such a journal may name, stays: the tidy-up looks at the folder afresh before it
// removes it, however many listings the open made.
TEST(RenameJournal, TheNewFilesTidyUpFindsAJournalMadeAfterItsListing) {
    TempDir dir;
    fillTable(dir.path());
    const fs::path leftover = dir.path() / (std::string(kTable) + ".new");
    writeBytes(leftover, "régi csomagolás");
    const fs::path staging = dir.path() / (std::string(StagingFolder::kPrefix) + "0123456789abcdef");
    fs::create_directory(staging);
    ASSERT_EQ(::chmod(staging.c_str(), 0700), 0);
    writeBytes(staging / kTable, "a dead copy's staged file");
    writeBytes(staging / ".lock", "");
    // The system's calls, but the staged file's removal first makes a journal in the data folder.
    class JournalAsTheStagedFileGoes : public testsupport::SystemCalls {
    public:
        explicit JournalAsTheStagedFileGoes(fs::path journal) : journal_(std::move(journal)) {}
        int remove(int dirFd, const char* name) override {
            if (std::string(name) == kTable && !fs::exists(journal_)) {
                writeBytes(journal_, journalBytes({{false, "nincs.txt", {}, 0, "x"}})); // one no open removes
                planted = true;
            }
            return SystemCalls::remove(dirFd, name);
        }
        bool planted = false;

    private:
        fs::path journal_;
    } layer(dir.path() / "kelvaro-4242-00000000000000ab.jnl");
    {
        Database db(dir.path());
        file_writes::setLayer(&layer);
        Table t(db, kTable, tags());
        t.open();
        file_writes::setLayer(nullptr);
    }
    ASSERT_TRUE(layer.planted) << "the dead copy's staging folder was not removed";
    EXPECT_FALSE(fs::exists(staging));
    EXPECT_TRUE(fs::exists(leftover)) << "removed beside a journal made after the tidy-up's listing";
}

// An earlier build's cut pack or restore, whichever account's: every account's open, a writer's and a
// reader's, is refused by name with what to do (the owner runs that build once, or the table is
// restored from a backup), never told the journal is none of this program's, whose advice is to
// remove it; and no open removes a file it names, the only copy of the new data. Where the restore was
// cut after its new data file went into place (row 7's memo lies past the old memo file's end), the
// owner's writable open says so too rather than that the memo file is damaged.
TEST(RenameJournal, AnEarlierBuildsCutIsRefusedWithWhatToDoForEveryAccount) {
    const uid_t me = ::geteuid();
    constexpr gid_t kGroup = 4245;
    const testsupport::Account other{33, 33, {kGroup}, 022};
    struct Case {
        const char* what;
        uid_t owner;        // of the journal and the files it names
        std::string folder; // where the new files lie ("" beside the table)
    };
    std::vector<Case> cases = {
        {"this account's restore, its data file in place", me, ".kelvaro-restore"},
    };
    if (testsupport::canChangeAccount()) {
        cases.push_back({"another account's pack, its data file in place", 65534, ""});
        cases.push_back({"another account's restore, its data file in place", 65534, ".kelvaro-restore"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir top, restored;
        // A folder of a group where the test may give files to its members; else its own folder.
        const bool group = testsupport::canChangeAccount();
        const fs::path data = group ? testsupport::groupFolder(top.path(), kGroup, 02775) : top.path();
        fillTable(data);
        makeRestored(data, restored.path());
        auto sourceOf = [&c](const std::string& name) {
            return c.folder.empty() ? name + ".0123456789abcdef.new" : c.folder + "/" + name;
        };
        if (!c.folder.empty()) fs::create_directory(data / c.folder);
        const std::string journal = "kelvaro-4242-00000000000000ee.jnl";
        writeBytes(data / kTable, bytesOf(restored.path() / kTable)); // renamed already
        writeBytes(data / sourceOf(kMemo), bytesOf(restored.path() / kMemo));
        writeBytes(data / journal, journalBytes({{true, sourceOf(kTable), kTable, 0, {}},
                                                 {true, sourceOf(kMemo), kMemo, 0, {}}}));
        if (group) {
            testsupport::shareWithGroup(data, kGroup);
            for (const fs::path& p : {data / journal, data / sourceOf(kMemo)})
                ASSERT_EQ(chown(p.c_str(), c.owner, kGroup), 0);
        }
        const std::string memoBefore = bytesOf(data / sourceOf(kMemo));
        const std::string ownerName = c.owner == me ? testsupport::ownAccountName() : "nobody";
        // What the refusal says to do: the owner is told the renames to make; anyone else that the
        // owner runs the earlier build, and that nothing is to be removed.
        auto opened = [&](bool readOnly) {
            const bool owner = ::geteuid() == c.owner;
            const std::string advice =
                owner ? "Start that build once" : "Its owner, " + ownerName + ", starts that build once";
            try {
                Database db(data, readOnly);
                Table t(db, kTable, tags());
                t.open();
                rowsOf(t);
                return std::string("read");
            } catch (const SaveCutError& e) {
                const std::string said = e.what();
                return refusal(e) +
                       (said.find(advice) == std::string::npos ? " without the advice: " + said : "") +
                       (!owner && said.find("nothing is to be removed") == std::string::npos
                            ? " without saying nothing is to be removed: " + said
                            : "");
            } catch (const Error& e) {
                return std::string("error: ") + e.what();
            }
        };
        const std::string refused =
            std::to_string(int(SaveCutError::Why::EarlierBuild)) + "|" + journal + "|" + ownerName;
        std::vector<std::pair<std::string, std::function<std::string(bool)>>> who = {
            {"this account", opened}};
        if (testsupport::canChangeAccount())
            who.push_back({"another member of the group", [&](bool readOnly) {
                               return testsupport::asAccount(other, [&] { return opened(readOnly); });
                           }});
        for (const auto& [account, open] : who)
            for (const bool readOnly : {false, true}) {
                SCOPED_TRACE(account + (readOnly ? ", a reader" : ", a writer"));
                EXPECT_EQ(open(readOnly), refused);
                EXPECT_EQ(journalsIn(data), std::vector<std::string>{journal});
                ASSERT_TRUE(fs::exists(data / sourceOf(kMemo)))
                    << "the only copy of the new memo file removed";
                EXPECT_EQ(bytesOf(data / sourceOf(kMemo)), memoBefore);
            }
    }
}

} // namespace
