// Packing and clearing a table of the data module while the program runs: the table is closed,
// reopened exclusively, processed and always reopened shared.
#pragma once

#include <QString>

namespace dbase {
class Table;
}

namespace app {

// Removes the soft-deleted records and rebuilds the tags. An engine refusal named
// DBIERR_INVALIDPARAM, DBIERR_INVALIDHNDL, DBIERR_NOSUCHTABLE, DBIERR_UNKNOWNTBLTYPE or
// DBIERR_NEEDEXCLACCESS (another program holds the table) is shown as "Hiba: <name> !!!" under
// `caption`; any other engine error (a full disk: the partial new files are removed) is shown as the
// application error handler shows it. Returns true when the pack was done; either way the table ends
// open, shared, with its index, on its first record. An error that is not the engine's is raised once
// the table is open again, and so is an error reopening it shared (the table cannot be used).
bool PackTable(dbase::Table& table, const QString& caption);

// Empties a scratch table and packs it, with the same messages and end state; true when the table
// was emptied and packed (it then holds no records).
bool ClearTmpTable(dbase::Table& table, const QString& caption);

} // namespace app
