// Two answers the disk's refusal must not change: a cancel (and so the close of a table in an edit)
// never refuses, whatever the disk says of the record it goes back to; and a pack whose first rename
// the disk refuses is refused with the disk's words whatever its give-up meets, never as another
// entry put in place of its files (a rename that never happened put nothing anywhere).
#include "dbase/database.h"
#include "dbase/error.h"
#include "dbase/table.h"
#include "dbase/table_file.h"
#include "tests/seam/operations.h"
#include "tests/support/fault_matrix.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace dbase;
using testsupport::FaultPlan;
using testsupport::FaultyDisk;

namespace {

// A record cache of a few single-record blocks for the test's files.
struct SmallCache {
    const std::size_t bytes = TableFile::cacheBytes(), block = TableFile::blockBytes();
    SmallCache() { TableFile::setCacheBytes(0, 1); }
    ~SmallCache() { TableFile::setCacheBytes(bytes, block); }
};

// The edited record has left the record cache (another cursor read the whole table), and the disk
// refuses every call from then on: the cancel and the close go through, the cursor on its record.
TEST(RefusalAfterFault, CancelAndCloseOfAnEditNeverRefuseWhenTheRecordLeftTheCache) {
    const SmallCache small;
    for (const int err : {EIO, ESTALE}) {
        SCOPED_TRACE(std::strerror(err));
        testsupport::TempDir dir{"kelvaro-cancel", /*inMemory=*/true};
        {
            Database db(dir.path());
            db.createTable("Sok.dbf", {{"NEV", 'C', 20, 0}});
            Table t(db, "Sok.dbf");
            t.open();
            for (int i = 0; i < 60; ++i) {
                t.insert();
                t.setString("NEV", "sor " + std::to_string(i));
                t.post();
            }
        }
        Database db(dir.path());
        Table edited(db, "Sok.dbf"), closed(db, "Sok.dbf"), reader(db, "Sok.dbf");
        for (Table* t : {&edited, &closed, &reader})
            t->open();
        edited.gotoRecNo(2);
        edited.edit();
        edited.setString("NEV", "átírt");
        closed.gotoRecNo(3);
        closed.edit();
        closed.setString("NEV", "átírt");
        int rows = 0;
        for (reader.first(); !reader.eof(); reader.next())
            ++rows;
        ASSERT_EQ(rows, 60);
        FaultyDisk disk(FaultPlan{FaultPlan::Mode::ForGood, 1, 0, err, {}});
        disk.install();
        EXPECT_NO_THROW(edited.cancel());
        EXPECT_EQ(edited.recNo(), 2u);
        EXPECT_FALSE(edited.eof() || edited.bof());
        EXPECT_NO_THROW(closed.close());
        EXPECT_NO_THROW(edited.close());
        EXPECT_NO_THROW(reader.close());
        disk.answer();
        EXPECT_EQ(seamops::stored(dir.path(), "Sok.dbf").substr(0, 18), "sor 0;sor 1;sor 2;");
    }
}

} // namespace

namespace {

// The first rename the disk refuses in a pack or an emptying (the first of its renames, or a later one
// the journal was left to finish), and each later call failing once more: refused, the pack says the
// disk's words and the files are as before; else it stands. Never "another entry put in place" of a
// file no rename replaced.
TEST(RefusalAfterFault, APackWhoseRenameFailsIsRefusedWithTheDisksWordsWhateverItsGiveUpMeets) {
    for (auto* op : {seamops::pack, seamops::emptying}) {
        testsupport::TempDir root{"kelvaro-pack-twice", /*inMemory=*/true};
        const fs::path fixture = root.path() / "fixture";
        fs::create_directories(fixture);
        seamops::makeFixture(fixture);
        const std::string before = seamops::stored(fixture, seamops::kItems);
        // The call numbers of the renames, and the table once the operation stands.
        std::vector<long> renames;
        long calls = 0;
        std::string after;
        {
            const fs::path folder = root.path() / "measure";
            testsupport::copyFolder(fixture, folder);
            {
                Database db(folder);
                FaultyDisk disk;
                disk.keepNames = true;
                disk.install();
                op(db);
                calls = disk.calls;
                for (std::size_t i = 0; i < disk.names.size(); ++i)
                    if (std::string(disk.names[i]) == "rename") renames.push_back(long(i) + 1);
            }
            after = seamops::stored(folder, seamops::kItems);
        }
        ASSERT_FALSE(renames.empty()) << "nothing renamed";
        int cell = 0;
        for (const long first : renames)
            for (long then = 1; then <= calls - first + 20; ++then) {
                const FaultPlan plan{FaultPlan::Mode::Twice, first, then, then % 2 ? EIO : ESTALE, {}};
                SCOPED_TRACE("rename at call " + std::to_string(first) + ", a second fault " +
                             std::to_string(then) + " calls later");
                const fs::path folder = root.path() / ("cell" + std::to_string(++cell));
                testsupport::copyFolder(fixture, folder);
                bool refused = false;
                {
                    Database db(folder);
                    FaultyDisk disk(plan);
                    disk.install();
                    try {
                        op(db);
                    } catch (const Error& e) {
                        refused = true;
                        EXPECT_EQ(testsupport::wrongWords(e, disk, plan), "");
                        EXPECT_NE(e.code(), ErrorCode::NotPlainFile) << e.what();
                    }
                }
                EXPECT_EQ(seamops::stored(folder, seamops::kItems), refused ? before : after);
                std::error_code ec;
                fs::remove_all(folder, ec);
            }
    }
}

} // namespace
