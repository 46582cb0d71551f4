// The record export: a register's records written to a CSV file (with its detail tables in further
// CSV files, the follow-up files) or to a text file of labelled record blocks. A register is one
// descriptor (RecordExportDialogDef, given in record_export_members.cpp); the two writers are plain
// functions over the data module's tables, so the dialog only gathers the file's name and type and
// shows how far a run got, and tests call the writers without a window.
//
// Every file is Windows-1250 without a byte-order mark, each line ending in CR LF (the last one too),
// put under its name only when whole (ExportFile): an error leaves the name as it was, absent or the
// previous file, and a run killed part-way leaves nothing for good.
#pragma once

#include "housekeeping/export_file.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace store {
class TDataModule2;
}
namespace dbase {
class Table;
}

namespace housekeeping {

// Texts the export shows.
namespace exporttext {
inline constexpr char OverwriteQuestion[] = "A megadott állománynév már létezik !  Felülírható?";
inline constexpr char OverwriteCaption[] = "Felülírás:";
inline constexpr char FollowUpCaption[] = "Folytatás:";
inline constexpr char OwnFile[] = "Az export állomány nem lehet a program adatállománya !!!";
inline constexpr char ErrorCaption[] = "Hiba történt:";
} // namespace exporttext

// A column of a row line or of an invoice value line: the field, the width PadRight gives its
// value and the blanks that follow it.
struct ExportColumn {
    const char* field;
    int width;
    int blanksAfter = 0;
};

// A labelled line ("Sorszám               : " SORSZ) or a memo block (its literal and memo field).
struct ExportLabel {
    const char* literal;
    const char* field;
};

// The detail rows of a record in a text file: title, dashes, header and one row line per row.
struct ExportSection {
    const char* title;
    const char* detail; // table component, linked to the register table
    const char* header;
    std::vector<ExportColumn> columns;
    bool closingAlways; // the two closing blank lines also when the record has no rows
};

// A follow-up CSV file of a detail table.
struct ExportFollowUp {
    const char* suffix; // "_Jell"; put between the export file's name and its extension
    const char* detail; // table component
    const char* question;
    const char* header;
    std::vector<const char*> fields;
    bool wholeTable; // the link cut (every row); else the rows of each exported record
};

// An invoice column block: its header literal and value line, then blank lines.
struct ExportColumnBlock {
    const char* header;
    std::vector<ExportColumn> values;
    int blankLines;
};

enum class TextLayout {
    Plain,    // labelled lines and memo blocks, a rule of 99 "-", no blank line anywhere
    Sections, // labelled lines, memo blocks, sections, a rule of 147 "_"
    Invoice,  // column blocks and the items section, a rule of 147 "_"
};

// One register's export dialog.
struct RecordExportDialogDef {
    const char* name; // form instance name, "Form62"
    const char* caption;
    const char* table; // register table component, "tbl_Hardver"
    const char* csvHeader;
    std::vector<const char*> csvFields;
    std::vector<ExportFollowUp> followUps;
    TextLayout layout;
    std::vector<ExportLabel> labels;
    std::vector<ExportLabel> memos;        // memo blocks, a blank line between two of them
    std::vector<ExportSection> sections;   // the invoices: the items
    std::vector<ExportColumnBlock> blocks; // the invoices only
    // The manufacturers, suppliers and users: no wait cursor, the save dialog's own title, the
    // counters of a text export repainted only at the end.
    bool plain = false;
};

// The memo lines of a text file are broken where a line would not fit this many characters (the
// width of the dialog's 201-pixel memo box; docs/architecture.md).
inline constexpr int MemoLineWidth = 36;

// --- Building blocks (Windows-1250 bytes) ------------------------------------------------------------

// The text of a field of the current record as both files write it: stored text without its pad
// blanks, whole numbers in decimal digits, numbers with decimals in their shortest form (at most 15
// significant digits) with `decimalPoint`, logical fields "True" or "False", an empty field empty.
std::string fieldText(const dbase::Table& table, std::string_view field, const QString& decimalPoint);
// The decimal separator of the exports: the program's own locale's (Hungarian, a comma), whatever the
// desktop is set to, so one folder exports the same bytes everywhere.
QString exportDecimalPoint();
// `text` followed by blanks up to `width` bytes; never cut.
std::string padRight(std::string text, int width);
// The lines a memo shows in the dialog's memo box: broken at its own line breaks (CR LF, LF or CR)
// and wrapped at blanks to MemoLineWidth characters (a longer word is cut there); an empty last line
// is not counted, so an empty memo has no lines.
std::vector<QString> memoLines(const QString& memo);

// The extension of a file name, from the last dot of its name part ("" when it has none; a dot in a
// folder name is none).
QString fileExtension(const QString& file);
// The name of a follow-up file: the export file's folder and name, the suffix, the export file's
// extension ("/x/eszk.csv" and "_Jell" give "/x/eszk_Jell.csv"; a dot in a folder name is no extension).
QString followUpName(const QString& exportFile, const QString& suffix);
// The files a run may write: the export file and, for a CSV export, its follow-up files.
QStringList exportTargets(const RecordExportDialogDef& def, const QString& exportFile, bool csv);

// --- The writers -------------------------------------------------------------------------------------

// What the dialog shows of a run; every hook may be empty.
struct ExportHooks {
    std::function<void(const QString& fileName)> fileStarted;   // the name line
    std::function<void(bool filtered, int count)> tableStarted; // filter and count lines, bar range
    std::function<void(int written, int percent)> progress;     // at most once per percent, and at the end
};

// The CSV writer: values joined by ";", a value holding ";", a quote or a line break in double quotes
// with its quotes doubled (RFC 4180), every other value as it is. Refuses a target that is one of the
// program's files (message, nothing written), asks before an existing file is replaced (a file or folder the
// export would refuse is refused before the question, ExportFile::check), writes the
// register table's visible records in its order, then offers each follow-up file. Links cut for whole-table follow-ups are put back on every
// path. Raises ExportError (and the engine's errors); the questions and messages go through
// ui::services().
void writeCsvExport(store::TDataModule2& dm, const RecordExportDialogDef& def, const QString& fileName,
                    const QString& decimalPoint, const ExportHooks& hooks = {});

// The text writer: one file of record blocks; the same refusal, question and errors.
void writeTextExport(store::TDataModule2& dm, const RecordExportDialogDef& def, const QString& fileName,
                     const QString& decimalPoint, const ExportHooks& hooks = {});

} // namespace housekeeping
