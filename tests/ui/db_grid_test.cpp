// The grid as its user sees it: logical values in the program's words, a column without a title, a
// grid unbound from its table, which shows the titles over no rows and follows nothing until it is
// bound again, and a cell cut by its column or the grid's edge showing its whole text where the
// pointer rests, cut by characters, and a cut title shown whole as a tip. Qt's model tester watches
// what the grid shows.
#include "tests/support/temp_database.h"

#include "ui/db_grid.h"
#include "ui/hints.h"
#include "ui/table_events.h"
#include "ui/table_model.h"

#include "dbase/table.h"

#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QStyledItemDelegate>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

#include <cmath>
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
        QAccessibleInterface* cell =
            table && table->tableInterface() ? table->tableInterface()->cellAt(row, column) : nullptr;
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
    m.setColumns(
        {{"SZOV", QStringLiteral("Szöveg")}, {"OK", QString(), true, false, Qt::AlignHCenter, true}});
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

// The pointer resting on a cell whose text the grid cuts shows the whole text as a tool tip; on a
// cell shown whole, or below the last row, the grid's own hint shows. A text is cut by a narrow
// column, or by the grid's right edge where the column runs past it.
TEST_F(Grid, ACutCellShowsItsWholeTextWhereThePointerRestsAndAWholeOneTheGridsHint) {
    testsupport::TempDatabase::append(*table, {"Mentés ellenőrzése", "T"});
    table->first();
    const QString hint = QStringLiteral("Dupla click: rekord megtekintése");
    ui::DbGrid grid;
    ui::TableModel& m = grid.setTable(*table);
    m.setColumns({{"OK", QStringLiteral("Kész")}, {"SZOV", QStringLiteral("Szöveg")}});
    grid.setReadOnly(true);
    ui::setHint(&grid, hint + QStringLiteral("|") + hint + QStringLiteral(" !"));
    grid.resize(300, 200);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    const int longText = grid.fontMetrics().horizontalAdvance(QStringLiteral("Mentés ellenőrzése"));
    const int shortText = grid.fontMetrics().horizontalAdvance(QStringLiteral("Leltár"));

    // What shows where the pointer rests: the tool tip's text.
    auto tipAt = [&grid](QPoint at) {
        QTest::mouseMove(grid.viewport(), at);
        QHelpEvent help(QEvent::ToolTip, at, grid.viewport()->mapToGlobal(at));
        QApplication::sendEvent(grid.viewport(), &help);
        return QToolTip::text();
    };
    struct Case {
        const char* name;
        int okWidth;   // the first column's width
        int textWidth; // the text column's width
        int row;       // 3: "Mentés ellenőrzése", 2: "Leltár"
        bool cut;
    };
    const int room = grid.viewport()->width();
    for (const Case& c :
         {Case{"a narrow column cuts the long text", 60, longText / 2, 3, true},
          Case{"a narrow column shows the short text whole", 60, shortText + 20, 2, false},
          Case{"a wide column shows the long text whole", 60, longText + 30, 3, false},
          Case{"the grid's edge cuts the long text", room - longText / 2, longText + 30, 3, true},
          Case{"the short text before the edge is whole", room - shortText - 30, longText + 30, 2, false}}) {
        SCOPED_TRACE(c.name);
        grid.setColumnWidth(0, c.okWidth);
        grid.setColumnWidth(1, c.textWidth);
        QApplication::processEvents();
        const QModelIndex cell = grid.model()->index(c.row, 1);
        ASSERT_LT(grid.visualRect(cell).left(), room) << "the cell does not show";
        // The pointer on the part of the cell that shows.
        const QRect shown = grid.visualRect(cell).intersected(grid.viewport()->rect());
        EXPECT_EQ(grid.isCut(cell), c.cut);
        EXPECT_EQ(tipAt(shown.center()), c.cut ? grid.cellText(cell) : hint);
    }
    // Below the last row: the grid's hint.
    grid.setColumnWidth(1, 40);
    EXPECT_EQ(tipAt(QPoint(10, grid.viewport()->height() - 5)), hint);
    QToolTip::hideText();
}

