#include "masterdata/directory_commands.h"

#include "app/commands.h"
#include "app/data_module.h"
#include "ui/services.h"
#include "ui/table_events.h"

#include "dbase/table.h"

#include <stdexcept>

namespace masterdata {

namespace {

// Empties one table for good. The table is reopened exclusively for it, so that no other cursor
// loses its records underneath; it ends open and shared, in its index, whatever happened.
void emptyForGood(dbase::Table& table) {
    const std::string index = table.indexName();
    auto reopenShared = [&] {
        if (table.active()) table.close();
        table.setExclusive(false);
        table.open();
        if (table.indexName() != index) table.setIndexName(index);
        ui::TableEvents::of(table).refresh();
    };
    table.close();
    try {
        table.setExclusive(true);
        table.open();
        table.emptyTable();
    } catch (...) {
        reopenShared();
        throw;
    }
    reopenShared();
}

QString capitalised(const QString& word) {
    return word.isEmpty() ? word : word.left(1).toUpper() + word.mid(1);
}

} // namespace

DeleteAllCommand directoryDeleteAll() {
    DeleteAllCommand c;
    c.word = QStringLiteral("címtár");
    c.tables = {"tbl_Cimtar"};
    c.questionCaption = capitalised(c.word) + QStringLiteral(" adattábla adatainak törlése:");
    // The directory closes under a caption of its own.
    c.closingCaption = QStringLiteral("Címtár adatbázis adatainak törlése:");
    return c;
}

QString deleteAllQuestion(const DeleteAllCommand& command, long long count) {
    return QStringLiteral("A %1 adattáblában %2 rekord van.  Biztosan törli az összes adatot ?")
        .arg(command.word)
        .arg(count);
}

bool runDeleteAll(const DeleteAllCommand& command, app::TDataModule2& dataModule, ui::Services& services) {
    if (!app::passesGuard(&dataModule, command.word, false, services)) return false;
    const long long count = app::guardCount(dataModule, command.word, false);
    if (!services.askToDelete(deleteAllQuestion(command, count), command.questionCaption)) return false;

    // Every table is looked up before the first is emptied: a command naming a table the data
    // module lacks empties nothing.
    std::vector<dbase::Table*> tables;
    for (const std::string& name : command.tables) {
        dbase::Table* t = dataModule.table(name);
        if (!t) throw std::logic_error("no table " + name);
        tables.push_back(t);
    }
    for (dbase::Table* t : tables)
        emptyForGood(*t);
    services.message(QStringLiteral("Összes rekord törölve !!!"), command.closingCaption, ui::Button::Ok);
    return true;
}

void createDirectoryCommands(ui::FormHost&) {
    // Run at the time of the command: the data module and services of that moment.
    app::registerAction(QString::fromLatin1(app::action::DeleteAllAddresses), [] {
        const DeleteAllCommand command = directoryDeleteAll();
        if (app::TDataModule2* dm = app::currentDataModule())
            runDeleteAll(command, *dm, ui::services());
        else
            app::passesGuard(nullptr, command.word, false, ui::services()); // nothing to count: empty
    });
}

} // namespace masterdata
