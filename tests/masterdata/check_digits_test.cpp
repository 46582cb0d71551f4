/*
 * Checks the check-digit rules for tax numbers and bank accounts: the weighted sum on its own
 * first, then whole masked inputs run through tables of cases. Each case passes from its table
 * into a parameterised test, which compares the verdict Blank, Valid or Invalid by name. Separate
 * tests cover what is stored: an empty mask becomes an empty string, other input stays as typed.
 * The inputs keep the mask's hyphens and blanks, because position and length count towards the
 * verdict.
 */
#include "masterdata/check_digits.h"

#include <gtest/gtest.h>

#include <ostream>

using masterdata::CheckResult;

namespace {

// Turns a verdict into a word so that a failure reads clearly. EXPECT_EQ compares the returned
// pointers, not their characters; that works because equal verdicts come from the same return
// statement. Comparing against a literal written elsewhere would not be reliable.
const char* name(CheckResult r) {
    switch (r) {
    case CheckResult::Blank:
        return "Blank";
    case CheckResult::Valid:
        return "Valid";
    case CheckResult::Invalid:
        return "Invalid";
    }
    // Reached only for a value outside the three enumerators. The switch has no default, so a
    // compiler can warn when a new enumerator is not handled.
    return "?";
}

struct Case {
    const char* text; // as the masked input shows it (blank = space)
    CheckResult expected;
    const char* why;
};

// GoogleTest prints a failing parameter with this operator, giving the quoted text, the reason and
// the expected verdict; the quotes make trailing blanks visible.
std::ostream& operator<<(std::ostream& os, const Case& c) {
    return os << '"' << c.text << "\" (" << c.why << ") -> " << name(c.expected);
}

// ---------------------------------------------------------------------------------------------
// The weighted sum itself

TEST(CheckDigit, WeightsRepeatNineSevenThreeOne) {
    // The digits are weighted 9, 7, 3, 1 in turn, and the check digit is what lifts the sum to the
    // next multiple of ten. For 1234567 that is 9+14+9+4+45+42+21 = 144, so 6. The fifteen-digit
    // line below adds 8 for its eighth digit and then 144 again, giving 296 and 4. A character
    // that is not a digit gives -1.
    EXPECT_EQ(masterdata::checkDigit(u"1234567"), 6);         // 144
    EXPECT_EQ(masterdata::checkDigit(u"2345678"), 7);         // 183
    EXPECT_EQ(masterdata::checkDigit(u"123456781234567"), 4); // 296: weights run on past eight digits
    EXPECT_EQ(masterdata::checkDigit(u"1077658"), 0);         // 150: a sum ending in 0 gives 0, not 10
    EXPECT_EQ(masterdata::checkDigit(u"0000000"), 0);
    EXPECT_EQ(masterdata::checkDigit(u"9"), 9); // 81
    EXPECT_EQ(masterdata::checkDigit(u"12a4567"), -1);
}

// ---------------------------------------------------------------------------------------------
// Tax number "99999999-9-99"

class TaxNumber : public ::testing::TestWithParam<Case> {};

TEST_P(TaxNumber, Check) {
    const Case& c = GetParam();
    EXPECT_EQ(name(masterdata::checkTaxNumber(QString::fromUtf8(c.text))), name(c.expected)) << c.why;
}

// The text must be exactly 13 characters, and the eighth digit must be the check digit of the
// first seven. Swapping the first two digits of 12345676 raises the sum from 144 to 146, which
// asks for 4 where 6 stands. The last three digits must be filled but do not enter the sum.
INSTANTIATE_TEST_SUITE_P(
    Table, TaxNumber,
    ::testing::Values(
        Case{"12345676-2-42", CheckResult::Valid, "core 1234567 weighs 144, check digit 6"},
        Case{"10776580-2-44", CheckResult::Valid, "weighted sum 150 needs check digit 0"},
        Case{"24893028-1-13", CheckResult::Valid, "computed core"},
        Case{"10965780-2-41", CheckResult::Valid, "computed core, sum ending in 0"},
        Case{"23654325-5-20", CheckResult::Valid, "VAT and county codes are not checked further"},
        Case{"00000000-0-00", CheckResult::Valid, "all zeros: weighted sum 0, check digit 0"},
        Case{"12345677-2-42", CheckResult::Invalid, "wrong last digit of the core"},
        Case{"12345670-2-42", CheckResult::Invalid, "0 where 6 is due"},
        Case{"10776581-2-44", CheckResult::Invalid, "sum ending in 0 with check digit 1"},
        Case{"21345676-2-42", CheckResult::Invalid, "first two digits swapped"},
        Case{"00000001-0-00", CheckResult::Invalid, "all zeros but the check digit"},
        Case{"12345676- -  ", CheckResult::Invalid, "only the core typed: all 13 positions must be filled"},
        Case{"12345676-2- 2", CheckResult::Invalid, "county code half typed"},
        Case{"1234567 -2-42", CheckResult::Invalid, "check digit missing"},
        Case{" 2345676-2-42", CheckResult::Invalid, "first digit missing"},
        Case{"12345676", CheckResult::Invalid, "cut short after the core"},
        Case{"12345676-2-421", CheckResult::Invalid, "longer than the mask"},
        Case{"12345676/2-42", CheckResult::Invalid, "hyphen not in its place"},
        Case{"1234567x-2-42", CheckResult::Invalid, "not a digit"},
        Case{"        - -  ", CheckResult::Blank, "empty mask"},
        Case{"", CheckResult::Blank, "no text at all"},
        Case{"        - - 1", CheckResult::Invalid, "only the county code typed is not blank"}));

TEST(TaxNumberStored, BlankIsStoredEmptyOtherwiseAsTyped) {
    // QString compares a null and an empty string as equal, so this accepts either form of empty
    // result.
    EXPECT_EQ(masterdata::storedTaxNumber(u"        - -  "), QString());
    EXPECT_TRUE(masterdata::storedTaxNumber(u"        - -  ").isEmpty());
    EXPECT_EQ(masterdata::storedTaxNumber(u"12345676-2-42"), QStringLiteral("12345676-2-42"));
    // A blank number is accepted although it is not Valid, so the field may be left empty; a wrong
    // check digit is refused.
    EXPECT_TRUE(masterdata::accepted(masterdata::checkTaxNumber(u"        - -  ")));
    EXPECT_FALSE(masterdata::accepted(masterdata::checkTaxNumber(u"12345677-2-42")));
}

// ---------------------------------------------------------------------------------------------
// Bank account "99999999-99999999-99999999"

class BankAccount : public ::testing::TestWithParam<Case> {};

TEST_P(BankAccount, Check) {
    const Case& c = GetParam();
    EXPECT_EQ(name(masterdata::checkBankAccount(QString::fromUtf8(c.text))), name(c.expected)) << c.why;
}

// Block A always carries its own check digit. With 16 digits block B does too: 2050307 weighs 81,
// so it ends in 9. With 24 digits B and C form one run whose last digit is the check, and B's
// eighth digit counts like any other: 20503075 weighs 86, and with zeros after it C ends in 4. A
// blank C selects the 16-digit rule, a full one the 24-digit rule, and anything between is
// Invalid.
INSTANTIATE_TEST_SUITE_P(
    Table, BankAccount,
    ::testing::Values(
        // 16 digits
        Case{"12345676-23456787-        ", CheckResult::Valid, "16 digits: A 144 -> 6, B 183 -> 7"},
        Case{"11773016-20503079-        ", CheckResult::Valid, "16 digits, computed"},
        Case{"11600006-06031192-        ", CheckResult::Valid, "16 digits, computed"},
        Case{"12345676-23456787-", CheckResult::Valid, "16 digits read back with the trailing blanks cut"},
        Case{"00000000-00000000-        ", CheckResult::Valid, "all zeros, 16 digits"},
        Case{"12345677-23456787-        ", CheckResult::Invalid, "wrong check digit in block A"},
        Case{"12345676-23456788-        ", CheckResult::Invalid, "wrong check digit in block B"},
        Case{"12345676-32456787-        ", CheckResult::Invalid, "digits of block B swapped"},
        // 24 digits
        Case{"12345676-12345678-12345674", CheckResult::Valid, "24 digits: B1..C7 weigh 296, check digit 4"},
        Case{"11773016-20503075-00000004", CheckResult::Valid, "24 digits, computed"},
        Case{"10918001-00000000-12345676", CheckResult::Valid, "24 digits, block B zeros"},
        Case{"00000000-00000000-00000000", CheckResult::Valid, "all zeros, 24 digits"},
        Case{"12345676-12345678-12345675", CheckResult::Invalid, "wrong last digit"},
        Case{"12345676-12345678-12345676", CheckResult::Invalid, "right for block C alone, but B counts too"},
        Case{"12345677-12345678-12345674", CheckResult::Invalid, "24 digits with a wrong block A"},
        // incomplete blocks
        // (blocks A and B alone would pass as a 16-digit account)
        Case{"12345676-23456787-1234    ", CheckResult::Invalid, "block C partly filled"},
        Case{"12345676-23456787-       4", CheckResult::Invalid, "block C with seven blanks"},
        Case{"12345676-23456787-1234567 ", CheckResult::Invalid, "block C with one blank"},
        Case{"12345676-        -12345674", CheckResult::Invalid, "block B empty, block C filled"},
        Case{"        -23456787-        ", CheckResult::Invalid, "block A empty"},
        Case{"12345676-2345678 -        ", CheckResult::Invalid, "block B one digit short"},
        Case{"12345676-        -        ", CheckResult::Invalid, "only block A typed"},
        Case{"12345676-23456787", CheckResult::Invalid, "second hyphen missing"},
        Case{"12345676-23456787-12345674 ", CheckResult::Invalid, "longer than the mask"},
        Case{"1234567x-23456787-        ", CheckResult::Invalid, "not a digit"},
        // nothing typed
        Case{"        -        -        ", CheckResult::Blank, "empty mask"},
        Case{"", CheckResult::Blank, "no text at all"}));

TEST(BankAccountStored, BlankIsStoredEmptyOtherwiseAsTyped) {
    // Only the mask's hyphens are left in this text, and they must not be stored as if they were
    // an account number.
    EXPECT_TRUE(masterdata::storedBankAccount(u"        -        -        ").isEmpty());
    // A 16-digit account keeps its blank last block.
    EXPECT_EQ(masterdata::storedBankAccount(u"12345676-23456787-        "),
              QStringLiteral("12345676-23456787-        "));
    // All three blocks are filled here, and the hyphens are stored along with the digits.
    EXPECT_EQ(masterdata::storedBankAccount(u"12345676-12345678-12345674"),
              QStringLiteral("12345676-12345678-12345674"));
}

} // namespace
