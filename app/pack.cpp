#include "pack.h"

#include "dbase/error.h"
#include "dbase/table.h"
#include "ui/services.h"

#include <exception>
#include <string>

namespace app {

namespace {

// The five refusals have their own text under the caller's caption; any other engine error (a full
// disk, a damaged file) is shown as the application error handler shows an engine error (its own
// text under the application title), never swallowed: the caller goes on either way.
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
        ui::services().message(QString::fromUtf8(e.what()), ui::applicationTitle(), ui::Button::Ok);
        break;
    }
}

// Runs `work` on the table reopened exclusively, then reopens it shared in the index it had. An
// error that is not the engine's goes on to the caller once the table is open again.
template <class Work> bool exclusively(dbase::Table& table, const QString& caption, Work work) {
    const std::string index = table.indexName();
    table.close();
    bool done = false;
    std::exception_ptr other;
    try {
        table.setExclusive(true);
        table.open();
        work();
        done = true;
    } catch (const dbase::Error& e) {
        report(e, caption);
    } catch (...) {
        other = std::current_exception();
    }
    // Shared again whatever happened above: the rest of the program expects every table open.
    if (table.active()) table.close();
    table.setExclusive(false);
    table.open();
    if (table.indexName() != index) table.setIndexName(index);
    table.first();
    if (other) std::rethrow_exception(other);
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
