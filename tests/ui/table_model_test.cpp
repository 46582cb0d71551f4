// The grid model over a cursor, and the grid that moves the cursor. Qt's model tester watches every
// model under test and stops the test at the first broken promise of the item-model contract.
#include "tests/support/accessibility.h"
#include "tests/support/modal_driver.h"
#include "tests/support/temp_database.h"

#include "dbase/table_file.h"
#include "ui/db_grid.h"
#include "ui/table_events.h"
#include "ui/table_model.h"

#include <QAbstractItemModelTester>
#include <QLineEdit>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using testsupport::numberField;
using testsupport::textField;

constexpr auto kFatal = QAbstractItemModelTester::FailureReportingMode::Fatal;

class TableModelTest : public testing::Test {
protected:
    void SetUp() override {
        // The index is created but not chosen, so the rows come in record order until a test calls
        // setIndexName().
        table = db.create("Gyarto.dbf", {textField("GYART", 20), textField("ORSZ", 10), numberField("DB", 5)},
                          {{"GYART", {"GYART"}}});
        // The names are out of alphabetical order, so that record order and index order differ,
        // and Árkád has no number, which must read as an empty text.
        for (auto row : {std::vector<std::string>{"Canon", "JP", "3"},
                         {"Acer", "TW", "1"},
                         {"Brother", "JP", "2"},
                         {"Árkád", "HU", ""}})
            testsupport::TempDatabase::append(*table, row);
        table->first();
    }

    // Reads a whole column through data(), as a view would. The number c counts the visible
    // columns, so the same field can have another number after one is hidden.
    QStringList column(const ui::TableModel& m, int c) const {
        QStringList out;
        for (int r = 0; r < m.rowCount(); ++r)
            out << m.data(m.index(r, c)).toString();
        return out;
    }

    testsupport::TempDatabase db;
    std::unique_ptr<dbase::Table> table;
};

TEST_F(TableModelTest, RowsAndColumnsFollowTheCursorsView) {
    ui::TableModel m(*table);
    QAbstractItemModelTester tester(&m, kFatal);
    ASSERT_EQ(m.columnCount(), 3);
    EXPECT_EQ(m.headerData(0, Qt::Horizontal).toString(), QStringLiteral("GYART"));
    EXPECT_EQ(column(m, 0), (QStringList{"Canon", "Acer", "Brother", "Árkád"}));
    EXPECT_EQ(column(m, 2), (QStringList{"3", "1", "2", ""}));

    table->setIndexName("GYART");
    // Choosing an index is followed by a refresh() so that the model reads the rows anew. The
    // filter below has no such call: the model must follow setFiltered() by itself.
    ui::TableEvents::of(*table).refresh();
    // Á sorts with A, so Árkád stands between Acer and Brother; by character code it would come
    // after Canon.
    EXPECT_EQ(column(m, 0), (QStringList{"Acer", "Árkád", "Brother", "Canon"}))
        << "Hungarian order of the index";

    table->setFilter("ORSZ = 'JP'");
    table->setFiltered(true);
    EXPECT_EQ(column(m, 0), (QStringList{"Brother", "Canon"}));
    table->setFiltered(false);
    EXPECT_EQ(m.rowCount(), 4);
}

