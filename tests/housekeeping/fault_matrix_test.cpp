// Every call a restore and an export make to the disk, failing in turn (tests/support/fault_matrix.h).
// Each operation runs once with nothing failing, to count its calls, and then once for every call N:
// with call N failing once, with call N and every later one failing until the disk answers again, and,
// where the operation was refused, with call N and each later call N+M of the operation failing too;
// and, as an ordinary account, with the folder it writes (the data folder of a restore, the target
// folder of an export) losing this account's search right at call N. One judge for every cell:
// - a refusal is the disk's error (or the folder's, out of reach) in the program's words for it, naming
//   the system's words for the errno: never a damaged archive, a read-only file, an odd entry or a
//   missing right, and never a write error for a failed read or look;
// - the files are as before the operation where it was refused, as after it where it went through,
//   never between: every table a new database of the folder reads holds the rows before or after the
//   restore; the export's target is the old file byte for byte (absent where there was none) or the
//   whole new export;
// - once the disk answers, the same operation goes through, and an export then leaves no temporary
//   file beside its target.
#include "housekeeping/archive.h"
#include "housekeeping/record_export.h"
#include "housekeeping/record_export_members.h"

#include "dbase/database.h"
#include "dbase/error.h"
#include "dbase/journal.h"
#include "dbase/table.h"
#include "store/data_module.h"
#include "tests/support/data_module_fixture.h"
#include "tests/support/fake_services.h"
#include "tests/support/fault_matrix.h"
#include "tests/support/known_failures.h"
#include "tests/support/other_account.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fnmatch.h>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using testsupport::FaultPlan;
using testsupport::KnownFailure;
using testsupport::Verdict;
using testsupport::FaultyDisk;

