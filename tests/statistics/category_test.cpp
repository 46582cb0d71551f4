// The category statistics driven as a user drives them: bounds typed into a definition form,
// "Elkészít" pressed, the result form's rows and total read, a row double-clicked for its share, the
// chart drawn and its measure buttons pressed; refusals leave the scratch tables as they were.

#include "statistics/category_members.h"
#include "statistics/category_names.h"
#include "statistics/forms.h"
#include "statistics/share_forms.h"

#include "tests/support/data_module_fixture.h"
#include "tests/support/fake_services.h"
#include "tests/support/other_process.h"
#include "ui/chart_view.h"
#include "ui/db_grid.h"

#include "dbase/table.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>

namespace {

using namespace statistics;
using testsupport::child;
using testsupport::fakeServices;
using testsupport::q;

// The label is looked up by its object name, so the numbers in names such as "Label5" refer to the
// form's design, not to the order on screen.
QString text(const QObject& form, const char* label) {
    return child<QLabel>(form, label)->text();
}

// Binary mode keeps line-end translation out, so two snapshots differ exactly when the stored
// bytes differ. A file that cannot be opened gives an empty string instead of an error.
std::string fileBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Fixture for the whole statistics path. add() puts records in a table, open(), type() and make()
// work a definition form, and result(), column() and bars() read what came out. result() and
// chart() only fetch a form from the host without showing it, which is why the tests check
// isVisible() separately: visibility is the evidence that the program itself opened the form.
class Categories : public testsupport::DataModuleTest {
protected:
    // The order matters: the base fixture comes first, then the data module, then the form host,
    // because createForms() registers the forms with the host that openFormHost() provides.
    void SetUp() override {
        DataModuleTest::SetUp();
        openDataModule();
        openFormHost(true);
        createForms(*host);
    }
    void TearDown() override {
        // Forms left open by a test are hidden before the base class tears down, so none is still
        // on screen while the data beneath it goes away.
        for (const QString& n : host->names())
            if (QDialog* f = host->made(n)) f->hide(); // a form never made has nothing to hide
        DataModuleTest::TearDown();
    }
    // Appends through a table object of its own, opened by file name, not through the data
    // module's tables. A field missing from a row stays blank, which several tests depend on to
    // tell blank from 0.
    void add(const char* file, const std::vector<testsupport::FieldValues>& rows) {
        dbase::Table t(dm->database(), file);
        t.open();
        for (const auto& r : rows)
            testsupport::addRecord(t, r);
    }
    // Shows the definition form afresh. Tests that open the same form repeatedly count on its
    // bounds being empty again after each showing.
    CategoryDefinitionForm& open(const char* name) { return showForm<CategoryDefinitionForm>(q(name)); }
    // Types into a bound edit from its first position; `at` starts further in (a month only).
    void type(QDialog& f, int edit, const QString& keys, int at = 0) {
        // Real key events are sent instead of setting the text, so the edit's mask and its
        // handling of unsuitable characters take part in the test. Edits work in pairs: an odd
        // number is a lower bound and the next even number its upper bound.
        auto* e = child<QLineEdit>(f, QStringLiteral("MaskEdit%1").arg(edit));
        e->setFocus();
        QTest::keyClick(e, Qt::Key_Home);
        // Placed after the Home key, so it has the last word on the cursor. In a date laid out as
        // "2005.01.01", position 5 is the first digit of the month.
        e->setCursorPosition(at);
        QTest::keyClicks(e, keys);
    }
    // BitBtn2 is "Elkészít" on a definition form. The result form has a button of the same name
    // that draws the chart, so make() is meant for definition forms alone.
    void make(QDialog& f) { QTest::mouseClick(child<QPushButton>(f, "BitBtn2"), Qt::LeftButton); }
    CategoryDistributionForm& result(const char* name) { return hostForm<CategoryDistributionForm>(q(name)); }
    DistributionChartForm& chart(const char* name = names::CategoryChart) {
        return hostForm<DistributionChartForm>(q(name));
    }
    ui::DbGrid* grid(QDialog& f) { return child<ui::DbGrid>(f, "DBGrid1"); }
    // Reads the model in its current row order, so comparing with a list checks the sorting as
    // well as the values. Trimming removes the padding of fixed-width fields.
    QStringList column(QDialog& f, int c) {
        QStringList out;
        auto* m = grid(f)->model();
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->index(r, c).data().toString().trimmed();
        return out;
    }
    // The events go to the viewport because visualRect() gives viewport coordinates; sent to the
    // grid itself they would be off by the headers. The single click first selects the row as a
    // user's hand would, then the double click asks for its share.
    void doubleClick(QDialog& f, int row) {
        ui::DbGrid* g = grid(f);
        const QRect r = g->visualRect(g->model()->index(row, 0));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, r.center());
    }
    // Pairs of value and label from the chart's first series, in drawing order, so one comparison
    // covers heights, texts and sequence.
    std::vector<std::pair<double, QString>> bars(DistributionChartForm& c) {
        std::vector<std::pair<double, QString>> out;
        for (const ui::ChartPoint& p : child<ui::ChartView>(c, "Chart1")->points(0))
            out.emplace_back(p.value, p.label);
        return out;
    }
    // This copy's own scratch table file.
    std::filesystem::path tmpFile() { return dm->database().resolve(dm->tbl_tmp.fileName()); }
};

