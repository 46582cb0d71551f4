// The backup's own faults. Every call the backup makes to the disk failing in turn
// (tests/support/fault_matrix.h), once and for good, over a target folder with an older archive and
// without one: the data folder is never touched; the archive is the old one byte for byte (none where
// there was none) or the whole new one, never a part; a refusal says the disk's words, and a backup
// told done left a whole archive. Once the disk answers, the next backup goes through and leaves
// nothing beside the archive, whatever the failed run left. A run killed at each of its steps (a
// child stopped there, ordered through a pipe) leaves the older archive, and the next backup removes
// its temporary file; a live run's temporary file and another account's are left alone.
#include "housekeeping/archive.h"

#include "dbase/database.h"
#include "dbase/table.h"
#include "dbase/temp_files.h"
#include "tests/support/fault_matrix.h"
#include "tests/support/other_account.h"
#include "tests/support/stopped_child.h"
#include "tests/support/temp_dir.h"

#include <zip.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using housekeeping::ArchiveError;
using testsupport::FaultPlan;
using testsupport::FaultyDisk;

const char* const kTable = "Tetel.dbf"; // with its memo file

std::vector<housekeeping::RestoreTable> tables() {
    return {{kTable, true, {{"NEV", 'C', 20, 0}, {"MEGJ", 'M', 10, 0}}}};
}

// The table made in `folder` with the rows given (a name and a memo).
void makeTable(const fs::path& folder, const std::vector<std::pair<std::string, std::string>>& rows) {
    fs::create_directories(folder);
    dbase::Database db(folder);
    db.createTable(kTable, tables()[0].fields);
    dbase::Table t(db, kTable);
    t.open();
    for (const auto& [name, memo] : rows) {
        t.insert();
        t.setString("NEV", name);
        t.setMemo("MEGJ", memo);
        t.post();
    }
}

std::string rowsOf(const fs::path& folder) {
    dbase::Database db(folder);
    dbase::Table t(db, kTable);
    t.open();
    std::string s;
    for (t.first(); !t.eof(); t.next())
        s += t.asString("NEV") + "|" + t.memo("MEGJ") + ";";
    return s;
}

std::string bytesOf(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return in ? std::string(std::istreambuf_iterator<char>(in), {}) : "<missing>";
}

void put(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// Every entry of a folder with its bytes (a folder's or another entry's kind in their place).
std::map<std::string, std::string> filesOf(const fs::path& folder) {
    std::map<std::string, std::string> out;
    for (const fs::directory_entry& e : fs::directory_iterator(folder))
        out[e.path().filename().string()] = e.is_regular_file() ? bytesOf(e.path()) : "<not a plain file>";
    return out;
}

std::set<std::string> namesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const fs::directory_entry& e : fs::directory_iterator(folder))
        names.insert(e.path().filename().string());
    return names;
}

std::vector<housekeeping::ArchiveEntry> entriesOf(const fs::path& data) {
    return {{"Tetel.dbf", data / "Tetel.dbf"}, {"Tetel.dbt", data / "Tetel.dbt"}};
}

// Whether `archive` is a whole archive of the files of `data` (every entry read whole, its CRC checked,
// its bytes the file's), read by libzip itself; "" where it is, else what is wrong.
std::string notWhole(const fs::path& archive, const fs::path& data) {
    int err = 0;
    zip_t* z = zip_open(archive.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &err);
    if (!z) return "libzip cannot open it (error " + std::to_string(err) + ")";
    std::string wrong;
    const auto entries = entriesOf(data);
    if (zip_get_num_entries(z, 0) != zip_int64_t(entries.size())) wrong = "other entries";
    for (const auto& entry : entries) {
        if (!wrong.empty()) break;
        const std::string want = bytesOf(entry.path);
        zip_file_t* f = zip_fopen(z, entry.name.c_str(), 0);
        if (!f) {
            wrong = "no entry " + entry.name;
            break;
        }
        std::string got(want.size() + 1, '\0');
        const zip_int64_t n = zip_fread(f, got.data(), got.size());
        if (n < 0 || got.substr(0, std::size_t(n)) != want) wrong = "entry " + entry.name + " differs";
        zip_fclose(f);
    }
    zip_discard(z);
    return wrong;
}

// The names a backup of `archive` gives its file before it is renamed over the archive.
std::vector<std::string> temporaries(const fs::path& folder, const std::string& archive) {
    std::vector<std::string> found;
    for (const std::string& name : namesIn(folder))
        if (dbase::temp_files::isTemporaryName(name, archive)) found.push_back(name);
    return found;
}

// "" where the backup went through, else its words.
std::string backUp(const fs::path& data, const fs::path& archive) {
    try {
        housekeeping::writeArchive(archive, entriesOf(data), "");
        return "";
    } catch (const ArchiveError& e) {
        return e.what();
    }
}

