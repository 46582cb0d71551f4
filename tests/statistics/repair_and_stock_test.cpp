// The repair distributions, the stock movement charts, the repeated reference values and the
// data-file information, driven through their buttons over small tables whose figures are known.

#include "shell/commands.h"
#include "shell/main_window.h"
#include "statistics/data_file_info_form.h"
#include "statistics/data_files.h"
#include "statistics/forms.h"
#include "statistics/repair_distribution_form.h"
#include "statistics/repair_distribution_members.h"
#include "statistics/repeated_values_form.h"
#include "statistics/stock_chart_form.h"
#include "statistics/stock_chart_members.h"
#include "store/catalogue.h"
#include "store/own_tables.h"

#include "tests/support/data_module_fixture.h"
#include "tests/support/fake_services.h"
#include "ui/chart_view.h"
#include "ui/db_grid.h"
#include "ui/report/document.h"
#include "ui/report/preview.h"

#include "dbase/table.h"

#include <QAbstractAxis>
#include <QApplication>
#include <QChart>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace statistics;
using testsupport::child;
using testsupport::fakeServices;
using testsupport::q;

// Joins the cells of each row with a bar, so that a row compares as one string such as
// "Monitor|3". The grid name is a parameter because a form may hold more than one grid.
QStringList rows(QWidget& form, const char* gridName = "DBGrid1") {
    QStringList out;
    auto* m = child<ui::DbGrid>(form, gridName)->model();
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < m->columnCount(); ++c)
            cells << m->index(r, c).data().toString();
        out << cells.join('|');
    }
    return out;
}

// Presses the button with a real mouse click, so a disabled button does not react, just as for the
// user.
void click(QWidget& form, const char* button) {
    QTest::mouseClick(child<QPushButton>(form, button), Qt::LeftButton);
}

// Runs the forms over a fresh data module with the clock held still, so that ranges reckoned from
// today come out the same on any day.
class StatisticsForms : public testsupport::DataModuleTest {
protected:
    // The clock is set before any form is shown. The stock charts take their default range from
    // it: 2009.01.01 to 2009.06.30.
    void SetUp() override {
        DataModuleTest::SetUp();
        openDataModule();
        openFormHost(true);
        createForms(*host);
        fakeServices().clock = QDateTime(QDate(2009, 6, 30), QTime(10, 0));
    }
    void TearDown() override {
        // The forms are hidden before the base class tears down, while the host can still list
        // them.
        for (const QString& n : host->names())
            if (QDialog* f = host->made(n)) f->hide(); // a form never made has nothing to hide
        DataModuleTest::TearDown();
    }
    // Takes the component name of a table in the data module and writes through that very table,
    // not through a separate cursor. Tests that need a filter therefore set it after adding their
    // records.
    void add(const char* component, const std::vector<testsupport::FieldValues>& values) {
        for (const auto& r : values)
            testsupport::addRecord(table(component), r);
    }
};

// ---- Repair distributions

