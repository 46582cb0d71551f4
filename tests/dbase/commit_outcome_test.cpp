// What a unit of work's commit says when a step of it fails. Before the journal and its name are on
// the disk the unit failed: it raises and nothing of it is left. From there it stands (a replay
// would only finish it again): a table not written or synced, a journal not removed, a folder sync
// after the removal that fails, each gives a warning, never a failed save, and is finished before
// the next write to its tables; a user who believed the warning and saved nothing again finds the
// row there once.
#include "dbase/database.h"
#include "dbase/error.h"
#include "dbase/file_writes.h"
#include "dbase/journal.h"
#include "dbase/layout.h"
#include "dbase/table.h"
#include "tests/dbase/cut_saves.h"
#include "tests/dbase/save_cases.h"
#include "tests/support/failing_step.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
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

using testsupport::CommitStep;
using testsupport::FailingStep;
using Step = CommitStep;

class CommitOutcome : public ::testing::Test {
protected:
    void SetUp() override {
        fillTable(dir.path());
        before = rowsIn(dir.path());
    }
    void TearDown() override {
        file_writes::setLayer(nullptr);
        setCommitNotice(nullptr);
    }
    std::vector<std::string> with(std::initializer_list<std::pair<long long, const char*>> added) const {
        std::vector<std::string> rows = before;
        // Appended piece by piece: GCC 12 at -O3 takes `" " + std::string&&` for an overlapping
        // copy (-Wrestrict), a false alarm.
        for (const auto& [n, name] : added) {
            std::string row = " ";
            for (const std::string& part : {std::to_string(n), std::string(name), tipOf(n), ertOf(n)})
                row.append(part).append("|");
            rows.push_back(row);
        }
        return rows;
    }
    // A unit adding row 5, committed while `layer` makes its step fail: the commit's warning
    // ("warned"), or what it raised ("raised"); each a WriteErr.
    struct Outcome {
        std::string how;
        std::optional<Error> error;
    };
    static Outcome commitFive(Database& db, Table& t, FailingStep& layer) {
        file_writes::setLayer(&layer);
        Outcome out;
        try {
            UnitOfWork unit(db);
            addRow(t, 5, "Ötödik");
            out.error = unit.commit();
            out.how = out.error ? "warned" : "stored";
        } catch (const Error& e) {
            out.how = "raised";
            out.error = e;
        }
        if (out.error) {
            EXPECT_EQ(out.error->code(), ErrorCode::WriteErr) << out.error->what();
        }
        return out;
    }
    // The warnings the commit notice was told, from noteWarnings() on.
    static std::vector<std::string>& told() {
        static std::vector<std::string> t;
        return t;
    }
    static void noteWarnings() {
        told().clear();
        setCommitNotice([](const Error& warning, Stored) { told().push_back(warning.what()); });
    }
    // This copy's unit adding row 5 whose last folder sync failed (warned), and every folder sync
    // failing from then on: this copy owes the folder a sync.
    static void oweAFolderSync(Database& db, Table& t, FailingStep& layer) {
        layer.fail = Step::LastFolderSync;
        ASSERT_EQ(commitFive(db, t, layer).how, "warned");
        layer.fail.reset();
        layer.folders = true;
    }
    static bool flagged(const fs::path& folder) {
        return bytesOf(folder / kTable).at(layout::UnfinishedFlagAt) != 0;
    }

    TempDir dir;
    std::vector<std::string> before;
};

