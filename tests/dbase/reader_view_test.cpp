// Readers that may not write - a database opened read-only, a 0444 copy opened by an ordinary
// account - after a save left unfinished: a memo edit torn by a power cut, a unit of work killed
// after each of its writes. They show the rows a writable open recovers, never a mixed row nor half
// a unit nor damage, and write no byte; where they cannot, they say a save was cut.
#include "dbase/database.h"
#include "dbase/error.h"
#include "dbase/journal.h"
#include "dbase/layout.h"
#include "dbase/table.h"
#include "dbase/table_file.h"
#include "tests/dbase/cut_saves.h"
#include "tests/dbase/save_cases.h"
#include "tests/support/other_account.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;
using namespace dbase;
using namespace savecases;
using namespace cutsaves;

namespace {

using testsupport::TempDir;

std::map<std::string, std::string> filesOf(const fs::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.is_regular_file()) files[e.path().filename().string()] = bytesOf(e.path());
    return files;
}

std::string joined(const std::vector<std::string>& rows) {
    std::string out;
    for (const std::string& r : rows)
        out += r + "\n";
    return out;
}

// What `read` shows of the folder `dir` through each kind of reader that may not write: a database
// opened read-only, and an ordinary account's database on a copy whose files are 0444. Each must
// show `expected` and leave every file byte for byte.
void expectEveryReaderShows(const fs::path& dir, const std::vector<std::string>& expected,
                            const std::function<std::vector<std::string>(Database&)>& read) {
    const auto files = filesOf(dir);
    {
        Database db(dir, /*readOnly=*/true);
        EXPECT_EQ(joined(read(db)), joined(expected)) << "a read-only database";
    }
    EXPECT_TRUE(filesOf(dir) == files) << "the read-only database wrote";

    if (!testsupport::canChangeAccount()) return;
    TempDir copy;
    chmod(copy.path().c_str(), 0777); // the program makes its own files there
    copyFolder(dir, copy.path());
    for (const auto& [name, bytes] : files)
        chmod((copy.path() / name).c_str(), 0444);
    const std::string seen = testsupport::asAccount(testsupport::nobody(), [&] {
        Database db(copy.path());
        return joined(read(db));
    });
    EXPECT_EQ(seen, joined(expected)) << "a 0444 copy opened by an ordinary account";
    EXPECT_TRUE(filesOf(copy.path()) == files) << "the ordinary account wrote";
}

std::vector<std::string> registerRows(Database& db) {
    Table t(db, kTable, tags());
    t.open();
    std::vector<std::string> rows = rowsOf(t);
    if (!t.fileData()->damage().empty()) rows.push_back("damaged: " + t.fileData()->damage());
    return rows;
}

class ReaderView : public ::testing::Test {
protected:
    TempDir original, pending, writer;
};

// The torn memo edit: the record holds the new name beside the old memo's block number. A
// writable open puts the old record back; every reader shows that old row, never the mixed one.
TEST_F(ReaderView, ATornMemoEditShowsTheRowAWriterPutsBack) {
    fillTable(original.path());
    const std::vector<std::string> before = rowsIn(original.path());
    copyFolder(original.path(), pending.path());
    tearMemoEdit(pending.path());
    const std::string torn = bytesOf(pending.path() / kTable);
    ASSERT_TRUE(layout::writeMarked(reinterpret_cast<const unsigned char*>(torn.data())));
    ASSERT_NE(torn, bytesOf(original.path() / kTable));

    copyFolder(pending.path(), writer.path());
    const std::vector<std::string> recovered = rowsIn(writer.path());
    ASSERT_EQ(recovered, before) << "the writer puts the old record back";
    expectEveryReaderShows(pending.path(), recovered, registerRows);
}

// A single save stopped at each of its writes and syncs: the readers show what a writable open
// keeps (an appended record that reached the disk whole counted, a kept copy's old image where the
// record did not change yet).
TEST_F(ReaderView, ASaveStoppedAtEachStepShowsWhatAWriterKeeps) {
    fillTable(original.path());
    for (const Save& save : saves()) {
        SCOPED_TRACE(save.what);
        for (int stopAt = 1;; ++stopAt) {
            SCOPED_TRACE("stopped after step " + std::to_string(stopAt));
            copyFolder(original.path(), pending.path());
            if (!crashSaveAt(pending.path(), save, stopAt)) break;
            copyFolder(pending.path(), writer.path());
            const std::vector<std::string> recovered = rowsIn(writer.path());
            Database db(pending.path(), /*readOnly=*/true);
            EXPECT_EQ(registerRows(db), recovered);
            if (HasFailure()) return;
        }
    }
}

