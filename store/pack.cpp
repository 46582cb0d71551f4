#include "pack.h"

#include "dbase/table.h"
#include "dbase/table_state.h"
#include "ui/error_text.h"
#include "ui/services.h"

#include <QDir>

#include <exception>

namespace store {

namespace {

// The five refusals have their own text under the caller's caption; any other engine error (a full
// disk, a damaged file) is shown as the application error handler shows an engine error (the
// program's Hungarian sentence with the engine's name, under the application title), never
// swallowed: the caller goes on either way.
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
    case dbase::ErrorCode::NotPlainFile: {
        // Another entry took the place of a file the rewrite made: nothing is written through it,
        // and the table keeps its rows under its own name.
        const QString path = QString::fromStdString(e.path());
        ui::services().message(
            QStringLiteral("Az adatkönyvtárban más bejegyzés (hivatkozás, különleges bejegyzés vagy másik "
                           "állomány) került a program által írt állomány helyére: %1\nA program nem ír rajta "
                           "keresztül; a tábla sorai a helyükön maradtak. Nézze meg, és távolítsa el.\n(%2)")
                .arg(QDir::toNativeSeparators(path), QString::fromLatin1(e.name())),
            ui::applicationTitle(), ui::Button::Ok);
        break;
    }
    default:
        ui::services().message(ui::exceptionText(e), ui::applicationTitle(), ui::Button::Ok);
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
