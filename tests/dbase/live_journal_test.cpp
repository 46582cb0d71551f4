// A running copy's unit of work whose journal is whole but whose writes could not all be applied (a
// full disk): the copy lives on, its journal stays pending (locked by it) and its tables keep the
// unfinished flag until its next write finishes the unit. Another copy that meets the flag finds no
// gone copy's journal to replay, yet the flag is no leftover: the live journal names the table. So
// the table refuses that copy's writes (DBIERR_LOCKED) and its flag stays; a save let through would
// be lost when the journal is finished over it.
#include "dbase/database.h"
#include "dbase/error.h"
#include "dbase/file_writes.h"
#include "dbase/journal.h"
#include "dbase/layout.h"
#include "dbase/table.h"
#include "tests/dbase/cut_saves.h"
#include "tests/dbase/save_cases.h"
#include "tests/support/faults.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace dbase;
using namespace savecases;
using namespace cutsaves;

namespace {

// The system's calls, but every write fails as on a full disk once `full` is set.
class FullFromNowOn : public testsupport::SystemCalls {
public:
    static inline bool full = false;
    ssize_t write(int fd, const void* data, std::size_t len, off_t offset) override {
        if (full) {
            errno = ENOSPC;
            return -1;
        }
        return SystemCalls::write(fd, data, len, offset);
    }
};

// Another copy, alive while it lives: it edits row 2 and appends row 5 in one unit, whose journal
// reaches the disk whole before the disk fills, so none of its writes to the register is applied, or
// (`appliedFirst`) only the first: the header counting row 5, which is not written.
class LiveCopyWithAPendingUnit {
public:
    explicit LiveCopyWithAPendingUnit(const fs::path& dir, bool appliedFirst = false) {
        int ready[2], go[2];
        if (::pipe(ready) != 0 || ::pipe(go) != 0) return;
        std::fflush(nullptr);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            ::close(go[1]);
            ::alarm(60);
            char said = 'x';
            try {
                Database db(dir);
                Table t(db, kTable, tags());
                t.open();
                FullFromNowOn layer;
                file_writes::setLayer(&layer);
                if (appliedFirst)
                    journal_hooks::afterApplyingWrite = [](std::size_t written) {
                        if (written == 1) FullFromNowOn::full = true;
                    };
                else
                    journal_hooks::afterJournalSync = [](int step) {
                        if (step == 2) FullFromNowOn::full = true;
                    };
                try {
                    UnitOfWork unit(db);
                    t.gotoRecNo(2);
                    t.edit();
                    t.setString("MEGNEV", "Az élő egysége");
                    t.post();
                    addRow(t, 5, "Az élő sora");
                    // Its journal is durable, so the unit stands: the failed writes come back as a warning.
                    const std::optional<Error> warning = unit.commit();
                    if (warning) said = warning->code() == ErrorCode::WriteErr ? 'r' : 'e';
                } catch (const Error& e) {
                    said = e.code() == ErrorCode::WriteErr ? 'r' : 'e';
                }
                (void)!::write(ready[1], &said, 1);
                char c = 0;
                (void)!::read(go[0], &c, 1); // alive, its journal locked, until told
            } catch (...) {
                (void)!::write(ready[1], &said, 1);
            }
            _exit(0);
        }
        ::close(ready[1]);
        ::close(go[0]);
        go_ = go[1];
        char c = 0;
        if (::read(ready[0], &c, 1) == 1) state_ = c;
        ::close(ready[0]);
    }
    ~LiveCopyWithAPendingUnit() { end(); }
    // 'r': the unit stands in its journal, pending.
    char state() const { return state_; }
    void end() {
        if (go_ >= 0) ::close(go_);
        go_ = -1;
        if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    int go_ = -1;
    char state_ = 0;
};

TEST(LiveJournal, ATableItNamesRefusesAnotherCopysWritesAndKeepsItsFlag) {
    testsupport::TempDir dir;
    fillTable(dir.path());
    LiveCopyWithAPendingUnit live(dir.path());
    ASSERT_EQ(live.state(), 'r') << "the unit's writes were to fail after its journal was whole";
    const std::vector<std::string> journals = journalsIn(dir.path());
    ASSERT_EQ(journals.size(), 1u);
    const std::string table = bytesOf(dir.path() / kTable);
    ASSERT_NE(table[layout::UnfinishedFlagAt], 0);

    ErrorCode code = ErrorCode::InvalidParam;
    bool refused = false;
    try {
        Database db(dir.path());
        Table t(db, kTable, tags());
        t.open();
        addRow(t, 9, "Mentés az élő egység mellett");
    } catch (const Error& e) {
        refused = true;
        code = e.code();
        EXPECT_NE(std::string(e.what()).find("another user's unit of work is unfinished"), std::string::npos)
            << e.what();
    }
    EXPECT_TRUE(refused) << "the save went through beside the live copy's pending unit";
    EXPECT_EQ(code, ErrorCode::Locked);
    EXPECT_TRUE(bytesOf(dir.path() / kTable) == table) << "the flag or the register changed";
    EXPECT_EQ(journalsIn(dir.path()), journals);

    // Once that copy is gone its unit is finished whole, and the next save goes after it.
    live.end();
    EXPECT_EQ(saveRow(dir.path(), 9, "Mentés utána"), "saved");
    const std::vector<std::string> rows = rowsIn(dir.path());
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[1].rfind(" 2|Az élő egysége|", 0), 0u) << rows[1];
    EXPECT_EQ(rows[4].rfind(" 5|Az élő sora|", 0), 0u) << rows[4];
    EXPECT_EQ(rows[5].rfind(" 9|Mentés utána|", 0), 0u) << rows[5];
    EXPECT_TRUE(journalsIn(dir.path()).empty());
}

