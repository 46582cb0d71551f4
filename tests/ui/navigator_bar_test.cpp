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

TEST_F(NavigatorBarTest, HintsAndVisibleButtons) {
    nav.setHints({QStringLiteral("Első rekord|Első rekord !")});
    EXPECT_EQ(nav.button(Nav::First)->toolTip(), QStringLiteral("Első rekord"));
    EXPECT_EQ(nav.button(Nav::First)->statusTip(), QStringLiteral("Első rekord !"));
    nav.setVisibleButtons({Nav::First, Nav::Prior, Nav::Next, Nav::Last});
    EXPECT_FALSE(nav.button(Nav::Insert)->isVisibleTo(&nav));
    EXPECT_TRUE(nav.button(Nav::Last)->isVisibleTo(&nav));
}

} // namespace
