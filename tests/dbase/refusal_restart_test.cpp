// What a user was told of an operation is what the next start makes of it, where the program ends
// while the disk still refuses. For a save (a change in place with a memo, and an append), a unit of
// work over two tables, a pack and an emptying: the disk refuses every call from call N on (N over
// the whole operation, its durable step and its undo), the word is taken, every table is closed and
// the database let go while the disk still refuses, and a new start reads the folder once the disk
// answers:
// - refused: the files as before;
// - done (or done with a warning): the files as after;
// - refused but left to the next open (Error::leftToNextOpen): either, and that start's note
//   (Database::takeFinishedChanges) says which, naming the operation's tables.
// And where the disk refuses only once in the undo, the undo is made before the word: the refusal is
// a plain one.
#include "dbase/database.h"
#include "dbase/error.h"
#include "dbase/table.h"
#include "tests/support/fault_matrix.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <memory>
#include <optional>
#include <strings.h>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace dbase;
using testsupport::FaultPlan;
using testsupport::FaultyDisk;

namespace {

const char* const kItems = "Tetel.dbf";
const char* const kNames = "Nevek.dbf";

// Both tables as a start reads them: each row's deleted flag, name and memo.
std::string rowsOf(Database& db, const char* table, bool memo) {
    Table t(db, table);
    t.open();
    t.setShowDeleted(true);
    std::string s;
    for (t.first(); !t.eof(); t.next()) {
        if (t.isDeleted()) s += '*';
        s += t.asString("NEV");
        if (memo) s += '|' + t.memo("MEGJ");
        s += ';';
    }
    return s;
}

struct Start {
    std::string state;
    std::vector<Database::FinishedChange> notes;
};

// A new start of the program on the folder: the database, each table opened, its notes taken.
Start newStart(const fs::path& folder) {
    Database db(folder);
    Start s;
    s.state = "items " + rowsOf(db, kItems, true) + " names " + rowsOf(db, kNames, false);
    s.notes = db.takeFinishedChanges();
    return s;
}

void makeFixture(const fs::path& folder) {
    Database db(folder);
    db.createTable(kItems, {{"NEV", 'C', 20, 0}, {"MEGJ", 'M', 10, 0}});
    db.createTable(kNames, {{"NEV", 'C', 20, 0}});
    Table items(db, kItems);
    items.open();
    for (const char* name : {"citrom", "alma", "dio", "beta"}) {
        items.insert();
        items.setString("NEV", name);
        items.setMemo("MEGJ", std::string("jegyzet ") + name);
        items.post();
    }
    items.gotoRecNo(3);
    items.remove();
    Table names(db, kNames);
    names.open();
    for (const char* name : {"beta", "alma"}) {
        names.insert();
        names.setString("NEV", name);
        names.post();
    }
}

// The cell's program: its database and a cursor on each table.
struct World {
    std::unique_ptr<Database> db;
    std::unique_ptr<Table> items, names;
    void open(const fs::path& folder, bool exclusive) {
        db = std::make_unique<Database>(folder);
        items = std::make_unique<Table>(*db, kItems);
        items->setExclusive(exclusive);
        items->open();
        names = std::make_unique<Table>(*db, kNames);
        names->open();
    }
    // The program ends: every table closed, the database let go (cancel and close never refuse).
    void end() {
        items->close();
        names->close();
        items.reset();
        names.reset();
        db.reset();
    }
};

struct Operation {
    const char* what;
    bool exclusive;
    std::vector<std::string> tables; // the tables it changes, as a note names them
    std::function<void(World&)> run;
};

const std::vector<Operation>& operations() {
    static const std::vector<Operation> all = {
        {"a save in place with a memo", false, {kItems},
         [](World& w) {
             w.items->gotoRecNo(4);
             w.items->edit();
             w.items->setString("NEV", "banan");
             w.items->setMemo("MEGJ", "új jegyzet");
             w.items->post();
         }},
        {"an append", false, {kNames},
         [](World& w) {
             w.names->insert();
             w.names->setString("NEV", "korte");
             w.names->post();
         }},
        {"a unit over two tables", false, {kItems, kNames},
         [](World& w) {
             UnitOfWork unit(*w.db);
             w.items->gotoRecNo(2);
             w.items->edit();
             w.items->setString("NEV", "anyag");
             w.items->post();
             w.names->insert();
             w.names->setString("NEV", "anyag");
             w.names->post();
             (void)unit.commit();
         }},
        {"a pack", true, {kItems}, [](World& w) { w.items->pack(); }},
        {"an emptying", false, {kItems, kNames},
         [](World& w) { Table::emptyTables({w.items.get(), w.names.get()}); }},
    };
    return all;
}

enum class Word { Done, Refused, Left };
const char* nameOf(Word w) {
    return w == Word::Done ? "done" : w == Word::Refused ? "refused" : "left to the next open";
}

struct Cell {
    Word word = Word::Done;
    std::string what; // the refusal's text
    Start start;      // the next start, once the disk answers
    long calls = 0;   // calls the operation made
};

// One run of `op` on a fresh copy of the fixture, the disk failing by `plan`; the program ends before
// the disk answers, then a new start.
Cell runCell(const fs::path& fixture, const fs::path& folder, const Operation& op, const FaultPlan& plan) {
    fs::remove_all(folder);
    testsupport::copyFolder(fixture, folder);
    Cell c;
    World w;
    w.open(folder, op.exclusive);
    {
        FaultyDisk disk(plan);
        disk.install();
        try {
            op.run(w);
        } catch (const Error& e) {
            c.word = e.leftToNextOpen() ? Word::Left : Word::Refused;
            c.what = e.what();
        }
        c.calls = disk.calls;
        w.end();
    } // the disk answers
    c.start = newStart(folder);
    return c;
}

bool notesSay(const std::vector<Database::FinishedChange>& notes, const std::string& table, bool completed) {
    return std::any_of(notes.begin(), notes.end(), [&](const Database::FinishedChange& f) {
        return f.completed == completed && strcasecmp(f.table.c_str(), table.c_str()) == 0;
    });
}

// What is wrong with a cell's next start for the word given; "" where it is right.
std::string judge(const Cell& c, const Operation& op, const std::string& before, const std::string& after) {
    const std::string& got = c.start.state;
    switch (c.word) {
    case Word::Done:
        return got == after ? "" : "told done, the next start holds " + got;
    case Word::Refused:
        return got == before ? "" : "told refused (" + c.what + "), the next start holds " + got;
    case Word::Left:
        if (c.what.find("may still be completed when the folder is next opened") == std::string::npos)
            return "left to the next open without saying so: " + c.what;
        if (got != before && got != after) return "left to the next open, the next start holds " + got;
        for (const std::string& t : op.tables)
            if (!notesSay(c.start.notes, t, got == after))
                return std::string("the next start ") + (got == after ? "completed" : "dropped") +
                       " it without a note naming " + t;
        return "";
    }
    return "";
}

class RefusalRestart : public ::testing::Test {
protected:
    testsupport::TempDir dir{"kelvaro-test", /*inMemory=*/true};
    fs::path fixture = dir.path() / "fixture";
    fs::path folder = dir.path() / "cell";
    void SetUp() override {
        fs::create_directories(fixture);
        makeFixture(fixture);
    }
};

// Every call failing for good from call N, the program ending while the disk refuses.
TEST_F(RefusalRestart, TheWordGivenIsWhatTheNextStartMakesOfIt) {
    for (const Operation& op : operations()) {
        SCOPED_TRACE(op.what);
        const Cell clean = runCell(fixture, folder, op, FaultPlan{});
        ASSERT_EQ(clean.word, Word::Done) << clean.what;
        const std::string before = newStart(fixture).state, after = clean.start.state;
        ASSERT_NE(before, after);
        int left = 0, bad = 0;
        for (long n = 1; n <= clean.calls + 1; ++n) {
            const Cell c = runCell(fixture, folder, op, FaultPlan{FaultPlan::Mode::ForGood, n, 0, EIO, {}});
            if (c.word == Word::Left) ++left;
            if (const std::string wrong = judge(c, op, before, after); !wrong.empty() && ++bad <= 5)
                ADD_FAILURE() << "call " << n << " failing for good, " << nameOf(c.word) << ": " << wrong;
        }
        EXPECT_EQ(bad, 0);
        // Where the disk refuses the undo as well, some cells can only be left to the next open.
        EXPECT_GT(left, 0);
    }
}

// One call of the operation failing and one of its undo after it: the undo is made before the word,
// so the refusal is a plain one and holds at the next start.
TEST_F(RefusalRestart, OneFaultInTheUndoIsOutlastedBeforeTheWord) {
    for (const Operation& op : operations()) {
        SCOPED_TRACE(op.what);
        const Cell clean = runCell(fixture, folder, op, FaultPlan{});
        const std::string before = newStart(fixture).state, after = clean.start.state;
        int bad = 0;
        for (long n = 1; n <= clean.calls; ++n)
            for (long m = 1; m <= 3; ++m) {
                const Cell c = runCell(fixture, folder, op, FaultPlan{FaultPlan::Mode::Twice, n, m, EIO, {}});
                std::string wrong = judge(c, op, before, after);
                if (wrong.empty() && c.word == Word::Left) wrong = "left to the next open: " + c.what;
                if (!wrong.empty() && ++bad <= 5)
                    ADD_FAILURE() << "calls " << n << " and " << n + m << " failing: " << wrong;
            }
        EXPECT_EQ(bad, 0);
    }
}

// A save refused with its undo owed, cancelled and closed before anything reads the table again once
// the disk answers: the close undoes it, and no later start stores it.
TEST_F(RefusalRestart, ASaveWhoseUndoIsOwedIsUndoneAtTheClose) {
    const Operation& save = operations().front();
    const std::string before = newStart(fixture).state;
    const Cell clean = runCell(fixture, folder, save, FaultPlan{});
    int owed = 0;
    for (long n = 1; n <= clean.calls; ++n) {
        fs::remove_all(folder);
        testsupport::copyFolder(fixture, folder);
        World w;
        w.open(folder, false);
        bool left = false;
        {
            FaultyDisk disk(FaultPlan{FaultPlan::Mode::ForGood, n, 0, EIO, {}});
            disk.install();
            try {
                save.run(w);
            } catch (const Error& e) {
                left = e.leftToNextOpen();
            }
        } // the disk answers
        if (!left) {
            w.end();
            continue;
        }
        ++owed;
        w.items->cancel();
        w.end();
        const Start s = newStart(folder);
        EXPECT_EQ(s.state, before) << "call " << n << " failing for good: the refused save is stored";
        EXPECT_TRUE(s.notes.empty()) << "call " << n << ": a note for a save the close undid";
    }
    EXPECT_GT(owed, 0);
}

} // namespace
