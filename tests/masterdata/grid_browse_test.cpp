// The tabular browse forms: columns and popup items by member, separators that belong to no
// column, column visibility kept between shows, the record count, and "Normál".
#include "masterdata/browse_members.h"

#include "dbase/table.h"
#include "tests/support/data_module_fixture.h"
#include "tests/support/fake_services.h"
#include "ui/db_grid.h"
#include "ui/form_host.h"
#include "ui/navigator_bar.h"
#include "ui/table_events.h"
#include "ui/table_model.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include <ostream>

using masterdata::GridBrowseForm;
using testsupport::addRecord;
using testsupport::q;

namespace {

// Opens a data module and creates the browse forms over it for each test, so column visibility,
// filters and records from one test do not reach the next.
class GridBrowse : public testsupport::DataModuleTest {
protected:
    void SetUp() override {
        DataModuleTest::SetUp();
        openDataModule();
        masterdata::createBrowseForms(openFormHost());
    }

    GridBrowseForm& form(const char* instance) { return hostForm<GridBrowseForm>(q(instance)); }
    // Clicks the popup item with this caption as the user does (the tick toggles first).
    static void clickItem(GridBrowseForm& f, const QString& caption) {
        // Takes the first item with the caption and stops there, so one call toggles one column.
        for (QAction* a : f.popupItems())
            if (!a->isSeparator() && a->text() == caption) {
                a->trigger();
                return;
            }
        // Throws when no item matches, so a mistyped caption fails the test instead of leaving the
        // columns silently as they were.
        throw std::runtime_error("no item " + caption.toStdString());
    }
    // The model counts just its visible columns here, so c is a position on screen.
    // isColumnVisible() takes the number in the full column list, and the two differ once a column
    // is hidden.
    static QStringList visibleTitles(GridBrowseForm& f) {
        QStringList out;
        for (int c = 0; c < f.model()->columnCount(); ++c)
            out << f.model()->headerData(c, Qt::Horizontal).toString();
        return out;
    }