// A unit of work over two tables killed after each of its applied writes (the first one: a table's
// header counting a record not written yet). The journal holds the unit's after images: every reader
// shows the unit whole, as a writable open replays it, in both tables.
TEST_F(ReaderView, AUnitKilledAtEachWriteShowsTheUnitWhole) {
    fillTable(original.path());
    fillMoves(original.path());
    copyFolder(original.path(), writer.path());
    ASSERT_FALSE(killUnitAt(writer.path(), 0));
    std::vector<std::string> whole;
    {
        Database db(writer.path());
        whole = rowsOfBoth(db);
    }
    int kills = 0;
    for (std::size_t stopAfter = 1;; ++stopAfter) {
        SCOPED_TRACE("killed after write " + std::to_string(stopAfter));
        copyFolder(original.path(), pending.path());
        if (!killUnitAt(pending.path(), stopAfter)) break;
        ++kills;
        ASSERT_EQ(journalsIn(pending.path()).size(), 1u);
        copyFolder(pending.path(), writer.path());
        {
            Database db(writer.path());
            ASSERT_EQ(rowsOfBoth(db), whole) << "the writer replays the unit";
        }
        expectEveryReaderShows(pending.path(), whole, [](Database& db) {
            std::vector<std::string> rows;
            try {
                rows = rowsOfBoth(db);
                Table t(db, kTable, tags());
                t.open();
                if (!t.fileData()->damage().empty()) rows.push_back("damaged: " + t.fileData()->damage());
            } catch (const Error& e) {
                rows.push_back(std::string("refused: ") + e.what());
            }
            return rows;
        });
        if (HasFailure()) return;
    }
    EXPECT_GE(kills, 3) << "the unit writes memo, header and records of two tables";
}

// Where a reader cannot show the unit finished it says so and reads nothing: a journal it may not
// read names the account that owns it; a pack's journal of renames says that opening the folder
// with write access finishes it.
TEST_F(ReaderView, AReaderThatCannotShowItSaysASaveWasCut) {
    fillTable(original.path());
    fillMoves(original.path());
    copyFolder(original.path(), pending.path());
    ASSERT_TRUE(killUnitAt(pending.path(), 2));
    const std::string journal = journalsIn(pending.path()).at(0);
    const auto files = filesOf(pending.path());

    if (testsupport::canChangeAccount()) {
        // Tables the other account may read, made so by hand: the folder's own rights (0700 here)
        // would keep that account out of them altogether.
        chmod(pending.path().c_str(), 0755);
        for (const auto& e : fs::directory_iterator(pending.path()))
            if (e.is_regular_file()) chmod(e.path().c_str(), 0644);
        chmod((pending.path() / journal).c_str(), 0600);
        const std::string seen = testsupport::asAccount(testsupport::nobody(), [&] {
            Database db(pending.path(), /*readOnly=*/true);
            Table t(db, kTable, tags());
            try {
                t.open();
            } catch (const SaveCutError& e) {
                return std::to_string(int(e.why())) + "|" + e.journal() + "|" + e.owner() + "|" + e.table();
            }
            return std::string("read");
        });
        EXPECT_EQ(seen, std::to_string(int(SaveCutError::Why::NoRight)) + "|" + journal + "|root|" + kTable);
        chmod((pending.path() / journal).c_str(), 0644);
    }

    // A journal that renames the table (a pack stopped between its renames) cannot be shown.
    writeBytes(
        pending.path() / journal,
        journalBytes({{true, ".kelvaro-stage-00000000000000cc/" + std::string(kTable), kTable, 0, {}}}));
    Database db(pending.path(), /*readOnly=*/true);
    Table t(db, kTable, tags());
    try {
        t.open();
        ADD_FAILURE() << "read";
    } catch (const SaveCutError& e) {
        EXPECT_EQ(e.why(), SaveCutError::Why::Reader);
        EXPECT_NE(std::string(e.what()).find("a save was cut"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("opening the folder with write access finishes it"),
                  std::string::npos)
            << e.what();
    }
    auto now = filesOf(pending.path());
    now.erase(journal);
    auto was = files;
    was.erase(journal);
    EXPECT_TRUE(now == was) << "nothing written";
}

} // namespace