// A cell a few pixels short of its text reads its first characters and "…" on one line, not its first
// word alone; a column title its column cuts shows whole where the pointer rests on it, a whole one
// shows no tip of its own.
TEST_F(Grid, ACutCellLosesCharactersNotWordsAndACutTitleShowsWholeAsATip) {
    testsupport::TempDatabase::append(*table, {"Mentés ellenőrzése", "T"});
    table->first();
    ui::DbGrid grid;
    ui::TableModel& m = grid.setTable(*table);
    m.setColumns({{"SZOV", QStringLiteral("Elvégzendő feladat")}, {"OK", QStringLiteral("Kész")}});
    grid.setReadOnly(true);
    grid.resize(400, 200);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    const QFontMetrics fm = grid.fontMetrics();
    // A few pixels short of "Mentés ellenőrzése".
    grid.setColumnWidth(0, fm.horizontalAdvance(QStringLiteral("Mentés ellenőrzése")) + 4);
    QApplication::processEvents();
    const QModelIndex cell = grid.model()->index(3, 0);
    ASSERT_TRUE(grid.isCut(cell));
    grid.setCurrentIndex(grid.model()->index(0, 1)); // the cell drawn as any other
    const QImage shot = grid.viewport()->grab().toImage();
    const QRect r = grid.visualRect(cell);
    // Ink after the first word and its ellipsis: the second word's first characters.
    const int from = r.left() + 3 + fm.horizontalAdvance(QStringLiteral("Mentés…")) + 4;
    const int to = r.left() + fm.horizontalAdvance(QStringLiteral("Mentés ellenő"));
    ASSERT_LT(from, to);
    int ink = 0;
    for (int x = from; x < to; ++x)
        for (int y = r.top() + 2; y < r.bottom() - 1; ++y)
            if (qGray(shot.pixel(x, y)) < 128) ++ink;
    EXPECT_GT(ink, 0) << "the cell shows its first word alone";

    QHeaderView* titles = grid.horizontalHeader();
    auto titleTip = [titles](int column) {
        QToolTip::hideText();
        const QPoint at(titles->sectionViewportPosition(column) + titles->sectionSize(column) / 2,
                        titles->height() / 2);
        QHelpEvent help(QEvent::ToolTip, at, titles->viewport()->mapToGlobal(at));
        QApplication::sendEvent(titles->viewport(), &help);
        const QString tip = QToolTip::text();
        QToolTip::hideText();
        return tip;
    };
    grid.setColumnWidth(0, titles->sectionSizeHint(0) + 10);
    QApplication::processEvents();
    EXPECT_EQ(titleTip(0), QString()) << "a whole title";
    // Drawn whole in its text and margins, though narrower than its size hint (which counts a sort
    // mark's room): no tip; a pixel narrower, cut.
    const int margin = titles->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, titles);
    const int whole =
        int(std::ceil(
            QFontMetricsF(titles->font()).horizontalAdvance(QStringLiteral("Elvégzendő feladat")))) +
        2 * margin;
    ASSERT_LT(whole, titles->sectionSizeHint(0));
    grid.setColumnWidth(0, whole);
    QApplication::processEvents();
    EXPECT_EQ(titleTip(0), QString()) << "a title drawn whole";
    grid.setColumnWidth(0, whole - 2);
    QApplication::processEvents();
    EXPECT_EQ(titleTip(0), QStringLiteral("Elvégzendő feladat")) << "a title cut by a pixel";
    grid.setColumnWidth(0, titles->sectionSizeHint(0) / 2);
    QApplication::processEvents();
    EXPECT_EQ(titleTip(0), QStringLiteral("Elvégzendő feladat")) << "a cut title";
}

} // namespace
