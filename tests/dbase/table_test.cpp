/*
 * Drives Table and Database against real files in temporary folders: field conversion, key order,
 * filters, cursor moves, master links, emptying, packing, units of work and journal replay. Many
 * tests share a fixture with one open, empty table and its tags, fill it by inserting and posting
 * rows, then read it back by walking from first() to eof(). Where the outcome must be on disk, or
 * cursors must agree, a second Table or a fresh Database reads the same file. Forked children act
 * as another process that holds a table open or dies partway through a commit.
 */
#include "dbase/database.h"
#include "dbase/error.h"
#include "dbase/journal.h"
#include "dbase/table.h"
#include "dbase/table_file.h"
#include "tests/support/faults.h"
#include "tests/support/other_process.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace dbase;

namespace {

using testsupport::TempDir;

// Tests lean on these sizes: MEGNEV cuts text at 35 characters, BAR holds 11 places without
// decimals, and AKTK rounds to two decimals. Changing one changes the expected values further
// down.
std::vector<FieldDef> deviceFields() {
    return {{"SORSZ", 'N', 11, 0},   {"MEGNEV", 'C', 35, 0}, {"GYARTO", 'C', 25, 0},
            {"BESZDAT", 'C', 10, 0}, {"BAR", 'N', 11, 0},    {"AKTK", 'N', 15, 2},
            {"OK", 'L', 1, 0},       {"LEIRAS", 'M', 10, 0}, {"FOTO", 'G', 10, 0}};
}

// GYSZ joins two fields, which gives the key searches a tag that can be matched on its first part
// or on both.
std::vector<IndexDef> deviceTags() {
    return {{"SORSZ", {"SORSZ"}}, {"MEGNEV", {"MEGNEV"}}, {"GYSZ", {"GYARTO", "BESZDAT"}}};
}

struct Device {
    long long sorsz;
    const char* name;
    const char* maker;
    const char* date;
};

// The table must be open. Each row is posted on its own, so afterPost fires once per row, and the
// fields not set here stay blank. The cursor does not return to where it stood before.
void addDevices(Table& t, std::initializer_list<Device> rows) {
    for (const auto& d : rows) {
        t.insert();
        t.setInt("SORSZ", d.sorsz);
        t.setString("MEGNEV", d.name);
        t.setString("GYARTO", d.maker);
        t.setString("BESZDAT", d.date);
        t.post();
    }
}

// Lists what the current view shows, in its order, so the tag, the filter and the master link all
// take part. It leaves the cursor at the end; a caller that needs a record afterwards has to move
// again.
std::vector<std::string> names(Table& t, const char* field = "MEGNEV") {
    std::vector<std::string> out;
    for (t.first(); !t.eof(); t.next())
        out.push_back(t.asString(field));
    return out;
}

// The journal files in a folder, whatever process wrote them.
std::size_t journalsIn(const fs::path& dir) {
    std::size_t n = 0;
    for (const auto& e : fs::directory_iterator(dir))
        n += Journal::isJournalName(e.path().filename().string());
    return n;
}

class TableTest : public ::testing::Test {
protected:
    // The table is created as Hardver.dbf and opened in capitals, so every test on this fixture
    // also relies on names being matched without regard to case.
    void SetUp() override {
        db = std::make_unique<Database>(dir.path());
        db->createTable("Hardver.dbf", deviceFields());
        t = std::make_unique<Table>(*db, "HARDVER.DBF", deviceTags());
        t->open();
    }
    // Members are destroyed in reverse order: the table, then the database, then the folder they
    // work in. Keep this order of declaration.
    TempDir dir;
    std::unique_ptr<Database> db;
    std::unique_ptr<Table> t;
};

} // namespace

TEST_F(TableTest, ValuesRoundTripThroughTheFile) {
    t->insert();
    t->setInt("SORSZ", 42);
    t->setString("MEGNEV", "Árvíztűrő tükörfúrógép  ");
    t->setFloat("AKTK", -12.5);
    t->setBool("OK", true);
    t->setMemo("LEIRAS", "első sor\nmásodik sor");
    // The length is given because the literal begins with a zero byte, at which a plain conversion
    // would stop and give an empty string. Thirteen takes in the twelve written bytes and the
    // literal's closing zero, so the memo must carry zeros at both ends.
    std::string picture("\x00\x01\xFF\x1A\x1F binary", 13);
    t->setMemo("FOTO", picture);
    t->post();
    t->insert();
    t->setString("MEGNEV", std::string(50, 'x')); // longer than the field
    t->post();

    Table again(*db, "Hardver.dbf");
    // The first cursor closes before the second opens, so the values are read back through a
    // cursor that took no part in writing them.
    t->close();
    again.open();
    ASSERT_EQ(again.recordCount(), 2u);
    EXPECT_EQ(again.asInt("SORSZ"), 42);
    EXPECT_EQ(again.asString("MEGNEV"), "Árvíztűrő tükörfúrógép"); // pad blanks gone
    EXPECT_DOUBLE_EQ(again.asFloat("AKTK"), -12.5);
    EXPECT_EQ(again.asString("AKTK"), "-12.50");
    EXPECT_TRUE(again.asBool("OK"));
    EXPECT_EQ(again.memo("LEIRAS"), "első sor\nmásodik sor");
    EXPECT_EQ(again.memo("FOTO"), picture);
    EXPECT_TRUE(again.isBlank("BAR"));
    again.next();
    EXPECT_EQ(again.asString("MEGNEV"), std::string(35, 'x'));
    EXPECT_TRUE(again.isBlank("LEIRAS"));
    EXPECT_TRUE(again.isBlank("SORSZ"));
    // A blank number reads as 0, so asInt alone cannot tell it from a stored zero; isBlank can.
    EXPECT_EQ(again.asInt("SORSZ"), 0);
}

