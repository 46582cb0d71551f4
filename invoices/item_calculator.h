// The invoice item calculator: fills the amounts of an item that were not typed from those that
// were. A plain function over whole numbers, so that tests reach every rule without a window.
//
// The steps, in this order:
//  1. quantity and unit price given: net := quantity × unit price (a typed net is overwritten);
//  2. net and VAT % given: VAT := R(net × q) with q = VAT % ÷ 100 formed first; gross := net + VAT;
//  3. otherwise net and VAT given: VAT % := R(VAT × 100 ÷ net); gross := net + VAT;
//  4. otherwise net and gross given: VAT % := R((gross − net) × 100 ÷ net); VAT := gross − net.
// Products and sums are 64-bit integers. q, net × q and the divisions are 80-bit extended floats
// (64-bit significand, each operation rounded to nearest), and R rounds to the nearest integer,
// halves to even. That is what the figures users compare with were made by: net 750 at 27 % gives
// VAT 203, because 0.27 in binary is a little more than 0.27 and 750 × q lands above 202.5.
//
// A net of 0 skips steps 3 and 4 (no division; nothing changes). A result that does not fit its
// input (nine digits; two for VAT %) or a gross below the net refuses the whole calculation: the
// amounts stay as typed.
#pragma once

#include <optional>

namespace invoices {

// Amounts of an item; an empty optional is an input left blank.
struct ItemAmounts {
    std::optional<long long> quantity;
    std::optional<long long> unitPrice;
    std::optional<long long> net;
    std::optional<long long> vatPercent;
    std::optional<long long> vat;
    std::optional<long long> gross;

    bool operator==(const ItemAmounts&) const = default;
};

enum class CalcRefusal {
    None,
    AmountTooWide,     // a computed amount has more than nine digits
    VatPercentTooWide, // the computed VAT % has more than two digits
    GrossBelowNet,     // the gross price typed is less than the net price
};

struct CalcResult {
    ItemAmounts amounts; // as typed when refused
    CalcRefusal refusal = CalcRefusal::None;
};

inline constexpr long long kMaxAmount = 999'999'999;
inline constexpr long long kMaxVatPercent = 99;

CalcResult calculateItem(const ItemAmounts& typed);

// Rounds to the nearest integer, a half to the even neighbour, whatever the rounding mode.
long double roundHalfEven(long double x);

} // namespace invoices
