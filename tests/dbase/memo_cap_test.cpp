// The longest memo text the engine reads or writes: 64 MB. A dBASE IV memo block whose length runs
// past that is the file's damage (DBIERR_MEMOCORRUPT), never a reason to hold whatever the file
// holds in memory; a longer text is refused before anything is written (DBIERR_INVALIDPARAM).
#include "dbase/database.h"
#include "dbase/error.h"
#include "dbase/layout.h"
#include "dbase/table.h"
#include "dbase/table_file.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace dbase;
using testsupport::bytesOf;

namespace {

constexpr std::size_t kMost = std::size_t(64) << 20;
const char* const kTable = "Jegyzet.dbf";

// A table of one row, with `memo` as its memo where it is not empty.
void tableOfOneRow(const fs::path& dir, const std::string& memo) {
    Database db(dir);
    db.createTable(kTable, {{"NEV", 'C', 20, 0}, {"LEIRAS", 'M', 10, 0}});
    Table t(db, kTable);
    t.open();
    t.insert();
    t.setString("NEV", "Első");
    if (!memo.empty()) t.setMemo("LEIRAS", memo);
    t.post();
}

// A table of one row whose memo (block 1, dBASE IV) says it is `length` bytes long, the memo file
// grown (with zeros) to hold all of them.
void tableWithAMemoOf(const fs::path& dir, std::uint64_t length) {
    tableOfOneRow(dir, "rövid leírás");
    const fs::path memo = dir / "Jegyzet.dbt";
    const std::uint64_t end = 512 + 8 + length;
    ASSERT_EQ(::truncate(memo.c_str(), static_cast<off_t>(end)), 0);
    const int fd = ::open(memo.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    char next[4], head[8] = {'\xFF', '\xFF', '\x08', '\x00'};
    layout::putLe32(next, static_cast<std::uint32_t>((end + 511) / 512));
    layout::putLe32(head + 4, static_cast<std::uint32_t>(length + 8));
    EXPECT_EQ(::pwrite(fd, next, 4, 0), 4);
    EXPECT_EQ(::pwrite(fd, head, 8, 512), 8);
    ::close(fd);
}

TEST(MemoCap, ADbaseFourMemoIsReadUpTo64MegabytesAndNoFurther) {
    for (const std::uint64_t length : {std::uint64_t(kMost), std::uint64_t(kMost) + 1}) {
        SCOPED_TRACE("a memo of " + std::to_string(length) + " bytes");
        testsupport::TempDir dir("kelvaro-memo", true);
        tableWithAMemoOf(dir.path(), length);
        Database db(dir.path(), /*readOnly=*/true);
        Table t(db, kTable);
        t.open();
        t.first();
        try {
            const std::string text = t.fileData()->readMemo(1);
            EXPECT_EQ(length, kMost) << "read " << text.size() << " bytes of a memo longer than any";
            EXPECT_EQ(text.size(), kMost);
            EXPECT_EQ(text.rfind("r\xF6vid le\xEDr\xE1s", 0), 0u) << "the memo's own text first (code page 1250)";
        } catch (const Error& e) {
            EXPECT_EQ(length, kMost + 1) << e.what();
            EXPECT_EQ(e.code(), ErrorCode::MemoCorrupt) << e.what();
        }
    }
}

TEST(MemoCap, AMemoOfMoreThan64MegabytesIsRefusedAndNothingIsWritten) {
    testsupport::TempDir dir("kelvaro-memo", true);
    tableOfOneRow(dir.path(), "");
    const std::string dbf = bytesOf(dir.path() / kTable), dbt = bytesOf(dir.path() / "Jegyzet.dbt");
    {
        Database db(dir.path());
        Table t(db, kTable);
        t.open();
        t.first();
        t.edit();
        t.setMemo("LEIRAS", std::string(kMost + 1, 'a'));
        try {
            t.post();
            ADD_FAILURE() << "a memo of 64 MB and a byte was saved";
        } catch (const Error& e) {
            EXPECT_EQ(e.code(), ErrorCode::InvalidParam) << e.what();
            EXPECT_NE(std::string(e.what()).find("longer than a memo may be"), std::string::npos) << e.what();
        }
        t.cancel();
    }
    EXPECT_TRUE(bytesOf(dir.path() / kTable) == dbf) << "the table was written";
    EXPECT_TRUE(bytesOf(dir.path() / "Jegyzet.dbt") == dbt) << "the memo file was written";

    // 64 MB exactly is saved and read back whole.
    {
        Database db(dir.path());
        Table t(db, kTable);
        t.open();
        t.first();
        t.edit();
        t.setMemo("LEIRAS", std::string(kMost, 'a'));
        t.post();
    }
    Database db(dir.path());
    Table t(db, kTable);
    t.open();
    t.first();
    EXPECT_EQ(t.memo("LEIRAS"), std::string(kMost, 'a'));
}

} // namespace
