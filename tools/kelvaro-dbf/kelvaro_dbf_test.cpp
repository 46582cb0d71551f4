// kelvaro-dbf run as a program over tables the engine wrote: its output, its exit status and that it
// leaves the files as they were; a large table dumped on several threads gives the same output as
// on one.
#include "dbase/database.h"
#include "dbase/file_lock.h"
#include "dbase/journal.h"
#include "dbase/journal_format.h"
#include "dbase/table.h"
#include "tests/dbase/cut_saves.h"
#include "tests/dbase/save_cases.h"
#include "tests/support/needs_root.h"
#include "tests/support/other_account.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct ToolRun {
    int status = -1;
    std::string out, err;
};

std::string shellQuote(const std::string& s) {
    std::string q = "'";
    for (char c : s) {
        if (c == '\'')
            q += "'\\''";
        else
            q += c;
    }
    q += '\'';
    return q;
}

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class KelvaroDbfTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/kelvaro-dbf-test-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        data_ = dir_ / "data";
        fs::create_directories(data_);
        dbase::Database db(data_);
        db.createTable("Eszkoz.dbf", {{"SORSZ", 'N', 5, 0},
                                      {"NEV", 'C', 20, 0},
                                      {"AR", 'N', 8, 2},
                                      {"OK", 'L', 1, 0},
                                      {"DAT", 'D', 8, 0},
                                      {"LEIRAS", 'M', 10, 0},
                                      {"KEP", 'G', 10, 0}});
        dbase::Table t(db, "Eszkoz.dbf");
        t.open();
        t.insert();
        t.setInt("SORSZ", 3);
        t.setString("NEV", "Zsiráf; \"Kft\"");
        t.setFloat("AR", 12.5);
        t.setBool("OK", true);
        t.setString("DAT", "2024.05.01");
        t.setMemo("LEIRAS", "első sor\r\nmásodik sor");
        t.setMemo("KEP", std::string(1000, '\x1F'));
        t.post();
        t.insert();
        t.setInt("SORSZ", 1);
        t.setString("NEV", "árvíztűrő");
        t.setBool("OK", false);
        t.post();
        t.insert();
        t.setInt("SORSZ", 2);
        t.setString("NEV", "Ablak");
        t.setFloat("AR", -3);
        t.post();
        t.remove();
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    // `tool`: the build's, or for a run as another account a copy within its reach (reachableCopy),
    // the build folder being out of its reach where the checkout lies in a closed folder.
    ToolRun run(const std::vector<std::string>& args, const std::string& tool = KELVARO_DBF) {
        std::string cmd = shellQuote(tool);
        for (const auto& a : args) {
            cmd += ' ';
            cmd += shellQuote(a);
        }
        cmd += " >" + shellQuote((dir_ / "out").string()) + " 2>" + shellQuote((dir_ / "err").string());
        ToolRun r;
        const int st = std::system(cmd.c_str());
        r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
        r.out = readFile(dir_ / "out");
        r.err = readFile(dir_ / "err");
        return r;
    }
    std::string table() const { return (data_ / "Eszkoz.dbf").string(); }

    fs::path dir_, data_;
};

constexpr const char* kHeader = "SORSZ;NEV;AR;OK;DAT;LEIRAS;KEP\n";
// Values with ';', '"' or a line break are quoted; pictures show their size.
constexpr const char* kGiraffe =
    "3;\"Zsiráf; \"\"Kft\"\"\";12.50;T;2024.05.01;\"első sor\r\nmásodik sor\";1000\n";
constexpr const char* kFlood = "1;árvíztűrő;;F;;;0\n";
constexpr const char* kWindow = "2;Ablak;-3.00;;;;0\n";

