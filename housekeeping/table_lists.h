// The two fixed table lists of database care: the 35 tables a reindex run handles, in the order of a
// run, with the log lines of each; and the 29 tables whose deleted records the purge and the undelete
// handle, with the check box, the labels and the place on the form of each. Data, so the forms, the
// runs and the tests read one list.
#pragma once

#include <QString>

#include <span>

namespace housekeeping {

struct ReindexRow {
    const char* table;     // data module component, "tbl_T_Ctip"
    const char* file;      // "T_Ctip.dbf"
    const char* firstLine; // written when the table's turn begins; ends in "..."
    const char* errorLine; // written when its tags cannot be built anew
};

// The 35 rows in the order of a run.
std::span<const ReindexRow> reindexRows();

// The line written when a row went through: the first line with " rendben megtörtént" before a
// closing number in brackets, or in place of the closing "...", and " !" at the end.
QString successLine(const ReindexRow& row);

struct DeletedRecordsRow {
    const char* checkBox; // "CheckBox1"
    const char* caption;  // of the check box
    const char* table;    // data module component
    const char* file;
    const char* resultLabel; // "Label15": records removed or restored
    const char* nameLabel;   // "Label1", left of the result label
    const char* name;        // its caption
    int line;                // 1..7 on the form, top to bottom
    int column;              // 0..4, left to right
};

// The 29 rows in the order of a run.
std::span<const DeletedRecordsRow> deletedRecordsRows();

// The keyboard order of the check boxes: along the lines in the first and the last block of lines,
// down the columns in the middle block (the masters above their details). Indexes into the rows.
std::span<const int> deletedRecordsTabOrder();

} // namespace housekeeping