// A step that fails once the journal is durable: the commit warns (naming the file or folder) and
// raises nothing, the row is there once, and the next write finishes what was left before it writes.
TEST_F(CommitOutcome, AFailureAfterTheJournalIsDurableIsAWarningNotAFailedSave) {
    for (const Step step : {Step::TableWrite, Step::TableSync, Step::JournalRemoval, Step::LastFolderSync}) {
        SCOPED_TRACE(testsupport::nameOf(step));
        TempDir here;
        copyFolder(dir.path(), here.path());
        Database db(here.path());
        Table t(db, kTable, tags());
        t.open();
        FailingStep layer;
        layer.fail = step;
        const Outcome outcome = commitFive(db, t, layer);
        EXPECT_TRUE(layer.failed);
        ASSERT_EQ(outcome.how, "warned") << "the stored unit was reported as failed: "
                                         << (outcome.error ? outcome.error->what() : "");
        const Error& warning = *outcome.error;
        const std::string named = step == Step::LastFolderSync    ? here.path().string() + ":"
                                  : step == Step::JournalRemoval ? ".jnl"
                                                                 : kTable;
        EXPECT_NE(std::string(warning.what()).find(named), std::string::npos) << warning.what();
        EXPECT_EQ(rowsOf(t), with({{5, "Ötödik"}}));
        EXPECT_TRUE(flagged(here.path())) << "the table is guarded until what was left is finished";

        // The disk works again. The next write first finishes what the commit left: the journal
        // replayed and removed, or the folder synced before any byte of the table is written.
        layer.fail.reset();
        layer.seen.clear();
        struct stat st {};
        ASSERT_EQ(::stat((here.path() / kTable).c_str(), &st), 0);
        addRow(t, 6, "Hatodik");
        if (step == Step::LastFolderSync) {
            const auto at = [&](const std::string& event) {
                return std::find(layer.seen.begin(), layer.seen.end(), event) - layer.seen.begin();
            };
            EXPECT_LT(at("folder"), at("write " + std::to_string(st.st_ino))) << ::testing::PrintToString(layer.seen);
        }
        file_writes::setLayer(nullptr);
        EXPECT_TRUE(journalsIn(here.path()).empty());
        EXPECT_FALSE(flagged(here.path()));
        EXPECT_EQ(rowsIn(here.path()), with({{5, "Ötödik"}, {6, "Hatodik"}}));
    }
}

// A step that fails before the journal and its name are durable: the unit failed, and nothing of it
// is left (no journal, the table's bytes as before, no flag); the next save goes through.
TEST_F(CommitOutcome, AFailureBeforeTheJournalIsDurableFailsAndLeavesNothing) {
    for (const Step step : {Step::JournalWrite, Step::JournalSync, Step::JournalFolderSync}) {
        SCOPED_TRACE(testsupport::nameOf(step));
        TempDir here;
        copyFolder(dir.path(), here.path());
        const std::string bytes = bytesOf(here.path() / kTable);
        {
            Database db(here.path());
            Table t(db, kTable, tags());
            t.open();
            FailingStep layer;
            layer.fail = step;
            EXPECT_EQ(commitFive(db, t, layer).how, "raised");
            EXPECT_TRUE(layer.failed);
            file_writes::setLayer(nullptr);
            EXPECT_TRUE(journalsIn(here.path()).empty());
            EXPECT_EQ(bytesOf(here.path() / kTable), bytes);
            EXPECT_EQ(rowsOf(t), before);
            addRow(t, 6, "Hatodik");
        }
        EXPECT_FALSE(flagged(here.path()));
        EXPECT_EQ(rowsIn(here.path()), with({{6, "Hatodik"}}));
    }
}

