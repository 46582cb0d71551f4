#include "shell/startup.h"

#include "shell/main_window.h"
#include "shell/shell.h"
#include "shell/table_event_wiring.h"
#include "store/catalogue.h"
#include "store/data_module.h"
#include "ui/conversion.h"
#include "ui/error_handler.h"
#include "ui/form_host.h"
#include "ui/services.h"
#include "ui/table_events.h"

#include "dbase/database.h"
#include "dbase/table.h"
#include "dbase/file_view.h"

#include <set>

namespace shell {

namespace {

// What the engine found, in the user's words.
QString damageText(const dbase::FileView& file) {
    using Kind = dbase::FileView::Damage::Kind;
    const dbase::FileView::Damage& d = file.damageFacts();
    const QString name = QString::fromStdString(d.file.empty() ? file.path().filename().string() : d.file);
    switch (d.kind) {
    case Kind::RecordsPastCount:
        return QStringLiteral(
                   "%1: a fejléce szerint %2 rekordot tartalmaz, de utánuk még %3 rekord van a fájlban")
            .arg(name)
            .arg(d.limit)
            .arg(d.found);
    case Kind::MemoPastEnd:
        return QStringLiteral("%1: a memófájl következő szabad blokkja (%2) a fájl végén túl van (%3 blokk)")
            .arg(name)
            .arg(d.found)
            .arg(d.limit);
    case Kind::PackStopped:
        return QStringLiteral("%1: a tömörítés félbeszakadt, a tábla következő megnyitásakor befejeződik")
            .arg(name);
    case Kind::None:
        break;
    }
    return QStringLiteral("%1: ismeretlen sérülés").arg(name);
}

// The line `line` gives for each open file of the data module, empty ones left out; a file several
// components share is asked once.
template <class Line> QStringList linesOfFiles(const store::TDataModule2& dataModule, Line line) {
    QStringList lines;
    std::set<const void*> asked;
    for (const dbase::Table* t : dataModule.tables()) {
        const dbase::FileView file = t->fileView();
        if (!file || !asked.insert(file.identity()).second) continue;
        if (QString text = line(file); !text.isEmpty()) lines << text;
    }
    return lines;
}

// A table the engine found damaged opens read-only and refuses every save: the user hears it once,
// at the start, with the tables named and what brings them back, rather than at each refused save.
void tellDamagedTables(const store::TDataModule2& dataModule) {
    const QStringList lines = linesOfFiles(dataModule, [](const dbase::FileView& file) {
        return file.damage().empty() ? QString() : damageText(file);
    });
    if (lines.isEmpty()) return;
    ui::services().message(
        QStringLiteral("Sérült adatállomány, csak olvasható, módosítás nem menthető bele:\n\n") +
            lines.join(QStringLiteral("\n")) +
            QStringLiteral("\n\nÁllítsa vissza egy biztonsági mentésből (Archiválás / Visszaállítás), "
                           "majd futtassa az újraindexelést és a törlés véglegesítést (Adatbázis "
                           "karbantartás / Újraindexelés, Törlés véglegesítés) !"),
        QStringLiteral("Figyelem:"), ui::Button::Ok, ui::Icon::Warning);
}

// A table whose file this account may read but not write (a backup copy, files of another account, a
// read-only share) opens read-only: the user hears once, at the start, which tables take no changes.
void tellReadOnlyTables(const store::TDataModule2& dataModule) {
    const QStringList names = linesOfFiles(dataModule, [](const dbase::FileView& file) {
        return file.readOnly() && file.damage().empty() ? QString::fromStdString(file.path().filename().string())
                                                         : QString();
    });
    if (names.isEmpty()) return;
    ui::services().message(
        QStringLiteral("Ezekhez az adatállományokhoz nincs írási joga, ezért csak olvashatók, módosítás nem "
                       "menthető beléjük:\n\n") +
            names.join(QStringLiteral("\n")) +
            QStringLiteral("\n\nHa módosítani szeretne bennük, kérjen írási jogot a fájlokra (vagy másolja "
                           "őket egy írható adatkönyvtárba) !"),
        QStringLiteral("Figyelem:"), ui::Button::Ok, ui::Icon::Warning);
}

// A table a cut save or operation refuses by name is not open (another account's cut pack left it
// half replaced, a cut pack's staged files cannot be reached, ...): the user hears once, at the start,
// each refusal's own text (whose operation it is and what finishes it). The other tables work.
void tellRefusedTables(const store::TDataModule2& dataModule) {
    QStringList texts;
    for (const dbase::Table* t : dataModule.tables())
        if (!t->active() && t->refusal()) texts << ui::errorText(*t->refusal());
    if (texts.isEmpty()) return;
    texts.removeDuplicates();
    ui::services().message(texts.join(QStringLiteral("\n\n")), QStringLiteral("Figyelem:"), ui::Button::Ok,
                           ui::Icon::Warning);
}

// A change an earlier run left unfinished on the disk (a save or an operation the disk refused to
// give up, or one cut by a crash) that the open completed or dropped: the user hears which, once, at
// the start, with the tables named.
void tellFinishedChanges(store::TDataModule2& dataModule) {
    QStringList completed, dropped;
    for (const dbase::Database::FinishedChange& f : dataModule.database().takeFinishedChanges())
        (f.completed ? completed : dropped) << QString::fromStdString(f.table);
    if (completed.isEmpty() && dropped.isEmpty()) return;
    QStringList parts;
    if (!completed.isEmpty())
        parts << QStringLiteral("Egy korábban félbemaradt módosítás a mappa megnyitásakor elkészült, tárolva "
                                "van ezekben az adattáblákban:\n\n") +
                     completed.join(QStringLiteral("\n"));
    if (!dropped.isEmpty())
        parts << QStringLiteral("Egy korábban félbemaradt módosítást a program a mappa megnyitásakor elvetett, "
                                "ezek az adattáblák a módosítás előtti állapotukban vannak:\n\n") +
                     dropped.join(QStringLiteral("\n"));
    ui::services().message(parts.join(QStringLiteral("\n\n")) +
                               QStringLiteral("\n\nNézze meg az adatokat, és ha kell, ismételje meg a módosítást."),
                           QStringLiteral("Figyelem:"), ui::Button::Ok, ui::Icon::Warning);
}

} // namespace

Program::Program(const std::filesystem::path& folder, const std::vector<FormFactory>& formFactories) {
    mainWindow_ = std::make_unique<TForm1>();
    mainWindow_->setDataFolder(folder);
    dataModule_ = std::make_unique<store::TDataModule2>(folder, false);
    ui::setDateTextLookup(&store::isDateText); // the inputs check the catalogue's date texts
    tableEvents_ = std::make_unique<TableEventWiring>(*dataModule_, mainWindow_->forms());
    try {
        dataModule_->openAll();
        createShellForms(mainWindow_->forms());
        for (const FormFactory& create : formFactories)
            create(mainWindow_->forms());
    } catch (...) {
        tearDown();
        throw;
    }
    tableEvents_->rebind();
    mainWindow_->updateCommands();
    tellDamagedTables(*dataModule_);
    tellReadOnlyTables(*dataModule_);
    tellRefusedTables(*dataModule_);
    tellFinishedChanges(*dataModule_);
}

Program::~Program() {
    tearDown();
}

void Program::tearDown() {
    removeShellCommands();
    mainWindow_.reset();
    tableEvents_.reset();
    // The tables go with the data module; their event hubs must not outlive them.
    if (dataModule_)
        for (dbase::Table* t : dataModule_->tables())
            ui::TableEvents::release(*t);
    dataModule_.reset();
}

} // namespace shell
