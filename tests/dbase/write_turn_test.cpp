// Waiting for a lock another process holds: two copies saving back to back both get their turn,
// a wait ends at its bound with the lock error, and a lock let go mid-wait is taken at once.
#include "dbase/database.h"
#include "dbase/error.h"
#include "dbase/file_lock.h"
#include "dbase/table.h"
#include "dbase/tag_file.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <future>
#include <set>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace dbase;

namespace {

using testsupport::TempDir;

// Runs `body` in a child process for each name, all started together once each has opened what it
// needs (its `ready` call); the exit status of each child, 0 when its body returned true.
std::vector<int>
runTogether(const std::vector<std::string>& names,
            const std::function<bool(const std::string&, const std::function<void()>& ready)>& body) {
    int start[2], ready[2];
    if (pipe(start) != 0 || pipe(ready) != 0) return {};
    std::vector<pid_t> pids;
    for (const auto& name : names) {
        const pid_t pid = fork();
        if (pid == 0) {
            alarm(120); // never outlives a test that went wrong
            close(start[1]);
            bool ok = false;
            try {
                ok = body(name, [&] {
                    (void)!write(ready[1], "1", 1);
                    char c;
                    (void)!read(start[0], &c, 1);
                });
            } catch (const std::exception& e) {
                std::fprintf(stderr, "%s: %s\n", name.c_str(), e.what());
            }
            _exit(ok ? 0 : 1);
        }
        pids.push_back(pid);
    }
    for (std::size_t waiting = pids.size(); waiting > 0; --waiting) {
        char c;
        if (read(ready[0], &c, 1) != 1) break;
    }
    close(start[1]);
    std::vector<int> status;
    for (pid_t p : pids) {
        int s = 0;
        waitpid(p, &s, 0);
        status.push_back(WIFEXITED(s) ? WEXITSTATUS(s) : -1);
    }
    for (int fd : {start[0], ready[0], ready[1]})
        close(fd);
    return status;
}

std::vector<FieldDef> rowFields() {
    return {{"KI", 'C', 2, 0}, {"N", 'N', 6, 0}, {"NEV", 'C', 30, 0}};
}

// Two copies appending back to back, each save synced as the program does: neither waits past the
// bound for the other, so both finish and every row of both is there once.
TEST(WriteTurn, TwoCopiesAppendingBackToBackBothFinish) {
    constexpr int Rows = 1000;
    TempDir dir;
    {
        Database db(dir.path());
        db.createTable("Sorok.dbf", rowFields());
    }
    const auto status =
        runTogether({"a", "b"}, [&](const std::string& who, const std::function<void()>& ready) {
            Database db(dir.path());
            Table t(db, "Sorok.dbf", {{"KIN", {"KI", "N"}}});
            t.open();
            ready();
            for (int i = 0; i < Rows; ++i) {
                t.insert();
                t.setString("KI", who);
                t.setInt("N", i);
                t.setString("NEV", who + " sora " + std::to_string(i));
                t.post();
            }
            return true;
        });
    EXPECT_EQ(status, (std::vector<int>{0, 0}));

    Database db(dir.path());
    Table t(db, "Sorok.dbf");
    t.open();
    EXPECT_EQ(t.rawRecordCount(), 2u * Rows);
    std::set<std::string> seen;
    for (t.first(); !t.eof(); t.next()) {
        const std::string who = t.asString("KI");
        const long long n = t.asInt("N");
        EXPECT_EQ(t.asString("NEV"), who + " sora " + std::to_string(n));
        seen.insert(who + std::to_string(n));
    }
    EXPECT_EQ(seen.size(), 2u * Rows);
}

// Three copies each running units of work back to back: each waits its turn for the folder's commit
// lock, so every copy finishes and every row of each is there once. In memory, each unit holding the
// lock a millisecond more, about as long as one that syncs to a disk.
TEST(WriteTurn, ThreeCopiesRunningUnitsOfWorkBackToBackAllFinish) {
    constexpr int Units = 500;
    TempDir dir("kelvaro-turn", true);
    {
        Database db(dir.path());
        db.createTable("Sorok.dbf", rowFields());
    }
    const auto status =
        runTogether({"a", "b", "c"}, [&](const std::string& who, const std::function<void()>& ready) {
            Database db(dir.path());
            Table t(db, "Sorok.dbf");
            t.open();
            ready();
            for (int i = 0; i < Units; ++i) {
                UnitOfWork unit(db);
                t.insert();
                t.setString("KI", who);
                t.setInt("N", i);
                t.setString("NEV", who + " sora " + std::to_string(i));
                t.post();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                unit.commit();
            }
            return true;
        });
    EXPECT_EQ(status, (std::vector<int>{0, 0, 0}));

    Database db(dir.path());
    Table t(db, "Sorok.dbf");
    t.open();
    EXPECT_EQ(t.rawRecordCount(), 3u * Units);
    std::set<std::string> seen;
    for (t.first(); !t.eof(); t.next())
        seen.insert(t.asString("KI") + std::to_string(t.asInt("N")));
    EXPECT_EQ(seen.size(), 3u * Units);
}

// A copy that lets go of the commit lock and asks for it again at once waits behind the copy that
// was waiting for it.
TEST(WriteTurn, ACopyAskingAgainForTheCommitLockWaitsBehindTheOneWaiting) {
    TempDir dir;
    int order[2];
    ASSERT_EQ(pipe(order), 0);
    Database a(dir.path());
    a.lockCommit();
    const pid_t child = fork();
    if (child == 0) {
        alarm(60);
        Database b(dir.path());
        b.lockCommit(); // waits for a
        (void)!write(order[1], "b", 1);
        b.unlockCommit();
        _exit(0);
    }
    // b waits in line when it holds the turn.
    const int look = ::open((dir.path() / tag_file::kFolder / "kelvaro.lck").c_str(), O_RDONLY | O_CLOEXEC);
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!heldElsewhere(look, lock_byte::CommitTurn) && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ::close(look);
    a.unlockCommit();
    a.lockCommit();
    (void)!write(order[1], "a", 1);
    a.unlockCommit();
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    char got[3] = {};
    ASSERT_EQ(read(order[0], got, 2), 2);
    EXPECT_STREQ(got, "ba");
    close(order[0]);
    close(order[1]);
}

// A copy killed while it holds the commit lock leaves no file of it in the data folder, and the lock
// goes with the copy: the next unit of work of another copy takes it at once.
TEST(WriteTurn, ACopyKilledHoldingTheCommitLockLeavesNoVisibleLockFile) {
    TempDir dir;
    {
        Database db(dir.path());
        db.createTable("Sorok.dbf", rowFields());
    }
    int held[2];
    ASSERT_EQ(pipe(held), 0);
    const pid_t child = fork();
    if (child == 0) {
        Database db(dir.path());
        db.beginWork();
        (void)!write(held[1], "1", 1);
        pause();
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(read(held[0], &c, 1), 1);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    close(held[0]);
    close(held[1]);

    std::set<std::string> visible;
    for (const auto& e : fs::directory_iterator(dir.path()))
        if (e.path().filename().string()[0] != '.') visible.insert(e.path().filename().string());
    EXPECT_EQ(visible, (std::set<std::string>{"Sorok.dbf"}));

    Database db(dir.path());
    db.setLockWait(0); // one attempt: the lock must be free
    Table t(db, "Sorok.dbf");
    t.open();
    UnitOfWork unit(db);
    t.insert();
    t.setString("KI", "b");
    t.post();
    unit.commit();
    EXPECT_EQ(t.rawRecordCount(), 1u);
}

// ---------------------------------------------------------------------------------------------
// The bounded wait itself, on the write lock (served in turn) and on a lock of another byte.

class BoundedWait : public ::testing::TestWithParam<off_t> {
protected:
    void SetUp() override {
        const fs::path file = dir.path() / "f.dbf";
        std::FILE* f = std::fopen(file.c_str(), "w");
        std::fclose(f);
        holder = ::open(file.c_str(), O_RDWR | O_CLOEXEC); // another open: locks as another process's
        waiter = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_TRUE(tryLock(holder, GetParam(), LockKind::Exclusive));
    }
    void TearDown() override {
        ::close(holder);
        ::close(waiter);
    }
    static double msSince(std::chrono::steady_clock::time_point t) {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
    }
    TempDir dir;
    int holder = -1, waiter = -1;
};

TEST_P(BoundedWait, EndsAtItsBoundAndLeavesNoSignalBehind) {
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_FALSE(lockWithin(waiter, GetParam(), LockKind::Exclusive, 150));
    const double waited = msSince(t0);
    EXPECT_GE(waited, 150.0);
    EXPECT_LT(waited, 5000.0) << "the wait overran its bound";
    EXPECT_FALSE(lockWithin(waiter, GetParam(), LockKind::Shared, 0));
    // Nothing pending for the thread, and a sleep after the wait is not cut short.
    sigset_t pending;
    sigpending(&pending);
    EXPECT_FALSE(sigismember(&pending, SIGRTMAX - 2));
    const auto t1 = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_GE(msSince(t1), 30.0);
    // The turn was let go with the wait: once the holder lets go, one attempt takes the lock.
    EXPECT_EQ(0, unlock(holder, GetParam()));
    EXPECT_TRUE(lockWithin(waiter, GetParam(), LockKind::Exclusive, 0));
}

TEST_P(BoundedWait, ALockLetGoMidWaitIsTaken) {
    auto release = std::async(std::launch::async, [this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(0, unlock(holder, GetParam()));
    });
    EXPECT_TRUE(lockWithin(waiter, GetParam(), LockKind::Exclusive, 20000));
    release.get();
    EXPECT_FALSE(tryLock(holder, GetParam(), LockKind::Shared)); // the waiter holds it now
}

// Waits on two threads at once, each bounded by its own timer: each ends at its own bound.
TEST_P(BoundedWait, WaitsOnTwoThreadsEndEachAtItsOwnBound) {
    const int second = ::open((dir.path() / "f.dbf").c_str(), O_RDWR | O_CLOEXEC);
    auto shortWait = std::async(std::launch::async, [&] {
        const auto t0 = std::chrono::steady_clock::now();
        const bool got = bool(lockWithin(second, GetParam(), LockKind::Exclusive, 100));
        return std::make_pair(got, msSince(t0));
    });
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_FALSE(lockWithin(waiter, GetParam(), LockKind::Exclusive, 400));
    EXPECT_GE(msSince(t0), 400.0);
    const auto [got, waited] = shortWait.get();
    EXPECT_FALSE(got);
    EXPECT_GE(waited, 100.0);
    EXPECT_LT(waited, 400.0);
    ::close(second);
}

INSTANTIATE_TEST_SUITE_P(Locks, BoundedWait, ::testing::Values(lock_byte::Write, lock_byte::Commit),
                         [](const auto& info) {
                             return std::string(info.param == lock_byte::Write ? "WriteLock" : "OtherByte");
                         });

} // namespace