// Ranges of the purchase date: bounds are inclusive, a blank date and a deleted device lie in no
// range, a year-only bound is compared and shown as typed, overlapping ranges count twice, rows
// stand in label order; the share, the chart and its measure buttons follow the rows.
TEST_F(Categories, PurchaseDateRangesCountAndSumTheDevicesInside) {
    // The sums below are exact, so a record already present in the table would spoil them.
    ASSERT_EQ(table("tbl_Hardver").recordCount(), 0u);
    // Each BAR is double the one before, so a sum tells which records went into it: 300 can only
    // be 100 + 200. The dates sit on both edges of 2005 and one day outside on either side.
    add("Hardver.dbf", {{{"BESZDAT", "2005.01.01"}, {"BAR", "100"}, {"AKTERT", "10"}, {"SZERT", "1"}},
                        {{"BESZDAT", "2005.12.31"}, {"BAR", "200"}, {"AKTERT", "20"}, {"SZERT", "2"}},
                        {{"BESZDAT", "2004.12.31"}, {"BAR", "400"}},
                        {{"BESZDAT", "2006.01.01"}, {"BAR", "800"}, {"AKTERT", "80"}},
                        {{"BAR", "1600"}},
                        {{"BESZDAT", "2005.06.01"}, {"BAR", "3200"}}});
    dbase::Table& hw = table("tbl_Hardver");
    // The last record is the one with BAR 3200, dated 2005.06.01. It lies inside two of the ranges
    // below, so if deleted records were counted, the 2005 sum would be 3500 instead of 300.
    hw.last();
    hw.remove();

    auto& f = open(names::DevicePurchaseDateRanges);
    EXPECT_EQ(f.windowTitle(), q(" Dátumkategóriák megadása:"));
    // The 2006 range is typed before the 2005 one so that the expected label order cannot come
    // from the order of entry. Pair 5-6 stays blank, showing that a gap between filled pairs is
    // accepted.
    type(f, 1, "20060101");
    type(f, 2, "20061231");
    type(f, 3, "20050101");
    type(f, 4, "20051231");
    // Compared as text, "2005.  ." stands before "2005.01.01" because a blank sorts below a digit.
    // The range therefore starts ahead of the first day of 2005 yet still leaves out 2004.12.31.
    type(f, 7, "2005"); // a year only: "2005.  ."
    type(f, 8, "20050630");
    make(f);
    // The text after << is evaluated only when the assertion fails, that is when there is a
    // message, so messages[0] is not read from an empty list.
    ASSERT_TRUE(fakeServices().messages.empty()) << fakeServices().messages[0].text.toStdString();

    auto& r = result(names::DevicePurchaseDateResult);
    ASSERT_TRUE(r.isVisible());
    EXPECT_EQ(r.windowTitle(), q("Hardver adatok megoszlása /Beszerzés dátuma szerint/:"));
    EXPECT_EQ(text(r, "Label1"), q("Dátumkategóriák sz. tárolt HW eszközök száma"));
    EXPECT_EQ(column(r, 0),
              (QStringList{"2005.  . - 2005.06.30", "2005.01.01 - 2005.12.31", "2006.01.01 - 2006.12.31"}));
    // The device of 2005.01.01 lies in the first two ranges. Three distinct devices thus give 1 +
    // 2 + 1 = 4, and Label2 shows that sum of the rows, not the number of devices.
    EXPECT_EQ(column(r, 1), (QStringList{"1", "2", "1"}));
    EXPECT_EQ(column(r, 2), (QStringList{"100", "300", "800"}));
    EXPECT_EQ(column(r, 3), (QStringList{"10", "30", "80"}));
    // Blank amounts add nothing: the 2006 device has no SZERT, so its range shows 0, while the
    // 2005 range shows 1 + 2 = 3.
    EXPECT_EQ(column(r, 4), (QStringList{"1", "3", "0"}));
    EXPECT_EQ(text(r, "Label2"), "4");
    EXPECT_EQ(grid(r)->model()->headerData(0, Qt::Horizontal).toString(),
              q("Beszerzés dátuma - dátumkategória"));
    EXPECT_EQ(grid(r)->toolTip(), q("Dupla click: Dátumkategória az egészhez viszonyítva"));

    // Row 1 is the full-year 2005 range: 2 of the total 4, hence the share of 50 in Label6.
    doubleClick(r, 1);
    QDialog& s = hostForm<ShareForm>(q(ShareFormName));
    ASSERT_TRUE(s.isVisible());
    EXPECT_EQ(text(s, "Label1"), q("Beszerzés dátuma:"));
    EXPECT_EQ(text(s, "Label4"), q("2005.01.01 - 2005.12.31"));
    EXPECT_EQ(text(s, "Label5"), "2");
    EXPECT_EQ(text(s, "Label6"), "50");
    EXPECT_EQ(text(s, "Label11"), "4");
    EXPECT_EQ(text(s, "Label14"), q("Össz. b.-i dátum (egész):"));
    s.hide();

    // On the result form BitBtn2 opens the chart for the rows on display.
    QTest::mouseClick(child<QPushButton>(r, "BitBtn2"), Qt::LeftButton);
    auto& c = chart();
    ASSERT_TRUE(c.isVisible());
    EXPECT_EQ(c.windowTitle(), q("Hardver adatok megoszlása /Beszerzés dátuma szerint/ - Diagram:"));
    auto* view = child<ui::ChartView>(c, "Chart1");
    EXPECT_EQ(view->titleLines(), QStringList{q("Dátum kategória szerinti megoszlás /Előfordulás/")});
    // Bars are labelled by row number plus a suffix, not by the range text, so bar 2 has to be
    // matched to the second row of the grid.
    EXPECT_EQ(bars(c), (std::vector<std::pair<double, QString>>{
                           {1, q("1. Dát. kat.")}, {2, q("2. Dát. kat.")}, {1, q("3. Dát. kat.")}}));
    EXPECT_EQ(view->barMarkTexts(), (QStringList{q("1. Dát. kat."), q("2. Dát. kat."), q("3. Dát. kat.")}));
    // The button of the measure being drawn is disabled and the others stay enabled. The chart
    // opens on the count, which belongs to Button1.
    EXPECT_FALSE(child<QPushButton>(c, "Button1")->isEnabled());
    EXPECT_TRUE(child<QPushButton>(c, "Button4")->isEnabled());

    // Switching to the price and back checks that title, bars and button states move together, and
    // that the count can be drawn again from the same rows.
    QTest::mouseClick(child<QPushButton>(c, "Button2"), Qt::LeftButton);
    EXPECT_EQ(view->titleLines(), QStringList{q("Dátum kategória szerinti megoszlás /Beszerzési ár/")});
    EXPECT_EQ(bars(c), (std::vector<std::pair<double, QString>>{
                           {100, q("1. Dát. kat.")}, {300, q("2. Dát. kat.")}, {800, q("3. Dát. kat.")}}));
    EXPECT_FALSE(child<QPushButton>(c, "Button2")->isEnabled());
    EXPECT_TRUE(child<QPushButton>(c, "Button1")->isEnabled());
    QTest::mouseClick(child<QPushButton>(c, "Button1"), Qt::LeftButton);
    EXPECT_EQ(view->titleLines(), QStringList{q("Dátum kategória szerinti megoszlás /Előfordulás/")});
    EXPECT_EQ(bars(c).front(), (std::pair<double, QString>{1, q("1. Dát. kat.")}));
}

