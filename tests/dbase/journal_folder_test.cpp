// A folder full of journals under dead copies' names: large sparse files (they cost no disk) with
// another file's header, the journal's magic only, or the magic and a trailer whose hash does not
// hold. A start and a reader look at each journal's ends before its body; what one look reads of the
// bodies over all journals is bounded (256 MB, smallest first); a reader reads each journal once for
// every table it opens. What is read is counted (journal_format::bytesRead), never timed.
#include "dbase/database.h"
#include "dbase/error.h"
#include "dbase/journal.h"
#include "dbase/journal_format.h"
#include "dbase/layout.h"
#include "dbase/table.h"
#include "tests/dbase/cut_saves.h"
#include "tests/dbase/save_cases.h"
#include "tests/support/faults.h"
#include "tests/support/needs_root.h"
#include "tests/support/other_account.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace dbase;
using namespace savecases;
using namespace cutsaves;

namespace {

using testsupport::TempDir;

constexpr off_t kMB = off_t(1) << 20;

enum class Planted {
    Zeros,   // another file's header: nothing of a journal
    Magic,   // a journal's magic, and no trailer
    Trailer, // the magic and a trailer ("END!", a count, a hash the body does not have)
};

// A sparse file of `size` bytes at `path` that starts and ends as `kind` says.
void plant(const fs::path& path, Planted kind, off_t size) {
    const int fd = ::open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, size), 0);
    if (kind != Planted::Zeros) {
        ASSERT_EQ(::pwrite(fd, "KVJNL001", 8, 0), 8);
    }
    if (kind == Planted::Trailer) {
        std::string end = "END!";
        end += std::string("\x01\0\0\0\0\0\0\0", 8);
        end += "notahash";
        ASSERT_EQ(::pwrite(fd, end.data(), end.size(), size - off_t(end.size())), off_t(end.size()));
    }
    ::close(fd);
}

// A dead copy's journal name that sorts before those of a running copy.
std::string deadName(int i) {
    char name[64];
    std::snprintf(name, sizeof name, "kelvaro-1%02d-00000000000000%02x.jnl", i, i);
    return name;
}

// Twenty journals of 255 MB: seven of each of the first two kinds, and six with a trailer (`trailers`)
// or three more of each.
std::vector<std::string> plantTwenty(const fs::path& dir, bool trailers) {
    std::vector<std::string> names;
    for (int i = 0; i < 20; ++i) {
        names.push_back(deadName(i));
        const Planted kind = i < 14 ? (i < 7 ? Planted::Zeros : Planted::Magic)
                             : trailers ? Planted::Trailer
                                        : (i % 2 ? Planted::Zeros : Planted::Magic);
        plant(dir / names.back(), kind, 255 * kMB);
    }
    return names;
}

// The planted journals made another account's, a group member's plant: this account's own are read
// in part past the bound (they may be its own cut saves), another account's of one size all or none.
void plantedByAnother(const fs::path& dir, const std::vector<std::string>& names) {
    for (const std::string& name : names)
        ASSERT_EQ(chown((dir / name).c_str(), 65534, 65534), 0) << name;
}

std::uint64_t readSince(std::uint64_t before) {
    return journal_format::bytesRead() - before;
}

// The register and the moves with a unit of work over both killed half-way: its whole journal waits.
class JournalFolder : public ::testing::Test {
protected:
    TempDir dir, whole;
    std::vector<std::string> rowsWhole;
    std::string unitJournal;
    std::uint64_t unitSize = 0;

    void SetUp() override {
        fillTable(dir.path());
        fillMoves(dir.path());
        copyFolder(dir.path(), whole.path());
        ASSERT_FALSE(killUnitAt(whole.path(), 0));
        {
            Database db(whole.path());
            rowsWhole = rowsOfBoth(db);
        }
        ASSERT_TRUE(killUnitAt(dir.path(), 2));
        const std::vector<std::string> journals = journalsIn(dir.path());
        ASSERT_EQ(journals.size(), 1u);
        unitJournal = journals[0];
        unitSize = fs::file_size(dir.path() / unitJournal);
    }
};

