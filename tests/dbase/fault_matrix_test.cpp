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
#include "tests/support/known_failures.h"
#include "tests/support/other_account.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fnmatch.h>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace dbase;
using testsupport::FaultPlan;
using testsupport::KnownFailure;
using testsupport::Verdict;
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
// With `memoBlock` other than 512, the memo file's blocks are that long (its header stays 512 bytes:
// the first free block is the one after it).
void makeFixture(const fs::path& folder, std::uint16_t memoBlock = 512) {
    Database db(folder);
    db.createTable(kItems, {{"NEV", 'C', 20, 0}, {"MEGJ", 'M', 10, 0}});
    db.createTable(kNames, {{"NEV", 'C', 20, 0}});
    if (memoBlock != 512) {
        std::fstream memo(folder / "Tetel.dbt", std::ios::in | std::ios::out | std::ios::binary);
        const std::uint32_t firstFree = 512 / memoBlock;
        const unsigned char head[4] = {static_cast<unsigned char>(firstFree), 0, 0, 0};
        memo.write(reinterpret_cast<const char*>(head), 4);
        memo.seekp(20);
        const unsigned char size[2] = {static_cast<unsigned char>(memoBlock & 0xFF),
                                       static_cast<unsigned char>(memoBlock >> 8)};
        memo.write(reinterpret_cast<const char*>(size), 2);
    }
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

// The word an operation gave its user: stored, stored with a warning (a step after its durable point
// failed), refused, or refused saying that the next open of the folder may still complete or drop it.
enum class Word { Stored, Warned, Refused, LeftToNextOpen };

const char* nameOf(Word w) {
    static const char* const names[] = {"stored", "stored with a warning", "refused", "left to the next open"};
    return names[int(w)];
}

struct Outcome {
    Word word = Word::Stored;
    std::string words; // the warning's or the refusal's text
};

// Runs the operation on `w` under `disk` (installed by the caller); its word, and in `problems` what
// is wrong with its words.
Outcome runJudged(const Operation& op, World& w, const FaultyDisk& disk, const FaultPlan& plan,
                  std::vector<std::string>& problems) {
    Outcome o;
    try {
        if (std::optional<Error> warning = op.run(w)) {
            o = {Word::Warned, warning->what()};
            if (std::string wrong = wrongWords(*warning, disk, plan); !wrong.empty())
                problems.push_back("its warning is " + wrong);
        }
    } catch (const Error& e) {
        o = {testsupport::leftToNextOpen(e) ? Word::LeftToNextOpen : Word::Refused, e.what()};
        if (std::string wrong = wrongWords(e, disk, plan); !wrong.empty())
            problems.push_back("refused " + wrong);
    } catch (const std::exception& e) {
        o = {Word::Refused, e.what()};
        problems.push_back(std::string("refused with no engine error: ") + e.what());
    }
    if (o.word != Word::Stored && o.word != Word::Warned && !disk.failed && plan.mode != FaultPlan::Mode::Search)
        problems.push_back("refused where no call failed");
    return o;
}

// KELVARO_MATRIX_CALL=N: each cell run is printed with its plan and the operation's words.
void printCell(const std::string& cell, const Outcome& o) {
    if (std::getenv("KELVARO_MATRIX_CALL"))
        std::fprintf(stderr, "cell %s: %s%s%s\n", cell.c_str(), nameOf(o.word), o.words.empty() ? "" : ": ",
                     o.words.c_str());
}

// The cell's world in `folder`, opened where the operation runs on it; "" or why it would not open.
std::string openWorld(World& w, const fs::path& folder, const Operation& op) {
    w.folder = folder;
    try {
        if (op.inWorld) w.open(op.exclusive);
    } catch (const Error& e) {
        return std::string("the world would not open: ") + e.what();
    }
    return "";
}

// Gives up each cursor's edit (`close`: closes each cursor), which never refuses; `when` names the
// moment in a problem.
void everyCursor(World& w, bool close, const std::string& when, std::vector<std::string>& problems) {
    for (Table* t : w.cursors()) {
        try {
            close ? t->close() : t->cancel();
        } catch (const Error& e) {
            problems.push_back(t->fileName() + (close ? " close()" : " cancel()") + when + " refused: " + e.what());
        }
    }
}

// Runs one cell in the folder `folder` (a copy of the fixture); its problems, each prefixed with the
// cell's name.
std::vector<std::string> runCell(const Operation& op, const fs::path& folder, const FaultPlan& plan,
                                 const State& before, const State& after, const std::string& cellName = {}) {
    std::vector<std::string> problems;
    World w;
    if (std::string no = openWorld(w, folder, op); !no.empty()) return {no};
    FaultyDisk disk(plan);
    disk.keepNames = std::getenv("KELVARO_MATRIX_THEN") != nullptr;
    disk.install();
    const Outcome outcome = runJudged(op, w, disk, plan, problems);
    printCell(cellName, outcome);
    const bool refused = outcome.word == Word::Refused || outcome.word == Word::LeftToNextOpen;
    const std::string refusal = refused ? outcome.words : "";
    const State& expected = refused ? before : after;
    if (refused && !op.inWorld) {
        // An open refused half-way: what it did open is closed, and it is done again below.
        everyCursor(w, true, " after a refused open", problems);
        w.close();
    }
    // An edit the refusal left open is given up, as the user does: while the disk still refuses too.
    everyCursor(w, false, "", problems);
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
    everyCursor(w, true, "", problems);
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

// An errno's name: a cell's name reads the same in every locale.
const char* errName(int err) {
    switch (err) {
    case EIO:
        return "EIO";
    case ESTALE:
        return "ESTALE";
    case ENOSPC:
        return "ENOSPC";
    case EMFILE:
        return "EMFILE";
    default:
        return "?";
    }
}

// Cells that fail today, each for an engine fault named by the rule it breaks (none, as the engine
// stands): an entry is {operation, test, cells, what the judge says of them, rule}.
const std::vector<KnownFailure> kKnownFailures = {};

// The matrix of one operation. `modes` says which plans run; `errs` the errnos of the disk's faults.
struct Matrix {
    const Operation& op;
    fs::path fixture;
    State before, after;
    long calls = 0;                 // the calls of the operation with nothing failing
    std::vector<const char*> names; // their names
    Verdict verdict{kKnownFailures, op.what, "(the operation "};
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
        std::ostringstream s;
        s << "call " << plan.at << " (" << (plan.at <= calls ? names[plan.at - 1] : "after") << ")";
        if (plan.mode == FaultPlan::Mode::Twice) s << " and " << plan.at + plan.then;
        s << " " << testsupport::nameOf(plan.mode) << " " << errName(plan.err);
        if (plan.mode == FaultPlan::Mode::Twice && plan.thenErr) s << ", then " << errName(plan.thenErr);
        verdict.add(s.str(), runCell(op, folder, plan, before, after, s.str()));
        std::error_code ec;
        fs::remove_all(folder, ec);
    }

    // KELVARO_MATRIX_CALL: says so where it named a call of which no cell ran here.
    void sayIfNoneRan(const char* test) const {
        if (const char* only = std::getenv("KELVARO_MATRIX_CALL"); only && cells == 0)
            std::fprintf(stderr, "%s, %s: no cell of call %s ran here (the operation makes %ld calls)\n", op.what,
                         test, only, calls);
    }

    std::string report() const { return verdict.report(); }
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

// --- The program's end while the disk refuses, and the next starts --------------------------------

// The program ends as a user's does, while the disk may still refuse: an edit left open is given up,
// every table closed and the database let go. None of it refuses.
void endProgram(World& w, std::vector<std::string>& problems) {
    everyCursor(w, false, " at the end", problems);
    everyCursor(w, true, " at the end", problems);
    w.close();
}

// What a start made of the operation against the word its user was given: refused, the files as
// before it; stored, with a warning or without, as after it; left to the next open, either. "" where
// `got` fits.
std::string misread(const Outcome& o, const State& got, const State& before, const State& after) {
    const bool asBefore = got == before, asAfter = got == after;
    switch (o.word) {
    case Word::Refused:
        if (asBefore) return "";
        break;
    case Word::Stored:
    case Word::Warned:
        if (asAfter) return "";
        break;
    case Word::LeftToNextOpen:
        if (asBefore || asAfter) return "";
        break;
    }
    return std::string("the operation was ") + nameOf(o.word) + ", the start reads it " +
           (asBefore ? "as before it" : asAfter ? "as after it" : "neither as before nor as after it") +
           ": \"" + text(got) + "\"";
}

// The starts once the disk answers: a new start (its open and recovery) reads what the word said, the
// same as `seen` where an earlier start read the tables whole; every table then saves, closes and
// takes a unit again, and a start after that reads those saves too.
void laterStarts(const fs::path& folder, const Outcome& o, const State& before, const State& after,
                 const std::optional<State>& seen, std::vector<std::string>& problems) {
    State got;
    try {
        got = stored(folder);
    } catch (const Error& e) {
        problems.push_back(std::string("a start once the disk answers is refused: ") + e.what());
        return;
    }
    if (std::string wrong = misread(o, got, before, after); !wrong.empty()) problems.push_back(wrong);
    if (seen && !(got == *seen))
        problems.push_back("a start read \"" + text(*seen) + "\", the one after it \"" + text(got) + "\"");
    World w;
    w.folder = folder;
    State now = got;
    try {
        w.open(false);
        writeAgain(w, now);
        for (Table* t : w.cursors())
            t->close();
    } catch (const Error& e) {
        problems.push_back(std::string("a save after the start is refused: ") + e.what());
        return;
    }
    w.close();
    try {
        if (const State again = stored(folder); !(again == now))
            problems.push_back("the files hold \"" + text(again) + "\", not \"" + text(now) + "\"");
    } catch (const Error& e) {
        problems.push_back(std::string("the third start is refused: ") + e.what());
    }
}

std::string wordsOf(const Outcome& o) {
    return std::string("(the operation was ") + nameOf(o.word) + (o.words.empty() ? "" : ": " + o.words) + ")";
}

// The operation under `plan` in `folder`, the program ended while the disk refuses: its word (its words
// are judged by its single cells), and in `problems` what the end did wrong.
Outcome endedAt(const Operation& op, const fs::path& folder, const FaultPlan& plan,
                std::vector<std::string>& problems) {
    World w;
    if (std::string no = openWorld(w, folder, op); !no.empty()) {
        problems.push_back(no);
        return {Word::Refused, no};
    }
    std::vector<std::string> judgedElsewhere;
    FaultyDisk disk(plan);
    disk.install();
    const Outcome o = runJudged(op, w, disk, plan, judgedElsewhere);
    endProgram(w, problems);
    return o;
}

// The cell's operation under `plan`, the program ended in process while the disk refuses, a new start
// once it answers.
std::vector<std::string> endedCell(const Operation& op, const fs::path& folder, const FaultPlan& plan,
                                   const State& before, const State& after, const std::string& cellName) {
    std::vector<std::string> problems;
    const Outcome o = endedAt(op, folder, plan, problems);
    printCell(cellName, o);
    laterStarts(folder, o, before, after, std::nullopt, problems);
    if (!problems.empty()) problems.push_back(wordsOf(o));
    return problems;
}

// The cell's operation under `plan` in a forked child, killed at the moment it gives its word (sent
// through a pipe); a new start once the disk answers.
// With `judge` false, only the word is told (its name, alone), and no start is made.
std::vector<std::string> killedCell(const Operation& op, const fs::path& folder, const FaultPlan& plan,
                                    const State& before, const State& after, const std::string& cellName,
                                    bool judge = true) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return {std::string("no pipe: ") + std::strerror(errno)};
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) return {std::string("no fork: ") + std::strerror(errno)};
    if (pid == 0) {
        ::close(pipeFds[0]);
        std::string message;
        const auto send = [&] {
            const std::uint32_t len = static_cast<std::uint32_t>(message.size());
            std::string all(reinterpret_cast<const char*>(&len), sizeof len);
            all += message;
            for (std::size_t done = 0; done < all.size();) {
                const ssize_t n = ::write(pipeFds[1], all.data() + done, all.size() - done);
                if (n <= 0) ::_exit(3);
                done += static_cast<std::size_t>(n);
            }
        };
        try {
            // Nothing here is ever destroyed: the child is killed with its files and locks open.
            auto* w = new World;
            w->folder = folder;
            if (op.inWorld) w->open(op.exclusive);
            auto* disk = new FaultyDisk(plan);
            disk->install();
            std::vector<std::string> judgedElsewhere; // the operation's words: its single cells judge them
            const Outcome o = runJudged(op, *w, *disk, plan, judgedElsewhere);
            message = std::string(1, char('0' + int(o.word))) + o.words;
        } catch (const std::exception& e) {
            message = std::string("x") + e.what();
        }
        send();
        for (;;)
            ::pause();
    }
    ::close(pipeFds[1]);
    std::string message;
    std::uint32_t len = 0;
    bool whole = ::read(pipeFds[0], &len, sizeof len) == ssize_t(sizeof len);
    while (whole && message.size() < len) {
        char buf[4096];
        const ssize_t n = ::read(pipeFds[0], buf, std::min<std::size_t>(sizeof buf, len - message.size()));
        if (n <= 0) whole = false;
        else message.append(buf, static_cast<std::size_t>(n));
    }
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(pipeFds[0]);
    if (!whole || message.empty()) return {"the program died before it gave its word"};
    if (message[0] == 'x') return {"the program could not run the operation: " + message.substr(1)};
    std::vector<std::string> problems;
    const Outcome o{Word(message[0] - '0'), message.substr(1)};
    if (!judge) return {nameOf(o.word)};
    printCell(cellName, o);
    laterStarts(folder, o, before, after, std::nullopt, problems);
    if (!problems.empty()) problems.push_back(wordsOf(o));
    return problems;
}

