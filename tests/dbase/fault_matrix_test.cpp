// Every call the engine makes to the disk, failing in turn. For each operation that writes (a save
// with a memo; a unit of work over two tables with a memo, a tag and a detail cursor; an ordinary open;
// a pack; an emptying), the operation is run once with nothing failing, to count its calls, and then
// once for every call N: with call N failing once, with call N and every later one failing until the
// disk answers again, with the data folder losing this account's search right at call N, and, where
// the operation was refused, with call N and each later call N+M failing (the second fault meets the
// engine reading again what the first gave up). One judge for every cell:
// - a refusal is the disk's error in the engine's words for it (a read's as a read error, a write's as a
//   write error), or the folder's as one out of reach: never a damaged file, a read-only one, an odd
//   entry or a missing right;
// - nothing of an operation refused is shown through any path (a field, a memo, a record number, a count,
//   the record view, a tag's order, the detail cursor), while the disk refuses nor after; every cursor
//   stands on the record it shows, at an end only where it shows none;
// - cancel() and close() never refuse;
// - once the disk answers, every table reads, saves, closes and takes a new unit, each stored once, and
//   the files are as before a refused operation or as after one that went through, never between.
#include "dbase/database.h"
#include "dbase/error.h"
#include "dbase/file_view.h"
#include "dbase/record.h"
#include "dbase/table.h"
#include "tests/support/fault_matrix.h"
#include "tests/support/other_account.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace dbase;
using testsupport::FaultPlan;
using testsupport::FaultyDisk;

namespace {

const char* const kItems = "Tetel.dbf"; // a table with a memo file, read in a tag's order
const char* const kNames = "Nevek.dbf"; // the rows named as an item's: the detail

// A row as stored: its deleted flag, its name and its memo ("" for a table without one).
struct Row {
    bool deleted = false;
    std::string name, memo;
    bool operator==(const Row& o) const { return deleted == o.deleted && name == o.name && memo == o.memo; }
};
using Rows = std::vector<Row>;
// The rows of both tables in record order.
struct State {
    Rows items, names;
    bool operator==(const State& o) const { return items == o.items && names == o.names; }
};

std::string text(const Rows& rows) {
    std::string s;
    for (const Row& r : rows)
        s += (r.deleted ? "*" : "") + r.name + (r.memo.empty() ? "" : "|" + r.memo) + ";";
    return s;
}
std::string text(const State& s) {
    return "items " + text(s.items) + " names " + text(s.names);
}

// What the live rows show through a cursor: in record order, or in name order (the tag's, for the
// plain lower-case names used here the bytes' order).
std::string shownText(Rows rows, bool byName) {
    rows.erase(std::remove_if(rows.begin(), rows.end(), [](const Row& r) { return r.deleted; }), rows.end());
    if (byName)
        std::stable_sort(rows.begin(), rows.end(),
                         [](const Row& a, const Row& b) { return a.name < b.name; });
    return text(rows);
}

std::vector<IndexDef> nameTag() {
    return {{"NEV", {"NEV"}}};
}

Rows storedRows(Database& db, const char* table, bool memo) {
    Table t(db, table);
    t.open();
    t.setShowDeleted(true);
    Rows rows;
    for (t.first(); !t.eof(); t.next())
        rows.push_back({t.isDeleted(), t.asString("NEV"), memo ? t.memo("MEGJ") : ""});
    return rows;
}

// The tables as a new database of the folder reads them (finishing what a unit left, as a start does).
State stored(const fs::path& folder) {
    Database db(folder);
    return {storedRows(db, kItems, true), storedRows(db, kNames, false)};
}

// A cell's data folder: a copy of the fixture, its database and cursors.
struct World {
    fs::path folder;
    std::unique_ptr<Database> db;
    // The items in name order (the unit's cursor), the items in record order, the names in record
    // order, and the names of the current item in name order (the detail).
    std::unique_ptr<Table> own, other, names, detail;