// The first value has 12 digits for 11 places. A refused value leaves the insert open, so a
// fitting one can still be set and posted; ten digits and a sign just fit.
TEST_F(TableTest, NumberTooWideForItsFieldIsRefused) {
    t->insert();
    EXPECT_THROW(t->setInt("BAR", 123456789012LL), Error);
    EXPECT_THROW(t->setString("BAR", "abc"), Error);
    t->setInt("BAR", -1234567890LL); // exactly 11 characters
    t->post();
    EXPECT_EQ(t->asInt("BAR"), -1234567890LL);
}

// A value that rounds to zero at the field's width is stored as zero, not as "-0.00"; one that does
// not keeps its sign.
TEST_F(TableTest, NegativeValuesRoundingToZeroAreStoredAsZero) {
    struct Case {
        const char* field;
        std::function<void(Table&)> set;
        const char* stored;
    };
    // AKTK keeps two decimals, so -0.004 becomes 0.00 while -0.006 rounds to -0.01. BAR keeps
    // none, so -0.4 becomes 0. Text and numeric setters are both tried, since each could let the
    // sign through.
    const std::vector<Case> cases = {
        {"AKTK", [](Table& t) { t.setFloat("AKTK", -0.004); }, "0.00"},
        {"AKTK", [](Table& t) { t.setString("AKTK", "-0.004"); }, "0.00"},
        {"AKTK", [](Table& t) { t.setFloat("AKTK", -0.0); }, "0.00"},
        {"AKTK", [](Table& t) { t.setFloat("AKTK", -0.006); }, "-0.01"},
        {"BAR", [](Table& t) { t.setFloat("BAR", -0.4); }, "0"},
        {"BAR", [](Table& t) { t.setString("BAR", "-0"); }, "0"},
        {"BAR", [](Table& t) { t.setString("BAR", "-7"); }, "-7"},
    };
    for (const Case& c : cases) {
        t->insert();
        c.set(*t);
        t->post();
        // Compares the bytes in the record itself, because a converted value would hide a stray
        // sign or wrong padding. Numbers stand at the right: "0.00" in the 15 places of AKTK has
        // 11 blanks before it.
        const FieldDef& f = t->schema().fields[static_cast<std::size_t>(t->schema().find(c.field))];
        const std::string raw(t->fileData()->record(t->recNo()) + f.offset,
                              static_cast<std::size_t>(f.length));
        std::string want(static_cast<std::size_t>(f.length) - std::strlen(c.stored), ' ');
        EXPECT_EQ(raw, want + c.stored) << c.field << " " << c.stored;
    }
}

TEST(TableWideNumbers, ValuesBeyondALongLongAreClampedNotConvertedUndefinedly) {
    TempDir dir;
    Database db(dir.path());
    db.createTable("W.dbf", {{"N", 'N', 20, 0}, {"M", 'N', 20, 0}});
    Table t(db, "W.dbf");
    t.open();
    t.insert();
    // Nineteen nines fit the 20 places but exceed the largest long long, 9223372036854775807. The
    // text form keeps the digits, while asInt gives the nearest limit on either side.
    t.setString("N", "9999999999999999999");
    t.setString("M", "-9999999999999999999");
    t.post();
    EXPECT_EQ(t.asString("N"), "9999999999999999999");
    EXPECT_EQ(t.asInt("N"), LLONG_MAX);
    EXPECT_EQ(t.asInt("M"), LLONG_MIN);
}

TEST_F(TableTest, FieldAccessOutsideEditStateAndUnknownFields) {
    // The table is browsing here, so a write is refused even for a known field, and an unknown
    // field is refused on reading too.
    EXPECT_THROW(t->setString("MEGNEV", "x"), Error);
    EXPECT_THROW(t->asString("NINCS"), Error);
    EXPECT_EQ(t->asString("MEGNEV"), ""); // empty table: blank values
    try {
        t->setIndexName("NINCS");
        FAIL();
    } catch (const Error& e) {
        EXPECT_STREQ(e.name(), "DBIERR_NOSUCHINDEX");
    }
}

// Á sorts with a, and é with e, so "ábra" follows "abc" by its third letter. Ö and ő form a letter
// of their own after o, which puts "Olló" before "Ödön", and ü likewise follows u. Case does not
// count.
TEST_F(TableTest, TextKeysSortTheHungarianWay) {
    addDevices(*t, {{1, "zsák", "", ""},
                    {2, "Ödön", "", ""},
                    {3, "ábra", "", ""},
                    {4, "Olló", "", ""},
                    {5, "abc", "", ""},
                    {6, "őz", "", ""},
                    {7, "Üveg", "", ""},
                    {8, "utca", "", ""},
                    {9, "ember", "", ""},
                    {10, "Éva", "", ""}});
    t->setIndexName("MEGNEV");
    EXPECT_EQ(names(*t), (std::vector<std::string>{"abc", "ábra", "ember", "Éva", "Olló", "Ödön", "őz",
                                                   "utca", "Üveg", "zsák"}));
}

