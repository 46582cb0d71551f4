// A writer's open that meets another copy's unit of work cut after any of its applied writes (a
// header counting a record not written yet, a memo header's next free block past the memo text, the
// second table half written): the unit's journal is settled, or read past with its writes laid over
// where the disk refuses that, before anything judges the files. The table is never called damaged
// for a state a journal explains; a save waits for the journal, is refused with the disk's own
// reason while it cannot be finished, and stores the unit once when it can.
#include "dbase/database.h"
#include "dbase/error.h"
#include "dbase/file_writes.h"
#include "dbase/journal.h"
#include "dbase/table.h"
#include "tests/dbase/cut_saves.h"
#include "tests/dbase/save_cases.h"
#include "tests/support/failing_step.h"
#include "tests/support/faults.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace dbase;
using namespace savecases;
using namespace cutsaves;

namespace {

using testsupport::TempDir;

// The disk the writer's open meets after the other copy died.
enum class Disk { Works, FolderSyncOwedWorks, FolderSyncOwed, DataFileFails, DataFileFull };

struct DiskCase {
    Disk disk;
    const char* what;
    int err; // what the disk says while it fails
};

const DiskCase kDisks[] = {
    {Disk::Works, "folder syncs working", 0},
    {Disk::FolderSyncOwedWorks, "a folder sync owed, the folder syncing again", 0},
    {Disk::FolderSyncOwed, "a folder sync owed and failing", EIO},
    {Disk::DataFileFails, "the register's writes failing (EIO)", EIO},
    {Disk::DataFileFull, "the register's writes failing (ENOSPC)", ENOSPC},
};

// The register's rows, the moves' rows and any damage the open reports, or what refused the open.
std::vector<std::string> shownBy(Database& db) {
    std::vector<std::string> rows;
    try {
        rows = rowsOfBoth(db);
        for (const char* name : {kTable, kMoves}) {
            Table t(db, name);
            t.open();
            if (!t.fileData()->damage().empty()) rows.push_back(std::string("damaged: ") + t.fileData()->damage());
        }
    } catch (const Error& e) {
        rows.push_back(std::string("refused: ") + e.what());
    }
    return rows;
}

class CutUnitOpen : public ::testing::Test {
protected:
    void SetUp() override {
        fillTable(original.path());
        fillMoves(original.path());
        {
            Database db(original.path());
            db.createTable("Egyeb.dbf", {{"SORSZ", 'N', 11, 0}});
        }
        // The unit as a writer's replay leaves it, and then a row saved after it.
        TempDir done;
        copyFolder(original.path(), done.path());
        EXPECT_FALSE(killUnitAt(done.path(), 0));
        Database db(done.path());
        whole = rowsOfBoth(db);
        Table t(db, kTable, tags());
        t.open();
        addRow(t, 6, "Hatodik");
        thenSix = rowsOfBoth(db);
    }
    void TearDown() override { file_writes::setLayer(nullptr); }
    void openAfterCut(const DiskCase& d, bool madeBefore, std::size_t stopAfter, bool& killed);