// While the folder still cannot be synced after a unit's journal was removed, a write to its tables
// is refused by name and writes nothing, in this process and in another copy (which meets the flag);
// once the folder syncs, both write again. The program is told of the warning once, after the unit
// let the folder go.
TEST_F(CommitOutcome, TheTablesStayGuardedUntilTheFolderSyncs) {
    noteWarnings();
    Database db(dir.path());
    Table t(db, kTable, tags());
    t.open();
    FailingStep layer;
    layer.fail = Step::LastFolderSync;
    const std::optional<Error> warning = commitFive(db, t, layer).error;
    ASSERT_TRUE(warning);
    EXPECT_EQ(told(), std::vector<std::string>{warning->what()});
    layer.fail.reset();
    layer.folders = true;
    const std::string bytes = bytesOf(dir.path() / kTable);
    for (const char* who : {"this copy", "another copy"}) {
        SCOPED_TRACE(who);
        try {
            if (std::string(who) == "this copy") {
                addRow(t, 6, "Hatodik");
            } else {
                Database other(dir.path());
                Table o(other, kTable, tags());
                o.open();
                addRow(o, 6, "Hatodik");
            }
            ADD_FAILURE() << "written before the folder was synced";
        } catch (const Error& e) {
            if (t.state() != State::Browse) t.cancel();
            EXPECT_EQ(e.code(), ErrorCode::WriteErr) << e.what();
            EXPECT_NE(std::string(e.what()).find(dir.path().string()), std::string::npos) << e.what();
        }
        EXPECT_EQ(bytesOf(dir.path() / kTable), bytes);
    }
    layer.folders = false;
    addRow(t, 6, "Hatodik");
    {
        Database other(dir.path());
        Table o(other, kTable, tags());
        o.open();
        addRow(o, 7, "Hetedik");
    }
    file_writes::setLayer(nullptr);
    EXPECT_EQ(told().size(), 1u);
    EXPECT_EQ(rowsIn(dir.path()), with({{5, "Ötödik"}, {6, "Hatodik"}, {7, "Hetedik"}}));
}

// A pack's or an emptying's renames, past the point where their journal is whole and durable: a
// step that fails there (a rename after the first, the folder sync after the renames, the
// journal's removal, the folder sync after it) is the operation's warning, told to the commit
// notice once; the operation is done and reported so (nothing raised), and what is left is
// finished before the next write, or, where no write comes, as the copy ends. So too where the
// second rename fails once, its retry (the pack's, at once) makes it, and every folder sync from the
// renames on keeps failing: every rename is made.
class ReplaceOutcome : public CommitOutcome {
protected:
    using After = testsupport::RenameStep;
    using FailingAfter = testsupport::FailingRenameStep;
    static const char* nameOf(After a) { return testsupport::nameOf(a); }
    void SetUp() override {
        CommitOutcome::SetUp();
        noteWarnings();
    }
};

TEST_F(ReplaceOutcome, AFailureAfterTheRenamesJournalIsDurableIsAWarningAndTheOperationIsDone) {
    struct Case {
        After step;
        bool foldersKeepFailing;
    };
    const Case cases[] = {{After::SecondRename, false},   {After::RenamesFolderSync, false},
                          {After::JournalRemoval, false}, {After::LastFolderSync, false},
                          {After::SecondRename, true}};
    for (const bool empty : {false, true})
        for (const auto& [step, foldersKeepFailing] : cases)
            for (const bool copyEnds : {false, true}) {
                SCOPED_TRACE(std::string(empty ? "emptying, " : "pack, ") + nameOf(step) +
                             (foldersKeepFailing ? " and every folder sync after it" : "") +
                             (copyEnds ? ", then the copy ends" : ", then a write"));
                told().clear();
                TempDir here;
                copyFolder(dir.path(), here.path());
                std::vector<std::string> done = before;
                std::erase_if(done, [empty](const std::string& row) { return empty || row[0] == '*'; });
                {
                    Database db(here.path());
                    Table t(db, kTable, tags());
                    t.setExclusive(true);
                    t.open();
                    FailingAfter layer;
                    layer.fail = step;
                    layer.foldersKeepFailing = foldersKeepFailing;
                    file_writes::setLayer(&layer);
                    try {
                        empty ? t.emptyTable() : t.pack();
                    } catch (const Error& e) {
                        ADD_FAILURE() << "reported as failed: " << e.what();
                    }
                    EXPECT_TRUE(layer.failed);
                    ASSERT_EQ(told().size(), 1u) << "the warning is told once";
                    EXPECT_NE(told()[0].find(step == After::SecondRename     ? kTable
                                             : step == After::JournalRemoval ? ".jnl"
                                                                             : here.path().string() + ":"),
                              std::string::npos)
                        << told()[0];
                    EXPECT_EQ(rowsOf(t), done);
                    // The disk works again.
                    layer.fail.reset();
                    layer.foldersKeepFailing = false;
                    if (!copyEnds) {
                        addRow(t, 6, "Hatodik");
                        done.push_back(with({{6, "Hatodik"}}).back());
                        EXPECT_TRUE(journalsIn(here.path()).empty());
                    }
                    file_writes::setLayer(nullptr);
                }
                // Nothing is left: another copy writes the table.
                EXPECT_TRUE(journalsIn(here.path()).empty());
                EXPECT_EQ(told().size(), 1u);
                EXPECT_EQ(rowsIn(here.path()), done);
                {
                    Database other(here.path());
                    Table o(other, kTable, tags());
                    o.open();
                    addRow(o, 7, "Hetedik");
                }
                done.push_back(with({{7, "Hetedik"}}).back());
                EXPECT_EQ(rowsIn(here.path()), done);
                if (HasFailure()) return;
            }
}

