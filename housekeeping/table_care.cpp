#include "housekeeping/table_care.h"

#include "dbase/database.h"
#include "dbase/table.h"
#include "dbase/file_view.h"
#include "store/pack.h"

#include <memory>

namespace housekeeping {

namespace {

// A cursor over the table's open file that sees every record in file order: no filter, no link, the
// deleted ones in view. Nobody listens to it.
std::unique_ptr<dbase::Table> everyRecord(const dbase::Table& table) {
    std::unique_ptr<dbase::Table> c = dbase::Table::cursorOf(table);
    c->setMasterSource(nullptr);
    c->setFiltered(false);
    c->setIndexName("");
    return c;
}

} // namespace

std::optional<dbase::Error> reindexTable(dbase::Table& table) {
    return store::reopenExclusively(table, [&table] {
        const dbase::FileView file = table.fileView();
        if (file && !file.damage().empty())
            dbase::raise(file.damageCode(), table.fileName() + ": " + file.damage());
    });
}

std::uint32_t markedRecords(const dbase::Table& table) {
    if (!table.active()) return 0;
    const std::unique_ptr<dbase::Table> c = everyRecord(table);
    return c->rawRecordCount() - c->recordCount();
}

std::uint32_t undeleteTable(dbase::Table& table, const std::function<void()>& visited) {
    std::uint32_t restored = 0;
    try {
        const std::unique_ptr<dbase::Table> walk = everyRecord(table);
        walk->setShowDeleted(true);
        dbase::UnitOfWork work(*table.database());
        for (walk->first(); !walk->eof(); walk->next()) {
            if (walk->isDeleted()) {
                walk->undelete();
                ++restored;
            }
            if (visited) visited();
        }
        work.commit();
    } catch (...) {
        try {
            if (table.active()) table.first();
        } catch (...) {
            // the first error is the one to report
        }
        throw;
    }
    table.first();
    return restored;
}

} // namespace housekeeping
