// What a copy trusts of a journal it did not write in this process: another copy's whole journal,
// left by a unit that died before it touched a table, is finished before anything is written over
// it; a journal is believed only as far as a unit of this engine could have written it (its size,
// the header's layout, offsets within the files); a journal with a second name, or another account's
// journal over a table with a second name, is left as it is; a failed sync or rename while a journal
// is finished keeps the journal.
#include "dbase/database.h"
#include "dbase/error.h"
#include "dbase/fault.h"
#include "dbase/file_writes.h"
#include "dbase/journal.h"
#include "dbase/layout.h"
#include "dbase/table.h"
#include "tests/dbase/cut_saves.h"
#include "tests/dbase/save_cases.h"
#include "tests/support/faults.h"
#include "tests/support/needs_root.h"
#include "tests/support/other_account.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace dbase;
using namespace savecases;
using namespace cutsaves;

namespace {

using testsupport::TempDir;

std::string foreign(const std::string& journal, const std::string& owner = testsupport::ownAccountName()) {
    return std::to_string(int(SaveCutError::Why::Foreign)) + "|" + journal + "|" + owner;
}

// What a reader that may not write makes of the register: its rows, or what refused it.
std::string readRows(const fs::path& dir) {
    try {
        Database db(dir, /*readOnly=*/true);
        Table t(db, kTable, tags());
        t.open();
        std::string all;
        for (const std::string& row : rowsOf(t))
            all += row.substr(0, row.find('|', row.find('|') + 1)) + ";";
        return all;
    } catch (const SaveCutError& e) {
        return "refused|" + refusal(e);
    } catch (const Error& e) {
        return std::string("error: ") + e.what();
    }
}

std::uint16_t le16At(const std::string& bytes, std::size_t at) {
    return dbase::layout::le16(reinterpret_cast<const unsigned char*>(bytes.data()) + at);
}

// ---- Another copy's whole journal ----------------------------------------------------------------

// A copy that was running all along saves a unit, a single edit and an append over the rows of a
// unit another copy left whole in its journal (killed once the journal file, or also the folder,
// was synced, before any table was written). The dead unit is finished first; all three saves are
// read back, and are there at the next start.
TEST(AnotherCopysJournal, IsFinishedBeforeARunningCopyWritesItsTables) {
    for (const int step : {1, 2}) {
        SCOPED_TRACE("killed after journal step " + std::to_string(step));
        TempDir dir;
        fillTable(dir.path());
        Database db(dir.path());
        Table t(db, kTable, tags());
        t.open();
        ASSERT_EQ(rowsOf(t).size(), 4u); // this copy's view, read before the other copy's unit

        static int stopAt = 0;
        stopAt = step;
        ASSERT_TRUE(stoppedInChild([&] {
            Database other(dir.path());
            Table o(other, kTable, tags());
            o.open();
            journal_hooks::afterJournalSync = [](int s) {
                if (s == stopAt) _exit(0);
            };
            UnitOfWork unit(other);
            o.gotoRecNo(2);
            o.edit();
            o.setString("MEGNEV", "A halott egysége");
            o.post();
            addRow(o, 5, "A halott sora");
            unit.commit();
        }));
        ASSERT_EQ(journalsIn(dir.path()).size(), 1u);

        {
            UnitOfWork unit(db);
            t.gotoRecNo(2);
            t.edit();
            t.setString("MEGNEV", "Egység");
            t.post();
            unit.commit();
        }
        t.gotoRecNo(1);
        t.edit();
        t.setString("MEGNEV", "Egyedi mentés");
        t.post();
        addRow(t, 6, "Hozzáfűzött");
        EXPECT_TRUE(journalsIn(dir.path()).empty()) << "the dead unit was finished first";

        auto names = [](Table& table) {
            std::vector<std::string> out;
            for (const std::string& row : rowsOf(table))
                out.push_back(row.substr(0, row.find('|', row.find('|') + 1)));
            return out;
        };
        const std::vector<std::string> want = {" 1|Egyedi mentés", " 2|Egység",         " 3|Harmadik",
                                               "*4|Törölt",        " 5|A halott sora", " 6|Hozzáfűzött"};
        EXPECT_EQ(names(t), want) << "read back";
        Database next(dir.path());
        Table again(next, kTable, tags());
        again.open();
        EXPECT_EQ(names(again), want) << "at the next start";
    }
}

// ---- Journals believed only as far as a unit could write them -------------------------------------

// Planted journals that a unit of this engine never writes: each is left as it is, the register
// refuses saves naming it, a reader refuses to show it, and no file changes. A journal as the
// engine writes it (the same header, an appended record) is replayed.
TEST(PlantedJournal, IsBelievedOnlyAsFarAsAUnitCouldHaveWrittenIt) {
    TempDir dir;
    fillTable(dir.path());
    const fs::path table = dir.path() / kTable;
    const fs::path memo = dir.path() / "Hardver.dbt";
    const std::string disk = bytesOf(table);
    const std::string header = disk.substr(0, 32);
    const std::size_t headerLen = le16At(disk, layout::HeaderLengthAt);
    const std::size_t recLen = le16At(disk, layout::RecordLengthAt);
    const std::string name = "kelvaro-4242-0badf00d.jnl";

    std::string longerHeader = header; // a header length past the field descriptors
    longerHeader[layout::HeaderLengthAt + 1] = static_cast<char>(0x40);
    std::string shorterRecord = header;
    shorterRecord[layout::RecordLengthAt] = static_cast<char>(shorterRecord[layout::RecordLengthAt] - 1);
    std::string level3 = header; // read as a dBASE III table: memos to the end of the file
    level3[layout::VersionAt] = static_cast<char>(layout::VersionLevel3Memo);
    std::string counted = header; // one row more, the record appended after the others
    counted[layout::RecordCountAt] = 5;
    std::string record = disk.substr(headerLen + recLen, recLen);
    record.replace(1, 11, "          5");
    record += '\x1A';

    struct Case {
        const char* what;
        std::vector<JournalEntry> entries;
        bool replayed;
    } cases[] = {
        {"the header length rewritten", {{false, kTable, {}, 0, longerHeader}}, false},
        {"the record length rewritten", {{false, kTable, {}, 0, shorterRecord}}, false},
        {"a field descriptor rewritten", {{false, kTable, {}, 40, "XXXX"}}, false},
        {"a memo block at 2^62 with the table made dBASE III",
         {{false, kTable, {}, 0, level3}, {false, "Hardver.dbt", {}, std::uint64_t(1) << 62, "text\x1A"}},
         false},
        {"a record far past the file's end",
         {{false, kTable, {}, headerLen + 1000 * recLen, record}}, false},
        {"the memo file's block size rewritten", {{false, "Hardver.dbt", {}, 20, std::string("\x00\x01", 2)}},
         false},
        {"a unit's header and appended record",
         {{false, kTable, {}, 0, counted}, {false, kTable, {}, headerLen + 4 * recLen, record}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeBytes(table, disk);
        const std::string memoBytes = bytesOf(memo);
        setFlag(table, true);
        const std::string flagged = bytesOf(table);
        const std::string journal = journalBytes(c.entries);
        writeBytes(dir.path() / name, journal);

        if (c.replayed) {
            EXPECT_EQ(readRows(dir.path()), " 1|Első; 2|Második; 3|Harmadik;*4|Törölt; 5|Második;");
            EXPECT_EQ(saveRow(dir.path(), 9, "Mentés"), "saved");
            EXPECT_TRUE(journalsIn(dir.path()).empty());
            continue;
        }
        EXPECT_EQ(readRows(dir.path()), "refused|" + foreign(name));
        EXPECT_EQ(saveRow(dir.path(), 9, "Mentés"), "refused|" + foreign(name));
        EXPECT_EQ(bytesOf(dir.path() / name), journal) << "the journal is left as it is";
        EXPECT_EQ(bytesOf(table), flagged) << "nothing written";
        EXPECT_EQ(bytesOf(memo), memoBytes);
        EXPECT_EQ(fs::file_size(memo), memoBytes.size());
        fs::remove(dir.path() / name);
    }
}

// A journal larger than any unit writes (sparse: it costs no disk) is not read: it is left as it
// is, and counts as foreign; a table whose flag is set refuses saves and readers, one without the
// flag takes saves as before.
TEST(PlantedJournal, LargerThanAnyUnitIsNotRead) {
    TempDir dir;
    fillTable(dir.path());
    const std::string name = "kelvaro-4242-00000000000000aa.jnl";
    {
        const int fd = ::open((dir.path() / name).c_str(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0);
        const std::string start = journalBytes({});
        ASSERT_EQ(::write(fd, start.data(), 8), 8);
        ASSERT_EQ(::ftruncate(fd, off_t(3) << 30), 0);
        ::close(fd);
    }
    EXPECT_EQ(saveRow(dir.path(), 5, "Ötödik"), "saved");
    setFlag(dir.path() / kTable, true);
    const std::string held = bytesOf(dir.path() / kTable);
    EXPECT_EQ(saveRow(dir.path(), 6, "Hatodik"), "refused|" + foreign(name));
    EXPECT_EQ(readRows(dir.path()), "refused|" + foreign(name));
    EXPECT_EQ(bytesOf(dir.path() / kTable), held);
    EXPECT_EQ(fs::file_size(dir.path() / name), std::uintmax_t(3) << 30) << "left as it is";
}

// The rule that a journal names only data and memo files of the folder: a journal that writes any
// other plain file of the folder is left as it is, and the file keeps its bytes; the register, which
// it does not name, takes saves.
TEST(PlantedJournal, WritesOnlyDataAndMemoFilesOfTheFolder) {
    TempDir dir;
    fillTable(dir.path());
    for (const char* other : {"Jegyzet.txt", "Hardver.mdx", "Hardver.bak"}) {
        SCOPED_TRACE(other);
        writeBytes(dir.path() / other, "a file of the folder");
        const std::string name = "kelvaro-4242-0000000000000001.jnl";
        // Bytes a unit may write into a table's header, so only the name rule refuses them.
        const std::string journal = journalBytes({{false, other, {}, 1, "planted"}});
        writeBytes(dir.path() / name, journal);
        EXPECT_EQ(saveRow(dir.path(), 5, "Ötödik"), "saved");
        EXPECT_EQ(bytesOf(dir.path() / other), "a file of the folder");
        EXPECT_EQ(bytesOf(dir.path() / name), journal);
        fs::remove(dir.path() / name);
    }
}

// A dBASE III memo with no end mark is read up to a bound, not to the end of whatever the file is.
TEST(MemoFile, ADbase3MemoWithoutAnEndMarkIsBounded) {
    TempDir dir;
    fillTable(dir.path());
    const fs::path table = dir.path() / kTable;
    std::string bytes = bytesOf(table);
    bytes[layout::VersionAt] = static_cast<char>(layout::VersionLevel3Memo);
    writeBytes(table, bytes);
    const fs::path memo = dir.path() / "Hardver.dbt";
    std::string m = bytesOf(memo);
    const std::uint32_t blocks = static_cast<std::uint32_t>(m.size() / 512);
    ASSERT_EQ(::truncate(memo.c_str(), off_t(80) << 20), 0); // zeros, and no end mark, to 80 MB
    const int fd = ::open(memo.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    char next[4];
    layout::putLe32(next, (std::uint32_t(80) << 20) / 512);
    ASSERT_EQ(::pwrite(fd, next, 4, 0), 4);
    ::close(fd);
    Database db(dir.path(), /*readOnly=*/true);
    Table t(db, kTable, tags());
    t.open();
    // The first block past the texts runs on in zeros.
    try {
        const std::string text = t.fileData()->readMemo(blocks);
        EXPECT_LE(text.size(), std::size_t(64) << 20);
        ADD_FAILURE() << "read " << text.size() << " bytes";
    } catch (const Error& e) {
        EXPECT_EQ(e.code(), ErrorCode::MemoCorrupt);
    }
}

// ---- Second names -----------------------------------------------------------------------------------

// A journal with a second name (a hard link of a file elsewhere) is refused by name and left as it
// is. Another account's journal writes no table that has a second name, nor moves a file with one
// into a table's place; the account's own journal still finishes its unit in such a table.
TEST(PlantedJournal, SecondNamesAreNeitherReplayedNorWrittenForAnotherAccount) {
    KELVARO_SKIP_UNLESS_ROOT("to give the journal another owner");
    TempDir dir, outside;
    fillTable(dir.path());
    const fs::path table = dir.path() / kTable;
    const std::string disk = bytesOf(table);
    const std::size_t headerLen = le16At(disk, layout::HeaderLengthAt);
    const std::size_t recLen = le16At(disk, layout::RecordLengthAt);
    std::string renamed = disk.substr(headerLen + recLen, recLen);
    renamed.replace(12, 6, "Irott ");
    const std::string unit = journalBytes({{false, kTable, {}, headerLen + recLen, renamed}});
    const std::string name = "kelvaro-4242-0000000000000002.jnl";

    // The journal itself has a second name.
    writeBytes(outside.path() / "keep.jnl", unit);
    fs::create_hard_link(outside.path() / "keep.jnl", dir.path() / name);
    setFlag(table, true);
    const std::string flagged = bytesOf(table);
    EXPECT_EQ(saveRow(dir.path(), 5, "Ötödik"), "refused|" + foreign(name));
    EXPECT_EQ(readRows(dir.path()), "refused|" + foreign(name));
    EXPECT_EQ(bytesOf(table), flagged);
    EXPECT_EQ(fs::hard_link_count(dir.path() / name), 2u);
    fs::remove(dir.path() / name);

    // The table has a second name (the user's own file elsewhere, hard-linked into the folder).
    fs::rename(table, outside.path() / "private.dbf");
    fs::create_hard_link(outside.path() / "private.dbf", table);
    writeBytes(dir.path() / name, unit);
    ASSERT_EQ(chown((dir.path() / name).c_str(), 65534, 65534), 0);
    EXPECT_EQ(saveRow(dir.path(), 5, "Ötödik"), "refused|" + foreign(name, "nobody"));
    EXPECT_EQ(bytesOf(outside.path() / "private.dbf"), flagged) << "nothing written through the second name";
    EXPECT_EQ(bytesOf(dir.path() / name), unit);

    // Moved into the table's place from the staging folder: refused the same way.
    fs::remove(dir.path() / name);
    const std::string down = ".kelvaro-stage-00000000000000aa";
    const fs::path staging = dir.path() / down;
    fs::create_directory(staging);
    chmod(staging.c_str(), 0700);
    fs::create_hard_link(outside.path() / "private.dbf", staging / "Masik.dbf");
    writeBytes(dir.path() / name, journalBytes({{true, down + "/Masik.dbf", "Masik.dbf", 0, {}}}));
    ASSERT_EQ(chown((dir.path() / name).c_str(), 65534, 65534), 0);
    {
        Database db(dir.path());
    }
    EXPECT_FALSE(fs::exists(dir.path() / "Masik.dbf"));
    EXPECT_TRUE(fs::exists(dir.path() / name));
    fs::remove(dir.path() / name);

    // The account's own journal finishes its unit in the table with two names.
    writeBytes(dir.path() / name, unit);
    EXPECT_EQ(saveRow(dir.path(), 5, "Ötödik"), "saved");
    EXPECT_TRUE(journalsIn(dir.path()).empty());
    EXPECT_NE(bytesOf(outside.path() / "private.dbf").find("Irott "), std::string::npos);
}

// ---- Failed syncs ------------------------------------------------------------------------------------

// The system's calls, but a sync of a file or of the folder fails while `failing` is set.
class FailingSyncs : public testsupport::SystemCalls {
public:
    bool files = false, folders = false;
    int sync(int fd) override { return files ? ioError() : SystemCalls::sync(fd); }
    int syncFolder(int fd) override { return folders ? ioError() : SystemCalls::syncFolder(fd); }
};

class FailedSync : public ::testing::Test {
protected:
    void TearDown() override {
        file_writes::setLayer(nullptr);
        fault::setHook({});
    }
};

// A journal left whole by a copy that died: a replay whose file sync, folder sync or rename fails
// keeps the journal, and the table it names takes no write (the start goes on); once the disk works
// again it is finished.
// The private staging folder a dead copy's renames come from.
const char* const kStaged = ".kelvaro-stage-0000000000000003";

TEST_F(FailedSync, KeepsTheJournalItWasFinishing) {
    enum class Fails { FileSync, FolderSync, Rename };
    for (const Fails fails : {Fails::FileSync, Fails::FolderSync, Fails::Rename}) {
        SCOPED_TRACE(int(fails));
        TempDir dir;
        fillTable(dir.path());
        fillMoves(dir.path());
        if (fails == Fails::Rename) {
            // A pack's renames, journalled and left by a copy that died before the first.
            fs::create_directory(dir.path() / kStaged);
            chmod((dir.path() / kStaged).c_str(), 0700);
            writeBytes(dir.path() / kStaged / kMoves, bytesOf(dir.path() / kMoves));
            writeBytes(dir.path() / "kelvaro-4242-0000000000000003.jnl",
                       journalBytes({{true, std::string(kStaged) + "/" + kMoves, kMoves, 0, {}}}));
            setFlag(dir.path() / kMoves, true); // set before its journal is written
        } else {
            ASSERT_TRUE(diedWithRowFiveJournalled(dir.path()));
        }
        const std::vector<std::string> journals = journalsIn(dir.path());
        ASSERT_EQ(journals.size(), 1u);
        FailingSyncs layer;
        layer.files = fails == Fails::FileSync;
        layer.folders = fails == Fails::FolderSync;
        file_writes::setLayer(&layer);
        if (fails == Fails::Rename)
            fault::setHook([](fault::Step, const fs::path&) { return std::make_error_code(std::errc::io_error); });
        {
            // The start goes on; the table the journal names takes no write while it stays.
            Database db(dir.path());
            EXPECT_EQ(journalsIn(dir.path()), journals) << "the journal stays";
            try {
                Table t(db, fails == Fails::Rename ? kMoves : kTable);
                t.open();
                t.first();
                t.edit();
                t.post();
                ADD_FAILURE() << "written past the journal";
            } catch (const Error& e) {
                EXPECT_EQ(e.code(), ErrorCode::WriteErr) << e.what();
            }
        }
        EXPECT_EQ(journalsIn(dir.path()), journals) << "the journal stays";
        file_writes::setLayer(nullptr);
        fault::setHook({});
        {
            Database db(dir.path());
        }
        EXPECT_TRUE(journalsIn(dir.path()).empty());
        if (fails == Fails::Rename) {
            EXPECT_FALSE(fs::exists(dir.path() / kStaged)) << "the staging folder goes with the journal";
        } else {
            EXPECT_EQ(rowsIn(dir.path()).size(), 5u);
        }
    }
}

// A unit whose journal's folder sync fails is not committed: it raises, leaves no journal, and the
// tables are as before.
TEST_F(FailedSync, OfANewJournalsFolderCommitsNothing) {
    TempDir dir;
    fillTable(dir.path());
    const std::string before = bytesOf(dir.path() / kTable);
    Database db(dir.path());
    Table t(db, kTable, tags());
    t.open();
    FailingSyncs layer;
    layer.folders = true;
    file_writes::setLayer(&layer);
    try {
        UnitOfWork unit(db);
        addRow(t, 5, "Ötödik");
        unit.commit();
        ADD_FAILURE() << "committed";
    } catch (const Error& e) {
        EXPECT_EQ(e.code(), ErrorCode::WriteErr) << e.what();
    }
    file_writes::setLayer(nullptr);
    EXPECT_TRUE(journalsIn(dir.path()).empty());
    EXPECT_EQ(bytesOf(dir.path() / kTable), before);
    EXPECT_EQ(rowsIn(dir.path()).size(), 4u);
}

} // namespace
