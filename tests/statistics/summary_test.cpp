// The summary forms: "Adatgyűjtés" pressed as a user presses it over small registers whose figures
// are known, and the rounding and presence rules as tables of cases.

#include "statistics/forms.h"
#include "statistics/summary_form.h"
#include "statistics/summary_members.h"
#include "statistics/tally.h"

#include "tests/support/data_module_fixture.h"
#include "tests/support/fake_services.h"

#include "dbase/table.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace statistics;
using testsupport::child;
using testsupport::q;

// Checks the two helpers the expected figures below rest on: roundedAverage divides an integer sum
// by a count, and roundHalfEven turns a stored decimal into a whole number. Both send a tie to the
// even neighbour, so 2.5 gives 2 and 3.5 gives 4.
TEST(Rounding, AveragesAreExactAndHalvesGoToTheEvenNeighbour) {
    struct Case {
        std::vector<std::int64_t> values;
        std::int64_t average;
    };
    // The first three rows are ties: 3/2 = 1.5 and 11/2 = 5.5 go up to 2 and 6, while 5/2 = 2.5
    // goes down to 2. The last sum is exactly the largest std::int64_t, and its third,
    // 3074457345618258602.33, has more digits than a double can hold, so averaging through
    // floating point would fail here.
    const Case cases[] = {{{1, 2}, 2},
                          {{2, 3}, 2},
                          {{5, 6}, 6},
                          {{1, 2, 2}, 2},
                          {{-1, -2}, -2},
                          {{-2, -3}, -2},
                          {{4611686018427387903LL, 4611686018427387903LL, 1}, 3074457345618258602LL}};
    for (const Case& c : cases) {
        std::int64_t sum = 0;
        for (std::int64_t v : c.values)
            sum += v;
        EXPECT_EQ(roundedAverage(sum, std::int64_t(c.values.size())), c.average) << sum;
    }
    // A count of zero gives no value instead of dividing by zero.
    EXPECT_EQ(roundedAverage(5, 0), std::nullopt);
    const std::pair<double, std::int64_t> reads[] = {{2.5, 2}, {3.5, 4},   {0.5, 0},
                                                     {0.4, 0}, {-2.5, -2}, {1.51, 2}};
    for (const auto& [v, want] : reads)
        EXPECT_EQ(roundHalfEven(v), want) << v;
}

class Summaries : public testsupport::DataModuleTest {
protected:
    void SetUp() override {
        DataModuleTest::SetUp();
        openDataModule();
        // The order matters: createForms works on the host, so openFormHost has to come first,
        // after the base fixture and the data module are up.
        openFormHost(true);
        createForms(*host);
    }
    void TearDown() override {
        for (const QString& n : host->names())
            if (QDialog* f = host->made(n)) f->hide(); // a form never made has nothing to hide
        DataModuleTest::TearDown();
    }
    void add(const char* component, const std::vector<testsupport::FieldValues>& rows) {
        // A row names just the fields its test needs, and each row becomes one record of the
        // component's table, in the order given.
        for (const auto& r : rows)
            testsupport::addRecord(table(component), r);
    }
    // Shows the member, presses "Adatgyűjtés" and returns the value labels by name.
    std::map<std::string, QString> collect(const char* form) {
        auto& f = showForm<SummaryForm>(q(form));
        // The labels are read straight after the click, so the collection has to be finished by
        // the time the button's handler returns.
        QTest::mouseClick(child<QPushButton>(f, "BitBtn2"), Qt::LeftButton);
        std::map<std::string, QString> out;
        // The labels to read come from the form's own row definitions. A test that asks the map
        // for a label not in it gets an empty text, which fails against the expected figure.
        for (const SummaryRowDef& r : f.def().rows)
            out[r.label] = child<QLabel>(f, r.label)->text();
        out["Label2"] = child<QLabel>(f, "Label2")->text();
        return out;
    }
};

