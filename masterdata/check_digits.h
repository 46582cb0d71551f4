// Check digits of the supplier's Hungarian tax number and bank account number.
//
// Both are typed into masked inputs whose blank character is a space and whose literal hyphens are
// part of the text, so the functions take that text as the input shows it:
//   tax number    "99999999-9-99"              core number 1-8 (check digit at 8), VAT code 10,
//                                              county code 12-13
//   bank account  "99999999-99999999-99999999" blocks A 1-8, B 10-17, C 19-26; 16 digits (block C
//                                              blank) or 24 digits
// A text shorter than the mask counts as blank-padded on the right, so a value read back from its
// field (where trailing blanks are cut off) checks the same as the typed one.
#pragma once

#include <QString>
#include <QStringView>

namespace masterdata {

// The message a failed check shows, under kCheckFailedCaption, before the save stops.
inline constexpr char kTaxNumberInvalid[] = "Hibás az adószám !!!";
inline constexpr char kBankAccountInvalid[] = "Hibás a bankszámla szám !!!";
inline constexpr char kCheckFailedCaption[] = "Hiba történt:";

inline constexpr int kTaxNumberLength = 13;
inline constexpr int kBankAccountLength = 26;

enum class CheckResult {
    Blank,   // nothing typed: not checked, stored empty
    Valid,   // every check digit agrees: stored as typed
    Invalid, // the caller shows the message and stores nothing
};

inline bool accepted(CheckResult r) {
    return r != CheckResult::Invalid;
}

// Check digit of a run of decimal digits: the digits weighted 9, 7, 3, 1, 9, 7, ... from the first,
// summed; 0 when the sum ends in 0, otherwise 10 minus its last digit. -1 when a character is not
// a digit.
int checkDigit(QStringView digits);

// All 13 positions filled, the hyphens in place, and the check digit of positions 1-7 equal to
// position 8. The VAT and county codes are not checked further.
CheckResult checkTaxNumber(QStringView masked);

// Blocks A and B full, block C full or entirely blank; block A's eighth digit checks its first
// seven; for 16 digits block B's eighth digit checks its first seven, for 24 digits C8 checks the
// fifteen digits B1..B8, C1..C7 with the weights running on across the block boundary.
CheckResult checkBankAccount(QStringView masked);

// The value for ADOSZ / BSZLA: empty for a blank input, otherwise the masked text unchanged.
QString storedTaxNumber(QStringView masked);
QString storedBankAccount(QStringView masked);

} // namespace masterdata