    void open(bool exclusive) {
        db = std::make_unique<Database>(folder);
        own = std::make_unique<Table>(*db, kItems, nameTag());
        own->setExclusive(exclusive);
        own->setIndexName("NEV");
        own->open();
        if (!exclusive) { // a table held for sole use has one cursor
            other = std::make_unique<Table>(*db, kItems, nameTag());
            other->open();
        }
        names = std::make_unique<Table>(*db, kNames, nameTag());
        names->open();
        detail = std::make_unique<Table>(*db, kNames, nameTag());
        detail->setIndexName("NEV");
        detail->open();
        detail->setMasterSource(own.get());
        detail->setMasterFields("NEV");
    }
    std::vector<Table*> cursors() const {
        std::vector<Table*> all;
        for (Table* t : {own.get(), other.get(), names.get(), detail.get()})
            if (t) all.push_back(t);
        return all;
    }
    void close() {
        for (Table* t : {detail.get(), names.get(), other.get(), own.get()})
            if (t) t->close();
        detail.reset();
        names.reset();
        other.reset();
        own.reset();
        db.reset();
    }
};

// The fixture: items with memos (one deleted, so a pack has something to do), and the names.
void makeFixture(const fs::path& folder) {
    Database db(folder);
    db.createTable(kItems, {{"NEV", 'C', 20, 0}, {"MEGJ", 'M', 10, 0}});
    db.createTable(kNames, {{"NEV", 'C', 20, 0}});
    Table items(db, kItems);
    items.open();
    for (const auto& [name, memo] : std::vector<std::pair<const char*, const char*>>{
             {"citrom", "harmadik jegyzet"}, {"alma", "első jegyzet"}, {"dio", "törölt"}, {"beta", ""}}) {
        items.insert();
        items.setString("NEV", name);
        if (*memo) items.setMemo("MEGJ", memo);
        items.post();
    }
    items.gotoRecNo(3);
    items.remove();
    Table names(db, kNames);
    names.open();
    for (const char* name : {"beta", "alma", "beta"}) {
        names.insert();
        names.setString("NEV", name);
        names.post();
    }
}

struct Operation {
    const char* what;
    bool inWorld;   // the operation runs on the cell's open world; else it opens it
    bool exclusive; // the items are opened for sole use
    // Runs it; a warning it returns (a unit that stands, with a step after its durable point failed).
    std::function<std::optional<Error>(World&)> run;
};

const std::vector<Operation>& operations() {
    static const std::vector<Operation> all = {
        {"a save with a memo", true, false,
         [](World& w) -> std::optional<Error> {
             w.own->findKey(KeyValue("beta"));
             w.own->edit();
             w.own->setString("NEV", "banan");
             w.own->setMemo("MEGJ", "új jegyzet");
             w.own->post();
             return std::nullopt;
         }},
        {"a unit over two tables", true, false,
         [](World& w) -> std::optional<Error> {
             UnitOfWork unit(*w.db);
             w.own->findKey(KeyValue("alma"));
             w.own->edit();
             w.own->setString("NEV", "anyag");
             w.own->setMemo("MEGJ", "egység jegyzete");
             w.own->post();
             w.names->insert();
             w.names->setString("NEV", "anyag");
             w.names->post();
             return unit.commit();
         }},
        {"an open", false, false,
         [](World& w) -> std::optional<Error> {
             w.open(false);
             return std::nullopt;
         }},
        {"a pack", true, true,
         [](World& w) -> std::optional<Error> {
             w.own->pack();
             return std::nullopt;
         }},
        {"an emptying", true, false,
         [](World& w) -> std::optional<Error> {
             Table::emptyTables({w.own.get(), w.names.get()});
             return std::nullopt;
         }},
    };
    return all;
}

using testsupport::copyFolder;
using testsupport::refusedByDisk;
using testsupport::wrongWords;

// Every way the program reads the tables, as text; `problems` gets what is shown wrong, where `state`
// is what the files hold. While the disk refuses (`refusing`), a read refused with its error is
// right too.
class Reads {
public:
    Reads(World& w, const State& state, const FaultPlan& plan, bool refusing,
          std::vector<std::string>& problems)
        : w_(w), state_(state), plan_(plan), refusing_(refusing), problems_(problems) {}

