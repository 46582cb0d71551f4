// A file renamed away under a copy that holds it open. Two accounts of one group share a data folder.
// The first account's pack, emptying or restore of the register is cut once its journal is whole,
// before its first rename; only that account can finish it. The second account opens the register and
// the moves meanwhile: it reads them, and takes no save. The first account starts again and its start
// finishes the operation: a new file stands at the register's name, and the second account's copy still
// holds the old one, which no name reaches. Whatever that copy then saves (one record, or a unit of work
// over both tables) is refused with nothing stored, or stored whole in the files at the names; never
// reported stored into the old file. Once refused, the copy reads the file at the name, and the same
// save goes in there. The memo file is held to the same when another program replaces it alone; and a
// name the second account cannot look at for a moment (its folder's search right taken) is no
// replacement: the save is refused as a read error, and goes in once the folder is reachable. A unit
// whose commit meets the folder out of reach is refused with the commit's own error, and the tables it
// gave up keep working; and a right the folder lacked for a moment as the first account's engine took
// the commit lock is not taken from the engine's own folder.
#include "dbase/database.h"
#include "dbase/error.h"
#include "dbase/fault.h"
#include "dbase/staging_folder.h"
#include "dbase/table.h"
#include "tests/dbase/cut_saves.h"
#include "tests/dbase/save_cases.h"
#include "tests/support/faults.h"
#include "tests/support/needs_root.h"
#include "tests/support/other_account.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace fs = std::filesystem;
using namespace dbase;
using namespace savecases;
using namespace cutsaves;