// Sorted as text, 10 and 100 would come before 9. The row without a number must come even before
// -3, which shows that a blank is not ordered as zero.
TEST_F(TableTest, NumericKeysSortByValueWithBlanksFirst) {
    addDevices(*t,
               {{10, "tíz", "", ""}, {9, "kilenc", "", ""}, {-3, "mínusz", "", ""}, {100, "száz", "", ""}});
    t->insert();
    t->setString("MEGNEV", "üres");
    t->post();
    t->setIndexName("SORSZ");
    EXPECT_EQ(names(*t), (std::vector<std::string>{"üres", "mínusz", "kilenc", "tíz", "száz"}));
}

// The rows are records 1 (c), 2 (a) and 3 (b). The search finds b, which stays current on the name
// tag, where the next one is c. With no tag c is still current, as record 1, although it came last
// by name.
TEST_F(TableTest, ChangingTheIndexKeepsTheCurrentRecord) {
    addDevices(*t, {{3, "c", "", ""}, {1, "a", "", ""}, {2, "b", "", ""}});
    t->setIndexName("SORSZ");
    ASSERT_TRUE(t->findKey(2.0));
    t->setIndexName("MEGNEV");
    EXPECT_EQ(t->asString("MEGNEV"), "b");
    t->next();
    EXPECT_EQ(t->asString("MEGNEV"), "c");
    t->setIndexName("");
    EXPECT_EQ(t->asString("MEGNEV"), "c");
    EXPECT_EQ(t->recNo(), 1u);
}

// A search matches the whole key of a field: "Kov" does not find Kovács, and the cursor stays on
// record 1. On a numeric tag the text "3" is taken as a number, while "x" is a plain miss and not
// an error.
TEST_F(TableTest, FindKeyMovesOnlyWhenFound) {
    addDevices(
        *t,
        {{1, "Kovács", "HP", "2024.01.02"}, {2, "Kovácsné", "HP", "2023.05.01"}, {3, "Nagy", "Dell", ""}});
    t->setIndexName("MEGNEV");
    ASSERT_TRUE(t->findKey(std::string("kovács"))); // keys ignore case
    EXPECT_EQ(t->asInt("SORSZ"), 1);
    EXPECT_FALSE(t->findKey(std::string("Kov")));
    EXPECT_EQ(t->asInt("SORSZ"), 1);
    t->setIndexName("SORSZ");
    EXPECT_TRUE(t->findKey(std::string("3")));
    EXPECT_EQ(t->asString("MEGNEV"), "Nagy");
    EXPECT_FALSE(t->findKey(std::string("x")));
    // Composite tag: one value matches on the first field, two on both.
    t->setIndexName("GYSZ");
    // Both HP rows match on the maker alone, and the search lands on the first in tag order, which
    // is the one with the earlier date.
    ASSERT_TRUE(t->findKey(std::string("HP")));
    EXPECT_EQ(t->asString("BESZDAT"), "2023.05.01");
    ASSERT_TRUE(t->findKey({std::string("HP"), std::string("2024.01.02")}));
    EXPECT_EQ(t->asInt("SORSZ"), 1);
}

// On the tag the order is Alma, Kovács, Körte, Szilva. "Ko" lands on the first key not below it,
// Kovács, and "kö" on Körte. Once the filter hides Körte, the same search goes on to the next
// visible key, Szilva.
TEST_F(TableTest, FindNearestHonoursTheFilterAndFallsBackToTheLastRecord) {
    addDevices(*t,
               {{1, "Alma", "", ""}, {2, "Körte", "x", ""}, {3, "Kovács", "", ""}, {4, "Szilva", "", ""}});
    t->setIndexName("MEGNEV");
    t->findNearest(std::string("Ko"));
    EXPECT_EQ(t->asString("MEGNEV"), "Kovács");
    t->findNearest(std::string("kö"));
    EXPECT_EQ(t->asString("MEGNEV"), "Körte");
    t->setFilter("GYARTO<>'x'");
    t->setFiltered(true);
    t->findNearest(std::string("kö"));
    EXPECT_EQ(t->asString("MEGNEV"), "Szilva");
    t->findNearest(std::string("zz"));
    EXPECT_EQ(t->asString("MEGNEV"), "Szilva"); // nothing greater: the last record
}

// The new expression is rejected before it replaces anything: the text, the active filter and the
// count of 2 all stay as they were.
TEST_F(TableTest, RefusedFilterKeepsThePreviousOne) {
    addDevices(*t, {{1, "a", "HP", ""}, {2, "b", "Dell", ""}, {3, "c", "HP", ""}});
    t->setFilter("GYARTO='HP'");
    t->setFiltered(true);
    EXPECT_EQ(t->recordCount(), 2u);
    EXPECT_THROW(t->setFilter("GYARTO='HP' xor SORSZ=1"), Error);
    EXPECT_EQ(t->filter(), "GYARTO='HP'");
    EXPECT_EQ(t->recordCount(), 2u);
    t->setFiltered(false);
    EXPECT_EQ(t->recordCount(), 3u);
}