// A start over `folder`, where the program ended after the word `o`, meeting `startPlan` (its open,
// recovery and reads of every table), then the starts after it once the disk answers. Whether the
// start reached its call.
bool restartedCell(const fs::path& folder, const Outcome& o, const FaultPlan& startPlan, const State& before,
                   const State& after, const std::string& cellName, std::vector<std::string>& problems) {
    printCell(cellName, o);
    std::optional<State> seen;
    bool reached = false;
    {
        FaultyDisk disk(startPlan);
        disk.install();
        try {
            const State got = stored(folder);
            seen = got;
            if (std::string wrong = misread(o, got, before, after); !wrong.empty())
                problems.push_back("with its call failing, " + wrong);
        } catch (const Error& e) {
            if (std::string wrong = wrongWords(e, disk, startPlan); !wrong.empty())
                problems.push_back("the start refused " + wrong);
        } catch (const std::exception& e) {
            problems.push_back(std::string("the start refused with no engine error: ") + e.what());
        }
        reached = disk.calls >= startPlan.at;
    }
    laterStarts(folder, o, before, after, seen, problems);
    if (!problems.empty()) problems.push_back(wordsOf(o));
    return reached;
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
    m.sayIfNoneRan("single faults");
    EXPECT_EQ(m.report(), "");
    RecordProperty("cells", std::to_string(m.cells));
}