namespace {

using testsupport::TempDir;

constexpr gid_t kGroup = 4244;
const testsupport::Account kFirst{65534, 65534, {kGroup}, 022}, kSecond{33, 33, {kGroup}, 022};

enum class Operation { Pack, Emptying, Restore };

const char* nameOf(Operation op) {
    switch (op) {
    case Operation::Pack:
        return "a pack";
    case Operation::Emptying:
        return "an emptying";
    case Operation::Restore:
        return "a restore";
    }
    return "";
}

// Runs `body` in a child whose copy dies just before its first rename: the journal is whole, the
// tables it names flagged, nothing renamed yet.
bool diesBeforeItsFirstRename(const std::function<void()>& body) {
    return stoppedInChild([&] {
        fault::setHook([](fault::Step step, const fs::path&) {
            if (step == fault::Step::Rename) _exit(0);
            return std::error_code();
        });
        body();
    });
}

void packRegister(const fs::path& data) {
    Database db(data);
    Table t(db, kTable, tags());
    t.setExclusive(true);
    t.open();
    t.gotoRecNo(1);
    t.remove();
    t.pack();
}

// The first account's operation `op` on `data`, cut once its journal is whole. `backup` holds the
// register a restore brings back.
void cutAsFirst(Operation op, const fs::path& data, const fs::path& backup) {
    const std::vector<std::pair<std::string, std::string>> restored = registerIn(backup);
    const std::string cut = testsupport::asAccount(kFirst, [&] {
        switch (op) {
        case Operation::Pack:
            return std::to_string(diesBeforeItsFirstRename([&] { packRegister(data); }));
        case Operation::Emptying:
            return std::to_string(diesBeforeItsFirstRename([&] { emptyBoth(data); }));
        case Operation::Restore:
            return std::to_string(killedRestore(data, restored, 0));
        }
        return std::string("?");
    });
    ASSERT_EQ(cut, "1");
    ASSERT_EQ(journalsIn(data).size(), 1u);
}

// The first account starts again (its start finishes what it left), and packs the register again
// where `packAgain`.
void startAsFirst(const fs::path& data, bool packAgain) {
    const std::string said = testsupport::asAccount(kFirst, [&] {
        { Database db(data); }
        if (packAgain) {
            Database db(data);
            Table t(db, kTable, tags());
            t.setExclusive(true);
            t.open();
            t.pack();
        }
        return std::string("started");
    });
    ASSERT_EQ(said, "started");
    ASSERT_TRUE(journalsIn(data).empty()) << "the start finished the operation";
}

// Runs `piece` as the second account in a child; each time the piece calls its `pause`, `between`
// runs (in the parent) before the piece goes on. Ordered through pipes, never by time.
std::string secondWith(const std::function<void()>& between,
                       const std::function<std::string(const std::function<void()>& pause)>& piece,
                       const testsupport::Account& who = kSecond) {
    int ready[2], go[2];
    if (::pipe(ready) != 0 || ::pipe(go) != 0) return "no pipe";
    std::string said;
    std::thread child([&] {
        said = testsupport::asAccount(who, [&] {
            // The end is told however the piece ends, so the parent waits for no further pause.
            struct TellEnd {
                int fd;
                ~TellEnd() {
                    char c = 'e';
                    (void)!::write(fd, &c, 1);
                }
            } tellEnd{ready[1]};
            return piece([&] {
                char c = 'p';
                if (::write(ready[1], &c, 1) != 1 || ::read(go[0], &c, 1) != 1)
                    throw std::runtime_error("no word");
            });
        });
        // A child that died before it could tell its end (a crash, a sanitizer's report) is ended all
        // the same: the parent waits for no pause that will not come.
        char c = 'e';
        (void)!::write(ready[1], &c, 1);
    });
    for (char c = 0; ::read(ready[0], &c, 1) == 1 && c == 'p';) {
        between();
        c = 'g';
        (void)!::write(go[1], &c, 1);
    }
    child.join();
    for (const int fd : {ready[0], ready[1], go[0], go[1]})
        ::close(fd);
    return said;
}

// A save as the second account's copy tells it: "stored", or the engine's name of what refused it.
std::string outcome(const std::function<void()>& save) {
    try {
        save();
        return "stored";
    } catch (const Error& e) {
        return e.name();
    }
}

enum class Write { Single, Unit };

// A copy with the register and the moves open, as the second account holds them.
struct BothTables {
    Database db;
    Table h, m;
    explicit BothTables(const fs::path& data) : db(data), h(db, kTable, tags()), m(db, kMoves) {
        h.open();
        m.open();
    }
};

// A unit of the second account over both tables: a row of the moves, and one of the register (with
// `memo`, where given). `beforeCommit` runs between the posts and the commit. What a unit refused is
// given up whole, the edits too, as the program's operations do.
void unitOf(BothTables& t, long long n, const std::string& memo = {},
            const std::function<void()>& beforeCommit = {}) {
    struct CancelOnFailure {
        Table &h, &m;
        ~CancelOnFailure() {
            h.cancel();
            m.cancel();
        }
    } cancel{t.h, t.m};
    UnitOfWork unit(t.db);
    t.m.insert();
    t.m.setInt("SORSZ", n);
    t.m.setString("MEGJ", "B mozgása " + std::to_string(n));
    t.m.post();
    addRow(t.h, n, "B sora " + std::to_string(n), memo);
    if (beforeCommit) beforeCommit();
    unit.commit();
}

// One record of the register (row `n`), or a unit over the moves and the register.
void saveOf(Write how, BothTables& t, long long n) {
    if (how == Write::Single)
        addRow(t.h, n, "B sora " + std::to_string(n));
    else
        unitOf(t, n);
}

// Whether row `n` of the second account is in the files at the names: "register" and "moves", each
// where its row is there.
std::string rowsAtTheNames(const fs::path& data, long long n) {
    Database db(data, /*readOnly=*/true);
    std::string found;
    Table h(db, kTable, tags());
    h.open();
    for (h.first(); !h.eof(); h.next())
        if (h.asInt("SORSZ") == n) found += "register";
    Table m(db, kMoves);
    m.open();
    for (m.first(); !m.eof(); m.next())
        if (m.asInt("SORSZ") == n) found += found.empty() ? "moves" : " moves";
    return found.empty() ? "none" : found;
}

// Takes the group's search right from the data folder (2764), or gives it back (2775), in turn: the
// folder out of reach for a moment, as rights are changed by hand.
void flipSearchRight(const fs::path& data, bool& reachable) {
    reachable = !reachable;
    ASSERT_EQ(::chmod(data.c_str(), reachable ? 02775 : 02764), 0);
}

// The table's unfinished-unit flag (header byte 14) as the disk has it.
int flagOf(const fs::path& table) {
    return bytesOf(table).at(layout::UnfinishedFlagAt);
}

struct Fixture {
    TempDir top, backup;
    fs::path data;
    Fixture() : data(sharedUnitFolder(top.path(), kGroup)) {
        copyFolder(data, backup.path());
        // The backup differs from the register in place: one row fewer.
        Database db(backup.path());
        Table t(db, kTable, tags());
        t.setExclusive(true);
        t.open();
        t.gotoRecNo(2);
        t.remove();
        t.pack();
    }
};

} // namespace

