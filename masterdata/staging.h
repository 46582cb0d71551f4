// Item staging tables: the detail rows of a head record being added (or changed) are collected in a
// table of their own with the detail table's layout, shown in the form's grid, and reach the real
// detail table only when the head is saved. Every owner form follows the same rule, kept here once:
//
//  - The staging table is emptied when the form is shown (rows a crash or another form left behind
//    never reach this head), by the form's reset and close, and after the save has been committed.
//  - The save copies the staged rows, from the first in the staging table's order, into the detail
//    table under the head's key, inside the owner's unit of work; each staged row is deleted in the
//    same unit once it is copied. A committed save therefore leaves no row that a second save could
//    copy again, even when the emptying afterwards fails; a save that is rolled back leaves every
//    staged row where it was.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace dbase {
class Table;
}

namespace masterdata {

// Empties a staging table with the engine's empty-table operation and tells its views. Each running
// copy stages into files of its own (store::OwnTables), so this never touches another copy's rows. When
// the engine cannot empty it (another program holds the file open), its rows are deleted one by one
// in a unit of work instead, so that none of them is staged for the next head either.
void emptyStaging(dbase::Table& staging);

// The record numbers of the rows a staging table shows, in its order.
std::vector<std::uint32_t> stagedRows(dbase::Table& staging);

// Copies the fields a source record and a target record share from the current record of `from`
// into the edit buffer of `to` (blank fields stay blank).
void copySharedFields(const dbase::Table& from, dbase::Table& to);

// Within the caller's unit of work: appends a copy of every staged row to `detail`, in the staging
// table's order, with the link fields set by `link` (the head's key), and deletes each staged row
// once it is copied. The detail table's master link and position are put back afterwards. Raises the
// engine's errors; the caller's rollback then brings both tables back.
// What becomes of a staged row once it is copied: removed at once, or kept for a print that
// follows the save (the caller empties the staging table afterwards).
enum class StagedAfterCopy { Remove, Keep };

void copyStagedRows(dbase::Table& staging, dbase::Table& detail,
                    const std::function<void(dbase::Table&)>& link,
                    StagedAfterCopy after = StagedAfterCopy::Remove);

} // namespace masterdata
