// A journal of renames (a pack's, an emptying's, a restore's) killed part way, while another copy of
// the program runs all along on the same folder. That copy must never be shown a table half
// replaced without knowing it: the tables whose names the renames take carry the unfinished flag
// before the journal exists, and each table's memo file goes into place before its data file, so
// that no moment shows a new data file (unflagged) beside its old memo file. Whatever order the
// caller gives. The running copy then finishes the renames before it writes, or refuses the save by
// name; a save it reports done is there at the next start, and the table opens.
#include "dbase/database.h"
#include "dbase/error.h"
#include "dbase/fault.h"
#include "dbase/file_writes.h"
#include "dbase/folder_files.h"
#include "dbase/journal.h"
#include "dbase/table.h"
#include "tests/dbase/cut_saves.h"
#include "tests/dbase/save_cases.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace fs = std::filesystem;
using namespace dbase;
using namespace savecases;
using namespace cutsaves;

namespace {

using testsupport::TempDir;

const char* const kMemo = "Hardver.dbt";

// Where the killed copy stops: at the journal of renames made whole (its folder synced, no flag
// needed after it), or just before the `n`th rename.
struct Stop {
    const char* what;
    int beforeRename; // 0: once the journal is whole
};

// The copy that dies: it stages the restored register (the files of `restored`) in a staging folder
// of its own and renames them over the register's in the order given, data file first as a backup
// archive holds them, and ends itself at `stop`.
void killedRestore(const fs::path& dir, const fs::path& restored, Stop stop) {
    static int renamesSeen = 0, stopBefore = 0;
    renamesSeen = 0;
    stopBefore = stop.beforeRename;
    ASSERT_TRUE(stoppedInChild([&] {
        Database db(dir);
        const StagingFolder staging = db.files().makeStaging();
        std::vector<std::pair<fs::path, fs::path>> renames;
        for (const char* name : {kTable, kMemo}) {
            const std::string bytes = bytesOf(restored / name);
            const int fd = staging.folder().makeExact(name, O_WRONLY);
            file_writes::writeAll(fd, bytes.data(), bytes.size(), 0, staging.folder().pathOf(name));
            file_writes::syncAll(fd, staging.folder().pathOf(name));
            ::close(fd);
            renames.emplace_back(staging.folder().pathOf(name), db.folder() / name);
        }
        staging.folder().sync();
        fault::setHook([](fault::Step step, const fs::path&) {
            if (step == fault::Step::Rename && ++renamesSeen == stopBefore) _exit(0);
            return std::error_code();
        });
        journal_hooks::afterJournalSync = [](int step) {
            if (step == 2 && stopBefore == 0) _exit(0);
        };
        db.journal().replaceFiles(renames);
    }));
}

// The register with row 7 added (a memo of its own, at the old memo file's next free block), as a
// backup holds it.
void makeRestored(const fs::path& dir, const fs::path& restored) {
    copyFolder(dir, restored);
    Database db(restored);
    Table t(db, kTable, tags());
    t.open();
    addRow(t, 7, "Visszaállított", "a mentés leírása");
}

// Each row's number and memo text (its first 30 bytes), which a memo file of another time mixes up.
std::vector<std::string> memosOf(const std::vector<std::string>& rows) {
    std::vector<std::string> out;
    for (const std::string& row : rows)
        out.push_back(row.substr(1, row.find('|') - 1) + "|" + row.substr(row.rfind('|') + 1, 30));
    return out;
}

TEST(RenameJournal, KilledPartWayLosesNoSaveOfACopyRunningAllAlong) {
    for (const Stop stop : {Stop{"killed between the table's two renames", 2},
                            Stop{"killed once the journal was whole, before the first rename", 0}}) {
        SCOPED_TRACE(stop.what);
        TempDir dir, restored;
        fillTable(dir.path());
        makeRestored(dir.path(), restored.path());
        const std::vector<std::string> restoredRows = rowsIn(restored.path());

        Database running(dir.path()); // the other copy, started before the restore
        killedRestore(dir.path(), restored.path(), stop);

        // It edits row 1's memo.
        bool saved = false;
        try {
            Table t(running, kTable, tags());
            t.open();
            t.gotoRecNo(1);
            t.edit();
            t.setMemo("LEIRAS", "a futó példány mentése");
            t.post();
            saved = true;
        } catch (const Error& e) {
            // Refused by name: the restore's journal it cannot finish yet.
            EXPECT_TRUE(e.code() == ErrorCode::Locked || e.code() == ErrorCode::SaveCut) << e.what();
        }

        // The next start: the table opens, it is the restored one, and a save said done is there.
        std::vector<std::string> rows;
        try {
            rows = rowsIn(dir.path());
        } catch (const Error& e) {
            ADD_FAILURE() << "the table is refused at the next start: " << e.what();
            continue;
        }
        std::vector<std::string> want = memosOf(restoredRows);
        if (saved) want[0] = "1|a futó példány mentése";
        EXPECT_EQ(memosOf(rows), want)
            << (saved ? "the save reported done is lost" : "the restore is not whole");
        EXPECT_TRUE(Journal::orphans(dir.path()).empty());
    }
}

} // namespace