// The second account's copy opened the tables before the first account's start finished its cut
// operation: its save is refused, nothing of it stored (the unit's write to the moves neither); the
// same save made again goes into the files at the names, whole.
TEST(MovedAway, ASaveThroughAFileAnotherAccountsStartRenamedAwayIsRefusedThenGoesToTheNewFile) {
    KELVARO_SKIP_UNLESS_ROOT("to take on other accounts");
    for (const Operation op : {Operation::Pack, Operation::Emptying, Operation::Restore})
        for (const Write how : {Write::Single, Write::Unit})
            for (const bool packAgain : {false, true}) {
                SCOPED_TRACE(nameOf(op));
                SCOPED_TRACE(how == Write::Single ? "one record saved" : "a unit over both tables");
                SCOPED_TRACE(packAgain ? "the first account packs again after its start" : "its start alone");
                Fixture f;
                cutAsFirst(op, f.data, f.backup.path());
                const std::string said =
                    secondWith([&] { startAsFirst(f.data, packAgain); },
                               [&](const std::function<void()>& pause) {
                                   BothTables t(f.data);
                                   pause();
                                   const std::string first = outcome([&] { saveOf(how, t, 71); });
                                   const std::string shownThen = rowsAtTheNames(f.data, 71);
                                   // One record: the insert is kept as typed,
                                   // and saved again; a unit is made again.
                                   const std::string kept = t.h.state() == State::Insert ? "kept" : "lost";
                                   const std::string again = outcome([&] {
                                       if (how == Write::Single)
                                           t.h.post();
                                       else
                                           saveOf(how, t, 72);
                                   });
                                   return first + "; " + shownThen + "; " + kept + "; " + again;
                               });
                if (how == Write::Single) {
                    EXPECT_EQ(said, "DBIERR_TABLEMOVED; none; kept; stored");
                    EXPECT_EQ(rowsAtTheNames(f.data, 71), "register");
                } else {
                    EXPECT_EQ(said, "DBIERR_TABLEMOVED; none; lost; stored");
                    EXPECT_EQ(rowsAtTheNames(f.data, 71), "none");
                    EXPECT_EQ(rowsAtTheNames(f.data, 72), "register moves");
                }
            }
}

// Controls: a copy that opens the tables after the start stores whole; one whose save comes before a
// start that never comes is refused, its owner's operation left waiting.
TEST(MovedAway, ACopyOpenedAfterTheStartStoresAndOneBeforeAStartThatNeverComesIsRefused) {
    KELVARO_SKIP_UNLESS_ROOT("to take on other accounts");
    for (const Operation op : {Operation::Pack, Operation::Emptying, Operation::Restore})
        for (const Write how : {Write::Single, Write::Unit})
            for (const bool started : {true, false}) {
                SCOPED_TRACE(nameOf(op));
                SCOPED_TRACE(how == Write::Single ? "one record saved" : "a unit over both tables");
                SCOPED_TRACE(started ? "opened after the start" : "no start");
                Fixture f;
                cutAsFirst(op, f.data, f.backup.path());
                if (started) startAsFirst(f.data, false);
                const std::string said = testsupport::asAccount(kSecond, [&] {
                    BothTables t(f.data);
                    return outcome([&] { saveOf(how, t, 73); });
                });
                if (started) {
                    EXPECT_EQ(said, "stored");
                    EXPECT_EQ(rowsAtTheNames(f.data, 73),
                              how == Write::Single ? "register" : "register moves");
                } else {
                    EXPECT_EQ(said, "DBIERR_SAVECUT");
                    EXPECT_EQ(journalsIn(f.data).size(), 1u) << "left to its owner";
                    EXPECT_EQ(rowsAtTheNames(f.data, 73), "none");
                }
            }
}

