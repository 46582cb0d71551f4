// A pack's or an emptying's journal of renames says what each file it names holds (the table's file in
// place, and the staged file that replaces it): a colleague of another account tells by it whether the
// files in place are whole while the journal is left, and reads the table then. A look at such a file
// that the disk refuses (its open, the look at what it opened, its flags, a read of its bytes, its
// status) is the disk's error: the operation is refused before the journal, never recorded as "nothing
// there" for a file that is there.
//
// Each case fails one call of that look; then, where the operation goes on, the disk refuses every
// call from its first rename (the old files stand) or from just after its last (the new ones stand),
// and the program ends while it refuses: every table closed, the database let go. Once the disk
// answers, a colleague reads the tables before the owner starts again: whole on the disk, they read
// whole (old rows or new), never "half replaced"; and where the owner was told the operation refused
// or done, the colleague's save is taken, never held up by a journal whose renames the disk shows
// made. Then the owner starts again and finds what it was told (with the colleague's row).
#include "dbase/database.h"
#include "dbase/error.h"
#include "dbase/table.h"
#include "tests/dbase/cut_saves.h"
#include "tests/dbase/save_cases.h"
#include "tests/support/fault_matrix.h"
#include "tests/support/needs_root.h"
#include "tests/support/other_account.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <string>
#include <strings.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace dbase;
using namespace savecases;
using cutsaves::kMoves;
using testsupport::FaultPlan;
using testsupport::FaultyDisk;

namespace {

constexpr gid_t kGroup = 4246;

// The path an open descriptor names now ("" where the system does not say).
std::string pathOfFd(int fd) {
    if (fd == AT_FDCWD) return {};
    char buf[4096];
    const ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), buf, sizeof buf);
    return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

// One call of the layer as a clean run made it: its kind, the file it names, and an open's flags.
struct Call {
    long index;
    std::string kind;
    fs::path file;
    int flags = 0;
};

// Where the program's disk starts to refuse for good once the operation goes on past the failed look.
enum class Cut { FirstRename, AfterRenames };

// A disk that fails the calls its plan names and, from the cut on (counted by the renames out of the
// staging folder), every call until it answers. `record` keeps each call (a clean run).
class LookDisk : public FaultyDisk {
public:
    LookDisk(FaultPlan plan, Cut cut, int renames)
        : FaultyDisk(plan), cut_(cut), renames_(renames),
          failAt_(plan.mode == FaultPlan::Mode::Once ? plan.at : 0) {}

    bool record = false;
    std::vector<Call> log;
    FaultyDisk later{FaultPlan{FaultPlan::Mode::ForGood, 1, 0, EIO, {}}};
    bool cut = false;       // the disk refuses for good from here
    int renamesMade = 0;    // renames out of the staging folder
    Call failed{0, "", {}}; // the call the plan fails once, as the disk saw it

    int open(int dirFd, const char* name, int flags) override {
        note("open", dirFd == AT_FDCWD ? fs::path(name) : fs::path(pathOfFd(dirFd)) / name, flags);
        return FaultyDisk::open(dirFd, name, flags);
    }
    int status(int fd, struct stat* st) override {
        note("status", pathOfFd(fd));
        return FaultyDisk::status(fd, st);
    }
    int fileFlags(int fd, int cmd, int flags) override {
        note("fileFlags", pathOfFd(fd));
        return FaultyDisk::fileFlags(fd, cmd, flags);
    }
    ssize_t readAt(int fd, void* dst, std::size_t len, off_t offset) override {
        note("readAt", pathOfFd(fd));
        return FaultyDisk::readAt(fd, dst, len, offset);
    }
    int rename(int fromDir, const char* from, int toDir, const char* to) override {
        const bool out = pathOfFd(fromDir) != pathOfFd(toDir);
        note("rename", fs::path(pathOfFd(toDir)) / to);
        if (out && ++renamesMade == 1 && cut_ == Cut::FirstRename) {
            cut = true;
            later.install();
            return later.rename(fromDir, from, toDir, to);
        }
        const int r = FaultyDisk::rename(fromDir, from, toDir, to);
        if (out && renamesMade == renames_ && cut_ == Cut::AfterRenames) {
            cut = true;
            later.install();
        }
        return r;
    }
    void answerAll() {
        later.answer();
        answer();
    }

private:
    Cut cut_;
    int renames_;
    long failAt_;
    void note(const char* kind, const fs::path& file, int flags = 0) {
        if (record) log.push_back({calls + 1, kind, file, flags});
        if (calls + 1 == failAt_) failed = {calls + 1, kind, file, flags};
    }
};

struct Operation {
    const char* what;
    std::vector<const char*> tables; // the tables it changes
    std::function<void(Table& hardver, Table& moves)> run;
};

const std::vector<Operation>& operations() {
    static const std::vector<Operation> all = {
        {"a pack", {kTable}, [](Table& h, Table&) { h.pack(); }},
        {"an emptying",
         {kTable, kMoves},
         [](Table& h, Table& m) {
             Table::emptyTables({&h, &m});
         }},
    };
    return all;
}