// The count must follow writes made while the filter is on. Changing a's maker leaves one HP row,
// and deleting c leaves none. Without the filter a and b remain, yet the file still holds three
// records, because a deletion only marks the record until the table is packed.
TEST_F(TableTest, VisibleCountFollowsWritesFilterAndDeletedView) {
    addDevices(*t, {{1, "a", "HP", ""}, {2, "b", "Dell", ""}, {3, "c", "HP", ""}});
    t->setFilter("GYARTO='HP'");
    t->setFiltered(true);
    EXPECT_EQ(t->recordCount(), 2u);
    t->first();
    t->edit();
    t->setString("GYARTO", "Dell");
    t->post();
    EXPECT_EQ(t->recordCount(), 1u);
    EXPECT_EQ(t->asString("MEGNEV"), "c"); // the edited record left the view
    t->remove();
    EXPECT_EQ(t->recordCount(), 0u);
    EXPECT_TRUE(t->eof());
    t->setFiltered(false);
    EXPECT_EQ(t->recordCount(), 2u);
    EXPECT_EQ(t->rawRecordCount(), 3u);
    t->setShowDeleted(true);
    EXPECT_EQ(t->recordCount(), 3u);
    t->setIndexName("SORSZ");
    ASSERT_TRUE(t->findKey(3.0));
    EXPECT_TRUE(t->isDeleted());
    t->undelete();
    t->setShowDeleted(false);
    EXPECT_EQ(t->recordCount(), 3u);
}

// When beforeDelete returns false the record stays, the cursor does not move and afterDelete is
// not called. Once allowed, deleting b moves to c, and deleting c, with nothing after it, goes
// back to a.
TEST_F(TableTest, DeleteAsksFirstAndMovesToTheNextRecord) {
    addDevices(*t, {{1, "a", "", ""}, {2, "b", "", ""}, {3, "c", "", ""}});
    int asked = 0, deleted = 0;
    bool allow = false;
    t->beforeDelete = [&](Table&) {
        ++asked;
        return allow;
    };
    t->afterDelete = [&](Table&) { ++deleted; };
    t->first();
    t->next();
    t->remove();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(deleted, 0);
    EXPECT_EQ(t->recordCount(), 3u);
    allow = true;
    t->remove();
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(t->asString("MEGNEV"), "c");
    t->remove();
    EXPECT_EQ(t->asString("MEGNEV"), "a"); // nothing after it: the one before
}

TEST_F(TableTest, EventsFireOnOpenScrollAndPost) {
    int scrolls = 0, posts = 0;
    t->afterScroll = [&](Table&) { ++scrolls; };
    t->afterPost = [&](Table&) { ++posts; };
    addDevices(*t, {{1, "a", "", ""}, {2, "b", "", ""}});
    EXPECT_EQ(posts, 2);
    // Counting starts over so that moves made while adding rows do not matter. From b, first()
    // goes to a and next() returns to b, which makes two; the second next() only sets the end
    // flag.
    scrolls = 0;
    t->first();
    t->next();
    t->next(); // at the end: no move, no event
    EXPECT_EQ(scrolls, 2);
    EXPECT_TRUE(t->eof());
}

// After a write the cursor stands on its record in the order of the moment, and neither end has
// been run into: moves go on from there in both directions, in record order and on a tag.
TEST_F(TableTest, AfterAWriteMovesGoOnFromTheRecordInBothDirections) {
    addDevices(*t, {{3, "Cecil", "", ""}, {1, "Anna", "", ""}, {2, "Béla", "", ""}});
    // Moves before it reads, so the record the cursor starts on is not listed. Names come nearest
    // first, which is why the backward lists run in reverse order, and each walk ends with the
    // cursor run into an end.
    auto walk = [&](bool forward) {
        std::vector<std::string> seen;
        for (;;) {
            forward ? t->next() : t->prior();
            if (forward ? t->eof() : t->bof()) return seen;
            seen.push_back(t->asString("MEGNEV"));
        }
    };
    struct Case {
        const char* order;
        const char* standOn; // nullptr: a new record is posted
        const char* written;
        std::vector<std::string> before, after;
    };
    // On the tag the table starts as Anna, Béla, Cecil; in record order it is Cecil, Anna, Béla.
    // Bence therefore falls between Béla and Cecil, and Ágnes goes ahead of Anna. Without a tag a
    // new record comes last, while renaming Anna to Anikó leaves her between Cecil and Béla.
    const Case cases[] = {
        {"MEGNEV", nullptr, "Bence", {"Béla", "Anna"}, {"Cecil"}},
        {"MEGNEV", nullptr, "Aladár", {}, {"Anna", "Béla", "Cecil"}},
        {"MEGNEV", nullptr, "Zoltán", {"Cecil", "Béla", "Anna"}, {}},
        {"MEGNEV", "Cecil", "Ágnes", {}, {"Anna", "Béla"}},
        {"MEGNEV", "Anna", "Zsófia", {"Cecil", "Béla"}, {}},
        {"", nullptr, "Dénes", {"Béla", "Anna", "Cecil"}, {}},
        {"", "Anna", "Anikó", {"Cecil"}, {"Béla"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.order) + " " + c.written);
        t->setIndexName(c.order);
        t->first(); // the begin flag is set here: the write must not leave it standing
        if (c.standOn) {
            while (t->asString("MEGNEV") != c.standOn)
                t->next();
            t->edit();
        } else {
            t->insert();
            EXPECT_FALSE(t->bof() || t->eof()) << "every move leaves a new record";
        }
        t->setString("MEGNEV", c.written);
        t->post();
        EXPECT_FALSE(t->bof());
        EXPECT_FALSE(t->eof());
        // Both walks move the cursor, so the record number is the way back to the written record,
        // for the second walk and for the clean-up.
        const std::uint32_t record = t->recNo();
        EXPECT_EQ(walk(false), c.before);
        ASSERT_TRUE(t->gotoRecNo(record));
        EXPECT_EQ(walk(true), c.after);
        // Put the table back as it was for the next case.
        ASSERT_TRUE(t->gotoRecNo(record));
        if (c.standOn) {
            t->edit();
            t->setString("MEGNEV", c.standOn);
            t->post();
        } else {
            t->remove();
        }
    }
    // The last record deleted: no record, both ends.
    t->setShowDeleted(false);
    t->first();
    // Each removal moves on to a remaining record or to the one before, so the loop ends when none
    // is left to show.
    while (!t->isEmpty())
        t->remove();
    EXPECT_TRUE(t->bof());
    EXPECT_TRUE(t->eof());
}

