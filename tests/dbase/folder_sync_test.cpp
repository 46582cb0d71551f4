// A data folder whose file system cannot sync folders: every folder sync fails with EINVAL there, and
// counts as made (the names are as durable as that file system makes them); the log says so once,
// naming the folder; a finished unit's journal is spoiled before it goes. Any other failure of a
// folder sync (EIO) stays a failure.
#include "dbase/database.h"
#include "dbase/error.h"
#include "dbase/file_writes.h"
#include "dbase/journal.h"
#include "dbase/table.h"
#include "tests/dbase/cut_saves.h"
#include "tests/dbase/save_cases.h"
#include "tests/support/error_output.h"
#include "tests/support/faults.h"
#include "tests/support/needs_root.h"
#include "tests/support/other_account.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <iterator>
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

using testsupport::ErrorOutput;
using testsupport::TempDir;
using testsupport::timesIn;

// A save, a unit, a pack, an emptying and a new table, each on a fresh copy of the register, while
// every folder sync fails with EINVAL (done, with no warning; the log says once that the folder's file
// system cannot sync folders) or with EIO (a single save is done, as it syncs no folder; the others are
// refused, their table as before).
TEST(FolderSync, AFileSystemThatCannotSyncFoldersCountsTheSyncAsMadeAnyOtherFailureRefuses) {
    TempDir original;
    fillTable(original.path());
    const std::vector<std::string> before = rowsIn(original.path());
    struct Operation {
        const char* what;
        bool syncsFolder;
        std::function<void(Database&, Table&)> run;
    };
    const Operation operations[] = {
        {"a save", false, [](Database&, Table& t) { addRow(t, 5, "Ötödik"); }},
        {"a unit", true,
         [](Database& db, Table& t) {
             UnitOfWork unit(db);
             addRow(t, 5, "Ötödik");
             if (const std::optional<Error> warning = unit.commit()) throw *warning;
         }},
        {"a pack", true, [](Database&, Table& t) { t.pack(); }},
        {"an emptying", true, [](Database&, Table& t) { t.emptyTable(); }},
        {"a new table", true,
         [](Database& db, Table&) { db.createTable("Uj.dbf", {{"NEV", 'C', 10, 0}, {"MEGJ", 'M', 10, 0}}); }},
    };
    for (const int err : {EINVAL, EIO})
        for (const Operation& op : operations) {
            SCOPED_TRACE(std::string(op.what) + (err == EINVAL ? ", EINVAL" : ", EIO"));
            file_writes::forgetNoFolderSyncNote(); // each case as a start of its own
            TempDir here;
            copyFolder(original.path(), here.path());
            const std::string bytes = bytesOf(here.path() / kTable);
            ErrorOutput log;
            testsupport::FailingFolderSyncs layer(err);
            bool done = false;
            std::string why;
            {
                Database db(here.path());
                Table t(db, kTable, tags());
                t.setExclusive(true);
                t.open();
                file_writes::setLayer(&layer);
                try {
                    op.run(db, t);
                    done = true;
                } catch (const Error& e) {
                    why = e.what();
                    if (t.state() != State::Browse) t.cancel();
                }
                file_writes::setLayer(nullptr);
            }
            const bool refused = err == EIO && op.syncsFolder;
            EXPECT_EQ(done, !refused) << why;
            EXPECT_EQ(layer.tried > 0, op.syncsFolder) << "the operation's folder syncs";
            EXPECT_TRUE(journalsIn(here.path()).empty());
            if (refused) {
                EXPECT_NE(why.find("cannot be synced"), std::string::npos) << why;
                EXPECT_EQ(bytesOf(here.path() / kTable), bytes);
                EXPECT_FALSE(fs::exists(here.path() / "Uj.dbf"));
            } else if (std::string(op.what) == "a new table") {
                Database db(here.path());
                Table made(db, "Uj.dbf");
                made.open();
                EXPECT_EQ(made.recordCount(), 0u);
            } else {
                std::vector<std::string> want = before;
                if (std::string(op.what) == "an emptying") want.clear();
                if (std::string(op.what) == "a pack")
                    std::erase_if(want, [](const std::string& row) { return row[0] == '*'; });
                if (op.syncsFolder == false || std::string(op.what) == "a unit")
                    want.push_back(" 5|Ötödik|" + tipOf(5) + "|" + ertOf(5) + "|");
                EXPECT_EQ(rowsIn(here.path()), want);
            }
            const std::string said = here.path().string() + ": the folder's file system cannot sync folders";
            EXPECT_EQ(timesIn(log.text(), said), err == EINVAL && op.syncsFolder ? 1u : 0u) << log.text();
            if (HasFailure()) return;
        }
}