TEST_F(StatisticsForms, RepairDistributionsCountFlagsPerKeyWithTheirSkipRules) {
    // The three flags JAV, KARB and TKARB are the three counts at the end of each expected row.
    // The first record has JAV and KARB, the second TKARB, the third JAV. Fields left out of a
    // record are blank, and they decide which rows each form skips.
    add("tbl_Jav_karb",
        {{{"SORSZ", "12"},
          {"MEGNEV", "PC-12"},
          {"ESZKTIP", "Monitor"},
          {"GYARTO", "Dell"},
          {"GYARTEV", "2019"},
          {"ALLJU", "5"},
          {"JAV", "T"},
          {"KARB", "T"},
          {"JAVVEGA", "Kis"},
          {"JAVVEGB", "Kis"}},
         {{"SORSZ", "12"},
          {"MEGNEV", "Gép 12"},
          {"GYARTO", "DELL"},
          {"TKARB", "T"},
          {"JAVVEGA", "Kis"},
          {"JAVVEGB", "Nagy"}},
         {{"SORSZ", "3"}, {"MEGNEV", "PC-3"}, {"ESZKTIP", "Monitor"}, {"GYARTEV", "0"}, {"JAV", "T"}}});
    struct Case {
        const char* form;
        QStringList rows;
    };
    // For Form287 both records numbered 12 fall into one row, with 1, 1 and 1 from their flags
    // together, and 3 comes before 12, so the order is numeric and not that of text. In Form289
    // the third record has no maker and gets no row, whereas Form288 lists a missing type.
    const Case cases[] = {
        {"Form287", {"3|PC-3|1|0|0", "12|PC-12|1|1|1"}}, // the name of the first record met
        {"Form288", {"|0|0|1", "Monitor|2|1|0"}},        // an empty type is a row of its own
        {"Form289", {"DELL|0|0|1", "Dell|1|1|0"}},       // letter case makes two rows
        {"Form290", {"2019|1|1|0"}},                     // no year and 0 are left out
        {"Form294", {"0|1|0|1", "5|1|1|0"}},             // no condition counts under 0
        {"Form295", {"Kis|1|1|1", "Nagy|0|0|1"}},        // the same person twice counts once
    };
    // Label2 shows the number of repairs as soon as the form opens, while the grid stays empty
    // until BitBtn2 collects. The button is then disabled, so the same records cannot be collected
    // a second time.
    for (const Case& c : cases) {
        auto& f = showForm<RepairDistributionForm>(q(c.form));
        EXPECT_EQ(child<QLabel>(f, "Label2")->text(), "3");
        EXPECT_TRUE(rows(f).isEmpty()) << c.form;
        click(f, "BitBtn2");
        EXPECT_EQ(rows(f), c.rows) << c.form;
        EXPECT_FALSE(child<QPushButton>(f, "BitBtn2")->isEnabled());
        f.hide();
    }
}

// Every repair distribution shows its column titles whole, before and after collecting, and all
// its columns side by side in its window.
TEST_F(StatisticsForms, RepairDistributionTitlesAreShownWhole) {
    add("tbl_Jav_karb", {{{"SORSZ", "12"}, {"MEGNEV", "PC-12"}, {"ESZKTIP", "Monitor"}, {"JAV", "T"}}});
    for (const RepairDistributionDef& d : repairDistributionMembers()) {
        SCOPED_TRACE(d.form);
        auto& f = showForm<RepairDistributionForm>(q(d.form));
        // The first pass measures the empty grid, the second the filled one, since collecting may
        // change the columns.
        for (int pass = 0; pass < 2; ++pass) {
            if (pass == 1) click(f, "BitBtn2");
            QCoreApplication::processEvents();
            auto* g = child<ui::DbGrid>(f, "DBGrid1");
            QHeaderView* header = g->horizontalHeader();
            int columns = 0;
            for (int c = 0; c < header->count(); ++c) {
                const QString title = g->model()->headerData(c, Qt::Horizontal).toString();
                // The first check includes the header's own margins, the second only the bare
                // text. The second still catches a title that is cut off when the size hint itself
                // is too small.
                EXPECT_GE(header->sectionSize(c), header->sectionSizeHint(c)) << title.toStdString();
                EXPECT_GE(header->sectionSize(c), QFontMetrics(header->font()).horizontalAdvance(title))
                    << title.toStdString();
                columns += header->sectionSize(c);
            }
            // The widths added together must not exceed the visible area, otherwise the last
            // column would need scrolling.
            EXPECT_LE(columns, g->viewport()->width());
        }
        f.hide();
    }
}

TEST_F(StatisticsForms, RepairDistributionsFollowTheRepairFilter) {
    // Only the second repair passes the filter, 9 > 5. It has no flag set, so its place gets a row
    // of zeros: a row depends on the record, not on a flag.
    add("tbl_Jav_karb",
        {{{"HELYSZ", "Bent"}, {"JAV", "T"}, {"FMUNKO", "1"}}, {{"HELYSZ", "Kint"}, {"FMUNKO", "9"}}});
    dbase::Table& repairs = table("tbl_Jav_karb");
    repairs.setFilter("FMUNKO > 5");
    repairs.setFiltered(true);
    auto& f = showForm<RepairDistributionForm>("Form293");
    EXPECT_EQ(child<QLabel>(f, "Label2")->text(), "1");
    click(f, "BitBtn2");
    EXPECT_EQ(rows(f), QStringList{"Kint|0|0|0"});
    // Collecting must leave the filter of the shared repair table switched on, as it was found.
    EXPECT_TRUE(repairs.filtered());
}