// While the folder cannot be synced after a unit's journal was removed, reads never try it: this
// copy's cursors and opens show the stored rows and make no folder sync; another copy starts and its
// opens try it once, then read the table as it is; the sync is tried once at a write (which it
// refuses), and the warning was told once. So too beside a journal that names another table (a whole
// one a gone copy left, or a cut-off file at a journal's name), which is no business of a read of this
// table, and whose recovery at the other copy's start cannot sync the folder either.
TEST_F(CommitOutcome, ReadsNeverSyncTheFolderAWriteTriesItOnce) {
    const std::string besides[] = {"no other journal", "a gone copy's journal of another table",
                                   "a cut-off journal"};
    for (const std::string& beside : besides) {
        SCOPED_TRACE(beside);
        TempDir here;
        copyFolder(dir.path(), here.path());
        {
            Database made(here.path());
            made.createTable("Masik.dbf", {{"NEV", 'C', 10, 0}});
        }
        noteWarnings();
        Database db(here.path());
        Table t(db, kTable, tags());
        t.open();
        FailingStep layer;
        oweAFolderSync(db, t, layer);
        if (HasFatalFailure()) return;
        const fs::path journal = here.path() / "kelvaro-999999-0123456789abcdef.jnl";
        if (beside == besides[1]) {
            const std::string header = bytesOf(here.path() / "Masik.dbf").substr(0, 32);
            writeBytes(journal, journalBytes({{false, "Masik.dbf", "", 0, header}}));
            setFlag(here.path() / "Masik.dbf", true);
        } else if (beside == besides[2]) {
            writeBytes(journal, "KVJNL001 cut off here");
        }
        const auto syncs = [&layer] { return std::count(layer.seen.begin(), layer.seen.end(), "folder"); };
        const auto atCommit = syncs();
        for (int i = 0; i < 50; ++i) {
            t.first();
            EXPECT_EQ(rowsOf(t), with({{5, "Ötödik"}}));
            Table again(db, kTable, tags());
            again.open();
            again.last();
            EXPECT_EQ(again.asInt("SORSZ"), 5);
        }
        EXPECT_EQ(syncs(), atCommit) << "a read tried the folder sync";
        // Another copy starts, and its first open tries once to clear the flag; each reads the table
        // as it is.
        try {
            Database other(here.path());
            const auto started = syncs();
            for (int i = 0; i < 20; ++i) {
                Table o(other, kTable, tags());
                o.open();
                EXPECT_EQ(rowsOf(o), with({{5, "Ötödik"}}));
            }
            EXPECT_LE(syncs() - started, 1) << "the opens tried the folder sync again";
        } catch (const Error& e) {
            ADD_FAILURE() << "another copy could not start or open the table: " << e.what();
        }
        const auto beforeWrite = syncs();
        EXPECT_THROW(addRow(t, 6, "Hatodik"), Error);
        if (t.state() != State::Browse) t.cancel();
        EXPECT_LE(syncs() - beforeWrite, 2) << "a write tries it once";
        EXPECT_EQ(told().size(), 1u);
        // The disk works again: the next write goes through.
        layer.folders = false;
        addRow(t, 6, "Hatodik");
        file_writes::setLayer(nullptr);
        EXPECT_EQ(rowsIn(here.path()), with({{5, "Ötödik"}, {6, "Hatodik"}}));
        if (HasFailure()) return;
    }
}

