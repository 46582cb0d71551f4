// The writes a unit of work holds are merged per file: a run of appends is journalled and applied as
// one write for the records and one for the header, and whatever overlaps what (a record edited or
// deleted after it was appended in the same unit, the header rewritten at every append, a memo grown
// over its blocks) the files end with the bytes the writes in their order leave: those of a folder
// written without a unit, after the commit and after a crash half-way through applying it.
#include "dbase/database.h"
#include "dbase/journal.h"
#include "dbase/table.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace dbase;

namespace {

using testsupport::TempDir;

std::vector<FieldDef> fields() {
    return {{"SORSZ", 'N', 11, 0}, {"MEGNEV", 'C', 30, 0}, {"LEIRAS", 'M', 10, 0}};
}

std::string memoText(int i, std::size_t length) {
    std::string s = "Leírás " + std::to_string(i) + ": ";
    while (s.size() < length)
        s += char('a' + s.size() % 26);
    return s;
}

void append(Table& t, int from, int to) {
    for (int i = from; i <= to; ++i) {
        t.insert();
        t.setInt("SORSZ", i);
        t.setString("MEGNEV", "Szoftver " + std::to_string(i));
        if (i % 3 == 0) t.setMemo("LEIRAS", memoText(i, 40));
        t.post();
    }
}

// Twenty records, written without a unit of work.
void prepare(const fs::path& folder) {
    Database db(folder);
    db.createTable("Szoftver.dbf", fields());
    Table t(db, "Szoftver.dbf");
    t.open();
    append(t, 1, 20);
}

void rename(Table& t, std::uint32_t recNo, const std::string& name) {
    t.gotoRecNo(recNo);
    t.edit();
    t.setString("MEGNEV", name);
    t.post();
}

// Renames records 4, 2 and 3 (the last one joins the other two), appends, then changes records it
// appended: a name, a deletion flag; grows a memo beyond its block; appends again. In one unit of
// work when `unit`.
void writeAll(const fs::path& folder, bool unit) {
    Database db(folder);
    Table t(db, "Szoftver.dbf");
    t.open();
    std::optional<UnitOfWork> work;
    if (unit) work.emplace(db);
    rename(t, 4, "Negyedik");
    rename(t, 2, "Második");
    rename(t, 3, "Harmadik, a kettő között");
    append(t, 21, 40);
    rename(t, 25, "Átírt név");
    t.gotoRecNo(27);
    t.remove();
    t.gotoRecNo(9);
    t.edit();
    t.setMemo("LEIRAS", memoText(9, 1500));
    t.post();
    append(t, 41, 45);
    if (work) work->commit();
}

std::string bytesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The data file from its record count on (the header's date and change counter aside) and the
// whole memo file.
void expectSameFiles(const fs::path& got, const fs::path& want) {
    const std::string d = bytesOf(got / "Szoftver.dbf"), e = bytesOf(want / "Szoftver.dbf");
    ASSERT_EQ(d.size(), e.size());
    EXPECT_EQ(d.substr(4, 4), e.substr(4, 4)) << "record count";
    EXPECT_EQ(d[14], 0) << "the unfinished flag is gone";
    EXPECT_TRUE(d.compare(32, std::string::npos, e, 32, std::string::npos) == 0) << "descriptors and records";
    EXPECT_TRUE(bytesOf(got / "Szoftver.dbt") == bytesOf(want / "Szoftver.dbt")) << "memo file";
    for (const auto& entry : fs::directory_iterator(got))
        EXPECT_FALSE(Journal::isJournalName(entry.path().filename().string())) << entry.path();
}

class JournalMerge : public ::testing::Test {
protected:
    void SetUp() override {
        prepare(plain.path());
        prepare(unit.path());
        writeAll(plain.path(), false);
    }
    void TearDown() override { journal_hooks::afterApplyingWrite = nullptr; }
    TempDir plain, unit;
};

std::size_t applied = 0;

TEST_F(JournalMerge, AUnitLeavesTheBytesOfItsWritesInOrderWithAFewWritesPerFile) {
    applied = 0;
    journal_hooks::afterApplyingWrite = [](std::size_t n) { applied = n; };
    writeAll(unit.path(), true);
    // Per file its header and a write per run of neighbouring records or blocks: records 2 to 4, 9 and
    // 21 to 45; the memo blocks from the first new one. Not one or two per record.
    EXPECT_EQ(applied, 6u);
    expectSameFiles(unit.path(), plain.path());

    Database db(unit.path());
    Table t(db, "Szoftver.dbf");
    t.open();
    t.setShowDeleted(true);
    EXPECT_EQ(t.recordCount(), 45u);
    t.gotoRecNo(3);
    EXPECT_EQ(t.asString("MEGNEV"), "Harmadik, a kettő között");
    t.gotoRecNo(25);
    EXPECT_EQ(t.asString("MEGNEV"), "Átírt név");
    t.gotoRecNo(27);
    EXPECT_TRUE(t.isDeleted());
    t.gotoRecNo(9);
    EXPECT_EQ(t.memo("LEIRAS"), memoText(9, 1500));
    t.gotoRecNo(45);
    EXPECT_EQ(t.memo("LEIRAS"), memoText(45, 40));
}

// A process dies after applying the first write of the unit: the next one to open the folder
// replays the journal and ends with the same bytes.
TEST_F(JournalMerge, AUnitCutOffWhileApplyingIsReplayedToTheSameBytes) {
    const pid_t child = fork();
    if (child == 0) {
        journal_hooks::afterApplyingWrite = [](std::size_t) { _exit(0); };
        writeAll(unit.path(), true);
        _exit(1); // never reached: the apply stops at its first write
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    {
        Database db(unit.path()); // replays what the dead process left
    }
    expectSameFiles(unit.path(), plain.path());
}

} // namespace
