// Cursors sharing one open file, master/detail links and units of work under the conditions a
// running program meets: another cursor writing, a master moving while its detail edits, a
// commit whose apply step fails.
#include "dbase/database.h"
#include "dbase/error.h"
#include "dbase/journal.h"
#include "dbase/table.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/resource.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace dbase;

namespace {

class ReviewDir {
public:
    ReviewDir() {
        char tmpl[] = "/tmp/kelvaro-review-XXXXXX";
        path_ = mkdtemp(tmpl);
    }
    ~ReviewDir() { fs::remove_all(path_); }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

class EngineReview : public ::testing::Test {
protected:
    void SetUp() override {
        db = std::make_unique<Database>(dir.path());
        db->createTable("Fej.dbf", {{"SORSZ", 'N', 11, 0}, {"NEV", 'C', 20, 0}, {"MEGJ", 'M', 10, 0}});
        db->createTable("Tetel.dbf", {{"SORSZ", 'N', 11, 0}, {"TIP", 'C', 20, 0}});
        master = std::make_unique<Table>(*db, "Fej.dbf", std::vector<IndexDef>{{"SORSZ", {"SORSZ"}}});
        master->open();
        master->setIndexName("SORSZ");
        detail = std::make_unique<Table>(*db, "Tetel.dbf",
                                         std::vector<IndexDef>{{"SORSZ", {"SORSZ"}}, {"TIP", {"TIP"}}});
        detail->open();
        detail->setIndexName("SORSZ");
    }
    void addMaster(long long s, const char* name) {
        master->insert();
        master->setInt("SORSZ", s);
        master->setString("NEV", name);
        master->post();
    }
    void addDetail(Table& d, long long s, const char* tip) {
        d.insert();
        d.setInt("SORSZ", s);
        d.setString("TIP", tip);
        d.post();
    }
    void link() {
        detail->setMasterSource(master.get());
        detail->setMasterFields("SORSZ");
    }
    static std::vector<std::string> column(Table& t, const char* field) {
        std::vector<std::string> out;
        for (t.first(); !t.eof(); t.next())
            out.push_back(t.asString(field));
        return out;
    }

