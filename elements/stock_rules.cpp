// The warehouse's pure rules; see stock_rules.h.
#include "elements/stock_rules.h"

#include <cstdlib>

namespace elements {

namespace {

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

} // namespace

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

std::optional<long long> checkedProduct(long long a, long long b, long long limit) {
    long long product = 0;
    if (__builtin_mul_overflow(a, b, &product)) return std::nullopt;
    if (product > limit || product < -limit) return std::nullopt;
    return product;
}

std::optional<long long> stockValue(long long stock, long long unitPrice) {
    return checkedProduct(stock, unitPrice, kMaxStockValue);
}

std::optional<long long> stockValueHundredths(long long stock, long long unitPriceHundredths) {
    const std::optional<long long> product =
        checkedProduct(stock, unitPriceHundredths, kMaxStockValue * 100 + 49);
    if (!product) return std::nullopt;
    return (*product + (*product < 0 ? -50 : 50)) / 100;
}

std::optional<long long> receiptPrice(long long quantity, long long unitPrice) {
    return checkedProduct(quantity, unitPrice, kMaxPrice);
}

std::optional<long long> receiptPriceHundredths(long long quantity, long long unitPriceHundredths) {
    return checkedProduct(quantity, unitPriceHundredths, kMaxPrice * 100 + 99);
}

} // namespace elements
