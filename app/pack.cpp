#include "pack.h"

#include "dbase/error.h"
#include "dbase/table.h"
#include "ui/services.h"

#include <string>

namespace app {

namespace {

// The refusals the user is told about; others only make the step fail.
void report(const dbase::Error& e, const QString& caption) {
    switch (e.code()) {
    case dbase::ErrorCode::InvalidParam:
    case dbase::ErrorCode::InvalidHndl:
    case dbase::ErrorCode::NoSuchTable:
    case dbase::ErrorCode::UnknownTblType:
    case dbase::ErrorCode::NeedExclAccess:
        ui::services().message(
            QStringLiteral("Hiba: ") + QString::fromLatin1(e.name()) + QStringLiteral(" !!!"), caption);
        break;
    default:
        break;
    }
}

// Runs `work` on the table reopened exclusively, then reopens it shared in the index it had.
template <class Work> bool exclusively(dbase::Table& table, const QString& caption, Work work) {
    const std::string index = table.indexName();
    table.close();
    bool done = false;
    try {
        table.setExclusive(true);
        table.open();
        work();
        done = true;
    } catch (const dbase::Error& e) {
        report(e, caption);
    }
    // Shared again whatever happened above: the rest of the program expects every table open.
    if (table.active()) table.close();
    table.setExclusive(false);
    table.open();
    if (table.indexName() != index) table.setIndexName(index);
    table.first();
    return done;
}

} // namespace

bool PackTable(dbase::Table& table, const QString& caption) {
    return exclusively(table, caption, [&] { table.pack(); });
}

bool ClearTmpTable(dbase::Table& table, const QString& caption) {
    return exclusively(table, caption, [&] {
        table.emptyTable();
        table.pack();
    });
}

} // namespace app
