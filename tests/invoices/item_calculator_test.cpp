// The invoice item calculator against the figures users check it with: the half-way cases where
// 80-bit extended arithmetic decides (double or decimal arithmetic fails the first rows), halves to
// even, the order in which the steps win, a net of 0, and results too wide for their inputs.
#include "invoices/item_calculator.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using invoices::CalcRefusal;
using invoices::calculateItem;
using invoices::ItemAmounts;
using std::nullopt;

// One row of the table: the amounts as a user typed them and the amounts expected back from the
// calculator. An empty optional stands for a field left blank, on both sides, so a row also states
// which fields must stay blank.
struct Case {
    // Becomes the last part of the gtest name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    std::string why;
    ItemAmounts typed;
    ItemAmounts expected;
    // Rows that expect a calculation leave this out; a refused row names its reason and repeats
    // the typed amounts as expected, since a refusal must change nothing.
    CalcRefusal refusal = CalcRefusal::None;
};

// The six arguments share one type, so two swapped by mistake still compile; the order is
// quantity, unit price, net, percent, VAT, gross.
ItemAmounts amounts(std::optional<long long> qty, std::optional<long long> unit, std::optional<long long> net,
                    std::optional<long long> pct, std::optional<long long> vat,
                    std::optional<long long> gross) {
    return {qty, unit, net, pct, vat, gross};
}

class Calculator : public testing::TestWithParam<Case> {};

// Runs once a row. The checks are EXPECT, so a wrong row shows every field that differs. An empty
// optional equals only an empty one: a percent of 0 where a blank is expected fails, and the other
// way round.
TEST_P(Calculator, FillsTheAmountsAsStated) {
    const Case& c = GetParam();
    const invoices::CalcResult r = calculateItem(c.typed);
    EXPECT_EQ(r.refusal, c.refusal);
    EXPECT_EQ(r.amounts.quantity, c.expected.quantity);
    EXPECT_EQ(r.amounts.unitPrice, c.expected.unitPrice);
    EXPECT_EQ(r.amounts.net, c.expected.net);
    EXPECT_EQ(r.amounts.vatPercent, c.expected.vatPercent);
    EXPECT_EQ(r.amounts.vat, c.expected.vat);
    EXPECT_EQ(r.amounts.gross, c.expected.gross);
}

