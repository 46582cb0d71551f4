// The warehouse's pure rules; see stock_rules.h.
#include "elements/stock_rules.h"

#include <cstdlib>

namespace elements {

namespace {

// Returns a view into the caller's text, without a copy, so it is valid only as long as that text
// is.
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

} // namespace

// Blanks count as not set, so a field holding only spaces does not make a direction. Both set or
// neither set gives Unknown, and the callers then refuse to guess.
Direction movementDirection(std::string_view inDocument, std::string_view outDocument) {
    const bool in = !trimmed(inDocument).empty();
    const bool out = !trimmed(outDocument).empty();
    if (in && !out) return Direction::Incoming;
    if (!in && out) return Direction::Outgoing;
    return Direction::Unknown;
}

std::optional<MovementType> movementType(std::string_view inDocument, std::string_view outDocument,
                                         bool reversalItem) {
    switch (movementDirection(inDocument, outDocument)) {
    case Direction::Incoming:
        // Reversing an issue brings goods back, so an incoming reversal item belongs to an issue;
        // the outgoing case is the mirror image.
        return reversalItem ? MovementType::IssueReversal : MovementType::Receipt;
    case Direction::Outgoing:
        return reversalItem ? MovementType::ReceiptReversal : MovementType::Issue;
    case Direction::Unknown:
        break;
    }
    return std::nullopt;
}

ReversalRoute reversalRoute(std::string_view inDocument, std::string_view outDocument, bool reversed,
                            bool reversalItem) {
    // Tested before the direction, so an item already reversed, or itself a reversal, is reported
    // as such even when its document numbers are unclear.
    if (reversed || reversalItem) return ReversalRoute::AlreadyReversed;
    switch (movementDirection(inDocument, outDocument)) {
    case Direction::Incoming:
        return ReversalRoute::ReverseReceipt;
    case Direction::Outgoing:
        return ReversalRoute::ReverseIssue;
    case Direction::Unknown:
        break;
    }
    return ReversalRoute::UnknownKind;
}

// Works on digits only, without floating point, so "2.50" gives exactly 250. Point and comma are
// both accepted, and either side may be missing: ".5" gives 50 and "3." gives 300, but "." alone
// gives nullopt.
std::optional<long long> storedHundredths(std::string_view text) {
    text = trimmed(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    const std::size_t point = text.find_first_of(".,");
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction =
        point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    if (whole.empty() && fraction.empty()) return std::nullopt;
    long long value = 0;
    for (char c : whole) {
        if (c < '0' || c > '9') return std::nullopt;
        if (__builtin_mul_overflow(value, 10, &value) || __builtin_add_overflow(value, c - '0', &value))
            return std::nullopt;
    }
    long long cents = 0;
    for (std::size_t i = 0; i < fraction.size(); ++i) {
        const char c = fraction[i];
        if (c < '0' || c > '9') return std::nullopt;
        if (i < 2) cents = cents * 10 + (c - '0');
        // Only the third decimal decides: "2.505" gives 251, "2.5049" gives 250. Later digits are
        // still checked to be digits. In "0.995" cents becomes 100, and the addition below carries
        // it into the whole part.
        if (i == 2 && c >= '5') ++cents; // halves away from zero
    }
    // A single decimal means tenths: "1.5" has read 5 so far and needs 50.
    if (fraction.size() == 1) cents *= 10;
    long long hundredths = 0;
    if (__builtin_mul_overflow(value, kHundredths, &hundredths) ||
        __builtin_add_overflow(hundredths, cents, &hundredths))
        return std::nullopt;
    // The sign is applied last, so rounding works on the magnitude and "-2.505" gives -251.
    return negative ? -hundredths : hundredths;
}

long long stockChange(MovementType kind, long long quantity) {
    switch (kind) {
    case MovementType::Receipt:
    case MovementType::IssueReversal:
        return quantity;
    case MovementType::Issue:
    case MovementType::ReceiptReversal:
        break;
    }
    return -quantity;
}

// The overflow test comes first, because a product that wrapped round could fall inside the limit
// by chance.
std::optional<long long> checkedProduct(long long a, long long b, long long limit) {
    long long product = 0;
    if (__builtin_mul_overflow(a, b, &product)) return std::nullopt;
    if (product > limit || product < -limit) return std::nullopt;
    return product;
}

std::optional<long long> stockValue(long long stockHundredths, long long unitPriceHundredths) {
    constexpr long long scale = kHundredths * kHundredths;
    // Two values in hundredths multiply to ten-thousandths. The limit lets through just what still
    // rounds to kMaxStockValue: 4999 above its scaled value rounds down, 5000 would round up to
    // one too many.
    const std::optional<long long> product =
        checkedProduct(stockHundredths, unitPriceHundredths, kMaxStockValue * scale + scale / 2 - 1);
    if (!product) return std::nullopt;
    // Division truncates toward zero, so half the scale is added with the product's sign: 250 ×
    // 333 = 83250 becomes 88250 / 10000 = 8, and -85000 becomes -90000 / 10000 = -9.
    return (*product + (*product < 0 ? -scale / 2 : scale / 2)) / scale;
}

std::optional<long long> receiptPrice(long long quantity, long long unitPrice) {
    return checkedProduct(quantity, unitPrice, kMaxPrice);
}

std::optional<long long> receiptPriceHundredths(long long quantity, long long unitPriceHundredths) {
    // The + 99 admits the two decimals: the largest price is 9999999999.99, that is 999999999999
    // hundredths.
    return checkedProduct(quantity, unitPriceHundredths, kMaxPrice * 100 + 99);
}

} // namespace elements