// A reader opening both tables of the unit and a third shows the unit whole, reads the unit's journal
// once and the twenty planted ones by their ends only (every planted body is 255 MB: before, each
// table's open read all twenty whole). A second reader reads them again, once.
TEST_F(JournalFolder, AReaderReadsTheEndsOfPlantedJournalsAndEachBodyOnce) {
    plantTwenty(dir.path(), false);
    {
        Database db(whole.path()); // a writer on the folder would finish the unit
        db.createTable("Egyeb.dbf", {{"SORSZ", 'N', 11, 0}});
    }
    fs::copy_file(whole.path() / "Egyeb.dbf", dir.path() / "Egyeb.dbf");
    for (int reader = 0; reader < 2; ++reader) {
        SCOPED_TRACE("reader " + std::to_string(reader));
        const std::uint64_t before = journal_format::bytesRead();
        Database db(dir.path(), /*readOnly=*/true);
        EXPECT_EQ(rowsOfBoth(db), rowsWhole);
        Table other(db, "Egyeb.dbf");
        other.open();
        EXPECT_EQ(rowsOfBoth(db), rowsWhole) << "opened again";
        const std::uint64_t read = readSince(before);
        EXPECT_GE(read, unitSize);
        EXPECT_LT(read, unitSize + 2048) << "the unit's journal once, and the planted ones' ends";
    }
    EXPECT_EQ(journalsIn(dir.path()).size(), 21u) << "a reader removes nothing";
}

// A journal changed since a reader read it (another file now at its name, or the same file written
// again) is read again at the next table the reader opens.
TEST_F(JournalFolder, AReaderReadsAJournalAgainOnceItChanged) {
    Database db(dir.path(), /*readOnly=*/true);
    Table h(db, kTable, tags());
    std::uint64_t before = journal_format::bytesRead();
    h.open();
    EXPECT_GE(readSince(before), unitSize);
    EXPECT_LT(readSince(before), unitSize + 64) << "its ends, then its body once";
    // The unit's journal replaced by one that only renames the moves (a pack cut half-way): a reader
    // cannot show that, and must not show the unit it read before.
    const fs::path journal = dir.path() / unitJournal;
    const std::string rename = journalBytes({{true, ".kelvaro-stage-00000000000000cc/" + std::string(kMoves), kMoves, 0, {}}});
    writeBytes(dir.path() / "staged", rename);
    fs::rename(dir.path() / "staged", journal);
    before = journal_format::bytesRead();
    Table m(db, kMoves);
    try {
        m.open();
        ADD_FAILURE() << "the unit read before was shown";
    } catch (const SaveCutError& e) {
        EXPECT_EQ(e.why(), SaveCutError::Why::Reader) << e.what();
    }
    EXPECT_GE(readSince(before), rename.size());
    EXPECT_LT(readSince(before), rename.size() + 64);
}

// A writer's start with the twenty journals a group member planted beside the unit's: it finishes the
// unit, drops the journals whose ends say they were cut off without reading their bodies, and leaves
// the six whose bodies the bound leaves unread (six of 255 MB are more than one look reads) as they are.
TEST_F(JournalFolder, AWritersStartFinishesTheUnitAndReadsNoPlantedBody) {
    KELVARO_SKIP_UNLESS_ROOT("to plant another account's files");
    const std::vector<std::string> planted = plantTwenty(dir.path(), true);
    plantedByAnother(dir.path(), planted);
    const std::uint64_t before = journal_format::bytesRead();
    {
        Database db(dir.path());
        const std::uint64_t read = readSince(before);
        EXPECT_GE(read, unitSize);
        EXPECT_LT(read, unitSize + 2048);
        EXPECT_EQ(rowsOfBoth(db), rowsWhole) << "the unit finished";
    }
    std::vector<std::string> left = journalsIn(dir.path());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, std::vector<std::string>(planted.begin() + 14, planted.end()));
    for (const std::string& name : left)
        EXPECT_EQ(fs::file_size(dir.path() / name), std::uintmax_t(255 * kMB)) << name;
    // The register's flag went with the unit: it takes saves.
    EXPECT_EQ(saveRow(dir.path(), 6, "Hatodik"), "saved");
}