// Where a call failing once refuses the operation, each later call failing too: the engine reading
// again what it gave up meets the disk's second fault.
// Under the sanitizers the second faults take every 3rd call after a refusal (a fixed sample, both
// errnos in turn): the tests' build runs them all.
#if defined(__SANITIZE_ADDRESS__)
constexpr long kSecondFaultStride = 3;
#else
constexpr long kSecondFaultStride = 1;
#endif

TEST_P(FaultMatrix, EverySecondFaultAfterARefusal) {
    Matrix m(operations()[GetParam()], fixture());
    m.measure(root.path() / "measure");
    for (long n = 1; n <= m.calls; ++n) {
        if (!refusedAt(m.op, m.fixture, root.path() / "probe", n, EIO)) continue;
        // The calls after a refusal: those of the refused operation and of the reads after it.
        for (long then = 1; then <= m.calls + 40; then += kSecondFaultStride)
            m.cell(root.path(), FaultPlan{FaultPlan::Mode::Twice, n, then, then % 2 ? EIO : ESTALE, {},
                                          then % 2 ? ESTALE : EIO});
    }
    m.sayIfNoneRan("double faults");
    EXPECT_EQ(m.report(), "");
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
                if (const char* only = std::getenv("KELVARO_MATRIX_CALL"); only && std::atol(only) != n) continue;
                const std::string name = "search right lost at call " + std::to_string(n);
                m.verdict.add(name, runCell(op, data, FaultPlan{FaultPlan::Mode::Search, n, 0, EACCES, data},
                                            m.before, m.after, name));
                ++m.cells;
                ::chmod(data.c_str(), 0775);
                std::error_code ec;
                fs::remove_all(data, ec);
            }
            m.sayIfNoneRan("folder out of reach");
            return m.report();
        },
        600);
    EXPECT_EQ(said, "");
}

