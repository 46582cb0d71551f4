// Damaged files and whole-file steps that fail part way: every damage gives an engine error naming
// the file and leaves it as it was; a failed pack, empty or commit leaves no new file, no journal
// and the table as before.
#include "dbase/database.h"
#include "dbase/error.h"
#include "dbase/journal.h"
#include "dbase/table.h"
#include "dbase/table_file.h"
#include "tests/support/faults.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace dbase;

namespace {

using Dir = testsupport::TempDir;

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void spill(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

void putLe32(std::string& s, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

std::size_t le16(const std::string& s, std::size_t at) {
    return static_cast<unsigned char>(s[at]) | (static_cast<unsigned char>(s[at + 1]) << 8);
}

// The fixture: ok.dbf (NAME C(10), N N(5,0), M memo) with two records, the first with a memo, and
// its memo file ok.dbt of two 512-byte blocks.
void makeFixture(const fs::path& dir) {
    Database db(dir);
    db.createTable("ok.dbf", {{"NAME", 'C', 10, 0}, {"N", 'N', 5, 0}, {"M", 'M', 10, 0}});
    Table t(db, "ok.dbf");
    t.open();
    t.insert();
    t.setString("NAME", "abc");
    t.setMemo("M", "memo");
    t.post();
    t.insert();
    t.setString("NAME", "def");
    t.post();
}

// The folder's entries but the engine's own hidden folder (its commit lock file stays there).
std::vector<std::string> folderNames(const fs::path& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename() != tag_file::kFolder) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<std::string> names(Table& t) {
    std::vector<std::string> out;
    for (t.first(); !t.eof(); t.next())
        out.push_back(t.asString("NAME"));
    return out;
}

// What the case tries on the damaged table; the damage must stop it with the expected error.
enum class Step { Open, Append, Edit, Pack };

void tryStep(Database& db, Step step) {
    Table t(db, "ok.dbf");
    t.setExclusive(step == Step::Pack);
    t.open();
    // Whatever the damage, the records the header counts read as written.
    ASSERT_EQ(t.asString("NAME"), "abc");
    ASSERT_TRUE(t.fileData()->readOnly());
    ASSERT_FALSE(t.fileData()->damage().empty());
    switch (step) {
    case Step::Open:
        break;
    case Step::Append:
        t.insert();
        break;
    case Step::Edit:
        t.edit();
        break;
    case Step::Pack:
        t.pack();
        break;
    }
}

} // namespace

TEST(DamagedFiles, EveryDamageIsReportedAndNothingIsWrittenThroughIt) {
    struct Case {
        const char* what;
        std::function<void(std::string& dbf, std::string& dbt)> damage;
        Step step;
        const char* error;
    };
    const auto headerLen = [](const std::string& f) { return le16(f, 8); };
    const std::vector<Case> cases = {
        {"truncated header", [](std::string& f, std::string&) { f.resize(20); }, Step::Open,
         "DBIERR_HEADERCORRUPT"},
        {"record count larger than the file", [](std::string& f, std::string&) { f[4] = 100; }, Step::Open,
         "DBIERR_HEADERCORRUPT"},
        {"header length past the file", [](std::string& f, std::string&) { f[8] = char(0xFF), f[9] = 0x7F; },
         Step::Open, "DBIERR_HEADERCORRUPT"},
        {"header length too small", [](std::string& f, std::string&) { f[8] = 10, f[9] = 0; }, Step::Open,
         "DBIERR_HEADERCORRUPT"},
        {"header length one byte short", [&](std::string& f, std::string&) { f[8] = char(headerLen(f) - 1); },
         Step::Open, "DBIERR_HEADERCORRUPT"},
        {"header length one byte long", [&](std::string& f, std::string&) { f[8] = char(headerLen(f) + 1); },
         Step::Open, "DBIERR_HEADERCORRUPT"},
        {"descriptor terminator missing", [&](std::string& f, std::string&) { f[headerLen(f) - 1] = ' '; },
         Step::Open, "DBIERR_HEADERCORRUPT"},
        {"garbage field descriptor", [](std::string& f, std::string&) { f[32 + 11] = '!'; }, Step::Open,
         "DBIERR_HEADERCORRUPT"},
        {"zero-width field", [](std::string& f, std::string&) { f[32 + 16] = 0; }, Step::Open,
         "DBIERR_HEADERCORRUPT"},
        {"fields longer than the record", [](std::string& f, std::string&) { f[32 + 16] = char(200); },
         Step::Open, "DBIERR_HEADERCORRUPT"},
        {"unknown version", [](std::string& f, std::string&) { f[0] = 0x07; }, Step::Open,
         "DBIERR_UNKNOWNTBLTYPE"},
        {"memo header cut short", [](std::string&, std::string& m) { m.resize(10); }, Step::Open,
         "DBIERR_MEMOCORRUPT"},
        // Readable, but a write would destroy data: read-only, every write refused.
        {"record count lower than the file holds, appended to",
         [](std::string& f, std::string&) { putLe32(f, 4, 1); }, Step::Append, "DBIERR_HEADERCORRUPT"},
        {"record count lower than the file holds, packed",
         [](std::string& f, std::string&) { putLe32(f, 4, 1); }, Step::Pack, "DBIERR_HEADERCORRUPT"},
        {"memo next free block far past the memo file",
         [](std::string&, std::string& m) { putLe32(m, 0, 0xFFFFFFF0u); }, Step::Edit, "DBIERR_MEMOCORRUPT"},
        {"memo next free block one past the memo file",
         [](std::string&, std::string& m) { putLe32(m, 0, 3); }, Step::Edit, "DBIERR_MEMOCORRUPT"},
        {"memo next free block damaged, appended to",
         [](std::string&, std::string& m) { putLe32(m, 0, 0x7FFFFFFFu); }, Step::Append,
         "DBIERR_MEMOCORRUPT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Dir dir;
        makeFixture(dir.path());
        std::string dbf = slurp(dir.path() / "ok.dbf"), dbt = slurp(dir.path() / "ok.dbt");
        ASSERT_EQ(dbt.size(), 1024u);
        c.damage(dbf, dbt);
        spill(dir.path() / "ok.dbf", dbf);
        spill(dir.path() / "ok.dbt", dbt);
        {
            Database db(dir.path());
            try {
                if (c.step == Step::Open) {
                    Table t(db, "ok.dbf");
                    t.open();
                } else {
                    tryStep(db, c.step);
                }
                ADD_FAILURE() << "no error";
            } catch (const Error& e) {
                EXPECT_STREQ(e.name(), c.error);
                EXPECT_NE(std::string(e.what()).find("ok.d"), std::string::npos) << e.what();
            }
        }
        EXPECT_EQ(slurp(dir.path() / "ok.dbf"), dbf) << "data file changed";
        EXPECT_EQ(slurp(dir.path() / "ok.dbt"), dbt) << "memo file changed";
        EXPECT_EQ(folderNames(dir.path()), (std::vector<std::string>{"ok.dbf", "ok.dbt"}));
    }
}

// A memo pointer past the memo file: the record reads, its memo gives the error.
TEST(DamagedFiles, MemoPointerPastTheEndOfTheMemoFile) {
    Dir dir;
    makeFixture(dir.path());
    std::string bytes = slurp(dir.path() / "ok.dbf");
    // The memo field is the last 10 bytes of the first record.
    bytes.replace(le16(bytes, 8) + le16(bytes, 10) - 10, 10, "     99999");
    spill(dir.path() / "ok.dbf", bytes);
    Database db(dir.path());
    Table t(db, "ok.dbf");
    t.open();
    EXPECT_EQ(t.asString("NAME"), "abc");
    try {
        t.memo("M");
        ADD_FAILURE() << "read past the memo file";
    } catch (const Error& e) {
        EXPECT_STREQ(e.name(), "DBIERR_MEMOCORRUPT");
        EXPECT_NE(std::string(e.what()).find("ok.dbt"), std::string::npos);
    }
}

TEST(DamagedFiles, WrittenHeaderIsDbaseFourWithTheCentralEuropeanDriver) {
    Dir dir;
    makeFixture(dir.path());
    const std::string bytes = slurp(dir.path() / "ok.dbf");
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0x8B);
    EXPECT_EQ(static_cast<unsigned char>(bytes[29]), 0xC8);
    EXPECT_EQ(bytes[28], 0);
    EXPECT_EQ(bytes[4], 2);
    EXPECT_EQ(bytes[le16(bytes, 8) - 1], '\r');
    EXPECT_EQ(bytes.back(), '\x1A');
}

// Headers that other writers make differently but truthfully still open and take writes.
TEST(DamagedFiles, SoundVariantsOfTheHeaderStillOpen) {
    Dir dir;
    makeFixture(dir.path());
    std::string dbf = slurp(dir.path() / "ok.dbf"), dbt = slurp(dir.path() / "ok.dbt");
    // A zero byte between the descriptor terminator and the records, counted in the header length.
    const std::size_t hl = le16(dbf, 8);
    dbf.insert(hl, 1, '\0');
    dbf[8] = char(hl + 1);
    // No end mark after the last record; a memo file whose next free block says 0.
    dbf.pop_back();
    putLe32(dbt, 0, 0);
    spill(dir.path() / "ok.dbf", dbf);
    spill(dir.path() / "ok.dbt", dbt);
    Database db(dir.path());
    Table t(db, "ok.dbf");
    t.open();
    EXPECT_TRUE(t.fileData()->damage().empty());
    EXPECT_EQ(names(t), (std::vector<std::string>{"abc", "def"}));
    t.first();
    EXPECT_EQ(t.memo("M"), "memo");
    t.insert();
    t.setString("NAME", "ghi");
    t.setMemo("M", "új");
    t.post();
    t.close();
    t.open();
    EXPECT_EQ(names(t), (std::vector<std::string>{"abc", "def", "ghi"}));
    t.first();
    EXPECT_EQ(t.memo("M"), "memo");
    t.last();
    EXPECT_EQ(t.memo("M"), "új");
}

// ---------------------------------------------------------------------------------------------
// Whole-file steps that fail

namespace {

class FailedSteps : public ::testing::Test {
protected:
    void SetUp() override {
        makeFixture(dir.path());
        db = std::make_unique<Database>(dir.path());
        t = std::make_unique<Table>(*db, "ok.dbf");
        t->setExclusive(true);
        t->open();
        t->last();
        t->remove(); // "def": what a pack removes
        dbf = slurp(dir.path() / "ok.dbf");
        dbt = slurp(dir.path() / "ok.dbt");
    }
    // The table is as before the failed step, on disk and for the cursor, and nothing else is left.
    void expectUnchanged() {
        EXPECT_EQ(folderNames(dir.path()), (std::vector<std::string>{"ok.dbf", "ok.dbt"}));
        EXPECT_EQ(slurp(dir.path() / "ok.dbf"), dbf);
        EXPECT_EQ(slurp(dir.path() / "ok.dbt"), dbt);
        EXPECT_EQ(t->rawRecordCount(), 2u);
        t->first();
        EXPECT_EQ(t->memo("M"), "memo");
    }
    Dir dir;
    std::unique_ptr<Database> db;
    std::unique_ptr<Table> t;
    std::string dbf, dbt;
};

} // namespace

TEST_F(FailedSteps, PackOrEmptyFailingAtTheRenameLeavesTheTableAsItWas) {
    for (bool empty : {false, true}) {
        SCOPED_TRACE(empty ? "empty" : "pack");
        {
            testsupport::FailingRenames fail({1});
            try {
                empty ? t->emptyTable() : t->pack();
                ADD_FAILURE() << "no error";
            } catch (const Error& e) {
                EXPECT_STREQ(e.name(), "DBIERR_WRITEERR");
            }
        }
        expectUnchanged();
    }
    t->pack(); // and it goes through once the disk lets it
    EXPECT_EQ(t->rawRecordCount(), 1u);
    EXPECT_EQ(folderNames(dir.path()), (std::vector<std::string>{"ok.dbf", "ok.dbt"}));
}

TEST_F(FailedSteps, PackOnAFullDiskRemovesItsPartialFiles) {
    // Room for the new data file but not for the new memo file, then not even for the data file.
    for (rlim_t room : {rlim_t(500), rlim_t(100)}) {
        SCOPED_TRACE(room);
        {
            testsupport::FileSizeLimit full(room);
            EXPECT_THROW(t->pack(), Error);
        }
        expectUnchanged();
    }
}

// The memo file was replaced, then the data file's rename failed: the pack stands (its journal is
// durable), the journal finishes it at once, and the memos still belong to their records. Where
// the rename fails again, the pack stands all the same, and the journal makes the last rename before
// anything is written through the table: the save lands in the packed file at the table's name.
TEST_F(FailedSteps, PackFailingBetweenItsRenamesIsFinishedByTheJournal) {
    {
        testsupport::FailingRenames fail({2});
        t->pack();
    }
    EXPECT_EQ(names(*t), (std::vector<std::string>{"abc"}));
    t->first();
    EXPECT_EQ(t->memo("M"), "memo");
    EXPECT_EQ(folderNames(dir.path()), (std::vector<std::string>{"ok.dbf", "ok.dbt"}));
    // The replay's rename fails as well.
    t->close();
    t->open();
    {
        testsupport::FailingRenames fail({2, 3});
        t->pack();
    }
    EXPECT_EQ(names(*t), (std::vector<std::string>{"abc"}));
    t->first();
    t->edit();
    t->setMemo("M", "utána");
    t->post();
    EXPECT_EQ(folderNames(dir.path()), (std::vector<std::string>{"ok.dbf", "ok.dbt"}));
    t->close();
    t->setExclusive(false);
    t->open();
    EXPECT_EQ(names(*t), (std::vector<std::string>{"abc"}));
    t->first();
    EXPECT_EQ(t->memo("M"), "utána");
}

// A pack or an empty killed before its rename leaves NAME.new files; the next open removes them.
TEST_F(FailedSteps, NewFilesLeftByAnInterruptedPackAreRemovedAtOpen) {
    t->close();
    spill(dir.path() / "ok.dbf.new", dbf.substr(0, 100));
    spill(dir.path() / "ok.dbt.new", std::string(512, 'x'));
    t->setExclusive(false);
    t->open();
    expectUnchanged();
}

// A commit whose journal cannot be written (a full disk) leaves no journal behind, and the tables as
// before.
TEST_F(FailedSteps, ACommitThatCannotWriteItsJournalLeavesNone) {
    {
        UnitOfWork work(*db);
        t->first();
        t->edit();
        t->setString("NAME", "xyz");
        t->post();
        testsupport::FileSizeLimit full(0);
        EXPECT_THROW(work.commit(), Error);
    }
    expectUnchanged();
    for (const auto& e : fs::directory_iterator(dir.path()))
        EXPECT_FALSE(Journal::isJournalName(e.path().filename().string())) << e.path();
}

// The fuzz target's seeds are files the engine made (each a .dbf followed by its .dbt): they open and
// read whole, except the one without its memo file.
TEST(DamagedFiles, TheFuzzSeedsAreSoundEngineFiles) {
    const fs::path seeds = fs::path(KELVARO_SOURCE_DIR) / "fuzz" / "corpus" / "dbf_reader";
    std::size_t count = 0;
    for (const auto& e : fs::directory_iterator(seeds)) {
        SCOPED_TRACE(e.path().filename().string());
        ++count;
        const std::string bytes = slurp(e.path());
        ASSERT_GE(bytes.size(), 32u);
        const std::size_t dbfLen =
            le16(bytes, 8) + std::size_t(static_cast<unsigned char>(bytes[4])) * le16(bytes, 10) + 1;
        Dir dir;
        spill(dir.path() / "Fuzz.dbf", bytes.substr(0, dbfLen));
        if (bytes.size() > dbfLen) spill(dir.path() / "Fuzz.dbt", bytes.substr(dbfLen));
        Database db(dir.path());
        Table t(db, "Fuzz.dbf");
        if (e.path().filename() == "memo-no-dbt") {
            EXPECT_THROW(t.open(), Error);
            continue;
        }
        t.open();
        EXPECT_TRUE(t.fileData()->damage().empty());
        t.setShowDeleted(true);
        for (t.first(); !t.eof(); t.next())
            for (const FieldDef& f : t.schema().fields)
                EXPECT_NO_THROW(f.isMemo() ? t.memo(f.name) : t.asString(f.name)) << f.name;
    }
    EXPECT_EQ(count, 5u);
}