    void all() {
        // Where each cursor stands, before anything moves it.
        for (Table* t : w_.cursors())
            place(*t);
        check(
            "the items in name order", [&] { return shown(*w_.own, true); }, shownText(state_.items, true));
        if (w_.other)
            check(
                "the items in record order", [&] { return shown(*w_.other, true); },
                shownText(state_.items, false));
        check(
            "the names in record order", [&] { return shown(*w_.names, false); },
            shownText(state_.names, false));
        check(
            "the items' count", [&] { return std::to_string(w_.own->rawRecordCount()); },
            std::to_string(state_.items.size()));
        check(
            "the items' record view", [&] { return viewed(w_.own->fileView()); }, viewedText(state_.items));
        check(
            "the names' record view", [&] { return viewed(w_.names->fileView()); }, viewedText(state_.names));
        // The detail of each item in name order.
        Rows live = state_.items;
        live.erase(std::remove_if(live.begin(), live.end(), [](const Row& r) { return r.deleted; }),
                   live.end());
        std::stable_sort(live.begin(), live.end(),
                         [](const Row& a, const Row& b) { return a.name < b.name; });
        check(
            "the detail of each item",
            [&] {
                std::string s;
                for (w_.own->first(); !w_.own->eof(); w_.own->next())
                    s += w_.own->asString("NEV") + ":" + shown(*w_.detail, false) + " ";
                return s;
            },
            [&] {
                std::string s;
                for (const Row& item : live) {
                    Rows of;
                    for (const Row& n : state_.names)
                        if (!n.deleted && n.name == item.name) of.push_back(n);
                    s += item.name + ":" + text(of) + " ";
                }
                return s;
            }());
    }

private:
    World& w_;
    const State& state_;
    const FaultPlan& plan_;
    bool refusing_;
    std::vector<std::string>& problems_;

    const Rows& rowsOf(const Table& t) const { return t.fileName() == kItems ? state_.items : state_.names; }

    static std::string shown(Table& t, bool memo) {
        std::string s;
        for (t.first(); !t.eof(); t.next()) {
            const std::string m = memo ? t.memo("MEGJ") : "";
            s += t.asString("NEV") + (m.empty() ? "" : "|" + m) + ";";
        }
        return s;
    }
    static std::string viewed(const FileView& v) {
        std::string s;
        for (std::uint32_t r = 1; r <= v.recordCount(); ++r) {
            const char* rec = v.record(r);
            s += (rec[0] == '*' ? "*" : "") + rec::fieldText(rec, v.schema().fields[0]) + ";";
        }
        return s;
    }
    static std::string viewedText(const Rows& rows) {
        std::string s;
        for (const Row& r : rows)
            s += (r.deleted ? "*" : "") + r.name + ";";
        return s;
    }

    void check(const char* what, const std::function<std::string()>& read, const std::string& expected) {
        try {
            const std::string got = read();
            if (got != expected)
                problems_.push_back(std::string(what) + " shows \"" + got + "\", the files hold \"" +
                                    expected + "\"");
        } catch (const Error& e) {
            if (!refusing_ || !refusedByDisk(e, plan_))
                problems_.push_back(std::string(what) + " refused: " + e.what());
        }
    }