// What the bound leaves unread is a journal not read (never a foreign one): a table whose unfinished
// flag is set is refused by a writer and a reader, naming the first such journal (a group member's
// plant, of one size); its flag is never cleared and no journal is removed. A table without the flag
// takes saves.
TEST_F(JournalFolder, AJournalTheBoundLeavesUnreadRefusesFlaggedTablesByName) {
    KELVARO_SKIP_UNLESS_ROOT("to plant another account's files");
    {
        Database db(dir.path()); // the unit finished first
    }
    std::vector<std::string> planted;
    for (int i = 0; i < 3; ++i) {
        planted.push_back(deadName(i));
        plant(dir.path() / planted.back(), Planted::Trailer, 200 * kMB);
    }
    plantedByAnother(dir.path(), planted);
    const std::string foreign = std::to_string(int(SaveCutError::Why::NotRead)) + "|" + planted[0] + "|nobody";
    EXPECT_EQ(saveRow(dir.path(), 6, "Hatodik"), "saved");
    setFlag(dir.path() / kTable, true);
    const std::string flagged = bytesOf(dir.path() / kTable);
    const std::uint64_t before = journal_format::bytesRead();
    EXPECT_EQ(saveRow(dir.path(), 7, "Hetedik"), "refused|" + foreign);
    // The engine's text says which bound left it unread.
    const std::string why =
        "was not read (the folder's journals together are more than one look at them reads, 256 MB)";
    for (const bool readOnly : {false, true}) {
        SCOPED_TRACE(readOnly ? "a reader" : "a writer");
        Database db(dir.path(), readOnly);
        Table t(db, kTable, tags());
        try {
            t.open();
            if (readOnly) ADD_FAILURE() << "read";
            addRow(t, 7, "Hetedik");
            ADD_FAILURE() << "saved";
        } catch (const SaveCutError& e) {
            EXPECT_EQ(refusal(e), foreign);
            EXPECT_NE(std::string(e.what()).find(why), std::string::npos) << e.what();
            EXPECT_FALSE(e.sizeUnknown());
        }
    }
    EXPECT_LT(readSince(before), std::uint64_t(kMB)) << "no planted body read";
    EXPECT_EQ(bytesOf(dir.path() / kTable), flagged) << "the flag stays";
    EXPECT_EQ(journalsIn(dir.path()).size(), planted.size());
}

// Journals whose ends are plausible are read smallest first as far as their sizes sum within the
// bound: 100 and 120 MB are read (their hashes do not hold: cut off, dropped), 130 MB is not (left
// as it is); the next start reads it.
TEST_F(JournalFolder, BodiesAreReadSmallestFirstWithinTheBound) {
    {
        Database db(dir.path());
    }
    const std::string large = deadName(0), small = deadName(1), middle = deadName(2);
    plant(dir.path() / large, Planted::Trailer, 130 * kMB);
    plant(dir.path() / small, Planted::Trailer, 100 * kMB);
    plant(dir.path() / middle, Planted::Trailer, 120 * kMB);
    std::uint64_t before = journal_format::bytesRead();
    {
        Database db(dir.path());
    }
    EXPECT_GE(readSince(before), std::uint64_t(220 * kMB));
    EXPECT_LT(readSince(before), std::uint64_t(221 * kMB));
    EXPECT_EQ(journalsIn(dir.path()), std::vector<std::string>{large});
    before = journal_format::bytesRead();
    {
        Database db(dir.path());
    }
    EXPECT_GE(readSince(before), std::uint64_t(130 * kMB));
    EXPECT_TRUE(journalsIn(dir.path()).empty());
}

} // namespace