// A copy of the same account holds the register open while that account's restore of it is cut once
// its journal is whole. This copy may finish the restore itself, and does so at its next write lock:
// the file it holds is renamed away by its own settling, and the write is refused with nothing stored;
// made again, it goes into the restored file.
TEST(MovedAway, ARestoreACopysOwnSettlingFinishesUnderItTakesNoWriteIntoTheOldFile) {
    KELVARO_SKIP_UNLESS_ROOT("to take on other accounts");
    for (const Write how : {Write::Single, Write::Unit}) {
        SCOPED_TRACE(how == Write::Single ? "one record saved" : "a unit over both tables");
        Fixture f;
        const std::string said = secondWith(
            [&] { cutAsFirst(Operation::Restore, f.data, f.backup.path()); },
            [&](const std::function<void()>& pause) {
                BothTables t(f.data);
                pause();
                const std::string first = outcome([&] { saveOf(how, t, 75); });
                const std::string shownThen = rowsAtTheNames(f.data, 75);
                t.h.cancel();
                const std::string again = outcome([&] { saveOf(how, t, 76); });
                return first + "; " + shownThen + "; " + again + "; " + std::to_string(t.h.recordCount());
            },
            kFirst);
        // The backup holds one row fewer than the register had; the second save adds one.
        const std::string rows = [&] {
            Database db(f.backup.path(), /*readOnly=*/true);
            Table t(db, kTable, tags());
            t.open();
            return std::to_string(t.recordCount() + 1);
        }();
        EXPECT_EQ(said, "DBIERR_TABLEMOVED; none; stored; " + rows);
        EXPECT_TRUE(journalsIn(f.data).empty());
        EXPECT_EQ(rowsAtTheNames(f.data, 75), "none");
        EXPECT_EQ(rowsAtTheNames(f.data, 76), how == Write::Single ? "register" : "register moves");
    }
}