// A gone copy's whole journal of this table that cannot be finished while the folder cannot be synced:
// the start and the opens go on, reading the table as the journal finishes it (its row shown); a write
// is refused while the folder cannot be synced, and once it can, the journal is finished first.
TEST_F(CommitOutcome, AnOpenReadsPastAJournalItCannotFinishForTheFolderSync) {
    ASSERT_TRUE(diedWithRowFiveJournalled(dir.path()));
    ASSERT_EQ(journalsIn(dir.path()).size(), 1u);
    FailingStep layer;
    layer.folders = true;
    file_writes::setLayer(&layer);
    try {
        Database db(dir.path());
        for (int i = 0; i < 3; ++i) {
            Table t(db, kTable, tags());
            t.open();
            EXPECT_EQ(rowsOf(t), with({{5, "Ötödik"}}));
        }
        Table t(db, kTable, tags());
        t.open();
        EXPECT_THROW(addRow(t, 6, "Hatodik"), Error);
        if (t.state() != State::Browse) t.cancel();
        EXPECT_EQ(journalsIn(dir.path()).size(), 1u);
        layer.folders = false;
        addRow(t, 6, "Hatodik");
        EXPECT_EQ(rowsOf(t), with({{5, "Ötödik"}, {6, "Hatodik"}}));
    } catch (const Error& e) {
        ADD_FAILURE() << "refused for a folder sync: " << e.what();
    }
    file_writes::setLayer(nullptr);
    EXPECT_TRUE(journalsIn(dir.path()).empty());
    EXPECT_EQ(rowsIn(dir.path()), with({{5, "Ötödik"}, {6, "Hatodik"}}));
}

// While this copy owes the folder a sync that failed, a read of a table whose flag a gone copy's journal
// of that table explains finishes nothing (settling begins with that sync): this copy's cursor shows
// the rows before that unit, whose header the gone copy had written, and tries no folder sync. Once the
// folder syncs, the next write finishes the journal first.
TEST_F(CommitOutcome, AReadWhileThisCopyOwesAFolderSyncFinishesNoJournal) {
    Database db(dir.path());
    Table t(db, kTable, tags());
    t.open();
    FailingStep layer;
    oweAFolderSync(db, t, layer);
    if (HasFatalFailure()) return;
    // The gone copy's unit renames row 1; it died once its header (the change counter raised) was written.
    const std::string table = bytesOf(dir.path() / kTable);
    const std::uint64_t headerLen = std::uint8_t(table[8]) | std::uint64_t(std::uint8_t(table[9])) << 8;
    const std::size_t recLen = std::uint8_t(table[10]) | std::size_t(std::uint8_t(table[11])) << 8;
    std::string record = table.substr(headerLen, recLen);
    record.replace(12, 10, "Atnevezett");
    std::string header = table.substr(0, 32);
    header[layout::UnfinishedFlagAt] = 1;
    ++header[16];
    writeBytes(dir.path() / "kelvaro-999999-0123456789abcdef.jnl",
               journalBytes({{false, kTable, "", headerLen, record}, {false, kTable, "", 0, header}}));
    {
        const int fd = ::open((dir.path() / kTable).c_str(), O_WRONLY);
        ASSERT_EQ(::pwrite(fd, header.data(), header.size(), 0), ssize_t(header.size()));
        ::close(fd);
    }
    const auto syncs = [&layer] { return std::count(layer.seen.begin(), layer.seen.end(), "folder"); };
    const auto atStart = syncs();
    for (int i = 0; i < 20; ++i) {
        t.first();
        EXPECT_EQ(rowsOf(t), with({{5, "Ötödik"}}));
    }
    EXPECT_EQ(syncs(), atStart) << "a read began to settle the journal";
    EXPECT_EQ(journalsIn(dir.path()).size(), 1u);
    layer.folders = false;
    addRow(t, 6, "Hatodik");
    file_writes::setLayer(nullptr);
    std::vector<std::string> want = with({{5, "Ötödik"}, {6, "Hatodik"}});
    want[0].replace(want[0].find('|') + 1, std::string("Első").size(), "Atnevezett");
    EXPECT_EQ(rowsIn(dir.path()), want);
    EXPECT_TRUE(journalsIn(dir.path()).empty());
}

