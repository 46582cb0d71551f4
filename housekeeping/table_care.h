// The work behind the reindex, purge and undelete forms, one table at a time and without widgets, so
// the forms only count, ask and show, and tests and benchmarks call the same steps.
//
// A reindex is the table's exclusive reopen (store::reopenExclusively): the engine reads the whole file
// and builds every tag anew when a table opens. A purge is store::PackTable. An undelete walks a cursor of
// its own over the table's open file, with every record in view, so the table component's filter, link
// and position are never changed and no scroll event fires per record; it is one unit of work.
#pragma once

#include "dbase/error.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace dbase {
class Table;
}

namespace housekeeping {

// Builds the table's tags anew from its file. nullopt when that went through; else the engine error
// that stopped it: exclusive use refused (another program holds the file), a file that cannot be read,
// or a damaged file (records past the header's count, a memo pointer past the memo file), whose tags
// would only index the damage. The table ends open and shared either way (see reopenExclusively).
std::optional<dbase::Error> reindexTable(dbase::Table& table);

// The soft-deleted records of the table's file, whatever index, filter or link the component has.
std::uint32_t markedRecords(const dbase::Table& table);

// Clears the deletion mark of every marked record of the file (not only of those the component's filter
// or link shows), as one unit of work: all come back or none. `visited` is called for each record the
// walk passes, deleted or not; what it raises ends the walk like an engine error. An error rolls the
// table back and is raised on. Returns the records brought back. The component stands on its first
// record afterwards, on every path.
std::uint32_t undeleteTable(dbase::Table& table, const std::function<void()>& visited = {});

} // namespace housekeeping