// ---- Stock charts

class StockCharts : public StatisticsForms {
protected:
    // Adds two elements and their movements to what the base class prepares. The movements are
    // written through a local cursor, so the data module's own movement table is not used here.
    void SetUp() override {
        StatisticsForms::SetUp();
        add("tbl_Hardver_elem", {{{"MEGNEV", "Monitor"}}, {{"MEGNEV", "O'Neil kábel"}}});
        dbase::Table movements(dm->database(), "Rakt_mozg.DBF");
        movements.open();
        // The figures test the edges: 2.5, 1.5 and 3.5 lie halfway between whole numbers, 0.4
        // rounds to nothing, the 2009 movements include the first and last day of the half year,
        // and the receipt of 2008.12.31 falls one day before it.
        const std::vector<testsupport::FieldValues> items = {
            {{"MEGN", "Monitor"},
             {"TTSZ", "1"},
             {"DAT", "2009.01.01"},
             {"BEVET", "2.5"},
             {"KIVET", "0"},
             {"KESZL", "2.5"}},
            {{"MEGN", "Monitor"},
             {"TTSZ", "2"},
             {"DAT", "2009.03.15"},
             {"BEVET", "0"},
             {"KIVET", "1.5"},
             {"KESZL", "1"}},
            {{"MEGN", "Monitor"},
             {"TTSZ", "3"},
             {"DAT", "2009.06.30"},
             {"BEVET", "3.5"},
             {"KIVET", "0"},
             {"KESZL", "4.5"}},
            {{"MEGN", "Monitor"},
             {"TTSZ", "4"},
             {"DAT", "2008.12.31"},
             {"BEVET", "9"},
             {"KIVET", "0"},
             {"KESZL", "0"}},
            {{"MEGN", "O'Neil kábel"},
             {"TTSZ", "1"},
             {"DAT", "2009.02.02"},
             {"BEVET", "0.4"},
             {"KIVET", "0"},
             {"KESZL", "1"}},
        };
        for (const auto& item : items)
            testsupport::addRecord(movements, item);
    }
    // The form shown, then the element and this year's first half chosen as the user chooses them.
    StockChartForm& chartForm(const char* name, const char* element) {
        auto& f = showForm<StockChartForm>(q(name));
        child<QComboBox>(f, "DBLookupComboBox2")->setCurrentText(q(element));
        // On an editable combo box setCurrentText changes only the text, so the index is set as
        // well. The dates follow after showing, because showing may have widened the range on its
        // own.
        child<QComboBox>(f, "DBLookupComboBox2")
            ->setCurrentIndex(child<QComboBox>(f, "DBLookupComboBox2")->findText(q(element)));
        child<QDateEdit>(f, "DateTimePicker1")->setDate(QDate(2009, 1, 1));
        child<QDateEdit>(f, "DateTimePicker2")->setDate(QDate(2009, 6, 30));
        return f;
    }
    // Series 0 is the default; the chart that draws receipts and issues together keeps the issues
    // in series 1.
    std::vector<std::pair<double, QString>> points(QWidget& f, int series = 0) {
        std::vector<std::pair<double, QString>> out;
        for (const ui::ChartPoint& p : child<ui::ChartView>(f, "Chart1")->points(series))
            out.emplace_back(p.value, p.label);
        return out;
    }
};