INSTANTIATE_TEST_SUITE_P(Operations, FaultMatrix, ::testing::Range<std::size_t>(0, 5), nameOfParam);

// --- The restart column -----------------------------------------------------------------------------
//
// Every cell again with the program ending while the disk refuses (in process: every table closed and
// the database let go; and a forked child killed the moment the operation gives its word), then a new
// start once the disk answers; and every second fault over a restart: the operation's call N failing
// (once, or for good until the program ends), then the next start's call M (its open, recovery and
// reads), once and for good, then the starts after it once the disk answers. The judge, besides the
// single cells': the word given before the end is what every later start makes of the operation, and
// every table reads, saves and takes a unit again.

// The restart column is split by call (call N into shard N mod 4) so that ctest runs its parts side
// by side. Under the sanitizers it takes fixed samples: every 2nd call of a shard ended and killed,
// every 10th call of its second faults, every 3rd later call after a fault passed silently.
constexpr std::size_t kRestartShards = 4;
#if defined(__SANITIZE_ADDRESS__)
constexpr long kEndedStride = 2;
constexpr long kRestartStride = 10;
constexpr long kSilentStride = 3;
#else
constexpr long kEndedStride = 1;
constexpr long kRestartStride = 1;
constexpr long kSilentStride = 1;
#endif

