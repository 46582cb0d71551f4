// Two running copies meeting another copy's unit of work cut at any stop: one opens the table and
// settles the dead copy's journal while the other opens the table or saves to it at the same moment.
// The settling lowers its own exclusive write lock to the shared one the load reads under at once,
// and lets go of its shared one before it asks for the exclusive one in turn: a copy holding a lock
// never waits in line behind a copy that waits for that very lock. So neither copy is refused, the
// one in line goes in once the open is done, and the unit is stored once.
#include "dbase/database.h"
#include "dbase/error.h"
#include "dbase/fault.h"
#include "dbase/file_lock.h"
#include "dbase/table.h"
#include "tests/dbase/cut_saves.h"
#include "tests/dbase/save_cases.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace dbase;
using namespace savecases;
using namespace cutsaves;

namespace {

using testsupport::TempDir;

// Another running copy of the program on a folder, in a child process whose database is made as it
// starts: it takes each step the test tells it and answers with a line. Once told to, it stops at
// every look at a folder (the one before an open's settling, a recovery's) until the test says go on.
class RunningCopy {
public:
    explicit RunningCopy(const fs::path& dir, int lockWaitMs = 3000) {
        int steps[2], answers[2];
        if (::pipe(steps) != 0 || ::pipe(answers) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::alarm(60); // never outlives a test that went wrong
            ::close(steps[1]);
            ::close(answers[0]);
            stepsIn() = steps[0];
            answersOut() = answers[1];
            run(dir, lockWaitMs);
            _exit(0);
        }
        ::close(steps[0]);
        ::close(answers[1]);
        steps_ = steps[1];
        answers_ = answers[0];
    }
    ~RunningCopy() {
        if (steps_ >= 0) ::close(steps_);
        if (answers_ >= 0) ::close(answers_);
        if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
    }
    RunningCopy(const RunningCopy&) = delete;
    RunningCopy& operator=(const RunningCopy&) = delete;

    // 'u' begins a unit of work; 'o' opens the register; 'p' stops at each look at a folder from now
    // on ('c' goes on to the next, 'r' goes on without stopping again); 's' saves the row `row` to the
    // register (opened first where it is not), committing the unit where one is open.
    void tell(char step, char row = 0) {
        const char bytes[2] = {step, row};
        (void)!::write(steps_, bytes, step == 's' ? 2 : 1);
    }
    // The copy's next answer: "ready", "begun", "opened", "stopping", "stopped" (at a look), "saved",
    // or "refused: " and the error; "" where none came within 30 s.
    std::string answer() {
        std::string line;
        for (char c = 0; c != '\n';) {
            pollfd p{answers_, POLLIN, 0};
            if (::poll(&p, 1, 30000) != 1 || ::read(answers_, &c, 1) != 1) return "";
            if (c != '\n') line += c;
        }
        return line;
    }

private:
    static int& stepsIn() {
        static int fd = -1;
        return fd;
    }
    static int& answersOut() {
        static int fd = -1;
        return fd;
    }
    static bool& stopping() {
        static bool on = false;
        return on;
    }
    static void say(const std::string& what) {
        const std::string line = what + "\n";
        (void)!::write(answersOut(), line.data(), line.size());
    }
    static char hear() {
        char c = 0;
        if (::read(stepsIn(), &c, 1) != 1) _exit(0);
        return c;
    }
    static int stopAtLook(const fs::path&, std::size_t read) {
        if (read == 0 && stopping()) {
            say("stopped");
            if (hear() == 'r') stopping() = false;
        }
        return 0;
    }
    static void run(const fs::path& dir, int lockWaitMs) {
        Database db(dir);
        db.setLockWait(lockWaitMs);
        std::optional<Table> t;
        auto open = [&] {
            if (t) return;
            t.emplace(db, kTable, tags());
            try {
                t->open();
            } catch (...) {
                t.reset();
                throw;
            }
        };
        say("ready");
        for (;;) {
            const char step = hear();
            try {
                if (step == 'u') {
                    db.beginWork();
                    say("begun");
                } else if (step == 'o') {
                    open();
                    say("opened");
                } else if (step == 'p') {
                    fault::listingStops = stopAtLook;
                    stopping() = true;
                    say("stopping");
                } else if (step == 's') {
                    const char row = hear();
                    open();
                    addRow(*t, row, "Sor " + std::to_string(int(row)));
                    if (db.inWork()) db.commitWork();
                    say("saved");
                }
            } catch (const Error& e) {
                if (t && t->state() != State::Browse) t->cancel();
                if (db.inWork()) db.rollbackWork();
                say(std::string("refused: ") + e.what());
            }
        }
    }

