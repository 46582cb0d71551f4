// Two processes on one data folder: every write under the file's lock on a fresh view, a post
// refused over another process's change, units of work that survive the other process's death,
// and locks that a refused upgrade keeps.
#include "dbase/database.h"
#include "dbase/error.h"
#include "dbase/journal.h"
#include "dbase/table.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace dbase;

namespace {

class SharedDir {
public:
    SharedDir() {
        char tmpl[] = "/tmp/kelvaro-shared-XXXXXX";
        path_ = mkdtemp(tmpl);
    }
    ~SharedDir() { fs::remove_all(path_); }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// Child processes, each running a body that ends it with status 0 when it returns true. A body
// gets the start line: a call that returns when the parent lets all children go at once (bodies
// open their tables first, so the work itself overlaps).
using StartLine = std::function<void()>;
class Children {
public:
    Children() {
        if (pipe(start_) != 0 || pipe(ready_) != 0) start_[0] = start_[1] = ready_[0] = ready_[1] = -1;
    }
    ~Children() {
        go();
        for (pid_t p : pids_) {
            kill(p, SIGKILL);
            waitpid(p, nullptr, 0);
        }
    }
    pid_t spawn(const std::function<bool(const StartLine&)>& body) {
        pid_t pid = fork();
        if (pid == 0) {
            alarm(60); // never outlives a test that went wrong
            close(start_[1]);
            const int start = start_[0], ready = ready_[1];
            // tells the parent this child is there, returns when the parent closes its end
            const StartLine startLine = [start, ready] {
                (void)!write(ready, "1", 1);
                char c;
                (void)!read(start, &c, 1);
            };
            bool ok = false;
            try {
                ok = body(startLine);
            } catch (const std::exception& e) {
                std::fprintf(stderr, "child %d: %s\n", static_cast<int>(getpid()), e.what());
            }
            _exit(ok ? 0 : 1);
        }
        pids_.push_back(pid);
        return pid;
    }
    // Lets the children go, once `waiting` of them stand at the start line.
    void go(int waiting = 0) {
        for (char c; waiting > 0 && read(ready_[0], &c, 1) == 1;)
            --waiting;
        if (start_[1] >= 0) close(start_[1]);
        start_[1] = -1;
    }
    // Exit status of a child (-1 when it was killed).
    int wait(pid_t pid) {
        int status = 0;
        waitpid(pid, &status, 0);
        std::erase(pids_, pid);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    int start_[2], ready_[2];
    std::vector<pid_t> pids_;
};

std::vector<FieldDef> addressFields() {
    return {
        {"KI", 'C', 2, 0}, {"N", 'N', 6, 0}, {"NEV", 'C', 20, 0}, {"TIP", 'C', 10, 0}, {"MEGJ", 'M', 10, 0}};
}
std::vector<IndexDef> addressTags() {
    return {{"N", {"N"}}, {"NEV", {"NEV"}}, {"KIN", {"KI", "N"}}};
}

std::string memoText(const std::string& who, long long n) {
    // Longer than one memo block for every fifth row, so chains of blocks are mixed in.
    return who + "-" + std::to_string(n) + std::string(n % 5 == 0 ? 700 : 10, 'x');
}

// ---------------------------------------------------------------------------------------------
// Two processes writing at once: a table of cases, each the work one process repeats and what the
// file must hold afterwards.

struct ConcurrentCase {
    const char* name;
    std::function<void(Database&)> prepare;
    // Opens what it needs, waits at the start line, then repeats its step 200 times.
    std::function<bool(Database&, const std::string& who, const fs::path& log, const StartLine&)> work;
    std::function<void(Database&, const std::vector<fs::path>& logs)> check;
};

std::vector<long long> readNumbers(const fs::path& p) {
    std::vector<long long> out;
    std::ifstream in(p);
    for (long long v; in >> v;)
        out.push_back(v);
    return out;
}

const ConcurrentCase kConcurrent[] = {
    {"AppendsWithMemos", [](Database& db) { db.createTable("Cim.dbf", addressFields()); },
     [](Database& db, const std::string& who, const fs::path&, const StartLine& startLine) {
         Table t(db, "Cim.dbf", addressTags());
         t.open();
         startLine();
         for (long long i = 0; i < 200; ++i) {
             t.insert();
             t.setString("KI", who);
             t.setInt("N", i);
             t.setMemo("MEGJ", memoText(who, i));
             t.post();
         }
         return true;
     },
     [](Database& db, const std::vector<fs::path>&) {
         Table t(db, "Cim.dbf", addressTags());
         t.open();
         EXPECT_EQ(t.rawRecordCount(), 400u);
         std::set<std::string> seen;
         for (t.first(); !t.eof(); t.next()) {
             const std::string who = t.asString("KI");
             const long long n = t.asInt("N");
             EXPECT_EQ(t.memo("MEGJ"), memoText(who, n)) << who << n;
             seen.insert(who + "-" + std::to_string(n));
         }
         EXPECT_EQ(seen.size(), 400u);
         t.setIndexName("KIN"); // the tags cover every row
         EXPECT_EQ(t.recordCount(), 400u);
         ASSERT_TRUE(t.findKey(std::vector<KeyValue>{std::string("b"), 199.0}));
         EXPECT_EQ(t.memo("MEGJ"), memoText("b", 199));
     }},
    {"CounterIncrements",
     [](Database& db) {
         db.createTable("Config.dbf", {{"A", 'C', 10, 0}, {"C", 'N', 10, 0}});
         Table c(db, "Config.dbf");
         c.open();
         c.insert();
         c.setString("A", "SZ");
         c.setInt("C", 0);
         c.post();
     },
     [](Database& db, const std::string&, const fs::path& log, const StartLine& startLine) {
         Table c(db, "Config.dbf", {{"A", {"A"}}});
         c.open();
         c.setIndexName("A");
         std::ofstream out(log);
         startLine();
         for (int i = 0; i < 200; ++i) {
             c.lockTable();
             if (!c.findKey(std::string("SZ"))) return false;
             c.edit();
             const long long next = c.asInt("C") + 1;
             c.setInt("C", next);
             c.post();
             c.unlockTable();
             out << next << '\n';
         }
         return true;
     },
     [](Database& db, const std::vector<fs::path>& logs) {
         std::set<long long> numbers;
         std::size_t given = 0;
         for (const auto& l : logs)
             for (long long v : readNumbers(l)) {
                 numbers.insert(v);
                 ++given;
             }
         EXPECT_EQ(given, 400u);
         EXPECT_EQ(numbers.size(), 400u) << "a number was given out twice";
         Table c(db, "Config.dbf");
         c.open();
         EXPECT_EQ(c.asInt("C"), 400);
     }},
};

void PrintTo(const ConcurrentCase& c, std::ostream* os) {
    *os << c.name;
}

class TwoProcesses : public ::testing::TestWithParam<ConcurrentCase> {};

TEST_P(TwoProcesses, NothingIsLost) {
    SharedDir dir;
    {
        Database db(dir.path());
        GetParam().prepare(db);
    }
    Children children;
    std::vector<pid_t> pids;
    std::vector<fs::path> logs;
    for (const char* who : {"a", "b"}) {
        const fs::path log = dir.path() / (std::string("log-") + who);
        logs.push_back(log);
        pids.push_back(children.spawn([&, who, log](const StartLine& startLine) {
            Database db(dir.path());
            db.setSyncWrites(false);
            return GetParam().work(db, who, log, startLine);
        }));
    }
    children.go(2);
    for (pid_t p : pids)
        EXPECT_EQ(children.wait(p), 0);
    Database db(dir.path());
    GetParam().check(db, logs);
}

INSTANTIATE_TEST_SUITE_P(Engine, TwoProcesses, ::testing::ValuesIn(kConcurrent),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------

class SharedUse : public ::testing::Test {
protected:
    void SetUp() override {
        db = std::make_unique<Database>(dir.path());
        db->createTable("Cim.dbf", addressFields());
        t = std::make_unique<Table>(*db, "Cim.dbf", addressTags());
        t->open();
        for (const char* n : {"Anna", "Béla", "Cecil"}) {
            t->insert();
            t->setString("NEV", n);
            t->setString("TIP", "régi");
            t->setInt("N", static_cast<long long>(t->rawRecordCount() + 1));
            t->post();
        }
        t->setIndexName("NEV");
    }
    // Another process runs `body` on its own open table and ends.
    void otherProcess(const std::function<void(Table&)>& body) {
        Children c;
        pid_t p = c.spawn([&](const StartLine& startLine) {
            startLine();
            Database other(dir.path());
            Table o(other, "Cim.dbf", addressTags());
            o.open();
            o.setIndexName("NEV");
            body(o);
            return true;
        });
        c.go();
        ASSERT_EQ(c.wait(p), 0);
    }
    // Another process that opens the table (with `locked` also takes its write lock) and holds it
    // until it is killed.
    pid_t holdInAnotherProcess(Children& c, bool locked) {
        const pid_t h = c.spawn([&, locked](const StartLine& startLine) {
            Database other(dir.path());
            Table o(other, "Cim.dbf");
            o.open();
            if (locked) o.lockTable();
            startLine();
            pause();
            return true;
        });
        c.go(1);
        return h;
    }
    std::vector<std::string> column(const char* field) {
        std::vector<std::string> out;
        for (t->first(); !t->eof(); t->next())
            out.push_back(t->asString(field));
        return out;
    }
    SharedDir dir;
    std::unique_ptr<Database> db;
    std::unique_ptr<Table> t;
};

// Two copies edit different fields of one record: the second post is refused, the cursor shows
// the record as the other left it, and no field of the other's edit is blanked.
TEST_F(SharedUse, APostOverAnotherProcesssChangeIsRefused) {
    ASSERT_TRUE(t->findKey(std::string("Béla")));
    t->edit();
    t->setString("TIP", "mienk");
    otherProcess([](Table& o) {
        ASSERT_TRUE(o.findKey(std::string("Béla")));
        o.edit();
        o.setString("NEV", "Béla2");
        o.setMemo("MEGJ", "a másik");
        o.post();
    });
    try {
        t->post();
        ADD_FAILURE() << "the post went through";
    } catch (const Error& e) {
        EXPECT_EQ(e.code(), ErrorCode::OptRecLocked);
        EXPECT_NE(std::string(e.what()).find("Cim.dbf"), std::string::npos) << e.what();
    }
    EXPECT_EQ(t->state(), State::Browse);
    EXPECT_EQ(t->asString("NEV"), "Béla2");
    EXPECT_EQ(t->asString("TIP"), "régi");
    EXPECT_EQ(t->memo("MEGJ"), "a másik");
    // Edited again from what is there now, it goes through and keeps both changes.
    t->edit();
    t->setString("TIP", "mienk");
    t->post();
    Database fresh(dir.path());
    Table again(fresh, "Cim.dbf", addressTags());
    again.open();
    again.setIndexName("NEV");
    ASSERT_TRUE(again.findKey(std::string("Béla2")));
    EXPECT_EQ(again.asString("TIP"), "mienk");
    EXPECT_EQ(again.memo("MEGJ"), "a másik");
}

TEST_F(SharedUse, APostOverARecordAnotherProcessDeletedIsRefused) {
    ASSERT_TRUE(t->findKey(std::string("Anna")));
    t->edit();
    t->setString("TIP", "mienk");
    otherProcess([](Table& o) {
        ASSERT_TRUE(o.findKey(std::string("Anna")));
        o.remove();
    });
    EXPECT_THROW(t->post(), Error);
    EXPECT_EQ(t->state(), State::Browse);
    EXPECT_EQ(column("NEV"), (std::vector<std::string>{"Béla", "Cecil"}));
}

// A cursor that moves, counts or searches sees what another process appended, changed and
// deleted; the tags follow.
TEST_F(SharedUse, ACursorSeesAnotherProcesssWritesWhenItMoves) {
    t->first();
    otherProcess([](Table& o) {
        ASSERT_TRUE(o.findKey(std::string("Cecil")));
        o.remove();
        ASSERT_TRUE(o.findKey(std::string("Anna")));
        o.edit();
        o.setString("NEV", "Zoltán");
        o.post();
        o.insert();
        o.setString("NEV", "Aladár");
        o.setInt("N", 9);
        o.post();
    });
    EXPECT_EQ(t->recordCount(), 3u);
    EXPECT_EQ(column("NEV"), (std::vector<std::string>{"Aladár", "Béla", "Zoltán"}));
    t->setIndexName("N");
    ASSERT_TRUE(t->findKey(9.0));
    EXPECT_EQ(t->asString("NEV"), "Aladár");
}

// A refused pack or empty keeps this process's shared lock: with the process that made it fail
// gone, a third still cannot open the table exclusively under this one.
TEST_F(SharedUse, ARefusedPackKeepsTheSharedLock) {
    Children holder;
    const pid_t h = holdInAnotherProcess(holder, false);
    EXPECT_THROW(t->pack(), Error);
    EXPECT_THROW(t->emptyTable(), Error);
    kill(h, SIGKILL);
    holder.wait(h);

    Children third;
    pid_t p = third.spawn([&](const StartLine&) {
        Database other(dir.path());
        Table o(other, "Cim.dbf");
        o.setExclusive(true);
        try {
            o.open();
        } catch (const Error& e) {
            return e.code() == ErrorCode::NeedExclAccess;
        }
        return false;
    });
    third.go();
    EXPECT_EQ(third.wait(p), 0) << "a third process opened the table exclusively";
    EXPECT_EQ(t->recordCount(), 3u);
    t->insert(); // and this one still writes
    t->setString("NEV", "Dénes");
    t->post();
    EXPECT_EQ(t->recordCount(), 4u);
}

// A write lock another process holds is waited for; beyond the wait the write is refused with
// the lock error naming the file, and nothing is written.
TEST_F(SharedUse, AWriteLockHeldTooLongGivesTheLockError) {
    Children holder;
    const pid_t h = holdInAnotherProcess(holder, true);
    db->setLockWait(100);
    t->insert();
    t->setString("NEV", "Dénes");
    try {
        t->post();
        ADD_FAILURE() << "written under another process's lock";
    } catch (const Error& e) {
        EXPECT_EQ(e.code(), ErrorCode::FileLocked);
        EXPECT_NE(std::string(e.what()).find("Cim.dbf"), std::string::npos) << e.what();
    }
    kill(h, SIGKILL); // the kernel frees the lock of a process that dies
    holder.wait(h);
    t->post();
    EXPECT_EQ(t->recordCount(), 4u);
}

// ---------------------------------------------------------------------------------------------
// Units of work of two processes, one of them killed while its commit applies.

struct KillCase {
    const char* name;
    const char* survivorTable; // the table the surviving process writes in its unit
};

void PrintTo(const KillCase& c, std::ostream* os) {
    *os << c.name;
}

class KilledMidApply : public ::testing::TestWithParam<KillCase> {};

TEST_P(KilledMidApply, TheSurvivorsUnitIsWholeAndTheKilledOneIsReplayed) {
    SharedDir dir;
    {
        Database db(dir.path());
        db.createTable("Fej.dbf", addressFields());
        db.createTable("Tetel.dbf", addressFields());
        db.createTable("Mas.dbf", addressFields());
    }
    auto addRows = [](Table& t, const char* who, int n) {
        for (int i = 0; i < n; ++i) {
            t.insert();
            t.setString("KI", who);
            t.setInt("N", i);
            t.setMemo("MEGJ", memoText(who, i));
            t.post();
        }
    };
    // The survivor opens its folder and table first, then waits until the other is half-way.
    int ready[2], applying[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(applying), 0);
    Children second;
    pid_t survivor = second.spawn([&](const StartLine& startLine) {
        Database db(dir.path());
        Table t(db, GetParam().survivorTable);
        t.open();
        (void)!write(ready[1], "1", 1);
        startLine();
        UnitOfWork work(db); // waits for the commit lock until the other process is gone
        addRows(t, "b", 3);
        work.commit();
        return true;
    });
    char c;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    Children first;
    pid_t killed = first.spawn([&](const StartLine&) {
        Database db(dir.path());
        Table fej(db, "Fej.dbf"), tetel(db, "Tetel.dbf");
        fej.open();
        tetel.open();
        static int tell;
        tell = applying[1];
        journal_hooks::afterApplyingWrite = [](std::size_t written) {
            if (written == 7) {
                (void)!write(tell, "1", 1);
                pause(); // killed here, half-way through applying
            }
        };
        UnitOfWork work(db);
        addRows(fej, "a", 4);
        addRows(tetel, "a", 4);
        work.commit();
        return false;
    });
    first.go();
    ASSERT_EQ(read(applying[0], &c, 1), 1);
    second.go();
    usleep(100 * 1000);
    kill(killed, SIGKILL);
    first.wait(killed);
    EXPECT_EQ(second.wait(survivor), 0);

    Database db(dir.path()); // replays what is still left
    for (const auto& e : fs::directory_iterator(dir.path()))
        EXPECT_FALSE(Journal::isJournalName(e.path().filename().string())) << e.path();
    auto rows = [&](const char* file) {
        Table t(db, file);
        t.open();
        std::vector<std::string> out;
        for (t.first(); !t.eof(); t.next()) {
            EXPECT_EQ(t.memo("MEGJ"), memoText(t.asString("KI"), t.asInt("N")));
            out.push_back(t.asString("KI") + t.asString("N"));
        }
        return out;
    };
    std::vector<std::string> fej = rows("Fej.dbf"), tetel = rows("Tetel.dbf"), mas = rows("Mas.dbf");
    const std::vector<std::string> a = {"a0", "a1", "a2", "a3"};
    const std::vector<std::string> b = {"b0", "b1", "b2"};
    auto with = [](std::vector<std::string> x, const std::vector<std::string>& y) {
        x.insert(x.end(), y.begin(), y.end());
        return x;
    };
    const std::string s = GetParam().survivorTable;
    EXPECT_EQ(fej, s == "Fej.dbf" ? with(a, b) : a);
    EXPECT_EQ(tetel, a);
    EXPECT_EQ(mas, s == "Mas.dbf" ? b : std::vector<std::string>{});
}

const KillCase kKillCases[] = {
    {"SurvivorWritesTheSameTable", "Fej.dbf"}, // it finishes the other's unit before its own
    {"SurvivorWritesAnotherTable", "Mas.dbf"}, // the next open finishes it
};

INSTANTIATE_TEST_SUITE_P(Engine, KilledMidApply, ::testing::ValuesIn(kKillCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