// The first three rows have an exact VAT on a half, yet go up: 9% of 650 is 58.5 and gives 59,
// where a true tie would give the even 58. The next three do tie: 40.5 gives 40, 256.5 gives 256,
// 337.5 gives 338. In quotient_0_5_to_even the VAT is 201 - 200 = 1 and the percent 0.5 rounds to
// 0, but the VAT stays 1: it is not worked out again from the rounded percent. In
// product_of_twelve_digits_refused the net stays 1, so the product must not be stored before its
// width is checked.
const Case kCases[] = {
    {"net750_27_lands_above_the_half", amounts(nullopt, nullopt, 750, 27, nullopt, nullopt),
     amounts(nullopt, nullopt, 750, 27, 203, 953)},
    {"net650_9", amounts(nullopt, nullopt, 650, 9, nullopt, nullopt),
     amounts(nullopt, nullopt, 650, 9, 59, 709)},
    {"net325_18", amounts(nullopt, nullopt, 325, 18, nullopt, nullopt),
     amounts(nullopt, nullopt, 325, 18, 59, 384)},
    {"net150_27_half_to_even", amounts(nullopt, nullopt, 150, 27, nullopt, nullopt),
     amounts(nullopt, nullopt, 150, 27, 40, 190)},
    {"net950_27_half_to_even", amounts(nullopt, nullopt, 950, 27, nullopt, nullopt),
     amounts(nullopt, nullopt, 950, 27, 256, 1206)},
    {"net1250_27_half_to_even", amounts(nullopt, nullopt, 1250, 27, nullopt, nullopt),
     amounts(nullopt, nullopt, 1250, 27, 338, 1588)},
    {"quantity_times_unit_overwrites_net", amounts(3, 1000, 5, 27, nullopt, nullopt),
     amounts(3, 1000, 3000, 27, 810, 3810)},
    {"quantity_times_unit_alone", amounts(3, 1000, nullopt, nullopt, nullopt, nullopt),
     amounts(3, 1000, 3000, nullopt, nullopt, nullopt)},
    {"vat_amount_gives_percent", amounts(nullopt, nullopt, 1000, nullopt, 270, nullopt),
     amounts(nullopt, nullopt, 1000, 27, 270, 1270)},
    {"gross_gives_percent_and_vat", amounts(nullopt, nullopt, 1000, nullopt, nullopt, 1270),
     amounts(nullopt, nullopt, 1000, 27, 270, 1270)},
    {"percent_wins_over_vat", amounts(nullopt, nullopt, 1000, 27, 100, nullopt),
     amounts(nullopt, nullopt, 1000, 27, 270, 1270)},
    {"vat_wins_over_gross", amounts(nullopt, nullopt, 1000, nullopt, 270, 5000),
     amounts(nullopt, nullopt, 1000, 27, 270, 1270)},
    {"quotient_12_5_to_even", amounts(nullopt, nullopt, 8, nullopt, 1, nullopt),
     amounts(nullopt, nullopt, 8, 12, 1, 9)},
    {"quotient_37_5_to_even", amounts(nullopt, nullopt, 8, nullopt, 3, nullopt),
     amounts(nullopt, nullopt, 8, 38, 3, 11)},
    {"quotient_0_5_to_even", amounts(nullopt, nullopt, 200, nullopt, nullopt, 201),
     amounts(nullopt, nullopt, 200, 0, 1, 201)},
    {"net0_skips_the_divisions", amounts(nullopt, nullopt, 0, nullopt, 5, nullopt),
     amounts(nullopt, nullopt, 0, nullopt, 5, nullopt)},
    {"net0_with_gross_unchanged", amounts(nullopt, nullopt, 0, nullopt, nullopt, 7),
     amounts(nullopt, nullopt, 0, nullopt, nullopt, 7)},
    {"nothing_to_compute", amounts(2, nullopt, nullopt, 27, 5, nullopt),
     amounts(2, nullopt, nullopt, 27, 5, nullopt)},
    {"product_of_twelve_digits_refused", amounts(999, 999999999, 1, 27, nullopt, nullopt),
     amounts(999, 999999999, 1, 27, nullopt, nullopt), CalcRefusal::AmountTooWide},
    {"gross_of_ten_digits_refused", amounts(nullopt, nullopt, 999999999, 27, nullopt, nullopt),
     amounts(nullopt, nullopt, 999999999, 27, nullopt, nullopt), CalcRefusal::AmountTooWide},
    {"percent_of_three_digits_refused", amounts(nullopt, nullopt, 100, nullopt, 150, nullopt),
     amounts(nullopt, nullopt, 100, nullopt, 150, nullopt), CalcRefusal::VatPercentTooWide},
    {"gross_below_net_refused", amounts(nullopt, nullopt, 1000, nullopt, nullopt, 900),
     amounts(nullopt, nullopt, 1000, nullopt, nullopt, 900), CalcRefusal::GrossBelowNet},
};

// The lambda names each test by its row, as in Table/Calculator.FillsTheAmountsAsStated/net650_9,
// so one row can be run with a filter.
INSTANTIATE_TEST_SUITE_P(Table, Calculator, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.why; });

TEST(CalculatorRounding, DoubleArithmeticWouldGiveTheOtherFigure) {
    // The reason for the extended format: in double, 750 × 0.27 is exactly 202.5 and rounds to 202.
    const double q = 27 / 100.0;
    // Compared exactly on purpose: only a product right on the half makes the two formats part.
    EXPECT_EQ(750 * q, 202.5);
    EXPECT_EQ(*calculateItem(amounts(nullopt, nullopt, 750, 27, nullopt, nullopt)).amounts.vat, 203);
}

// 2.5 is the telling case, as rounding halves up would give 3; 1.5 gives 2 either way. The last
// two show that only an exact half goes to the even side.
TEST(CalculatorRounding, HalvesGoToTheEvenNeighbour) {
    EXPECT_EQ(invoices::roundHalfEven(0.5L), 0.0L);
    EXPECT_EQ(invoices::roundHalfEven(1.5L), 2.0L);
    EXPECT_EQ(invoices::roundHalfEven(2.5L), 2.0L);
    EXPECT_EQ(invoices::roundHalfEven(2.4999L), 2.0L);
    EXPECT_EQ(invoices::roundHalfEven(2.5001L), 3.0L);
}

} // namespace