    // A cursor at an end shows no record, and only where it has none to show; one on a record shows
    // that record.
    void place(Table& t) {
        try {
            const bool bof = t.bof(), eof = t.eof();
            const std::uint32_t at = t.recNo();
            std::uint32_t visible = 0;
            const Rows& rows = rowsOf(t);
            for (const Row& r : rows)
                visible += r.deleted ? 0 : 1;
            const std::string who = t.fileName() + (&t == w_.detail.get() ? " (detail)" : "");
            if (bof && eof && visible > 0 && &t != w_.detail.get()) {
                problems_.push_back(who + " cursor says it is at both ends of " + std::to_string(visible) +
                                    " rows");
                return;
            }
            if (at == 0) return;
            if (at > rows.size()) {
                problems_.push_back(who + " cursor stands on record " + std::to_string(at) + " of " +
                                    std::to_string(rows.size()));
                return;
            }
            if (t.asString("NEV") != rows[at - 1].name)
                problems_.push_back(who + " cursor on record " + std::to_string(at) + " shows \"" +
                                    t.asString("NEV") + "\", the record holds \"" + rows[at - 1].name + "\"");
        } catch (const Error& e) {
            if (!refusing_ || !refusedByDisk(e, plan_))
                problems_.push_back(t.fileName() + " cursor's place refused: " + e.what());
        }
    }
};

// The new writes once the disk answers: a save of an edit and of a new row on each table, and a unit
// over both. What they store is added to `state`.
void writeAgain(World& w, State& state) {
    Rows live;
    std::vector<std::size_t> at;
    for (std::size_t i = 0; i < state.items.size(); ++i)
        if (!state.items[i].deleted) at.push_back(i);
    std::stable_sort(at.begin(), at.end(),
                     [&](std::size_t a, std::size_t b) { return state.items[a].name < state.items[b].name; });
    w.own->first();
    if (!at.empty()) {
        w.own->edit();
        w.own->setMemo("MEGJ", "átírt");
        w.own->post();
        state.items[at.front()].memo = "átírt";
    }
    Table& items = w.other ? *w.other : *w.own;
    items.insert();
    items.setString("NEV", "zold");
    items.setMemo("MEGJ", "friss");
    items.post();
    state.items.push_back({false, "zold", "friss"});
    w.names->insert();
    w.names->setString("NEV", "zold");
    w.names->post();
    state.names.push_back({false, "zold", ""});
    UnitOfWork unit(*w.db);
    items.insert();
    items.setString("NEV", "utolso");
    items.setMemo("MEGJ", "az utolsó");
    items.post();
    w.names->insert();
    w.names->setString("NEV", "utolso");
    w.names->post();
    if (std::optional<Error> warning = unit.commit()) throw *warning;
    state.items.push_back({false, "utolso", "az utolsó"});
    state.names.push_back({false, "utolso", ""});
}

// Runs one cell in the folder `folder` (a copy of the fixture); its problems, each prefixed with the
// cell's name.
std::vector<std::string> runCell(const Operation& op, const fs::path& folder, const FaultPlan& plan,
                                 const State& before, const State& after) {
    std::vector<std::string> problems;
    World w;
    w.folder = folder;
    try {
        if (op.inWorld) w.open(op.exclusive);
    } catch (const Error& e) {
        return {std::string("the world would not open: ") + e.what()};
    }
    FaultyDisk disk(plan);
    disk.keepNames = std::getenv("KELVARO_MATRIX_THEN") != nullptr;
    disk.install();
    bool refused = false;
    std::string refusal;
    try {
        if (std::optional<Error> warning = op.run(w))
            if (std::string wrong = wrongWords(*warning, disk, plan); !wrong.empty())
                problems.push_back("its warning is " + wrong);
    } catch (const Error& e) {
        refused = true;
        refusal = e.what();
        if (std::string wrong = wrongWords(e, disk, plan); !wrong.empty())
            problems.push_back("refused " + wrong);
    } catch (const std::exception& e) {
        refused = true;
        problems.push_back(std::string("refused with no engine error: ") + e.what());
    }
    if (refused && !disk.failed && plan.mode != FaultPlan::Mode::Search)
        problems.push_back("refused where no call failed");
    const State& expected = refused ? before : after;
    if (refused && !op.inWorld) {
        // An open refused half-way: what it did open is closed, and it is done again below.
        for (Table* t : w.cursors()) {
            try {
                t->close();
            } catch (const Error& e) {
                problems.push_back(t->fileName() + " close() after a refused open refused: " + e.what());
            }
        }
        w.close();
    }
    // An edit the refusal left open is given up, as the user does: while the disk still refuses too.
    for (Table* t : w.cursors()) {
        try {
            t->cancel();
        } catch (const Error& e) {
            problems.push_back(t->fileName() + " cancel() refused: " + e.what());
        }
    }
    if (disk.refusing() && w.own) Reads(w, expected, plan, true, problems).all();
    if (disk.keepNames)
        for (std::size_t i = 0; i < disk.names.size(); ++i)
            std::fprintf(stderr, "cell call %zu: %s\n", i + 1, disk.names[i]);
    disk.answer();
    State now = expected;
    if (!w.own) {
        // The open was refused: it is done again with the disk answering.
        try {
            w.open(false);
        } catch (const Error& e) {
            problems.push_back(std::string("an open once the disk answers is refused: ") + e.what());
            return problems;
        }
    }
    Reads(w, expected, plan, false, problems).all();
    try {
        writeAgain(w, now);
    } catch (const Error& e) {
        problems.push_back(std::string("a save once the disk answers is refused: ") + e.what());
        now = State{};
    }
    for (Table* t : w.cursors()) {
        try {
            t->close();
        } catch (const Error& e) {
            problems.push_back(t->fileName() + " close() refused: " + e.what());
        }
    }
    w.close();
    if (!problems.empty())
        problems.push_back("(the operation " + (refused ? "was refused: " + refusal : "went through") + ")");
    if (now.items.empty() && now.names.empty()) return problems;
    try {
        const State got = stored(folder);
        if (!(got == now))
            problems.push_back("the files hold \"" + text(got) + "\", not \"" + text(now) + "\"");
    } catch (const Error& e) {
        problems.push_back(std::string("the files cannot be read: ") + e.what());
    }
    return problems;
}

// The matrix of one operation. `modes` says which plans run; `errs` the errnos of the disk's faults.
struct Matrix {
    const Operation& op;
    fs::path fixture;
    State before, after;
    long calls = 0;                 // the calls of the operation with nothing failing
    std::vector<const char*> names; // their names
    std::vector<std::string> problems;
    long cells = 0;

