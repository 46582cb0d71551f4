// The small warehouse's core: the document number, the checks a movement passes and the store of the
// four kinds of movement (receipt, issue, reversal of a receipt, reversal of an issue). No widgets: the
// forms collect the input, call check() before their slip question and store() after it.
//
// Both calls read the element's AKTK, RTTSZ and BAR, the "HERTTSZ" counter and (for a reversal) the
// reversed item from the tables, through cursors of their own with the user's filter and the master link
// off, so the shared tables are neither moved nor filtered. When what was read differs from what the form
// showed, or the counter has reached the number the form holds, nothing is written and the result is
// Stale. store() does it all again inside one dbase::UnitOfWork, under the locks of the configuration,
// element and movement tables, and writes the counter, the element, the reversed item's STORNO and the
// new item: all or nothing. An engine error rolls the unit back and is raised again for the error handler.
#pragma once

#include "elements/stock_rules.h"

#include <QDate>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace dbase {
class Table;
}

namespace elements {

// The tables a movement touches: the shared ones of the data module (the core works through cursors of
// its own over them and refreshes their views after a store).
struct WarehouseTables {
    dbase::Table* config = nullptr;    // tbl_Config
    dbase::Table* elements = nullptr;  // tbl_Hardver_elem
    dbase::Table* movements = nullptr; // tbl_Rakt_mozg
};

// A proposed warehouse document number: the counter and the year of the day it was proposed.
struct DocumentNumber {
    long long counter = 0;
    int year = 0;
    std::string text() const; // "HE-0000042/2026"
    bool operator==(const DocumentNumber&) const = default;
};

// The next number of "HERTTSZ" with `year`; nullopt when the lookup failed ("Hiba történt !!!" /
// "Config állomány:" has been shown). Leaves the shared configuration table where it was.
std::optional<DocumentNumber> proposeDocumentNumber(dbase::Table& config, int year);

// The element's figures a form shows and the core checks again at the save.
struct ElementFigures {
    long long stockHundredths = 0; // AKTK at its two stored places (empty reads as 0)
    long long lastItem = 0;  // RTTSZ (empty reads as 0)
    long long unitPrice = 0; // BAR
    bool operator==(const ElementFigures&) const = default;
};

// The figures of the element record the table stands on.
ElementFigures figuresOf(const dbase::Table& element);

// Reads the figures of the element of that name; nullopt when it is not found.
std::optional<ElementFigures> readFigures(const WarehouseTables& t, const std::string& element);

// The item a reversal reverses, as it was chosen: its record number, element name and item number.
struct ChosenItem {
    std::uint32_t recNo = 0;
    std::string element;
    long long itemNumber = 0;
};

// One movement as a form collected it.
struct Movement {
    MovementType kind = MovementType::Receipt;
    std::string element;     // MEGNEV
    ElementFigures shown;    // what the form showed
    DocumentNumber document; // held since the proposal
    long long quantity = 0;  // receipt and issue; a reversal takes the reversed item's
    double unitPrice = 0;    // receipt: EGYSAR, two decimals (BAR takes it rounded to a whole number)
    double price = 0;        // receipt: AR, two decimals
    std::string document2;   // BIZ: "Bizonylat szám" (receipt and issue)
    std::string supplier;    // receipt
    std::string reason;      // issue (KIVOK)
    std::string otherA, otherB, remarks;
    bool slipPrinted = false;
    ChosenItem reversed; // reversals
};

enum class StoreStatus {
    Stored,       // store(): written; check(): would be written
    Stale,        // figures or counter changed meanwhile: nothing written, the form refreshes
    Refused,      // a rule refuses it (message and caption say which)
    LookupFailed, // the counter's lookup failed (its message has been shown)
};

struct StoreResult {
    StoreStatus status = StoreStatus::Refused;
    QString message; // to show with `caption` (empty for Stored and LookupFailed)
    QString caption;
    ElementFigures fresh;                         // the figures read from the table
    long long quantityHundredths = 0;             // moved (a reversal's: the reversed item's)
    long long stockAfterHundredths = 0;           // AKTK after the movement
    long long stockValue = 0;                     // KERT after the movement
    std::string reversedSupplier, reversedReason; // a reversal: the reversed item's SZALL and KIVOK
};

// The checks of a movement against the tables, in order: element found, figures and counter as shown,
// the reversed item still the chosen one and neither reversed nor a reversal, the stock rules, the
// field widths. Writes nothing.
StoreResult check(const WarehouseTables& t, const Movement& m);

// Checks again and stores in one unit of work; `today` dates the item and KERTDAT.
StoreResult store(const WarehouseTables& t, const Movement& m, const QDate& today);

// The write steps of a store, in order; a test hook runs after each one (a throwing hook stands for an
// engine failure at that point).
enum class WriteStep { Counter, Element, ReversedItem, NewItem };
using WriteStepHook = std::function<void(WriteStep)>;
void setWriteStepHook(WriteStepHook hook);

// The messages of the core.
QString staleMessage(); // "A hardver elem adatai időközben megváltoztak, kérem ellenőrizze az adatokat !!!"
QString tooLargeMessage(); // "A készlet érték túl nagy, a művelet nem hajtható végre !!!"

// The date text of a day as the tables store it ("2026.12.14").
std::string dateText(const QDate& day);

} // namespace elements