// A move away from a record being edited posts it, so "A" is there on return. cancel() drops the
// change instead.
TEST_F(TableTest, NavigationPostsAPendingChange) {
    addDevices(*t, {{1, "a", "", ""}, {2, "b", "", ""}});
    t->first();
    t->edit();
    t->setString("MEGNEV", "A");
    t->next();
    t->first();
    EXPECT_EQ(t->asString("MEGNEV"), "A");
    t->edit();
    t->setString("MEGNEV", "zzz");
    t->cancel();
    EXPECT_EQ(t->asString("MEGNEV"), "A");
}

// The detail follows its master without a call of its own: master 1 shows CPU and HDD, 2 shows
// RAM, and 4 has no rows, which leaves the detail empty and at its end. The link matches the
// master's field against the detail's current tag, so the tag is set first.
TEST_F(TableTest, MasterLinkShowsOnlyTheMastersRows) {
    db->createTable("Hardver_tet.dbf", {{"SORSZ", 'N', 11, 0}, {"TIP", 'C', 25, 0}, {"ERT", 'C', 20, 0}});
    Table detail(*db, "Hardver_tet.dbf", {{"SORSZ", {"SORSZ"}}});
    detail.open();
    detail.setIndexName("SORSZ");
    for (auto [s, tip] :
         std::vector<std::pair<int, const char*>>{{1, "CPU"}, {2, "RAM"}, {1, "HDD"}, {3, "GPU"}}) {
        detail.insert();
        detail.setInt("SORSZ", s);
        detail.setString("TIP", tip);
        detail.post();
    }
    addDevices(*t, {{1, "a", "", ""}, {2, "b", "", ""}, {4, "d", "", ""}});
    t->setIndexName("SORSZ");
    detail.setMasterSource(t.get());
    detail.setMasterFields("SORSZ");
    t->first();
    EXPECT_EQ(detail.recordCount(), 2u);
    EXPECT_EQ(names(detail, "TIP"), (std::vector<std::string>{"CPU", "HDD"}));
    t->next();
    EXPECT_EQ(detail.recordCount(), 1u);
    EXPECT_EQ(detail.asString("TIP"), "RAM");
    t->next();
    EXPECT_EQ(detail.recordCount(), 0u);
    EXPECT_TRUE(detail.eof());
    // Cutting the link shows everything again.
    detail.setMasterSource(nullptr);
    EXPECT_EQ(detail.recordCount(), 4u);
}

// Packing drops the deleted b for good, so the raw count falls to 2. The memo of a must still
// belong to it after the rewrite, and no half-made .new file may stay behind.
TEST_F(TableTest, EmptyAndPackRewriteTheFile) {
    addDevices(*t, {{1, "a", "", ""}, {2, "b", "", ""}, {3, "c", "", ""}});
    t->first();
    t->edit();
    t->setMemo("LEIRAS", "megmarad");
    t->post();
    t->next();
    t->remove();
    t->pack();
    EXPECT_EQ(t->rawRecordCount(), 2u);
    t->setIndexName("SORSZ");
    EXPECT_EQ(names(*t), (std::vector<std::string>{"a", "c"}));
    t->first();
    EXPECT_EQ(t->memo("LEIRAS"), "megmarad");
    t->emptyTable();
    EXPECT_EQ(t->rawRecordCount(), 0u);
    EXPECT_TRUE(t->eof());
    EXPECT_FALSE(fs::exists(dir.path() / "Hardver.dbf.new"));
}

// A register's tables emptied as one step: a second table with a memo, its records kept by another
// process in one case and by a failing rename in another.
class EmptyTables : public TableTest {
protected:
    // The base set-up comes first, since it makes the database and the first table used here.
    void SetUp() override {
        TableTest::SetUp();
        db->createTable("Hardver_tet.dbf", {{"SORSZ", 'N', 11, 0}, {"MEGJ", 'M', 10, 0}});
        items = std::make_unique<Table>(*db, "Hardver_tet.dbf");
        items->open();
        addDevices(*t, {{1, "a", "", ""}, {2, "b", "", ""}});
        for (int i = 1; i <= 3; ++i) {
            items->insert();
            items->setInt("SORSZ", i);
            items->setMemo("MEGJ", "megjegyzés " + std::to_string(i));
            items->post();
        }
    }
    std::unique_ptr<Table> items;
};

TEST_F(EmptyTables, EmptiesEveryTableAndItsMemo) {
    Table again(*db, "hardver.dbf"); // a second cursor over the first file
    again.open();
    // The list holds one file twice, through two cursors. That must not make the call fail on its
    // own hold, and both cursors must see the file empty.
    Table::emptyTables({t.get(), items.get(), &again});
    EXPECT_EQ(t->rawRecordCount(), 0u);
    EXPECT_EQ(again.rawRecordCount(), 0u);
    EXPECT_EQ(items->rawRecordCount(), 0u);
    EXPECT_TRUE(items->eof());
    // Neither a replacement file nor a journal may be left once the step is done.
    for (const auto& e : fs::directory_iterator(dir.path())) {
        EXPECT_NE(e.path().extension(), ".new") << e.path();
        EXPECT_FALSE(Journal::isJournalName(e.path().filename().string())) << e.path();
    }
    // The files stand as new empty tables: writable and readable from a fresh database.
    items->insert();
    items->setMemo("MEGJ", "új");
    items->post();
    Database fresh(dir.path());
    Table read(fresh, "Hardver_tet.dbf");
    read.open();
    EXPECT_EQ(read.rawRecordCount(), 1u);
    EXPECT_EQ(read.memo("MEGJ"), "új");
}

