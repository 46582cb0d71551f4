#include "pack.h"

#include "dbase/table.h"
#include "dbase/table_state.h"
#include "ui/services.h"

#include <exception>

namespace store {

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

bool reported(const std::optional<dbase::Error>& error, const QString& caption,
              const QString& unknownTypeCaption = {}) {
    if (error)
        report(*error, error->code() == dbase::ErrorCode::UnknownTblType && !unknownTypeCaption.isEmpty()
                           ? unknownTypeCaption
                           : caption);
    return !error;
}

} // namespace

std::optional<dbase::Error> reopenExclusively(dbase::Table& table, const std::function<void()>& work) {
    dbase::TableStateGuard keep(table, dbase::Keep::Index);
    table.close();
    std::optional<dbase::Error> refused;
    std::exception_ptr other;
    try {
        table.setExclusive(true);
        table.open();
        if (work) work();
    } catch (const dbase::Error& e) {
        refused = e;
    } catch (...) {
        other = std::current_exception();
    }
    // Shared again whatever happened above: the rest of the program expects every table open.
    if (table.active()) table.close();
    table.setExclusive(false);
    table.open();
    keep.restore();
    table.first();
    if (other) std::rethrow_exception(other);
    return refused;
}

bool PackTable(dbase::Table& table, const QString& caption) {
    return reported(reopenExclusively(table, [&] { table.pack(); }), caption);
}

bool ClearTmpTable(dbase::Table& table, const QString& caption, const QString& unknownTypeCaption) {
    return reported(reopenExclusively(table,
                                      [&] {
                                          table.emptyTable();
                                          table.pack();
                                      }),
                    caption, unknownTypeCaption);
}

} // namespace store