    Matrix(const Operation& o, const fs::path& fix) : op(o), fixture(fix) {}

    // The operation with nothing failing: its calls, and the files after it.
    void measure(const fs::path& scratch) {
        copyFolder(fixture, scratch);
        before = stored(scratch);
        World w;
        w.folder = scratch;
        if (op.inWorld) w.open(op.exclusive);
        FaultyDisk disk;
        disk.keepNames = true;
        disk.install();
        op.run(w);
        calls = disk.calls;
        names = disk.names;
        if (std::getenv("KELVARO_MATRIX_CALL"))
            for (std::size_t i = 0; i < names.size(); ++i)
                std::fprintf(stderr, "%s call %zu: %s\n", op.what, i + 1, names[i]);
        disk.answer();
        w.close();
        after = stored(scratch);
        fs::remove_all(scratch);
    }

    // A cell; true where the operation was refused.
    // KELVARO_MATRIX_CALL=N runs the cells of call N only, KELVARO_MATRIX_THEN=M those of its second
    // fault M calls later (a developer looking at one).
    void cell(const fs::path& root, const FaultPlan& plan) {
        if (const char* only = std::getenv("KELVARO_MATRIX_CALL"); only && std::atol(only) != plan.at) return;
        if (const char* then = std::getenv("KELVARO_MATRIX_THEN"); then && std::atol(then) != plan.then) return;
        ++cells;
        const fs::path folder = root / ("cell" + std::to_string(cells));
        copyFolder(fixture, folder);
        for (const std::string& p : runCell(op, folder, plan, before, after)) {
            std::ostringstream s;
            s << "call " << plan.at << " (" << (plan.at <= calls ? names[plan.at - 1] : "after") << ")";
            if (plan.mode == FaultPlan::Mode::Twice) s << " and " << plan.at + plan.then;
            s << " " << testsupport::nameOf(plan.mode) << " (" << std::strerror(plan.err) << "): " << p;
            problems.push_back(s.str());
        }
        std::error_code ec;
        fs::remove_all(folder, ec);
    }

