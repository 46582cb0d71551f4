// Records read on demand: a table far larger than the record cache reads every record right in every
// order, through writes outside and inside units of work (more records in one unit than the cache
// holds), a rollback, and another copy of the program changing and appending records meanwhile.
// The reference is the same file read by a cursor of a folder opened afresh with a cache larger than
// the file.
#include "dbase/database.h"
#include "dbase/error.h"
#include "dbase/table.h"
#include "dbase/table_file.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

using namespace dbase;

namespace {

using testsupport::TempDir;

std::vector<FieldDef> fields() {
    return {{"KOD", 'N', 6, 0}, {"NEV", 'C', 12, 0}, {"CSOP", 'C', 4, 0}, {"MEGJ", 'M', 10, 0}};
}

std::vector<IndexDef> tags() {
    return {{"KOD", {"KOD"}}, {"NEV", {"NEV"}}, {"CSOPNEV", {"CSOP", "NEV"}}};
}

const char* const kNames[] = {"alma", "Álmos", "ökör", "őz", "Ózd", "ütő", "űr", "zebra", "csiga", ""};

std::string nameOf(std::uint32_t i) {
    return std::string(kNames[i % std::size(kNames)]) + std::to_string(i % 37);
}

// What a cursor shows in its order: record number and every field, deleted records included.
std::vector<std::string> shown(Table& t) {
    t.setShowDeleted(true);
    std::vector<std::string> out;
    for (t.first(); !t.eof(); t.next())
        out.push_back(std::to_string(t.recNo()) + (t.isDeleted() ? "*" : " ") +
                      std::to_string(t.asInt("KOD")) + "|" + t.asString("NEV") + "|" + t.asString("CSOP") +
                      "|" + t.asString("MEGJ"));
    return out;
}

// The cache's size for one test, and back to what it was after it (failed or not).
class CacheSize {
public:
    CacheSize(std::size_t bytes, std::size_t block) { TableFile::setCacheBytes(bytes, block); }
    ~CacheSize() { TableFile::setCacheBytes(bytes_, block_); }

private:
    std::size_t bytes_ = TableFile::cacheBytes(), block_ = TableFile::blockBytes();
};

struct CacheCase {
    const char* name;
    std::size_t cacheBytes, blockBytes;
};

class RecordCache : public ::testing::TestWithParam<std::pair<CacheCase, const char*>> {
protected:
    CacheSize size_{GetParam().first.cacheBytes, GetParam().first.blockBytes};
};

std::vector<std::string> reference(const TempDir& dir, const std::string& order) {
    const CacheSize whole(std::size_t(64) << 20, std::size_t(64) << 10);
    Database fresh(dir.path());
    Table t(fresh, "TETEL.DBF", tags());
    t.setIndexName(order);
    t.open();
    return shown(t);
}

TEST_P(RecordCache, EveryRecordRightInEveryOrder) {
    const std::string order = GetParam().second;
    TempDir dir;
    Database db(dir.path());
    db.createTable("Tetel.dbf", fields());
    Database other(dir.path()); // another copy of the program on the same folder
    Table w(db, "TETEL.DBF", tags());
    w.open();
    for (std::uint32_t i = 0; i < 300; ++i) {
        w.insert();
        w.setInt("KOD", (i * 7919) % 211);
        w.setString("NEV", nameOf(i));
        w.setString("CSOP", i % 3 ? "B" : "a");
        if (i % 5 == 0) w.setMemo("MEGJ", "megjegyzés " + std::to_string(i));
        w.post();
    }
    Table reader(db, "TETEL.DBF", tags());
    reader.setIndexName(order);
    reader.open();
    ASSERT_EQ(shown(reader), reference(dir, order)) << "after appends";

    {
        // More records in one unit than the cache holds, read back inside the unit.
        UnitOfWork unit(db);
        for (std::uint32_t i = 300; i < 700; ++i) {
            w.insert();
            w.setInt("KOD", (i * 31) % 97);
            w.setString("NEV", nameOf(i));
            w.post();
            if (i % 50 == 0) {
                w.gotoRecNo(1 + i / 3);
                w.edit();
                w.setString("NEV", "módosítva" + std::to_string(i));
                w.post();
            }
        }
        const std::vector<std::string> inside = shown(reader);
        EXPECT_EQ(inside.size(), 700u);
        EXPECT_NE(
            std::find_if(inside.begin(), inside.end(),
                         [](const std::string& s) { return s.find("|módosítva600|") != std::string::npos; }),
            inside.end());
        unit.commit();
    }
    ASSERT_EQ(shown(reader), reference(dir, order)) << "after a large unit";

    const std::vector<std::string> beforeRollback = shown(reader);
    {
        UnitOfWork unit(db); // rolled back: nothing of it stays, in the file or in memory
        for (std::uint32_t i = 0; i < 200; ++i) {
            w.gotoRecNo(1 + (i * 13) % 700);
            w.edit();
            w.setString("NEV", "visszavonva");
            w.post();
        }
        w.gotoRecNo(5);
        w.remove();
    }
    ASSERT_EQ(shown(reader), beforeRollback) << "after a rollback";

    {
        Table theirs(other, "TETEL.DBF", tags());
        theirs.open();
        for (std::uint32_t r = 1; r <= 700; r += 9) {
            theirs.gotoRecNo(r);
            theirs.edit();
            theirs.setString("NEV", "másik" + std::to_string(r % 23));
            theirs.setInt("KOD", r % 17);
            theirs.post();
        }
        for (int i = 0; i < 30; ++i) {
            theirs.insert();
            theirs.setInt("KOD", i);
            theirs.setString("NEV", nameOf(1000 + i));
            theirs.post();
        }
        theirs.gotoRecNo(8);
        theirs.remove();
    }
    ASSERT_EQ(shown(reader), reference(dir, order)) << "after another copy's writes";

    w.gotoRecNo(2);
    w.remove();
    reader.close(); // a pack needs the only cursor
    w.pack();
    reader.open();
    ASSERT_EQ(shown(reader), reference(dir, order)) << "after a pack";
}

const CacheCase kCaches[] = {
    {"OneRecordBlocks", 0, 1},   // 16 blocks of one record
    {"SmallBlocks", 1000, 100},  // 16 blocks of a few records
    {"ReadingAhead", 4000, 100}, // 40 blocks: a pass reads several blocks at once, evicting others
    {"LargerThanTheTable", std::size_t(64) << 20, 65536}, // everything cached after the first read
};
const char* const kOrders[] = {"", "KOD", "NEV", "CSOPNEV"};

std::vector<std::pair<CacheCase, const char*>> cases() {
    std::vector<std::pair<CacheCase, const char*>> out;
    for (const CacheCase& c : kCaches)
        for (const char* o : kOrders)
            out.emplace_back(c, o);
    return out;
}

INSTANTIATE_TEST_SUITE_P(CacheSizesAndOrders, RecordCache, ::testing::ValuesIn(cases()),
                         [](const auto& info) {
                             return std::string(info.param.first.name) + "_" +
                                    (*info.param.second ? info.param.second : "RecordOrder");
                         });

TEST(RecordCacheBounds, ATableLargerThanTheCacheKeepsOnlyTheCacheInMemory) {
    const CacheSize tiny(0, 1);
    TempDir dir;
    Database db(dir.path());
    db.createTable("Tetel.dbf", fields());
    Table t(db, "TETEL.DBF", tags());
    t.setIndexName("NEV");
    t.open();
    for (std::uint32_t i = 0; i < 200; ++i) {
        t.insert();
        t.setString("NEV", nameOf(i));
        t.post();
    }
    std::size_t seen = 0;
    for (t.first(); !t.eof(); t.next())
        ++seen;
    EXPECT_EQ(seen, 200u);
    EXPECT_LE(t.fileData()->cachedBlocks(), 16u);
}

TEST(RecordCacheBounds, AFileCutShortUnderAnOpenViewIsAnEngineError) {
    const CacheSize tiny(0, 1);
    TempDir dir;
    {
        Database db(dir.path());
        db.createTable("Tetel.dbf", fields());
        Table t(db, "TETEL.DBF", tags());
        t.open();
        for (std::uint32_t i = 0; i < 100; ++i) {
            t.insert();
            t.setInt("KOD", i);
            t.post();
        }
    }
    Database db(dir.path());
    Table t(db, "TETEL.DBF", tags());
    t.open();
    const auto path = dir.path() / "Tetel.dbf";
    std::filesystem::resize_file(path, std::filesystem::file_size(path) / 2); // header left as it was
    try {
        for (t.first(); !t.eof(); t.next())
            (void)t.asInt("KOD");
        ADD_FAILURE() << "read records the file no longer holds";
    } catch (const Error& e) {
        EXPECT_EQ(e.code(), ErrorCode::ReadErr);
    }
}

// A long scan reads the next piece of the file on a thread of its own while the caller works through
// the one before: every record comes once, in order, as the cursor reads it, blocks written in an
// open unit of work from memory; an error of the read or of the caller ends it without a hang.
TEST(RecordScan, ALongScanReadsAheadAndGivesEveryRecordInOrder) {
    TempDir dir;
    Database db(dir.path());
    db.createTable("Nagy.dbf", {{"KOD", 'N', 8, 0}, {"SZOV", 'C', 240, 0}});
    Table t(db, "NAGY.DBF");
    t.open();
    const std::uint32_t n = 30000; // about 7 MB: seven pieces of a megabyte
    {
        UnitOfWork work(db);
        for (std::uint32_t i = 1; i <= n; ++i) {
            t.insert();
            t.setInt("KOD", i);
            t.setString("SZOV", "sor " + std::to_string(i * 7919 % 100003));
            t.post();
        }
        work.commit();
    }
    TableFile& file = *t.fileData();
    const std::size_t len = std::size_t(file.schema().recordLength);
    auto expectAsTheCursor = [&](std::uint32_t first, std::uint32_t last, const char* what) {
        SCOPED_TRACE(what);
        std::uint32_t next = first, wrong = 0;
        file.scan(first, last, [&](std::uint32_t r, const char* rec) {
            if (r != next++ || std::string_view(rec, len) != std::string_view(file.record(r), len)) ++wrong;
        });
        EXPECT_EQ(next, last + 1);
        EXPECT_EQ(wrong, 0u);
    };
    expectAsTheCursor(1, n, "the whole file");
    expectAsTheCursor(4321, 26789, "a range starting and ending inside pieces");

    // Edits of an open unit stay in memory until it commits: the scan shows them.
    {
        UnitOfWork work(db);
        for (std::uint32_t r : {2u, 15000u, 29999u}) {
            t.gotoRecNo(r);
            t.edit();
            t.setString("SZOV", "a unit's edit " + std::to_string(r));
            t.post();
        }
        std::uint32_t edited = 0;
        file.scan(1, n, [&](std::uint32_t, const char* rec) {
            edited += std::string_view(rec + 9, 14) == "a unit's edit ";
        });
        EXPECT_EQ(edited, 3u);
        expectAsTheCursor(1, n, "inside the unit");
        // the unit rolls back as it goes out of scope uncommitted
    }

    // The caller's error ends the scan at once, the reader stopped with it.
    std::uint32_t calls = 0;
    EXPECT_THROW(file.scan(1, n,
                           [&](std::uint32_t r, const char*) {
                               ++calls;
                               if (r == 12345) throw std::runtime_error("the caller gives up");
                           }),
                 std::runtime_error);
    EXPECT_EQ(calls, 12345u);

    // A file cut short under the view: the reader's error reaches the caller.
    std::filesystem::resize_file(dir.path() / "Nagy.dbf",
                                 std::filesystem::file_size(dir.path() / "Nagy.dbf") / 2);
    try {
        file.scan(1, n, [](std::uint32_t, const char*) {});
        ADD_FAILURE() << "scanned records the file no longer holds";
    } catch (const Error& e) {
        EXPECT_EQ(e.code(), ErrorCode::ReadErr);
    }
}

// A scan made as its thread ends, after the thread's own objects are gone (a table a static object
// holds saves its tags at the program's exit, and the hash of its records scans them), reads into
// buffers of its own: every record right, no buffer used after it was freed.
TEST(RecordScan, AScanAsItsThreadEndsReadsEveryRecord) {
    TempDir dir;
    Database db(dir.path());
    db.createTable("Nagy.dbf", {{"KOD", 'N', 8, 0}, {"SZOV", 'C', 240, 0}});
    Table t(db, "NAGY.DBF");
    t.open();
    const std::uint32_t n = 12000; // about 3 MB: a scan of three pieces and one read ahead
    {
        UnitOfWork work(db);
        for (std::uint32_t i = 1; i <= n; ++i) {
            t.insert();
            t.setInt("KOD", i);
            t.setString("SZOV", "sor " + std::to_string(i));
            t.post();
        }
        work.commit();
    }
    TableFile& file = *t.fileData();
    const std::size_t len = std::size_t(file.schema().recordLength);
    std::vector<std::uint32_t> wrong;
    auto scanAll = [&](std::uint32_t last) {
        std::uint32_t next = 1, bad = 0;
        file.scan(1, last, [&](std::uint32_t r, const char* rec) {
            if (r != next++ || std::string_view(rec, len) != std::string_view(file.record(r), len)) ++bad;
        });
        wrong.push_back(bad + (next == last + 1 ? 0 : 1));
    };
    std::thread([&] {
        struct AtEnd {
            std::function<void()> run;
            ~AtEnd() {
                if (run) run();
            }
        };
        thread_local AtEnd atEnd; // made before the scan's buffers, so gone after them
        atEnd.run = [&] {
            scanAll(n);    // read ahead
            scanAll(1000); // one piece
        };
        scanAll(n);
        scanAll(1000);
    }).join();
    EXPECT_EQ(wrong, (std::vector<std::uint32_t>{0, 0, 0, 0}));
}

// Whether a cursor shows any record is found from its first visible record, without a count; the
// answer must still be the count's.
TEST(TableEmpty, AgreesWithTheCount) {
    struct Case {
        const char* what;
        int records;
        bool deleteAllButLast;
        const char* filter;
        bool showDeleted;
    };
    const Case cases[] = {
        {"no records", 0, false, "", false},
        {"every record but the last deleted", 50, true, "", false},
        {"every record deleted, deleted shown", 1, true, "", true},
        {"a filter only the last matches", 50, false, "KOD=49", false},
        {"a filter nothing matches", 50, false, "KOD=500", false},
        {"deleted records and a filter only a deleted one matches", 50, true, "KOD=10", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        Database db(dir.path());
        db.createTable("Tetel.dbf", fields());
        Table t(db, "TETEL.DBF", tags());
        t.setIndexName("KOD");
        t.open();
        for (int i = 0; i < c.records; ++i) {
            t.insert();
            t.setInt("KOD", i);
            t.post();
        }
        if (c.deleteAllButLast) {
            t.setShowDeleted(true);
            for (int r = 1; r < c.records || (c.records == 1 && r == 1); ++r) {
                t.gotoRecNo(static_cast<std::uint32_t>(r));
                t.remove();
            }
            t.setShowDeleted(false);
        }
        t.setShowDeleted(c.showDeleted);
        if (*c.filter) {
            t.setFilter(c.filter);
            t.setFiltered(true);
        }
        Table counter(db, "TETEL.DBF", tags()); // a cursor of its own: no count is cached for `t`
        counter.setIndexName("KOD");
        counter.setShowDeleted(c.showDeleted);
        if (*c.filter) {
            counter.setFilter(c.filter);
            counter.setFiltered(true);
        }
        counter.open();
        const bool empty = t.isEmpty();
        EXPECT_EQ(empty, counter.recordCount() == 0);
    }
}

} // namespace