// Shown, the chart draws the element the element table stands on, over this year widened back to
// its oldest movement; no element chosen, the button asks for one.
TEST_F(StockCharts, ShowingDrawsTheCurrentElementOverARangeHoldingItsMovements) {
    dbase::Table& elements = table("tbl_Hardver_elem");
    elements.first();
    // The form takes its element from the table's current record, so the table is moved to Monitor
    // by hand. The end-of-table check stops the loop should the name not be there.
    while (!elements.eof() && elements.asString("MEGNEV") != "Monitor")
        elements.next();
    auto& f = showForm<StockChartForm>("Form283");
    EXPECT_EQ(child<QComboBox>(f, "DBLookupComboBox2")->currentText(), "Monitor");
    // The start has moved back from 2009.01.01 to the movement of 2008.12.31; the end is still the
    // clock's day.
    EXPECT_EQ(child<QDateEdit>(f, "DateTimePicker1")->date(), QDate(2008, 12, 31));
    EXPECT_EQ(child<QDateEdit>(f, "DateTimePicker2")->date(), QDate(2009, 6, 30));
    EXPECT_EQ(child<ui::ChartView>(f, "Chart1")->titleLines(),
              QStringList{q("Bevételezési Grafikon - Monitor")});
    // The points follow the movements' numbers 1, 3 and 4, not their dates, which is why the
    // oldest day comes last. Movement 2 is an issue without a receipt, so it is absent here and
    // from the three rows of the grid.
    EXPECT_EQ(points(f),
              (std::vector<std::pair<double, QString>>{{2, "2009.01.01"}, {4, "2009.06.30"}, {9, "2008.12.31"}}));
    EXPECT_EQ(rows(f).size(), 3);
    EXPECT_TRUE(fakeServices().messages.empty());

    // An index of -1 clears the choice. The message must then come from pressing the button, since
    // showing the form produced none.
    child<QComboBox>(f, "DBLookupComboBox2")->setCurrentIndex(-1);
    click(f, "BitBtn2");
    ASSERT_EQ(fakeServices().messages.size(), 1u);
    EXPECT_EQ(fakeServices().messages[0].text, q("A hardver elem kiválasztása kötelező !!!"));
}

// No element in the register: the form opens on none, with this year's range and an empty chart.
TEST_F(StatisticsForms, StockChartWithoutElementsOpensEmpty) {
    auto& f = showForm<StockChartForm>("Form283");
    EXPECT_EQ(child<QComboBox>(f, "DBLookupComboBox2")->currentIndex(), -1);
    EXPECT_EQ(child<QDateEdit>(f, "DateTimePicker1")->date(), QDate(2009, 1, 1));
    EXPECT_EQ(child<QDateEdit>(f, "DateTimePicker2")->date(), QDate(2009, 6, 30));
    // With no element the title lacks the " - name" ending. The request to choose one comes when
    // the button is pressed, not on opening.
    EXPECT_EQ(child<ui::ChartView>(f, "Chart1")->titleLines(), QStringList{q("Bevételezési Grafikon")});
    EXPECT_TRUE(fakeServices().messages.empty());
}

TEST_F(StockCharts, ReceiptsArePlottedRoundedWithinTheRangeAndTheTableIsPutBack) {
    dbase::Table& movements = table("tbl_Rakt_mozg");
    // The index name is kept from before the form opens, to compare with what is left after
    // closing.
    const std::string index = movements.indexName();
    auto& f = chartForm("Form283", "Monitor");
    click(f, "BitBtn2");
    EXPECT_TRUE(fakeServices().messages.empty());
    EXPECT_EQ(child<ui::ChartView>(f, "Chart1")->titleLines(),
              QStringList{q("Bevételezési Grafikon - Monitor")});
    // Halves go to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4. Rounding halves up would
    // give 3 for the first point.
    EXPECT_EQ(points(f), (std::vector<std::pair<double, QString>>{{2, "2009.01.01"}, {4, "2009.06.30"}}));
    // The form filters the data module's own movement table. Both ends of the range are included,
    // so the movements of the first and last day are drawn.
    EXPECT_EQ(movements.filter(),
              "MEGN = 'Monitor' and DAT >= '2009.01.01' and DAT <= '2009.06.30' and BEVET > 0");
    EXPECT_EQ(rows(f).size(), 2);
    // Pressed again: the same chart, not twice the points.
    click(f, "BitBtn2");
    EXPECT_EQ(points(f).size(), 2u);
    click(f, "BitBtn1");
    // BitBtn1 hands the shared table back as it was: filter off, filter text empty and the former
    // index in place. Otherwise the next user of the table would see one element's movements only.
    EXPECT_FALSE(movements.filtered());
    EXPECT_EQ(movements.filter(), "");
    EXPECT_EQ(movements.indexName(), index);
}