// Number ranges: bounds are whole numbers (100 above 99), a price of 0 lies in a range from 0, labels
// stand in text order ("100000 - 200000" before "50000 - 99999"); sums pass 2^31 exactly.
TEST_F(Categories, PriceRangesCompareAsNumbersAndSumBeyondThirtyTwoBits) {
    // Three amounts of 999999999 add up to 2999999997, above the signed 32-bit limit of
    // 2147483647. The final record is entirely blank: it must not be taken for a price of 0, so
    // the total is 6 from seven records.
    add("Hardver.dbf", {{{"BAR", "999999999"}, {"AKTERT", "999999999"}, {"SZERT", "5"}},
                        {{"BAR", "999999999"}, {"AKTERT", "999999999"}},
                        {{"BAR", "999999999"}, {"AKTERT", "999999999"}},
                        {{"BAR", "0"}},
                        {{"BAR", "150000"}},
                        {{"BAR", "60000"}},
                        {}});
    auto& f = open(names::DevicePriceRanges);
    EXPECT_EQ(f.windowTitle(), q(" Árkategóriák megadása:"));
    type(f, 1, "50000");
    type(f, 2, "99999");
    type(f, 3, "100000");
    type(f, 4, "200000");
    // A typed 0 is a bound like any other, whereas the untouched pair 7-8 is skipped. An empty
    // edit and a 0 must therefore stay distinguishable.
    type(f, 5, "0");
    type(f, 6, "0");
    type(f, 9, "999999999");
    type(f, 10, "999999999");
    make(f);
    ASSERT_TRUE(fakeServices().messages.empty()) << fakeServices().messages[0].text.toStdString();
    auto& r = result(names::DevicePriceResult);
    ASSERT_TRUE(r.isVisible());
    // Labels are sorted as text, character by character: "1" comes before "5", so the range typed
    // first ends up third.
    EXPECT_EQ(column(r, 0),
              (QStringList{"0 - 0", "100000 - 200000", "50000 - 99999", "999999999 - 999999999"}));
    EXPECT_EQ(column(r, 1), (QStringList{"1", "1", "1", "3"}));
    EXPECT_EQ(column(r, 2), (QStringList{"0", "150000", "60000", "2999999997"}));
    EXPECT_EQ(column(r, 3), (QStringList{"0", "0", "0", "2999999997"}));
    EXPECT_EQ(text(r, "Label2"), "6");

    QTest::mouseClick(child<QPushButton>(r, "BitBtn2"), Qt::LeftButton);
    auto& c = chart();
    EXPECT_EQ(c.windowTitle(), q("Hardver adatok megoszlása /Beszerzési árkategóriák szerint/ - Diagram:"));
    QTest::mouseClick(child<QPushButton>(c, "Button3"), Qt::LeftButton);
    EXPECT_EQ(child<ui::ChartView>(c, "Chart1")->titleLines(),
              QStringList{q("Beszerzési ár árkategória szerinti megoszlás /Aktuális érték/")});
    // The largest range is the fourth row, so its bar has number 4 although it was typed into the
    // fifth pair.
    EXPECT_EQ(bars(c).back(), (std::pair<double, QString>{2999999997.0, q("4. b.-i árkat.")}));
}