// The busy table is second in the list, so the first must not have been emptied by the time the
// call gives up. The error names the file that is held, so the user can be told which one.
TEST_F(EmptyTables, AnotherProcessHoldingOneTableLeavesEveryTableAsItWas) {
    {
        testsupport::OtherProcessHolds other(dir.path() / "Hardver_tet.dbf");
        ASSERT_TRUE(other.holding());
        try {
            Table::emptyTables({t.get(), items.get()});
            ADD_FAILURE() << "emptied under another process";
        } catch (const Error& e) {
            EXPECT_STREQ(e.name(), "DBIERR_NEEDEXCLACCESS");
            EXPECT_NE(std::string(e.what()).find("Hardver_tet.dbf"), std::string::npos) << e.what();
        }
        EXPECT_EQ(t->rawRecordCount(), 2u);
        EXPECT_EQ(items->rawRecordCount(), 3u);
        // The first table is shared again: another process may open it while this one has it.
        testsupport::OtherProcessHolds reader(dir.path() / "Hardver.dbf");
        EXPECT_TRUE(reader.holding());
    }
    // The other process has gone with the block above, and the same call now succeeds: the failed
    // attempt left nothing that stands in its way.
    Table::emptyTables({t.get(), items.get()});
    EXPECT_EQ(t->rawRecordCount() + items->rawRecordCount(), 0u);
}

// The failure is confined to the inner block, so the checks after it run with normal renames. They
// look at the counts, at a memo and, through a fresh database, at the file on disk.
TEST_F(EmptyTables, AFailedFirstRenameChangesNothing) {
    {
        testsupport::FailingRenames fail({1});
        EXPECT_THROW(Table::emptyTables({t.get(), items.get()}), Error);
    }
    EXPECT_EQ(t->rawRecordCount(), 2u);
    EXPECT_EQ(items->rawRecordCount(), 3u);
    items->first();
    EXPECT_EQ(items->memo("MEGJ"), "megjegyzés 1");
    for (const auto& e : fs::directory_iterator(dir.path()))
        EXPECT_NE(e.path().extension(), ".new") << e.path();
    Database fresh(dir.path());
    Table read(fresh, "Hardver.dbf");
    read.open();
    EXPECT_EQ(read.rawRecordCount(), 2u);
}

TEST_F(TableTest, ExclusiveOpenFailsWhileAnotherProcessHoldsTheTable) {
    // Closed before the fork, so that the child inherits no open table and holds only what it
    // opens itself.
    t->close();
    // The child writes one byte once its table is open. Without that wait the parent could try its
    // exclusive open too early and succeed.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    if (child == 0) {
        Database other(dir.path());
        Table holder(other, "Hardver.dbf");
        holder.open();
        char c = 1;
        (void)!write(ready[1], &c, 1);
        pause();
        // _exit skips the destructors and exit handlers copied from the parent, which belong to
        // the parent's test run.
        _exit(0);
    }
    char c;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    t->setExclusive(true);
    try {
        t->open();
        ADD_FAILURE() << "exclusive open succeeded";
    } catch (const Error& e) {
        EXPECT_STREQ(e.name(), "DBIERR_NEEDEXCLACCESS");
    }
    EXPECT_FALSE(t->active());
    t->setExclusive(false);
    t->open(); // shared still works
    EXPECT_TRUE(t->active());
    // Emptying needs the table to itself, so it is refused here although the shared open worked.
    EXPECT_THROW(t->emptyTable(), Error);
    kill(child, SIGKILL);
    // Waiting makes sure that the child is gone, and its hold with it, before the exclusive open
    // is tried again.
    waitpid(child, nullptr, 0);
    t->close();
    t->setExclusive(true);
    t->open();
    EXPECT_TRUE(t->active());
}

// Inside a unit the table sees its own pending rows, hence the count of 3. Leaving the block
// without commit() takes back the new rows and the memo written to the old one. The second half
// does the same with a commit and reads the outcome through a fresh database.
TEST_F(TableTest, UnitOfWorkIsAllOrNothing) {
    addDevices(*t, {{1, "a", "", ""}});
    {
        UnitOfWork work(*db);
        addDevices(*t, {{2, "b", "", ""}, {3, "c", "", ""}});
        t->first();
        t->edit();
        t->setMemo("LEIRAS", "nem marad");
        t->post();
        EXPECT_EQ(t->recordCount(), 3u);
        // no commit: rolled back
    }
    t->close();
    t->open();
    EXPECT_EQ(t->recordCount(), 1u);
    EXPECT_TRUE(t->isBlank("LEIRAS"));
    {
        UnitOfWork work(*db);
        addDevices(*t, {{2, "b", "", ""}});
        t->first();
        t->edit();
        t->setMemo("LEIRAS", "marad");
        t->post();
        work.commit();
    }
    Database fresh(dir.path());
    Table again(fresh, "Hardver.dbf");
    t->close();
    again.open();
    EXPECT_EQ(again.recordCount(), 2u);
    EXPECT_EQ(again.memo("LEIRAS"), "marad");
    EXPECT_EQ(journalsIn(dir.path()), 0u);
}