TEST_F(StockCharts, BothKindsGoToTheirOwnSeriesAndAQuoteIsDoubled) {
    auto& f = chartForm("Form285", "Monitor");
    click(f, "BitBtn2");
    EXPECT_EQ(points(f, 0), (std::vector<std::pair<double, QString>>{{2, "2009.01.01"}, {4, "2009.06.30"}}));
    // The single issue, 1.5, is rounded to the even 2 and goes to the second series; movements
    // without an issue leave no zero points there.
    EXPECT_EQ(points(f, 1), (std::vector<std::pair<double, QString>>{{2, "2009.03.15"}}));
    EXPECT_TRUE(child<ui::ChartView>(f, "Chart1")->legendVisible());
    f.hide();

    // The same form is shown again for the other element. The apostrophe would end the quoted text
    // of the filter early if it were not doubled.
    auto& g = chartForm("Form285", "O'Neil kábel");
    click(g, "BitBtn2");
    EXPECT_EQ(
        table("tbl_Rakt_mozg").filter(),
        "MEGN='O''Neil kábel' and DAT>='2009.01.01' and DAT<='2009.06.30' and (BEVET > 0 or KIVET > 0)");
    EXPECT_EQ(rows(g).size(), 1);
    EXPECT_TRUE(points(g, 0).empty()); // 0.4 rounds to 0: listed, not plotted
}

// The movements' grid above the chart shows its titles and five whole rows; the chart names its
// points by their days as the program writes dates, in the desktop's text font.
TEST_F(StockCharts, TheGridShowsWholeRowsAndTheAxisReadableDates) {
    for (const char* name : {"Form283", "Form284", "Form285", "Form286"}) {
        SCOPED_TRACE(name);
        auto& f = chartForm(name, "Monitor");
        // An earlier start brings the movement of 2008.12.31 into the range, so the grid and the
        // axis have to cope with days from two years.
        child<QDateEdit>(f, "DateTimePicker1")->setDate(QDate(2008, 1, 1));
        click(f, "BitBtn2");
        // The layout has to settle before heights and rectangles are read.
        QCoreApplication::processEvents();
        auto* grid = child<ui::DbGrid>(f, "DBGrid1");
        EXPECT_TRUE(grid->horizontalHeader()->isVisible());
        const int rowHeight = grid->verticalHeader()->defaultSectionSize();
        EXPECT_GE(grid->viewport()->height(), 5 * rowHeight);
        // At least one row is needed, or the loop below would check nothing. The element has four
        // movements in all, fewer than the five rows the grid has room for.
        ASSERT_GE(grid->model()->rowCount(), 1);
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            EXPECT_TRUE(grid->viewport()->rect().contains(grid->visualRect(grid->model()->index(r, 0)))) << r;
        // The chart keeps its room under the grid, and the window fits a 1024×768 screen.
        EXPECT_GE(child<ui::ChartView>(f, "Chart1")->height(), 300);
        // The limit of 700 leaves 68 of the screen's 768 pixels free for the desktop's own bars.
        EXPECT_LE(f.frameGeometry().height(), 700);

        auto* chart = child<ui::ChartView>(f, "Chart1");
        // An empty list of labels would let the loop pass without having looked at a single date.
        ASSERT_FALSE(chart->axisLabels().isEmpty());
        for (const QString& label : chart->axisLabels())
            EXPECT_TRUE(QDate::fromString(label, QStringLiteral("yyyy.MM.dd")).isValid()) << label.toStdString();
        const QList<QAbstractAxis*> axes = chart->chart()->axes(Qt::Horizontal);
        ASSERT_EQ(axes.size(), 1);
        // The size in points is -1 for a font set in pixels, so the real height is compared as
        // well.
        const QFont font = axes.front()->labelsFont();
        EXPECT_GE(font.pointSizeF(), QApplication::font().pointSizeF());
        EXPECT_GE(QFontMetrics(font).height(), QFontMetrics(QApplication::font()).height());
        f.hide();
    }
}