    testsupport::FakeServices& fake = testsupport::fakeServices();
};

// The expected values are written out here instead of being read from the program's definitions,
// so a change there shows up as a failure.
struct Member {
    const char* instance;
    const char* caption;
    const char* table;
    int columns;
    // Separators included: Form110 has 20 items for 16 columns, so four of them are separators.
    int items;
    const char* normalForm; // what "Normál" opens
    const char* filterHint; // nullptr: no filter button
};

// The test framework calls this to name the parameter in its output. It finds it through the type,
// so it has to stay in the same namespace as Member.
void PrintTo(const Member& m, std::ostream* os) {
    *os << m.instance;
}

const Member kMembers[] = {
    {"Form110", "Gyártó adatok áttekintése /táblázatos/:", "tbl_T_Gyarto", 16, 20, "Form76",
     "Szűrés|Gyártó adatok szűrése !"},
    {"Form113", "Szállító adatok áttekintése /táblázatos/:", "tbl_T_Szall", 19, 25, "Form79",
     "Szűrés|Szállító adatok szűrése !"},
    {"Form114", "Felhasználó adatok keresése:", "tbl_T_Felhaszn", 7, 9, "Form81",
     "Szűrés|Felhasználó adatok szűrése !"},
    {"Form194", " Címtár megjelenítés - Táblázatos:", "tbl_Cimtar", 13, 18, "Form192", nullptr},
};

// Adds the parameter to the common fixture, so that the tests without one can go on using
// GridBrowse directly.
class GridMembers : public GridBrowse, public testing::WithParamInterface<Member> {};

TEST_P(GridMembers, GridAndPopupFollowTheDescriptor) {
    const Member& m = GetParam();
    GridBrowseForm& f = form(m.instance);
    EXPECT_EQ(f.windowTitle(), q(m.caption));
    // Compares addresses: the grid has to work on the data module's own table object, because the
    // filter and the current record are shared through it.
    EXPECT_EQ(&f.model()->table(), dm->table(m.table));
    EXPECT_EQ(int(f.model()->columns().size()), m.columns);
    // columns() is the full list and columnCount() the visible part; they agree here because
    // nothing is hidden yet.
    EXPECT_EQ(f.model()->columnCount(), m.columns);
    EXPECT_TRUE(f.grid()->isReadOnly());
    EXPECT_EQ(f.grid()->objectName(), QLatin1String("DBGrid1"));
    EXPECT_EQ(f.popupMenu()->objectName(), QLatin1String("PopupMenu1"));

    // The n-th non-separator item belongs to the n-th column, ticked at start, with its caption.
    const QList<QAction*> items = f.popupItems();
    // Has to hold before the loop, which uses the same index for the menu's items and the
    // definition's.
    ASSERT_EQ(items.size(), m.items);
    // Moves on only past real items, so it runs behind i by the number of separators seen so far.
    int column = 0;
    for (int i = 0; i < items.size(); ++i) {
        const masterdata::GridItem& item = f.def().items[std::size_t(i)];
        EXPECT_EQ(items[i]->isSeparator(), item.separator) << i;
        if (item.separator) {
            EXPECT_EQ(masterdata::columnOfItem(f.def().items, i), -1);
            EXPECT_TRUE(items[i]->text().isEmpty()) << i << ": a separator's text is drawn over its line";
            continue;
        }
        EXPECT_TRUE(items[i]->isCheckable() && items[i]->isChecked()) << i;
        EXPECT_EQ(masterdata::columnOfItem(f.def().items, i), column) << i;
        EXPECT_EQ(f.model()->columns()[std::size_t(column)].field, item.field) << i;
        ++column;
    }

    auto* normal = f.findChild<QPushButton*>(QStringLiteral("BitBtn2"));
    ASSERT_NE(normal, nullptr);
    EXPECT_EQ(normal->text(), q("Normál"));
    EXPECT_EQ(f.def().normalForm, QLatin1String(m.normalForm));
    auto* filter = f.findChild<QToolButton*>(QStringLiteral("SpeedButton1"));
    // A member without a hint must have no filter button at all, not just one without a text.
    if (m.filterHint) {
        ASSERT_NE(filter, nullptr);
        EXPECT_EQ(f.def().filterHint, q(m.filterHint));
    } else {
        EXPECT_EQ(filter, nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(Members, GridMembers, testing::ValuesIn(kMembers));

TEST_F(GridBrowse, ManufacturerItemsAndTheirObjectNames) {
    GridBrowseForm& f = form("Form110");
    const QList<QAction*> items = f.popupItems();
    EXPECT_EQ(items[0]->objectName(), QLatin1String("Gyrt1"));
    EXPECT_EQ(items[1]->objectName(), QLatin1String("HWSWgyrt1"));
    EXPECT_EQ(items[3]->objectName(), QLatin1String("Orszg1"));
    EXPECT_EQ(items[19]->objectName(), QLatin1String("EgybC1"));
    EXPECT_EQ(items[19]->text(), q("Egyéb - C"));
    // One separator stands before item 3, so it maps to column 2; all four stand before item 19,
    // which maps to column 15. Item 20 is past the end and gives -1, the same as a separator.
    EXPECT_EQ(masterdata::columnOfItem(f.def().items, 3), 2);
    EXPECT_EQ(masterdata::columnOfItem(f.def().items, 19), 15);
    EXPECT_EQ(masterdata::columnOfItem(f.def().items, 20), -1);
}

// "Adószám" at position 5 of the supplier popup controls column 3 (ADOSZ), not column 5.
TEST_F(GridBrowse, SeparatorIsNeverAColumn) {
    GridBrowseForm& f = form("Form113");
    ASSERT_EQ(f.popupItems()[5]->text(), q("Adószám"));
    f.popupItems()[5]->trigger();
    EXPECT_FALSE(f.model()->isColumnVisible(3));
    EXPECT_EQ(f.model()->columns()[3].field, "ADOSZ");
    // Checks the other 18 columns as well, so that hiding one too many, such as column 5, would be
    // noticed.
    for (int c = 0; c < 19; ++c)
        if (c != 3) {
            EXPECT_TRUE(f.model()->isColumnVisible(c)) << c;
        }
    // The list is searched for whole titles, so the longer title that contains the same word does
    // not count as a match.
    EXPECT_FALSE(visibleTitles(f).contains(q("Adószám")));
    EXPECT_TRUE(visibleTitles(f).contains(q("EU Adószám")));
}

// The user grid titles its last three columns with the field names; their items read otherwise.
TEST_F(GridBrowse, UserGridTitlesAndPopupCaptions) {
    GridBrowseForm& f = form("Form114");
    EXPECT_EQ(visibleTitles(f),
              (QStringList{q("Név"), q("Beosztás"), q("Telefon"), q("E-mail"), q("EA"), q("EB"), q("EC")}));
    QStringList captions;
    for (QAction* a : f.popupItems())
        if (!a->isSeparator()) captions << a->text();
    EXPECT_EQ(captions, (QStringList{q("Név"), q("Beosztás"), q("Telefon"), q("E-mail"), q("Egyéb - A"),
                                     q("Egyéb - B"), q("Egyéb - C")}));
}

// Hidden columns stay hidden when the form is closed and shown again; a second click shows them.
TEST_F(GridBrowse, ColumnVisibilityIsKeptBetweenShows) {
    addRecord(dm->tbl_T_Gyarto, {{"GYART", "Alfa"}});
    GridBrowseForm& f = form("Form110");
    host->show(f);
    // Item 3 of the menu, which is column 2; the last item is column 15.
    clickItem(f, q("Ország"));
    clickItem(f, q("Egyéb - C"));
    EXPECT_FALSE(f.model()->isColumnVisible(2));
    EXPECT_FALSE(f.model()->isColumnVisible(15));
    f.reject();

    host->show(f);
    EXPECT_FALSE(f.model()->isColumnVisible(2));
    EXPECT_FALSE(f.model()->isColumnVisible(15));
    // The tick has to agree with the column after the second show, or the next click would do the
    // opposite of what the menu says.
    EXPECT_FALSE(f.popupItems()[3]->isChecked());
    // 16 columns less the two hidden ones.
    EXPECT_EQ(f.model()->columnCount(), 14);
    clickItem(f, q("Ország"));
    EXPECT_TRUE(f.model()->isColumnVisible(2));
    EXPECT_TRUE(f.popupItems()[3]->isChecked());
    f.reject();

    // Another member keeps its own columns.
    EXPECT_EQ(form("Form113").model()->columnCount(), 19);
}

// Every column hidden: the grid is empty, the navigator still moves the record.
TEST_F(GridBrowse, AllColumnsHiddenNavigatorStillMoves) {
    dbase::Table& t = dm->tbl_T_Felhaszn;
    for (const char* n : {"Béla", "Anna"})
        addRecord(t, {{"NEV", n}});
    // Added in the other order, but the table goes by name, so the first record is Anna and one
    // step leads to Béla.
    t.first();
    GridBrowseForm& f = form("Form114");
    host->show(f);
    for (QAction* a : f.popupItems())
        if (!a->isSeparator()) a->trigger();
    // The current record belongs to the table and not to a column, so the navigator can still move
    // with nothing to display.
    EXPECT_EQ(f.model()->columnCount(), 0);
    f.navigator()->run(ui::NavigatorBar::Next);
    EXPECT_EQ(t.asString("NEV"), "Béla");
    f.reject();
}

TEST_F(GridBrowse, ShowCountsWhatTheFilterLetsThrough) {
    dbase::Table& t = dm->tbl_T_Szall;
    for (const char* n : {"Alfa", "Béta", "Gamma"})
        addRecord(t, {{"SZALL", n}});
    GridBrowseForm& f = form("Form113");
    host->show(f);
    EXPECT_EQ(f.countLabel()->text(), QStringLiteral("3"));
    f.reject();
    // Set while the form is closed, so the new number can only come from counting again at the
    // next show: three records less the excluded one.
    t.setFilter("SZALL <> 'Béta'");
    t.setFiltered(true);
    host->show(f);
    EXPECT_EQ(f.countLabel()->text(), QStringLiteral("2"));
    EXPECT_EQ(f.model()->rowCount(), 2);
    f.reject();
}

// "Normál" opens the record browse form on the record current in the grid.
TEST_F(GridBrowse, NormalOpensTheRecordBrowseFormOnTheSameRecord) {
    dbase::Table& t = dm->tbl_Cimtar;
    for (const char* n : {"Cecília", "Aladár", "Bence"})
        addRecord(t, {{"NEV", n}});
    GridBrowseForm& f = form("Form194");
    host->show(f);
    // Rows count from 0 in name order: Aladár, Bence, Cecília.
    f.model()->moveTo(1);
    EXPECT_EQ(t.asString("NEV"), "Bence");
    f.BitBtn2Click();
    auto* browse = host->form<masterdata::BrowseForm>(QStringLiteral("Form192"));
    ASSERT_NE(browse, nullptr);
    EXPECT_TRUE(browse->isVisible());
    EXPECT_EQ(qobject_cast<QLineEdit*>(browse->control("NEV"))->text(), q("Bence"));
    // Both forms stand on the same table, so a step in the record form also moves the grid's
    // current row, from 1 to 2.
    browse->navigator()->run(ui::NavigatorBar::Next);
    EXPECT_EQ(f.model()->currentRow(), 2);
    browse->reject();
    f.reject();
}

TEST_F(GridBrowse, KeepIndexPutsTheIndexBackOnClose) {
    // A copy, so changing the name and the option leaves the shared definitions as they are. The
    // new name keeps the form apart from those the host already holds.
    masterdata::GridBrowseFormDef def = masterdata::gridBrowseDefs()[0];
    def.instanceName = QStringLiteral("FormKeep");
    def.keepIndex = true;
    dbase::Table& t = dm->tbl_T_Gyarto;
    auto& f = host->create<GridBrowseForm>(def.instanceName, def, t, *host);
    host->show(f);
    // Takes the index away while the form is showing; closing has to bring back the one that was
    // in force when it was shown.
    t.setIndexName("");
    f.reject();
    EXPECT_EQ(t.indexName(), "GYART");
}

} // namespace
