// Tags kept between runs in index files of our own: a saved tag is taken at the next open only while
// the table is the file it was saved from; a stale or damaged index file (another stamp, cut short,
// garbage, a changed byte, another tag's file) is never believed: the tag is built from the records,
// orders right, and is saved again.
#include "dbase/database.h"
#include "dbase/table.h"
#include "dbase/table_file.h"
#include "dbase/tag_file.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdint>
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
    s.fromFile = t.fileData()->findTag(tag)->saved;
    t.setShowDeleted(true);
    for (t.first(); !t.eof(); t.next())
        s.order.push_back(t.recNo());
    return s;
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
    // Writes into the table as another program would: in place, the change counter left alone and
    // the modification time put back.
    auto otherProgram = [](const fs::path& table, std::uint64_t offset, const std::string& bytes,
                           bool appended) {
        struct stat before {};
        ASSERT_EQ(stat(table.c_str(), &before), 0);
        const int fd = ::open(table.c_str(), O_RDWR);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset)),
                  static_cast<ssize_t>(bytes.size()));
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
        futimens(fd, times);
        ::close(fd);
    };
    const std::uint64_t headerLen = 32 + 2 * 32 + 1, recLen = 1 + 8 + 20;
    const Case cases[] = {
        {"table touched (another modification time)",
         [](const fs::path& table, const fs::path&) {
             const timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
             utimensat(AT_FDCWD, table.c_str(), times, 0);
         }},
        {"record changed in place by another program, times put back",
         [&](const fs::path& table, const fs::path&) {
             otherProgram(table, headerLen + 5 * recLen + 9, "aaaaaaaaaaaaaaaaaaaa", false);
         }},
        {"record appended by another program, times put back",
         [&](const fs::path& table, const fs::path&) {
             otherProgram(table, headerLen + 300 * recLen,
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
        TempDir copy;
        for (const auto& e : fs::recursive_directory_iterator(dir.path())) {
            const fs::path to = copy.path() / fs::relative(e.path(), dir.path());
            if (e.is_directory())
                fs::create_directories(to);
            else
                fs::copy_file(e.path(), to);
        }
        const fs::path table = copy.path() / "Cikk.dbf";
        const fs::path index = tag_file::pathFor(table, "NEV");
        // A copied table is another file (inode, times): its tag is built and saved once first.
        EXPECT_FALSE(reopen(copy.path(), "NEV").fromFile);
        ASSERT_TRUE(reopen(copy.path(), "NEV").fromFile);
        c.spoil(table, index);

        const Seen after = reopen(copy.path(), "NEV");
        EXPECT_FALSE(after.fromFile);
        EXPECT_EQ(after.order, reopen(copy.path(), "NEV", false).order);
        // Saved again from the records, and taken the time after.
        const Seen next = reopen(copy.path(), "NEV");
        EXPECT_TRUE(next.fromFile);
        EXPECT_EQ(next.order, after.order);
    }
}

TEST_F(KeptTags, WritesOfARunAreInTheTagSavedAtItsEnd) {
    {
        auto db = folder(dir.path());
        Table t(*db, "CIKK.DBF", tags());
        t.setIndexName("NEV");
        t.open();
        ASSERT_TRUE(t.fileData()->findTag("NEV")->saved);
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

} // namespace