TEST(StockFilter, EachMemberBuildsItsOwnFilterWithTheQuoteDoubled) {
    // In the order of stockChartMembers(): receipts, issues, both, and no condition on the
    // quantity. The texts are compared exactly, down to the third one having no blanks around its
    // comparison signs.
    const char* const want[] = {
        "MEGN = 'O''Neil' and DAT >= '2009.01.01' and DAT <= '2009.03.15' and BEVET > 0",
        "MEGN = 'O''Neil' and DAT >= '2009.01.01' and DAT <= '2009.03.15' and KIVET > 0",
        "MEGN='O''Neil' and DAT>='2009.01.01' and DAT<='2009.03.15' and (BEVET > 0 or KIVET > 0)",
        "MEGN = 'O''Neil' and DAT >= '2009.01.01' and DAT <= '2009.03.15'",
    };
    // This must stop the test on a mismatch, since the loop indexes both lists up to 3.
    ASSERT_EQ(stockChartMembers().size(), 4u);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(stockFilter(stockChartMembers()[i], "O'Neil", "2009.01.01", "2009.03.15"), want[i]);
}

TEST_F(StockCharts, AStartAfterTheEndMatchesNothing) {
    auto& f = chartForm("Form286", "Monitor");
    // The end stays at 2009.06.30, so the filter asks for days from July 1 on and up to June 30 at
    // once, which no record meets. The form accepts such a range and reports that nothing was
    // found.
    child<QDateEdit>(f, "DateTimePicker1")->setDate(QDate(2009, 7, 1));
    click(f, "BitBtn2");
    ASSERT_EQ(fakeServices().messages.size(), 1u);
    EXPECT_EQ(fakeServices().messages[0].text, q("Nem találhatók raktári mozgásai a hardver elemnek !!!"));
    EXPECT_EQ(fakeServices().messages[0].caption, q("Figyelem"));
    EXPECT_TRUE(points(f).empty());
    // The chart says so too.
    EXPECT_TRUE(child<ui::ChartView>(f, "Chart1")->emptyNoteShown());
}

// ---- Repeated values and data files

TEST_F(StatisticsForms, RepeatedValuesCountEachValueOnce) {
    // Only values that occur more than once are listed: Monitor with its count of 3, while Egér
    // appears once and is left out. Label11 counts the repeated values, so it shows 1 and not 3.
    add("tbl_T_Eszktip", {{{"ESZKTIP", "Monitor"}},
                          {{"ESZKTIP", "Monitor"}},
                          {{"ESZKTIP", "Monitor"}},
                          {{"ESZKTIP", "Egér"}}});
    add("tbl_T_Szoftv_megys", {{{"MEGYS", "db"}}, {{"MEGYS", "db"}}});
    auto& f = showForm<TForm199>("Form199");
    EXPECT_EQ(child<QLabel>(f, "Label21")->text(), "0");
    click(f, "BitBtn2");
    EXPECT_EQ(child<QLabel>(f, "Label11")->text(), "1");
    EXPECT_EQ(rows(f, "DBGrid1"), QStringList{"Monitor|3"});
    EXPECT_EQ(child<QLabel>(f, "Label19")->text(), "1");
    // The total adds up the separate lists: 1 for Monitor and 1 for "db".
    EXPECT_EQ(child<QLabel>(f, "Label21")->text(), "2");
    EXPECT_FALSE(child<QPushButton>(f, "BitBtn2")->isEnabled());
    click(f, "BitBtn1");
    // Shown again, the form starts afresh: the counters are 0, the grid is empty and the button
    // can be pressed once more.
    showForm<TForm199>("Form199");
    EXPECT_TRUE(child<QPushButton>(f, "BitBtn2")->isEnabled());
    EXPECT_EQ(child<QLabel>(f, "Label11")->text(), "0");
    EXPECT_TRUE(rows(f, "DBGrid1").isEmpty());
}