TEST_F(Summaries, DevicesSkipZeroAndEmptyValuesAndTheEmptyDateMask) {
    add("tbl_Hardver",
        {{{"ESZKTIP", "Monitor"},
          {"GYARTO", "Dell"},
          {"BAR", "100"},
          {"GYARTEV", "2019"},
          {"BESZDAT", "2020.05.01"}},
         {{"ESZKTIP", "monitor"}, {"GYARTO", "DELL"}, {"BAR", "0"}, {"BESZDAT", "    .  .  "}},
         {{"ESZKTIP", "Monitor"}, {"BAR", "201"}, {"GYARTEV", "2021"}, {"BESZDAT", "2019.01.02"}},
         {{"BAR", "4"}}});
    add("tbl_T_Felhaszn", {{{"NEV", "Kis Pál"}}, {{"NEV", "Nagy Éva"}}});
    auto v = collect("Form228");
    EXPECT_EQ(v["Label2"], "4");
    EXPECT_EQ(v["Label28"], "2"); // Monitor, monitor
    EXPECT_EQ(v["Label29"], "2"); // Dell, DELL
    EXPECT_EQ(v["Label30"], "2019");
    EXPECT_EQ(v["Label31"], "2021");
    // The second device holds the bare mask, whose leading spaces sort before digits as text. If
    // it were taken for a date, it would become the earliest one instead of 2019.01.02.
    EXPECT_EQ(v["Label32"], "2019.01.02");
    EXPECT_EQ(v["Label33"], "2020.05.01");
    EXPECT_EQ(v["Label35"], "4");   // the stored 0 takes no part
    EXPECT_EQ(v["Label36"], "102"); // (100 + 201 + 4) / 3 = 101.67
    EXPECT_EQ(v["Label37"], "201");
    EXPECT_EQ(v["Label38"], "N.A"); // no present date
    EXPECT_EQ(v["Label40"], "N.A");
    EXPECT_EQ(v["Label41"], "N.A");
    EXPECT_EQ(v["Label51"], "0");
    EXPECT_EQ(v["Label52"], "2");
    auto& f = hostForm<SummaryForm>("Form228");
    EXPECT_FALSE(child<QPushButton>(f, "BitBtn2")->isEnabled());
    // Every showing resets the figures and allows one more collection.
    f.hide();
    showForm<SummaryForm>("Form228");
    EXPECT_EQ(child<QLabel>(f, "Label37")->text(), "0");
    EXPECT_TRUE(child<QPushButton>(f, "BitBtn2")->isEnabled());
}

TEST_F(Summaries, AFilterNarrowsTheScanButNotTheDistinctCounts) {
    add("tbl_Hardver", {{{"ESZKTIP", "A"}, {"BAR", "10"}},
                        {{"ESZKTIP", "B"}, {"BAR", "30"}},
                        {{"ESZKTIP", "C"}, {"BAR", "50"}}});
    dbase::Table& hw = table("tbl_Hardver");
    // The filter keeps the prices 30 and 50, so two records are scanned, the lowest is 30 and the
    // average 40. The distinct device types still come to 3, because A is counted although its
    // record is filtered out.
    hw.setFilter("BAR > 15");
    hw.setFiltered(true);
    hw.first();
    // The position is noted after the filter is on and the cursor moved, so that the last two
    // checks can show that a collection leaves both the filter and the current record as they
    // were.
    const std::uint32_t at = hw.recNo();
    auto v = collect("Form228");
    EXPECT_EQ(v["Label2"], "2");
    EXPECT_EQ(v["Label28"], "3");
    EXPECT_EQ(v["Label35"], "30");
    EXPECT_EQ(v["Label36"], "40");
    EXPECT_TRUE(hw.filtered());
    EXPECT_EQ(hw.recNo(), at);
}

// The stocks 2.5, 3.5 and 0.5 are read as 2, 4 and 0, and the 0 then takes no part: the lowest is
// 2 and the average (2 + 4) / 2 = 3. Counting the 0 would make them 0 and 2.
TEST_F(Summaries, ElementStockIsReadAsWholeNumbersHalvesToEven) {
    add("tbl_Hardver_elem", {{{"MEGNEV", "a"}, {"AKTK", "2.5"}},
                             {{"MEGNEV", "b"}, {"AKTK", "3.5"}},
                             {{"MEGNEV", "c"}, {"AKTK", "0.5"}}});
    auto v = collect("Form241");
    EXPECT_EQ(v["Label35"], "2");
    EXPECT_EQ(v["Label36"], "3");
    EXPECT_EQ(v["Label37"], "4");
}

TEST_F(Summaries, SoftwarePricesCountOnlyAboveZeroAndAssociationsPerSoftware) {
    // Of the prices -5, 0 and 40 just the last is above zero, so 40 is the figure in both price
    // labels checked below.
    add("tbl_Szoftver", {{{"SORSZ", "1"}, {"BAR", "-5"}, {"TPF", "T"}, {"SZERT", "7"}},
                         {{"SORSZ", "2"}, {"BAR", "0"}, {"TPF", "F"}, {"LICSZ", "3"}},
                         {{"SORSZ", "3"}, {"BAR", "40"}, {"LICSZ", "4"}}});
    {
        // The association records go in through a local table object, which the inner block
        // destroys before the form collects.
        dbase::Table t(dm->database(), "Szoftver_szg.dbf");
        t.open();
        // Software 1 gets three associations and software 3 gets one, hence the 1 and 3 expected
        // in Label60 and Label61. Software 2 has none and does not pull the lowest down to 0.
        for (const char* s : {"1", "1", "1", "3"})
            testsupport::addRecord(t, {{"SZVSORSZ", s}, {"SZVMEGN", "x"}});
    }
    auto v = collect("Form264");
    EXPECT_EQ(v["Label32"], "1");
    EXPECT_EQ(v["Label33"], "2");
    EXPECT_EQ(v["Label35"], "7");
    EXPECT_EQ(v["Label37"], "40");
    EXPECT_EQ(v["Label66"], "40");
    EXPECT_EQ(v["Label51"], "7");
    EXPECT_EQ(v["Label49"], "N.A");
    EXPECT_EQ(v["Label60"], "1");
    EXPECT_EQ(v["Label61"], "3");
    EXPECT_EQ(v["Label62"], "N.A");
}