TEST_F(TableModelTest, ColumnsHaveTitlesAndCanBeHiddenAndShown) {
    ui::TableModel m(*table);
    QAbstractItemModelTester tester(&m, kFatal);
    m.setColumns({{"GYART", QStringLiteral("Gyártó")}, {"ORSZ", QStringLiteral("Ország")}, {"DB", {}}});
    EXPECT_EQ(m.headerData(2, Qt::Horizontal).toString(), QStringLiteral("DB")) << "no title: the field name";

    // Hiding must be announced as a removed column, so that a view can keep the rest of its state.
    QSignalSpy removed(&m, &QAbstractItemModel::columnsRemoved);
    m.setColumnVisible(1, false);
    EXPECT_EQ(removed.count(), 1);
    ASSERT_EQ(m.columnCount(), 2);
    EXPECT_EQ(m.headerData(1, Qt::Horizontal).toString(), QStringLiteral("DB"));
    // Columns have two numberings. modelColumn() goes from the defined columns to the visible ones
    // and gives -1 for a hidden one; gridColumn() goes back. With column 1 hidden, visible column
    // 1 is defined column 2.
    EXPECT_EQ(m.modelColumn(1), -1);
    EXPECT_EQ(m.gridColumn(1), 2);
    EXPECT_EQ(column(m, 1), (QStringList{"3", "1", "2", ""}));

    for (int c = 0; c < 3; ++c)
        m.setColumnVisible(c, false);
    EXPECT_EQ(m.columnCount(), 0);
    EXPECT_EQ(m.rowCount(), 4) << "an empty grid still has its records";

    // Shown again in reverse, 1 before 0, yet the titles come back in the order in which the
    // columns were defined.
    m.setColumnVisible(1, true);
    m.setColumnVisible(0, true);
    EXPECT_EQ(m.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Gyártó"));
    EXPECT_EQ(m.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Ország"));
}

TEST_F(TableModelTest, MovingTheCursorMovesTheCurrentRowWithoutRebuildingTheRows) {
    ui::TableModel m(*table);
    QAbstractItemModelTester tester(&m, kFatal);
    // A reset would make a view drop its selection and scroll position at each step of the cursor,
    // so none may occur during the moves below.
    QSignalSpy resets(&m, &QAbstractItemModel::modelReset);
    QSignalSpy current(&m, &ui::TableModel::currentRowChanged);
    EXPECT_EQ(m.currentRow(), 0);
    table->next();
    table->next();
    EXPECT_EQ(m.currentRow(), 2);
    table->last();
    EXPECT_EQ(m.currentRow(), 3);
    EXPECT_EQ(resets.count(), 0);
    ASSERT_FALSE(current.isEmpty());
    // The last signal must carry the final row; how many signals came before it is left open.
    EXPECT_EQ(current.last().at(0).toInt(), 3);
}

TEST_F(TableModelTest, PostsAndDeletesAreShown) {
    ui::TableModel m(*table);
    QAbstractItemModelTester tester(&m, kFatal);
    ui::TableEvents& ev = ui::TableEvents::of(*table);
    ev.insert();
    EXPECT_EQ(m.rowCount(), 5) << "the new record's row";
    // The new record's row is the last one and is current before anything has been posted. The
    // post then fills this row and adds no other.
    EXPECT_EQ(m.currentRow(), 4);
    table->setString("GYART", "Dell");
    ev.post();
    EXPECT_EQ(m.rowCount(), 5);
    EXPECT_EQ(m.data(m.index(4, 0)).toString(), QStringLiteral("Dell"));

    table->first();
    ev.remove();
    EXPECT_EQ(column(m, 0), (QStringList{"Acer", "Brother", "Árkád", "Dell"}));
    // Canon was deleted from row 0, so the rows below move up and the cursor stands on Acer, again
    // at row 0.
    EXPECT_EQ(m.currentRow(), 0);

    ev.insert();
    ev.cancel();
    EXPECT_EQ(m.rowCount(), 4) << "a cancelled insert leaves no row";
}

TEST_F(TableModelTest, TheCurrentRowShowsTheEditBuffer) {
    ui::TableModel m(*table);
    QAbstractItemModelTester tester(&m, kFatal);
    ui::TableEvents& ev = ui::TableEvents::of(*table);
    table->next();
    ev.edit();
    // Written into the edit buffer on the table itself, so refresh() tells the views to read it.
    // Nothing is posted, which is why cancel() brings Acer back.
    table->setString("GYART", "Asus");
    ev.refresh();
    EXPECT_EQ(m.data(m.index(1, 0)).toString(), QStringLiteral("Asus"));
    // The row header marks the state of the current record; "I" is its sign during an edit.
    EXPECT_EQ(m.headerData(1, Qt::Vertical).toString(), QStringLiteral("I"));
    ev.cancel();
    EXPECT_EQ(m.data(m.index(1, 0)).toString(), QStringLiteral("Acer"));
}

TEST_F(TableModelTest, EditingACellWritesTheRecord) {
    ui::TableModel m(*table);
    QAbstractItemModelTester tester(&m, kFatal);
    ASSERT_TRUE(m.flags(m.index(2, 2)) & Qt::ItemIsEditable);
    // The cursor is on row 0 when row 2 is written: setData() has to move it there first and then
    // open the edit. Rows count from 0 and records from 1, so row 2 is record 3. The change waits
    // in the buffer until post().
    EXPECT_TRUE(m.setData(m.index(2, 2), QStringLiteral("12")));
    EXPECT_EQ(table->recNo(), 3u);
    EXPECT_EQ(table->state(), dbase::State::Edit);
    EXPECT_EQ(m.data(m.index(2, 2)).toString(), QStringLiteral("12"));
    ui::TableEvents::of(*table).post();
    EXPECT_EQ(table->asInt("DB"), 12);

    m.setReadOnly(true);
    // Read-only is kept in two places: the flags stop a view from opening an editor, and setData()
    // refuses a caller that does not ask the flags.
    EXPECT_FALSE(m.flags(m.index(2, 2)) & Qt::ItemIsEditable);
    EXPECT_FALSE(m.setData(m.index(2, 2), QStringLiteral("13")));
}

TEST_F(TableModelTest, ADetailFollowsItsMaster) {
    auto items =
        db.create("Tetel.dbf", {textField("GYART", 20), textField("TIPUS", 10)}, {{"GYART", {"GYART"}}});
    for (auto row : {std::vector<std::string>{"Acer", "A1"}, {"Canon", "C1"}, {"Canon", "C2"}})
        testsupport::TempDatabase::append(*items, row);
    // The detail shows the records whose key in the chosen index equals the master's GYART, so the
    // index is chosen before the master is linked.
    items->setIndexName("GYART");
    items->setMasterSource(table.get());
    items->setMasterFields("GYART");
    ui::TableModel m(*items);
    QAbstractItemModelTester tester(&m, kFatal);
    // The master has no index chosen, so its steps follow record order: Canon with two items, Acer
    // with one, Brother with none. The model must change its number of rows each time, down to
    // zero.
    table->first(); // Canon
    EXPECT_EQ(column(m, 1), (QStringList{"C1", "C2"}));
    table->next(); // Acer
    EXPECT_EQ(column(m, 1), (QStringList{"A1"}));
    table->next(); // Brother
    EXPECT_EQ(m.rowCount(), 0);
}

TEST_F(TableModelTest, TheGridAndTheCursorMoveTogether) {
    ui::DbGrid grid;
    ui::TableModel& m = grid.setTable(*table);
    QAbstractItemModelTester tester(&m, kFatal);
    grid.show();
    EXPECT_EQ(grid.currentIndex().row(), 0);
    // Choosing a cell moves the cursor to its record. In the other direction the cursor changes
    // the row alone, and the chosen column 1 is kept.
    grid.setCurrentIndex(m.index(2, 1));
    EXPECT_EQ(table->asString("GYART"), "Brother");
    table->last();
    EXPECT_EQ(grid.currentIndex().row(), 3);
    EXPECT_EQ(grid.currentIndex().column(), 1);
}

// A form built at start-up and never opened must not read its table: a grid built hidden shows no
// rows to its view and walks none until it is shown, and then shows every row and the cursor's.
TEST(HiddenGrid, WalksItsRowsOnlyWhenShown) {
    // The cache size belongs to all table files, so the old value is put back at the end. The
    // inner block destroys the grid and the table before that happens.
    const std::size_t was = dbase::TableFile::cacheBytes();
    dbase::TableFile::setCacheBytes(0, 1); // one record per block: the blocks read are the records read
    {
        testsupport::TempDatabase db;
        auto t = db.create("Tetel.dbf", {textField("NEV", 10), numberField("DB", 5)}, {{"NEV", {"NEV"}}});
        // The names rise with the record numbers, so row i holds "tétel" followed by 1000 + i in
        // either order.
        for (int i = 0; i < 200; ++i)
            testsupport::TempDatabase::append(*t, {"tétel" + std::to_string(1000 + i), std::to_string(i)});
        t->close();
        t->open(); // nothing cached but what the open reads
        ui::DbGrid grid;
        ui::TableModel& m = grid.setTable(*t);
        QAbstractItemModelTester tester(&m, kFatal);
        // The cursor moves while the grid is hidden. The model must take note of this without
        // walking the rows to find the cursor's place.
        t->last();
        t->prior();
        EXPECT_EQ(grid.model()->rowCount(), 0);
        // With one record in a block, this allows four records to be held out of 200. Walking the
        // rows would leave far more.
        EXPECT_LE(t->fileData()->cachedBlocks(), 4u);

        grid.show();
        EXPECT_EQ(grid.model()->rowCount(), 200);
        // last() and prior() left the cursor on the 199th record, which is row 198; showing the
        // grid must find that row although no cursor move follows.
        EXPECT_EQ(grid.currentIndex().row(), 198);
        EXPECT_EQ(m.data(m.index(198, 0)).toString(), QStringLiteral("tétel1198"));
        // All 200 rows were walked, yet 16 blocks remain: with a limit of 0 bytes the cache still
        // keeps that many. The count therefore shows reads just up to 16, which is enough for the
        // check for at most 4 above.
        EXPECT_EQ(t->fileData()->cachedBlocks(), 16u);
    }
    dbase::TableFile::setCacheBytes(was);
}

} // namespace

// Numbers in a grid: the program's shown form ("35", "2,5"), the same text for the model, the painted
// cell and a screen reader, under the program's locale and under Qt's C default; a cell edited by keys
// takes the decimal comma or point and stores the value.
class GridNumbers : public testing::TestWithParam<QLocale> {
protected:
    void SetUp() override {
        // The old default locale is saved before it is replaced. It holds for the whole process,
        // so TearDown must restore it for the tests that follow.
        kept = QLocale();
        QLocale::setDefault(GetParam());
        table = db.create("Rakt_mozg.dbf",
                          {textField("MEGN", 10), numberField("BEVET", 15, 2), numberField("TTSZ", 9)});
        for (auto row : {std::vector<std::string>{"egér", "35", "1"},
                         {"billentyű", "2.5", "24"},
                         {"kábel", "-0.75", "1000"},
                         {"monitor", "", ""}})
            testsupport::TempDatabase::append(*table, row);
        table->first();
    }
    void TearDown() override { QLocale::setDefault(kept); }

    QLocale kept;
    testsupport::TempDatabase db;
    std::unique_ptr<dbase::Table> table;
};

TEST_P(GridNumbers, ACellReadsWhatItPaints) {
    ui::DbGrid grid;
    ui::TableModel& m = grid.setTable(*table);
    grid.show();
    ASSERT_EQ(table->asString("BEVET"), "35.00") << "stored with the point and two decimals";
    // The first list is column 1 and the second column 2, hence c - 1 below. Zeros at the end of
    // the decimals are dropped, the decimal sign is a comma under both locales, 1000 has no group
    // separator, and an empty number is an empty text, not 0.
    const QStringList shown[] = {{"35", "2,5", "-0,75", ""}, {"1", "24", "1000", ""}};
    for (int c : {1, 2})
        for (int r = 0; r < m.rowCount(); ++r) {
            const QModelIndex i = m.index(r, c);
            const QString expected = shown[c - 1].at(r);
            EXPECT_EQ(i.data(Qt::DisplayRole).toString(), expected) << r << "," << c;
            EXPECT_EQ(i.data(Qt::EditRole).toString(), expected) << "an editor starts from the shown text";
            // The painted text and the screen reader's text are fetched apart from data(), because
            // a delegate could format the number by the locale on its way to either.
            EXPECT_EQ(testsupport::paintedCellText(&grid, i), expected);
            EXPECT_EQ(testsupport::accessibleCellText(&grid, r, c), expected);
        }
}

TEST_P(GridNumbers, ACellEditedByKeysStoresTheValueTyped) {
    ui::DbGrid grid;
    ui::TableModel& m = grid.setTable(*table);
    grid.show();
    testsupport::activate(&grid);
    const struct {
        const char* keys;
        const char* stored;
        const char* shown;
    } cases[] = {{"1234,5", "1234.50", "1234,5"}, {"7.25", "7.25", "7,25"}, {"12", "12.00", "12"}};
    for (const auto& c : cases) {
        // All three cases edit the same cell, so each editor opens on what the case before has
        // stored: "2,5", then "1234,5", then "7,25".
        grid.setCurrentIndex(m.index(1, 1));
        QTest::keyClick(&grid, Qt::Key_F2);
        auto* editor = grid.focusWidget();
        // Stops the test if F2 opened no line edit, as the lines below use the pointer without a
        // further check.
        ASSERT_TRUE(qobject_cast<QLineEdit*>(editor));
        EXPECT_EQ(qobject_cast<QLineEdit*>(editor)->text(), m.index(1, 1).data().toString());
        qobject_cast<QLineEdit*>(editor)->selectAll();
        QTest::keyClicks(editor, QString::fromLatin1(c.keys));
        // Return hands the text to the model, which puts it in the edit buffer; the stored value
        // is compared after the post.
        QTest::keyClick(editor, Qt::Key_Return);
        ui::TableEvents::of(*table).post();
        // The field has two decimals, so "12" is stored as "12.00" and still shown as "12". Comma
        // and point are both read as the decimal sign, whatever the locale.
        EXPECT_EQ(table->asString("BEVET"), c.stored) << c.keys;
        EXPECT_EQ(m.index(1, 1).data().toString(), QString::fromUtf8(c.shown)) << c.keys;
    }
    // Opening the editor on a value and leaving it unchanged stores the same value.
    grid.setCurrentIndex(m.index(2, 1));
    // The editor starts with "-0,75", so the comma the grid itself wrote must be read back as the
    // decimal sign. If it were not, merely opening a cell and leaving it would change the record.
    QTest::keyClick(&grid, Qt::Key_F2);
    QTest::keyClick(grid.focusWidget(), Qt::Key_Return);
    ui::TableEvents::of(*table).post();
    EXPECT_EQ(table->asString("BEVET"), "-0.75");
}

// Runs each test under a locale with a decimal comma and under one with a decimal point, with the
// same expected texts.
INSTANTIATE_TEST_SUITE_P(Locales, GridNumbers,
                         testing::Values(QLocale(QLocale::Hungarian, QLocale::Hungary), QLocale::c()),
                         [](const auto& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names and needs them to be distinct, so each locale gets a plain
                             // word.
                             return info.param.language() == QLocale::C ? "C" : "Hungarian";
                         });
