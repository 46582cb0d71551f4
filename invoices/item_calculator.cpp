// The invoice item calculator (see item_calculator.h).
#include "invoices/item_calculator.h"

#include <cmath>
#include <limits>

namespace invoices {

// The figures depend on the 64-bit significand of the x87 extended format; another long double
// (a 53-bit one, or a 113-bit quad) would give other VAT amounts in the half-way cases.
static_assert(std::numeric_limits<long double>::digits == 64, "the calculator needs 80-bit extended floats");

namespace {

using Ext = long double;

bool fits(long long v, long long max) {
    return v >= 0 && v <= max;
}

// R(x) as a whole number; false when it does not fit `max`.
bool rounded(Ext x, long long max, long long& out) {
    const Ext r = roundHalfEven(x);
    if (!(r >= 0 && r <= static_cast<Ext>(max))) return false;
    out = static_cast<long long>(r);
    return true;
}

CalcResult refuse(const ItemAmounts& typed, CalcRefusal why) {
    return {typed, why};
}

} // namespace

long double roundHalfEven(long double x) {
    const Ext lower = std::floor(x);
    const Ext fraction = x - lower; // exact: both lie within one binade of each other
    if (fraction > 0.5L) return lower + 1;
    if (fraction < 0.5L) return lower;
    return std::fmod(lower, 2.0L) == 0 ? lower : lower + 1;
}

CalcResult calculateItem(const ItemAmounts& typed) {
    ItemAmounts a = typed;
    // 1. Quantity × unit price.
    if (a.quantity && a.unitPrice) {
        const long long net = *a.quantity * *a.unitPrice;
        if (!fits(net, kMaxAmount)) return refuse(typed, CalcRefusal::AmountTooWide);
        a.net = net;
    }
    if (!a.net) return {a};
    const long long net = *a.net;
    // 2. VAT % wins.
    if (a.vatPercent) {
        const Ext q = static_cast<Ext>(*a.vatPercent) / 100.0L;
        const Ext product = static_cast<Ext>(net) * q;
        long long vat = 0;
        if (!rounded(product, kMaxAmount, vat) || !fits(net + vat, kMaxAmount))
            return refuse(typed, CalcRefusal::AmountTooWide);
        a.vat = vat;
        a.gross = net + vat;
        return {a};
    }
    // 3 and 4 divide by the net.
    if (net == 0) return {a};
    if (a.vat) {
        const Ext quotient = static_cast<Ext>(*a.vat * 100) / static_cast<Ext>(net);
        long long percent = 0;
        if (!rounded(quotient, kMaxVatPercent, percent)) return refuse(typed, CalcRefusal::VatPercentTooWide);
        if (!fits(net + *a.vat, kMaxAmount)) return refuse(typed, CalcRefusal::AmountTooWide);
        a.vatPercent = percent;
        a.gross = net + *a.vat;
        return {a};
    }
    if (a.gross) {
        if (*a.gross < net) return refuse(typed, CalcRefusal::GrossBelowNet);
        const long long vat = *a.gross - net;
        const Ext quotient = static_cast<Ext>(vat * 100) / static_cast<Ext>(net);
        long long percent = 0;
        if (!rounded(quotient, kMaxVatPercent, percent)) return refuse(typed, CalcRefusal::VatPercentTooWide);
        a.vatPercent = percent;
        a.vat = vat;
        return {a};
    }
    return {a};
}

} // namespace invoices