// Another copy's unit was applied whole and its journal removed, but its last folder sync failed: the
// flag stays on the table and no journal explains it. This copy owes no sync; its cursor reads the
// table as it is (the other copy's row shown) and neither syncs the folder nor clears the flag: that
// is the next write's, which syncs the folder first.
TEST_F(CommitOutcome, AReadOfAFlagNoJournalExplainsSettlesNothing) {
    Database db(dir.path());
    Table t(db, kTable, tags());
    t.open();
    EXPECT_EQ(rowsOf(t), before);
    FailingStep layer;
    Database other(dir.path());
    Table o(other, kTable, tags());
    o.open();
    layer.fail = Step::LastFolderSync;
    ASSERT_EQ(commitFive(other, o, layer).how, "warned");
    layer.fail.reset();
    ASSERT_TRUE(flagged(dir.path()));
    ASSERT_TRUE(journalsIn(dir.path()).empty());
    layer.seen.clear();
    for (int i = 0; i < 20; ++i) {
        t.first();
        EXPECT_EQ(rowsOf(t), with({{5, "Ötödik"}}));
    }
    EXPECT_EQ(std::count(layer.seen.begin(), layer.seen.end(), "folder"), 0) << "a read synced the folder";
    EXPECT_TRUE(flagged(dir.path())) << "a read cleared the flag";
    addRow(t, 6, "Hatodik");
    file_writes::setLayer(nullptr);
    EXPECT_FALSE(flagged(dir.path()));
    EXPECT_EQ(rowsIn(dir.path()), with({{5, "Ötödik"}, {6, "Hatodik"}}));
}

// Every write to one file fails with `err` (EIO as a failing disk, ENOSPC as a full one).
class FailingWritesTo : public testsupport::SystemCalls {
public:
    FailingWritesTo(const fs::path& file, int err) : err_(err) {
        struct stat st {};
        ::stat(file.c_str(), &st);
        ino_ = st.st_ino;
    }
    ssize_t write(int fd, const void* data, std::size_t len, off_t offset) override {
        struct stat st {};
        if (::fstat(fd, &st) == 0 && st.st_ino == ino_) {
            errno = err_;
            return -1;
        }
        return SystemCalls::write(fd, data, len, offset);
    }

private:
    ino_t ino_ = 0;
    int err_;
};

// A gone copy's whole journal of this table that cannot be finished because no write reaches the data
// file: none of the journal's writes is on the file, yet the start and the opens read the table as the
// journal makes it (its row shown); once the file takes writes, the next write finishes the journal.
TEST_F(CommitOutcome, AnOpenReadsPastAJournalNoneOfWhoseWritesReachedTheTable) {
    for (const int err : {EIO, ENOSPC}) {
        SCOPED_TRACE(std::strerror(err));
        TempDir here;
        copyFolder(dir.path(), here.path());
        ASSERT_TRUE(diedWithRowFiveJournalled(here.path()));
        const std::string bytes = bytesOf(here.path() / kTable);
        FailingWritesTo layer(here.path() / kTable, err);
        file_writes::setLayer(&layer);
        try {
            Database db(here.path());
            for (int i = 0; i < 3; ++i) {
                Table t(db, kTable, tags());
                t.open();
                EXPECT_EQ(rowsOf(t), with({{5, "Ötödik"}}));
            }
            EXPECT_EQ(bytesOf(here.path() / kTable), bytes) << "a write reached the table";
            file_writes::setLayer(nullptr);
            Table t(db, kTable, tags());
            t.open();
            addRow(t, 6, "Hatodik");
        } catch (const Error& e) {
            ADD_FAILURE() << e.what();
        }
        file_writes::setLayer(nullptr);
        EXPECT_TRUE(journalsIn(here.path()).empty());
        EXPECT_EQ(rowsIn(here.path()), with({{5, "Ötödik"}, {6, "Hatodik"}}));
        if (HasFailure()) return;
    }
}

