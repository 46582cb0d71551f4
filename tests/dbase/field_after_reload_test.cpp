// A field read takes its place in the record from the view the record was read from. Reading the
// record may make a view owed its load whole, and the file may meanwhile have been written again whole
// by another program with another layout: the field then lies elsewhere, and the layout the cursor
// knew before is gone.
#include "dbase/database.h"
#include "dbase/error.h"
#include "dbase/table.h"
#include "tests/support/fault_matrix.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <string>

namespace fs = std::filesystem;
using namespace dbase;

namespace {

// The bytes of a table `Tetel.dbf` with the given fields and one row, saved `saves` times (each save
// in place moves the header's change counter, by which an open view sees another program's write).
std::string tableBytes(const fs::path& folder, const std::vector<FieldDef>& fields,
                       const std::vector<std::pair<const char*, const char*>>& row, int saves = 1) {
    fs::create_directories(folder);
    {
        Database db(folder);
        db.createTable("Tetel.dbf", fields);
        Table t(db, "Tetel.dbf");
        t.open();
        t.insert();
        for (const auto& [field, value] : row)
            t.setString(field, value);
        t.post();
        for (int i = 1; i < saves; ++i) {
            t.edit();
            t.post();
        }
    }
    return testsupport::bytesOf(folder / "Tetel.dbf");
}

} // namespace

// For each call of the read that finds the file changed, that call failing: the view is owed its
// load, the field is read once the disk answers, and every kind of field read gives the value where
// the new layout has it.
TEST(FieldReads, TakeTheFieldFromTheLayoutTheRecordWasReadWith) {
    testsupport::TempDir root;
    const std::string before = tableBytes(root.path() / "before", {{"NEV", 'C', 10, 0}}, {{"NEV", "alma"}});
    const std::string after =
        tableBytes(root.path() / "after", {{"KOD", 'C', 6, 0}, {"NEV", 'C', 10, 0}, {"DB", 'N', 4, 0}},
                   {{"KOD", "x1"}, {"NEV", "korte"}, {"DB", "12"}}, 3);
    int owed = 0;
    for (long n = 1; n <= 40; ++n) {
        SCOPED_TRACE(n);
        const fs::path folder = root.path() / ("cell" + std::to_string(n));
        fs::create_directories(folder);
        std::ofstream(folder / "Tetel.dbf", std::ios::binary) << before;
        Database db(folder);
        Table t(db, "Tetel.dbf");
        t.open();
        t.first();
        ASSERT_EQ(t.asString("NEV"), "alma");
        // Written again whole, in place, by another program.
        std::ofstream(folder / "Tetel.dbf", std::ios::binary | std::ios::trunc) << after;
        {
            testsupport::FaultyDisk disk(
                testsupport::FaultPlan{testsupport::FaultPlan::Mode::Once, n, 0, EIO, {}});
            disk.install();
            try {
                t.first();
                continue; // the nth call was not one of this read's, or not one that stops it
            } catch (const Error&) {
            }
        }
        // A read refused before it let go of the view shows that view until the cursor moves; one
        // that stopped the load left the view owed it, and the field read makes it whole.
        const std::string name = t.asString("NEV");
        if (name == "alma") continue;
        ++owed;
        EXPECT_EQ(name, "korte");
        EXPECT_EQ(t.asInt("DB"), 12);
        EXPECT_EQ(t.asFloat("DB"), 12.0);
        EXPECT_FALSE(t.isBlank("KOD"));
        EXPECT_EQ(t.memo("KOD"), "x1");
        EXPECT_THROW(t.asString("NINCS"), Error);
    }
    EXPECT_GT(owed, 0) << "no failing call left the view owed its load";
}
