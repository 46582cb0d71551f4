// Tags kept between runs in index files of our own: a saved tag is taken at the next open only while
// the table is the file it was saved from; a stale or damaged index file (another stamp, cut short,
// garbage, a changed byte, another tag's file) is never believed: the tag is built from the records,
// orders right, and is saved again.
#include "dbase/database.h"
#include "dbase/file_reads.h"
#include "dbase/table.h"
#include "dbase/table_file.h"
#include "dbase/tag_file.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace dbase;

namespace {

using testsupport::TempDir;

// The test table's layout: KOD N(8), NEV C(20).
constexpr std::uint64_t kHeaderLen = 32 + 2 * 32 + 1, kRecLen = 1 + 8 + 20;

const char* const kNames[] = {"alma", "Álmos", "ökör", "öt",    "őz",    "Ózd",
                              "ugar", "ütő",   "űr",   "zebra", "Zsolt", "cukor"};

std::vector<IndexDef> tags() {
    return {{"NEV", {"NEV"}}, {"KOD", {"KOD"}}};
}

std::unique_ptr<Database> folder(const fs::path& dir, bool keep = true) {
    auto db = std::make_unique<Database>(dir);
    db->setSyncWrites(false);
    db->setKeepTags(keep, 0);
    return db;
}

// Record numbers in the cursor's order, deleted records included.
std::vector<std::uint32_t> orderOf(Table& t) {
    t.setShowDeleted(true);
    std::vector<std::uint32_t> order;
    for (t.first(); !t.eof(); t.next())
        order.push_back(t.recNo());
    return order;
}

// Record numbers in the tag's order, deleted records included, and whether the tag came from its file.
struct Seen {
    std::vector<std::uint32_t> order;
    bool fromFile = false;
};

Seen reopen(const fs::path& dir, const char* tag, bool keep = true) {
    auto db = folder(dir, keep);
    Table t(*db, "CIKK.DBF", tags());
    t.setIndexName(tag);
    t.open();
    Seen s;
    s.fromFile = t.fileData()->findTag(tag)->kept.saved();
    s.order = orderOf(t);
    return s;
}

// Writes into the table as another program would: in place, the change counter left alone and
// the modification time put back (`keepTimes`) or moved on as the write left it.
void writeAsAnotherProgram(const fs::path& table, std::uint64_t offset, const std::string& bytes, bool appended,
                           bool keepTimes = true) {
    struct stat before {};
    ASSERT_EQ(stat(table.c_str(), &before), 0);
    const int fd = ::open(table.c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset)), static_cast<ssize_t>(bytes.size()));
    if (appended) {
        unsigned char count[4];
        ASSERT_EQ(pread(fd, count, 4, 4), 4);
        std::uint32_t n = count[0] | (count[1] << 8) | (count[2] << 16) | (std::uint32_t(count[3]) << 24);
        ++n;
        for (int i = 0; i < 4; ++i)
            count[i] = static_cast<unsigned char>(n >> (8 * i));
        ASSERT_EQ(pwrite(fd, count, 4, 4), 4);
    }
    const timespec times[2] = {before.st_atim, before.st_mtim};
    if (keepTimes) futimens(fd, times);
    ::close(fd);
}

void copyFolder(const fs::path& from, const fs::path& to) {
    for (const auto& e : fs::recursive_directory_iterator(from)) {
        const fs::path there = to / fs::relative(e.path(), from);
        if (e.is_directory())
            fs::create_directories(there);
        else
            fs::copy_file(e.path(), there);
    }
}

// The fixture's folder copied (its table another file: inode, times), with the table's and its NEV
// tag's paths there.
struct CopiedFolder {
    explicit CopiedFolder(const fs::path& from) { copyFolder(from, dir.path()); }
    const fs::path& path() const { return dir.path(); }
    TempDir dir;
    const fs::path table = dir.path() / "Cikk.dbf";
    const fs::path index = tag_file::pathFor(table, "NEV");
};

