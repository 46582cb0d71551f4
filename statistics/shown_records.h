// Visiting the records a shared cursor shows without moving it: the raw records of the file when the
// cursor shows them all (no filter, no master link), else a cursor of its own with the same settings.
// Soft-deleted records are never visited. The statistics scans of the repair log use it.
#pragma once

#include "dbase/table.h"
#include "dbase/table_file.h"

#include <cstdint>
#include <memory>

namespace statistics {

template <class F> void forEachShown(dbase::Table& t, F&& f) {
    t.recordCount(); // brings the view up to date with other copies' writes
    if (!t.filtered() && !t.masterSource()) {
        const dbase::TableFile& file = *t.fileData();
        for (std::uint32_t r = 1; r <= file.recordCount(); ++r)
            if (const char* rec = file.record(r); rec[0] != '*') f(rec);
        return;
    }
    std::unique_ptr<dbase::Table> c = dbase::Table::cursorOf(t);
    for (c->first(); !c->eof(); c->next())
        if (const char* rec = c->currentRecord()) f(rec);
}

} // namespace statistics