namespace {

std::string bytesOf(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// An operation of the matrix over a cell: a folder of its own, made afresh for every cell.
class Subject {
public:
    virtual ~Subject() = default;
    virtual const char* what() const = 0;
    // The cell's files, as the operation finds them.
    virtual void setUp(const fs::path& cell) = 0;
    // What the operation needs open before the disk fails (a database of the data folder).
    virtual void open(const fs::path&) {}
    virtual void close() {}
    // The operation: throws where refused; a text where it went through and says the disk still owes
    // something (the new file stands, but its name may not survive a power cut).
    virtual std::optional<std::string> run(const fs::path& cell) = 0;
    // What is wrong with the words of a refusal or a warning: "" where they say what happened.
    virtual std::string wrongWords(const std::exception& e, const FaultyDisk& disk,
                                   const FaultPlan& plan) = 0;
    // What the files hold, as text.
    virtual std::string state(const fs::path& cell) = 0;
    // Problems of the cell once the operation went through again with the disk answering.
    virtual std::string afterAgain(const fs::path&) { return ""; }
    // The folder whose search right a cell takes.
    virtual fs::path reached(const fs::path& cell) = 0;
};

// Runs one cell in `cell`; its problems.
std::vector<std::string> runCell(Subject& s, const fs::path& cell, const FaultPlan& plan,
                                 const std::string& before, const std::string& after) {
    std::vector<std::string> problems;
    s.setUp(cell);
    s.open(cell);
    bool refused = false;
    std::string told;
    {
        FaultyDisk disk(plan);
        disk.install();
        try {
            if (std::optional<std::string> warning = s.run(cell)) {
                told = "went through, saying: " + *warning;
                if (std::string wrong = s.wrongWords(std::runtime_error(*warning), disk, plan);
                    !wrong.empty())
                    problems.push_back("its warning is " + wrong);
            }
        } catch (const std::exception& e) {
            refused = true;
            told = std::string("refused: ") + e.what();
            if (std::string wrong = s.wrongWords(e, disk, plan); !wrong.empty())
                problems.push_back("refused " + wrong);
        }
        if (refused && !disk.failed && plan.mode != FaultPlan::Mode::Search)
            problems.push_back("refused where no call failed");
        disk.answer();
    }
    s.close();
    const std::string now = s.state(cell);
    if (now != (refused ? before : after))
        problems.push_back(std::string("the files hold \"") + now + "\", not as " +
                           (refused ? "before" : "after") + " it: \"" + (refused ? before : after) + "\"");
    // Once the disk answers, the same operation goes through.
    s.open(cell);
    try {
        if (std::optional<std::string> warning = s.run(cell))
            problems.push_back("once the disk answers it says: " + *warning);
    } catch (const std::exception& e) {
        problems.push_back(std::string("once the disk answers it is refused: ") + e.what());
    }
    s.close();
    if (const std::string again = s.state(cell); again != after)
        problems.push_back("run again, the files hold \"" + again + "\", not \"" + after + "\"");
    if (std::string more = s.afterAgain(cell); !more.empty()) problems.push_back(more);
    if (!problems.empty()) problems.push_back("(it " + told + ")");
    return problems;
}

// The matrix of one operation.
struct Matrix {
    Subject& subject;
    std::string before, after;
    long calls = 0;
    std::vector<const char*> names;
    std::vector<std::string> problems;
    long cells = 0;

    explicit Matrix(Subject& s) : subject(s) {}

    // The operation with nothing failing: its calls, and the files before and after it.
    void measure(const fs::path& scratch) {
        subject.setUp(scratch);
        before = subject.state(scratch);
        subject.open(scratch);
        {
            FaultyDisk disk;
            disk.keepNames = true;
            disk.install();
            subject.run(scratch);
            calls = disk.calls;
            names = disk.names;
        }
        subject.close();
        after = subject.state(scratch);
        if (std::getenv("KELVARO_MATRIX_CALL"))
            for (std::size_t i = 0; i < names.size(); ++i)
                std::fprintf(stderr, "%s call %zu: %s\n", subject.what(), i + 1, names[i]);
        std::error_code ec;
        fs::remove_all(scratch, ec);
    }

    // KELVARO_MATRIX_CALL=N runs the cells of call N only (a developer looking at one).
    void cell(const fs::path& root, const FaultPlan& plan) {
        if (const char* only = std::getenv("KELVARO_MATRIX_CALL"); only && std::atol(only) != plan.at) return;
        ++cells;
        const fs::path folder = root / ("cell" + std::to_string(cells));
        for (const std::string& p : runCell(subject, folder, plan, before, after)) {
            std::ostringstream s;
            s << "call " << plan.at << " (" << (plan.at <= calls ? names[std::size_t(plan.at - 1)] : "after")
              << ")";
            if (plan.mode == FaultPlan::Mode::Twice) s << " and " << plan.at + plan.then;
            s << " " << testsupport::nameOf(plan.mode) << " (" << std::strerror(plan.err) << "): " << p;
            problems.push_back(s.str());
        }
        std::error_code ec;
        fs::permissions(subject.reached(folder), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(folder, ec);
    }

    // Whether call `at` failing once refuses the operation.
    bool refusedAt(const fs::path& root, long at) {
        const fs::path folder = root / "probe";
        subject.setUp(folder);
        subject.open(folder);
        bool refused = false;
        {
            FaultyDisk disk(FaultPlan{FaultPlan::Mode::Once, at, 0, EIO, {}});
            disk.install();
            try {
                subject.run(folder);
            } catch (const std::exception&) {
                refused = true;
            }
        }
        subject.close();
        std::error_code ec;
        fs::remove_all(folder, ec);
        return refused;
    }

    void onceAndForGood(const fs::path& root) {
        for (long n = 1; n <= calls; ++n)
            for (FaultPlan::Mode mode : {FaultPlan::Mode::Once, FaultPlan::Mode::ForGood})
                for (int err : testsupport::kDiskErrors)
                    cell(root, FaultPlan{mode, n, 0, err, {}});
    }

    // Where call N refuses the operation, each later call of the operation failing too: its clean-up
    // meets the disk's second fault.
    void secondFaults(const fs::path& root) {
        for (long n = 1; n <= calls; ++n) {
            if (!refusedAt(root, n)) continue;
            for (long then = 1; n + then <= calls; ++then)
                cell(root, FaultPlan{FaultPlan::Mode::Twice, n, then, then % 2 ? EIO : ESTALE, {}});
        }
    }

    // The folder losing the search right at every call; run as the account the cells belong to.
    void searchRight(const fs::path& root) {
        for (long n = 1; n <= calls; ++n) {
            const fs::path folder = root / ("reach" + std::to_string(n));
            subject.setUp(folder);
            const fs::path reached = subject.reached(folder);
            for (const std::string& p :
                 runCell(subject, folder, FaultPlan{FaultPlan::Mode::Search, n, 0, EACCES, reached}, before,
                         after))
                problems.push_back("search right lost at call " + std::to_string(n) + " (" +
                                   (n <= calls ? names[std::size_t(n - 1)] : "after") + "): " + p);
            ++cells;
            std::error_code ec;
            fs::permissions(reached, fs::perms::owner_all, fs::perm_options::add, ec);
            fs::remove_all(folder, ec);
        }
    }

    std::string report() const {
        std::string s = std::string(subject.what()) + ": " + std::to_string(cells) + " cells of " +
                        std::to_string(calls) + " calls, " + std::to_string(problems.size()) + " problems";
        for (const std::string& p : problems)
            s += "\n  " + p;
        return s;
    }
};

// --- The restore -------------------------------------------------------------------------------------

const char* const kItems = "Tetel.dbf"; // with a memo file
const char* const kNames = "Nevek.dbf";

std::vector<housekeeping::RestoreTable> restoreTables() {
    return {{kItems, true, {{"NEV", 'C', 20, 0}, {"MEGJ", 'M', 10, 0}}},
            {kNames, false, {{"NEV", 'C', 20, 0}}}};
}

void addRow(dbase::Table& t, const char* name, const char* memo = nullptr) {
    t.insert();
    t.setString("NEV", name);
    if (memo) t.setMemo("MEGJ", memo);
    t.post();
}

// The two tables of the restore made in `folder` with the rows given (a name and a memo or none);
// the item `deleted` (a record number, 0 for none) removed after.
void makeTables(const fs::path& folder, const std::vector<std::pair<const char*, const char*>>& items,
                const std::vector<const char*>& names, std::uint32_t deleted = 0) {
    fs::create_directories(folder);
    dbase::Database db(folder);
    for (const housekeeping::RestoreTable& t : restoreTables())
        db.createTable(t.fileName, t.fields);
    dbase::Table itemTable(db, kItems), nameTable(db, kNames);
    itemTable.open();
    nameTable.open();
    for (const auto& [name, memo] : items)
        addRow(itemTable, name, memo);
    if (deleted != 0) {
        itemTable.gotoRecNo(deleted);
        itemTable.remove();
    }
    for (const char* name : names)
        addRow(nameTable, name);
}

// The rows of both tables, as a new database of the folder reads them (finishing what a restore's
// journal left, as a start does).
std::string tablesOf(dbase::Database& db) {
    std::string s;
    for (const char* name : {kItems, kNames}) {
        dbase::Table t(db, name);
        t.open();
        t.setShowDeleted(true);
        s += std::string(name) + ":";
        for (t.first(); !t.eof(); t.next()) {
            const std::string memo = name == kItems ? t.memo("MEGJ") : "";
            s += (t.isDeleted() ? "*" : "") + t.asString("NEV") + (memo.empty() ? "" : "|" + memo) + ";";
        }
        s += " ";
    }
    return s;
}

std::string tablesOf(const fs::path& folder) {
    dbase::Database db(folder);
    return tablesOf(db);
}

// The data folder (a table with a memo, one without) and an archive of other rows beside it.
class Restore : public Subject {
public:
    explicit Restore(const fs::path& fixture) : fixture_(fixture) {
        const fs::path data = fixture / "data", other = fixture / "other";
        makeTables(data, {{"alma", "első jegyzet"}, {"beta", nullptr}}, {"alma"});
        makeTables(other, {{"citrom", "a mentés jegyzete"}, {"dio", "második"}, {"eper", nullptr}},
                   {"citrom", "eper"}, 2);
        std::vector<housekeeping::ArchiveEntry> entries;
        for (const char* file : {"Tetel.dbf", "Tetel.dbt", "Nevek.dbf"})
            entries.push_back({file, other / file});
        housekeeping::writeArchive(fixture / "mentes.zip", entries, "");
        // Every account reads the fixture: the cells of the search right copy it as an ordinary one.
        for (const fs::directory_entry& e : fs::recursive_directory_iterator(fixture))
            ::chmod(e.path().c_str(), e.is_directory() ? 0755 : 0644);
        ::chmod(fixture.c_str(), 0755);
    }

    const char* what() const override { return "a restore"; }
    void setUp(const fs::path& cell) override {
        fs::create_directories(cell);
        testsupport::copyFolder(fixture_ / "data", cell / "data");
        fs::copy_file(fixture_ / "mentes.zip", cell / "mentes.zip", fs::copy_options::overwrite_existing);
    }
    void open(const fs::path& cell) override { db_ = std::make_unique<dbase::Database>(cell / "data"); }
    void close() override { db_.reset(); }
    std::optional<std::string> run(const fs::path& cell) override {
        const housekeeping::RestoreResult r =
            housekeeping::restoreArchive(*db_, cell / "mentes.zip", restoreTables(), "");
        if (r.status != housekeeping::RestoreStatus::Restored)
            throw std::runtime_error(
                std::string(r.status == housekeeping::RestoreStatus::NotAnArchive    ? "no archive"
                            : r.status == housekeeping::RestoreStatus::WrongPassword ? "a wrong password"
                                                                                     : "a damaged archive") +
                ", " + r.badEntry + ": " + r.detail);
        return std::nullopt;
    }
    std::string wrongWords(const std::exception& e, const FaultyDisk& disk, const FaultPlan& plan) override {
        if (const auto* engine = dynamic_cast<const dbase::Error*>(&e))
            return testsupport::wrongWords(*engine, disk, plan);
        return std::string("told as ") + e.what();
    }
    std::string state(const fs::path& cell) override {
        try {
            return tablesOf(cell / "data");
        } catch (const std::exception& e) {
            return std::string("unreadable: ") + e.what();
        }
    }
    fs::path reached(const fs::path& cell) override { return cell / "data"; }

private:
    fs::path fixture_;
    std::unique_ptr<dbase::Database> db_;
};

// --- The export --------------------------------------------------------------------------------------

// The target folder's files and their bytes.
std::string filesOf(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const fs::directory_entry& e : fs::directory_iterator(folder))
        files[e.path().filename().string()] = bytesOf(e.path());
    std::string s;
    for (const auto& [name, bytes] : files)
        s += name + "=" + bytes + "\n";
    return s;
}

// A register's export (the manufacturers, as text or CSV) into a folder of its own, over an old file
// there or to a new name.
class Export : public Subject {
public:
    Export(store::TDataModule2& dm, bool text, bool old) : dm_(dm), text_(text), old_(old) {}

    const char* what() const override {
        return text_ ? "a text export over an old file" : "a CSV export to a new name";
    }
    void setUp(const fs::path& cell) override {
        fs::create_directories(cell / "ki");
        if (old_) std::ofstream(target(cell), std::ios::binary) << "previous";
    }
    std::optional<std::string> run(const fs::path& cell) override {
        const QString name = QString::fromStdString(target(cell).string());
        const housekeeping::RecordExportDialogDef& def = *housekeeping::recordExportMember("Form59");
        try {
            if (text_)
                housekeeping::writeTextExport(dm_, def, name, QStringLiteral(","));
            else
                housekeeping::writeCsvExport(dm_, def, name, QStringLiteral(","));
        } catch (const housekeeping::ExportError& e) {
            // The new file stands, only its name may not survive a power cut.
            if (std::string(e.what()).find("elkészült, de") != std::string::npos) return e.what();
            throw;
        }
        return std::nullopt;
    }
    std::string wrongWords(const std::exception& e, const FaultyDisk& disk, const FaultPlan& plan) override {
        if (const auto* engine = dynamic_cast<const dbase::Error*>(&e))
            return testsupport::wrongWords(*engine, disk, plan);
        if (!dynamic_cast<const housekeeping::ExportError*>(&e) &&
            !dynamic_cast<const std::runtime_error*>(&e))
            return std::string("no error of the program's: ") + e.what();
        const std::string what = e.what();
        auto says = [&](const char* words) { return what.find(words) != std::string::npos; };
        for (const char* right : {"nem írhat a program", "csak olvasható", "nem írhatja", "csoporté"})
            if (says(right)) return "told as a right the account lacks: " + what;
        if (!says(std::strerror(plan.err))) return "without the disk's words: " + what;
        const bool unreachable = says("most nem érhető el");
        if (plan.mode == FaultPlan::Mode::Search)
            return unreachable ? "" : "not told as the folder out of reach: " + what;
        if (unreachable)
            return disk.readFailed ? "" : "a failed write told as the folder out of reach: " + what;
        if (says("nem írható") || says("elkészült, de"))
            return disk.changeFailed ? "" : "a failed read told as a write error: " + what;
        return disk.readFailed ? "" : "a failed write told as a failed look: " + what;
    }
    // The target's bytes (or none): a temporary file beside it is left for the next export to clear.
    std::string state(const fs::path& cell) override {
        return fs::exists(target(cell)) ? bytesOf(target(cell)) : "<none>";
    }
    // The export run again clears every file a refused one left.
    std::string afterAgain(const fs::path& cell) override {
        const std::string files = filesOf(cell / "ki");
        const std::string expected = target(cell).filename().string() + "=" + bytesOf(target(cell)) + "\n";
        return files == expected ? "" : "beside the export, run again, lie: " + files;
    }
    fs::path reached(const fs::path& cell) override { return cell / "ki"; }

private:
    static fs::path target(const fs::path& cell) { return cell / "ki" / "gyartok.txt"; }
    store::TDataModule2& dm_;
    bool text_, old_;
};

// --- The tests ---------------------------------------------------------------------------------------

// Every cell of a subject: each call failing once and for good with each of the disk's errors, and
// each later call failing too where the first refused it.
void everyFault(Subject& s, const fs::path& root) {
    Matrix m(s);
    m.measure(root / "measure");
    ASSERT_GT(m.calls, 5) << s.what() << " made no calls through the layers";
    ASSERT_NE(m.before, m.after) << s.what() << " changed nothing";
    m.onceAndForGood(root);
    m.secondFaults(root);
    EXPECT_TRUE(m.problems.empty()) << m.report();
    std::fprintf(stderr, "%s: %ld cells of %ld calls\n", s.what(), m.cells, m.calls);
}

// The folder losing the search right at every call, as an ordinary account: root passes through any
// folder. The account makes the cells in a folder of its own.
void everySearchRight(Subject& s) {
    const testsupport::Account account =
        testsupport::canChangeAccount() ? testsupport::nobody() : testsupport::sameAccount();
    const std::string said = testsupport::asAccount(
        account,
        [&]() -> std::string {
            testsupport::TempDir own{"kelvaro-hk-matrix-account", /*inMemory=*/true};
            Matrix m(s);
            m.measure(own.path() / "measure");
            m.searchRight(own.path());
            return m.problems.empty() ? "" : m.report();
        },
        600);
    EXPECT_EQ(said, "");
}

TEST(RestoreFaultMatrix, EveryCallFailing) {
    testsupport::TempDir root{"kelvaro-hk-matrix", /*inMemory=*/true};
    Restore restore(root.path() / "fixture");
    everyFault(restore, root.path());
}

TEST(RestoreFaultMatrix, TheDataFolderOutOfReachAtEveryCall) {
    testsupport::TempDir root{"kelvaro-hk-matrix", /*inMemory=*/true};
    ::chmod(root.path().c_str(), 0755);
    Restore restore(root.path() / "fixture");
    everySearchRight(restore);
}

class ExportFaultMatrix : public testsupport::DataModuleTest {
protected:
    void SetUp() override {
        DataModuleTest::SetUp();
        openDataModule();
        testsupport::fakeServices().reset();
        testsupport::fakeServices().defaultAnswer = ui::Button::Yes;
        for (const auto& [name, note] : std::vector<std::pair<const char*, const char*>>{
                 {"Dell", "Első sor\r\nMásodik"}, {"HP", ""}, {"Lenovo", "jegyzet"}}) {
            dbase::Table& t = dm->tbl_T_Gyarto;
            t.insert();
            t.setString("GYART", name);
            if (*note) t.setMemo("MEGJ", note);
            t.post();
        }
    }
};

TEST_F(ExportFaultMatrix, EveryCallFailing) {
    for (const bool text : {true, false}) {
        testsupport::TempDir root{"kelvaro-hk-matrix", /*inMemory=*/true};
        Export e(*dm, text, /*old=*/text);
        everyFault(e, root.path());
    }
}

TEST_F(ExportFaultMatrix, TheTargetFolderOutOfReachAtEveryCall) {
    for (const bool text : {true, false}) {
        Export e(*dm, text, /*old=*/text);
        everySearchRight(e);
    }
}

} // namespace

// --- The restart column ------------------------------------------------------------------------------
//
// Every restore cell again with the program ending while the disk refuses (in process: every table
// closed and the database let go; and a forked child killed the moment the restore gives its word,
// sent through a pipe), then a new start once the disk answers; and every second fault over a
// restart: the restore's call N failing (once, or for good until the program ends), then the next
// start's call M (its open, recovery and reads of both tables) once and for good, then a third start
// once the disk answers. The judge: the word given before the end is what every later start makes of
// the restore (refused: the data folder's tables as before it; done, or done with its journal still
// owed, as the archive's; refused but left to the next open: either, and the start that reads the
// tables whole names in Database::takeFinishedChanges() each table it completed or dropped, unless a
// start before it was refused half-way); every start after the first reads what it read, so no
// journal is lost; a start refused while its disk fails says the disk's words for its failed call;
// and once the disk answers the restore goes through again, so no table is left refused by a damage
// the disk did not make.

namespace {
namespace restart {

// The word the restore gave its user.
enum class Word { Done, Warned, Refused, LeftToNextOpen };

const char* nameOf(Word w) {
    static const char* const names[] = {"done", "done with its journal owed", "refused", "left to the next open"};
    return names[int(w)];
}

struct Said {
    Word word = Word::Done;
    std::string words;
};

std::string wordsOf(const Said& s) {
    return std::string("(the restore was ") + nameOf(s.word) + (s.words.empty() ? "" : ": " + s.words) + ")";
}

// The restore of the cell's folder; its word. The caller has installed the disk.
Said restoreIn(dbase::Database& db, const fs::path& cell) {
    try {
        const housekeeping::RestoreResult r =
            housekeeping::restoreArchive(db, cell / "mentes.zip", restoreTables(), "");
        if (r.status != housekeeping::RestoreStatus::Restored) return {Word::Refused, r.badEntry + ": " + r.detail};
        return {db.journal().pending() ? Word::Warned : Word::Done, ""};
    } catch (const dbase::Error& e) {
        return {testsupport::leftToNextOpen(e) ? Word::LeftToNextOpen : Word::Refused, e.what()};
    } catch (const std::exception& e) {
        return {Word::Refused, std::string("no engine error: ") + e.what()};
    }
}

// The restore under `plan`, the program ended in process while the disk refuses: the database (and
// so every table the restore opened) let go before the disk answers.
Said endedAt(const fs::path& cell, const FaultPlan& plan) {
    FaultyDisk disk(plan);
    auto db = std::make_unique<dbase::Database>(cell / "data");
    disk.install();
    const Said said = restoreIn(*db, cell);
    db.reset();
    return said;
}

// The restore under `plan` in a forked child, killed the moment its word arrives through a pipe.
Said killedAt(const fs::path& cell, const FaultPlan& plan) {
    int fds[2];
    if (::pipe(fds) != 0) return {Word::Refused, std::string("no pipe: ") + std::strerror(errno)};
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) return {Word::Refused, std::string("no fork: ") + std::strerror(errno)};
    if (pid == 0) {
        ::close(fds[0]);
        std::string message;
        try {
            FaultyDisk disk(plan);
            dbase::Database db(cell / "data");
            disk.install();
            const Said said = restoreIn(db, cell);
            message = char('0' + int(said.word)) + said.words;
        } catch (const std::exception& e) {
            message = std::string("x") + e.what();
        }
        const std::uint32_t len = std::uint32_t(message.size());
        std::string all(reinterpret_cast<const char*>(&len), sizeof len);
        all += message;
        for (std::size_t done = 0; done < all.size();) {
            const ssize_t n = ::write(fds[1], all.data() + done, all.size() - done);
            if (n <= 0) ::_exit(1);
            done += std::size_t(n);
        }
        for (;;) ::pause(); // killed here, the disk still refusing
    }
    ::close(fds[1]);
    std::uint32_t len = 0;
    bool whole = ::read(fds[0], &len, sizeof len) == ssize_t(sizeof len);
    std::string message;
    while (whole && message.size() < len) {
        char buf[4096];
        const ssize_t n = ::read(fds[0], buf, std::min<std::size_t>(sizeof buf, len - message.size()));
        if (n <= 0) whole = false;
        else message.append(buf, std::size_t(n));
    }
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(fds[0]);
    if (!whole || message.empty()) return {Word::Refused, "x: the program died before it gave its word"};
    if (message[0] == 'x') return {Word::Refused, "x: the program could not run the restore: " + message.substr(1)};
    return {Word(message[0] - '0'), message.substr(1)};
}

// A start of the data folder: both tables' rows, and what its open finished.
struct Start {
    std::string state;
    std::vector<dbase::Database::FinishedChange> notes;
};

Start newStart(const fs::path& data) {
    dbase::Database db(data);
    Start s;
    s.state = tablesOf(db);
    s.notes = db.takeFinishedChanges();
    return s;
}

bool noted(const Start& s, const char* table, bool completed) {
    return std::any_of(s.notes.begin(), s.notes.end(), [&](const dbase::Database::FinishedChange& f) {
        return f.completed == completed && strcasecmp(f.table.c_str(), table) == 0;
    });
}

// What a start that read the tables whole made of the word against it; "" where it fits. `noteOwed`:
// no start before it was refused half-way, so a change left to the next open is its to tell.
std::string misread(const Said& said, const Start& s, const std::string& before, const std::string& after,
                    bool noteOwed) {
    const bool asBefore = s.state == before, asAfter = s.state == after;
    const char* reads = asBefore ? "as before it" : asAfter ? "as the archive's" : "as neither";
    bool fits = false;
    switch (said.word) {
    case Word::Refused:
        fits = asBefore;
        break;
    case Word::Done:
    case Word::Warned:
        fits = asAfter;
        break;
    case Word::LeftToNextOpen:
        fits = asBefore || asAfter;
        break;
    }
    if (!fits)
        return std::string("the restore was ") + nameOf(said.word) + ", the start reads the tables " + reads +
               ": \"" + s.state + "\"";
    if (said.word == Word::LeftToNextOpen && noteOwed)
        for (const char* t : {kItems, kNames})
            if (!noted(s, t, asAfter))
                return std::string("left to the next open, the start reads the tables ") + reads +
                       " and does not say it " + (asAfter ? "completed" : "dropped") + " the change of " + t;
    return "";
}

// The starts once the disk answers, after the word `said` (and `seen`, what a start under a failing
// disk read whole, if one did): the next reads what the word says (and what `seen` was), the restore
// then goes through again, and a third start reads the archive's tables.
void laterStarts(const fs::path& cell, const Said& said, const std::string& before, const std::string& after,
                 const std::optional<Start>& seen, bool noteOwed, std::vector<std::string>& problems) {
    Start s;
    try {
        s = newStart(cell / "data");
    } catch (const std::exception& e) {
        problems.push_back(std::string("a start once the disk answers is refused: ") + e.what());
        return;
    }
    if (!seen) {
        if (std::string wrong = misread(said, s, before, after, noteOwed); !wrong.empty())
            problems.push_back(wrong);
    } else if (s.state != seen->state) {
        problems.push_back("a start read \"" + seen->state + "\", the one after it \"" + s.state + "\"");
    }
    try {
        dbase::Database db(cell / "data");
        const housekeeping::RestoreResult r =
            housekeeping::restoreArchive(db, cell / "mentes.zip", restoreTables(), "");
        if (r.status != housekeeping::RestoreStatus::Restored)
            problems.push_back("the restore once the disk answers is refused: " + r.badEntry + ": " + r.detail);
    } catch (const std::exception& e) {
        problems.push_back(std::string("the restore once the disk answers is refused: ") + e.what());
    }
    try {
        if (const std::string again = newStart(cell / "data").state; again != after)
            problems.push_back("restored again, a start reads \"" + again + "\", not the archive's");
    } catch (const std::exception& e) {
        problems.push_back(std::string("the start after the restore again is refused: ") + e.what());
    }
}

// Cells that fail today, each for an engine fault named by the rule it breaks: an entry is
// {"", test, cells, what the judge says of them, rule}. None today.
const std::vector<KnownFailure> kKnownFailures = {};


const char* errName(int err) {
    return err == EIO ? "EIO" : err == ESTALE ? "ESTALE" : "?";
}

// KELVARO_MATRIX_CALL=N runs the cells of the restore's call N only, KELVARO_MATRIX_THEN=M those of
// the start's call M (a developer looking at one); each cell run is printed with the restore's word.
bool chosen(long n, long then) {
    if (const char* only = std::getenv("KELVARO_MATRIX_CALL"); only && std::atol(only) != n) return false;
    if (const char* m = std::getenv("KELVARO_MATRIX_THEN"); m && std::atol(m) != then) return false;
    return true;
}

void printCell(const std::string& cell, const Said& said) {
    if (std::getenv("KELVARO_MATRIX_CALL"))
        std::fprintf(stderr, "cell %s: %s%s%s\n", cell.c_str(), nameOf(said.word), said.words.empty() ? "" : ": ",
                     said.words.c_str());
}

// The column is split by the restore's call (call N into part N mod kParts) so that ctest runs its
// parts side by side; its second faults take every kStride-th call of a part, and every call from
// which the restore failing for good is not simply refused, each call's cells over every call of the
// start. (The housekeeping tests do not run in the sanitizer build, which builds the engine only.)
constexpr std::size_t kParts = 4;
constexpr long kStride = 3;

class RestoreRestartMatrix : public ::testing::TestWithParam<std::size_t> {
protected:
    testsupport::TempDir root{"kelvaro-hk-restart", /*inMemory=*/true};
    std::unique_ptr<Restore> restore;
    std::string before, after;
    long calls = 0;
    std::vector<const char*> names;

