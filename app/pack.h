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
// `caption`. Returns true when the pack was done; either way the table ends open, shared, with its
// index, on its first record. An error reopening it shared is raised (the table cannot be used).
bool PackTable(dbase::Table& table, const QString& caption);

// Empties a scratch table and packs it, with the same messages and end state; true when the table
// was emptied and packed (it then holds no records).
bool ClearTmpTable(dbase::Table& table, const QString& caption);

} // namespace app
