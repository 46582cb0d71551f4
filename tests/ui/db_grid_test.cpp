// The grid as its user sees it: logical values in the program's words, a column without a title, and a
// grid unbound from its table, which shows the titles over no rows and follows nothing until it is
// bound again. Qt's model tester watches what the grid shows.
#include "tests/support/temp_database.h"

#include "ui/db_grid.h"
#include "ui/table_events.h"
#include "ui/table_model.h"

#include "dbase/table.h"

#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QStyledItemDelegate>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

using testsupport::logicalField;
using testsupport::textField;

constexpr auto kFatal = QAbstractItemModelTester::FailureReportingMode::Fatal;

class Grid : public testing::Test {
protected:
    void SetUp() override {
        table = db.create("Teendo.dbf", {textField("SZOV", 20), logicalField("OK")});
        for (auto row : {std::vector<std::string>{"Mentés", "T"}, {"Csere", "F"}, {"Leltár", ""}})
            testsupport::TempDatabase::append(*table, row);
        table->first();
    }

    // What the grid paints in a cell and what a screen reader reads there.
    std::pair<QString, QString> shownAndRead(ui::DbGrid& grid, int row, int column) {
        const QModelIndex index = grid.model()->index(row, column);
        auto* delegate = static_cast<QStyledItemDelegate*>(grid.itemDelegateForIndex(index));
        const QString painted = delegate->displayText(index.data(), grid.locale());
        QAccessibleInterface* table = QAccessible::queryAccessibleInterface(&grid);
        QAccessibleInterface* cell = table && table->tableInterface() ? table->tableInterface()->cellAt(row, column)
                                                                      : nullptr;
        const QString read = cell ? cell->text(QAccessible::Name) : QStringLiteral("(nothing read)");
        if (table) QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(table));
        return {painted, read};
    }

    testsupport::TempDatabase db;
    std::unique_ptr<dbase::Table> table;
};

TEST_F(Grid, ALogicalFieldReadsTrueOrFalseAndItsColumnHoldsTheWord) {
    ui::DbGrid grid;
    ui::TableModel& m = grid.setTable(*table);
    m.setColumns({{"SZOV", QStringLiteral("Szöveg")}, {"OK", QString(), true, false, Qt::AlignHCenter, true}});
    QAbstractItemModelTester tester(grid.model(), kFatal);
    grid.show();
    EXPECT_EQ(m.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Szöveg"));
    EXPECT_EQ(m.headerData(1, Qt::Horizontal).toString(), QString()) << "no title, not the field's name";
    const std::pair<QString, QString> expected[] = {
        {QStringLiteral("True"), QStringLiteral("True")},
        {QStringLiteral("False"), QStringLiteral("False")},
        {QString(), QString()}, // never set: nothing to read
    };
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(shownAndRead(grid, row, 1), expected[row]) << row;
    const int word = grid.fontMetrics().horizontalAdvance(QStringLiteral("False"));
    EXPECT_GE(grid.columnWidth(1), word);
    // The editor of a cell gets the stored letter, which is what it writes back.
    EXPECT_EQ(m.data(m.index(0, 1), Qt::EditRole).toString(), QStringLiteral("T"));

    // A field's title shown where a column is given none but is not untitled.
    m.setColumns({{"SZOV", QString()}});
    EXPECT_EQ(m.headerData(0, Qt::Horizontal).toString(), QStringLiteral("SZOV"));
}

TEST_F(Grid, AnUnboundGridShowsItsTitlesOverNoRowsUntilItIsBoundAgain) {
    ui::DbGrid grid;
    ui::TableModel& m = grid.setTable(*table);
    m.setColumns({{"SZOV", QStringLiteral("Szöveg")}, {"OK", QStringLiteral("Kész")}});
    grid.show();
    grid.setColumnWidth(0, 170); // the user widens a column
    m.setColumnVisible(1, false);
    table->next();
    ASSERT_EQ(grid.currentIndex().row(), 1);

    grid.unbind();
    EXPECT_FALSE(grid.isBound());
    auto tester = std::make_unique<QAbstractItemModelTester>(grid.model(), kFatal);
    EXPECT_EQ(grid.model()->rowCount(), 0);
    ASSERT_EQ(grid.model()->columnCount(), 1);
    EXPECT_EQ(grid.model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Szöveg"));
    EXPECT_TRUE(grid.horizontalHeader()->isVisible());
    EXPECT_EQ(grid.columnWidth(0), 170);
    // The table moves and changes on: the grid shows nothing of it, and its keys change nothing.
    table->last();
    testsupport::TempDatabase::append(*table, {"Új", "F"});
    ui::TableEvents::of(*table).refresh();
    EXPECT_EQ(grid.model()->rowCount(), 0);
    EXPECT_FALSE(grid.currentIndex().isValid());
    grid.setFocus();
    QTest::keyClick(&grid, Qt::Key_Insert);
    EXPECT_EQ(table->state(), dbase::State::Browse);
    // Titles follow the columns while unbound.
    m.setColumnVisible(1, true);
    EXPECT_EQ(grid.model()->columnCount(), 2);
    EXPECT_EQ(grid.model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Kész"));
    EXPECT_EQ(grid.columnWidth(0), 170);
    tester.reset();

    grid.bind();
    EXPECT_TRUE(grid.isBound());
    EXPECT_EQ(grid.model(), &m);
    EXPECT_EQ(grid.model()->rowCount(), 4);
    EXPECT_EQ(grid.currentIndex().row(), m.currentRow());
    EXPECT_EQ(grid.model()->index(grid.currentIndex().row(), 0).data().toString(),
              QString::fromStdString(table->asString("SZOV")));
    EXPECT_EQ(grid.columnWidth(0), 170);
    grid.bind(); // bound already: nothing changes
    EXPECT_EQ(grid.model(), &m);

    // setTable binds whatever the grid was.
    grid.unbind();
    ui::TableModel& again = grid.setTable(*table);
    EXPECT_TRUE(grid.isBound());
    EXPECT_EQ(grid.model(), &again);
}

// Unbound before it is first shown, a grid walks none of its table's rows.
TEST_F(Grid, AGridUnboundBeforeItShowsReadsNoRows) {
    ui::DbGrid grid;
    ui::TableModel& m = grid.setTable(*table);
    grid.unbind();
    grid.show();
    EXPECT_TRUE(m.dormant());
    EXPECT_EQ(grid.model()->rowCount(), 0);
    grid.bind();
    EXPECT_EQ(grid.model()->rowCount(), 3);
    EXPECT_EQ(grid.currentIndex().row(), 0);
}

} // namespace