TEST_F(KelvaroDbfTest, DumpsInTheOrderAndViewAsked) {
    struct Case {
        std::vector<std::string> options;
        std::string rows;
    } cases[] = {
        {{}, std::string(kGiraffe) + kFlood},
        {{"--deleted"}, std::string(kGiraffe) + kFlood + kWindow},
        {{"--index", "NEV", "--deleted"}, std::string(kWindow) + kFlood + kGiraffe}, // Hungarian, no case
        {{"--index", "SORSZ"}, std::string(kFlood) + kGiraffe},
        {{"--index", "ok+sorsz", "--deleted"}, std::string(kWindow) + kFlood + kGiraffe}, // blank, F, T
        {{"--filter", "AR>0"}, kGiraffe},
        {{"--filter", "NEV='ÁRVÍZTŰRŐ' or AR<0", "--deleted"}, kWindow}, // the filter is case-sensitive
        {{"--index", "NEV", "--filter", "OK<>'true'"}, kFlood},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"dump", table()};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const ToolRun r = run(args);
        SCOPED_TRACE(::testing::PrintToString(c.options));
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, kHeader + c.rows);
        EXPECT_EQ(r.err, "");
    }
}

// --help says what --index takes: field names joined by '+', with an example; never an index tag, which
// a data folder has no file of.
TEST_F(KelvaroDbfTest, HelpSaysIndexTakesFieldNames) {
    const ToolRun r = run({"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.out.find("dump FILE [--index FIELDS]"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("joined by '+'"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("--index TELEP+IRSZ"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("TAG"), std::string::npos) << r.out;
}

TEST_F(KelvaroDbfTest, CountsVisibleRecords) {
    struct Case {
        std::vector<std::string> args;
        std::string out;
    } cases[] = {
        {{"count", table()}, "2\n"},
        {{"count", table(), "--deleted"}, "3\n"},
        {{"count", table(), "--filter", "NEV='árvíztűrő'"}, "1\n"},
        {{"count", (data_ / "ESZKOZ.DBF").string()}, "2\n"}, // names are found case-insensitively
    };
    for (const Case& c : cases) {
        const ToolRun r = run(c.args);
        SCOPED_TRACE(::testing::PrintToString(c.args));
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.out);
    }
}

TEST_F(KelvaroDbfTest, RefusesWithOneLineAndAStatus) {
    std::ofstream(data_ / "Csonka.dbf", std::ios::binary) << std::string("\x03\x18\x01\x01", 4);
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string errStart; // of the first line
    } cases[] = {
        {{}, 1, "kelvaro-dbf: a command and a file are needed"},
        {{"list", table()}, 1, "kelvaro-dbf: unknown command"},
        {{"dump", table(), "--sorted"}, 1, "kelvaro-dbf: unknown option"},
        {{"dump", table(), "--index"}, 1, "kelvaro-dbf: --index needs a value"},
        {{"dump", table(), "--index", "NEV+"}, 1, "kelvaro-dbf: --index needs field names"},
        {{"count", table(), "--index", "NEV"}, 1, "kelvaro-dbf: unknown option"},
        {{"dump", table(), "--filter", "a", "--filter", "b"}, 1, "kelvaro-dbf: --filter given twice"},
        {{"dump", (data_ / "Nincs.dbf").string()}, 2, "kelvaro-dbf: DBIERR_NOSUCHTABLE"},
        {{"dump", (data_ / "Csonka.dbf").string()}, 2, "kelvaro-dbf: DBIERR_HEADERCORRUPT"},
        {{"dump", data_.string()}, 2, "kelvaro-dbf: "},
        {{"dump", table(), "--filter", "NEV='a' Xor AR>0"}, 2, "kelvaro-dbf: DBIERR_INVALIDFILTER"},
        {{"count", table(), "--filter", "NEV=\n'x"}, 2, "kelvaro-dbf: DBIERR_INVALIDFILTER"},
        {{"dump", table(), "--index", "NINCS"}, 2, "kelvaro-dbf: DBIERR_INVALIDFIELDNAME"},
        {{"dump", table(), "--index", "LEIRAS"}, 2, "kelvaro-dbf: DBIERR_INVALIDPARAM"},
    };
    for (const Case& c : cases) {
        const ToolRun r = run(c.args);
        SCOPED_TRACE(::testing::PrintToString(c.args));
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.rfind(c.errStart, 0), 0u) << r.err;
        if (c.status == 2) {
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        }
    }
}

