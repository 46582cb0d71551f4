// The figures of the summary forms, without widgets: a member is a list of rows, each a figure of
// one kind over one field, and one collection computes them all with one pass over the register's
// file (distinct counts and most frequent values over every live record, as a grouped query would)
// and one over its cursor (smallest, largest, averages, totals, dates, photos, flags, under the
// table's filter), instead of a query per figure. Texts compare exactly; sums are 64-bit; averages
// are exact integer divisions rounded half to even.
#pragma once

#include <QString>

#include <functional>
#include <vector>

namespace store {
class TDataModule2;
}

namespace statistics {

enum class Figure {
    Distinct, // number of different non-blank values over the whole file
    Smallest,
    Largest,
    Average,
    Total,
    Oldest, // least present date text
    Newest,
    Photos,   // records whose FOTO holds a picture
    FlagTrue, // records whose logical field is true
    FlagNotTrue,
    RecordCount,   // the record count of another table of the data module (field: its component)
    AssocSmallest, // smallest number of association rows per software in a file (field: the file)
    AssocLargest,
    MostFrequent, // the value held by most records of the whole file (ties: first in key order)
    Performer,    // the person named most often in JAVVEGA and JAVVEGB together
};

// When a number counts as present in a record.
enum class Presence {
    NonZero,         // it reads as non-zero (empty reads 0)
    NonEmptyNonZero, // not empty and non-zero
    Positive,        // not empty and greater than zero
    NonEmpty,        // not empty; a stored 0 is present
};

struct SummaryRowDef {
    const char* caption;
    const char* label; // object name of the value label
    Figure figure;
    const char* field = nullptr;
    Presence presence = Presence::NonZero;
};

struct SummaryDef {
    const char* form;
    const char* caption;
    const char* table;   // component of the data module ("tbl_Hardver")
    const char* heading; // Label1
    std::vector<SummaryRowDef> rows;
    bool zeroForNoExtreme = false; // smallest and largest show 0, not "N.A", when nothing is present
    int leftColumnRows = 0;        // rows of the left column when the form has two; 0: one column
    const char* designValue = "0"; // the value labels' text before the first showing
};

// Runs the collection of a member over the data module and hands each value label's text to
// `write` as soon as it is known: first the figures over the whole file, then those of the scan,
// then the association counts. An engine error ends it with the labels written so far.
void collectSummary(const SummaryDef& def, store::TDataModule2& dataModule,
                    const std::function<void(const char* label, const QString& text)>& write);

} // namespace statistics
