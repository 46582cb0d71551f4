// The navigator over a table: its actions, their cancellation, its buttons' state.
#include "tests/support/fake_services.h"
#include "tests/support/temp_database.h"

#include "ui/field_binding.h"
#include "ui/navigator_bar.h"
#include "ui/table_events.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QToolButton>

#include <gtest/gtest.h>

#include <array>
#include <ostream>

namespace {

using namespace testsupport;
using Nav = ui::NavigatorBar;

class NavigatorBarTest : public testing::Test {
protected:
    void SetUp() override {
        table = db.create("T_Eszktip.dbf", {textField("ESZKTIP", 30)});
        for (const char* n : {"Asztali gép", "Nyomtató", "Szkenner"})
            TempDatabase::append(*table, {n});
        table->first();
        nav.setTable(table.get());
    }
    FakeServices& fake = fakeServices();
    TempDatabase db;
    std::unique_ptr<dbase::Table> table;
    Nav nav;
};

TEST_F(NavigatorBarTest, ButtonsMoveTheCursor) {
    nav.button(Nav::Next)->click();
    EXPECT_EQ(table->asString("ESZKTIP"), "Nyomtató");
    nav.button(Nav::Last)->click();
    EXPECT_EQ(table->asString("ESZKTIP"), "Szkenner");
    nav.button(Nav::Prior)->click();
    EXPECT_EQ(table->asString("ESZKTIP"), "Nyomtató");
    nav.button(Nav::First)->click();
    EXPECT_EQ(table->asString("ESZKTIP"), "Asztali gép");
}

TEST_F(NavigatorBarTest, AHookCancelsAnActionSilently) {
    std::vector<Nav::Button> seen;
    nav.setBeforeAction([&](Nav::Button b) {
        seen.push_back(b);
        return b != Nav::Next;
    });
    QSignalSpy done(&nav, &Nav::actionDone);
    EXPECT_FALSE(nav.run(Nav::Next));
    EXPECT_EQ(table->asString("ESZKTIP"), "Asztali gép");
    EXPECT_EQ(done.count(), 0);
    EXPECT_TRUE(nav.run(Nav::Last));
    EXPECT_EQ(table->asString("ESZKTIP"), "Szkenner");
    EXPECT_EQ(done.count(), 1);
    EXPECT_EQ(seen, (std::vector<Nav::Button>{Nav::Next, Nav::Last}));
    EXPECT_TRUE(fake.messages.empty());
}

TEST_F(NavigatorBarTest, DeleteAsksTheTablesHandlersOnce) {
    ui::TableEvents& ev = ui::TableEvents::of(*table);
    ev.addBeforeDelete([](dbase::Table&) {
        return fakeServices().ask(QStringLiteral("Biztosan törölhető ?"),
                                  QStringLiteral("Törlés jóváhagyás:"));
    });
    fake.answer({ui::Button::No});
    EXPECT_FALSE(nav.run(Nav::Delete));
    EXPECT_EQ(table->recordCount(), 3u);
    EXPECT_EQ(fake.messages.size(), 1u) << "No ends the delete without a further message";

    fake.answer({ui::Button::Yes});
    EXPECT_TRUE(nav.run(Nav::Delete));
    EXPECT_EQ(table->recordCount(), 2u);
    EXPECT_EQ(fake.messages.size(), 2u);
}

TEST_F(NavigatorBarTest, ButtonsFollowTheTablesState) {
    auto enabled = [&](Nav::Button b) { return nav.button(b)->isEnabled(); };
    EXPECT_FALSE(enabled(Nav::First));
    EXPECT_FALSE(enabled(Nav::Prior));
    EXPECT_TRUE(enabled(Nav::Next));
    EXPECT_TRUE(enabled(Nav::Edit));
    EXPECT_FALSE(enabled(Nav::Post));
    EXPECT_FALSE(enabled(Nav::Cancel));
    nav.run(Nav::Last);
    EXPECT_TRUE(enabled(Nav::First));
    EXPECT_FALSE(enabled(Nav::Next));
    nav.run(Nav::Edit);
    EXPECT_TRUE(enabled(Nav::Post));
    EXPECT_TRUE(enabled(Nav::Cancel));
    EXPECT_FALSE(enabled(Nav::Edit));
    EXPECT_FALSE(enabled(Nav::Delete));
    nav.run(Nav::Cancel);
    EXPECT_FALSE(enabled(Nav::Post));
    table->emptyTable();
    nav.updateButtons();
    EXPECT_FALSE(enabled(Nav::Delete));
    EXPECT_FALSE(enabled(Nav::Edit));
    EXPECT_TRUE(enabled(Nav::Insert));
}

TEST_F(NavigatorBarTest, PostAndMovesTakeTheBoundControlsPendingInput) {
    QLineEdit edit;
    ui::bind(&edit, *table, "ESZKTIP");
    nav.run(Nav::Insert);
    edit.setText(QStringLiteral("Monitor"));
    emit edit.textEdited(edit.text()); // as typing does
    nav.run(Nav::Post);
    EXPECT_EQ(table->recordCount(), 4u);
    EXPECT_EQ(table->asString("ESZKTIP"), "Monitor");

    nav.run(Nav::First);
    edit.setText(QStringLiteral("Asztali számítógép"));
    emit edit.textEdited(edit.text());
    nav.run(Nav::Next); // moving on saves the change, as the cursor does
    nav.run(Nav::First);
    EXPECT_EQ(table->asString("ESZKTIP"), "Asztali számítógép");
}

// The four moving buttons right after a post, insert, delete or cancel, and after one step back and
// one step on from there, in record order and on a name tag, with the record ending up first, in the
// middle, last or gone.
struct FlagCase {
    const char* order;    // "" record order
    const char* standOn;  // the record the cursor is on before the operation
    Nav::Button start;    // Insert, Edit or Delete
    const char* written;  // typed into the record (nullptr: nothing)
    Nav::Button finish;   // Post or Cancel (ignored for Delete)
    const char* current;  // where the cursor stands afterwards (nullptr: on no record)
    const char* previous; // the record one step back (nullptr: the cursor is on the first one)
    const char* next;     // the record one step on (nullptr: on the last one)
};

void PrintTo(const FlagCase& c, std::ostream* os) {
    *os << "order '" << c.order << "' on " << c.standOn << " op " << c.start << "/" << c.finish << " "
        << (c.written ? c.written : "-");
}

class NavigatorFlags : public testing::TestWithParam<FlagCase> {
protected:
    void SetUp() override {
        // Record order Cecil, Anna, Béla; name order Anna, Béla, Cecil.
        table = db.create("T_Felhaszn.dbf", {textField("NEV", 25)}, {{"NEV", {"NEV"}}});
        for (const char* n : {"Cecil", "Anna", "Béla"})
            TempDatabase::append(*table, {n});
        nav.setTable(table.get());
    }
    std::string name() const { return table->asString("NEV"); }
    // First, prior, next, last.
    std::array<bool, 4> moving() const {
        return {nav.button(Nav::First)->isEnabled(), nav.button(Nav::Prior)->isEnabled(),
                nav.button(Nav::Next)->isEnabled(), nav.button(Nav::Last)->isEnabled()};
    }
    TempDatabase db;
    std::unique_ptr<dbase::Table> table;
    Nav nav;
};

TEST_P(NavigatorFlags, MovingButtonsAndMovesAfterTheOperation) {
    const FlagCase& c = GetParam();
    table->setIndexName(c.order);
    ASSERT_TRUE(nav.run(Nav::First)); // the begin flag is set: nothing may leave it standing
    while (name() != c.standOn)
        ASSERT_TRUE(nav.run(Nav::Next));

    ASSERT_TRUE(nav.run(c.start));
    if (c.start != Nav::Delete) {
        if (c.written) table->setString("NEV", c.written);
        ASSERT_TRUE(nav.run(c.finish));
    }
    using Moving = std::array<bool, 4>;
    constexpr Moving all{true, true, true, true}, none{false, false, false, false};
    constexpr Moving atFirst{false, false, true, true}, atLast{true, true, false, false};
    if (!c.current) {
        EXPECT_EQ(moving(), none);
        return;
    }
    EXPECT_EQ(name(), c.current);
    EXPECT_EQ(moving(), all) << "neither end has been run into";
    const std::uint32_t record = table->recNo();

    nav.button(Nav::Prior)->click();
    EXPECT_EQ(name(), c.previous ? c.previous : c.current);
    EXPECT_EQ(moving(), c.previous ? all : atFirst);

    ASSERT_TRUE(table->gotoRecNo(record));
    nav.button(Nav::Next)->click();
    EXPECT_EQ(name(), c.next ? c.next : c.current);
    EXPECT_EQ(moving(), c.next ? all : atLast);
}

const FlagCase kFlagCases[] = {
    // Inserts: at their place in the name order, at the end of the record order.
    {"NEV", "Anna", Nav::Insert, "Aladár", Nav::Post, "Aladár", nullptr, "Anna"},
    {"NEV", "Anna", Nav::Insert, "Bence", Nav::Post, "Bence", "Béla", "Cecil"},
    {"NEV", "Anna", Nav::Insert, "Zoltán", Nav::Post, "Zoltán", "Cecil", nullptr},
    {"", "Cecil", Nav::Insert, "Dénes", Nav::Post, "Dénes", "Béla", nullptr},
    // Edits that move the record in the name order, and one that keeps its place.
    {"NEV", "Cecil", Nav::Edit, "Ágnes", Nav::Post, "Ágnes", nullptr, "Anna"},
    {"NEV", "Anna", Nav::Edit, "Bianka", Nav::Post, "Bianka", "Béla", "Cecil"},
    {"NEV", "Anna", Nav::Edit, "Zsófia", Nav::Post, "Zsófia", "Cecil", nullptr},
    {"", "Cecil", Nav::Edit, "Cecília", Nav::Post, "Cecília", nullptr, "Anna"},
    // Cancelled inserts and edits: back on the record they started from.
    {"NEV", "Anna", Nav::Insert, "Xavér", Nav::Cancel, "Anna", nullptr, "Béla"},
    {"NEV", "Béla", Nav::Insert, nullptr, Nav::Cancel, "Béla", "Anna", "Cecil"},
    {"", "Béla", Nav::Insert, "Xavér", Nav::Cancel, "Béla", "Anna", nullptr},
    {"NEV", "Anna", Nav::Edit, "Xavér", Nav::Cancel, "Anna", nullptr, "Béla"},
    {"", "Béla", Nav::Edit, "Xavér", Nav::Cancel, "Béla", "Anna", nullptr},
    // Deletes: on to the next record, or back to the previous one at the end.
    {"NEV", "Anna", Nav::Delete, nullptr, Nav::Post, "Béla", nullptr, "Cecil"},
    {"NEV", "Béla", Nav::Delete, nullptr, Nav::Post, "Cecil", "Anna", nullptr},
    {"NEV", "Cecil", Nav::Delete, nullptr, Nav::Post, "Béla", "Anna", nullptr},
    {"", "Cecil", Nav::Delete, nullptr, Nav::Post, "Anna", nullptr, "Béla"},
};

INSTANTIATE_TEST_SUITE_P(OperationOrderPosition, NavigatorFlags, testing::ValuesIn(kFlagCases));

TEST_F(NavigatorBarTest, RecordsAddedToAnEmptyTableCanBeSteppedThrough) {
    table->emptyTable();
    nav.updateButtons();
    for (const char* n : {"Egér", "Billentyűzet", "Monitor"}) {
        ASSERT_TRUE(nav.run(Nav::Insert));
        table->setString("ESZKTIP", n);
        ASSERT_TRUE(nav.run(Nav::Post));
    }
    for (Nav::Button b : {Nav::First, Nav::Prior, Nav::Next, Nav::Last})
        EXPECT_TRUE(nav.button(b)->isEnabled()) << b;
    nav.button(Nav::First)->click();
    EXPECT_EQ(table->asString("ESZKTIP"), "Egér");
    nav.button(Nav::Next)->click();
    EXPECT_EQ(table->asString("ESZKTIP"), "Billentyűzet");
    EXPECT_TRUE(nav.button(Nav::Prior)->isEnabled());
    EXPECT_TRUE(nav.button(Nav::Next)->isEnabled());
    // The last one deleted leaves nothing to move to.
    while (!table->isEmpty())
        ASSERT_TRUE(nav.run(Nav::Delete));
    for (Nav::Button b : {Nav::First, Nav::Prior, Nav::Next, Nav::Last, Nav::Delete})
        EXPECT_FALSE(nav.button(b)->isEnabled()) << b;
}

TEST_F(NavigatorBarTest, HintsAndVisibleButtons) {
    nav.setHints({QStringLiteral("Első rekord|Első rekord !")});
    EXPECT_EQ(nav.button(Nav::First)->toolTip(), QStringLiteral("Első rekord"));
    EXPECT_EQ(nav.button(Nav::First)->statusTip(), QStringLiteral("Első rekord !"));
    nav.setVisibleButtons({Nav::First, Nav::Prior, Nav::Next, Nav::Last});
    EXPECT_FALSE(nav.button(Nav::Insert)->isVisibleTo(&nav));
    EXPECT_TRUE(nav.button(Nav::Last)->isVisibleTo(&nav));
}

} // namespace