// The live copy's unit half-applied (the header counts row 5, the row is not written): another copy's
// open shows the unit whole from its journal, never a damaged table, and refuses the save while that
// copy lives; once it is gone the unit is finished and the save goes after it.
TEST(LiveJournal, AnOpenShowsItsHalfAppliedUnitWholeAndRefusesTheSave) {
    testsupport::TempDir dir;
    fillTable(dir.path());
    std::vector<std::string> whole;
    {
        Database db(dir.path());
        Table t(db, kTable, tags());
        t.open();
        whole = rowsOf(t);
    }
    whole[1] = " 2|Az élő egysége" + whole[1].substr(whole[1].find('|', 3));
    whole.push_back(" 5|Az élő sora|" + tipOf(5) + "|" + ertOf(5) + "|");
    LiveCopyWithAPendingUnit live(dir.path(), /*appliedFirst=*/true);
    ASSERT_EQ(live.state(), 'r') << "the unit's writes were to fail after its first";
    const std::string table = bytesOf(dir.path() / kTable);
    ASSERT_NE(table[layout::UnfinishedFlagAt], 0);

    try {
        Database db(dir.path());
        Table t(db, kTable, tags());
        t.open();
        EXPECT_TRUE(t.fileData()->damage().empty()) << t.fileData()->damage();
        EXPECT_EQ(rowsOf(t), whole);
        try {
            addRow(t, 9, "Mentés az élő egység mellett");
            ADD_FAILURE() << "the save went through beside the live copy's pending unit";
        } catch (const Error& e) {
            EXPECT_EQ(e.code(), ErrorCode::Locked) << e.what();
        }
    } catch (const Error& e) {
        ADD_FAILURE() << "the open refused: " << e.what();
    }
    EXPECT_TRUE(bytesOf(dir.path() / kTable) == table) << "the flag or the register changed";

    live.end();
    EXPECT_EQ(saveRow(dir.path(), 9, "Mentés utána"), "saved");
    std::vector<std::string> after = whole;
    after.push_back(" 9|Mentés utána|" + tipOf(9) + "|" + ertOf(9) + "|");
    EXPECT_EQ(rowsIn(dir.path()), after);
    EXPECT_TRUE(journalsIn(dir.path()).empty());
}

} // namespace