TEST_F(Summaries, InvoicesShowZeroExtremesAndExactTotals) {
    auto v = collect("Form282");
    EXPECT_EQ(v["Label16"], "0");
    EXPECT_EQ(v["Label17"], "N.A");
    EXPECT_EQ(v["Label18"], "0");
    EXPECT_EQ(v["Label13"], "N.A");
    add("tbl_Szla", {{{"SZLASZ", "1"}, {"SUMNETT", "0"}},
                     {{"SZLASZ", "2"}, {"SUMNETT", "99999999999"}},
                     {{"SZLASZ", "3"}, {"SUMNETT", "99999999999"}}});
    // Hiding the form makes the next collect a new showing, which enables the button again; it
    // stays disabled after a collection.
    hostForm<SummaryForm>("Form282").hide();
    v = collect("Form282");
    EXPECT_EQ(v["Label16"], "0");
    EXPECT_EQ(v["Label18"], "99999999999");
    // The total 199999999998 and each of the two large amounts are beyond 32 bits. The stored 0
    // counts here, so the average is 199999999998 / 3 = 66666666666.
    EXPECT_EQ(v["Label19"], "199999999998");
    EXPECT_EQ(v["Label17"], "66666666666");
}

TEST_F(Summaries, RepairsNameTheMostFrequentAndCountAStoredZero) {
    add("tbl_Jav_karb", {{{"ESZKTIP", "Nyomtató"},
                          {"GYARTO", "HP"},
                          {"FMUNKO", "0"},
                          {"JAV", "T"},
                          {"KARB", "T"},
                          {"JAVVEGA", "P"},
                          {"JAVVEGB", "Q"}},
                         {{"ESZKTIP", "Monitor"},
                          {"GYARTO", "hp"},
                          {"FMUNKO", "4"},
                          {"JAVVEGA", "P"},
                          {"JAVVEGB", "Q"},
                          {"TVIZSGSZ", "10"}},
                         {{"ESZKTIP", "Monitor"}, {"FMUNKO", "5"}, {"JAVVEGB", "Q"}}});
    auto v = collect("Form300");
    EXPECT_EQ(v["Label11"], "Monitor");
    EXPECT_EQ(v["Label12"], "HP"); // HP and hp tie at 1: the first in key order
    EXPECT_EQ(v["Label17"], "1");
    EXPECT_EQ(v["Label18"], "1");
    EXPECT_EQ(v["Label19"], "0");
    EXPECT_EQ(v["Label27"], "0");
    EXPECT_EQ(v["Label28"], "5");
    // The work figures 0, 4 and 5 average to 9 / 3 = 3. Without the stored zero it would be 4.5,
    // shown as 4.
    EXPECT_EQ(v["Label29"], "3");
    EXPECT_EQ(v["Label31"], "10");
    EXPECT_EQ(v["Label30"], "N.A");
    EXPECT_EQ(v["Label32"], "Q"); // 3 against 2
}

TEST_F(Summaries, RepairPerformersOfEqualTotalsNameTheOneAddedLast) {
    // P twice as first performer, Q twice as second: Q was added after P.
    add("tbl_Jav_karb", {{{"JAVVEGA", "P"}}, {{"JAVVEGA", "P"}}, {{"JAVVEGB", "Q"}}, {{"JAVVEGB", "Q"}}});
    // Both persons total 2. Here the later one wins, unlike the manufacturer tie in the test
    // above, where the first in key order is shown.
    EXPECT_EQ(collect("Form300")["Label32"], "Q");
}

TEST_F(Summaries, RepairsWithoutPersonsOrTypesShowNotAvailable) {
    add("tbl_Jav_karb", {{{"MEGNEV", "x"}}});
    // Shown but not yet collected, the form has "0" even in a label that later holds a name; "N.A"
    // appears only after a collection that found nothing.
    auto& f = showForm<SummaryForm>("Form300");
    EXPECT_EQ(child<QLabel>(f, "Label11")->text(), "0");
    f.hide();
    auto v = collect("Form300");
    EXPECT_EQ(v["Label11"], "N.A");
    EXPECT_EQ(v["Label32"], "N.A");
    EXPECT_EQ(v["Label13"], "N.A");
}

} // namespace