std::string bytesOf(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::uint64_t le(const std::string& b, std::size_t at, int n) {
    std::uint64_t v = 0;
    for (int i = 0; i < n; ++i)
        v |= std::uint64_t(static_cast<unsigned char>(b[at + i])) << (8 * i);
    return v;
}

// Where an index file's stamp starts: past its mark and its key layout.
std::size_t stampAt(const std::string& index) {
    return 12 + static_cast<std::size_t>(le(index, 8, 4));
}

// Whether the index file keeps its records' hash (the byte after the stamp's 56).
bool keptWithHash(const fs::path& index) {
    const std::string b = bytesOf(index);
    return b.at(stampAt(b) + 56) != 0;
}

// The index file made to name the table's times as they are now, its own hash made again: what a
// file system whose times are whole seconds shows when another program changed the table in the
// tick the tag was saved in.
void nameTimesOf(const fs::path& table, const fs::path& index) {
    struct stat st {};
    ASSERT_EQ(stat(table.c_str(), &st), 0);
    std::string b = bytesOf(index);
    const std::int64_t times[4] = {st.st_mtim.tv_sec, st.st_mtim.tv_nsec, st.st_ctim.tv_sec, st.st_ctim.tv_nsec};
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 8; ++k)
            b[stampAt(b) + 16 + 8 * i + k] = static_cast<char>(static_cast<std::uint64_t>(times[i]) >> (8 * k));
    const std::uint64_t h = tag_file::hashBytes(std::string_view(b).substr(0, b.size() - 8));
    for (int k = 0; k < 8; ++k)
        b[b.size() - 8 + k] = static_cast<char>(h >> (8 * k));
    std::ofstream(index, std::ios::binary | std::ios::trunc) << b;
}

// The tags' clock a minute on while it lives: every table's times are old enough that a change
// made now must move them.
struct ClockMovedOn {
    ClockMovedOn() {
        tag_file::clock_hooks::now = [] { return static_cast<std::int64_t>(std::time(nullptr)) + 60; };
    }
    ~ClockMovedOn() { tag_file::clock_hooks::now = nullptr; }
};

// The tags' clock as a test sets it: `seconds`, moved on ten seconds once the folder's files have
// given more than `movesOnAfter` bytes more than they had when it was set (a cold read that outlasts
// the tick it began in).
struct TagClock {
    TagClock() {
        tag_file::clock_hooks::now = [] { return seconds + (file_reads::bytes() > movesAt ? 10 : 0); };
    }
    ~TagClock() {
        tag_file::clock_hooks::now = nullptr;
        movesAt = UINT64_MAX;
    }
    TagClock(const TagClock&) = delete;
    TagClock& operator=(const TagClock&) = delete;
    void set(std::int64_t at, std::uint64_t movesOnAfter = UINT64_MAX) {
        seconds = at;
        movesAt = movesOnAfter == UINT64_MAX ? UINT64_MAX : file_reads::bytes() + movesOnAfter;
    }
    static inline std::int64_t seconds = 0;
    static inline std::uint64_t movesAt = UINT64_MAX;
};

// The latest of the table's times, in seconds.
std::int64_t lastChangeOf(const fs::path& table) {
    struct stat st {};
    EXPECT_EQ(stat(table.c_str(), &st), 0);
    return std::max<std::int64_t>(st.st_mtim.tv_sec, st.st_ctim.tv_sec);
}

// A tag not to be believed: built from the records, ordering as they do; saved again and taken the
// next time. The order.
std::vector<std::uint32_t> rebuiltThenTaken(const fs::path& dir) {
    const Seen after = reopen(dir, "NEV");
    EXPECT_FALSE(after.fromFile);
    EXPECT_EQ(after.order, reopen(dir, "NEV", false).order);
    const Seen next = reopen(dir, "NEV");
    EXPECT_TRUE(next.fromFile);
    EXPECT_EQ(next.order, after.order);
    return after.order;
}

class KeptTags : public ::testing::Test {
protected:
    void SetUp() override {
        auto db = folder(dir.path());
        db->createTable("Cikk.dbf", {{"KOD", 'N', 8, 0}, {"NEV", 'C', 20, 0}});
        Table t(*db, "CIKK.DBF", tags());
        t.setIndexName("NEV");
        t.open();
        UnitOfWork unit(*db);
        for (int i = 0; i < 300; ++i) {
            t.insert();
            t.setInt("KOD", (i * 37) % 101);
            t.setString("NEV", kNames[(i * 7) % std::size(kNames)]);
            t.post();
        }
        unit.commit();
        t.first();
        t.remove(); // a deleted record keeps its place in every order
    }
    fs::path table() const { return dir.path() / "Cikk.dbf"; }
    fs::path indexFile(const char* tag) const { return tag_file::pathFor(table(), tag); }
    // The order as a tag built from the records gives it.
    std::vector<std::uint32_t> built(const char* tag) const { return reopen(dir.path(), tag, false).order; }
    TempDir dir;
};