// The log's note names the data folder, once, whatever other folder on such a file system is synced
// first: a backup archive's folder, synced before and after a unit, is not named and does not use up
// the note.
TEST(FolderSync, TheLogNamesTheDataFolderThoughABackupFolderIsSyncedFirst) {
    file_writes::forgetNoFolderSyncNote();
    TempDir data, backup;
    fillTable(data.path());
    ErrorOutput log;
    testsupport::FailingFolderSyncs layer(EINVAL);
    file_writes::setLayer(&layer);
    const int before = syncDirectory(backup.path());
    {
        Database db(data.path());
        Table t(db, kTable, tags());
        t.open();
        UnitOfWork unit(db);
        addRow(t, 5, "Ötödik");
        EXPECT_FALSE(unit.commit());
    }
    const int after = syncDirectory(backup.path());
    file_writes::setLayer(nullptr);
    EXPECT_EQ(before, 0);
    EXPECT_EQ(after, 0);
    EXPECT_EQ(timesIn(log.text(), data.path().string() + ": the folder's file system cannot sync folders"), 1u)
        << log.text();
    EXPECT_EQ(log.text().find(backup.path().string()), std::string::npos) << log.text();
}

// What the journal of a dead copy's unit holds once a copy finished the unit at its open of the register
// in `dir` while folder syncs fail with `err` (0: they work): read through a descriptor held on the
// journal file from before, as a power cut that lost its removal would bring it back. "gone" where
// no file is left at its name, then the rows and what the file holds.
std::string journalLeft(const fs::path& dir, int err) {
    if (!diedWithRowFiveJournalled(dir)) return "the copy did not die";
    const std::vector<std::string> journals = journalsIn(dir);
    if (journals.size() != 1) return std::to_string(journals.size()) + " journals";
    const int held = ::open((dir / journals[0]).c_str(), O_RDONLY | O_CLOEXEC);
    if (held < 0) return "the journal cannot be read";
    testsupport::FailingFolderSyncs layer(err);
    if (err) file_writes::setLayer(&layer);
    std::string rows;
    try {
        Database db(dir);
        Table t(db, kTable, tags());
        t.open();
        rows = std::to_string(t.recordCount()) + " rows";
    } catch (const Error& e) {
        rows = std::string("error: ") + e.what();
    }
    file_writes::setLayer(nullptr);
    char magic[8] = {};
    const ssize_t got = ::pread(held, magic, sizeof magic, 0);
    ::close(held);
    const std::string holds = got != 8                              ? "emptied"
                              : std::string(magic, 8) == "KVJNL001" ? "whole"
                                                                    : "its magic spoiled";
    return std::string(journalsIn(dir).empty() ? "gone" : "left") + ", " + rows + ", the file " + holds;
}