// What a start shows of the tables: each one's rows, or the refusal of its open.
std::string tablesOf(Database& db) {
    std::string s;
    for (const char* name : {kTable, kMoves}) {
        s += std::string(name) + ": ";
        try {
            Table t(db, name, std::string(name) == kTable ? tags() : std::vector<IndexDef>{});
            t.open();
            t.setShowDeleted(true);
            for (t.first(); !t.eof(); t.next())
                s += std::string(t.isDeleted() ? "*" : "") + t.asString("SORSZ") + ",";
        } catch (const Error& e) {
            s += std::string("refused (") + e.what() + ")";
        }
        s += "; ";
    }
    return s;
}

enum class Word { Done, Refused, Left };

struct Outcome {
    Word word = Word::Done;
    std::string what;
    std::string colleague;     // what a colleague reads before the owner starts again
    std::string colleagueSave; // "saved", or the refusal of the colleague's save that follows
    std::string restart;       // what the owner's next start reads
    std::vector<Database::FinishedChange> notes;
    std::vector<Call> log; // a clean run's calls
    fs::path folder;       // its data folder, by which the calls name its files
    int renames = 0;
    Call failed{0, "", {}}; // the call failed once
    std::string wrongWords; // a refusal at the look, not told as the disk's error reading the file
};

const testsupport::Account& colleague() {
    static const testsupport::Account a{65534, 65534, {kGroup}, 022};
    return a;
}

// One run of `op` on a fresh shared folder: the owner (this process) runs it on the disk `plan` fails,
// ends while the disk refuses, a colleague reads once it answers, then the owner starts again.
Outcome runOnce(const Operation& op, const FaultPlan& plan, Cut cut, int renames, bool record) {
    testsupport::TempDir top;
    const fs::path data = fs::canonical(cutsaves::sharedUnitFolder(top.path(), kGroup));
    Outcome r;
    r.folder = data;
    {
        auto db = std::make_unique<Database>(data);
        auto h = std::make_unique<Table>(*db, kTable, tags());
        auto m = std::make_unique<Table>(*db, kMoves);
        h->setExclusive(true);
        m->setExclusive(true);
        h->open();
        m->open();
        LookDisk disk(plan, cut, renames);
        disk.record = record;
        disk.install();
        try {
            op.run(*h, *m);
        } catch (const Error& e) {
            r.word = e.leftToNextOpen() ? Word::Left : Word::Refused;
            r.what = e.what();
            if (!disk.cut) r.wrongWords = testsupport::wrongWords(e, disk, plan);
        }
        // The program ends while the disk still refuses.
        h->close();
        m->close();
        h.reset();
        m.reset();
        db.reset();
        r.log = std::move(disk.log);
        r.renames = disk.renamesMade;
        r.failed = disk.failed;
        disk.answerAll();
    }
    const std::string said = testsupport::asAccount(colleague(), [&] {
        Database db(data);
        std::string s = tablesOf(db) + "\n";
        try {
            Table t(db, kTable, tags());
            t.open();
            addRow(t, 99, "Kolléga sora");
            return s + "saved";
        } catch (const Error& e) {
            return s + "refused (" + e.what() + ")";
        }
    });
    r.colleague = said.substr(0, said.find('\n'));
    r.colleagueSave = said.find('\n') == std::string::npos ? said : said.substr(said.find('\n') + 1);
    Database db(data);
    r.restart = tablesOf(db);
    r.notes = db.takeFinishedChanges();
    return r;
}

// The calls of the journal's look at the file `file` picks, in a clean run: the open, the look at what
// it opened, its flags, a read of its bytes, its status once read. Each is that call of the run's log,
// or none where the look made none through the layer.
struct LookCalls {
    const Call *open = nullptr, *opened = nullptr, *flags = nullptr, *read = nullptr, *status = nullptr;
};

LookCalls lookAt(const std::vector<Call>& log, const std::function<bool(const fs::path&)>& file) {
    LookCalls c;
    const auto firstRename =
        std::find_if(log.begin(), log.end(), [](const Call& x) { return x.kind == "rename"; });
    // The last open to read of that file before the first rename is the journal's look.
    auto open = log.end();
    for (auto it = log.begin(); it != firstRename; ++it)
        if (it->kind == "open" && (it->flags & O_ACCMODE) == O_RDONLY && file(it->file)) open = it;
    if (open == log.end()) return c;
    c.open = &*open;
    for (auto it = open + 1; it != firstRename && it->kind != "open"; ++it) {
        if (!file(it->file)) continue;
        if (it->kind == "status" && !c.opened) c.opened = &*it;
        if (it->kind == "fileFlags" && !c.flags) c.flags = &*it;
        if (it->kind == "readAt" && !c.read) c.read = &*it;
        if (it->kind == "status" && c.read) c.status = &*it;
    }
    return c;
}

bool notesSay(const std::vector<Database::FinishedChange>& notes, const std::string& table, bool completed) {
    return std::any_of(notes.begin(), notes.end(), [&](const Database::FinishedChange& f) {
        return f.completed == completed && strcasecmp(f.table.c_str(), table.c_str()) == 0;
    });
}

