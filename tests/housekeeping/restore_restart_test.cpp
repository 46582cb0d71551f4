// A restore the disk refused, the program ending while the disk still refuses, and a new start once it
// answers: the start makes of the restore what the user was told. For every call N of the restore
// failing for good: refused, the tables as before; restored, as the archive holds them; refused but
// left to the next open (dbase::Error::leftToNextOpen: its journal of renames is whole on the disk and
// the disk would not let it be given up), either, and that start's note says which, naming the tables.
#include "housekeeping/archive.h"

#include "dbase/database.h"
#include "dbase/error.h"
#include "dbase/table.h"
#include "tests/support/fault_matrix.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <string>
#include <strings.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testsupport::FaultPlan;
using testsupport::FaultyDisk;

const char* const kItems = "Tetel.dbf";
const char* const kNames = "Nevek.dbf";

std::vector<housekeeping::RestoreTable> restoreTables() {
    return {{kItems, true, {{"NEV", 'C', 20, 0}, {"MEGJ", 'M', 10, 0}}}, {kNames, false, {{"NEV", 'C', 20, 0}}}};
}

void makeTables(const fs::path& folder, const std::vector<const char*>& items, const std::vector<const char*>& names) {
    fs::create_directories(folder);
    dbase::Database db(folder);
    for (const housekeeping::RestoreTable& t : restoreTables())
        db.createTable(t.fileName, t.fields);
    dbase::Table itemTable(db, kItems), nameTable(db, kNames);
    itemTable.open();
    nameTable.open();
    for (const char* name : items) {
        itemTable.insert();
        itemTable.setString("NEV", name);
        itemTable.setMemo("MEGJ", std::string("jegyzet ") + name);
        itemTable.post();
    }
    for (const char* name : names) {
        nameTable.insert();
        nameTable.setString("NEV", name);
        nameTable.post();
    }
}

struct Start {
    std::string state;
    std::vector<dbase::Database::FinishedChange> notes;
};

// A new start on the folder: its tables' rows, and the notes of what it finished.
Start newStart(const fs::path& folder) {
    dbase::Database db(folder);
    Start s;
    for (const char* name : {kItems, kNames}) {
        dbase::Table t(db, name);
        t.open();
        s.state += std::string(name) + ":";
        for (t.first(); !t.eof(); t.next()) {
            s.state += t.asString("NEV");
            if (name == kItems) s.state += '|' + t.memo("MEGJ");
            s.state += ';';
        }
        s.state += " ";
    }
    s.notes = db.takeFinishedChanges();
    return s;
}

bool noted(const Start& s, const char* table, bool completed) {
    return std::any_of(s.notes.begin(), s.notes.end(), [&](const dbase::Database::FinishedChange& f) {
        return f.completed == completed && strcasecmp(f.table.c_str(), table) == 0;
    });
}

TEST(RestoreRestart, TheWordGivenIsWhatTheNextStartMakesOfIt) {
    testsupport::TempDir dir{"kelvaro-test", /*inMemory=*/true};
    const fs::path fixture = dir.path() / "fixture", cell = dir.path() / "cell";
    makeTables(fixture / "data", {"alma", "beta"}, {"alma"});
    makeTables(fixture / "other", {"citrom", "dio"}, {"citrom", "eper"});
    std::vector<housekeeping::ArchiveEntry> entries;
    for (const char* file : {"Tetel.dbf", "Tetel.dbt", "Nevek.dbf"})
        entries.push_back({file, fixture / "other" / file});
    housekeeping::writeArchive(fixture / "mentes.zip", entries, "");
    const std::string before = newStart(fixture / "data").state, after = newStart(fixture / "other").state;

    long calls = 0;
    int left = 0, bad = 0;
    for (long n = 0; n == 0 || n <= calls + 1; ++n) {
        fs::remove_all(cell);
        testsupport::copyFolder(fixture / "data", cell);
        enum { Done, Refused, Left } word = Done;
        std::string what;
        {
            FaultyDisk disk(n == 0 ? FaultPlan{} : FaultPlan{FaultPlan::Mode::ForGood, n, 0, EIO, {}});
            auto db = std::make_unique<dbase::Database>(cell);
            disk.install();
            try {
                const housekeeping::RestoreResult r =
                    housekeeping::restoreArchive(*db, fixture / "mentes.zip", restoreTables(), "");
                if (r.status != housekeeping::RestoreStatus::Restored) {
                    word = Refused;
                    what = r.detail;
                }
            } catch (const dbase::Error& e) {
                word = e.leftToNextOpen() ? Left : Refused;
                what = e.what();
            }
            if (n == 0) calls = disk.calls;
            db.reset(); // the program ends while the disk refuses
        } // the disk answers
        const Start s = newStart(cell);
        std::string wrong;
        if (word == Done && s.state != after) wrong = "told restored";
        if (word == Refused && s.state != before) wrong = "told refused (" + what + ")";
        if (word == Left) {
            ++left;
            if (s.state != before && s.state != after) wrong = "left to the next open";
            for (const char* t : {kItems, kNames})
                if (wrong.empty() && !noted(s, t, s.state == after))
                    wrong = std::string("left to the next open, no note naming ") + t;
        }
        if (!wrong.empty() && ++bad <= 5)
            ADD_FAILURE() << "call " << n << " failing for good, " << wrong << ": the next start holds "
                          << s.state;
    }
    EXPECT_EQ(bad, 0);
    EXPECT_GT(left, 0);
}

} // namespace