namespace {

// A group member plants journals each a byte smaller than a cut unit's journal, more of them than
// one look reads (equal sizes are read all or none, smaller ones first). The user's own journals are
// read first, all of them, even where the flooding account owns the flagged tables; then those of the
// account that owns a flagged table (a colleague's unit over the colleague's table): the user's start
// finishes the unit; the planted bodies are not read (together they are more than what is left of the
// bound) and are left as they are.
TEST(JournalFlood, ACutUnitIsFinishedAtTheUsersStartWhateverIsPlantedBeside) {
    KELVARO_SKIP_UNLESS_ROOT("to plant another account's files");
    struct Case {
        const char* what;
        uid_t unitOwner, tableOwner; // 0: the user's (root's)
    };
    // The flood is 65534's.
    const Case cases[] = {
        {"the user's own unit", 0, 0},
        {"a colleague's unit, over the colleague's table", 65533, 65533},
        {"the user's own unit, over a table the flooding account owns", 0, 65534},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        fillTable(dir.path());
        const std::string memo(4 << 20, 'n'); // a unit's journal of some 4 MB
        ASSERT_TRUE(diedWithRowFiveJournalled(dir.path(), memo));
        const std::vector<std::string> unit = journalsIn(dir.path());
        ASSERT_EQ(unit.size(), 1u);
        for (const std::string& name : {std::string(kTable), std::string("Hardver.dbt")})
            ASSERT_EQ(chown((dir.path() / name).c_str(), c.tableOwner, c.tableOwner), 0);
        ASSERT_EQ(chown((dir.path() / unit[0]).c_str(), c.unitOwner, c.unitOwner), 0);
        const std::uint64_t size = fs::file_size(dir.path() / unit[0]);
        const int count = int((journal_format::kMostJournal / (size - 1)) + 2);
        std::vector<std::string> planted;
        for (int i = 0; i < count; ++i) {
            char name[64];
            std::snprintf(name, sizeof name, "kelvaro-2%03d-00000000000000%02x.jnl", i, i % 256);
            planted.push_back(name);
            plant(dir.path() / name, Planted::Trailer, off_t(size - 1));
            ASSERT_EQ(chown((dir.path() / name).c_str(), 65534, 65534), 0);
        }
        const std::uint64_t before = journal_format::bytesRead();
        std::vector<std::string> rows;
        try {
            rows = rowsIn(dir.path());
        } catch (const Error& e) {
            ADD_FAILURE() << "the start does not finish the unit: " << e.what();
            continue;
        }
        ASSERT_EQ(rows.size(), 5u);
        EXPECT_EQ(rows[4].size() - rows[4].rfind('|') - 1, memo.size()) << "the unit's memo";
        EXPECT_GE(readSince(before), size);
        EXPECT_LT(readSince(before), size + std::uint64_t(count) * 64) << "no planted body read";
        std::vector<std::string> left = journalsIn(dir.path());
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, planted) << "the unit's journal finished, the planted ones left as they are";
    }
}

} // namespace