TEST_F(KelvaroDbfTest, WritesNothing) {
    const std::string dbf = readFile(data_ / "Eszkoz.dbf"), dbt = readFile(data_ / "Eszkoz.dbt");
    const auto stamp = fs::last_write_time(data_ / "Eszkoz.dbf");
    EXPECT_EQ(run({"dump", table(), "--index", "NEV", "--deleted"}).status, 0);
    EXPECT_EQ(run({"count", table(), "--filter", "AR>0"}).status, 0);
    EXPECT_EQ(readFile(data_ / "Eszkoz.dbf"), dbf);
    EXPECT_EQ(readFile(data_ / "Eszkoz.dbt"), dbt);
    EXPECT_EQ(fs::last_write_time(data_ / "Eszkoz.dbf"), stamp);
    EXPECT_EQ(std::vector<fs::path>(fs::directory_iterator(data_), fs::directory_iterator()).size(), 2u);

    // A journal cut off before it was whole was never applied: the table reads as it is, and the
    // journal, which the program drops, is left alone.
    const std::string journal = "cut off before it was whole";
    std::ofstream(data_ / dbase::Journal::kFileName, std::ios::binary) << journal;
    const ToolRun r = run({"count", table()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "2\n");
    EXPECT_EQ(readFile(data_ / dbase::Journal::kFileName), journal);
    EXPECT_EQ(readFile(data_ / "Eszkoz.dbf"), dbf);
}

// A save left unfinished - the memo edit a power cut tore (the new name beside the old memo), a unit
// of work over two tables killed after each of its writes - dumps as the program finishes it: the
// same output as a dump of a copy a writable open recovered. Nothing is written.
TEST_F(KelvaroDbfTest, AnUnfinishedSaveDumpsAsTheProgramFinishesIt) {
    const fs::path original = dir_ / "original", pending = dir_ / "pending", writer = dir_ / "writer";
    for (const fs::path& p : {original, pending, writer})
        fs::create_directories(p);
    savecases::fillTable(original);
    cutsaves::fillMoves(original);
    auto dumps = [&](const fs::path& folder) {
        std::string out;
        for (const char* name : {savecases::kTable, cutsaves::kMoves}) {
            const ToolRun r = run({"dump", (folder / name).string(), "--deleted"});
            out += std::to_string(r.status) + " " + r.out + r.err;
        }
        return out;
    };
    auto same = [&](const std::string& what) {
        SCOPED_TRACE(what);
        savecases::copyFolder(pending, writer);
        {
            dbase::Database db(writer); // the writable open finishes it
            (void)cutsaves::rowsOfBoth(db);
        }
        const std::string dbf = readFile(pending / savecases::kTable);
        const std::string shown = dumps(pending);
        EXPECT_EQ(shown, dumps(writer));
        EXPECT_EQ(shown.rfind("0 ", 0), 0u) << shown;
        EXPECT_EQ(readFile(pending / savecases::kTable), dbf) << "nothing written";
    };
    savecases::copyFolder(original, pending);
    cutsaves::tearMemoEdit(pending);
    same("a torn memo edit");
    int kills = 0;
    for (std::size_t stopAfter = 1;; ++stopAfter) {
        savecases::copyFolder(original, pending);
        if (!cutsaves::killUnitAt(pending, stopAfter)) break;
        ++kills;
        same("a unit killed after write " + std::to_string(stopAfter));
    }
    EXPECT_GE(kills, 3);

    // Where it cannot be shown (a pack stopped between its renames), a save was cut and a writable
    // open finishes it: nothing read.
    savecases::copyFolder(original, pending);
    ASSERT_TRUE(cutsaves::killUnitAt(pending, 1));
    cutsaves::writeBytes(
        pending / cutsaves::journalsIn(pending).at(0),
        cutsaves::journalBytes(
            {{true, ".kelvaro-stage-00000000000000cc/" + std::string(savecases::kTable), savecases::kTable, 0, {}}}));
    const ToolRun r = run({"dump", (pending / savecases::kTable).string()});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("a save was cut"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("opening the folder with write access finishes it"), std::string::npos) << r.err;
}

// Another account's pack cut between its renames: only that account reaches its staged files, so
// the refusal says whose it is and that it is finished when that account opens the folder again,
// never that this user's writable open would finish it (this user may write the folder). The table is
// dumped as it is only where the files in place are a pair the journal names, known by what they
// hold: both the replaced ones (the renames not begun) here; once its memo file is the staged one
// beside the old data file, it is refused. A journal of the earlier layout, which does not say what
// its files hold, is refused whatever the times of its staging folder say.
TEST_F(KelvaroDbfTest, AColleaguesCutPackNamesItsOwnerWhoFinishesIt) {
    KELVARO_SKIP_UNLESS_ROOT("to give a file to another account");
    const fs::path pending = dir_ / "pending";
    fs::create_directories(pending);
    savecases::fillTable(pending);
    const std::string staging = ".kelvaro-stage-00000000000000cc";
    fs::create_directory(pending / staging);
    for (const char* name : {"Hardver.dbt", savecases::kTable})
        fs::copy_file(pending / name, pending / staging / name);
    {
        dbase::Database db(pending / staging); // the packed memo file: one block more
        dbase::Table t(db, savecases::kTable, savecases::tags());
        t.open();
        savecases::addRow(t, 9, "Kilences", "a csomagolt tábla leírása");
    }
    cutsaves::setFlag(pending / savecases::kTable, true);
    ASSERT_EQ(chown((pending / staging).c_str(), 65534, 65534), 0);
    ASSERT_EQ(chmod((pending / staging).c_str(), 0700), 0);
    const std::string journal = "kelvaro-4242-00000000000000cc.jnl";
    const std::string table = (pending / savecases::kTable).string();
    auto held = [](const fs::path& p) {
        const int fd = ::open(p.c_str(), O_RDONLY);
        const std::optional<dbase::journal_format::Held> h = dbase::journal_format::heldBy(fd);
        ::close(fd);
        return h.value_or(dbase::journal_format::Held{});
    };
    auto refusedAsTheColleagues = [&](const ToolRun& r) {
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(
                      "a pack, an emptying or a restore of nobody was cut before or between its renames "
                      "(the journal " +
                      journal + "); only nobody can finish it, and does so on opening the folder again"),
                  std::string::npos)
            << r.err;
        EXPECT_EQ(r.err.find("write access"), std::string::npos) << r.err;
    };
    std::string body = "KVJNL001";
    for (const std::string& name : {std::string("Hardver.dbt"), std::string(savecases::kTable)})
        dbase::journal_format::putRename(body, staging + "/" + name, name, held(pending / name),
                                         held(pending / staging / name), std::nullopt);
    dbase::journal_format::sealJournal(body, 2);
    cutsaves::writeBytes(pending / journal, body);
    ASSERT_EQ(chown((pending / journal).c_str(), 65534, 65534), 0);
    const ToolRun whole = run({"count", table});
    EXPECT_EQ(whole.status, 0) << whole.err;
    EXPECT_EQ(whole.out, "3\n");

    const std::string oldMemo = savecases::bytesOf(pending / "Hardver.dbt");
    fs::copy_file(pending / staging / "Hardver.dbt", pending / "Hardver.dbt",
                  fs::copy_options::overwrite_existing);
    refusedAsTheColleagues(run({"dump", table}));
    cutsaves::writeBytes(pending / "Hardver.dbt", oldMemo);

    // The earlier layout: no guess by times, whatever they say.
    cutsaves::writeBytes(
        pending / journal,
        cutsaves::journalBytes({{true, staging + "/Hardver.dbt", "Hardver.dbt", 0, {}},
                                {true, staging + "/" + savecases::kTable, savecases::kTable, 0, {}}}));
    struct stat j {};
    ASSERT_EQ(stat((pending / journal).c_str(), &j), 0);
    for (const long sinceJournal : {0L, -10L}) {
        SCOPED_TRACE(sinceJournal);
        struct timespec at = j.st_mtim;
        at.tv_sec += sinceJournal;
        const struct timespec times[2] = {at, at};
        ASSERT_EQ(utimensat(AT_FDCWD, (pending / staging).c_str(), times, 0), 0);
        refusedAsTheColleagues(run({"dump", table}));
    }
}

