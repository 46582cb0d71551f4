// An open whose settling finishes another copy's cut restore finds a new file in the one it opened, and
// opens that one. Where copies keep replacing the table (each new file flagged under the next cut
// restore's journal), the open gives up after a few tries with an error that says so, and a later open
// finishes what is left and shows the table.
#include "dbase/database.h"
#include "dbase/error.h"
#include "dbase/fault.h"
#include "dbase/layout.h"
#include "dbase/table.h"
#include "tests/dbase/cut_saves.h"
#include "tests/dbase/save_cases.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;
using namespace dbase;
using namespace savecases;
using namespace cutsaves;

namespace {

using testsupport::TempDir;

// A restore of the register cut once its journal was whole, as a dead copy of this account leaves it:
// the register's files staged in a private staging folder (the data file carrying the flag of a table
// a later cut restore takes), the journal renaming them over the register, the register flagged.
void plantCutRestore(const fs::path& dir, int n, const std::string& data, const std::string& memo) {
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016x", n);
    const std::string staging = std::string(".kelvaro-stage-") + hex;
    fs::create_directory(dir / staging);
    fs::permissions(dir / staging, fs::perms::owner_all);
    std::string flagged = data;
    flagged[layout::UnfinishedFlagAt] = 1;
    writeBytes(dir / staging / "Hardver.dbt", memo);
    writeBytes(dir / staging / kTable, flagged);
    writeBytes(dir / (std::string("kelvaro-4242-") + hex + ".jnl"),
               journalBytes({{true, staging + "/Hardver.dbt", "Hardver.dbt", 0, {}},
                             {true, staging + "/" + kTable, kTable, 0, {}}}));
    setFlag(dir / kTable, true);
}

TEST(ReplacedAtOpen, AnOpenWhoseFileIsReplacedEachTimeGivesUpAfterAFewTries) {
    TempDir dir;
    fillTable(dir.path());
    const std::vector<std::string> rows = rowsIn(dir.path());
    const std::string data = bytesOf(dir.path() / kTable), memo = bytesOf(dir.path() / "Hardver.dbt");
    Database db(dir.path()); // made before the first cut restore
    static int planted = 0;
    static const fs::path* folder = nullptr;
    static const std::string *dataBytes = nullptr, *memoBytes = nullptr;
    planted = 0;
    folder = &dir.path();
    dataBytes = &data;
    memoBytes = &memo;
    plantCutRestore(dir.path(), ++planted, data, memo);
    // As each restore renames the register's data file into place, another copy's restore is cut
    // over the new file; at most 40 of them, so an open that never gives up still ends.
    fault::setHook([](fault::Step step, const fs::path& target) {
        if (step == fault::Step::Rename && target.filename() == kTable && planted < 40)
            plantCutRestore(*folder, ++planted, *dataBytes, *memoBytes);
        return std::error_code();
    });
    struct Unhook {
        ~Unhook() { fault::setHook(nullptr); }
    } unhook;
    try {
        Table t(db, kTable, tags());
        t.open();
        ADD_FAILURE() << "the open went on through " << planted << " replacements";
    } catch (const Error& e) {
        EXPECT_EQ(e.code(), ErrorCode::Locked) << e.what();
        EXPECT_NE(
            std::string(e.what()).find("replaced by another user or program each of the 8 times"),
            std::string::npos)
            << e.what();
    }
    // The restore planted first and one more as each try's settling renamed the register into
    // place: the open tried exactly 8 times, as it says.
    EXPECT_EQ(planted, 1 + 8) << "the open gives up after 8 tries";

    // Once no copy replaces it any more, the next open finishes the restore left and shows the table.
    fault::setHook(nullptr);
    Table t(db, kTable, tags());
    ASSERT_NO_THROW(t.open());
    EXPECT_EQ(rowsOf(t), rows);
    EXPECT_TRUE(journalsIn(dir.path()).empty());
}

} // namespace