    void SetUp() override {
        restore = std::make_unique<Restore>(root.path() / "fixture");
        Matrix m(*restore);
        m.measure(root.path() / "measure");
        ASSERT_GT(m.calls, 5) << "the restore made no calls through the layers";
        before = m.before;
        after = m.after;
        calls = m.calls;
        names = m.names;
    }
    // This part's calls: N with N mod kParts its own, every `stride`th of them.
    std::vector<long> mine(long stride) const {
        std::vector<long> out;
        long k = 0;
        for (long n = 1; n <= calls; ++n)
            if (std::size_t(n) % kParts == GetParam() && k++ % stride == 0) out.push_back(n);
        return out;
    }
    std::string planName(const FaultPlan& plan) const {
        std::ostringstream s;
        s << "call " << plan.at << " (" << (plan.at <= calls ? names[std::size_t(plan.at - 1)] : "after") << ") "
          << testsupport::nameOf(plan.mode) << " " << errName(plan.err);
        return s.str();
    }
    void sayIfNoneRan(const Verdict& v) const {
        if (const char* only = std::getenv("KELVARO_MATRIX_CALL"); only && v.cells == 0)
            std::fprintf(stderr, "no cell of call %s ran in part %zu (the restore makes %ld calls)\n", only,
                         GetParam(), calls);
    }
};

// Each call failing once and for good, the program ending (in process, and killed) at the word, a new
// start once the disk answers.
TEST_P(RestoreRestartMatrix, EndedAndKilledAtTheWord) {
    Verdict v(kKnownFailures, "", "(the restore ");
    long left = 0; // cells whose restore was left to the next open
    long cell = 0;
    for (long n : mine(1)) {
        if (!chosen(n, 0)) continue;
        for (FaultPlan::Mode mode : {FaultPlan::Mode::Once, FaultPlan::Mode::ForGood})
            for (int err : {EIO, ESTALE})
                for (bool killed : {false, true}) {
                    const FaultPlan plan{mode, n, 0, err, {}};
                    const std::string name = planName(plan) + (killed ? ", killed" : ", ended");
                    const fs::path folder = root.path() / ("restart" + std::to_string(++cell));
                    restore->setUp(folder);
                    const Said said = killed ? killedAt(folder, plan) : endedAt(folder, plan);
                    printCell(name, said);
                    std::vector<std::string> problems;
                    if (said.words.rfind("x: ", 0) == 0) problems.push_back(said.words.substr(3));
                    else laterStarts(folder, said, before, after, std::nullopt, true, problems);
                    if (!problems.empty()) problems.push_back(wordsOf(said));
                    if (said.word == Word::LeftToNextOpen) ++left;
                    v.add(name, problems);
                    std::error_code ec;
                    fs::remove_all(folder, ec);
                }
    }
    sayIfNoneRan(v);
    EXPECT_EQ(v.report(), "");
    RecordProperty("cells", std::to_string(v.cells));
    std::fprintf(stderr, "the restore, part %zu: %ld cells, %ld of them left to the next open\n", GetParam(),
                 v.cells, left);
}

// The restore's call N failing once and for good, the program ended, the next start's call M failing
// once and for good, then the starts once the disk answers.
TEST_P(RestoreRestartMatrix, EverySecondFaultOverARestart) {
    Verdict v(kKnownFailures, "", "(the restore ");
    long left = 0; // cells whose restore was left to the next open
    long cell = 0;
    bool doneOnceJudged = false;
    // Every kStride-th call of the part, and every call past which the restore, failing for good, is
    // not simply refused (done, done with its journal owed, or left to the next open): the calls
    // around its durable step, where a start has a journal to finish or drop.
    std::vector<long> chosenCalls;
    const std::vector<long> sample = mine(kStride);
    for (long n : mine(1)) {
        bool take = std::find(sample.begin(), sample.end(), n) != sample.end();
        if (!take) {
            const fs::path probe = root.path() / "probe";
            restore->setUp(probe);
            take = endedAt(probe, FaultPlan{FaultPlan::Mode::ForGood, n, 0, EIO, {}}).word != Word::Refused;
            std::error_code ec;
            fs::remove_all(probe, ec);
        }
        if (take) chosenCalls.push_back(n);
    }
    for (long n : chosenCalls)
        for (FaultPlan::Mode mode : {FaultPlan::Mode::Once, FaultPlan::Mode::ForGood}) {
            const FaultPlan plan{mode, n, 0, EIO, {}};
            bool skipRest = false;
            for (FaultPlan::Mode startMode : {FaultPlan::Mode::Once, FaultPlan::Mode::ForGood})
                for (long at = 1; at < 1000 && !skipRest; ++at) {
                    if (!chosen(n, at)) continue;
                    const FaultPlan startPlan{startMode, at, 0, ESTALE, {}};
                    const std::string name = planName(plan) + ", ended; the start's call " + std::to_string(at) +
                                             " " + testsupport::nameOf(startMode) + " ESTALE";
                    const fs::path folder = root.path() / ("twice" + std::to_string(++cell));
                    restore->setUp(folder);
                    const Said said = endedAt(folder, plan);
                    // A fault the restore met once and went through without a word leaves the start what
                    // an untroubled restore leaves: the first such call's cells stand for all.
                    if (mode == FaultPlan::Mode::Once && said.word == Word::Done && at == 1 &&
                        startMode == FaultPlan::Mode::Once) {
                        if (doneOnceJudged) skipRest = true;
                        doneOnceJudged = true;
                    }
                    if (skipRest) {
                        std::error_code ec;
                        fs::remove_all(folder, ec);
                        break;
                    }
                    printCell(name, said);
                    std::vector<std::string> problems;
                    std::optional<Start> seen;
                    bool reached = false;
                    {
                        FaultyDisk disk(startPlan);
                        disk.keepNames = std::getenv("KELVARO_MATRIX_THEN") != nullptr;
                        disk.install();
                        try {
                            seen = newStart(folder / "data");
                            if (std::string wrong = misread(said, *seen, before, after, true); !wrong.empty())
                                problems.push_back("with its call failing, " + wrong);
                        } catch (const dbase::Error& e) {
                            if (std::string wrong = testsupport::wrongWords(e, disk, startPlan); !wrong.empty())
                                problems.push_back("the start refused " + wrong);
                        } catch (const std::exception& e) {
                            problems.push_back(std::string("the start refused with no engine error: ") + e.what());
                        }
                        reached = disk.calls >= startPlan.at;
                        if (disk.keepNames)
                            for (std::size_t i = 0; i < disk.names.size(); ++i)
                                std::fprintf(stderr, "  the start's call %zu: %s%s\n", i + 1, disk.names[i],
                                             long(i + 1) == startPlan.at ? " (failed)" : "");
                    }
                    if (reached) {
                        // A start refused half-way may have finished the change and not lived to say so.
                        laterStarts(folder, said, before, after, seen, false, problems);
                        if (!problems.empty()) problems.push_back(wordsOf(said));
                        if (said.word == Word::LeftToNextOpen) ++left;
                    v.add(name, problems);
                    }
                    std::error_code ec;
                    fs::remove_all(folder, ec);
                    if (!reached) break; // past the start's last call
                }
        }
    sayIfNoneRan(v);
    EXPECT_EQ(v.report(), "");
    RecordProperty("cells", std::to_string(v.cells));
    std::fprintf(stderr, "the restore, part %zu: %ld cells, %ld of them left to the next open\n", GetParam(),
                 v.cells, left);
}

std::string partName(const ::testing::TestParamInfo<std::size_t>& info) {
    return "Part" + std::to_string(info.param);
}

INSTANTIATE_TEST_SUITE_P(Calls, RestoreRestartMatrix, ::testing::Range<std::size_t>(0, kParts), partName);

} // namespace restart
} // namespace
