// Single saves outside a unit of work stopped by a crash at each of their writes and syncs, and tables
// cut short by another program while they are open: the table stays as before or as after the save,
// writable, and a file that no longer matches its view gives an engine error, never a signal or a
// counted blank row.
#include "dbase/database.h"
#include "dbase/error.h"
#include "dbase/layout.h"
#include "dbase/table.h"
#include "dbase/table_file.h"
#include "dbase/tag_file.h"
#include "tests/dbase/cut_saves.h"
#include "tests/dbase/save_cases.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace dbase;
using namespace savecases;
using cutsaves::crashSaveAt;

namespace {

using testsupport::TempDir;

class CrashedSave : public ::testing::Test {
protected:
    void SetUp() override { fillTable(original.path()); }
    void TearDown() override { save_hooks::afterStep = nullptr; }

    TempDir original, work;
};

TEST_F(CrashedSave, EveryStopLeavesTheTableBeforeOrAfterAndWritable) {
    const std::vector<std::string> before = rowsIn(original.path());
    for (const Save& save : saves()) {
        SCOPED_TRACE(save.what);
        copyFolder(original.path(), work.path());
        {
            Database db(work.path());
            Table t(db, kTable, tags());
            t.open();
            save.run(t);
        }
        const std::vector<std::string> after = rowsIn(work.path());
        ASSERT_NE(after, before);
        int stops = 0;
        for (int stopAt = 1;; ++stopAt) {
            SCOPED_TRACE("stopped after step " + std::to_string(stopAt));
            // The next save made by a fresh open, then by a copy that had the table open all along.
            copyFolder(original.path(), work.path());
            if (!crashSaveAt(work.path(), save, stopAt)) break;
            ++stops;
            expectBeforeOrAfterAndWritable(work.path(), before, after, nullptr);

            copyFolder(original.path(), work.path());
            Database mine(work.path());
            Table held(mine, kTable, tags());
            held.open();
            held.first();
            ASSERT_TRUE(crashSaveAt(work.path(), save, stopAt));
            expectBeforeOrAfterAndWritable(work.path(), before, after, &held);
        }
        EXPECT_GE(stops, 3) << "a save writes the mark, its record and the header";
    }
}

// The mark alone does not make a file writable that holds records past its count a save does not
// leave: another program's doing (a foreign file carrying the mark's bytes by chance) stays refused,
// and nothing of it is cut. A save of ours leaves at most its appended record there ('K' 'a'), and
// under a 'K' 'e' mark no record at all.
TEST_F(CrashedSave, AMarkedHeaderOverRecordsNoSaveLeavesStaysDamage) {
    const struct {
        const unsigned char* mark;
        std::uint32_t count; // of the four records the file holds
    } cases[] = {
        {layout::WriteMark, 2},
        {layout::AppendMark, 2},
        {layout::InPlaceMark, 2},
        {layout::InPlaceMark, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("mark K") + char(c.mark[1]) + ", count " + std::to_string(c.count));
        copyFolder(original.path(), work.path());
        std::string file = bytesOf(work.path() / kTable);
        layout::putLe32(file.data() + layout::RecordCountAt, c.count);
        file[layout::WriteMarkAt] = static_cast<char>(c.mark[0]);
        file[layout::WriteMarkAt + 1] = static_cast<char>(c.mark[1]);
        { std::ofstream(work.path() / kTable, std::ios::binary | std::ios::trunc) << file; }
        {
            Database db(work.path());
            Table t(db, kTable, tags());
            t.open();
            EXPECT_NE(t.fileData()->damage(), "");
            try {
                addRow(t, 4, "Negyedik");
                ADD_FAILURE() << "appended over records past the count";
            } catch (const Error& e) {
                EXPECT_STREQ(e.name(), "DBIERR_HEADERCORRUPT");
            }
            t.cancel();
        }
        EXPECT_EQ(bytesOf(work.path() / kTable), file) << "nothing written";
    }
}

// A reader (a database opened read-only, as kelvaro-dbf opens a folder) finishes nothing a stopped
// save left (a mark, an appended record, a kept old copy): the files stay byte for byte, however
// far it reads.
TEST_F(CrashedSave, AReaderLeavesWhatAStoppedSaveLeftByteForByte) {
    auto filesOf = [](const fs::path& dir) {
        std::map<std::string, std::string> files;
        for (const auto& e : fs::directory_iterator(dir))
            if (e.is_regular_file()) files[e.path().filename().string()] = bytesOf(e.path());
        return files;
    };
    int pending = 0;
    for (const Save& save : saves()) {
        SCOPED_TRACE(save.what);
        for (int stopAt = 1;; ++stopAt) {
            SCOPED_TRACE("stopped after step " + std::to_string(stopAt));
            copyFolder(original.path(), work.path());
            if (!crashSaveAt(work.path(), save, stopAt)) break;
            const auto before = filesOf(work.path());
            const std::string& data = before.at(kTable);
            const auto* h = reinterpret_cast<const unsigned char*>(data.data());
            if (layout::writeMarked(h) ||
                data.size() > layout::le16(h + layout::HeaderLengthAt) +
                                  std::size_t(layout::le32(h + layout::RecordCountAt)) *
                                      layout::le16(h + layout::RecordLengthAt) +
                                  1)
                ++pending;
            {
                Database db(work.path(), /*readOnly=*/true);
                Table t(db, kTable, tags());
                t.open();
                t.setShowDeleted(true);
                std::size_t rows = 0;
                for (t.first(); !t.eof(); t.next()) {
                    (void)t.asString("TIP");
                    (void)t.memo("LEIRAS");
                    ++rows;
                }
                EXPECT_EQ(rows, t.recordCount());
            }
            EXPECT_TRUE(filesOf(work.path()) == before) << "the reader wrote";
        }
    }
    EXPECT_GE(pending, 6) << "stops that left a save to finish";
}

// A reader that reads the records to the file's end and skips the deleted ones (pgdbf does: it
// shows every whole record-length piece after the header whose flag is not '*') sees the rows as
// before or as after the save at every stop, never a kept old copy as one more row. And one that
// parses every record up to the end mark, deleted ones included (dbfread's load), reads each piece
// of a kept copy as a deleted record of sound values of the table's fields.
TEST_F(CrashedSave, AReaderToTheFilesEndSeesNoKeptCopy) {
    auto outputOf = [](const std::string& cmd) { // the command's status and what it printed
        FILE* out = ::popen(cmd.c_str(), "r");
        std::string text;
        char buf[4096];
        for (std::size_t n; out && (n = std::fread(buf, 1, sizeof buf, out)) > 0;)
            text.append(buf, n);
        return std::pair<int, std::string>(out ? ::pclose(out) : -1, text);
    };
    auto shownToTheEnd = [](const std::string& file) {
        const auto* h = reinterpret_cast<const unsigned char*>(file.data());
        const std::size_t headerLen = layout::le16(h + layout::HeaderLengthAt);
        const std::size_t recLen = layout::le16(h + layout::RecordLengthAt);
        std::size_t rows = 0;
        for (std::size_t at = headerLen; at + recLen <= file.size(); at += recLen)
            rows += file[at] != '*';
        return rows;
    };
    auto live = [](const std::vector<std::string>& rows) {
        return static_cast<std::size_t>(
            std::count_if(rows.begin(), rows.end(), [](const std::string& r) { return r[0] != '*'; }));
    };
    const bool pgdbf = fs::exists("/usr/bin/pgdbf");
    const bool dbfread = std::system("/usr/bin/python3 -c 'import dbfread' 2>/dev/null") == 0;
    // A folder of its own for the reader's script, so that runs of the suite side by side never
    // write over each other's; removed with it.
    const TempDir scripts("kelvaro-read-all");
    const fs::path script = scripts.path() / "read-all.py";
    std::ofstream(script) << "import sys, dbfread\n"
                             "t = dbfread.DBF(sys.argv[1], encoding='cp1250', char_decode_errors='strict',\n"
                             "                load=True)\n"
                             "print(len(t.records), len(t.deleted))\n";
    const std::vector<std::string> before = rowsIn(original.path());
    int kept = 0;
    for (const Save& save : saves()) {
        SCOPED_TRACE(save.what);
        copyFolder(original.path(), work.path());
        {
            Database db(work.path());
            Table t(db, kTable, tags());
            t.open();
            save.run(t);
        }
        const std::vector<std::string> after = rowsIn(work.path());
        for (int stopAt = 1;; ++stopAt) {
            SCOPED_TRACE("stopped after step " + std::to_string(stopAt));
            copyFolder(original.path(), work.path());
            if (!crashSaveAt(work.path(), save, stopAt)) break;
            const std::string file = bytesOf(work.path() / kTable);
            const bool keptHere = keptCopyIn(file);
            kept += keptHere;
            const std::size_t shown = shownToTheEnd(file);
            EXPECT_TRUE(shown == live(before) || shown == live(after)) << shown << " rows shown";
            if (pgdbf) { // the reader itself, where it is installed: one line a row
                const std::string cmd = "/usr/bin/pgdbf -C -D -T -m '" +
                                        (work.path() / "Hardver.dbt").string() + "' '" +
                                        (work.path() / kTable).string() + "' 2>/dev/null";
                const std::string text = outputOf(cmd).second;
                const std::size_t from = text.find("FROM STDIN\n"), to = text.rfind("\\.\n");
                ASSERT_NE(from, std::string::npos) << text;
                ASSERT_NE(to, std::string::npos) << text;
                EXPECT_EQ(static_cast<std::size_t>(std::count(text.begin() + from, text.begin() + to, '\n')) -
                              1,
                          shown)
                    << "pgdbf: " << text.substr(from);
            }
            if (dbfread && keptHere) {
                // The records and the deleted ones (record 4 and the copy's pieces) all parse.
                const std::string cmd = "/usr/bin/python3 '" + script.string() + "' '" +
                                        (work.path() / kTable).string() + "' 2>&1";
                const auto [status, text] = outputOf(cmd);
                EXPECT_EQ(status, 0) << "dbfread: " << text;
                EXPECT_EQ(text.substr(0, text.find(' ')), std::to_string(shown)) << "dbfread: " << text;
            }
        }
    }
    EXPECT_GT(kept, 3) << "stops with a kept copy on the disk";
}

// A kept old copy an earlier build left after a cut (the end mark, then the copy's content; or pieces
// each '*' and the next bytes of the content) is still read: a record torn by the cut gets its old
// image back, a record written whole stays.
TEST_F(CrashedSave, AKeptCopyAnEarlierBuildLeftIsStillRead) {
    const std::vector<std::string> before = rowsIn(original.path());
    const std::string start = bytesOf(original.path() / kTable);
    const auto* h0 = reinterpret_cast<const unsigned char*>(start.data());
    const std::size_t headerLen = layout::le16(h0 + layout::HeaderLengthAt);
    const std::size_t recLen = layout::le16(h0 + layout::RecordLengthAt);
    const std::size_t need = headerLen + 4 * recLen, second = headerLen + recLen;
    const std::string old = start.substr(second, recLen);
    std::string now = old;
    now.replace(1 + 11 + 35, 12, "NEW TYPE 123");       // TIP of row 2
    now.replace(1 + 11 + 35 + 200, 12, "NEW VALUE 12"); // its ERT, past the torn write's 60 bytes
    for (const bool inPieces : {false, true})
        for (const bool whole : {false, true}) {
            SCOPED_TRACE(std::string(inPieces ? "in pieces, " : "after the end mark, ") +
                         (whole ? "the record written whole" : "the record torn"));
            std::string file = start.substr(0, need);
            std::string kept(1, '\x1A');
            kept += "KvRecOld";
            char num[8];
            layout::putLe32(num, 2);
            kept.append(num, 4);
            layout::putLe32(num, static_cast<std::uint32_t>(recLen));
            kept.append(num, 4);
            layout::putLe64(num, tag_file::hashBytes(now));
            kept.append(num, 8);
            kept += old;
            layout::putLe64(num, tag_file::hashBytes(std::string_view(kept).substr(1)));
            kept.append(num, 8);
            if (inPieces) {
                const std::string content = kept.substr(1) + std::string(recLen - 2, '\0');
                kept.clear();
                for (std::size_t at = 0; at + recLen - 1 <= content.size(); at += recLen - 1)
                    kept += '*' + content.substr(at, recLen - 1);
                kept += '\x1A';
            }
            file += kept;
            file[layout::WriteMarkAt] = 'K';
            file[layout::WriteMarkAt + 1] = 'e';
            layout::putLe64(file.data() + layout::SavedHashAt, tag_file::hashBytes(now));
            file.replace(second, whole ? recLen : 60, now.substr(0, whole ? recLen : 60));
            copyFolder(original.path(), work.path());
            { std::ofstream(work.path() / kTable, std::ios::binary | std::ios::trunc) << file; }
            std::vector<std::string> expected = before;
            if (whole)
                expected[1] = " 2|Második|NEW TYPE 123" + tipOf(2).substr(12) + "|NEW VALUE 12" +
                              std::string(143, ',') + "|";
            expectOneOfAndWritable(work.path(), {expected}, nullptr);
        }
}

// A table cut short by another program while it is open: every operation either works on what the
// view holds or raises an engine error; a write refuses and writes nothing.
TEST(CutShortWhileOpen, EveryOperationGivesAnEngineErrorOrWorksAndNoWriteGoesThrough) {
    struct Op {
        const char* what;
        bool writes;
        std::function<void(Table&)> run;
    };
    const std::vector<Op> ops = {
        {"move", false, [](Table& t) { t.first(), t.next(), t.last(); }},
        {"count", false, [](Table& t) { (void)t.recordCount(); }},
        {"find", false, [](Table& t) { (void)t.findKey(5.0); }},
        {"edit", true,
         [](Table& t) {
             t.edit();
             t.setString("MEGNEV", "Átírt");
             t.post();
         }},
        {"append", true, [](Table& t) { addRow(t, 99, "Új"); }},
    };
    struct Size {
        const char* what;
        bool empty;
        std::function<std::uintmax_t(std::uintmax_t headerLen, std::uintmax_t recLen, std::uintmax_t size)>
            cut;
    };
    const std::vector<Size> sizes = {
        {"0 bytes", true, [](auto, auto, auto) { return std::uintmax_t(0); }},
        {"header only", false, [](auto headerLen, auto, auto) { return headerLen; }},
        {"one record short", false, [](auto, auto recLen, auto size) { return size - recLen; }},
    };
    for (const Size& size : sizes)
        for (const Op& op : ops) {
            SCOPED_TRACE(std::string(size.what) + ", " + op.what);
            TempDir dir;
            Database db(dir.path());
            db.createTable(kTable, fields());
            Table t(db, kTable, tags());
            t.open();
            for (int i = 1; i <= 5; ++i)
                addRow(t, i, "Sor " + std::to_string(i));
            t.setIndexName("SORSZ");
            t.first();
            const fs::path path = dir.path() / kTable;
            const std::string file = bytesOf(path);
            const auto* h = reinterpret_cast<const unsigned char*>(file.data());
            const std::uintmax_t cut = size.cut(layout::le16(h + layout::HeaderLengthAt),
                                                layout::le16(h + layout::RecordLengthAt), file.size() - 1);
            ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(cut)), 0);
            bool refused = false;
            try {
                op.run(t);
            } catch (const Error&) {
                refused = true;
            }
            if (op.writes) {
                EXPECT_TRUE(refused) << "a write went through a view the file no longer matches";
                EXPECT_EQ(fs::file_size(path), cut) << "something was written";
            }
            if (size.empty && !op.writes) {
                EXPECT_TRUE(refused) << "the file is empty";
            }
            try {
                t.cancel();
            } catch (const Error&) {
            }
        }
}

} // namespace