// A disk that forgets what it could not write, as Linux does after a failed sync: the given-up
// journal's first sync fails after its bytes reached the disk, and the sync of its spoiling fails
// too; the system then counts the pages it could not write as written, so the next sync of the file,
// with nothing written since, succeeds and writes nothing. Every folder sync fails from the first
// failure on, so the journal's name stays. Notes whether the journal the disk holds is whole (its
// magic).
class ForgetfulDisk : public testsupport::SystemCalls {
public:
    int make(int dirFd, const char* name, int flags, mode_t mode) override {
        const int fd = SystemCalls::make(dirFd, name, flags, mode);
        if (Journal::isJournalName(name) && journal_ < 0) journal_ = fd;
        return fd;
    }
    ssize_t write(int fd, const void* data, std::size_t len, off_t offset) override {
        dirty_ = dirty_ || fd == journal_;
        return SystemCalls::write(fd, data, len, offset);
    }
    int truncate(int fd, off_t length) override {
        dirty_ = dirty_ || fd == journal_;
        return SystemCalls::truncate(fd, length);
    }
    int sync(int fd) override {
        if (fd != journal_) return SystemCalls::sync(fd);
        if (failures_ < 2) {
            if (failures_++ == 0) wholeOnDisk_ = whole(fd); // its pages reached the disk all the same
            dirty_ = false;                                   // and are counted written
            errno = EIO;
            return -1;
        }
        if (dirty_) wholeOnDisk_ = whole(fd);
        dirty_ = false;
        return 0;
    }
    int syncFolder(int fd) override {
        if (failures_ > 0) {
            errno = EIO;
            return -1;
        }
        return SystemCalls::syncFolder(fd);
    }
    // A power cut now could bring the given-up journal back whole at its name.
    bool mayComeBack() const { return failures_ > 0 && wholeOnDisk_; }

private:
    int journal_ = -1;
    int failures_ = 0;
    bool dirty_ = false, wholeOnDisk_ = false;
    static bool whole(int fd) {
        char magic[8] = {};
        return ::pread(fd, magic, sizeof magic, 0) == 8 && std::string(magic, 8) == "KVJNL001";
    }
};

// A unit reported failed whose journal's spoiling could not be synced is spoiled again before a later
// sync is believed: the next write's sync of it comes after the zeroed bytes are written anew, so no
// power cut brings the unit back once its journal is no longer owed.
TEST_F(CommitOutcome, AGivenUpJournalIsWrittenAgainBeforeItsSyncIsBelieved) {
    ForgetfulDisk layer;
    {
        Database db(dir.path());
        Table t(db, kTable, tags());
        t.open();
        file_writes::setLayer(&layer);
        try {
            UnitOfWork unit(db);
            addRow(t, 5, "Ötödik");
            unit.commit();
            ADD_FAILURE() << "the unit was not reported as failed";
        } catch (const Error& e) {
            EXPECT_EQ(e.code(), ErrorCode::WriteErr) << e.what();
        }
        ASSERT_TRUE(layer.mayComeBack()) << "the disk did not model the failure";
        // The next write finishes the giving up first (and is refused: the folder cannot be synced).
        EXPECT_THROW(addRow(t, 6, "Hatodik"), Error);
        if (t.state() != State::Browse) t.cancel();
        EXPECT_FALSE(layer.mayComeBack()) << "the journal was counted spoiled on a sync that wrote nothing";
    }
    EXPECT_FALSE(layer.mayComeBack());
    file_writes::setLayer(nullptr);
    EXPECT_EQ(rowsIn(dir.path()), before);
}

} // namespace
