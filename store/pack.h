// Packing, clearing and reindexing a table of the data module while the program runs: the table is
// closed, reopened exclusively, processed and always reopened shared. One step does the closing and
// reopening for all of them, so no caller can leave a table closed or held exclusively.
#pragma once

#include "dbase/error.h"

#include <QString>

#include <functional>
#include <optional>

namespace dbase {
class Table;
}

namespace store {

// Closes the table, reopens it exclusively (which reads the whole file and builds every tag anew),
// runs `work` on it (may be empty), and reopens it shared with its index, filter and master link, on
// its first record. Returns the engine error that stopped the exclusive part (another program holds
// the table, a damaged file, a full disk), nullopt when it went through. An error that is not the
// engine's is raised once the table is open and shared again; an error reopening it shared is raised
// as it comes (the table cannot be used).
std::optional<dbase::Error> reopenExclusively(dbase::Table& table, const std::function<void()>& work = {});

// Removes the soft-deleted records and rebuilds the tags. An engine refusal named
// DBIERR_INVALIDPARAM, DBIERR_INVALIDHNDL, DBIERR_NOSUCHTABLE, DBIERR_UNKNOWNTBLTYPE or
// DBIERR_NEEDEXCLACCESS (another program holds the table) is shown as "Hiba: <name> !!!" under
// `caption`; any other engine error (a full disk: the partial new files are removed) is shown as the
// application error handler shows it. Returns true when the pack was done; either way the table ends
// open, shared, with its index, on its first record. An error that is not the engine's is raised once
// the table is open again, and so is an error reopening it shared (the table cannot be used).
bool PackTable(dbase::Table& table, const QString& caption);

// Empties a scratch table and packs it, with the same messages and end state; true when the table
// was emptied and packed (it then holds no records). A caller may show the unknown-table-type
// refusal under a caption of its own (`unknownTypeCaption`; empty: `caption`).
bool ClearTmpTable(dbase::Table& table, const QString& caption, const QString& unknownTypeCaption = {});

} // namespace store