class RestartMatrix : public FaultMatrix {
protected:
    const Operation& op() const { return operations()[GetParam() / kRestartShards]; }
    // The calls of this shard: N with N mod kRestartShards its own, every `stride`th of them.
    std::vector<long> calls(long all, long stride) const {
        std::vector<long> mine;
        long k = 0;
        for (long n = 1; n <= all; ++n)
            if (std::size_t(n) % kRestartShards == GetParam() % kRestartShards && k++ % stride == 0)
                mine.push_back(n);
        return mine;
    }
public:
    static bool chosen(long n, long then) {
        if (const char* only = std::getenv("KELVARO_MATRIX_CALL"); only && std::atol(only) != n) return false;
        if (const char* m = std::getenv("KELVARO_MATRIX_THEN"); m && std::atol(m) != then) return false;
        return true;
    }
protected:
    static void sayIfNoneRan(const Verdict& v, const Operation& op, const char* test) {
        if (const char* only = std::getenv("KELVARO_MATRIX_CALL"); only && v.cells == 0)
            std::fprintf(stderr, "%s, %s: no cell of call %s ran in this shard\n", op.what, test, only);
    }
};

std::string restartName(const ::testing::TestParamInfo<std::size_t>& info) {
    static const char* const names[] = {"SaveWithMemo", "UnitOverTwoTables", "Open", "Pack", "Emptying"};
    return std::string(names[info.param / kRestartShards]) + "_Part" + std::to_string(info.param % kRestartShards);
}

std::string planName(const Matrix& m, const FaultPlan& plan) {
    std::ostringstream s;
    s << "call " << plan.at << " (" << (plan.at <= m.calls ? m.names[plan.at - 1] : "after") << ") "
      << testsupport::nameOf(plan.mode) << " " << errName(plan.err);
    return s.str();
}

// Each call failing once and for good, the program ending (in process, and killed) at the word.
TEST_P(RestartMatrix, EndedAndKilledAtTheWord) {
    Matrix m(op(), fixture());
    m.measure(root.path() / "measure");
    Verdict v(kKnownFailures, m.op.what, "(the operation ");
    v.sampled = v.sampled || kEndedStride > 1;
    long cell = 0;
    for (long n : calls(m.calls, kEndedStride)) {
        if (!chosen(n, 0)) continue;
        for (FaultPlan::Mode mode : {FaultPlan::Mode::Once, FaultPlan::Mode::ForGood})
            for (int err : {EIO, ESTALE})
                for (bool killed : {false, true}) {
                    const FaultPlan plan{mode, n, 0, err, {}};
                    const std::string name = planName(m, plan) + (killed ? ", killed" : ", ended");
                    const fs::path folder = root.path() / ("restart" + std::to_string(++cell));
                    copyFolder(m.fixture, folder);
                    v.add(name, killed ? killedCell(m.op, folder, plan, m.before, m.after, name)
                                       : endedCell(m.op, folder, plan, m.before, m.after, name));
                    std::error_code ec;
                    fs::remove_all(folder, ec);
                }
    }
    sayIfNoneRan(v, m.op, "ended and killed");
    EXPECT_EQ(v.report(), "");
    RecordProperty("cells", std::to_string(v.cells));
}