// Element stock ranges: the stock column has decimals but holds whole quantities, summed as whole
// numbers; the element rows leave NUMD blank; the element chart has three measures.
TEST_F(Categories, ElementStockRangesSumStockAndValue) {
    // Stock is written as "3.00" and "2.00", yet must come out as the whole number 5 in the grid,
    // and a stock of 0 must land in the range 0 - 0.
    add("Hardver_elem.dbf", {{{"MEGNEV", "a"}, {"AKTK", "3.00"}, {"KERT", "300"}, {"BAR", "100"}},
                             {{"MEGNEV", "b"}, {"AKTK", "2.00"}, {"KERT", "250"}, {"BAR", "125"}},
                             {{"MEGNEV", "c"}, {"AKTK", "0"}, {"KERT", "0"}}});
    auto& f = open(names::ElementStockRanges);
    EXPECT_EQ(f.windowTitle(), q(" Készlet kategóriák megadása:"));
    // Only the lower bound of the second pair is typed, which must be refused before any result is
    // shown.
    type(f, 3, "1");
    make(f);
    ASSERT_EQ(fakeServices().messages.size(), 1u);
    EXPECT_EQ(fakeServices().messages[0].text,
              q("A készlet kategória alsó és felső értékét is meg kell adni !!!"));
    // The fake service keeps its messages until they are cleared, so without this the next check
    // would see the old refusal. The form is still open with "1" in edit 3, and typing edit 4
    // completes that pair.
    fakeServices().messages.clear();
    type(f, 4, "9");
    type(f, 1, "0");
    type(f, 2, "0");
    make(f);
    ASSERT_TRUE(fakeServices().messages.empty()) << fakeServices().messages[0].text.toStdString();
    auto& r = result(names::ElementStockResult);
    ASSERT_TRUE(r.isVisible());
    EXPECT_EQ(column(r, 0), (QStringList{"0 - 0", "1 - 9"}));
    EXPECT_EQ(column(r, 1), (QStringList{"1", "2"}));
    // Stock 3 + 2 = 5 and value 300 + 250 = 550 for the range 1 - 9; element c alone fills 0 - 0.
    EXPECT_EQ(column(r, 2), (QStringList{"0", "5"}));
    EXPECT_EQ(column(r, 3), (QStringList{"0", "550"}));
    EXPECT_EQ(grid(r)->model()->columnCount(), 4);
    dbase::Table& tmp = table("tbl_tmp");
    // The scratch rows carry the count in NUMA and the measures from NUMB on. Elements have just
    // two measures after the count, so NUMD has to be blank, not 0.
    for (tmp.first(); !tmp.eof(); tmp.next())
        EXPECT_TRUE(tmp.isBlank("NUMD"));

    doubleClick(r, 1);
    QDialog& s = hostForm<ShareForm>(q(ShareFormName));
    // 2 of 3 elements is 66.67 percent, shown rounded to 67.
    EXPECT_EQ(text(s, "Label6"), "67");
    EXPECT_EQ(text(s, "Label14"), q("Össz. A. k. kat. (egész):"));
    s.hide();

    QTest::mouseClick(child<QPushButton>(r, "BitBtn2"), Qt::LeftButton);
    auto& c = chart(names::ElementCategoryChart);
    EXPECT_EQ(c.windowTitle(),
              q("Hardver elem adatok megoszlása /Aktuális készlet kategóriák szerint/ - Diagram:"));
    // The element chart form has no fourth button at all; a hidden or disabled one would fail
    // here.
    EXPECT_EQ(c.findChild<QPushButton*>("Button4"), nullptr);
    QTest::mouseClick(child<QPushButton>(c, "Button3"), Qt::LeftButton);
    EXPECT_EQ(child<ui::ChartView>(c, "Chart1")->titleLines(),
              QStringList{q("Aktuális készlet kategória szerinti megoszlás /Készlet érték/")});
    EXPECT_EQ(bars(c), (std::vector<std::pair<double, QString>>{{0, q("1. akt. k. kat.")},
                                                                {550, q("2. akt. k. kat.")}}));
}

// Invoice date ranges: rows in Stat_tmp.DBF, the four wholes handed to the four-measure form, whose
// buttons get their design captions back after it closes; the chart relabels its buttons while shown.
TEST_F(Categories, InvoiceDateRangesRelateFourMeasures) {
    std::vector<testsupport::FieldValues> invoices;
    // Seven equal invoices in 2008 give 700 net, 189 VAT and 889 gross. The one from 2009 leaves
    // its VAT blank, so the wholes are 8, 1700, 189 and 1889.
    for (int i = 0; i < 7; ++i)
        invoices.push_back({{"SZLASZ", std::string("A").append(std::to_string(i))},
                            {"SZLAKELET", "2008.03.01"},
                            {"SUMNETT", "100"},
                            {"SUMAFA", "27"},
                            {"SUMBR", "127"}});
    invoices.push_back(
        {{"SZLASZ", "B"}, {"SZLAKELET", "2009.05.05"}, {"SUMNETT", "1000"}, {"SUMBR", "1000"}});
    add("Szamla.DBF", invoices);
    // This marker row goes into the table the invoice run does not use; finding it untouched later
    // shows that clearing and writing were confined to Stat_tmp.
    appendCategoryRow(table("tbl_tmp"), Scratch::Tmp, CategoryRow{q("kept"), 1, {}}, 3);

    auto& f = open(names::InvoiceDateRanges);
    type(f, 1, "20090101");
    type(f, 2, "20091231");
    type(f, 3, "20080101");
    type(f, 4, "20081231");
    make(f);
    ASSERT_TRUE(fakeServices().messages.empty()) << fakeServices().messages[0].text.toStdString();
    auto& r = result(names::InvoiceDateResult);
    ASSERT_TRUE(r.isVisible());
    EXPECT_EQ(column(r, 0), (QStringList{"2008.01.01 - 2008.12.31", "2009.01.01 - 2009.12.31"}));
    EXPECT_EQ(column(r, 1), (QStringList{"7", "1"}));
    EXPECT_EQ(column(r, 3), (QStringList{"189", "0"}));
    EXPECT_EQ(text(r, "Label2"), "8");
    // The totals are in the order count, net, VAT, gross. The form for four measures receives
    // these wholes, so a mistake here would also distort every share computed from them.
    EXPECT_EQ(r.totals(), (std::array<std::int64_t, 4>{8, 1700, 189, 1889}));
    // The other scratch table keeps its rows.
    EXPECT_EQ(table("tbl_tmp").recordCount(), 1u);

    // Row 1 is 2009, because 2008 sorts first although it was typed second. Its count is 1 of 8,
    // that is 12.5 percent, shown as 12.
    doubleClick(r, 1);
    auto& four = hostForm<FourMeasureForm>(q(FourMeasureFormName));
    ASSERT_TRUE(four.isVisible());
    EXPECT_EQ(text(four, "Label1"), q("Dátum kategória:"));
    EXPECT_EQ(text(four, "Label6"), "12");
    // The index follows totals(): entry 1 is net, 2 is VAT and 3 is gross.
    EXPECT_EQ(four.figures().measures[1].whole, 1700);
    EXPECT_EQ(four.figures().measures[2].whole, 189);
    EXPECT_EQ(four.figures().measures[3].whole, 1889);
    EXPECT_EQ(child<QPushButton>(four, "Button2")->text(), q("Nettó összesen"));
    // Closed through reject() so that the form's own closing runs, since that is what puts the
    // design captions back. The form is shared with other statistics, which would otherwise appear
    // under invoice captions.
    four.reject();
    EXPECT_EQ(child<QPushButton>(four, "Button2")->text(), q("Besz.-i Ár"));

    QTest::mouseClick(child<QPushButton>(r, "BitBtn2"), Qt::LeftButton);
    auto& c = chart(names::InvoiceCategoryChart);
    EXPECT_EQ(c.windowTitle(), q("Számla adatok megoszlása /dátum kategóriák szerint/ - Diagram: "));
    EXPECT_EQ(child<QPushButton>(c, "Button3")->text(), q("Nettó összesen"));
    auto* view = child<ui::ChartView>(c, "Chart1");
    // On this chart the marks over the bars are the counts, unlike the device chart, where they
    // repeat the bar labels.
    EXPECT_EQ(view->barMarkTexts(), (QStringList{"7", "1"}));
    // Net is on Button3 here, while on the device chart Button2 draws the first amount. Button
    // numbers cannot be carried over from one chart form to another.
    QTest::mouseClick(child<QPushButton>(c, "Button3"), Qt::LeftButton);
    EXPECT_EQ(view->titleLines(),
              QStringList{q("Számla kelte dátum kategória szerinti megoszlás /Nettó végösszeg/")});
    EXPECT_EQ(bars(c), (std::vector<std::pair<double, QString>>{{700, q("1. dátum kat.")},
                                                                {1000, q("2. dátum kat.")}}));
    // As with the share form, closing has to restore the design captions for the next user of the
    // chart form.
    c.reject();
    EXPECT_EQ(child<QPushButton>(c, "Button3")->text(), q("Besz.-i Ár"));
    EXPECT_EQ(child<QPushButton>(c, "Button2")->text(), q("Ár"));
}