    pid_t pid_ = -1;
    int steps_ = -1, answers_ = -1;
};

// The lock another process holds on `byte` of the file open at `fd`: F_UNLCK, F_RDLCK or F_WRLCK.
short heldOn(int fd, off_t byte) {
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = byte;
    fl.l_len = 1;
    if (::fcntl(fd, F_OFD_GETLK, &fl) != 0) return F_UNLCK;
    return fl.l_type;
}

// Whether some process holds the write lock's turn (waits in line for the write lock) within 20 s.
bool inLineWithin(int fd) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (heldOn(fd, lock_byte::WriteTurn) == F_UNLCK) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Rows as their number and name with their length, sorted: short enough to tell apart in a failure.
std::vector<std::string> inShort(const std::vector<std::string>& rows) {
    std::vector<std::string> out;
    for (const std::string& row : rows)
        out.push_back(row.substr(0, row.find('|', row.find('|') + 1)) + " (" + std::to_string(row.size()) +
                      ")");
    std::sort(out.begin(), out.end());
    return out;
}

struct Meeting {
    const char* what;
    bool inUnit;       // the opening copy opens the register inside a unit of work
    short openerHolds; // the write lock the opener holds as the other copy gets in line
    bool otherOpened;  // the other copy opened the register before the death, and saves; else it opens
};

const Meeting kMeetings[] = {
    {"an open beside an open's settling", false, F_WRLCK, false},
    {"a save queued behind an open's settling", false, F_WRLCK, true},
    {"an open beside the settling of an open in a unit of work", true, F_WRLCK, false},
    {"a save queued behind the settling of an open in a unit of work", true, F_WRLCK, true},
    {"a save queued behind an open in a unit of work before its settling", true, F_RDLCK, true},
};

class SettlingOpen : public ::testing::Test {
protected:
    void SetUp() override {
        fillTable(original.path());
        fillMoves(original.path());
        TempDir done;
        copyFolder(original.path(), done.path());
        EXPECT_FALSE(killUnitAt(done.path(), 0));
        Database db(done.path());
        whole = rowsOfBoth(db);
    }
    // The other copy's unit killed at `stop`, then the meeting; false where the unit was whole first.
    bool meetAfterCut(const Meeting& m, std::size_t stop);