// The operation's call N failing once and for good, the program ended, the next start's call M
// failing once and for good, then the starts once the disk answers.
TEST_P(RestartMatrix, EverySecondFaultOverARestart) {
    Matrix m(op(), fixture());
    m.measure(root.path() / "measure");
    Verdict v(kKnownFailures, m.op.what, "(the operation ");
    v.sampled = v.sampled || kRestartStride > 1;
    long cell = 0;
    bool storedOnceJudged = false;
    for (long n : calls(m.calls, kRestartStride))
        for (FaultPlan::Mode mode : {FaultPlan::Mode::Once, FaultPlan::Mode::ForGood}) {
            const FaultPlan plan{mode, n, 0, EIO, {}};
            bool skipRest = false;
            for (FaultPlan::Mode startMode : {FaultPlan::Mode::Once, FaultPlan::Mode::ForGood})
                for (long at = 1; at < 1000 && !skipRest; ++at) {
                    const FaultPlan startPlan{startMode, at, 0, ESTALE, {}};
                    const std::string name = planName(m, plan) + ", ended; the start's call " +
                                             std::to_string(at) + " " + testsupport::nameOf(startMode) + " ESTALE";
                    if (!chosen(n, at)) continue;
                    // Each cell runs the operation in a folder of its own: a journal of renames names
                    // its staged files by their place on the disk, which a copy would not keep.
                    const fs::path folder = root.path() / ("twice" + std::to_string(++cell));
                    copyFolder(m.fixture, folder);
                    std::vector<std::string> problems;
                    const Outcome o = endedAt(m.op, folder, plan, problems);
                    // A fault the operation met once and stored past without a word leaves the start
                    // what an untroubled operation leaves: the first such call's cells stand for all.
                    if (mode == FaultPlan::Mode::Once && o.word == Word::Stored && at == 1 &&
                        startMode == FaultPlan::Mode::Once) {
                        if (storedOnceJudged) skipRest = true;
                        storedOnceJudged = true;
                    }
                    const bool reached =
                        !skipRest && restartedCell(folder, o, startPlan, m.before, m.after, name, problems);
                    std::error_code ec;
                    fs::remove_all(folder, ec);
                    if (!reached) break; // past the start's last call
                    v.add(name, problems);
                }
        }
    sayIfNoneRan(v, m.op, "second faults over a restart");
    EXPECT_EQ(v.report(), "");
    RecordProperty("cells", std::to_string(v.cells));
}

// A fault the operation passed without a word (call N failing once, the operation stored all the
// same: the engine took the failed call for something), then the disk refusing for good from each
// later call N+M, the program ended, a new start once the disk answers: what the engine took the
// failed call for, it wrote into what the next start reads.
TEST_P(RestartMatrix, AFaultPassedSilentlyThenTheEnd) {
    Matrix m(op(), fixture());
    m.measure(root.path() / "measure");
    Verdict v(kKnownFailures, m.op.what, "(the operation ");
    v.sampled = v.sampled || kSilentStride > 1;
    long cell = 0;
    for (long n : calls(m.calls, 1)) {
        {
            const fs::path folder = root.path() / "probe";
            copyFolder(m.fixture, folder);
            std::vector<std::string> ignored;
            const Outcome o = endedAt(m.op, folder, FaultPlan{FaultPlan::Mode::Once, n, 0, EIO, {}}, ignored);
            fs::remove_all(folder);
            if (o.word != Word::Stored) continue;
        }
        for (long then = 1; n + then <= m.calls; then += kSilentStride) {
            if (!chosen(n, then)) continue;
            const FaultPlan plan{FaultPlan::Mode::OnceThenForGood, n, then, EIO, {}, ESTALE};
            const std::string name = planName(m, plan) + ", from call " + std::to_string(n + then) + " ESTALE, ended";
            const fs::path folder = root.path() / ("silent" + std::to_string(++cell));
            copyFolder(m.fixture, folder);
            v.add(name, endedCell(m.op, folder, plan, m.before, m.after, name));
            std::error_code ec;
            fs::remove_all(folder, ec);
        }
    }
    sayIfNoneRan(v, m.op, "a fault passed silently");
    EXPECT_EQ(v.report(), "");
    RecordProperty("cells", std::to_string(v.cells));
}

INSTANTIATE_TEST_SUITE_P(Operations, RestartMatrix, ::testing::Range<std::size_t>(0, 5 * kRestartShards),
                         restartName);

// --- The judge itself ------------------------------------------------------------------------------

dbase::Error unreachable(int err) {
    try {
        raiseUnreachableFolder("/adat", err);
    } catch (const Error& e) {
        return e;
    }
    return Error(ErrorCode::ReadErr, "");
}