// Where folders cannot be synced (EINVAL), a copy that finishes a dead copy's unit spoils the unit's
// journal before its name goes, as it does its own: a journal a power cut brings back is then torn, and
// no open replays the unit over the saves made after it. That is so where the journal's owner finishes
// it through a journal made with no write bit, as an ordinary account (its own descriptor given the
// bit). Where folders sync, the removal is durable and the journal is only removed (nothing added).
TEST(FolderSync, AFinishedUnitsJournalIsSpoiledBeforeItGoesWhereFoldersCannotBeSynced) {
    struct Case {
        const char* what;
        int err;
        bool ordinary;
        const char* left;
    };
    const Case cases[] = {
        {"folders sync", 0, false, "gone, 4 rows, the file whole"},
        {"EINVAL", EINVAL, false, "gone, 4 rows, the file emptied"},
        {"EINVAL, an ordinary account's own journal", EINVAL, true, "gone, 4 rows, the file emptied"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir top;
        if (!c.ordinary) {
            fillTable(top.path());
            EXPECT_EQ(journalLeft(top.path(), c.err), c.left);
            continue;
        }
        KELVARO_SKIP_UNLESS_ROOT("to take on other accounts");
        const fs::path data = sharedUnitFolder(top.path(), 4243);
        const testsupport::Account member{65534, 65534, {4243}, 022};
        EXPECT_EQ(testsupport::asAccount(member, [&] { return journalLeft(data, c.err); }), c.left);
    }
}

// What the engine does to journal files (known by their device and inode, whatever descriptor): each
// journal's calls in order, "cut" (a truncation), "write FROM-TO" (writes in a row, merged) and
// "sync of N bytes" (its size then).
class JournalCalls : public testsupport::SystemCalls {
public:
    int make(int dirFd, const char* name, int flags, mode_t mode) override {
        const int fd = SystemCalls::make(dirFd, name, flags, mode);
        if (fd >= 0 && Journal::isJournalName(name)) {
            // The identity of a journal removed before may be given to this one.
            const auto id = idOf(fd);
            std::replace(made_.begin(), made_.end(), id, std::pair<dev_t, ino_t>{});
            made_.push_back(id);
            calls.emplace_back();
        }
        return fd;
    }
    ssize_t write(int fd, const void* data, std::size_t len, off_t offset) override {
        if (std::vector<std::string>* c = of(fd)) {
            const std::string from = "write " + std::to_string(offset) + "-";
            if (!c->empty() && c->back().rfind("write ", 0) == 0 &&
                c->back().substr(c->back().find('-') + 1) == std::to_string(offset))
                c->back() = c->back().substr(0, c->back().find('-') + 1) + std::to_string(offset + off_t(len));
            else
                c->push_back(from + std::to_string(offset + off_t(len)));
        }
        return SystemCalls::write(fd, data, len, offset);
    }
    int truncate(int fd, off_t length) override {
        if (std::vector<std::string>* c = of(fd)) c->push_back("cut");
        return SystemCalls::truncate(fd, length);
    }
    int sync(int fd) override {
        struct stat st {};
        if (std::vector<std::string>* c = of(fd); c && ::fstat(fd, &st) == 0)
            c->push_back("sync of " + std::to_string(st.st_size) + " bytes");
        return SystemCalls::sync(fd);
    }
    // Every journal's calls; any call on a journal this layer did not see made, under "other".
    std::vector<std::vector<std::string>> calls;
    std::vector<std::string> other;

private:
    static std::pair<dev_t, ino_t> idOf(int fd) {
        struct stat st {};
        (void)::fstat(fd, &st);
        return {st.st_dev, st.st_ino};
    }
    std::vector<std::string>* of(int fd) {
        const auto it = std::find(made_.begin(), made_.end(), idOf(fd));
        if (it != made_.end()) return &calls[std::size_t(it - made_.begin())];
        char name[64];
        const std::string link = "/proc/self/fd/" + std::to_string(fd);
        const ssize_t n = ::readlink(link.c_str(), name, sizeof name - 1);
        return n > 0 && Journal::isJournalName(fs::path(std::string(name, std::size_t(n))).filename().string())
                   ? &other
                   : nullptr;
    }
    std::vector<std::pair<dev_t, ino_t>> made_;
};

// Where folders sync, a journal is written once and synced once, and nothing more: no unit's, no
// operation's of renames, and no dead copy's that an open finishes is cut or spoiled before it goes
// (its removal is durable there; spoiling it would cost a write, a cut and a sync every unit).
TEST(FolderSync, NoJournalIsWrittenCutOrSpoiledBeyondWhatItsUnitNeedsWhereFoldersSync) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> run;
        std::size_t journals; // made by this process
    };
    auto unit = [](const fs::path& dir) {
        Database db(dir);
        Table t(db, kTable, tags());
        t.open();
        for (const int n : {5, 6}) {
            UnitOfWork unit(db);
            addRow(t, n, "Egység", longText('e'));
            if (const std::optional<Error> warning = unit.commit()) throw *warning;
        }
    };
    auto pack = [](const fs::path& dir) {
        Database db(dir);
        Table t(db, kTable, tags());
        t.setExclusive(true);
        t.open();
        t.pack();
    };
    auto finish = [](const fs::path& dir) {
        Database db(dir);
        Table t(db, kTable, tags());
        t.open();
    };
    const Case cases[] = {
        {"two units", unit, 2},
        {"a pack", pack, 1},
        {"a dead copy's unit finished at an open", finish, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir here;
        fillTable(here.path());
        if (c.journals == 0) {
            ASSERT_TRUE(diedWithRowFiveJournalled(here.path()));
        }
        JournalCalls layer;
        file_writes::setLayer(&layer);
        c.run(here.path());
        file_writes::setLayer(nullptr);
        EXPECT_TRUE(journalsIn(here.path()).empty());
        EXPECT_EQ(layer.other, std::vector<std::string>{}) << "calls on a journal made by another process";
        ASSERT_EQ(layer.calls.size(), c.journals);
        for (const std::vector<std::string>& calls : layer.calls) {
            ASSERT_EQ(calls.size(), 3u) << testing::PrintToString(calls);
            const std::string size = calls[1].substr(calls[1].find('-') + 1);
            EXPECT_EQ(calls, (std::vector<std::string>{"cut", "write 0-" + size, "sync of " + size + " bytes"}));
        }
    }
}