namespace {

// The register in `dir` as fillTable leaves it, with a dead copy's unit adding row 5 with `memo`
// journalled whole: the size of its journal, 0 where it could not be left so.
std::uint64_t cutUnitIn(const fs::path& dir, const std::string& memo) {
    fillTable(dir);
    if (!diedWithRowFiveJournalled(dir, memo)) return 0;
    const std::vector<std::string> unit = journalsIn(dir);
    return unit.size() == 1 ? fs::file_size(dir / unit[0]) : 0;
}

// The name of a flood's `i`th journal, sorting after a dead copy's of a smaller process number.
std::string floodName(std::size_t i) {
    char name[64];
    std::snprintf(name, sizeof name, "kelvaro-3%04zu-00000000000000%02zx.jnl", i, i % 256);
    return name;
}

// A runaway copy of the user's own floods the folder with journals of one size, each a byte smaller
// than the user's cut unit's journal and more of them than one look reads, every one torn (its hash
// does not hold). Each look reads as many of them as fit: a reader that may not write drops nothing
// and refuses the flagged table as not read; the user's start drops the torn ones it read (the table
// is read whole or refused as not read meanwhile, never shown without the unit), so the next start's
// look reads the rest and the unit, and finishes the unit.
TEST(JournalFlood, TheUsersOwnFloodOfOneSizeIsReadInPartAndTheUnitFinishedAtTheStart) {
    TempDir dir;
    const std::string memo(64 << 10, 'n'); // a unit's journal of some 64 KB
    const std::uint64_t size = cutUnitIn(dir.path(), memo);
    ASSERT_GT(size, 0u);
    const std::size_t count = std::size_t(journal_format::kMostJournal / (size - 1)) + 2;
    for (std::size_t i = 0; i < count; ++i)
        plant(dir.path() / floodName(i), Planted::Trailer, off_t(size - 1));
    // What one open shows of the register: its rows, or the refusal of a journal not read.
    auto shown = [&](Database& db, std::vector<std::string>& rows) {
        try {
            Table t(db, kTable, tags());
            t.open();
            rows = rowsOf(t);
            return std::string("read");
        } catch (const SaveCutError& e) {
            return e.why() == SaveCutError::Why::NotRead ? std::string("not read") : std::string(e.what());
        } catch (const Error& e) {
            return std::string(e.what());
        }
    };
    std::vector<std::string> rows;
    {
        Database reader(dir.path(), /*readOnly=*/true);
        EXPECT_EQ(shown(reader, rows), "not read");
    }
    EXPECT_EQ(journalsIn(dir.path()).size(), count + 1) << "a reader removes nothing";
    const std::uint64_t before = journal_format::bytesRead();
    {
        Database db(dir.path());
        EXPECT_LE(readSince(before), journal_format::kMostJournal + count * 64) << "one look's bound";
        EXPECT_EQ(journalsIn(dir.path()).size(), 3u) << "the start's look dropped the torn ones it read";
        // The start's look got through most of the flood; the open's own look reads the rest and
        // finishes the unit before the table is judged.
        ASSERT_EQ(shown(db, rows), "read") << "the start's open does not finish the unit";
        ASSERT_EQ(rows.size(), 5u);
        EXPECT_EQ(rows[4].size() - rows[4].rfind('|') - 1, memo.size()) << "the unit's memo";
        EXPECT_TRUE(journalsIn(dir.path()).empty());
    }
    Database db(dir.path());
    ASSERT_EQ(shown(db, rows), "read");
    EXPECT_EQ(rows.size(), 5u) << "the unit is stored once";
    EXPECT_EQ(saveRow(dir.path(), 6, "Hatodik"), "saved");
}

// The user's own journals, whole and well formed, that name another folder's tables (copied in from it,
// say), each a byte smaller than the user's cut unit's journal and more of them than one look reads:
// each is left as it is. A reader refuses the flagged register as not read, naming a journal it says a
// writer's start reads once its turn comes; and so it does: a writer's look reads each of them once,
// and a later look reads those it has not read before the ones it found foreign, so the user's start
// gets to the unit and finishes it, and reads the journal the reader named.
TEST(JournalFlood, TheUsersOwnJournalsOfAnotherFolderAreGotThroughStartByStart) {
    TempDir dir;
    const std::string memo(64 << 10, 'n'); // a unit's journal of some 64 KB
    const std::uint64_t size = cutUnitIn(dir.path(), memo);
    ASSERT_GT(size, 0u);
    const std::vector<std::string> unit = journalsIn(dir.path());
    // One write of zeros to Masik.dbf, no table of this folder: 32 bytes before them, 20 after.
    const std::string other = journalBytes({{false, "Masik.dbf", "", 0, std::string(size - 1 - 52, '\0')}});
    ASSERT_EQ(other.size(), size - 1);
    const std::size_t count = std::size_t(journal_format::kMostJournal / (size - 1)) + 2;
    std::vector<std::string> flood;
    for (std::size_t i = 0; i < count; ++i) {
        flood.push_back(floodName(i));
        const int fd = ::open((dir.path() / flood.back()).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0444);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, off_t(other.size())), 0);
        ASSERT_EQ(::pwrite(fd, other.data(), 32, 0), 32);
        ASSERT_EQ(::pwrite(fd, other.data() + other.size() - 20, 20, off_t(other.size() - 20)), 20);
        ::close(fd);
    }
    std::string named;
    {
        Database reader(dir.path(), /*readOnly=*/true);
        try {
            Table t(reader, kTable, tags());
            t.open();
            ADD_FAILURE() << "read without the unit";
        } catch (const SaveCutError& e) {
            EXPECT_EQ(e.why(), SaveCutError::Why::NotRead) << e.what();
            EXPECT_NE(std::string(e.what()).find("left as it is for a later look"), std::string::npos) << e.what();
            named = e.journal();
        }
    }
    ASSERT_FALSE(named.empty());
    auto readSinceMarked = [&](const std::string& name) {
        struct stat st {};
        return ::stat((dir.path() / name).c_str(), &st) == 0 && journal_format::foundForeign(st);
    };
    // Each start: the register as its open shows it.
    int starts = 0;
    std::vector<std::string> rows;
    while (rows.empty() && starts < 4) {
        ++starts;
        try {
            Database db(dir.path());
            Table t(db, kTable, tags());
            t.open();
            rows = rowsOf(t);
        } catch (const SaveCutError& e) {
            EXPECT_EQ(e.why(), SaveCutError::Why::NotRead) << e.what();
        }
    }
    ASSERT_EQ(rows.size(), 5u) << "the unit not finished after " << starts << " starts";
    EXPECT_LE(starts, 2);
    EXPECT_EQ(rows[4].size() - rows[4].rfind('|') - 1, memo.size()) << "the unit's memo";
    std::vector<std::string> left = journalsIn(dir.path());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, flood) << "the unit's journal finished, the others left as they are";
    EXPECT_TRUE(named == unit[0] || readSinceMarked(named)) << named << " was never read";
    EXPECT_EQ(fs::file_size(dir.path() / flood[0]), size - 1);
    EXPECT_EQ(saveRow(dir.path(), 6, "Hatodik"), "saved");
}

