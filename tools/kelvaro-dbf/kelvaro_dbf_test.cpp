// kelvaro-dbf run as a program over tables the engine wrote: its output, its exit status and that it
// leaves the files as they were.
#include "dbase/database.h"
#include "dbase/file_lock.h"
#include "dbase/journal.h"
#include "dbase/table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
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

    ToolRun run(const std::vector<std::string>& args) {
        std::string cmd = shellQuote(KELVARO_DBF);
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

    // An unfinished unit of work would be replayed (written) by opening the folder: left alone.
    const std::string journal = "not replayed here";
    std::ofstream(data_ / dbase::Journal::kFileName, std::ios::binary) << journal;
    const ToolRun r = run({"dump", table()});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(dbase::Journal::kFileName), std::string::npos) << r.err;
    EXPECT_EQ(readFile(data_ / dbase::Journal::kFileName), journal);
    EXPECT_EQ(readFile(data_ / "Eszkoz.dbf"), dbf);
}

// Another copy of the program at work in the folder: its table open, a journal of its own still
// there (its process holds the journal's lock). The tool reads the table all the same and leaves
// the journal alone; only a journal whose process is gone stops it.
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

    // Its process gone, the same journal waits for the program.
    const ToolRun after = run({"count", table()});
    EXPECT_EQ(after.status, 2);
    EXPECT_NE(after.err.find(live.filename().string()), std::string::npos) << after.err;
}

} // namespace