    TempDir original;
    std::vector<std::string> whole;
};

bool SettlingOpen::meetAfterCut(const Meeting& m, std::size_t stop) {
    TempDir here;
    copyFolder(original.path(), here.path());
    RunningCopy opener(here.path()), other(here.path());
    EXPECT_EQ(opener.answer(), "ready");
    EXPECT_EQ(other.answer(), "ready");
    if (m.otherOpened) {
        other.tell('o');
        EXPECT_EQ(other.answer(), "opened");
    }
    if (!killUnitAt(here.path(), stop)) return false;
    EXPECT_EQ(journalsIn(here.path()).size(), 1u);
    const int probe = ::open((here.path() / kTable).c_str(), O_RDONLY | O_CLOEXEC);
    if (m.inUnit) {
        opener.tell('u');
        EXPECT_EQ(opener.answer(), "begun");
    }
    opener.tell('p');
    EXPECT_EQ(opener.answer(), "stopping");
    opener.tell('s', 7);
    bool met = false;
    std::string opened;
    for (;;) {
        opened = opener.answer();
        if (opened != "stopped") break;
        if (met || heldOn(probe, lock_byte::Write) != m.openerHolds) {
            opener.tell('c');
            continue;
        }
        met = true;
        other.tell('s', 8);
        EXPECT_TRUE(inLineWithin(probe)) << "the other copy was to wait in line for the write lock";
        opener.tell('r');
    }
    ::close(probe);
    EXPECT_TRUE(met) << "the opener never held the write lock so";
    EXPECT_EQ(opened, "saved");
    if (met) {
        EXPECT_EQ(other.answer(), "saved");
    }
    EXPECT_TRUE(journalsIn(here.path()).empty());
    Database after(here.path());
    // The two rows after the unit, in the order the copies saved them.
    std::vector<std::string> rows = rowsOfBoth(after), expected = whole;
    for (int row : {7, 8})
        expected.push_back(" " + std::to_string(row) + "|Sor " + std::to_string(row) + "|" + tipOf(row) +
                           "|" + ertOf(row) + "|");
    EXPECT_EQ(inShort(rows), inShort(expected));
    return true;
}

// At every stop of the dead copy's unit, and before any of its writes: neither copy is refused nor
// waits out the lock wait (3 s, which the turn's wait would reach), and the unit is stored once with
// both rows after it.
TEST_F(SettlingOpen, NeitherCopyIsRefusedAndTheOneInLineGoesInOnceTheOpenIsDone) {
    for (const Meeting& m : kMeetings) {
        SCOPED_TRACE(m.what);
        const auto failures = [] {
            return ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
        };
        const int before = failures();
        int kills = 0;
        for (std::size_t written = 0;; ++written) {
            const std::size_t stop = written == 0 ? kJournalWhole : written;
            SCOPED_TRACE(stop == kJournalWhole ? std::string("killed with its journal whole")
                                               : "killed after write " + std::to_string(stop));
            if (!meetAfterCut(m, stop) || failures() > before) break;
            ++kills;
        }
        if (failures() == before) {
            EXPECT_GE(kills, 6) << "the unit writes memo, header and records of two tables";
        }
    }
}

// A copy inside a unit of work whose cursor meets the dead copy's unit settles it under the table's
// write lock, which the unit keeps from then on: another copy's save meanwhile is refused (its lock
// wait 0), never let in under the unit's view, where the unit's row would be written over it.
TEST_F(SettlingOpen, ACursorThatSettlesInAUnitOfWorkKeepsTheTableUntilTheUnitEnds) {
    TempDir here;
    copyFolder(original.path(), here.path());
    RunningCopy other(here.path(), 0);
    ASSERT_EQ(other.answer(), "ready");
    other.tell('o');
    ASSERT_EQ(other.answer(), "opened");
    Database db(here.path());
    Table t(db, kTable, tags());
    t.open();
    ASSERT_TRUE(killUnitAt(here.path(), kJournalWhole));
    {
        UnitOfWork unit(db);
        t.first(); // meets the flag: settles the journal, and the unit takes the lock
        EXPECT_TRUE(journalsIn(here.path()).empty());
        other.tell('s', 8);
        EXPECT_EQ(other.answer().rfind("refused: DBIERR_FILELOCKED", 0), 0u) << "let in under the unit";
        addRow(t, 7, "Sor 7");
        unit.commit();
    }
    other.tell('s', 8);
    EXPECT_EQ(other.answer(), "saved");
    std::vector<std::string> expected = whole;
    for (int row : {7, 8})
        expected.push_back(" " + std::to_string(row) + "|Sor " + std::to_string(row) + "|" + tipOf(row) +
                           "|" + ertOf(row) + "|");
    Database after(here.path());
    EXPECT_EQ(inShort(rowsOfBoth(after)), inShort(expected));
}

} // namespace