constexpr const char* kOldArchive = "an older archive, kept until a new one is whole";

class BackupFaults : public ::testing::Test {
protected:
    void SetUp() override {
        data = dir.path() / "data";
        out = dir.path() / "out";
        makeTable(data, {{"alma", "első jegyzet"}, {"korte", std::string(3000, 'k')}, {"szilva", "ő"}});
        fs::create_directories(out);
        archive = out / "mentes.zip";
    }

    testsupport::TempDir dir;
    fs::path data, out, archive;
};

// One cell: the backup with the disk failing as `plan` says, over `old` (an older archive, or none);
// its problems.
std::vector<std::string> runCell(const fs::path& data, const fs::path& out, const FaultPlan& plan, bool old) {
    std::vector<std::string> problems;
    fs::remove_all(out);
    fs::create_directories(out);
    const fs::path archive = out / "mentes.zip";
    if (old) put(archive, kOldArchive);
    const auto dataBefore = filesOf(data);
    std::string said;
    bool failed = false;
    {
        FaultyDisk disk(plan);
        disk.install();
        said = backUp(data, archive);
        failed = disk.failed > 0;
        disk.answer();
        if (!said.empty()) {
            if (!failed) problems.push_back("refused where no call failed");
            if (said.find(std::strerror(plan.err)) == std::string::npos)
                problems.push_back("refused without the disk's words");
            if (said.find("changed while it was read") != std::string::npos ||
                said.find("differs from its file") != std::string::npos ||
                said.find("holds other entries") != std::string::npos)
                problems.push_back("a disk's fault told as the archive or a file gone wrong");
        }
    }
    if (filesOf(data) != dataBefore) problems.push_back("the data folder changed");
    const std::string now = fs::exists(archive) ? bytesOf(archive) : "<missing>";
    const bool unchanged = now == (old ? kOldArchive : "<missing>");
    const std::string wrong = unchanged ? "" : notWhole(archive, data);
    if (!unchanged && !wrong.empty())
        problems.push_back("the archive is neither the old one nor whole: " + wrong);
    if (said.empty() && unchanged) problems.push_back("told done, and no new archive stands");
    // A refused backup whose archive stands whole said so: the name may not survive a power cut.
    if (!said.empty() && !unchanged && said.find("may not keep its name") == std::string::npos)
        problems.push_back("refused, yet the new archive stands");

    // Once the disk answers the next backup goes through and leaves nothing beside the archive.
    if (const std::string again = backUp(data, archive); !again.empty())
        problems.push_back("once the disk answers: " + again);
    else if (const std::string bad = notWhole(archive, data); !bad.empty())
        problems.push_back("once the disk answers the archive is not whole: " + bad);
    if (namesIn(out) != std::set<std::string>{"mentes.zip"})
        problems.push_back("once the disk answers, beside the archive: " + std::to_string(namesIn(out).size() - 1) +
                           " more");
    if (!problems.empty()) problems.push_back("(it said: \"" + (said.empty() ? "done" : said) + "\")");
    return problems;
}

// Every call of the backup failing once and for good, with each of the disk's errors, over an older
// archive and over none. The archive the backup writes with no fault restores the rows.
TEST_F(BackupFaults, EveryCallFailingOnceAndForGood) {
    long calls = 0;
    std::vector<const char*> names;
    {
        FaultyDisk disk;
        disk.keepNames = true;
        disk.install();
        ASSERT_EQ(backUp(data, archive), "");
        calls = disk.calls;
        names = disk.names;
    }
    ASSERT_EQ(notWhole(archive, data), "");
    {
        const fs::path other = dir.path() / "other";
        makeTable(other, {{"citrom", "más"}});
        dbase::Database db(other);
        const housekeeping::RestoreResult r = housekeeping::restoreArchive(db, archive, tables(), "");
        EXPECT_EQ(r.status, housekeeping::RestoreStatus::Restored);
    }
    EXPECT_EQ(rowsOf(dir.path() / "other"), rowsOf(data));
    ASSERT_GT(calls, 10);
    for (const char* write : {"make", "write", "sync", "rename", "syncFolder", "readAt", "open", "status"})
        EXPECT_NE(std::find_if(names.begin(), names.end(), [&](const char* n) { return std::strcmp(n, write) == 0; }),
                  names.end())
            << "the backup's " << write << " passes beside the layer";

    const char* only = std::getenv("KELVARO_MATRIX_CALL");
    std::vector<std::string> problems;
    long cells = 0;
    for (long n = 1; n <= calls; ++n) {
        if (only && std::atol(only) != n) continue;
        for (const FaultPlan::Mode mode : {FaultPlan::Mode::Once, FaultPlan::Mode::ForGood})
            for (const int err : testsupport::kDiskErrors)
                for (const bool old : {true, false}) {
                    ++cells;
                    const FaultPlan plan{mode, n, 0, err, {}};
                    for (const std::string& p : runCell(data, out, plan, old))
                        problems.push_back("call " + std::to_string(n) + " (" +
                                           (n <= calls ? names[std::size_t(n - 1)] : "after") + ") " +
                                           testsupport::nameOf(mode) + " (" + std::strerror(err) + "), " +
                                           (old ? "over an older archive" : "no archive before") + ": " + p);
                }
    }
    if (only) {
        for (std::size_t i = 0; i < names.size(); ++i)
            std::fprintf(stderr, "backup call %zu: %s\n", i + 1, names[i]);
        std::fprintf(stderr, "backup: %ld cells of call %s\n", cells, only);
    }
    std::string report = "backup: " + std::to_string(cells) + " cells of " + std::to_string(calls) + " calls, " +
                         std::to_string(problems.size()) + " problems";
    for (std::size_t i = 0; i < problems.size() && i < 40; ++i)
        report += "\n  " + problems[i];
    EXPECT_TRUE(problems.empty()) << report;
}