    TempDir original;
    std::vector<std::string> whole, thenSix;
};

// The other copy killed after its unit's `stopAfter`th applied write (`killed` false where the unit
// was whole before), then the writer's open on the disk `d`, its database made before the death or
// after it.
void CutUnitOpen::openAfterCut(const DiskCase& d, bool madeBefore, std::size_t stopAfter, bool& killed) {
    killed = false;
    TempDir here;
    copyFolder(original.path(), here.path());
    std::optional<Database> writer;
    if (madeBefore) writer.emplace(here.path());
    std::optional<Table> other;
    if (d.disk == Disk::FolderSyncOwed || d.disk == Disk::FolderSyncOwedWorks) {
        // This copy's own unit of another table, whose last folder sync failed: owed.
        other.emplace(*writer, "Egyeb.dbf");
        other->open();
        testsupport::FailingStep failing;
        failing.fail = testsupport::CommitStep::LastFolderSync;
        file_writes::setLayer(&failing);
        UnitOfWork unit(*writer);
        other->insert();
        other->setInt("SORSZ", 1);
        other->post();
        const std::optional<Error> warned = unit.commit();
        file_writes::setLayer(nullptr);
        ASSERT_TRUE(warned);
        ASSERT_TRUE(writer->journal().syncOwed());
    }
    if (!(killed = killUnitAt(here.path(), stopAfter))) return;
    ASSERT_EQ(journalsIn(here.path()).size(), 1u);
    std::unique_ptr<file_writes::Layer> disk;
    if (d.disk == Disk::FolderSyncOwed)
        disk = std::make_unique<testsupport::FailingFolderSyncs>(EIO);
    else if (d.disk != Disk::Works && d.disk != Disk::FolderSyncOwedWorks)
        disk = std::make_unique<testsupport::FailingFileWrites>(here.path() / kTable, d.err);
    file_writes::setLayer(disk.get());
    struct Unset {
        ~Unset() { file_writes::setLayer(nullptr); }
    } unset; // before the layer goes, however this returns
    if (!madeBefore) {
        ASSERT_NO_THROW(writer.emplace(here.path()));
        ASSERT_EQ(journalsIn(here.path()).size(), 1u) << "the recovery was to fail";
    }

    EXPECT_EQ(shownBy(*writer), whole);
    Table t(*writer, kTable, tags());
    ASSERT_NO_THROW(t.open());
    if (disk) {
        try {
            addRow(t, 6, "Hatodik");
            ADD_FAILURE() << "a save went through while the journal could not be finished";
        } catch (const Error& e) {
            EXPECT_EQ(e.code(), ErrorCode::WriteErr) << e.what();
            EXPECT_NE(std::string(e.what()).find(std::strerror(d.err)), std::string::npos) << e.what();
        }
        if (t.state() != State::Browse) t.cancel();
        EXPECT_EQ(journalsIn(here.path()).size(), 1u) << "the journal stays while it cannot be finished";
        EXPECT_EQ(shownBy(*writer), whole) << "the unit is still shown whole";
        file_writes::setLayer(nullptr);
    }
    ASSERT_NO_THROW(addRow(t, 6, "Hatodik"));
    EXPECT_TRUE(journalsIn(here.path()).empty());
    Database after(here.path());
    EXPECT_EQ(rowsOfBoth(after), thenSix);
}

// A writer's database made before the other copy died opens the two tables of its unit: at every stop
// they show the unit whole, with no damage. Where the disk refuses the journal's settling, a save is
// refused with the disk's reason and the journal stays; once the disk works, the save goes after the
// unit, which is stored once. So too for a database made after the death while the register's writes
// fail, whose recovery could not finish the unit (a start on a failing or full disk).
TEST_F(CutUnitOpen, AWriterShowsTheUnitWholeAndStoresItOnce) {
    for (const DiskCase& d : kDisks)
        for (const bool madeBefore : {true, false}) {
            // Only a failing write keeps a database made after the death from finishing the unit.
            if (!madeBefore && (d.disk != Disk::DataFileFails && d.disk != Disk::DataFileFull)) continue;
            SCOPED_TRACE(std::string(d.what) + (madeBefore ? ", the database made before the death"
                                                           : ", the database made after it"));
            // The first stop that fails is told for each disk; the next disk is tried all the same.
            const auto failures = [] {
                return ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
            };
            const int before = failures();
            int kills = 0;
            for (std::size_t stopAfter = 1;; ++stopAfter) {
                SCOPED_TRACE("killed after write " + std::to_string(stopAfter));
                bool killed = false;
                openAfterCut(d, madeBefore, stopAfter, killed);
                if (!killed || failures() > before) break;
                ++kills;
            }
            if (failures() == before) {
                EXPECT_GE(kills, 5) << "the unit writes memo, header and records of two tables";
            }
        }
}

} // namespace