TEST_F(StatisticsForms, DataFilesCountDeletedRowsWithoutTouchingAFilter) {
    // Three records, of which the first is deleted and only the last passes the filter. The counts
    // must still come out as 3, 1 and 2, not as the filtered view would give them.
    add("tbl_Hardver", {{{"MEGNEV", "a"}}, {{"MEGNEV", "b"}}, {{"MEGNEV", "c"}}});
    dbase::Table& hw = table("tbl_Hardver");
    hw.first();
    hw.remove();
    hw.setFilter("MEGNEV = 'c'");
    hw.setFiltered(true);
    // The position is kept to show later that counting did not move the shared table's cursor.
    const std::uint32_t at = hw.recNo();
    auto& f = showForm<TForm200>("Form200");
    EXPECT_EQ(child<QLabel>(f, "Label1")->text(), q("HW eszköz típus"));
    // Ten dashes on opening, but eleven after BitBtn3 has looked up a table with no memo file; the
    // texts are compared exactly, so the lengths matter.
    EXPECT_EQ(child<QLabel>(f, "Label17")->text(), "----------");
    EXPECT_EQ(child<QLabel>(f, "Label13")->text(), "-----------"); // no index file is written
    EXPECT_EQ(child<QLabel>(f, "Label29")->text(), "*.dbf");
    // The two totals are read now, before another table is chosen; the report is later expected to
    // carry the same text.
    const QString available = child<QLabel>(f, "Label47")->text();
    const QString deleted = child<QLabel>(f, "Label46")->text();
    EXPECT_EQ(deleted, "1");
    EXPECT_EQ(child<QLabel>(f, "Label35")->text(), "0");
    EXPECT_GT(child<QLabel>(f, "Label40")->text().toLongLong(), 0);

    // The device file last changed at a moment given in UTC, late in the evening.
    const QDateTime moment(QDate(2026, 3, 2), QTime(23, 5, 7), Qt::UTC);
    {
        // setFileTime needs an open file, and ReadWrite opens it without emptying it. The block
        // closes the file again before the form reads its time.
        QFile file(QString::fromStdString(dm->database().resolve(hw.fileName()).string()));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(moment, QFileDevice::FileModificationTime));
    }
    auto* combo = child<QComboBox>(f, "ComboBox1");
    combo->setCurrentIndex(combo->findText(q("HW eszközök")));
    click(f, "BitBtn3");
    EXPECT_EQ(child<QLabel>(f, "Label6")->text(), "Hardver.dbf");
    // The last change in local time, in the program's date form: "2026.03.02 23:05:07" where the
    // clocks show UTC, the next day's "2026.03.03 00:05:07" in Budapest; no zone name.
    const QString changed = child<QLabel>(f, "Label8")->text();
    EXPECT_EQ(changed, moment.toLocalTime().toString(QStringLiteral("yyyy.MM.dd HH:mm:ss")));
    // The pattern fixes the form of the text on its own, without the conversion to local time that
    // the comparison above shares with the form.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}\\.\\d{2}\\.\\d{2} \\d{2}:\\d{2}:\\d{2}$"))
                    .match(changed)
                    .hasMatch())
        << changed.toStdString();
    EXPECT_EQ(child<QLabel>(f, "Label17")->text(), "Hardver.dbt");
    // All records, then the deleted ones, then the rest: 3 - 1 = 2. Counting through the filter
    // would have found just one.
    EXPECT_EQ(child<QLabel>(f, "Label23")->text(), "3");
    EXPECT_EQ(child<QLabel>(f, "Label24")->text(), "1");
    EXPECT_EQ(child<QLabel>(f, "Label25")->text(), "2");
    // The filter is still on and the cursor still stands on the same record, so a form browsing
    // this table would notice nothing.
    EXPECT_TRUE(hw.filtered());
    EXPECT_EQ(hw.recNo(), at);
    combo->setCurrentIndex(0);
    click(f, "BitBtn3");
    EXPECT_EQ(child<QLabel>(f, "Label17")->text(), "-----------");

    // The report copies what the form shows.
    QStringList printed;
    // The sink receives the document in place of the preview window. The lambda refers to the
    // local list, so the former sink must be put back before the test returns.
    auto previous = ui::report::setPreviewSink([&](const ui::report::Document& doc) {
        for (const auto& page : doc.pages)
            printed << page.texts();
    });
    click(f, "BitBtn1");
    ui::report::setPreviewSink(previous);
    EXPECT_TRUE(printed.contains(q("Információk az adatállományokról"))) << printed.join('|').toStdString();
    EXPECT_TRUE(printed.contains(available));
    EXPECT_TRUE(printed.contains(q("HW eszköz típus")));
}