// The data folder is out of the second account's reach for a moment: its search right is taken from
// the group (as rights are changed by hand), so the register's name cannot be looked at. That is no
// replacement: a save made then is refused as a read error naming the folder in the system's words,
// nothing of it stored, and the table is not taken for moved away; once the folder is reachable again
// the same save, made again through the same cursors, goes in, and so does the next. Where a flag no
// journal explains waits on the register, the save's settling meets the unreachable name as it
// would clear it: the flag stays until the save that goes in clears it.
TEST(MovedAway, ANameThatCannotBeLookedAtForAMomentIsNoReplacement) {
    KELVARO_SKIP_UNLESS_ROOT("to take on other accounts");
    struct Case {
        const char* what;
        Write how;
        bool flagLeft; // set on the register as the folder goes out of reach
    };
    const Case cases[] = {
        {"one record saved", Write::Single, false},
        {"a unit over both tables", Write::Unit, false},
        {"one record saved over a flag no journal explains", Write::Single, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir top;
        const fs::path data = sharedUnitFolder(top.path(), kGroup);
        bool reachable = true;
        const std::string said = secondWith(
            [&] {
                flipSearchRight(data, reachable);
                if (!reachable && c.flagLeft) setFlag(data / kTable, true);
            },
            [&](const std::function<void()>& pause) {
                BothTables t(data);
                pause(); // the folder out of reach
                std::string first = "stored";
                try {
                    saveOf(c.how, t, 77);
                } catch (const Error& e) {
                    const bool named = e.path() == data.string() &&
                                       std::string(e.what()).find(std::strerror(EACCES)) != std::string::npos;
                    first =
                        e.name() + std::string(named ? " naming the folder" : std::string(" ") + e.what());
                }
                const std::string kept = t.h.state() == State::Insert ? "kept" : "lost";
                pause(); // reachable again
                const std::string shownThen = rowsAtTheNames(data, 77);
                const std::string flagThen = std::to_string(flagOf(data / kTable));
                const std::string again = outcome([&] {
                    if (c.how == Write::Single)
                        t.h.post();
                    else
                        saveOf(c.how, t, 77);
                });
                const std::string next = outcome([&] { saveOf(c.how, t, 78); });
                return first + "; " + shownThen + "; flag " + flagThen + "; " + kept + "; " + again + "; " +
                       next;
            });
        EXPECT_EQ(said, std::string("DBIERR_READERR naming the folder; none; flag ") +
                            (c.flagLeft ? "1" : "0") + "; " + (c.how == Write::Single ? "kept" : "lost") +
                            "; stored; stored");
        for (const long long n : {77, 78})
            EXPECT_EQ(rowsAtTheNames(data, n), c.how == Write::Single ? "register" : "register moves") << n;
        EXPECT_EQ(flagOf(data / kTable), 0);
    }
}

// Another program renames a copy of the register's memo file over its name while this copy holds the
// table; the data file stays. The memo file open here is no longer the one at the name, so a save that
// writes a memo is refused with nothing stored in either file at the names: a block added to the old
// memo file would be named by a row of the data file, past the end of the memo file at the name. Once
// refused, the cursors read the files at the names, and the same save made again goes in whole.
TEST(MovedAway, AMemoFileAnotherProgramReplacedTakesNoMemoWrite) {
    for (const Save& save : saves()) {
        const std::string what = save.what;
        if (what != "append with a memo" && what != "memo edit") continue;
        SCOPED_TRACE(what);
        TempDir expected;
        fillTable(expected.path());
        {
            Database db(expected.path());
            Table t(db, kTable, tags());
            t.open();
            save.run(t);
        }
        TempDir dir;
        fillTable(dir.path());
        Database db(dir.path());
        Table t(db, kTable, tags());
        t.open();
        const fs::path memo = dir.path() / "Hardver.dbt", copy = dir.path() / "Hardver.dbt.masolat";
        fs::copy_file(memo, copy);
        fs::rename(copy, memo);
        const std::string dataBefore = bytesOf(dir.path() / kTable), memoBefore = bytesOf(memo);

        EXPECT_EQ(outcome([&] { save.run(t); }), "DBIERR_TABLEMOVED");
        EXPECT_EQ(bytesOf(dir.path() / kTable), dataBefore) << "nothing stored";
        EXPECT_EQ(bytesOf(memo), memoBefore) << "nothing stored";

        // An append keeps its typed row; an edit is given up, and made again.
        EXPECT_EQ(outcome([&] {
                      if (t.state() == State::Insert)
                          t.post();
                      else
                          save.run(t);
                  }),
                  "stored");
        EXPECT_EQ(rowsIn(dir.path()), rowsIn(expected.path()));
    }
}

namespace {

// What stops a unit's commit, and the reading again of the tables it gave up, in the test below.
enum class Cut { SearchRight, TooManyFiles, DiskFails };

// What the reading of a table's header fails with while such a disk is in place (the seam takes a
// plain function).
int readRefusal = 0;

// The rows of the register the cursor `h` shows, and each one's memo, "SORSZ=memo" in record order.
std::string shownWithMemos(Table& h) {
    std::string shown;
    for (h.first(); !h.eof(); h.next())
        shown += h.asString("SORSZ") + "=" + h.memo("LEIRAS").substr(0, 20) + ";";
    return shown;
}

// The memo of row `n` of the register as a fresh open reads it; "none" where there is no such row.
std::string memoAtTheName(const fs::path& data, long long n) {
    Database db(data, /*readOnly=*/true);
    Table h(db, kTable, tags());
    h.open();
    for (h.first(); !h.eof(); h.next())
        if (h.asInt("SORSZ") == n) return h.memo("LEIRAS");
    return "none";
}

// A table opened while the data folder lets the group pass no more (its search right taken, 2764,
// though it may still be listed) cannot be opened, nor can any other file there: the refusal is the
// folder's, as one the engine cannot reach, with the errno met, never the file's. A file that only
// its owner may read, in a folder the group may pass, stays the file's.
TEST(UnreachableFolder, AnOpenThatTheFolderStopsIsTheFoldersRefusal) {
    KELVARO_SKIP_UNLESS_ROOT("to take on other accounts");
    struct Case {
        const char* what;
        mode_t folderMode, tableMode;
        const char* said;
    } const cases[] = {
        {"the folder's search right taken", 02764, 0664, "folder EACCES"},
        {"the table closed to the group", 02775, 0600, "file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir top;
        const fs::path data = sharedUnitFolder(top.path(), kGroup);
        ASSERT_EQ(::chmod((data / kTable).c_str(), c.tableMode), 0);
        ASSERT_EQ(::chmod(data.c_str(), c.folderMode), 0);
        const std::string said = testsupport::asAccount(kFirst, [&]() -> std::string {
            try {
                Database db(data);
                Table t(db, kTable, tags());
                t.open();
                return "opened";
            } catch (const Error& e) {
                if (e.code() != ErrorCode::ReadErr) return e.what();
                if (!e.unreachableFolder()) return e.path() == (data / kTable).string() ? "file" : e.what();
                return e.path() == data.string() && e.systemError() == EACCES ? "folder EACCES" : e.what();
            }
        });
        EXPECT_EQ(said, c.said);
    }
}

} // namespace

// The second account's unit over the register (a table with a memo file) and the moves meets a folder
// it cannot reach at its commit, and its tables are read again as it is given up: the data folder's
// search right taken from the group for a moment (2764), the process out of descriptors, a disk that
// fails (EIO) or a network file system's stale handle (ESTALE) refusing both the journal and the
// reading again. The user reads the commit's own error, never a memo file called missing; nothing of
// the unit is stored or shown. Once the folder is reachable again (a descriptor free, the disk
// answering), the same open tables read their memos and take the next unit and the next save.
TEST(UnreachableFolder, AUnitsCommitKeepsItsOwnErrorAndTheTablesItGaveUpStillWork) {
    KELVARO_SKIP_UNLESS_ROOT("to take on other accounts");
    struct Case {
        const char* what;
        Cut cut;
        int err;
        const char* refusal; // the commit's own error, as the engine names it
    };
    // A folder the account cannot enter is a missing right to make the journal in it, or (told as
    // the engine knows it) a folder that cannot be reached: either is the commit's own.
    const Case cases[] = {
        {"the folder's search right taken for a moment", Cut::SearchRight, EACCES,
         "DBIERR_READONLYDIR DBIERR_READERR"},
        {"too many open files", Cut::TooManyFiles, EMFILE, "DBIERR_WRITEERR"},
        {"a disk that fails", Cut::DiskFails, EIO, "DBIERR_WRITEERR"},
        {"a stale network handle", Cut::DiskFails, ESTALE, "DBIERR_WRITEERR"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir top;
        const fs::path data = sharedUnitFolder(top.path(), kGroup);
        bool reachable = true;
        const std::string said = secondWith(
            [&] {
                if (c.cut == Cut::SearchRight) flipSearchRight(data, reachable);
            },
            [&](const std::function<void()>& pause) {
                BothTables t(data);
                const std::string before = shownWithMemos(t.h);
                testsupport::RefusingMakes disk(c.err);
                struct rlimit files {};
                ::getrlimit(RLIMIT_NOFILE, &files);
                auto cut = [&] {
                    pause();
                    if (c.cut == Cut::TooManyFiles) {
                        // A sanitizer checks an object's type the first time through a pipe of its own:
                        // the engine's error is made and looked at once before the descriptors run out.
                        try {
                            raise(ErrorCode::WriteErr, "before the descriptors run out");
                        } catch (const Error& e) {
                            (void)e.name();
                        }
                        // Every descriptor below the limit taken: the lowest free one is the limit.
                        const int lowest = ::dup(0);
                        ::close(lowest);
                        struct rlimit none = files;
                        none.rlim_cur = static_cast<rlim_t>(lowest);
                        ::setrlimit(RLIMIT_NOFILE, &none);
                    }
                    if (c.cut == Cut::DiskFails) {
                        readRefusal = c.err;
                        dbase::file_writes::setLayer(&disk);
                        fault::headerReadFails = [](const fs::path&) { return readRefusal; };
                    }
                };
                std::string first = "stored";
                try {
                    // The descriptors given back before the refusal is looked at: a sanitizer's check
                    // of the error object opens files of its own.
                    struct GiveBack {
                        const struct rlimit& files;
                        ~GiveBack() { ::setrlimit(RLIMIT_NOFILE, &files); }
                    } giveBack{files};
                    unitOf(t, 81, "B jegyzete 81", cut);
                } catch (const Error& e) {
                    first = e.name();
                }
                dbase::file_writes::setLayer(nullptr);
                fault::headerReadFails = nullptr;
                pause(); // the folder reachable again
                const std::string shown = outcome([&] {
                    if (shownWithMemos(t.h) != before) throw std::runtime_error("shown otherwise");
                });
                const std::string next = outcome([&] { unitOf(t, 82, "B jegyzete 82"); });
                const std::string save = outcome([&] { addRow(t.h, 83, "B sora 83", "B jegyzete 83"); });
                const std::string memo = outcome([&] {
                    t.h.first();
                    if (t.h.memo("LEIRAS") != "első leírás") throw std::runtime_error("another memo");
                });
                return first + "; shown " + shown + "; next unit " + next + "; save " + save + "; memo " +
                       memo;
            });
        const std::string first = said.substr(0, said.find(';'));
        EXPECT_NE((" " + std::string(c.refusal) + " ").find(" " + first + " "), std::string::npos) << said;
        EXPECT_EQ(said.substr(said.find(';')), "; shown stored; next unit stored; save stored; memo stored");
        EXPECT_EQ(rowsAtTheNames(data, 81), "none");
        EXPECT_EQ(rowsAtTheNames(data, 82), "register moves");
        EXPECT_EQ(rowsAtTheNames(data, 83), "register");
        EXPECT_EQ(memoAtTheName(data, 82), "B jegyzete 82");
        EXPECT_EQ(memoAtTheName(data, 83), "B jegyzete 83");
    }
}

// Called by the engine as a staging folder it made is about to take its lock (a pack's, in a child).
std::function<void()> atStaging;

// What the engine makes or flags in the data folder (a unit's journal, a pack's staging folder, the
// table a pack flags before its renames) while the folder lets the group pass no more for a moment
// (2764: its write right kept, as the account's right to write the tables) is refused as the folder
// out of reach, with the errno met. A folder the group may not write (2755), or a table it may not
// write, is refused as a missing right.
TEST(UnreachableFolder, WhatTheEngineCannotMakeOrFlagThereIsTheFoldersRefusal) {
    KELVARO_SKIP_UNLESS_ROOT("to take on other accounts");
    enum class Step { Unit, Pack, PackPastItsStaging };
    struct Case {
        const char* what;
        Step step;
        mode_t folderMode, tableMode;
        const char* said;
    } const cases[] = {
        {"a unit's journal, the search right taken", Step::Unit, 02764, 0664, "folder EACCES"},
        {"a unit's journal, the write right taken", Step::Unit, 02755, 0664, "DBIERR_READONLYDIR"},
        {"a pack's staging folder, the search right taken", Step::Pack, 02764, 0664, "folder EACCES"},
        {"a pack's staging folder, the write right taken", Step::Pack, 02755, 0664, "DBIERR_READONLYDIR"},
        {"a pack's table to flag, the search right taken", Step::PackPastItsStaging, 02764, 0664, "folder EACCES"},
        {"a pack of a table the group may not write", Step::Pack, 02775, 0644, "DBIERR_TABLEREADONLY"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir top;
        const fs::path data = sharedUnitFolder(top.path(), kGroup);
        ASSERT_EQ(::chmod((data / kTable).c_str(), c.tableMode), 0);
        const std::string said = secondWith(
            [&] { ASSERT_EQ(::chmod(data.c_str(), c.folderMode), 0); },
            [&](const std::function<void()>& pause) -> std::string {
                try {
                    if (c.step == Step::Unit) {
                        BothTables t(data);
                        unitOf(t, 81, {}, pause);
                        return "stored";
                    }
                    Database db(data);
                    Table t(db, kTable, tags());
                    t.setExclusive(true);
                    t.open();
                    if (c.step == Step::Pack) {
                        pause();
                    } else {
                        atStaging = pause;
                        staging_hooks::beforeLocking = [](const fs::path&) {
                            if (atStaging) std::exchange(atStaging, nullptr)();
                        };
                    }
                    t.pack();
                    return "stored";
                } catch (const Error& e) {
                    if (e.unreachableFolder() && e.path() == data.string() && e.systemError() == EACCES)
                        return "folder EACCES";
                    return e.name();
                }
            });
        ASSERT_EQ(::chmod(data.c_str(), 02775), 0);
        EXPECT_EQ(said, c.said);
    }
}

// The first account owns the data folder and the engine's folder in it (its copy made them). Its
// engine takes the commit lock while the data folder's search right is taken from the group for a
// moment (2764): as its start finishes its cut pack, or as it runs a unit. The engine's folder keeps
// the rights the data folder gives when whole: once the folder is 2775 again, the second account's
// fresh open runs a unit, which goes in.
TEST(UnreachableFolder, ARightTheFolderLackedForAMomentStaysWithTheEnginesFolder) {
    KELVARO_SKIP_UNLESS_ROOT("to take on other accounts");
    for (const bool startFinishesAPack : {true, false}) {
        SCOPED_TRACE(startFinishesAPack ? "its start finishes a cut pack" : "it runs a unit");
        Fixture f;
        const fs::path index = f.data / ".kelvaro-index";
        ASSERT_EQ(::chown(f.data.c_str(), kFirst.uid, kGroup), 0);
        ASSERT_EQ(::chown(index.c_str(), kFirst.uid, kGroup), 0);
        ASSERT_EQ(::chmod(f.data.c_str(), 02775), 0); // chown took the set-group-ID bit
        ASSERT_EQ(::chmod(index.c_str(), 02775), 0);
        if (startFinishesAPack) cutAsFirst(Operation::Pack, f.data, f.backup.path());
        ASSERT_EQ(::chmod(f.data.c_str(), 02764), 0);
        if (startFinishesAPack) {
            startAsFirst(f.data, false);
        } else {
            ASSERT_EQ(testsupport::asAccount(kFirst,
                                             [&] {
                                                 Database db(f.data);
                                                 UnitOfWork unit(db);
                                                 unit.commit();
                                                 return std::string("committed");
                                             }),
                      "committed");
        }
        ASSERT_EQ(::chmod(f.data.c_str(), 02775), 0);

        struct stat st {};
        ASSERT_EQ(::lstat(index.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 02775u);
        const std::string said = testsupport::asAccount(kSecond, [&] {
            BothTables t(f.data);
            return outcome([&] { saveOf(Write::Unit, t, 85); });
        });
        EXPECT_EQ(said, "stored");
        EXPECT_EQ(rowsAtTheNames(f.data, 85), "register moves");
    }
}