// Refusals the judge must reject, each against the calls the disk failed, and the few it must take.
TEST(FaultMatrixJudge, RejectsEveryWrongRefusal) {
    using testsupport::CallKind;
    using testsupport::FailedCall;
    const std::string eio = std::strerror(EIO), estale = std::strerror(ESTALE);
    const FailedCall readEio{CallKind::Read, EIO, false, false, "readAt"};
    const FailedCall writeEio{CallKind::Change, EIO, false, false, "write"};
    const FailedCall readEstale{CallKind::Read, ESTALE, false, false, "readAt"};
    const FailedCall openToWriteEio{CallKind::Read, EIO, false, true, "open"};
    const FailedCall folderEio{CallKind::Read, EIO, true, false, "statusAt"};
    const FaultPlan once{FaultPlan::Mode::Once, 1, 0, EIO, {}};
    const FaultPlan twice{FaultPlan::Mode::Twice, 1, 1, EIO, {}, ESTALE};
    const FaultPlan search{FaultPlan::Mode::Search, 1, 0, EACCES, "/adat"};
    struct Case {
        const char* what;
        Error error;
        std::vector<FailedCall> failed;
        FaultPlan plan;
        const char* rejected; // the start of the judge's words; "" where the refusal is right
    };
    const std::vector<Case> cases = {
        {"a failed read told as a write error", Error(ErrorCode::WriteErr, "Tetel.dbf: " + eio), {readEio}, once,
         "a failed read told as a write error"},
        {"the second fault's read told as a write error, the first a write",
         Error(ErrorCode::WriteErr, "Tetel.dbf: " + estale), {writeEio, readEstale}, twice,
         "a failed read told as a write error"},
        {"a failed write told as a read error", Error(ErrorCode::ReadErr, "Tetel.dbf: " + eio), {writeEio}, once,
         "a failed write told as a read error"},
        {"a file's failed read told as the folder out of reach", unreachable(EIO), {readEio}, once,
         "out of reach where no call of the folder failed"},
        {"the disk's error told as a damaged file", Error(ErrorCode::HeaderCorrupt, "Tetel.dbf: " + eio), {readEio},
         once, "not told as the disk's error"},
        {"the disk's error told as another user", Error(ErrorCode::FileLocked, "Tetel.dbf"), {readEio}, once,
         "not told as the disk's error"},
        {"without the disk's words", Error(ErrorCode::ReadErr, "Tetel.dbf: the file ends early"), {readEio}, once,
         "without the disk's words"},
        {"the words of a call that did not fail", Error(ErrorCode::ReadErr, "Tetel.dbf: " + estale), {readEio}, once,
         "without the disk's words"},
        {"a folder out of reach told as a read error", Error(ErrorCode::ReadErr, "Tetel.dbf: " + eio), {}, search,
         "not told as the folder out of reach"},
        {"a failed read as a read error", Error(ErrorCode::ReadErr, "Tetel.dbf: " + eio), {readEio}, once, ""},
        {"a failed open to write as a write error", Error(ErrorCode::WriteErr, "Tetel.dbf: " + eio),
         {openToWriteEio}, once, ""},
        {"the folder's own failed call as out of reach", unreachable(EIO), {folderEio}, once, ""},
    };
    for (const Case& c : cases) {
        FaultyDisk disk(c.plan);
        disk.failures = c.failed;
        const std::string said = wrongWords(c.error, disk, c.plan);
        EXPECT_EQ(said.substr(0, std::strlen(c.rejected)), c.rejected) << c.what << ": " << said;
        if (!*c.rejected) {
            EXPECT_EQ(said, "") << c.what;
        }
    }

    // What a later start makes of the operation against its word.
    const State before{{{false, "alma", ""}}, {}}, after{{{false, "banan", ""}}, {}}, between{{}, {}};
    struct Start {
        Word word;
        State got;
        bool right;
    };
    for (const Start& c : std::vector<Start>{{Word::Refused, after, false},
                                             {Word::Refused, between, false},
                                             {Word::Stored, before, false},
                                             {Word::Warned, before, false},
                                             {Word::Warned, between, false},
                                             {Word::LeftToNextOpen, between, false},
                                             {Word::Refused, before, true},
                                             {Word::Stored, after, true},
                                             {Word::Warned, after, true},
                                             {Word::LeftToNextOpen, before, true},
                                             {Word::LeftToNextOpen, after, true}})
        EXPECT_EQ(misread(Outcome{c.word, ""}, c.got, before, after).empty(), c.right)
            << nameOf(c.word) << ", read as " << text(c.got);
}

// --- Other fixtures --------------------------------------------------------------------------------
//
// The same cells over a folder whose memo file has blocks of 64 bytes, and over one holding another
// copy's journal: a unit told stored with a warning (its writes after the durable point refused) in a
// copy killed at that word, its tables flagged and its journal left for the next open to finish.

enum class Fixture { SmallMemoBlocks, OtherCopysJournal };
struct FixtureCase {
    Fixture fixture;
    std::size_t operation;
    const char* name;
};
const FixtureCase kFixtureCases[] = {
    {Fixture::SmallMemoBlocks, 0, "SmallMemoBlocks_SaveWithMemo"},
    {Fixture::SmallMemoBlocks, 1, "SmallMemoBlocks_UnitOverTwoTables"},
    {Fixture::SmallMemoBlocks, 3, "SmallMemoBlocks_Pack"},
    {Fixture::OtherCopysJournal, 2, "OtherCopysJournal_Open"},
    {Fixture::OtherCopysJournal, 0, "OtherCopysJournal_SaveWithMemo"},
    {Fixture::OtherCopysJournal, 4, "OtherCopysJournal_Emptying"},
};