// Two of the tables in the catalogue have no default index, hence 46 data files against 44
// indexes. A table added to the catalogue changes these numbers.
TEST_F(StatisticsForms, TheTotalsTakeFortySixDataFilesAndFortyFourIndexes) {
    int data = 0, indexed = 0;
    for (const auto& def : store::catalogue()) {
        ++data;
        indexed += def.defaultIndex.empty() ? 0 : 1;
    }
    EXPECT_EQ(data, 46);
    EXPECT_EQ(indexed, 44);
    // Every memo file of the folder's set is in the total, and nothing else (a running copy's own
    // scratch files are not part of it).
    std::int64_t memoBytes = 0;
    // A file counts when its extension is .dbt and the catalogue gives back its name unchanged; a
    // name spelled differently, even in letter case alone, is not added.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".dbt" &&
            store::catalogueFileName(entry.path().filename().string()) == entry.path().filename().string())
            memoBytes += std::int64_t(entry.file_size());
    EXPECT_EQ(dataFileTotals(*dm).memoBytes, memoBytes);
}

// Another account puts links at the memo and index names of a table that has neither, pointing at a
// file outside the data folder: nothing is read through them, they count as missing, and the totals
// leave them out. The table's own plain file keeps its size.
TEST_F(StatisticsForms, ALinkAtADataFilesNameIsNoDataFileOfTheFolder) {
    const QString data = QString::fromStdString(store::findTable("tbl_Irsz")->fileName);
    // The totals are taken before the links exist, so any difference afterwards can come only from
    // them.
    const DataFileTotals before = dataFileTotals(*dm);
    QTemporaryDir elsewhere;
    const QString outside = QDir(elsewhere.path()).filePath(QStringLiteral("private.bin"));
    {
        QFile f(outside);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // At 100000 bytes the target is large enough to show in the totals if a link were
        // followed.
        f.write(QByteArray(100000, 'x'));
    }
    // Creating a link fails if the name is already taken, so the assertion also confirms that the
    // table had neither a memo nor an index file.
    for (const QString& name : {memoFileName(data), indexFileName(data)})
        ASSERT_TRUE(QFile::link(outside, QString::fromStdString((folder / name.toStdString()).string())));
    // An empty size means that there is no such data file, which is not the same as a file of 0
    // bytes.
    EXPECT_EQ(fileFacts(*dm, memoFileName(data)).size, std::nullopt);
    EXPECT_EQ(fileFacts(*dm, indexFileName(data)).size, std::nullopt);
    const DataFileTotals after = dataFileTotals(*dm);
    EXPECT_EQ(after.memoBytes, before.memoBytes);
    EXPECT_EQ(after.indexBytes, before.indexBytes);
    const FileFacts own = fileFacts(*dm, data);
    // The size is optional, so it must be known to be there before it is dereferenced on the next
    // line.
    ASSERT_TRUE(own.size);
    EXPECT_EQ(*own.size, std::int64_t(std::filesystem::file_size(dm->database().resolve(data.toStdString()))));
    EXPECT_TRUE(own.modified.isValid());
}

} // namespace

namespace {

// The statistics commands light up with their forms, the category distributions with theirs, the
// repair categories included: every one of the 73.
TEST(StatisticsMenu, CommandsLightUpWithTheirForms) {
    // The locals are destroyed in reverse order: first the window, then the data module, and the
    // temporary folder last, so neither outlives what it was built upon.
    QTemporaryDir tmp;
    const auto folder = testsupport::freshDataFolder(tmp);
    store::TDataModule2 dm(folder);
    shell::TForm1 window;
    statistics::createForms(window.forms());
    // Commands are enabled according to the forms registered with the window, so this has to
    // follow createForms.
    window.updateCommands();
    int lit = 0;
    for (const shell::Command& c : shell::commands()) {
        if (c.kind != shell::CommandKind::Form || c.place != shell::CommandPlace::Menu) continue;
        // Drops the four letters of "Form", so "Form208" gives 208. A target without a number
        // there gives 0, which the range below excludes.
        const int number = c.target.mid(4).toInt();
        if (!c.target.startsWith("Form") || number < 199 || number > 300) continue;
        const bool enabled = window.menuItem(c.name)->isEnabled();
        EXPECT_TRUE(enabled) << c.target.toStdString();
        lit += enabled ? 1 : 0;
    }
    // The exact count catches a command missing from the menu, which the loop alone would pass
    // over in silence.
    EXPECT_EQ(lit, 73);
}

} // namespace
