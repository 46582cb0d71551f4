// The pure rules of the small warehouse: the movement direction rule (which kind a stored item is), the
// route a reversal takes, the stock after a movement and the stock value, with every product in 64 bits
// and checked against the widths of the fields that store it. No table is read here.
#pragma once

#include <optional>
#include <string_view>

namespace elements {

enum class MovementType { Receipt, Issue, ReceiptReversal, IssueReversal };

// The direction of a stored item, told by its trimmed warehouse document numbers: incoming (only BEVBIZ
// set), outgoing (only KIVBIZ set) or unknown (both or neither).
enum class Direction { Incoming, Outgoing, Unknown };
Direction movementDirection(std::string_view inDocument, std::string_view outDocument);

// The kind of a stored item: a receipt or an issue reversal when incoming, an issue or a receipt reversal
// when outgoing (STORNOT tells which); nullopt when the direction cannot be told.
std::optional<MovementType> movementType(std::string_view inDocument, std::string_view outDocument,
                                         bool reversalItem);

// Where a double click on an item of the reversal chooser leads.
enum class ReversalRoute { ReverseReceipt, ReverseIssue, AlreadyReversed, UnknownKind };
ReversalRoute reversalRoute(std::string_view inDocument, std::string_view outDocument, bool reversed,
                            bool reversalItem);

// The quantity a kind of movement adds to the stock (negative for the outgoing kinds).
long long stockChange(MovementType kind, long long quantity);

// Stocks and moved quantities (AKTK, KESZLE, BEVET, KIVET, KESZL: N(15,2)) are carried in hundredths
// as whole numbers, so that a stock stored with a fraction ("2.50", or "2,50" from an earlier build)
// moves exactly; a quantity typed on a form is whole pieces.
inline constexpr long long kHundredths = 100;
// The hundredths of a stored number's text ("2.50", "2,50", " 3", "-1.5"); a third decimal or more
// rounds half away from zero. nullopt for a blank or any other text.
std::optional<long long> storedHundredths(std::string_view text);

// The largest values the element's fields hold: AKTK is N(15,2) (in hundredths), KERT N(11,0); the
// price input has ten positions.
inline constexpr long long kMaxStock = 99'999'999'999'999LL;
inline constexpr long long kMaxStockValue = 99'999'999'999LL;
inline constexpr long long kMaxPrice = 9'999'999'999LL;

// a × b when the product fits in 64 bits and in [-limit, limit]; nullopt otherwise.
std::optional<long long> checkedProduct(long long a, long long b, long long limit);

// The stock value KERT of a stock at a unit price, both in hundredths: the product rounded to a whole
// number, halves away from zero; nullopt when it does not fit its field.
std::optional<long long> stockValue(long long stockHundredths, long long unitPriceHundredths);
// The price a receipt form proposes when the unit price field is left: quantity × unit price when it
// fits the ten positions of the price field; nullopt otherwise (the field then stays as it is).
std::optional<long long> receiptPrice(long long quantity, long long unitPrice);
// The same with the unit price and the price in hundredths (the price field holds ten whole digits and
// two decimals).
std::optional<long long> receiptPriceHundredths(long long quantity, long long unitPriceHundredths);

} // namespace elements