TEST_F(KeptTags, ASavedTagIsTakenAtTheNextOpenAndTheTableClaimsNoIndex) {
    ASSERT_TRUE(fs::exists(indexFile("NEV")));
    EXPECT_FALSE(fs::exists(indexFile("KOD"))) << "a tag never built is not saved";
    const Seen again = reopen(dir.path(), "NEV");
    EXPECT_TRUE(again.fromFile);
    EXPECT_EQ(again.order, built("NEV"));
    EXPECT_EQ(again.order.size(), 300u);
    // Other programs are told of no index of theirs.
    std::ifstream in(table(), std::ios::binary);
    char header[32];
    in.read(header, 32);
    EXPECT_EQ(header[28], 0);
}

TEST_F(KeptTags, SmallTablesAndAFolderThatKeepsNoTagsWriteNoIndexFiles) {
    fs::remove_all(dir.path() / tag_file::kFolder);
    {
        Database db(dir.path()); // tables under the default size are built faster than read
        Table t(db, "CIKK.DBF", tags());
        t.setIndexName("KOD");
        t.open();
    }
    reopen(dir.path(), "KOD", false);
    EXPECT_FALSE(fs::exists(dir.path() / tag_file::kFolder));
}

TEST_F(KeptTags, AStaleOrDamagedIndexFileIsRebuiltAndTheOrderIsRight) {
    struct Case {
        const char* what;
        std::function<void(const fs::path& table, const fs::path& index)> spoil;
    };
    auto rewrite = [](const fs::path& p, const std::function<void(std::string&)>& change) {
        std::string bytes;
        {
            std::ifstream in(p, std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), {});
        }
        change(bytes);
        std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
    };
    const Case cases[] = {
        {"table touched (another modification time)",
         [](const fs::path& table, const fs::path&) {
             const timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
             utimensat(AT_FDCWD, table.c_str(), times, 0);
         }},
        {"record changed in place by another program, times put back",
         [](const fs::path& table, const fs::path&) {
             writeAsAnotherProgram(table, kHeaderLen + 5 * kRecLen + 9, "aaaaaaaaaaaaaaaaaaaa", false);
         }},
        {"record appended by another program, times put back",
         [](const fs::path& table, const fs::path&) {
             writeAsAnotherProgram(table, kHeaderLen + 300 * kRecLen,
                          std::string(" ") + "      42" + "Aba                 " + "\x1A", true);
         }},
        {"index file cut short",
         [&](const fs::path&, const fs::path& index) {
             rewrite(index, [](std::string& b) { b.resize(b.size() / 2); });
         }},
        {"index file empty",
         [&](const fs::path&, const fs::path& index) { rewrite(index, [](std::string& b) { b.clear(); }); }},
        {"index file of garbage",
         [&](const fs::path&, const fs::path& index) {
             rewrite(index, [](std::string& b) {
                 for (std::size_t i = 0; i < b.size(); ++i)
                     b[i] = static_cast<char>((i * 131 + 7) & 0xFF);
             });
         }},
        {"one byte of the order changed",
         [&](const fs::path&, const fs::path& index) {
             rewrite(index, [](std::string& b) { b[b.size() - 20] ^= 0x01; });
         }},
        {"another tag's file in its place",
         [&](const fs::path& table, const fs::path& index) {
             reopen(table.parent_path(), "KOD"); // builds and saves KOD
             fs::copy_file(tag_file::pathFor(table, "KOD"), index, fs::copy_options::overwrite_existing);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CopiedFolder copy(dir.path());
        const fs::path& table = copy.table;
        const fs::path& index = copy.index;
        // A copied table is another file (inode, times): its tag is built and saved once first.
        EXPECT_FALSE(reopen(copy.path(), "NEV").fromFile);
        ASSERT_TRUE(reopen(copy.path(), "NEV").fromFile);
        c.spoil(table, index);

        rebuiltThenTaken(copy.path());
    }
}

TEST_F(KeptTags, WritesOfARunAreInTheTagSavedAtItsEnd) {
    {
        auto db = folder(dir.path());
        Table t(*db, "CIKK.DBF", tags());
        t.setIndexName("NEV");
        t.open();
        ASSERT_TRUE(t.fileData()->findTag("NEV")->kept.saved());
        ASSERT_TRUE(t.gotoRecNo(10));
        t.edit();
        t.setString("NEV", "Aba");
        t.post();
        t.insert();
        t.setString("NEV", "aaa");
        t.post();
    }
    const Seen again = reopen(dir.path(), "NEV");
    EXPECT_TRUE(again.fromFile);
    EXPECT_EQ(again.order, built("NEV"));
    ASSERT_GE(again.order.size(), 2u);
    EXPECT_EQ(again.order[0], 301u); // "aaa"
    EXPECT_EQ(again.order[1], 10u);  // "Aba"
}

TEST_F(KeptTags, AHashCheckedOnceIsDroppedOnlyWhereALaterChangeMustMoveTheTimes) {
    ASSERT_TRUE(keptWithHash(indexFile("NEV"))) << "saved right after its writes";
    // Checked while the times are recent: a change made now could leave them as they are.
    EXPECT_EQ(reopen(dir.path(), "NEV").order, built("NEV"));
    EXPECT_TRUE(keptWithHash(indexFile("NEV")));
    {
        ClockMovedOn later;
        EXPECT_EQ(reopen(dir.path(), "NEV").order, built("NEV"));
    }
    EXPECT_FALSE(keptWithHash(indexFile("NEV"))) << "saved again without the hash after one checked open";
    const Seen next = reopen(dir.path(), "NEV");
    EXPECT_TRUE(next.fromFile);
    EXPECT_EQ(next.order, built("NEV"));
    EXPECT_FALSE(keptWithHash(indexFile("NEV")));
}

TEST_F(KeptTags, ATableChangedBehindTheProgramsBackInTheTickOfTheSaveIsNeverBelieved) {
    writeAsAnotherProgram(table(), kHeaderLen + 5 * kRecLen + 9, "aaaaaaaaaaaaaaaaaaaa", false);
    nameTimesOf(table(), indexFile("NEV"));
    ClockMovedOn later; // the times old by now: still the hash decides
    EXPECT_EQ(rebuiltThenTaken(dir.path()).front(), 6u); // "aaa…" first
    EXPECT_FALSE(keptWithHash(indexFile("NEV"))) << "saved again from the records, without the hash";
}

// A tag saved while a change could still leave the table's times as they are keeps its records'
// hash, so that another program's change in that tick is found at the next open: after this copy's
// own write, after a catch-up that compared every record with another copy's change in place, and
// where the read that took the tag from its index file or caught up began in that tick, however long
// it took (whether the times are young is told by the clock before the read).
TEST_F(KeptTags, ATagSavedInTheTickOfTheTablesTimesKeepsItsRecordsHash) {
    enum class Then { Nothing, OwnWrite, CatchUp };
    const struct {
        const char* what;
        Then then;
        bool cold; // the read that took the tag (Nothing) or caught up began in the tick and outlasted it
    } cases[] = {
        {"a write of its own, the tag taken where the times were old", Then::OwnWrite, false},
        {"a catch-up that compared every record, the tag taken where the times were old", Then::CatchUp, false},
        {"taken from its index file by a read that began in the tick and outlasted it", Then::Nothing, true},
        {"a catch-up that began in the tick and outlasted it", Then::CatchUp, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const CopiedFolder copy(dir.path());
        reopen(copy.path(), "NEV"); // a copied table is another file: built, saved with the hash
        // Where the read is cold, the tags' clock moves past the tick once a record or two are read.
        const std::uint64_t movesOn = c.cold ? 2 * kRecLen : UINT64_MAX;
        {
            TagClock clock;
            clock.set(lastChangeOf(copy.table) + (c.then == Then::Nothing ? 0 : 60));
            auto db = folder(copy.path());
            Table t(*db, "CIKK.DBF", tags());
            t.setIndexName("NEV");
            t.open();
            if (c.then == Then::Nothing) clock.set(lastChangeOf(copy.table), movesOn);
            t.first(); // the order's first use
            if (c.then == Then::OwnWrite) {
                clock.set(std::time(nullptr)); // the write's times are young
                ASSERT_TRUE(t.gotoRecNo(20));
                t.edit();
                t.setString("NEV", "Aba");
                t.post();
            } else if (c.then == Then::CatchUp) {
                {
                    auto other = folder(copy.path());
                    Table o(*other, "CIKK.DBF", tags());
                    o.setIndexName("NEV");
                    o.open();
                    ASSERT_TRUE(o.gotoRecNo(7));
                    o.edit();
                    o.setString("NEV", "Aaa");
                    o.post();
                }
                clock.set(lastChangeOf(copy.table), movesOn);
                orderOf(t); // caught up, every record compared
                ASSERT_TRUE(t.findKey("Aaa"));
                ASSERT_EQ(t.recNo(), 7u);
            }
        }
        EXPECT_TRUE(keptWithHash(copy.index)) << "saved without its records' hash";
        // Another program's change in the tick the tag was saved in: the times as the index file names them.
        writeAsAnotherProgram(copy.table, kHeaderLen + 5 * kRecLen + 9, "aaaaaaaaaaaaaaaaaaaa", false);
        nameTimesOf(copy.table, copy.index);
        ClockMovedOn later;
        rebuiltThenTaken(copy.path());
    }
}

TEST_F(KeptTags, AnOpenReadsNoTagUntilItsOrderIsUsed) {
    auto db = folder(dir.path());
    Table t(*db, "CIKK.DBF", tags());
    t.setIndexName("NEV");
    int scrolled = 0;
    t.afterScroll = [&](Table&) { ++scrolled; };
    const std::uint64_t before = file_reads::bytes();
    t.open();
    EXPECT_LT(file_reads::bytes() - before, 1024u) << "the header alone: no tag, no record";
    EXPECT_EQ(t.fileData()->takenTags(), 0u);
    EXPECT_EQ(scrolled, 1);

    const std::vector<std::uint32_t> order = built("NEV");
    EXPECT_EQ(t.recNo(), order[1]); // the first record (order[0]) is deleted
    EXPECT_GE(file_reads::bytes() - before, fs::file_size(indexFile("NEV")));
    ASSERT_EQ(t.fileData()->takenTags(), 1u);
    EXPECT_TRUE(t.fileData()->findTag("NEV")->kept.saved()) << "taken from its index file";
}

// A tag first read after another copy or program changed the table orders the table as it is then.
TEST_F(KeptTags, ATagReadLaterNamesTheTableAsItIsThen) {
    struct Case {
        const char* what;
        std::function<void(const fs::path& folder)> change;
        bool fromFile; // the index file the other copy kept is taken
    };
    auto anotherCopy = [](const fs::path& where, const std::function<void(Table&)>& write) {
        auto db = folder(where);
        Table o(*db, "CIKK.DBF", tags());
        o.setIndexName("NEV");
        o.open();
        write(o);
    };
    const Case cases[] = {
        {"another copy changed a record in place",
         [&](const fs::path& folder) {
             anotherCopy(folder, [](Table& o) {
                 ASSERT_TRUE(o.gotoRecNo(7));
                 o.edit();
                 o.setString("NEV", "Aaa");
                 o.post();
             });
         },
         true},
        {"another copy appended a record",
         [&](const fs::path& folder) {
             anotherCopy(folder, [](Table& o) {
                 o.insert();
                 o.setString("NEV", "aaa");
                 o.post();
             });
         },
         true},
        {"another program changed a record behind the program's back",
         [](const fs::path& folder) {
             writeAsAnotherProgram(folder / "Cikk.dbf", kHeaderLen + 5 * kRecLen + 9, "aaaaaaaaaaaaaaaaaaaa",
                                   false);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CopiedFolder copy(dir.path());
        reopen(copy.path(), "NEV"); // a copied table is another file: its tag is built and saved
        {
            ClockMovedOn later;
            reopen(copy.path(), "NEV"); // saved again without the hash
        }
        ASSERT_FALSE(keptWithHash(copy.index));

        auto db = folder(copy.path());
        Table t(*db, "CIKK.DBF", tags());
        t.setIndexName("NEV");
        t.open();
        c.change(copy.path());
        const std::vector<std::uint32_t> order = orderOf(t);
        EXPECT_EQ(order, reopen(copy.path(), "NEV", false).order);
        EXPECT_EQ(t.fileData()->findTag("NEV")->kept.saved(), c.fromFile);
    }
}

// Another program rewrites one record's key in place (the record count and the change counter as
// they were) while a copy has the table open with its order in use; the copy closes a while later,
// after a save of its own or none, or after another copy appended a record that it then caught up
// with (reading only the new record) by a read or by a save of its own. Whatever tag the copy had
// (taken from its index file with the records' hash or without it, or built), the next open orders the
// table as its records do and finds the rewritten key and the appended one, and so do the saves
// through the engine after it.
TEST_F(KeptTags, AChangeAnotherProgramMadeWhileTheTableWasOpenIsNeverSavedAsItsTag) {
    enum class Had { FileWithHash, FileWithoutHash, Built };
    enum class Then {
        Nothing,
        OwnSave,
        AnotherCopyAppends,           // then this copy reads its order
        AnotherCopyAppendsThenOwnSave, // the save catches up
        OwnSaveThenAnotherCopyAppends,
    };
    struct Case {
        const char* what;
        Had had;
        bool timesKept;
        Then then;
    };
    const Case cases[] = {
        {"taken with the hash, times kept", Had::FileWithHash, true, Then::Nothing},
        {"taken with the hash, times moved", Had::FileWithHash, false, Then::Nothing},
        {"taken with the hash, times kept, a save of its own after", Had::FileWithHash, true, Then::OwnSave},
        {"taken without the hash, times kept, a save of its own after", Had::FileWithoutHash, true, Then::OwnSave},
        {"taken without the hash, times moved, a save of its own after", Had::FileWithoutHash, false, Then::OwnSave},
        {"taken without the hash, times kept", Had::FileWithoutHash, true, Then::Nothing},
        {"built at the open, times kept", Had::Built, true, Then::Nothing},
        {"built at the open, times moved", Had::Built, false, Then::Nothing},
        {"built at the open, times kept, a save of its own after", Had::Built, true, Then::OwnSave},
        {"taken with the hash, times kept, another copy appends", Had::FileWithHash, true, Then::AnotherCopyAppends},
        {"taken with the hash, times moved, another copy appends, then a save of its own",
         Had::FileWithHash, false, Then::AnotherCopyAppendsThenOwnSave},
        {"taken with the hash, times kept, a save of its own, then another copy appends", Had::FileWithHash, true,
         Then::OwnSaveThenAnotherCopyAppends},
        {"taken without the hash, times kept, another copy appends", Had::FileWithoutHash, true,
         Then::AnotherCopyAppends},
        {"taken without the hash, times moved, another copy appends", Had::FileWithoutHash, false,
         Then::AnotherCopyAppends},
        {"taken without the hash, times kept, another copy appends, then a save of its own", Had::FileWithoutHash,
         true, Then::AnotherCopyAppendsThenOwnSave},
        {"taken without the hash, times moved, a save of its own, then another copy appends",
         Had::FileWithoutHash, false, Then::OwnSaveThenAnotherCopyAppends},
        {"built at the open, times kept, another copy appends", Had::Built, true, Then::AnotherCopyAppends},
        {"built at the open, times kept, another copy appends, then a save of its own", Had::Built, true,
         Then::AnotherCopyAppendsThenOwnSave},
        {"built at the open, times moved, a save of its own, then another copy appends", Had::Built, false,
         Then::OwnSaveThenAnotherCopyAppends},
    };
    const std::string rewritten(20, 'a'), appended = "Abb";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CopiedFolder copy(dir.path());
        const fs::path& table = copy.table;
        const fs::path& index = copy.index;
        reopen(copy.path(), "NEV"); // a copied table is another file: built, saved with the hash
        if (c.had == Had::FileWithoutHash) {
            ClockMovedOn later;
            reopen(copy.path(), "NEV");
        } else if (c.had == Had::Built) {
            fs::remove(index);
        }
        ASSERT_EQ(fs::exists(index) && keptWithHash(index), c.had == Had::FileWithHash);
        const bool appends = c.then != Then::Nothing && c.then != Then::OwnSave;
        {
            ClockMovedOn later; // the copy closes long after its open
            auto db = folder(copy.path());
            Table t(*db, "CIKK.DBF", tags());
            t.setIndexName("NEV");
            t.open();
            t.first(); // the order's first use
            // A tag whose hash was checked now is to be saved again without it.
            ASSERT_EQ(t.fileData()->findTag("NEV")->kept.saved(), c.had == Had::FileWithoutHash);
            writeAsAnotherProgram(table, kHeaderLen + 5 * kRecLen + 9, rewritten, false, c.timesKept);
            auto ownSave = [&] {
                ASSERT_TRUE(t.gotoRecNo(20));
                t.edit();
                t.setString("NEV", "Aba");
                t.post();
            };
            if (c.then == Then::OwnSave || c.then == Then::OwnSaveThenAnotherCopyAppends) ownSave();
            if (appends) {
                auto other = folder(copy.path());
                Table o(*other, "CIKK.DBF", tags());
                o.setIndexName("NEV");
                o.open();
                o.insert();
                o.setString("NEV", appended);
                o.post();
            }
            if (c.then == Then::AnotherCopyAppendsThenOwnSave) {
                ownSave();
            } else if (appends) {
                orderOf(t); // caught up with the new record
            }
            ASSERT_EQ(t.fileData()->recordCount(), appends ? 301u : 300u);
        }
        // Twice: the second time after a save through the engine.
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round == 0 ? "the next open" : "after a save through the engine");
            const std::vector<std::uint32_t> right = reopen(copy.path(), "NEV", false).order;
            auto db = folder(copy.path());
            Table t(*db, "CIKK.DBF", tags());
            t.setIndexName("NEV");
            t.open();
            const std::vector<std::uint32_t> order = orderOf(t);
            EXPECT_EQ(order, right);
            EXPECT_TRUE(t.findKey(rewritten));
            EXPECT_EQ(t.recNo(), 6u);
            if (appends) {
                EXPECT_TRUE(t.findKey(appended));
                EXPECT_EQ(t.recNo(), 301u);
            }
            ASSERT_TRUE(t.gotoRecNo(40 + round));
            t.edit();
            t.setString("NEV", "Abc");
            t.post();
        }
    }
}

// A read-only database only looks: it neither takes a tag from its index file (its view may lay a
// journal over the file the index file names) nor writes one, nor makes the hidden folder.
TEST_F(KeptTags, AReadOnlyDatabaseTakesAndWritesNoKeptTag) {
    struct Case {
        const char* what;
        bool indexKept;
    };
    for (const Case c : {Case{"an index file kept", true}, Case{"no index file", false}}) {
        SCOPED_TRACE(c.what);
        const CopiedFolder copy(dir.path());
        reopen(copy.path(), "NEV"); // a copied table is another file: built and saved
        ASSERT_TRUE(reopen(copy.path(), "NEV").fromFile);
        if (!c.indexKept) fs::remove_all(copy.path() / tag_file::kFolder);
        const std::string before = c.indexKept ? bytesOf(copy.index) : std::string();
        {
            Database db(copy.path(), true);
            db.setKeepTags(true, 0);
            Table t(db, "CIKK.DBF", tags());
            t.setIndexName("NEV");
            t.open();
            const std::vector<std::uint32_t> order = orderOf(t);
            EXPECT_EQ(order, built("NEV"));
            EXPECT_FALSE(t.fileData()->findTag("NEV")->kept.saved()) << "built, not taken";
        }
        if (c.indexKept)
            EXPECT_EQ(bytesOf(copy.index), before);
        else
            EXPECT_FALSE(fs::exists(copy.path() / tag_file::kFolder));
    }
}

// A tag a cursor deferred is taken as another cursor's write takes the write lock, before the write
// moves the file away from the one its index file names, and is kept current by that write.
TEST_F(KeptTags, AWriteLockTakesTheDeferredTagsFirst) {
    auto db = folder(dir.path());
    Table ordered(*db, "CIKK.DBF", tags());
    ordered.setIndexName("NEV");
    ordered.open();
    ASSERT_EQ(ordered.fileData()->takenTags(), 0u);
    Table writer(*db, "CIKK.DBF", tags());
    writer.open();
    ASSERT_TRUE(writer.gotoRecNo(20));
    writer.edit();
    writer.setString("NEV", "Aba");
    writer.post();
    ASSERT_EQ(ordered.fileData()->takenTags(), 1u) << "taken at the write lock";
    const std::vector<std::uint32_t> order = orderOf(ordered);
    EXPECT_EQ(order, built("NEV"));
    EXPECT_EQ(order.front(), 20u);
}

} // namespace