TEST_F(TableTest, AJournalLeftByACrashIsReplayedAtTheNextOpen) {
    addDevices(*t, {{1, "a", "", ""}});
    t->close();
    // A child process commits a unit of work but dies after the journal is synced and before the
    // tables are written.
    pid_t child = fork();
    if (child == 0) {
        Database other(dir.path());
        Table tt(other, "Hardver.dbf");
        tt.open();
        other.beginWork();
        tt.insert();
        tt.setInt("SORSZ", 2);
        tt.setString("MEGNEV", "journalled");
        tt.post();
        // Ends the child with status 0 at the second step the hook reports. Any other way out ends
        // with 1, so the parent can tell that the child stopped at the intended place.
        journal_hooks::afterJournalSync = [](int step) {
            if (step == 2) _exit(0);
        };
        // An exception must not leave this block, or the child would go on running the parent's
        // tests.
        try {
            other.commitWork();
        } catch (...) {
        }
        _exit(1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "stopped at the journal's sync";
    ASSERT_EQ(journalsIn(dir.path()), 1u);
    Database fresh(dir.path()); // replays
    EXPECT_EQ(journalsIn(dir.path()), 0u);
    // Opened with its tags, so that the replayed record must also be found by key and not just be
    // counted.
    Table again(fresh, "Hardver.dbf", deviceTags());
    again.open();
    again.setIndexName("SORSZ");
    EXPECT_EQ(again.recordCount(), 2u);
    ASSERT_TRUE(again.findKey(2.0));
    EXPECT_EQ(again.asString("MEGNEV"), "journalled");
}

// The first database is gone before the bad journal is written, so the second one meets it on
// start. It has to remove the file without applying it, and the table still opens with no records.
TEST(TableFileTest, ATornJournalIsDroppedAndTheTablesStayAsBefore) {
    TempDir dir;
    {
        Database db(dir.path());
        db.createTable("T.dbf", {{"A", 'C', 5, 0}});
    }
    std::ofstream(dir.path() / "kelvaro.jnl") << "KVJNL001\x01garbage";
    Database db(dir.path());
    EXPECT_FALSE(fs::exists(dir.path() / "kelvaro.jnl"));
    Table t(db, "T.dbf");
    t.open();
    EXPECT_EQ(t.recordCount(), 0u);
}

// A missing table is reported by open() and not by the constructor, with an error name that a
// caller can check.
TEST(TableFileTest, FileNamesAreFoundWhateverTheirCase) {
    TempDir dir;
    Database db(dir.path());
    db.createTable("Szamla.DBF", {{"SZLASZ", 'C', 20, 0}});
    EXPECT_TRUE(db.exists("szamla.dbf"));
    Table t(db, "SZAMLA.dbf");
    EXPECT_NO_THROW(t.open());
    Table missing(db, "Nincs.dbf");
    try {
        missing.open();
        ADD_FAILURE();
    } catch (const Error& e) {
        EXPECT_STREQ(e.name(), "DBIERR_NOSUCHTABLE");
    }
}

// After the inner unit ends uncommitted the outer one is still open, but it can no longer be
// committed: commit() throws, and b, c and d are all lost. Just a, posted before the unit,
// remains.
TEST_F(TableTest, AnInnerRollbackRollsBackTheWholeUnit) {
    addDevices(*t, {{1, "a", "", ""}});
    {
        UnitOfWork outer(*db);
        addDevices(*t, {{2, "b", "", ""}});
        {
            UnitOfWork inner(*db);
            addDevices(*t, {{3, "c", "", ""}});
            // no commit: the inner unit rolls back
        }
        EXPECT_TRUE(db->inWork());
        addDevices(*t, {{4, "d", "", ""}}); // still held back, not written
        EXPECT_THROW(outer.commit(), Error);
    }
    EXPECT_FALSE(db->inWork());
    t->close();
    t->open();
    EXPECT_EQ(names(*t), (std::vector<std::string>{"a"}));
}

TEST_F(TableTest, DateFieldsTakeADateOrNothing) {
    db->createTable("D.dbf", {{"DAT", 'D', 8, 0}});
    Table d(*db, "D.dbf");
    d.open();
    d.insert();
    d.setString("DAT", "2024.05.01");
    EXPECT_EQ(d.asString("DAT"), "2024.05.01");
    // An input mask left empty, with blanks between its dots, counts as no date and clears the
    // field.
    d.setString("DAT", "    .  .  ");
    EXPECT_EQ(d.asString("DAT"), "");
    EXPECT_THROW(d.setString("DAT", "2024.5.1"), Error);
    EXPECT_THROW(d.setString("DAT", "tegnap"), Error);

    // Eight digits are not enough: they must name a day of the calendar, in a date's shape.
    const std::pair<const char*, const char*> cases[] = {
        {"2024.02.29", "2024.02.29"}, {"20231231", "2023.12.31"}, {"2000.02.29", "2000.02.29"},
        {"2023.13.45", nullptr},      {"2023.02.29", nullptr},    {"1900.02.29", nullptr},
        {"2023.00.10", nullptr},      {"2023.04.31", nullptr},    {"0000.01.01", nullptr},
        {"2023.01.00", nullptr},      {"2023x01x01", nullptr},    {"hétfő 20230101", nullptr},
    };
    for (const auto& [text, stored] : cases) {
        SCOPED_TRACE(text);
        // A known date goes in first, so that a refused text can be seen to leave it untouched.
        d.setString("DAT", "2020.01.01");
        if (stored) {
            d.setString("DAT", text);
            EXPECT_EQ(d.asString("DAT"), stored);
        } else {
            EXPECT_THROW(d.setString("DAT", text), Error);
            EXPECT_EQ(d.asString("DAT"), "2020.01.01"); // the value before stays
        }
    }
}

// A cursor of one's own: the other cursor's view and record, moved without telling anyone, and
// following the file's changes.
TEST_F(TableTest, ACursorOfItsOwnSharesTheViewButNotThePositionOrTheEvents) {
    // Ignoring case, the filter matches Dell and dell, which leaves alma, cseresznye and Dinnye on
    // the name tag. One step from the first gives cseresznye, the position the copy must start
    // from.
    addDevices(*t, {{1, "alma", "Dell", "2020.01.01"},
                    {2, "Barack", "HP", "2021.01.01"},
                    {3, "cseresznye", "dell", "2022.01.01"},
                    {4, "Dinnye", "Dell", "2023.01.01"}});
    t->setIndexName("MEGNEV");
    t->setFilterCaseInsensitive(true);
    t->setFilter("GYARTO = 'DELL'");
    t->setFiltered(true);
    t->first();
    t->next(); // cseresznye
    int events = 0;
    t->afterScroll = [&](Table&) { ++events; };

    std::unique_ptr<Table> own = Table::cursorOf(*t);
    EXPECT_TRUE(own->active());
    EXPECT_EQ(own->state(), State::Browse);
    EXPECT_EQ(own->indexName(), "MEGNEV");
    EXPECT_EQ(own->filter(), "GYARTO = 'DELL'");
    EXPECT_TRUE(own->filtered());
    EXPECT_TRUE(own->filterCaseInsensitive());
    EXPECT_EQ(own->recNo(), t->recNo());
    EXPECT_EQ(own->asString("MEGNEV"), "cseresznye");
    // Walks the copy through its whole view, which is what gives the next two checks their
    // meaning: the original has neither fired an event nor moved.
    EXPECT_EQ(names(*own), (std::vector<std::string>{"alma", "cseresznye", "Dinnye"}));
    EXPECT_EQ(events, 0);
    EXPECT_EQ(t->asString("MEGNEV"), "cseresznye");
    EXPECT_FALSE(own->afterScroll);

    // Its settings are its own.
    own->setFiltered(false);
    EXPECT_TRUE(t->filtered());
    EXPECT_EQ(own->recordCount(), 4u);
    EXPECT_EQ(t->recordCount(), 3u);

    // It sees what the other cursor writes.
    addDevices(*t, {{5, "Eper", "Dell", "2024.01.01"}});
    EXPECT_EQ(own->recordCount(), 5u);
    own->last();
    EXPECT_EQ(own->asString("MEGNEV"), "Eper");

    // A cursor that is inserting gives a copy on the first record; a closed one a closed copy.
    t->insert();
    std::unique_ptr<Table> duringInsert = Table::cursorOf(*t);
    EXPECT_EQ(duringInsert->asString("MEGNEV"), "alma");
    t->cancel();
    Table closed(*db, "Hardver.dbf", deviceTags());
    closed.setIndexName("SORSZ");
    std::unique_ptr<Table> closedCopy = Table::cursorOf(closed);
    EXPECT_FALSE(closedCopy->active());
    EXPECT_EQ(closedCopy->indexName(), "SORSZ");
}

TEST_F(TableTest, ACursorOfItsOwnKeepsTheMasterLink) {
    db->createTable("Hardver_tet.dbf", {{"SORSZ", 'N', 11, 0}, {"TIP", 'C', 25, 0}});
    Table detail(*db, "Hardver_tet.dbf", {{"SORSZ", {"SORSZ"}}});
    detail.open();
    detail.setIndexName("SORSZ");
    for (auto [s, tip] : std::vector<std::pair<int, const char*>>{{1, "CPU"}, {2, "RAM"}, {1, "HDD"}}) {
        detail.insert();
        detail.setInt("SORSZ", s);
        detail.setString("TIP", tip);
        detail.post();
    }
    addDevices(*t, {{1, "a", "", ""}, {2, "b", "", ""}});
    t->setIndexName("SORSZ");
    detail.setMasterSource(t.get());
    detail.setMasterFields("SORSZ");
    t->first();
    // The copy is tied to the same master object, so it shows the rows of master 1 like the
    // original detail.
    std::unique_ptr<Table> own = Table::cursorOf(detail);
    EXPECT_EQ(own->masterSource(), t.get());
    EXPECT_EQ(own->masterFields(), "SORSZ");
    EXPECT_EQ(names(*own, "TIP"), (std::vector<std::string>{"CPU", "HDD"}));
    // The master's copy does not move the detail's copy unless linked to it.
    std::unique_ptr<Table> ownMaster = Table::cursorOf(*t);
    // Once linked to the master's copy, the detail's copy follows that one to record 2 and shows
    // RAM, while the original detail stays with its own master on CPU and HDD.
    own->setMasterSource(ownMaster.get());
    ownMaster->next();
    EXPECT_EQ(names(*own, "TIP"), (std::vector<std::string>{"RAM"}));
    EXPECT_EQ(names(detail, "TIP"), (std::vector<std::string>{"CPU", "HDD"}));
    // Destroyed while its master lives, the detail's copy must detach itself, as the master's next
    // move would otherwise reach a table that is gone.
    own.reset(); // leaves its master
    ownMaster->first();
}