// An ordinary user reads a backup copy with files 0444, or another account's files in a folder the
// user may not write, as any other table: the tool counts and dumps and changes nothing.
TEST_F(KelvaroDbfTest, ReadsFilesTheUserMayNotWrite) {
    KELVARO_SKIP_UNLESS_ROOT("to take on another account");
    chmod(dir_.c_str(), 0777); // the tool's output lands there
    struct Case {
        const char* what;
        mode_t files, folder;
    } cases[] = {{"a backup copy, files 0444", 0444, 0777}, {"another account's files, 0644", 0644, 0555}};
    const std::string tool = testsupport::reachableCopy(KELVARO_DBF, testsupport::nobody()).string();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* name : {"Eszkoz.dbf", "Eszkoz.dbt"})
            chmod((data_ / name).c_str(), c.files);
        chmod(data_.c_str(), c.folder);
        const std::string dbf = readFile(data_ / "Eszkoz.dbf"), dbt = readFile(data_ / "Eszkoz.dbt");
        const std::string seen = testsupport::asAccount(testsupport::nobody(), [&] {
            const ToolRun count = run({"count", table()}, tool);
            const ToolRun dump = run({"dump", table(), "--index", "SORSZ"}, tool);
            return std::to_string(count.status) + " " + count.out + count.err + std::to_string(dump.status) +
                   " " + dump.out + dump.err;
        });
        EXPECT_EQ(seen, std::string("0 2\n0 ") + kHeader + kFlood + kGiraffe);
        EXPECT_EQ(readFile(data_ / "Eszkoz.dbf"), dbf);
        EXPECT_EQ(readFile(data_ / "Eszkoz.dbt"), dbt);
        chmod(data_.c_str(), 0755);
    }
}