// Where folders cannot be synced, another account's journal, which this account may only read, is
// finished and removed as it is (only its owner may write it): the unit is in the table, the journal's
// name is gone, the file untouched, and this account's save goes in.
TEST(FolderSync, AnotherAccountsUnitIsFinishedAndItsJournalRemovedAsItIsWhereFoldersCannotBeSynced) {
    KELVARO_SKIP_UNLESS_ROOT("to take on other accounts");
    const testsupport::Account owner{65534, 65534, {4243}, 022}, colleague{33, 33, {4243}, 022};
    TempDir top;
    const fs::path data = sharedUnitFolder(top.path(), 4243);
    ASSERT_EQ(testsupport::asAccount(owner, [&] { return std::to_string(diedWithRowFiveJournalled(data)); }), "1");
    const std::vector<std::string> journals = journalsIn(data);
    ASSERT_EQ(journals.size(), 1u);
    const std::string bytes = bytesOf(data / journals[0]);
    const int held = ::open((data / journals[0]).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    EXPECT_EQ(testsupport::asAccount(colleague,
                                     [&] {
                                         testsupport::FailingFolderSyncs layer(EINVAL);
                                         file_writes::setLayer(&layer);
                                         Database db(data);
                                         Table t(db, kTable, tags());
                                         t.open();
                                         const std::string rows = std::to_string(t.recordCount()) + " rows";
                                         addRow(t, 6, "Hatodik");
                                         file_writes::setLayer(nullptr);
                                         return rows + ", saved";
                                     }),
              "4 rows, saved");
    EXPECT_TRUE(journalsIn(data).empty());
    std::string now(bytes.size() + 1, '\0');
    now.resize(std::size_t(std::max<ssize_t>(0, ::pread(held, now.data(), now.size(), 0))));
    ::close(held);
    EXPECT_TRUE(now == bytes) << "the journal's file was changed";
    EXPECT_EQ(rowsIn(data).size(), 6u);
}

} // namespace

namespace {

// Every file's sync fails with EINVAL, folders' syncs work.
class FailingFileSyncs : public testsupport::SystemCalls {
public:
    int sync(int) override {
        ++tried;
        errno = EINVAL;
        return -1;
    }
    int tried = 0;
};

// Only a folder's sync that fails with EINVAL counts as made: a file's that fails so is a failure
// like any other (its bytes are not known to be on the disk). A single save and a unit are refused,
// the table as before, nothing written to the log; the next save once the syncs work is stored.
TEST(FolderSync, AFilesSyncFailingWithEINVALStaysAFailure) {
    TempDir original;
    fillTable(original.path());
    const std::vector<std::string> before = rowsIn(original.path());
    struct Operation {
        const char* what;
        std::function<void(Database&, Table&)> run;
    };
    const Operation operations[] = {
        {"a save", [](Database&, Table& t) { addRow(t, 5, "Ötödik"); }},
        {"a unit",
         [](Database& db, Table& t) {
             UnitOfWork unit(db);
             addRow(t, 5, "Ötödik");
             if (const std::optional<Error> warning = unit.commit()) throw *warning;
         }},
    };
    for (const Operation& op : operations) {
        SCOPED_TRACE(op.what);
        TempDir here;
        copyFolder(original.path(), here.path());
        ErrorOutput log;
        FailingFileSyncs layer;
        {
            Database db(here.path());
            Table t(db, kTable, tags());
            t.open();
            file_writes::setLayer(&layer);
            try {
                op.run(db, t);
                ADD_FAILURE() << "done though its sync failed";
            } catch (const Error& e) {
                EXPECT_EQ(e.code(), ErrorCode::WriteErr) << e.what();
                if (t.state() != State::Browse) t.cancel();
            }
            file_writes::setLayer(nullptr);
            EXPECT_GT(layer.tried, 0);
            EXPECT_EQ(rowsOf(t), before);
            addRow(t, 6, "Hatodik");
        }
        std::vector<std::string> want = before;
        want.push_back(" 6|Hatodik|" + tipOf(6) + "|" + ertOf(6) + "|");
        EXPECT_EQ(rowsIn(here.path()), want);
        EXPECT_TRUE(journalsIn(here.path()).empty());
        EXPECT_EQ(log.text().find("cannot sync"), std::string::npos) << log.text();
        if (HasFailure()) return;
    }
}

} // namespace