// Which file of the journal a case looks at.
struct Looked {
    const char* what;
    std::function<bool(const fs::path& data, const fs::path& file)> is;
};

const std::vector<Looked>& looked() {
    static const std::vector<Looked> all = {
        {"the table's data file in place",
         [](const fs::path& data, const fs::path& f) { return f == data / kTable; }},
        {"its memo file in place",
         [](const fs::path& data, const fs::path& f) { return f == data / "Hardver.dbt"; }},
        {"the staged data file that replaces it",
         [](const fs::path& data, const fs::path& f) {
             return f.filename() == kTable && f.parent_path().parent_path() == data;
         }},
    };
    return all;
}

// The calls of one look, by what the look does.
struct LookCall {
    const char* what;
    const Call* LookCalls::*at;
};
const LookCall kLookCalls[] = {
    {"its open", &LookCalls::open},
    {"the look at the file it opened", &LookCalls::opened},
    {"its flags", &LookCalls::flags},
    {"a read of its bytes", &LookCalls::read},
    {"its status once read", &LookCalls::status},
};

// What is wrong with a run; "" where the word, the colleague's read and save, and the next start
// agree.
std::string judge(const Outcome& r, const Operation& op, const std::string& before,
                  const std::string& after) {
    if (!r.wrongWords.empty()) return "refused at the look " + r.wrongWords;
    // Whole on the disk (the old files, or the new), the tables read whole for a colleague.
    if (r.colleague != before && r.colleague != after)
        return "a colleague reads the tables whole on the disk as " + r.colleague;
    // Settled on the disk (refused, or done), the operation holds up no colleague's save; one left to
    // the owner's next open may.
    const bool saved = r.colleagueSave == "saved";
    if (r.word != Word::Left && !saved) return "a colleague's save after it is refused: " + r.colleagueSave;
    auto withSave = [saved](std::string s) { return saved ? s.insert(s.find("; "), "99,") : s; };
    const std::string was = withSave(before), now = withSave(after);
    switch (r.word) {
    case Word::Done:
        return r.restart == now ? "" : "told done, the next start reads " + r.restart;
    case Word::Refused:
        return r.restart == was ? "" : "told refused (" + r.what + "), the next start reads " + r.restart;
    case Word::Left:
        if (r.restart != was && r.restart != now)
            return "left to the next open (" + r.what + "), the next start reads " + r.restart;
        for (const char* t : op.tables)
            if (!notesSay(r.notes, t, r.restart == now))
                return std::string("left to the next open, the next start ") +
                       (r.restart == now ? "completed" : "dropped") + " it without a note naming " + t;
        return "";
    }
    return "";
}

// Each call of each look failing once; where the operation goes on past it, the disk refusing for
// good from its first rename or from just after its last, the program ending while it refuses.
TEST(JournalLook, AFileItCannotLookAtIsTheDisksErrorNeverNothingThere) {
    KELVARO_SKIP_UNLESS_ROOT("to read as a colleague of another account");
    for (const Operation& op : operations()) {
        SCOPED_TRACE(op.what);
        const Outcome clean = runOnce(op, FaultPlan{}, Cut::AfterRenames, 0, true);
        ASSERT_EQ(clean.word, Word::Done) << clean.what;
        ASSERT_GT(clean.renames, 0);
        const std::string after = clean.colleague;
        ASSERT_EQ(judge(clean, op, after, after), "");
        std::string before;
        {
            testsupport::TempDir top;
            Database db(cutsaves::sharedUnitFolder(top.path(), kGroup));
            before = tablesOf(db);
        }
        ASSERT_NE(before, after);
        for (const Looked& file : looked()) {
            SCOPED_TRACE(file.what);
            const LookCalls calls =
                lookAt(clean.log, [&](const fs::path& f) { return file.is(clean.folder, f); });
            for (const LookCall& call : kLookCalls) {
                SCOPED_TRACE(call.what);
                const Call* look = calls.*call.at;
                if (!look) {
                    ADD_FAILURE() << "the journal's look makes this call past the read layer";
                    continue;
                }
                for (const Cut cut : {Cut::FirstRename, Cut::AfterRenames}) {
                    SCOPED_TRACE(cut == Cut::FirstRename ? "refusing from the first rename"
                                                         : "refusing from just after the last rename");
                    const long at = look->index;
                    const Outcome r = runOnce(op, FaultPlan{FaultPlan::Mode::Once, at, 0, EIO, {}}, cut,
                                              clean.renames, false);
                    // The run is the clean one up to the failed call: it is the look's.
                    ASSERT_TRUE(r.failed.kind == look->kind && file.is(r.folder, r.failed.file))
                        << "call " << at << " is " << r.failed.kind << " of " << r.failed.file
                        << ", not the look's " << look->kind << " of " << look->file;
                    if (const std::string wrong = judge(r, op, before, after); !wrong.empty())
                        ADD_FAILURE() << "call " << at << " failing: " << wrong;
                }
            }
        }
    }
}

} // namespace