// The caller's first drawing and the chart form's own redraw differ for the amount keys.
TEST_F(Categories, InvoiceAmountChartRedrawsWithItsOwnTexts) {
    // One invoice for each of the two ranges typed below, so both bars have height 1 and the test
    // can concentrate on the texts.
    add("Szamla.DBF", {{{"SZLASZ", "A"}, {"SUMNETT", "60000"}}, {{"SZLASZ", "B"}, {"SUMNETT", "150000"}}});
    auto& f = open(names::InvoiceNetRanges);
    EXPECT_EQ(f.windowTitle(), q(" Összegkategóriák megadása:"));
    type(f, 1, "50000");
    make(f);
    ASSERT_EQ(fakeServices().messages.size(), 1u);
    EXPECT_EQ(fakeServices().messages[0].text,
              q("Az összeg kategória alsó és felso értékét is meg kell adni !!!"));
    fakeServices().messages.clear();
    // Completes the pair whose lower bound survived the refusal, then adds a second pair.
    type(f, 2, "99999");
    type(f, 3, "100000");
    type(f, 4, "200000");
    make(f);
    auto& r = result(names::InvoiceNetResult);
    ASSERT_TRUE(r.isVisible());
    EXPECT_EQ(column(r, 0), (QStringList{"100000 - 200000", "50000 - 99999"}));
    QTest::mouseClick(child<QPushButton>(r, "BitBtn2"), Qt::LeftButton);
    auto& c = chart(names::InvoiceCategoryChart);
    auto* view = child<ui::ChartView>(c, "Chart1");
    EXPECT_EQ(view->titleLines(),
              QStringList{q("Nettó végösszeg összegkategória szerinti megoszlás /Előfordulás/")});
    EXPECT_EQ(bars(c).front().second, q("1. összeg kat."));
    // Button1 is disabled while the count is drawn, so a click on it would do nothing. Drawing
    // another measure first enables it, and the second click then makes the form redraw the count
    // with its own title and labels.
    QTest::mouseClick(child<QPushButton>(c, "Button2"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(c, "Button1"), Qt::LeftButton);
    EXPECT_EQ(view->titleLines(),
              QStringList{q("Nettó végösszeg kategória szerinti megoszlás /Előfordulás/")});
    EXPECT_EQ(bars(c),
              (std::vector<std::pair<double, QString>>{{1, q("1. össz. kat.")}, {1, q("2. össz. kat.")}}));
}

// A row's totals are stored exactly in the scratch table, also beyond 2^53.
TEST_F(Categories, ScratchRowsHoldSixtyFourBitTotals) {
    dbase::Table& tmp = table("tbl_tmp");
    // 2^53 + 1 is the first whole number a double cannot hold, and 2^62 + 3 would also lose its
    // last digits in one. 2147483648 is one more than a signed 32-bit integer can take. A detour
    // through either type would change the values read back.
    CategoryRow row{q("1 - 2"), (std::int64_t(1) << 53) + 1, {(std::int64_t(1) << 62) + 3, 2147483648LL, 0}};
    appendCategoryRow(tmp, Scratch::Tmp, row, 3);
    tmp.first();
    EXPECT_EQ(tmp.asString("NUMA"), std::to_string((std::int64_t(1) << 53) + 1));
    EXPECT_EQ(tmp.asInt("NUMB"), (std::int64_t(1) << 62) + 3);
    EXPECT_EQ(tmp.asInt("NUMC"), 2147483648LL);
    // A member with fewer measures leaves the rest blank.
    appendCategoryRow(tmp, Scratch::Tmp, CategoryRow{q("3 - 4"), 1, {5, 0, 0}}, 1);
    tmp.last();
    EXPECT_TRUE(tmp.isBlank("NUMC"));
    EXPECT_TRUE(tmp.isBlank("NUMD"));
}

// Every refusal names the kind's wording, stops before anything is written and opens nothing.
TEST_F(Categories, RefusedBoundsLeaveTheScratchTableAsItWas) {
    add("Hardver.dbf", {{{"BESZDAT", "2005.01.01"}, {"BAR", "5"}}});
    // An earlier run's rows.
    auto& first = open(names::DevicePriceRanges);
    type(first, 1, "1");
    type(first, 2, "9");
    make(first);
    ASSERT_TRUE(result(names::DevicePriceResult).isVisible());
    // The result form is hidden again because the loop below demands that no result form be
    // visible after a refusal.
    result(names::DevicePriceResult).hide();
    first.hide();
    // Both snapshots are taken after the successful run and serve as the reference for every case
    // below.
    const std::string before = fileBytes(tmpFile());
    const std::string statBefore = fileBytes(dm->database().resolve(dm->tbl_Stat_tmp.fileName()));

    // One refused entry: the form, what is typed into which edit and from which position, and the
    // single message expected. An empty map presses the button on an untouched form.
    struct Case {
        const char* form;
        std::map<int, std::pair<QString, int>> keys; // edit -> keys typed, start position
        const char* message; // under "Hiba:", or a bound's conversion error ("'…' nem érvényes …")
    };
    // The pairs are picked to tell comparisons apart: as text "100" stands before "99", so
    // refusing 100 - 99 shows that numbers are compared. A complete first pair does not excuse a
    // half-filled second one, and an upper bound alone is refused just like a lower bound alone.
    // Year-only dates are compared too, so 2005 - 2004 is reversed.
    const Case cases[] = {
        {names::DevicePurchaseDateRanges, {}, "Nincs megadva dátum kategória !!!"},
        {names::DevicePurchaseDateRanges,
         {{1, {"03", 5}}},
         "Nincs megadva dátum kategória !!!"}, // a month only is empty
        {names::DevicePurchaseDateRanges,
         {{1, {"20050101", 0}}, {2, {"20051231", 0}}, {3, {"20050101", 0}}},
         "A dátum kategória alsó és felső értékét is meg kell adni !!!"},
        {names::DevicePurchaseDateRanges,
         {{6, {"20051231", 0}}},
         "A dátum kategória alsó és felső értékét is meg kell adni !!!"},
        {names::DeviceInUseDateRanges,
         {{1, {"20051231", 0}}, {2, {"20050101", 0}}},
         "A dátum kategória alsó értéke nem lehet nagyobb mint a felső érték !!!"},
        {names::DevicePriceRanges, {}, "Nincs megadva árkategória !!!"},
        {names::DevicePriceRanges,
         {{1, {"100", 0}}, {2, {"99", 0}}},
         "Az árkategória alsó értéke nem lehet nagyobb mint a felső érték !!!"},
        {names::DeviceValueRanges,
         {{9, {"5", 0}}},
         "Az érték kategória alsó és felső értékét is meg kell adni !!!"},
        {names::DeviceBookValueRanges,
         {{1, {"10", 0}}, {2, {"5", 0}}},
         "Az érték kategória alsó értéke nem lehet nagyobb mint a felső érték !!!"},
        {names::DeviceBookValueRanges, {}, "Nincs megadva érték kategória !!!"},
        {names::DevicePriceRanges, {{1, {"1 3", 0}}, {2, {"200", 0}}}, "'1 3' nem érvényes egész szám !"},
        // What a number bound's mask has no place for is refused, not dropped from the number.
        {names::DevicePriceRanges,
         {{1, {"123456789 1", 0}}, {2, {"999999999", 0}}},
         "'123456789 1' nem érvényes egész szám !"},
        {names::DevicePriceRanges, {{1, {"5", 0}}, {2, {"1500,5", 0}}}, "'1500,5' nem érvényes egész szám !"},
        {names::DevicePriceRanges,
         {{1, {"5", 0}}, {2, {"1234567890", 0}}},
         "'1234567890' nem érvényes egész szám !"},
        {names::ElementStockRanges, {{1, {"2.5", 0}}, {2, {"10", 0}}}, "'2.5' nem érvényes egész szám !"},
        {names::DeviceValueRanges, {{1, {"-5", 0}}, {2, {"5", 0}}}, "'-5' nem érvényes egész szám !"},
        {names::InvoiceNetRanges, {{1, {"100", 0}}, {2, {"20x0", 0}}}, "'20x0' nem érvényes egész szám !"},
        {names::ElementItemRanges,
         {{2, {"7", 0}}},
         "A tétel szám kategória alsó és felső értékét is meg kell adni !!!"},
        {names::SoftwareInUseDateRanges,
         {{9, {"2005", 0}}, {10, {"2004", 0}}},
         "A dátum kategória alsó értéke nem lehet nagyobb mint a felső érték !!!"},
        {names::InvoiceDeadlineRanges, {}, "Nincs megadva dátum kategória !!!"},
        {names::InvoiceGrossRanges,
         {{3, {"100", 0}}, {4, {"99", 0}}},
         "Az összeg kategória alsó értéke nem lehet nagyobb mint a felso érték !!!"},
        {names::InvoiceVatRanges, {{1, {"1 3", 0}}, {2, {"200", 0}}}, "'1 3' nem érvényes egész szám !"},
    };
    for (const Case& c : cases) {
        // Names the form and the expected message in the failure output, since the cases share the
        // same assertions.
        SCOPED_TRACE(std::string(c.form) + " " + c.message);
        fakeServices().messages.clear();
        // Forms recur across cases, and the price form was already filled in by the earlier run.
        // The cases with no keys therefore also show that a new showing starts with empty bounds.
        auto& f = open(c.form);
        for (const auto& [edit, k] : c.keys)
            type(f, edit, k.first, k.second);
        make(f);
        // Exactly one message: the run has to stop at the first refusal and not go on to complain
        // about further bounds.
        ASSERT_EQ(fakeServices().messages.size(), 1u);
        EXPECT_EQ(fakeServices().messages[0].text, q(c.message));
        // Conversion errors begin with the quoted entry, and their caption is not checked here;
        // the other refusals must carry the caption "Hiba:".
        if (!q(c.message).startsWith(u'\'')) {
            EXPECT_EQ(fakeServices().messages[0].caption, q("Hiba:"));
        }
        // Goes through every distribution form, not just the one belonging to this case, so a
        // result opened for the wrong kind is caught as well.
        for (const CategoryDistributionFormDef& d : categoryDistributionMembers())
            EXPECT_FALSE(result(d.form).isVisible()) << d.form;
        // Comparing bytes is stricter than comparing record counts: rows deleted and written
        // again, or a rewritten header, would show up too.
        EXPECT_EQ(fileBytes(tmpFile()), before);
        EXPECT_EQ(fileBytes(dm->database().resolve(dm->tbl_Stat_tmp.fileName())), statBefore);
        f.hide();
    }
}

// Another program holding the scratch table: the refusal is shown, and the run stops there instead of
// adding this run's rows to the earlier ones.
TEST_F(Categories, AHeldScratchTableStopsTheRun) {
    add("Hardver.dbf", {{{"BAR", "5"}}});
    // The hold lasts as long as this object, so it must outlive the press of the button. holding()
    // is asserted first because without an actual hold the run would simply succeed.
    testsupport::OtherProcessHolds other(tmpFile());
    ASSERT_TRUE(other.holding());
    auto& f = open(names::DeviceValueRanges);
    type(f, 1, "0");
    type(f, 2, "10");
    make(f);
    ASSERT_EQ(fakeServices().messages.size(), 1u);
    // The database error is shown under the caption "Tmp_STAT:", and it has to be the only
    // message: the run may not carry on and fail again later.
    EXPECT_EQ(fakeServices().messages[0].text, q("Hiba: DBIERR_NEEDEXCLACCESS !!!"));
    EXPECT_EQ(fakeServices().messages[0].caption, q("Tmp_STAT:"));
    EXPECT_FALSE(result(names::DeviceValueResult).isVisible());
    // The table was empty before, so 0 records shows that the run added nothing after it was
    // refused the table.
    EXPECT_EQ(table("tbl_tmp").recordCount(), 0u);
}

// Every range empty: a total of 0, the share refused, bars of 0 on a 0-1 axis.
TEST_F(Categories, EmptyRangesGiveZeroBarsAndNoShare) {
    // The single device is dated 2001, outside the range 2010 typed below, so the result has one
    // row with a count of 0.
    add("Hardver.dbf", {{{"AKTERTD", "2001.01.01"}}});
    auto& f = open(names::DeviceValueDateRanges);
    type(f, 1, "20100101");
    type(f, 2, "20101231");
    make(f);
    auto& r = result(names::DeviceValueDateResult);
    ASSERT_TRUE(r.isVisible());
    EXPECT_EQ(text(r, "Label2"), "0");
    EXPECT_EQ(grid(r)->model()->headerData(0, Qt::Horizontal).toString(),
              q("Aktuális érték számítás dátuma - dátumkategória"));
    // With a whole of 0 there is nothing to divide by, so the double click must end in a message
    // and not in a share form.
    doubleClick(r, 0);
    ASSERT_EQ(fakeServices().messages.size(), 1u);
    EXPECT_EQ(fakeServices().messages[0].text, q("Az eljárás nem hajtható végre !!!"));
    EXPECT_EQ(fakeServices().messages[0].caption, q("Egészhez viszonyítás:"));
    QTest::mouseClick(child<QPushButton>(r, "BitBtn2"), Qt::LeftButton);
    auto& c = chart();
    EXPECT_EQ(bars(c), (std::vector<std::pair<double, QString>>{{0, q("1. Dát. kat.")}}));
    auto* view = child<ui::ChartView>(c, "Chart1");
    EXPECT_EQ(view->barMarkTexts(), QStringList{q("1. Dát. kat.")});
    // All values are 0, which would give an axis of no height; the range 0 to 1 keeps the chart
    // drawable.
    EXPECT_EQ(view->valueRange(), (std::pair<double, double>{0, 1}));
}

// Every chart key: its result form and chart form exist, each measure button finds the key and draws
// the stem and suffix; a key with an added blank matches nothing on a form that compares exactly.
TEST_F(Categories, EveryChartKeyIsFoundByItsChartForm) {
    add("Hardver.dbf", {{{"BAR", "7"}}});
    // Chart keys read their rows from one scratch table or the other, so both receive the same
    // row. The count 3 and the measures 4, 5 and 6 are consecutive, which lets the expected bar be
    // computed from the button's index.
    appendCategoryRow(table("tbl_tmp"), Scratch::Tmp, CategoryRow{q("1 - 2"), 3, {4, 5, 6}}, 3);
    appendCategoryRow(table("tbl_Stat_tmp"), Scratch::StatTmp, CategoryRow{q("1 - 2"), 3, {4, 5, 6}}, 3);
    for (const ChartKeyDef& k : chartKeys()) {
        SCOPED_TRACE(k.key);
        // rowsOf names the result form that supplies the rows; a key pointing to a form that was
        // not registered would fail here before the chart is opened.
        ASSERT_NE(host->form<CategoryDistributionForm>(q(k.rowsOf)), nullptr);
        auto& c = chart(k.chart);
        c.openFor(k);
        auto* view = child<ui::ChartView>(c, "Chart1");
        // The caller's first drawing, with its own texts where it has them.
        const QString first =
            k.callerTitle ? q(k.callerTitle) : q(k.stem) + " /" + q(c.def().buttons[0].measure) + "/";
        EXPECT_EQ(view->titleLines(), QStringList{first});
        EXPECT_EQ(bars(c)[0].second, "1" + q(k.callerSuffix ? k.callerSuffix : k.suffix));
        // Every measure button in turn, the count (disabled after the opening) last.
        std::vector<std::size_t> order;
        // The count button is disabled after opening and would ignore a click. Starting with
        // button 1 enables it, so it can be pressed at the end.
        for (std::size_t b = 1; b < c.def().buttons.size(); ++b)
            order.push_back(b);
        order.push_back(0);
        for (std::size_t b : order) {
            const ChartButtonDef& button = c.def().buttons[b];
            QTest::mouseClick(child<QPushButton>(c, button.name), Qt::LeftButton);
            EXPECT_EQ(view->titleLines(), QStringList{q(k.stem) + " /" + q(button.measure) + "/"});
            ASSERT_EQ(bars(c).size(), 1u);
            EXPECT_EQ(bars(c)[0].second, "1" + q(k.suffix));
            // Button b draws the b-th number of the row: 3 for the count, 4 for button 1, 5 for
            // button 2. A button tied to the wrong column gives another height.
            EXPECT_EQ(bars(c)[0].first, double(3 + b));
        }
        // The chart form finds its key by its window title, so one added blank makes the caption
        // differ from the key. Clearing the chart title first means that a title seen afterwards
        // was drawn by this click.
        c.setWindowTitle(q(k.key) + " ");
        view->clearTitle();
        QTest::mouseClick(child<QPushButton>(c, c.def().buttons[1].name), Qt::LeftButton);
        // A form that trims its caption still finds the key and draws a title; one that compares
        // exactly finds nothing and leaves the title empty. The pressed button is disabled in both
        // cases.
        EXPECT_EQ(view->titleLines().isEmpty(), !c.def().trimCaption);
        EXPECT_FALSE(child<QPushButton>(c, c.def().buttons[1].name)->isEnabled());
    }
}

// Every result form of a range shows its title row over the rows its "Elkészít" gave, on its first
// showing and on the next one: a grid without its titles names none of its figures.
TEST_F(Categories, EveryRangeResultShowsItsColumnTitlesAfterElkeszit) {
    add("Hardver.dbf", {{{"BESZDAT", "2005.01.01"}, {"BAR", "100"}}});
    // Definition form, its result form and one pair of bounds. Only a device record has been
    // added, so the element, software, invoice and repair ranges run over empty tables.
    const struct {
        const char* ranges;
        const char* result;
        const char* lower;
        const char* upper;
    } cases[] = {
        {names::DevicePurchaseDateRanges, names::DevicePurchaseDateResult, "20000101", "20201231"},
        {names::DevicePriceRanges, names::DevicePriceResult, "0", "1000"},
        {names::DeviceBookValueRanges, names::DeviceBookValueResult, "0", "1000"},
        {names::ElementStockRanges, names::ElementStockResult, "0", "10"},
        {names::ElementPriceRanges, names::ElementPriceResult, "0", "10"},
        {names::SoftwarePriceRanges, names::SoftwarePriceResult, "0", "10"},
        {names::InvoiceDateRanges, names::InvoiceDateResult, "20000101", "20201231"},
        {names::InvoiceNetRanges, names::InvoiceNetResult, "0", "10"},
        {names::RepairDateRanges, names::RepairDateResult, "20000101", "20201231"},
        {names::RepairDaysRanges, names::RepairDaysResult, "0", "30"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ranges);
        // The second pass uses forms that already exist, so a title row lost by hiding and showing
        // again would be noticed.
        for (int showing = 0; showing < 2; ++showing) {
            auto& f = open(c.ranges);
            type(f, 1, q(c.lower));
            type(f, 2, q(c.upper));
            make(f);
            ASSERT_TRUE(fakeServices().messages.empty()) << fakeServices().messages[0].text.toStdString();
            auto& r = result(c.result);
            ASSERT_TRUE(r.isVisible());
            // Lets pending show and layout events run first; header visibility and section sizes
            // are not dependable until the grid has been laid out.
            QApplication::processEvents();
            ui::DbGrid* g = grid(r);
            QHeaderView* titles = g->horizontalHeader();
            EXPECT_TRUE(titles->isVisible()) << "showing " << showing;
            EXPECT_GT(titles->height(), 0);
            EXPECT_GE(titles->count(), 2);
            // A column needs both a text and a width, since a title in a section of width 0 would
            // be as unreadable as a missing one.
            for (int i = 0; i < titles->count(); ++i) {
                EXPECT_FALSE(g->model()->headerData(i, Qt::Horizontal).toString().isEmpty()) << i;
                EXPECT_GT(titles->sectionSize(i), 0) << i;
            }
            // A range that matches no record still yields its row, so one row is expected even for
            // the empty tables.
            EXPECT_GE(g->model()->rowCount(), 1);
            // Both forms are hidden so that the next pass is a new showing and its visibility
            // check cannot be satisfied by this one.
            r.hide();
            f.hide();
        }
    }
}

} // namespace
