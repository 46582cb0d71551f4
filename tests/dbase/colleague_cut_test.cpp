// A colleague's pack, emptying or restore cut between its renames. Two accounts of one group share a
// set-group-ID folder; the first empties the register (a memo file and a data file) and the moves (a
// data file only) through one journal of renames and is killed part way. Only the first account
// reaches its staged files, so only it finishes the journal. The second account's copy meanwhile:
// reads each table the disk shows consistent (not yet replaced, or replaced whole) and refuses the one
// shown half replaced (its old data file beside the new memo file) by name, saying whose operation
// it is and that it is finished when that account opens the folder again; every table the journal
// names takes no save; the others work. Once the first account opens the folder, nothing is lost.
#include "dbase/database.h"
#include "dbase/error.h"
#include "dbase/fault.h"
#include "dbase/file_reads.h"
#include "dbase/journal.h"
#include "dbase/journal_format.h"
#include "dbase/layout.h"
#include "dbase/staging_folder.h"
#include "dbase/table.h"
#include "tests/dbase/cut_saves.h"
#include "tests/dbase/save_cases.h"
#include "tests/support/faults.h"
#include "tests/support/needs_root.h"
#include "tests/support/other_account.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace dbase;
using namespace savecases;
using namespace cutsaves;

namespace {

using testsupport::TempDir;

constexpr gid_t kGroup = 4243;

// The first account empties the register and the moves in a child that dies just before its
// `beforeRename`th rename (the journal is whole by then). The renames go memo files first: the
// register's memo file, its data file, the moves' data file.
bool cutEmptying(const fs::path& data, int beforeRename) {
    static int seen = 0, stop = 0;
    seen = 0;
    stop = beforeRename;
    return stoppedInChild([&] {
        fault::setHook([](fault::Step step, const fs::path&) {
            if (step == fault::Step::Rename && ++seen == stop) _exit(0);
            return std::error_code();
        });
        emptyBoth(data);
    });
}

// What one table shows an account: its rows, or the refusal of its open.
std::string readOf(Database& db, const char* name) {
    try {
        Table t(db, name);
        t.open();
        std::string rows = std::to_string(t.recordCount()) + " rows";
        if (std::string(name) != kTable) return rows;
        rows += ", memos";
        for (const std::string& row : rowsOf(t)) // the memo text's length
            rows.append(" ").append(std::to_string(row.size() - row.rfind('|') - 1));
        return rows;
    } catch (const SaveCutError& e) {
        return "refused|" + refusal(e);
    } catch (const Error& e) {
        return std::string("error: ") + e.what();
    }
}

// The register as `account` is shown it in a database of its own over `dir`.
std::string registerAs(const testsupport::Account& account, const fs::path& dir, bool readOnly = false) {
    return testsupport::asAccount(account, [&] {
        Database db(dir, readOnly);
        return readOf(db, kTable);
    });
}

std::string saveTo(Database& db, const char* name) {
    try {
        Table t(db, name);
        t.open();
        t.insert();
        t.setInt("SORSZ", 99);
        t.post();
        return "saved";
    } catch (const SaveCutError& e) {
        return "refused|" + refusal(e);
    } catch (const Error& e) {
        return std::string("error: ") + e.what();
    }
}

// What `who` makes of `piece` through a database made before `between` runs, used after it: a copy
// that was running when another account's operation was made.
std::string across(const testsupport::Account& who, const fs::path& data, bool readOnly,
                   const std::function<void()>& between, const std::function<std::string(Database&)>& piece) {
    int ready[2], go[2];
    if (::pipe(ready) != 0 || ::pipe(go) != 0) return "no pipe";
    std::string said;
    std::thread reader([&] {
        said = testsupport::asAccount(who, [&] {
            Database db(data, readOnly);
            char c = 'r';
            if (::write(ready[1], &c, 1) != 1 || ::read(go[0], &c, 1) != 1) return std::string("no word");
            return piece(db);
        });
    });
    char c = 0;
    const bool started = ::read(ready[0], &c, 1) == 1;
    if (started) between();
    c = 'g';
    (void)!::write(go[1], &c, 1);
    reader.join();
    for (const int fd : {ready[0], ready[1], go[0], go[1]})
        ::close(fd);
    return said;
}

// What `who` reads of both tables through a database made before `between` runs, opened after it.
std::string readAcross(const testsupport::Account& who, const fs::path& data, bool readOnly,
                       const std::function<void()>& between) {
    return across(who, data, readOnly, between,
                  [](Database& db) { return readOf(db, kTable) + "; " + readOf(db, kMoves); });
}

// The staging folders in `data`.
std::vector<fs::path> stagingIn(const fs::path& data) {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(data))
        if (StagingFolder::isStagingName(e.path().filename().string())) out.push_back(e.path());
    return out;
}

