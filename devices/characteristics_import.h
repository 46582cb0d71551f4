// The table steps of the characteristics import, apart from its forms: a report file read into
// import entries of the scratch table (`CARA` name, `CARB` value, `CARC` "X" when marked), and the
// marked entries taken into the device add form's characteristics staging table (`TIP`, `ERT`).
//
// Each step is one unit of work through a cursor of its own: all of a file's entries or none, all
// marked entries or none; the user's cursor keeps its index, filter and position, and its views are
// told once at the end rather than at every one of perhaps a hundred thousand posts.
#pragma once

#include "devices/characteristics_report.h"

#include <QString>

#include <optional>

namespace dbase {
class Table;
}

namespace devices {

// The mark of an entry chosen for import.
inline constexpr char kImportMark[] = "X";

// Reads the file whole, then appends one entry per line that the kind's rule turns into one, in a
// single unit of work; texts longer than `CARA` / `CARB` are cut by the table. Returns the number
// of entries appended, nullopt when the file cannot be opened or read (the table unchanged). The
// engine's errors are raised, with nothing appended.
std::optional<int> appendReportFile(dbase::Table& scratch, const QString& path, ReportKind kind);

struct ImportOutcome {
    int imported = 0;  // rows appended to the staging table
    int shortened = 0; // of them, rows whose name or value was longer than `TIP` / `ERT`
};

// Appends a row with `TIP` := `CARA` and `ERT` := `CARB` to `staging` for every entry of `scratch`
// marked "X", whatever the cursor's filter, in the order of its index and in one unit of work. Entries too
// long for the staging fields are cut there and counted. The engine's errors are raised, nothing appended.
ImportOutcome importEntries(dbase::Table& scratch, dbase::Table& staging);

} // namespace devices
