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
        for (const auto& [n, name] : added)
            rows.push_back(" " + std::to_string(n) + "|" + name + "|" + tipOf(n) + "|" + ertOf(n) + "|");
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
    static std::vector<std::string> told;
    told.clear();
    setCommitNotice([](const Error& warning) { told.push_back(warning.what()); });
    Database db(dir.path());
    Table t(db, kTable, tags());
    t.open();
    FailingStep layer;
    layer.fail = Step::LastFolderSync;
    const std::optional<Error> warning = commitFive(db, t, layer).error;
    ASSERT_TRUE(warning);
    EXPECT_EQ(told, std::vector<std::string>{warning->what()});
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
    EXPECT_EQ(told.size(), 1u);
    EXPECT_EQ(rowsIn(dir.path()), with({{5, "Ötödik"}, {6, "Hatodik"}, {7, "Hetedik"}}));
}

} // namespace