// The write layer of a backup run that stops at the `count`th call named `at` (after it is made), says
// so through `told` and waits on `go` (forever, here: the test kills it).
struct StoppingLayer : testsupport::SystemCalls {
    std::string at;
    int count = 1;
    int told = -1, go = -1;
    int seen = 0;
    void reached(const char* name) {
        if (at == name && ++seen == count) testsupport::StoppedChild::stopHere(told, go);
    }
    int make(int dirFd, const char* name, int flags, mode_t mode) override {
        const int fd = SystemCalls::make(dirFd, name, flags, mode);
        reached("make");
        return fd;
    }
    ssize_t write(int fd, const void* data, std::size_t len, off_t offset) override {
        reached("write");
        return SystemCalls::write(fd, data, len, offset);
    }
    int sync(int fd) override {
        reached("sync");
        return SystemCalls::sync(fd);
    }
    int rename(int fromDir, const char* from, int toDir, const char* to) override {
        reached("rename");
        return SystemCalls::rename(fromDir, from, toDir, to);
    }
};

// A backup killed (SIGKILL) at each of its steps leaves the older archive as it was, and its temporary
// file (from its making on); the next backup removes that file and puts a whole archive in place.
TEST_F(BackupFaults, AKilledRunsFileGoesAtTheNextBackup) {
    struct Point {
        const char* at;
        int count;
    } const points[] = {{"make", 1}, {"write", 1}, {"write", 3}, {"sync", 1}, {"rename", 1}};
    for (const Point& p : points) {
        SCOPED_TRACE(testing::Message() << "killed at " << p.at << " " << p.count);
        put(archive, kOldArchive);
        {
            testsupport::StoppedChild run([&](int told, int go) {
                StoppingLayer layer;
                layer.at = p.at;
                layer.count = p.count;
                layer.told = told;
                layer.go = go;
                dbase::file_writes::setLayer(&layer);
                return backUp(data, archive).empty();
            });
            ASSERT_TRUE(run.there());
            run.kill();
        }
        EXPECT_EQ(bytesOf(archive), kOldArchive);
        EXPECT_EQ(temporaries(out, "mentes.zip").size(), 1u) << "the dead run's file";

        EXPECT_EQ(backUp(data, archive), "");
        EXPECT_EQ(notWhole(archive, data), "");
        EXPECT_EQ(namesIn(out), std::set<std::string>{"mentes.zip"});
    }
}

// While one backup is stopped with its file half written (a child holding its lock), another backup of
// the same archive leaves that file alone, and so a file of the temporary name that another account
// owns; a dead run's file of the name goes.
TEST_F(BackupFaults, ALiveRunsFileAndAnotherAccountsStay) {
    testsupport::StoppedChild live([&](int told, int go) {
        StoppingLayer layer;
        layer.at = "write";
        layer.told = told;
        layer.go = go;
        dbase::file_writes::setLayer(&layer);
        return backUp(data, archive).empty();
    });
    ASSERT_TRUE(live.there());
    const std::vector<std::string> liveFile = temporaries(out, "mentes.zip");
    ASSERT_EQ(liveFile.size(), 1u);
    std::set<std::string> kept = {"mentes.zip", liveFile[0]};
    const std::string dead = "mentes.zip.0123456789abcdef.tmp", others = "mentes.zip.fedcba9876543210.tmp";
    put(out / dead, "a dead run's");
    if (testsupport::canChangeAccount()) {
        put(out / others, "another account's");
        ASSERT_EQ(::chown((out / others).c_str(), 65534, 65534), 0);
        kept.insert(others);
    }

    EXPECT_EQ(backUp(data, archive), "");
    EXPECT_EQ(notWhole(archive, data), "");
    EXPECT_EQ(namesIn(out), kept);
    if (kept.count(others)) {
        EXPECT_EQ(bytesOf(out / others), "another account's");
    }
}

} // namespace