// Cut-off journals of dead copies are dropped at a writer's start with one folder sync after the look,
// not one each (a flood of them made a start sync the folder thousands of times); the unit beside them
// is finished, and a folder that cannot be synced refuses no start.
TEST_F(JournalFolder, TheCutOffJournalsAStartDropsCostOneFolderSync) {
    for (const int err : {0, EIO}) {
        SCOPED_TRACE(err ? "every folder sync failing" : "folder syncs working");
        TempDir here;
        copyFolder(dir.path(), here.path());
        for (int i = 0; i < 40; ++i)
            plant(here.path() / deadName(i), i % 2 ? Planted::Magic : Planted::Trailer, 4096);
        // Counts the folder syncs and, where asked, fails them.
        struct Counting : testsupport::SystemCalls {
            int err = 0, syncs = 0;
            int syncFolder(int fd) override {
                ++syncs;
                if (err == 0) return ::fsync(fd);
                errno = err;
                return -1;
            }
        } layer;
        layer.err = err;
        file_writes::setLayer(&layer);
        try {
            Database db(here.path());
            file_writes::setLayer(nullptr);
            EXPECT_LE(layer.syncs, 4) << "the start's syncs of the folder";
            const std::vector<std::string> left = journalsIn(here.path());
            if (err) {
                EXPECT_NE(std::find(left.begin(), left.end(), unitJournal), left.end())
                    << "the unit's journal kept while the folder cannot be synced";
            } else {
                EXPECT_TRUE(left.empty()) << left.size() << " journals left";
                EXPECT_EQ(rowsOfBoth(db), rowsWhole);
            }
        } catch (const Error& e) {
            file_writes::setLayer(nullptr);
            ADD_FAILURE() << e.what();
        }
    }
}

} // namespace
