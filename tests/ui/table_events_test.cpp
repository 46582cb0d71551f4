// One hub per table hands every event to everyone who listens.
#include "tests/support/temp_database.h"

#include "ui/table_events.h"

#include <QObject>

#include <gtest/gtest.h>

#include <optional>

namespace {

using namespace testsupport;

class TableEventsTest : public testing::Test {
protected:
    // Two records, with the cursor on Acer. The tests count on this: one step leads to Canon, and
    // one delete leaves one record.
    void SetUp() override {
        table = db.create("T_Gyarto.dbf", {textField("GYART", 20)});
        for (const char* n : {"Acer", "Canon"})
            TempDatabase::append(*table, {n});
        table->first();
    }
    TempDatabase db;
    std::unique_ptr<dbase::Table> table;
};

TEST_F(TableEventsTest, EveryObserverHearsEveryEvent) {
    ui::TableEvents& ev = ui::TableEvents::of(*table);
    EXPECT_EQ(&ev, &ui::TableEvents::of(*table)) << "one hub per table";
    int scrollsA = 0, scrollsB = 0, posts = 0, deletes = 0;
    // Two separate listeners on the same signal: the second connection must not push out the
    // first.
    QObject a, b;
    QObject::connect(&ev, &ui::TableEvents::afterScroll, &a, [&] { ++scrollsA; });
    QObject::connect(&ev, &ui::TableEvents::afterScroll, &b, [&] { ++scrollsB; });
    QObject::connect(&ev, &ui::TableEvents::afterPost, &a, [&] { ++posts; });
    QObject::connect(&ev, &ui::TableEvents::afterDelete, &b, [&] { ++deletes; });
    // Moved on the table and not through the hub, so the hub has to learn of the step from the
    // table's own callback.
    table->next();
    EXPECT_EQ(scrollsA, 1);
    EXPECT_EQ(scrollsB, 1);
    ev.edit();
    table->setString("GYART", "Canon EOS");
    ev.post();
    EXPECT_EQ(posts, 1);
    table->remove(); // straight on the cursor: the hub hears it all the same
    EXPECT_EQ(deletes, 1);
    EXPECT_EQ(table->recordCount(), 1u);
}

TEST_F(TableEventsTest, TheFirstBeforeDeleteHandlerThatRefusesCancelsSilently) {
    ui::TableEvents& ev = ui::TableEvents::of(*table);
    std::vector<std::string> asked;
    bool allow = false;
    // The answer is read from allow at the time of the call, so the same handlers refuse first and
    // agree later without being added again.
    ev.addBeforeDelete([&](dbase::Table& t) {
        asked.push_back("first:" + t.asString("GYART"));
        return allow;
    });
    ev.addBeforeDelete([&](dbase::Table&) {
        asked.push_back("second");
        return true;
    });
    // Handlers are asked in the order they were added, and the first refusal ends the round:
    // "second" is missing from the list. A refusal is a plain false, with the record, the cursor
    // and the Browse state unchanged.
    EXPECT_FALSE(ev.remove());
    EXPECT_EQ(asked, (std::vector<std::string>{"first:Acer"}));
    EXPECT_EQ(table->recordCount(), 2u);
    EXPECT_EQ(table->asString("GYART"), "Acer");
    EXPECT_EQ(table->state(), dbase::State::Browse);

    allow = true;
    asked.clear();
    EXPECT_TRUE(ev.remove());
    // With the first handler agreeing, the second is asked as well, and the delete goes ahead when
    // both have said yes.
    EXPECT_EQ(asked, (std::vector<std::string>{"first:Acer", "second"}));
    EXPECT_EQ(table->recordCount(), 1u);
}

TEST_F(TableEventsTest, AHandlerGoesWithItsContext) {
    ui::TableEvents& ev = ui::TableEvents::of(*table);
    int asked = 0;
    {
        QObject form;
        // The comma expression counts the call and then refuses. The handler is tied to form by
        // the last argument.
        ev.addBeforeDelete([&](dbase::Table&) { return ++asked, false; }, &form);
        EXPECT_FALSE(ev.remove());
    }
    // The form is gone, and its refusing handler with it. The delete succeeds and the count stays
    // at 1, so the handler was not called a second time.
    EXPECT_TRUE(ev.remove());
    EXPECT_EQ(asked, 1);
}

TEST_F(TableEventsTest, ANewTableInTheSameStorageGetsAHubOfItsOwn) {
    // An optional keeps its value in place, so the second table has the address of the first. A
    // hub found by address alone would hand the new table the old hub, with the old listeners.
    std::optional<dbase::Table> slot;
    slot.emplace(db.db(), "T_Gyarto.dbf");
    slot->open();
    int oldScrolls = 0;
    QObject listener;
    QObject::connect(&ui::TableEvents::of(*slot), &ui::TableEvents::afterScroll, &listener,
                     [&] { ++oldScrolls; });
    slot.reset();
    slot.emplace(db.db(), "T_Gyarto.dbf"); // same address, another table
    slot->open();
    ui::TableEvents& fresh = ui::TableEvents::of(*slot);
    int scrolls = 0;
    // The same listener object is connected to both hubs and outlives both tables, so only the
    // hubs can keep the old connection from firing.
    QObject::connect(&fresh, &ui::TableEvents::afterScroll, &listener, [&] { ++scrolls; });
    slot->next();
    EXPECT_EQ(scrolls, 1);
    EXPECT_EQ(oldScrolls, 0) << "the old table's listeners hear nothing of the new one";
}

TEST_F(TableEventsTest, ReleaseGivesTheCallbacksBack) {
    // Asking for the hub is enough to fill the table's callbacks; release() must leave them empty
    // again.
    ui::TableEvents::of(*table);
    EXPECT_TRUE(table->afterScroll);
    ui::TableEvents::release(*table);
    EXPECT_FALSE(table->afterScroll);
    EXPECT_FALSE(table->beforeDelete);
}

TEST_F(TableEventsTest, EditingAnEmptyTableMakesANewRecord) {
    table->emptyTable();
    ui::TableEvents& ev = ui::TableEvents::of(*table);
    int changes = 0;
    QObject ctx;
    QObject::connect(&ev, &ui::TableEvents::stateChanged, &ctx, [&] { ++changes; });
    // There is no record to edit, so edit() starts an insert instead. Listeners hear of one change
    // of state, with no Edit state reported in between.
    ev.edit();
    EXPECT_EQ(table->state(), dbase::State::Insert);
    EXPECT_EQ(changes, 1);
}

} // namespace