// The other copy's unit: the names get a row and an item a new memo, in one unit.
const Operation kOtherCopysUnit{"another copy's unit", true, false, [](World& w) -> std::optional<Error> {
                                    UnitOfWork unit(*w.db);
                                    w.own->findKey(KeyValue("citrom"));
                                    w.own->edit();
                                    w.own->setMemo("MEGJ", "a másik példány jegyzete");
                                    w.own->post();
                                    w.names->insert();
                                    w.names->setString("NEV", "masik");
                                    w.names->post();
                                    return unit.commit();
                                }};

// Makes `folder` a fixture holding another copy's journal: the unit above, the disk refusing from
// its first call after the durable point on, in a copy killed at its word. Whether one was made.
bool makeJournalFixture(const fs::path& folder, const fs::path& scratch) {
    const fs::path plain = scratch / "plain";
    fs::create_directories(plain);
    makeFixture(plain);
    for (long n = 1; n < 400; ++n) {
        fs::remove_all(folder);
        copyFolder(plain, folder);
        const std::string probe = "probe";
        // The killed copy's word; the cell's problems are not this fixture's concern.
        const std::vector<std::string> said =
            killedCell(kOtherCopysUnit, folder, FaultPlan{FaultPlan::Mode::ForGood, n, 0, EIO, {}}, {}, {}, probe,
                       /*judge=*/false);
        if (!said.empty() && said.front() == nameOf(Word::Warned)) {
            bool journal = false;
            for (const fs::directory_entry& e : fs::directory_iterator(folder))
                journal = journal || e.path().extension() == ".jnl";
            if (journal) return true;
        }
    }
    return false;
}

void PrintTo(const FixtureCase& c, std::ostream* out) {
    *out << c.name;
}

class OtherFixtures : public ::testing::TestWithParam<FixtureCase> {
protected:
    testsupport::TempDir root{"kelvaro-matrix-fixtures", /*inMemory=*/true};
};

// Each call failing once and for good; and for good, the program ended in process and killed at the
// word, a new start once the disk answers.
TEST_P(OtherFixtures, EveryCallFailingEndedAndKilled) {
    const FixtureCase& c = GetParam();
    const fs::path fixture = root.path() / "fixture";
    fs::create_directories(fixture);
    if (c.fixture == Fixture::SmallMemoBlocks)
        makeFixture(fixture, 64);
    else
        ASSERT_TRUE(makeJournalFixture(fixture, root.path())) << "no copy left its journal at a warning";
    Matrix m(operations()[c.operation], fixture);
    m.measure(root.path() / "measure");
    long cell = 0;
    for (long n = 1; n <= m.calls; ++n) {
        for (FaultPlan::Mode mode : {FaultPlan::Mode::Once, FaultPlan::Mode::ForGood})
            for (int err : {EIO, ESTALE})
                m.cell(root.path(), FaultPlan{mode, n, 0, err, {}});
        // The program's end after each call failing for good: a sample under the sanitizers, as the
        // restart column's.
        if (!RestartMatrix::chosen(n, 0) || (n - 1) % kEndedStride != 0) continue;
        m.verdict.sampled = m.verdict.sampled || kEndedStride > 1;
        const FaultPlan plan{FaultPlan::Mode::ForGood, n, 0, EIO, {}};
        for (bool killed : {false, true}) {
            const std::string name = planName(m, plan) + (killed ? ", killed" : ", ended");
            const fs::path folder = root.path() / ("restart" + std::to_string(++cell));
            copyFolder(m.fixture, folder);
            m.verdict.add(name, killed ? killedCell(m.op, folder, plan, m.before, m.after, name)
                                       : endedCell(m.op, folder, plan, m.before, m.after, name));
            std::error_code ec;
            fs::remove_all(folder, ec);
        }
    }
    m.sayIfNoneRan("other fixtures");
    EXPECT_EQ(m.report(), "");
    RecordProperty("cells", std::to_string(m.verdict.cells));
}

INSTANTIATE_TEST_SUITE_P(Fixtures, OtherFixtures, ::testing::ValuesIn(kFixtureCases),
                         [](const ::testing::TestParamInfo<FixtureCase>& info) { return std::string(info.param.name); });

} // namespace