void setTimes(const fs::path& path, struct timespec at) {
    const struct timespec times[2] = {at, at};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// Which files a table reads is told by what they hold, never by times: whatever a group member or a
// clock does to the journal's and the staging folder's times, or a folder planted at the staging
// folder's name, the register is read where its files in place are both the old ones or both the new
// ones, and refused by name where they are mixed; so is a database made before the cut, opened after
// it. Never a row with another row's memo text.
TEST(ColleaguesCut, ReadsWhatTheDiskShowsConsistentAndRefusesTheRestByName) {
    KELVARO_SKIP_UNLESS_ROOT("to take on other accounts");
    const testsupport::Account first{65534, 65534, {kGroup}, 022}, second{33, 33, {kGroup}, 022};
    struct Case {
        const char* what;
        int beforeRename;
        std::string hardver; // what the second account reads of the register ("" old rows, "new" none)
    };
    const std::string halfReplaced = "half replaced";
    const std::vector<Case> cases = {
        {"cut before the first rename", 1, ""},
        {"cut between the register's two renames", 2, halfReplaced},
        {"cut after the register's renames, before the moves'", 3, "new"},
    };
    enum class Tamper { None, JournalTouched, ClockBack, PlantedFolder };
    const std::vector<std::pair<Tamper, const char*>> tampers = {
        {Tamper::None, "the files as the copy left them"},
        {Tamper::JournalTouched, "the journal's times set later since"},
        {Tamper::ClockBack, "the staging folder's times before the journal's (a clock stepped back)"},
        {Tamper::PlantedFolder, "a folder of older times planted at the staging folder's name"},
    };
    for (const Case& c : cases)
        for (const auto& [tamper, how] : tampers) {
            SCOPED_TRACE(c.what);
            SCOPED_TRACE(how);
            TempDir top;
            const fs::path data = sharedUnitFolder(top.path(), kGroup);
            std::string oldRegister, oldMoves;
            {
                Database db(data, /*readOnly=*/true);
                oldRegister = readOf(db, kTable);
                oldMoves = readOf(db, kMoves);
            }
            std::vector<std::string> journals;
            const fs::path away = data / "elvitt";
            // The second account's databases made before the cut (a writer's and a reader's), opened
            // once it is made and tampered with.
            std::string before[2];
            const std::string madeBefore = readAcross(second, data, false, [&] {
                before[1] = readAcross(second, data, true, [&] {
                    ASSERT_EQ(testsupport::asAccount(
                                  first, [&] { return std::to_string(cutEmptying(data, c.beforeRename)); }),
                              "1");
                    journals = journalsIn(data);
                    ASSERT_EQ(journals.size(), 1u);
                    const std::vector<fs::path> staging = stagingIn(data);
                    ASSERT_EQ(staging.size(), 1u);
                    struct stat j {};
                    ASSERT_EQ(stat((data / journals[0]).c_str(), &j), 0);
                    struct timespec earlier = j.st_mtim, later = j.st_mtim;
                    earlier.tv_sec -= 10;
                    later.tv_sec += 3600;
                    switch (tamper) {
                    case Tamper::None:
                        break;
                    case Tamper::JournalTouched:
                        setTimes(data / journals[0], later);
                        break;
                    case Tamper::ClockBack:
                        setTimes(staging[0], earlier);
                        break;
                    case Tamper::PlantedFolder:
                        fs::rename(staging[0], away);
                        ASSERT_EQ(mkdir(staging[0].c_str(), 0700), 0);
                        ASSERT_EQ(chown(staging[0].c_str(), second.uid, kGroup), 0);
                        setTimes(staging[0], earlier);
                        break;
                    }
                });
            });
            before[0] = madeBefore;
            ASSERT_EQ(journals.size(), 1u);
            const std::string cut = "refused|" + std::to_string(int(SaveCutError::Why::OwnerFinishes)) + "|" +
                                    journals[0] + "|nobody";
            const std::string shownRegister = c.hardver.empty()    ? oldRegister
                                              : c.hardver == "new" ? std::string("0 rows, memos")
                                                                   : cut;
            const std::string expected =
                shownRegister + "; " + oldMoves + "; " + cut + "; " + cut + "; saved";
            for (const bool readOnly : {false, true}) {
                SCOPED_TRACE(readOnly ? "a reader" : "a writer");
                const std::string seen = testsupport::asAccount(second, [&] {
                    Database db(data, readOnly);
                    std::string said = readOf(db, kTable) + "; " + readOf(db, kMoves);
                    if (readOnly) return said;
                    said += "; " + saveTo(db, kTable) + "; " + saveTo(db, kMoves) + "; " +
                            saveTo(db, "Egyeb.dbf");
                    return said;
                });
                EXPECT_EQ(seen,
                          readOnly ? expected.substr(0, expected.find("; " + cut + "; " + cut)) : expected);
                EXPECT_EQ(before[readOnly ? 1 : 0], shownRegister + "; " + oldMoves)
                    << "a database made before the cut";
            }
            if (tamper == Tamper::PlantedFolder) { // the member puts the folder back
                const std::vector<fs::path> staging = stagingIn(data);
                ASSERT_EQ(staging.size(), 1u);
                fs::remove(staging[0]);
                fs::rename(away, staging[0]);
            }
            // The refusal says whose operation it is and who finishes it, never that this account could.
            const std::string told = testsupport::asAccount(second, [&] {
                Database db(data);
                try {
                    Table t(db, kTable, tags());
                    t.open();
                    addRow(t, 9, "Mentés");
                    return std::string("saved");
                } catch (const SaveCutError& e) {
                    return std::string(e.what());
                }
            });
            EXPECT_NE(told.find("of nobody was cut"), std::string::npos) << told;
            EXPECT_NE(told.find("only nobody can finish it, and does so on opening the folder again"),
                      std::string::npos)
                << told;
            EXPECT_EQ(told.find("write access"), std::string::npos) << told;
            EXPECT_EQ(journalsIn(data), journals) << "left to its owner";

            // Its owner opens the folder: the emptying is finished, and both tables take saves.
            const std::string finished = testsupport::asAccount(first, [&] {
                Database db(data);
                return readOf(db, kTable) + "; " + readOf(db, kMoves);
            });
            EXPECT_EQ(finished, "0 rows, memos; 0 rows");
            EXPECT_TRUE(journalsIn(data).empty());
            EXPECT_EQ(testsupport::asAccount(second,
                                             [&] {
                                                 Database db(data);
                                                 return saveTo(db, kTable) + "; " + saveTo(db, kMoves);
                                             }),
                      "saved; saved");
        }
}

// A colleague restores the register from a backup taken before a few edits: the backup's files have
// the sizes of those in place and other bytes (another row's memo edited to a text of the same length).
// The restore is cut between its two renames, the new memo file beside the old data file: only what
// the files hold tells them apart, and the second account's writer and reader refuse the register by
// name rather than show the old rows with the backup's memo texts. Its owner's next open finishes it.
TEST(ColleaguesCut, ARestoreOfFilesOfTheSameSizesIsToldByWhatTheyHold) {
    KELVARO_SKIP_UNLESS_ROOT("to take on other accounts");
    const testsupport::Account first{65534, 65534, {kGroup}, 022}, second{33, 33, {kGroup}, 022};
    TempDir top, backup;
    const fs::path data = sharedUnitFolder(top.path(), kGroup);
    auto editMemo = [](const fs::path& folder, int row, char c) {
        Database db(folder);
        Table t(db, kTable, tags());
        t.open();
        t.gotoRecNo(row);
        t.edit();
        t.setMemo("LEIRAS", std::string(600, c));
        t.post();
    };
    copyFolder(data, backup.path());
    editMemo(backup.path(), 1, 'm');
    editMemo(data, 2, 'u');
    const std::vector<std::pair<std::string, std::string>> restored = registerIn(backup.path());
    for (const auto& [name, bytes] : restored) {
        ASSERT_EQ(bytes.size(), fs::file_size(data / name)) << name;
        ASSERT_NE(bytes, bytesOf(data / name)) << name;
    }
    const std::string backupRegister = [&] {
        Database db(backup.path(), /*readOnly=*/true);
        return readOf(db, kTable);
    }();
    // Memo files go first: the first rename is the memo file's.
    ASSERT_EQ(testsupport::asAccount(first, [&] { return std::to_string(killedRestore(data, restored, 2)); }),
              "1");
    const std::vector<std::string> journals = journalsIn(data);
    ASSERT_EQ(journals.size(), 1u);
    const std::string cut =
        "refused|" + std::to_string(int(SaveCutError::Why::OwnerFinishes)) + "|" + journals[0] + "|nobody";
    for (const bool readOnly : {false, true}) {
        SCOPED_TRACE(readOnly ? "a reader" : "a writer");
        EXPECT_EQ(registerAs(second, data, readOnly), cut);
    }
    EXPECT_EQ(registerAs(first, data), backupRegister) << "its owner finishes the restore";
    EXPECT_TRUE(journalsIn(data).empty());
}

// How a journal of renames stays once all its renames are made: every folder sync after them fails
// (as a network share's folder may: the operation stands, reported done with a warning, and a copy
// that ends then leaves the journal), or the copy dies as it removes the journal.
enum class Left { FolderSyncFailed, DiedRemovingTheJournal };

class JournalLeftAfterTheRenames : public testsupport::SystemCalls {
public:
    explicit JournalLeftAfterTheRenames(Left left) : left_(left) {}
    int make(int dirFd, const char* name, int flags, mode_t mode) override {
        const int fd = SystemCalls::make(dirFd, name, flags, mode);
        if (Journal::isJournalName(name)) journal_ = true;
        return fd;
    }
    int rename(int fromDir, const char* from, int toDir, const char* to) override {
        if (journal_) renamed_ = true;
        return SystemCalls::rename(fromDir, from, toDir, to);
    }
    int syncFolder(int fd) override {
        return renamed_ && left_ == Left::FolderSyncFailed ? ioError() : SystemCalls::syncFolder(fd);
    }
    int remove(int dirFd, const char* name) override {
        if (renamed_ && left_ == Left::DiedRemovingTheJournal && Journal::isJournalName(name)) _exit(0);
        return SystemCalls::remove(dirFd, name);
    }

private:
    Left left_;
    bool journal_ = false, renamed_ = false;
};

// Runs `operation` as `account` in a child under a JournalLeftAfterTheRenames layer: "done" where it
// returned, "" where its copy died removing the journal.
std::string leftAs(const testsupport::Account& account, Left left, const std::function<void()>& operation) {
    return testsupport::asAccount(account, [&] {
        JournalLeftAfterTheRenames layer(left);
        file_writes::setLayer(&layer);
        operation();
        file_writes::setLayer(nullptr);
        return std::string("done");
    });
}

// A colleague's emptying made all its renames but could not sync the folder, and its copy ended with
// the journal left: the disk shows the operation whole, so it holds up no one. Another account reads
// the new tables, saves to them, and the journal is gone; the owner's next open loses nothing either.
TEST(ColleaguesCut, AJournalWhoseRenamesTheDiskShowsMadeHoldsUpNoOne) {
    KELVARO_SKIP_UNLESS_ROOT("to take on other accounts");
    const testsupport::Account first{65534, 65534, {kGroup}, 022}, second{33, 33, {kGroup}, 022};
    TempDir top;
    const fs::path data = sharedUnitFolder(top.path(), kGroup);
    // The copy ends as it does: its last try of the folder sync, as it closes, fails too.
    EXPECT_EQ(leftAs(first, Left::FolderSyncFailed, [&] { emptyBoth(data); }), "done");
    ASSERT_EQ(journalsIn(data).size(), 1u);
    EXPECT_EQ(testsupport::asAccount(second,
                                     [&] {
                                         Database db(data);
                                         std::string said = readOf(db, kTable);
                                         said += "; " + readOf(db, kMoves);
                                         said += "; " + saveTo(db, kTable);
                                         return said + "; " + saveTo(db, kMoves);
                                     }),
              "0 rows, memos; 0 rows; saved; saved");
    EXPECT_TRUE(journalsIn(data).empty());
    EXPECT_EQ(testsupport::asAccount(first,
                                     [&] {
                                         Database db(data);
                                         const std::string said = readOf(db, kTable);
                                         return said + "; " + readOf(db, kMoves);
                                     }),
              "1 rows, memos 0; 1 rows");
}

// The rows of `table` a save of saveTo made (number 99), as `db` reads them.
int savedRows(Database& db, const char* table) {
    Table t(db, table);
    t.open();
    int saved = 0;
    for (t.first(); !t.eof(); t.next())
        saved += std::stoi(t.asString("SORSZ")) == 99;
    return saved;
}

// The journal of renames `journal` as the same folder shows it mounted again through another device
// (another client of a network folder, a disk after a reboot): the inodes its writer recorded, another
// device number. Its owner and mode kept.
void seenThroughAnotherDevice(const fs::path& journal);

// A colleague's emptying, pack or restore made all its renames and left its journal (its folder sync
// failed after them and it was reported done; or its copy died as it removed the journal). A second
// account's copy that was running then saves to the new tables; the data files in place are still the
// very files the operation renamed there, whatever was saved to them since, so a third account's start
// finds every rename made, wherever the folder is mounted by then: it takes the journal away and its
// saves go in. Nothing is lost for the owner.
TEST(ColleaguesCut, AJournalLeftAfterItsRenamesHoldsUpNoOneOnceAColleagueSaved) {
    KELVARO_SKIP_UNLESS_ROOT("to take on other accounts");
    const testsupport::Account first{65534, 65534, {kGroup}, 022}, second{33, 33, {kGroup}, 022},
        third{34, 34, {kGroup}, 022};
    struct Case {
        const char* what;
        std::vector<const char*> tables; // those the operation replaces
        // Run as the first account, with the register's files as a backup holds them.
        std::function<void(const fs::path& data, const std::vector<std::pair<std::string, std::string>>&)>
            operation;
    };
    using Files = std::vector<std::pair<std::string, std::string>>;
    const std::vector<Case> cases = {
        {"an emptying", {kTable, kMoves}, [](const fs::path& data, const Files&) { emptyBoth(data); }},
        {"a pack",
         {kTable},
         [](const fs::path& data, const Files&) {
             Database db(data);
             Table t(db, kTable, tags());
             t.setExclusive(true);
             t.open();
             t.pack();
         }},
        {"a restore",
         {kTable},
         [](const fs::path& data, const Files& backup) { (void)restoreFiles(data, backup); }},
    };
    for (const Case& c : cases)
        for (const auto& [left, how] : {std::pair{Left::FolderSyncFailed, "the folder sync failed"},
                                        std::pair{Left::DiedRemovingTheJournal, "died removing the journal"}})
            for (const bool remounted : {false, true}) {
                SCOPED_TRACE(c.what);
                SCOPED_TRACE(how);
                SCOPED_TRACE(remounted ? "the folder seen through another device since" : "the same device");
                TempDir top, backup;
                const fs::path data = sharedUnitFolder(top.path(), kGroup);
                copyFolder(data, backup.path());
                ASSERT_EQ(saveRow(backup.path(), 7, "Hetedik"), "saved");
                const Files backupFiles = registerIn(backup.path());
                std::vector<std::string> journals;
                auto saveToAll = [&](Database& db) {
                    std::string said;
                    for (const char* table : c.tables)
                        said += saveTo(db, table) + "; ";
                    return said;
                };
                std::string saved;
                for (std::size_t i = 0; i < c.tables.size(); ++i)
                    saved += "saved; ";
                const std::string colleague = across(
                    second, data, false,
                    [&] {
                        EXPECT_EQ(leftAs(first, left, [&] { c.operation(data, backupFiles); }),
                                  left == Left::FolderSyncFailed ? "done" : "");
                        journals = journalsIn(data);
                    },
                    saveToAll);
                ASSERT_EQ(journals.size(), 1u);
                EXPECT_EQ(colleague, saved) << "the colleague's running copy";
                ASSERT_EQ(journalsIn(data), journals);
                if (remounted) seenThroughAnotherDevice(data / journals[0]);
                EXPECT_EQ(testsupport::asAccount(third,
                                                 [&] {
                                                     Database db(data);
                                                     return saveToAll(db);
                                                 }),
                          saved)
                    << "a third account's start";
                EXPECT_TRUE(journalsIn(data).empty());
                EXPECT_EQ(testsupport::asAccount(first,
                                                 [&] {
                                                     Database db(data);
                                                     std::string said;
                                                     for (const char* table : c.tables)
                                                         said += std::to_string(savedRows(db, table)) + " ";
                                                     return said;
                                                 }),
                          c.tables.size() == 2 ? "2 2 " : "2 ")
                    << "the owner's next start";
            }
}

// What the file `path` holds, as a journal of renames records it.
journal_format::Held heldAt(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    const std::optional<journal_format::Held> held = fd >= 0 ? journal_format::heldBy(fd) : std::nullopt;
    if (fd >= 0) ::close(fd);
    return held.value_or(journal_format::Held{});
}

// The journal of renames `journal` with each entry as `change` makes it, sealed again. Empty where it
// is no whole journal.
std::string rebuilt(const fs::path& journal, const std::function<void(journal_format::Entry&)>& change) {
    const std::string bytes = bytesOf(journal);
    std::vector<journal_format::Entry> entries;
    if (!journal_format::parseJournal(bytes, entries, journal)) return {};
    std::string body(journal_format::kMagic, 8);
    for (journal_format::Entry& e : entries) {
        change(e);
        journal_format::putRename(body, e.name, e.target, e.before, e.after, e.staged);
    }
    journal_format::sealJournal(body, entries.size());
    return body;
}

// The journal of renames `journal`, its register's replaced files said to hold what the files in place
// hold now: what a member that could write it would make of a cut emptying's journal so that the
// half-replaced register reads as its old pair.
std::string sayingHalfReplacedIsOld(const fs::path& journal, const fs::path& data) {
    return rebuilt(journal, [&](journal_format::Entry& e) {
        if (journal_format::lower(journal_format::tableOf(e.target)) == journal_format::lower(kTable))
            e.before = heldAt(data / e.target);
    });
}

void seenThroughAnotherDevice(const fs::path& journal) {
    const std::string moved = rebuilt(journal, [](journal_format::Entry& e) {
        if (e.staged) e.staged->dev ^= 0x5a5a;
    });
    ASSERT_FALSE(moved.empty());
    ASSERT_NE(moved, bytesOf(journal));
    writeBytes(journal, moved);
}

// A journal of renames of the layout before (what each file holds, not which file the staged one is)
// left after all its renames, a colleague's copy having saved to the new tables since: read as before.
// The data file in place no longer holds what the journal says it staged, and nothing else shows the
// renames made: other accounts' saves are refused, naming the owner, who finishes it on its next start.
TEST(ColleaguesCut, AJournalOfTheLayoutBeforeLeftAfterItsRenamesIsReadAsBefore) {
    KELVARO_SKIP_UNLESS_ROOT("to take on other accounts");
    const testsupport::Account first{65534, 65534, {kGroup}, 022}, second{33, 33, {kGroup}, 022},
        third{34, 34, {kGroup}, 022};
    TempDir top;
    const fs::path data = sharedUnitFolder(top.path(), kGroup);
    std::vector<std::string> journals;
    EXPECT_EQ(across(second, data, false,
                     [&] {
                         EXPECT_EQ(leftAs(first, Left::FolderSyncFailed, [&] { emptyBoth(data); }), "done");
                         journals = journalsIn(data);
                         ASSERT_EQ(journals.size(), 1u);
                         const std::string before =
                             rebuilt(data / journals[0], [](journal_format::Entry& e) { e.staged.reset(); });
                         ASSERT_FALSE(before.empty());
                         writeBytes(data / journals[0], before); // its owner and mode kept
                     },
                     [](Database& db) { return saveTo(db, kTable); }),
              "saved");
    ASSERT_EQ(journals.size(), 1u);
    const std::string cut =
        "refused|" + std::to_string(int(SaveCutError::Why::OwnerFinishes)) + "|" + journals[0] + "|nobody";
    EXPECT_EQ(testsupport::asAccount(third,
                                     [&] {
                                         Database db(data);
                                         return saveTo(db, kTable);
                                     }),
              cut);
    EXPECT_EQ(journalsIn(data), journals);
    EXPECT_EQ(testsupport::asAccount(first,
                                     [&] {
                                         Database db(data);
                                         return std::to_string(savedRows(db, kTable));
                                     }),
              "1");
    EXPECT_TRUE(journalsIn(data).empty());
}


// A colleague's journal is made with the folder's read bits only: no member writes into it (the
// group still reads it, and may remove it through the folder). One an earlier build made with the
// folder's read and write bits, which a member could have rewritten to say that the half-replaced
// register is the old pair and sealed again, is not believed for what it says the files hold: the
// register is refused by name, never read as the old data file beside the new memo file.
TEST(ColleaguesCut, NoMemberWritesIntoAJournalAndOneAMemberCouldIsNotBelieved) {
    KELVARO_SKIP_UNLESS_ROOT("to take on other accounts");
    const testsupport::Account first{65534, 65534, {kGroup}, 022}, second{33, 33, {kGroup}, 022};
    TempDir top;
    const fs::path data = sharedUnitFolder(top.path(), kGroup);
    ASSERT_EQ(testsupport::asAccount(first, [&] { return std::to_string(cutEmptying(data, 2)); }), "1");
    const std::vector<std::string> journals = journalsIn(data);
    ASSERT_EQ(journals.size(), 1u);
    const fs::path journal = data / journals[0];
    const std::string cut =
        "refused|" + std::to_string(int(SaveCutError::Why::OwnerFinishes)) + "|" + journals[0] + "|nobody";
    struct stat st {};
    ASSERT_EQ(stat(journal.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0444u);
    const std::string rewritten = sayingHalfReplacedIsOld(journal, data);
    ASSERT_FALSE(rewritten.empty());
    EXPECT_EQ(testsupport::asAccount(second,
                                     [&] {
                                         const int fd = ::open(journal.c_str(), O_WRONLY | O_CLOEXEC);
                                         if (fd < 0) return std::string(std::strerror(errno));
                                         ::close(fd);
                                         return std::string("opened for writing");
                                     }),
              std::strerror(EACCES));

    // As an earlier build left it: the member rewrites it.
    ASSERT_EQ(chmod(journal.c_str(), 0664), 0);
    EXPECT_EQ(testsupport::asAccount(second,
                                     [&] {
                                         std::ofstream(journal, std::ios::binary | std::ios::trunc)
                                             << rewritten;
                                         return std::string("rewritten");
                                     }),
              "rewritten");
    EXPECT_EQ(bytesOf(journal), rewritten);
    for (const bool readOnly : {true, false}) {
        SCOPED_TRACE(readOnly ? "a reader" : "a writer");
        EXPECT_EQ(registerAs(second, data, readOnly), cut);
    }
    EXPECT_EQ(journalsIn(data), journals) << "left to its owner";
}

// A member puts an unflagged copy of the old moves' data file in its place beside a colleague's emptying
// cut after the register's renames: every data file in place is unflagged, yet the moves' is not the
// one the journal staged. Another account's open reads the tables as they are (the copy is the
// member's write) and leaves the journal, and the owner's next open finishes the emptying: nothing
// staged is lost.
TEST(ColleaguesCut, AnUnflaggedCopyOfAnOldDataFileIsNoRenameMade) {
    KELVARO_SKIP_UNLESS_ROOT("to take on other accounts");
    const testsupport::Account first{65534, 65534, {kGroup}, 022}, second{33, 33, {kGroup}, 022};
    TempDir top;
    const fs::path data = sharedUnitFolder(top.path(), kGroup);
    ASSERT_EQ(testsupport::asAccount(first, [&] { return std::to_string(cutEmptying(data, 3)); }), "1");
    const std::vector<std::string> journals = journalsIn(data);
    ASSERT_EQ(journals.size(), 1u);
    EXPECT_EQ(testsupport::asAccount(second,
                                     [&] {
                                         const fs::path copy = data / "masolat.dbf";
                                         fs::copy_file(data / kMoves, copy);
                                         setFlag(copy, false);
                                         fs::rename(copy, data / kMoves);
                                         Database db(data);
                                         return readOf(db, kTable) + "; " + readOf(db, kMoves);
                                     }),
              "0 rows, memos; 2 rows");
    EXPECT_EQ(journalsIn(data), journals) << "left to its owner";
    EXPECT_EQ(testsupport::asAccount(first,
                                     [&] {
                                         Database db(data);
                                         return readOf(db, kTable) + "; " + readOf(db, kMoves);
                                     }),
              "0 rows, memos; 0 rows");
    EXPECT_TRUE(journalsIn(data).empty());
}

// A copy that dies right after one call of the making of its journal, counted from the journal's
// create: the create (before the journal is given the folder's rights), its cut to nothing, its writes.
// Its sync ends the count: the journal is whole then.
class DiesMakingItsJournal : public testsupport::SystemCalls {
public:
    explicit DiesMakingItsJournal(int stopAt) : stopAt_(stopAt) {}
    int make(int dirFd, const char* name, int flags, mode_t mode) override {
        const int fd = SystemCalls::make(dirFd, name, flags, mode);
        if (fd >= 0 && Journal::isJournalName(name)) {
            journal_ = fd;
            step();
        }
        return fd;
    }
    int truncate(int fd, off_t length) override {
        const int done = SystemCalls::truncate(fd, length);
        if (fd == journal_) step();
        return done;
    }
    ssize_t write(int fd, const void* data, std::size_t len, off_t offset) override {
        const ssize_t n = SystemCalls::write(fd, data, len, offset);
        if (fd == journal_) step();
        return n;
    }
    int sync(int fd) override {
        if (fd == journal_) journal_ = -1;
        return SystemCalls::sync(fd);
    }

private:
    void step() {
        if (++steps_ == stopAt_) _exit(0);
    }
    int stopAt_, steps_ = 0, journal_ = -1;
};

// A colleague's copy killed at any call of the making of its journal before it is whole, for a unit of
// work and for an emptying, whatever its umask left of the create's read bits: it leaves its tables
// flagged beside a journal that is torn, or empty and shut to the others. Neither names anything:
// another account's reader and writer read the tables as they were, and the writer's saves go in,
// without waiting for that account's next start. Its owner's next start drops the journal. (Once the
// journal is whole the unit is another account's to finish, the operation its owner's only.)
TEST(ColleaguesCut, ACopyKilledMakingItsJournalHoldsUpNoOne) {
    KELVARO_SKIP_UNLESS_ROOT("to take on other accounts");
    const testsupport::Account second{33, 33, {kGroup}, 022};
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> work;
    };
    const std::vector<Case> cases = {
        {"a unit of work",
         [](const fs::path& data) {
             Database db(data);
             Table h(db, kTable, tags());
             h.open();
             Table m(db, kMoves);
             m.open();
             UnitOfWork unit(db);
             addRow(h, 5, "Ötödik", longText('u'));
             m.insert();
             m.setInt("SORSZ", 3);
             m.post();
             unit.commit();
         }},
        {"an emptying", [](const fs::path& data) { emptyBoth(data); }},
    };
    for (const Case& c : cases)
        for (const mode_t umask : {mode_t(022), mode_t(077)}) {
            const testsupport::Account first{65534, 65534, {kGroup}, umask};
            int stops = 0;
            for (int stopAt = 1;; ++stopAt) {
                SCOPED_TRACE(c.what);
                SCOPED_TRACE("umask " + std::to_string(umask) + ", died after call " +
                             std::to_string(stopAt));
                TempDir top;
                const fs::path data = sharedUnitFolder(top.path(), kGroup);
                std::string before;
                {
                    Database db(data, /*readOnly=*/true);
                    before = readOf(db, kTable) + "; " + readOf(db, kMoves);
                }
                const std::string died = testsupport::asAccount(first, [&] {
                    return std::to_string(stoppedInChild([&] {
                        DiesMakingItsJournal layer(stopAt);
                        file_writes::setLayer(&layer);
                        c.work(data);
                    }));
                });
                if (died == "0") break; // its journal was whole before that call
                ASSERT_EQ(died, "1");
                const std::vector<std::string> journals = journalsIn(data);
                ASSERT_EQ(journals.size(), 1u) << "the journal as the copy left it";
                std::vector<journal_format::Entry> entries;
                if (journal_format::parseJournal(bytesOf(data / journals[0]), entries, data / journals[0]))
                    break;
                ++stops;
                for (const bool readOnly : {true, false}) {
                    SCOPED_TRACE(readOnly ? "a reader" : "a writer");
                    const std::string seen = testsupport::asAccount(second, [&] {
                        Database db(data, readOnly);
                        std::string said = readOf(db, kTable) + "; " + readOf(db, kMoves);
                        if (!readOnly) said += "; " + saveTo(db, kTable) + "; " + saveTo(db, kMoves);
                        return said;
                    });
                    EXPECT_EQ(seen, readOnly ? before : before + "; saved; saved");
                }
                EXPECT_EQ(testsupport::asAccount(first,
                                                 [&] {
                                                     Database db(data);
                                                     return saveTo(db, kTable);
                                                 }),
                          "saved");
                EXPECT_TRUE(journalsIn(data).empty()) << "its owner's next start drops it";
            }
            EXPECT_GE(stops, 2) << c.what << ": the create and the cut at least";
        }
}

// The inode of `path`.
std::uint64_t inodeOf(const fs::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<std::uint64_t>(st.st_ino) : 0;
}

// A colleague's emptying cut between the register's renames (its new memo file beside its old data
// file, flagged) whose journal is made to say that the data files in place are the ones it staged. That
// is believed only from a journal no member may write, and only of files of the journal's owner: a
// member's rewrite of a journal an earlier build left group-writable, naming files the owner holds,
// and a journal no member writes naming files of another owner (an inode used again) are both not
// believed. Another account's writer refuses the register by name and leaves the journal, never taking
// it away to read the old data file beside the new memo file; its owner's next start finishes it.
TEST(ColleaguesCut, AFileInPlaceCountsAsStagedOnlyFromAJournalNoMemberWritesAndOfItsOwner) {
    KELVARO_SKIP_UNLESS_ROOT("to take on other accounts");
    const testsupport::Account first{65534, 65534, {kGroup}, 022}, second{33, 33, {kGroup}, 022};
    struct Case {
        const char* what;
        bool memberWrites; // the journal group-writable, as an earlier build left it
        bool ownersFiles;  // the data files in place the journal's owner's
    };
    const std::vector<Case> cases = {
        {"a member rewrote a journal it may write", true, true},
        {"the files in place are another owner's", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir top;
        const fs::path data = sharedUnitFolder(top.path(), kGroup);
        ASSERT_EQ(testsupport::asAccount(first, [&] { return std::to_string(cutEmptying(data, 2)); }), "1");
        const std::vector<std::string> journals = journalsIn(data);
        ASSERT_EQ(journals.size(), 1u);
        const fs::path journal = data / journals[0];
        if (c.ownersFiles) {
            for (const char* table : {kTable, kMoves}) {
                ASSERT_EQ(chown((data / table).c_str(), first.uid, kGroup), 0);
            }
        }
        if (c.memberWrites) {
            ASSERT_EQ(chmod(journal.c_str(), 0664), 0);
        }
        const std::string rewritten = rebuilt(journal, [&](journal_format::Entry& e) {
            if (e.staged && journal_format::tableOf(e.target) == e.target)
                e.staged->ino = inodeOf(data / e.target);
        });
        ASSERT_FALSE(rewritten.empty());
        writeBytes(journal, rewritten); // its owner and mode kept
        const std::string cut = "refused|" + std::to_string(int(SaveCutError::Why::OwnerFinishes)) + "|" +
                                journals[0] + "|nobody";
        EXPECT_EQ(registerAs(second, data), cut);
        EXPECT_EQ(journalsIn(data), journals) << "left to its owner";
        EXPECT_EQ(testsupport::asAccount(first,
                                         [&] {
                                             Database db(data);
                                             return readOf(db, kTable) + "; " + readOf(db, kMoves);
                                         }),
                  "0 rows, memos; 0 rows")
            << "nothing staged is lost";
    }
}

// A colleague's emptying made all its renames and left its journal; the register's data file in place,
// the very file it staged, is flagged again (as a colleague's unit killed before its journal was made
// leaves it). A third account's start counts the rename made by the file in place, though flagged: it
// takes the journal away and its saves go in.
TEST(ColleaguesCut, TheFileInPlaceShowsARenameMadeThoughFlagged) {
    KELVARO_SKIP_UNLESS_ROOT("to take on other accounts");
    const testsupport::Account first{65534, 65534, {kGroup}, 022}, third{34, 34, {kGroup}, 022};
    TempDir top;
    const fs::path data = sharedUnitFolder(top.path(), kGroup);
    EXPECT_EQ(leftAs(first, Left::FolderSyncFailed, [&] { emptyBoth(data); }), "done");
    ASSERT_EQ(journalsIn(data).size(), 1u);
    setFlag(data / kTable, true); // its owner kept
    EXPECT_EQ(testsupport::asAccount(third,
                                     [&] {
                                         Database db(data);
                                         return saveTo(db, kTable) + "; " + saveTo(db, kMoves);
                                     }),
              "saved; saved");
    EXPECT_TRUE(journalsIn(data).empty());
}

// A start that meets a colleague's pack whose journal stayed after all its renames, on a register of
// some megabytes: the data file in place is the one the pack staged, so nothing of the tables is read
// to tell it (no digest of a whole file). The third account's start takes the journal away and saves,
// reading a small part of the register's files (counted through the engine's reads, dbase/file_reads.h).
TEST(ColleaguesCut, AStartBesideAFinishedOperationsJournalReadsLittleOfTheTables) {
    KELVARO_SKIP_UNLESS_ROOT("to take on other accounts");
    const testsupport::Account first{65534, 65534, {kGroup}, 022}, third{34, 34, {kGroup}, 022};
    TempDir top;
    const fs::path data = sharedUnitFolder(top.path(), kGroup);
    {
        Database db(data);
        Table t(db, kTable, tags());
        t.open();
        UnitOfWork unit(db);
        for (int n = 10; n < 2010; ++n)
            addRow(t, n, "Sor " + std::to_string(n), longText(char('a' + n % 26)));
        unit.commit();
    }
    testsupport::shareWithGroup(data, kGroup);
    const std::uint64_t tables = fs::file_size(data / kTable) + fs::file_size(data / "Hardver.dbt");
    ASSERT_GT(tables, std::uint64_t(3) << 20);
    EXPECT_EQ(leftAs(first, Left::FolderSyncFailed,
                     [&] {
                         Database db(data);
                         Table t(db, kTable, tags());
                         t.setExclusive(true);
                         t.open();
                         t.pack();
                     }),
              "done");
    ASSERT_EQ(journalsIn(data).size(), 1u);
    // The bytes a start and a save read, as the third account.
    auto readBySave = [&]() -> std::uint64_t {
        const std::string said = testsupport::asAccount(third, [&] {
            const std::uint64_t before = file_reads::bytes();
            Database db(data);
            const std::string saved = saveTo(db, kTable);
            return saved + "|" + std::to_string(file_reads::bytes() - before);
        });
        EXPECT_EQ(said.substr(0, said.find('|')), "saved");
        return said.find('|') == std::string::npos ? ~std::uint64_t(0) : std::stoull(said.substr(said.find('|') + 1));
    };
    const std::uint64_t beside = readBySave();
    EXPECT_TRUE(journalsIn(data).empty());
    const std::uint64_t alone = readBySave();
    EXPECT_LT(beside, alone + (64u << 10)) << "the journal's look beside " << alone << " bytes of a start alone";
    EXPECT_LT(beside, tables / 4) << "bytes read of " << tables;
}

} // namespace
