// Postal-code completion of the address inputs: leaving the postal-code input looks the code up in
// the postal-code table (tbl_Irsz: IRSZ code, TELEP settlement, TELK telephone area code) and
// leaving the settlement input looks the settlement up; on a hit the form fills in the other one
// (and, in the add forms, the telephone and fax prefixes). A miss changes nothing.
//
// The table's index is switched to the tag searched and put back as it was afterwards, whatever
// happened, so that no other user of the shared table finds it reordered. On a hit the table's
// current record is the row found.
#pragma once

#include <QString>

namespace dbase {
class Table;
}

namespace masterdata {

// Shown when the search itself failed (the failure counts as a miss).
inline constexpr char kPostalSearchFailed[] = "Hiba történt !!!";
inline constexpr char kPostalSearchCaption[] = "Irányítószám keresés:";

struct PostalMatch {
    bool found = false;
    // The row found, in the letters the table holds ("Budapest" for a typed "budapest").
    QString postalCode; // IRSZ
    QString settlement; // TELEP
    QString areaCode;   // TELK
    // Set when the table could not be searched: the form shows kPostalSearchFailed under
    // kPostalSearchCaption, the whole of what the address forms say of it.
    bool searchFailed = false;

    // What the add forms put into the telephone and fax inputs on a hit: "(" + area code + ") - ".
    // Empty when the settlement has no area code: the inputs are then left as they are.
    QString phonePrefix() const;
};

// The first row, in the order of the "IRSZ" tag, whose postal code equals the text as typed (for a
// code shared by several settlements, the first of them in that order).
PostalMatch findByPostalCode(dbase::Table& irsz, const QString& postalCode);

// The first row, in the order of the "TELEP" tag, whose settlement equals the text as typed (for a
// settlement with several postal codes, the first of them in that order). A postal code already given
// (`currentPostalCode`) that belongs to the settlement is kept in place of the first one.
PostalMatch findBySettlement(dbase::Table& irsz, const QString& settlement,
                             const QString& currentPostalCode = QString());

} // namespace masterdata