    ReviewDir dir;
    std::unique_ptr<Database> db;
    std::unique_ptr<Table> master, detail;
};

} // namespace

// A record another cursor deleted while this one edited it stays deleted when the edit is posted.
TEST_F(EngineReview, PostingAnEditKeepsADeleteMadeByAnotherCursor) {
    addMaster(1, "a");
    addMaster(2, "b");
    Table other(*db, "Fej.dbf");
    other.open();
    master->first();
    master->edit();
    master->setString("NEV", "a2");
    other.first();
    ASSERT_EQ(other.asString("NEV"), "a");
    other.remove();
    master->post();
    EXPECT_EQ(master->rawRecordCount(), 2u);
    EXPECT_EQ(master->recordCount(), 1u);
    EXPECT_EQ(other.recordCount(), 1u);
    EXPECT_EQ(column(other, "NEV"), std::vector<std::string>{"b"});
}

// Emptying the table through one cursor leaves no other cursor pointing at a record number that
// later appends give to new records, and no edit of another cursor overwrites one of them.
TEST_F(EngineReview, EmptyingThroughOneCursorResetsTheOthers) {
    addDetail(*detail, 1, "a");
    addDetail(*detail, 2, "b");
    Table other(*db, "Tetel.dbf");
    other.open();
    other.last();
    ASSERT_EQ(other.asString("TIP"), "b");
    other.edit();
    other.setString("TIP", "régi");
    detail->emptyTable();
    EXPECT_NE(other.state(), State::Edit);
    EXPECT_EQ(other.recordCount(), 0u);
    EXPECT_EQ(other.recNo(), 0u);
    EXPECT_TRUE(other.eof());
    EXPECT_EQ(other.asString("TIP"), "");
    addDetail(*detail, 7, "új1");
    addDetail(*detail, 8, "új2");
    other.post(); // nothing pending any more
    EXPECT_EQ(column(*detail, "TIP"), (std::vector<std::string>{"új1", "új2"}));
    other.first();
    EXPECT_EQ(other.asString("TIP"), "új1");
}

// A cursor standing on a record appended in a unit of work that was rolled back does not wait on
// that record number for the next append to fill it.
TEST_F(EngineReview, RollbackMovesACursorOffARecordThatNoLongerExists) {
    addMaster(1, "a");
    {
        UnitOfWork work(*db);
        addMaster(2, "b");
        master->edit();
        master->setMemo("MEGJ", "visszavont");
        master->post();
        ASSERT_EQ(master->recNo(), 2u);
    }
    EXPECT_EQ(master->rawRecordCount(), 1u);
    EXPECT_EQ(master->recNo(), 1u);
    EXPECT_EQ(master->asString("NEV"), "a");
    Table other(*db, "Fej.dbf");
    other.open();
    other.insert();
    other.setInt("SORSZ", 3);
    other.setString("NEV", "c");
    other.setMemo("MEGJ", "marad");
    other.post();
    EXPECT_EQ(master->asString("NEV"), "a");
    master->last();
    EXPECT_EQ(master->memo("MEGJ"), "marad");
}

// A detail record whose link field is changed leaves the master's range; the detail stays on one of
// the rows it still shows instead of losing its position.
TEST_F(EngineReview, DetailKeepsAPositionWhenAnEditMovesItsRecordOutOfTheRange) {
    addMaster(1, "a");
    addMaster(5, "e");
    for (auto [s, tip] : std::vector<std::pair<int, const char*>>{{1, "x"}, {1, "y"}, {5, "z"}})
        addDetail(*detail, s, tip);
    link();
    master->first();
    ASSERT_EQ(detail->recordCount(), 2u);
    detail->first();
    detail->edit();
    detail->setInt("SORSZ", 9); // past every other key: its new place lies behind the range
    detail->post();
    EXPECT_EQ(detail->recordCount(), 1u);
    EXPECT_FALSE(detail->eof());
    EXPECT_EQ(detail->asString("TIP"), "y");
    detail->last();
    detail->edit();
    detail->setInt("SORSZ", 0); // before the range
    detail->post();
    EXPECT_EQ(detail->recordCount(), 0u);
    EXPECT_TRUE(detail->eof());
}

// Moving the master is navigation for its detail too: a changed detail record is posted, not lost.
TEST_F(EngineReview, MovingTheMasterPostsTheDetailsPendingChange) {
    addMaster(1, "a");
    addMaster(2, "b");
    link();
    master->first();
    addDetail(*detail, 1, "x");
    detail->edit();
    detail->setString("TIP", "javított");
    master->next();
    master->first();
    EXPECT_EQ(column(*detail, "TIP"), std::vector<std::string>{"javított"});
    // A new detail row typed in but not posted is kept as well.
    detail->insert();
    detail->setInt("SORSZ", 1);
    detail->setString("TIP", "új");
    master->next();
    master->first();
    EXPECT_EQ(detail->recordCount(), 2u);
}

// A master being inserted has no rows yet: its detail shows none until the master is posted or the
// insert cancelled, and then the rows of the master it stands on.
TEST_F(EngineReview, DetailFollowsTheMasterIntoInsertAndBack) {
    addMaster(1, "a");
    link();
    master->first();
    addDetail(*detail, 1, "x");
    int detailScrolls = 0;
    detail->afterScroll = [&](Table&) { ++detailScrolls; };
    master->insert();
    EXPECT_EQ(detail->recordCount(), 0u);
    EXPECT_TRUE(detail->eof());
    EXPECT_EQ(detail->recNo(), 0u);
    EXPECT_EQ(detail->asString("TIP"), "");
    EXPECT_GT(detailScrolls, 0);
    master->cancel();
    EXPECT_EQ(detail->recordCount(), 1u);
    EXPECT_FALSE(detail->eof());
    EXPECT_EQ(detail->asString("TIP"), "x");
    master->insert();
    master->setInt("SORSZ", 3);
    master->post();
    EXPECT_TRUE(detail->eof());
    EXPECT_EQ(detail->asString("TIP"), "");
}

// findKey and findNearest on a composite tag and on a numeric tag given text.
TEST_F(EngineReview, SearchesOnCompositeAndNumericTags) {
    db->createTable("Gep.dbf", {{"GYARTO", 'C', 10, 0}, {"DAT", 'C', 10, 0}, {"AR", 'N', 10, 2}});
    Table g(*db, "Gep.dbf", {{"GYDAT", {"GYARTO", "DAT"}}, {"AR", {"AR"}}});
    g.open();
    struct Row {
        const char* maker;
        const char* date;
        const char* price;
    };
    for (const Row& r : {Row{"HP", "2020.01.01", "10"}, Row{"hp", "2021.05.01", "2.5"},
                         Row{"Dell", "2019.01.01", ""}, Row{"Ödön", "2018.01.01", "100"}}) {
        g.insert();
        g.setString("GYARTO", r.maker);
        g.setString("DAT", r.date);
        g.setString("AR", r.price);
        g.post();
    }
    g.setIndexName("GYDAT");
    ASSERT_TRUE(g.findKey(std::vector<KeyValue>{std::string("HP"), std::string("2021.05.01")}));
    EXPECT_EQ(g.asString("GYARTO"), "hp");
    ASSERT_TRUE(g.findKey(std::string("Hp"))); // first field only, case ignored
    EXPECT_EQ(g.asString("DAT"), "2020.01.01");
    EXPECT_FALSE(g.findKey(std::vector<KeyValue>{std::string("HP"), std::string("2021")}));
    g.findNearest(std::string("o"));
    EXPECT_EQ(g.asString("GYARTO"), "Ödön");
    g.setIndexName("AR");
    ASSERT_TRUE(g.findKey(std::string(" 2,50")));
    EXPECT_EQ(g.asString("GYARTO"), "hp");
    ASSERT_TRUE(g.findKey(std::string(""))); // blank number
    EXPECT_EQ(g.asString("GYARTO"), "Dell");
    EXPECT_FALSE(g.findKey(std::string("abc")));
    EXPECT_EQ(g.asString("GYARTO"), "Dell");
    g.findNearest(std::string("11"));
    EXPECT_EQ(g.asString("GYARTO"), "Ödön");
}

// The apply step of a commit fails after the journal is safe (here: the file may not grow). The
// unit is committed all the same (the commit warns, it does not fail); the journal finishes it before anything else is written, so a
// later write is neither undone by the replay nor written over a half-applied table.
TEST_F(EngineReview, AFailedApplyIsFinishedBeforeTheNextWrite) {
    for (int i = 0; i < 12; ++i)
        addDetail(*detail, 1, "a");
    detail->close();
    master->close();
    Table d(*db, "Tetel.dbf");
    d.open();
    const auto size = fs::file_size(db->resolve("Tetel.dbf"));
    ASSERT_LT(400u, size);
    std::vector<std::string> before(12, "a");
    struct rlimit old {};
    getrlimit(RLIMIT_FSIZE, &old);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    db->beginWork();
    addDetail(d, 2, "b");
    addDetail(d, 3, "c");
    struct rlimit lim = old;
    lim.rlim_cur = size; // the journal is smaller than the table; the table may not grow
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &lim), 0);
    // Not a failed save: the warning names the table the journal finishes later.
    const std::optional<Error> warning = db->commitWork();
    setrlimit(RLIMIT_FSIZE, &old);
    ASSERT_TRUE(warning);
    EXPECT_EQ(warning->code(), ErrorCode::WriteErr);
    EXPECT_NE(std::string(warning->what()).find("Tetel.dbf"), std::string::npos) << warning->what();
    std::signal(SIGXFSZ, oldHandler);
    std::vector<std::string> after = before;
    after.insert(after.end(), {"b", "c"});
    EXPECT_EQ(column(d, "TIP"), after);
    addDetail(d, 4, "d");
    for (const auto& e : fs::directory_iterator(dir.path()))
        EXPECT_FALSE(Journal::isJournalName(e.path().filename().string())) << e.path();
    d.close();
    Database fresh(dir.path());
    Table again(fresh, "Tetel.dbf");
    again.open();
    after.push_back("d");
    EXPECT_EQ(column(again, "TIP"), after);
}
