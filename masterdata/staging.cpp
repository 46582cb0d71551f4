// The rule of the item staging tables (see staging.h).
#include "masterdata/staging.h"

#include "ui/table_events.h"

#include "dbase/database.h"
#include "dbase/error.h"
#include "dbase/table.h"
#include "dbase/table_state.h"

#include <cstdint>

namespace masterdata {

namespace {

// The fallback of emptyStaging. The commit comes after the last deletion, so an error on the way
// skips it. The table must have a database, which the caller checks.
void deleteEveryRow(dbase::Table& staging) {
    dbase::UnitOfWork work(*staging.database());
    for (std::uint32_t rec : stagedRows(staging))
        if (staging.gotoRecNo(rec)) staging.remove();
    work.commit();
}

} // namespace

// A closed table gives an empty list. Otherwise the walk moves the cursor and leaves it at the
// end, so callers go to each record by number. Collecting the numbers first lets them delete rows
// without disturbing the walk.
std::vector<std::uint32_t> stagedRows(dbase::Table& staging) {
    std::vector<std::uint32_t> rows;
    if (!staging.active()) return rows;
    for (staging.first(); !staging.eof(); staging.next())
        rows.push_back(staging.recNo());
    return rows;
}

void emptyStaging(dbase::Table& staging) {
    // A row still being typed is dropped, not posted, before the table is emptied.
    if (staging.state() == dbase::State::Edit || staging.state() == dbase::State::Insert) staging.cancel();
    if (!staging.active()) staging.open();
    try {
        staging.emptyTable();
    } catch (const dbase::Error&) {
        // Emptying needs the file to itself; deleting the rows does not.
        if (!staging.database()) throw;
        deleteEveryRow(staging);
    }
    // Reached after either way of emptying, but not when an error is passed on.
    ui::TableEvents::of(staging).refresh();
}

void copySharedFields(const dbase::Table& from, dbase::Table& to) {
    // Fields are matched by name, and target fields unknown to the source keep their values. The
    // source's definition picks the type: a numeric field with 0 decimals travels as an integer,
    // one with 2 as a float. Blanks are tested first, so they are cleared rather than converted to
    // a value.
    for (const dbase::FieldDef& f : from.schema().fields) {
        if (to.fieldIndex(f.name) < 0) continue;
        if (from.isBlank(f.name))
            to.clear(f.name);
        else if (f.isMemo())
            to.setMemo(f.name, from.memo(f.name));
        else if (f.type == 'L')
            to.setBool(f.name, from.asBool(f.name));
        else if (f.isNumeric() && f.decimals == 0)
            to.setInt(f.name, from.asInt(f.name));
        else if (f.isNumeric())
            to.setFloat(f.name, from.asFloat(f.name));
        else
            to.setString(f.name, from.asString(f.name));
    }
}

void copyStagedRows(dbase::Table& staging, dbase::Table& detail,
                    const std::function<void(dbase::Table&)>& link, StagedAfterCopy after) {
    {
        // The copies belong to the head being saved, which the detail's master need not show yet.
        dbase::TableStateGuard keep(detail,
                                    dbase::Keep::Master | dbase::Keep::Filter | dbase::Keep::Position);
        detail.setMasterSource(nullptr);
        detail.setFiltered(false);
        for (std::uint32_t rec : stagedRows(staging)) {
            if (!staging.gotoRecNo(rec)) continue;
            detail.insert();
            try {
                copySharedFields(staging, detail);
                // Runs after the field copy, so the head's key replaces whatever the staged row
                // held in those fields.
                if (link) link(detail);
                detail.post();
            } catch (...) {
                // Drops the unfinished copy before the error goes on to the caller; the state is
                // tested because the insert may already have ended.
                if (detail.state() == dbase::State::Insert) detail.cancel();
                throw;
            }
            if (after == StagedAfterCopy::Remove) staging.remove();
        }
        // Put back before the refresh below, so that views are told only once the detail has its
        // own master, filter and position again.
        keep.restore();
    }
    ui::TableEvents::of(detail).refresh();
    ui::TableEvents::of(staging).refresh();
}

} // namespace masterdata