    std::string report() const {
        std::string s = std::string(op.what) + ": " + std::to_string(cells) + " cells of " +
                        std::to_string(calls) + " calls, " + std::to_string(problems.size()) + " problems";
        for (std::size_t i = 0; i < problems.size(); ++i)
            s += "\n  " + problems[i];
        return s;
    }
};

// Whether call `at` of the operation is refused once it fails (measured by one cell of its own).
bool refusedAt(const Operation& op, const fs::path& fixture, const fs::path& folder, long at, int err) {
    copyFolder(fixture, folder);
    World w;
    w.folder = folder;
    bool refused = false;
    {
        if (op.inWorld) w.open(op.exclusive);
        FaultyDisk disk(FaultPlan{FaultPlan::Mode::Once, at, 0, err, {}});
        disk.install();
        try {
            op.run(w);
        } catch (const std::exception&) {
            refused = true;
        }
    }
    w.close();
    std::error_code ec;
    fs::remove_all(folder, ec);
    return refused;
}

class FaultMatrix : public ::testing::TestWithParam<std::size_t> {
protected:
    testsupport::TempDir root{"kelvaro-matrix", /*inMemory=*/true};
    fs::path fixture() {
        const fs::path f = root.path() / "fixture";
        if (!fs::exists(f)) {
            fs::create_directories(f);
            makeFixture(f);
        }
        return f;
    }
};

std::string nameOfParam(const ::testing::TestParamInfo<std::size_t>& info) {
    static const char* const names[] = {"SaveWithMemo", "UnitOverTwoTables", "Open", "Pack", "Emptying"};
    return names[info.param];
}

// Each call failing once and for good: as a failing disk (EIO), a network file system's stale handle
// (ESTALE), a full disk (ENOSPC) and a process out of descriptors (EMFILE).
TEST_P(FaultMatrix, EveryCallFailingOnceAndForGood) {
    Matrix m(operations()[GetParam()], fixture());
    m.measure(root.path() / "measure");
    ASSERT_GT(m.calls, 5) << "the operation made no calls through the layers";
    if (GetParam() != 2) {
        ASSERT_FALSE(m.before == m.after) << "the operation changed nothing";
    }
    for (long n = 1; n <= m.calls; ++n)
        for (FaultPlan::Mode mode : {FaultPlan::Mode::Once, FaultPlan::Mode::ForGood})
            for (int err : testsupport::kDiskErrors)
                m.cell(root.path(), FaultPlan{mode, n, 0, err, {}});
    EXPECT_TRUE(m.problems.empty()) << m.report();
    RecordProperty("cells", std::to_string(m.cells));
}

// Where a call failing once refuses the operation, each later call failing too: the engine reading
// again what it gave up meets the disk's second fault.
TEST_P(FaultMatrix, EverySecondFaultAfterARefusal) {
    Matrix m(operations()[GetParam()], fixture());
    m.measure(root.path() / "measure");
    for (long n = 1; n <= m.calls; ++n) {
        if (!refusedAt(m.op, m.fixture, root.path() / "probe", n, EIO)) continue;
        // The calls after a refusal: those of the refused operation and of the reads after it.
        for (long then = 1; then <= m.calls + 40; ++then)
            m.cell(root.path(), FaultPlan{FaultPlan::Mode::Twice, n, then, then % 2 ? EIO : ESTALE, {}});
    }
    EXPECT_TRUE(m.problems.empty()) << m.report();
    RecordProperty("cells", std::to_string(m.cells));
}

// The data folder losing this account's search right at each call (its owner may still write it):
// run as an ordinary account, since root passes through any folder.
TEST_P(FaultMatrix, TheFolderOutOfReachAtEveryCall) {
    const fs::path fix = fixture();
    ::chmod(root.path().c_str(), 0755);
    ::chmod(fix.c_str(), 0755);
    for (const fs::directory_entry& e : fs::directory_iterator(fix))
        ::chmod(e.path().c_str(), 0644);
    const testsupport::Account account =
        testsupport::canChangeAccount() ? testsupport::nobody() : testsupport::sameAccount();
    const Operation& op = operations()[GetParam()];
    const std::string said = testsupport::asAccount(
        account,
        [&]() -> std::string {
            testsupport::TempDir own{"kelvaro-matrix-account", /*inMemory=*/true};
            Matrix m(op, fix);
            m.measure(own.path() / "measure");
            for (long n = 1; n <= m.calls; ++n) {
                const fs::path data = own.path() / ("reach" + std::to_string(n));
                fs::create_directories(data);
                ::chmod(data.c_str(), 0775);
                copyFolder(fix, data);
                for (const std::string& p : runCell(
                         op, data, FaultPlan{FaultPlan::Mode::Search, n, 0, EACCES, data}, m.before, m.after))
                    m.problems.push_back("search right lost at call " + std::to_string(n) + ": " + p);
                ++m.cells;
                ::chmod(data.c_str(), 0775);
                std::error_code ec;
                fs::remove_all(data, ec);
            }
            return m.problems.empty() ? "" : m.report();
        },
        600);
    EXPECT_EQ(said, "");
}

INSTANTIATE_TEST_SUITE_P(Operations, FaultMatrix, ::testing::Range<std::size_t>(0, 5), nameOfParam);

} // namespace