// A colleague's save cut short, its journal (0600) unreadable to the user: the tool refuses the
// flagged table naming the journal's owner, by name where the system knows one and by number where
// it does not (an account of a directory service), never dying on the lookup.
TEST_F(KelvaroDbfTest, ACutSaveOfAnyAccountIsRefusedNamingItsOwner) {
    KELVARO_SKIP_UNLESS_ROOT("to give files to other accounts");
    chmod(dir_.c_str(), 0777); // the tool's output lands there
    {
        std::fstream dbf(data_ / "Eszkoz.dbf", std::ios::in | std::ios::out | std::ios::binary);
        dbf.seekp(14);
        dbf.put('\x01'); // the unit had flagged the table before its journal was made
    }
    const fs::path journal = data_ / "kelvaro-4242-00000000000000ab.jnl";
    std::ofstream(journal, std::ios::binary) << "a colleague's unit";
    chmod(journal.c_str(), 0600);
    struct Case {
        uid_t owner;
        const char* named;
    } cases[] = {{65534, "nobody"}, {54321, "54321"}};
    // The user: an account of its own, neither root nor the journal's owner.
    const testsupport::Account user{54320, 54320, {}};
    const std::string tool = testsupport::reachableCopy(KELVARO_DBF, user).string();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.named);
        ASSERT_EQ(chown(journal.c_str(), c.owner, c.owner), 0);
        const std::string seen = testsupport::asAccount(user, [&] {
            const ToolRun r = run({"count", table()}, tool);
            return std::to_string(r.status) + " " + r.out + r.err;
        });
        EXPECT_EQ(seen.rfind("2 kelvaro-dbf: DBIERR_SAVECUT", 0), 0u) << seen;
        EXPECT_NE(seen.find(std::string("a save of ") + c.named + " was cut"), std::string::npos) << seen;
        EXPECT_EQ(std::count(seen.begin(), seen.end(), '\n'), 1) << seen;
    }
    EXPECT_EQ(readFile(journal), "a colleague's unit");
}

// A file the engine finds damaged (records past its header's count) shows what it can, names the
// damage on stderr and ends with status 3, never as if the output were the whole table.
TEST_F(KelvaroDbfTest, ADamagedFileIsNamedOnStderrWithItsOwnStatus) {
    std::string dbf = readFile(data_ / "Eszkoz.dbf");
    dbf[4] = 1; // the header counts one record of the three
    dbf[5] = dbf[6] = dbf[7] = 0;
    std::ofstream(data_ / "Eszkoz.dbf", std::ios::binary | std::ios::trunc) << dbf;
    for (const char* command : {"dump", "count"}) {
        SCOPED_TRACE(command);
        const ToolRun r = run({command, table()});
        EXPECT_EQ(r.status, 3);
        EXPECT_EQ(r.out, std::string(command) == "dump" ? std::string(kHeader) + kGiraffe : "1\n");
        EXPECT_EQ(r.err.rfind("kelvaro-dbf: " + table() + ": damaged", 0), 0u) << r.err;
        EXPECT_NE(r.err.find("2 records past"), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
    EXPECT_EQ(readFile(data_ / "Eszkoz.dbf"), dbf);
}

// Another copy of the program at work in the folder: its table open, a journal of its own still
// there (its process holds the journal's lock). The tool reads the table all the same and leaves
// the journal alone.
TEST_F(KelvaroDbfTest, ALiveProcesssTableAndJournalDoNotStopIt) {
    const fs::path live = data_ / "kelvaro-4242-live.jnl";
    std::ofstream(live, std::ios::binary) << "a running program's unit";
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t other = fork();
    if (other == 0) {
        alarm(30);
        const int fd = ::open(live.c_str(), O_RDWR);
        if (!dbase::tryLock(fd, dbase::lock_byte::Journal, dbase::LockKind::Exclusive)) _exit(1);
        dbase::Database db(data_);
        dbase::Table t(db, "Eszkoz.dbf");
        t.open();
        (void)!write(ready[1], "1", 1);
        pause();
        _exit(0);
    }
    char c;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    const ToolRun r = run({"count", table()});
    kill(other, SIGKILL);
    waitpid(other, nullptr, 0);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "2\n");
    EXPECT_EQ(readFile(live), "a running program's unit");

    // Its process gone, the same journal (never whole: the program drops it) changes nothing read.
    const ToolRun after = run({"count", table()});
    EXPECT_EQ(after.status, 0) << after.err;
    EXPECT_EQ(after.out, "2\n");
    EXPECT_EQ(readFile(live), "a running program's unit");
}

// A table large enough to be cut into pieces: texts with ';', '"' and accents, memos empty, short,
// multi-line, longer than a block and a few far larger than the memo window (so that some pieces
// point all over the memo file), pictures, deleted records, and memos rewritten after the rest
// (their new blocks at the end of the memo file, out of record order).
class KelvaroDbfThreadsTest : public KelvaroDbfTest {
protected:
    static constexpr int kRecords = 9000;

    void SetUp() override {
        KelvaroDbfTest::SetUp();
        dbase::Database db(data_);
        db.createTable("Nagy.dbf", {{"SOR", 'N', 6, 0}, // the record number: its order is record order
                                    {"KOD", 'N', 6, 0},
                                    {"NEV", 'C', 24, 0},
                                    {"AR", 'N', 9, 2},
                                    {"LEIRAS", 'M', 10, 0},
                                    {"KEP", 'G', 10, 0}});
        const char* const names[] = {"alma", "Álmos; \"Bt\"", "ökör",     "őz", "Ózd",
                                     "ütő",  "\"űr\"",        "csiga;cs", ""};
        dbase::Table t(db, "Nagy.dbf");
        t.open();
        std::uint32_t state = 7;
        auto below = [&](std::uint32_t n) {
            state = state * 1664525u + 1013904223u;
            return (state >> 8) % n;
        };
        auto memo = [&](int i) -> std::string {
            switch (below(6)) {
            case 0:
                return "";
            case 1:
                return "egy sor " + std::to_string(i);
            case 2:
                return "első sor\r\nmásodik; \"idézet\"\r\n" + std::to_string(i);
            case 3:
                return std::string(700 + below(1500), static_cast<char>('a' + i % 26)) + "ő";
            default:
                return i % 1500 == 0 ? std::string(600000, 'x') + "vége" : "rövid " + std::to_string(i * 7);
            }
        };
        {
            dbase::UnitOfWork unit(db);
            for (int i = 1; i <= kRecords; ++i) {
                t.insert();
                t.setInt("SOR", i);
                t.setInt("KOD", static_cast<int>(below(400)));
                t.setString("NEV", names[below(std::size(names))]);
                if (below(5)) t.setFloat("AR", static_cast<double>(below(100000)) / 100.0 - 100.0);
                t.setMemo("LEIRAS", memo(i));
                if (below(9) == 0) t.setMemo("KEP", std::string(1 + below(3000), '\x01'));
                t.post();
            }
            unit.commit();
        }
        {
            dbase::UnitOfWork unit(db);
            for (int i = 1; i <= kRecords; i += 7) {
                t.gotoRecNo(static_cast<std::uint32_t>(i));
                if (i % 3 == 0) {
                    t.remove();
                } else {
                    t.edit();
                    t.setMemo("LEIRAS", "átírva\n" + std::to_string(i));
                    t.post();
                }
            }
            unit.commit();
        }
    }
    std::string big() const { return (data_ / "Nagy.dbf").string(); }
};

// Each view dumped on 1, 2, 3 and 8 threads and with as many as the machine offers. Record order is
// read in pieces however many threads there are: it is checked against the order of a tag on the
// record number, which one thread reads record by record through the cursor's cache.
TEST_F(KelvaroDbfThreadsTest, ThreadsGiveTheOutputOfOne) {
    struct View {
        std::vector<std::string> options;
        std::vector<std::string> sameAs; // read on one thread, gives the output wanted
    } views[] = {
        {{}, {"--index", "SOR"}},
        {{"--deleted"}, {"--index", "SOR", "--deleted"}},
        {{"--filter", "NEV='őz' or AR<0"}, {"--index", "SOR", "--filter", "NEV='őz' or AR<0"}},
        {{"--index", "NEV"}, {"--index", "NEV"}},
        {{"--index", "NEV", "--deleted"}, {"--index", "NEV", "--deleted"}},
        {{"--index", "KOD+NEV", "--filter", "AR>100"}, {"--index", "KOD+NEV", "--filter", "AR>100"}},
    };
    for (const View& view : views) {
        SCOPED_TRACE(::testing::PrintToString(view.options));
        std::vector<std::string> args = {"dump", big()};
        args.insert(args.end(), view.options.begin(), view.options.end());
        std::vector<std::string> one = {"dump", big()};
        one.insert(one.end(), view.sameAs.begin(), view.sameAs.end());
        one.insert(one.end(), {"--threads", "1"});
        const ToolRun expected = run(one);
        ASSERT_EQ(expected.status, 0) << expected.err;
        // Many records shown, so that the comparison means something.
        EXPECT_GT(expected.out.size(), std::size_t(kRecords) * 10);
        for (const char* threads : {"1", "2", "3", "8"}) {
            std::vector<std::string> many = args;
            many.insert(many.end(), {"--threads", threads});
            const ToolRun r = run(many);
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(r.err, "");
            EXPECT_TRUE(r.out == expected.out) << threads << " threads: output differs (" << r.out.size()
                                               << " bytes against " << expected.out.size() << ")";
        }
        // Without --threads, as many as the machine offers: the same.
        EXPECT_TRUE(run(args).out == expected.out);
    }
}

// A memo pointer past the end of the memo file, met on a worker thread: one line and status 2, as
// on one thread.
TEST_F(KelvaroDbfThreadsTest, AFaultOnAThreadEndsTheDump) {
    {
        std::fstream f(data_ / "Nagy.dbf", std::ios::in | std::ios::out | std::ios::binary);
        unsigned char h[12];
        f.read(reinterpret_cast<char*>(h), sizeof h);
        const std::uint32_t headerLen = h[8] | (h[9] << 8), recLen = h[10] | (h[11] << 8);
        // Record 7000, field LEIRAS (after the flag, SOR, KOD, NEV and AR).
        f.seekp(headerLen + std::streamoff(7000 - 1) * recLen + 1 + 6 + 6 + 24 + 9);
        f.write("  99999999", 10);
    }
    for (const char* threads : {"1", "4"}) {
        SCOPED_TRACE(threads);
        const ToolRun r = run({"dump", big(), "--threads", threads});
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err.rfind("kelvaro-dbf: DBIERR_", 0), 0u) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

TEST_F(KelvaroDbfTest, RefusesABadThreadCount) {
    for (const char* n : {"0", "-1", "x", "4x", "1000"}) {
        const ToolRun r = run({"dump", table(), "--threads", n});
        SCOPED_TRACE(n);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err.rfind("kelvaro-dbf: --threads needs a number", 0), 0u) << r.err;
    }
    const ToolRun r = run({"dump", table(), "--threads", "2"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, std::string(kHeader) + kGiraffe + kFlood);
}

} // namespace
