#include "shell/startup.h"

#include "shell/main_window.h"
#include "shell/shell.h"
#include "shell/table_event_wiring.h"
#include "store/catalogue.h"
#include "store/data_module.h"
#include "ui/conversion.h"
#include "ui/form_host.h"
#include "ui/services.h"
#include "ui/table_events.h"

#include "dbase/table.h"
#include "dbase/table_file.h"

#include <set>

namespace shell {

namespace {

// A table the engine found damaged opens read-only and refuses every save: the user hears it once,
// at the start, with the tables named and what brings them back, rather than at each refused save.
void tellDamagedTables(const store::TDataModule2& dataModule) {
    QStringList lines;
    std::set<const dbase::TableFile*> told; // a file several components share is named once
    for (const dbase::Table* t : dataModule.tables()) {
        const dbase::TableFile* file = t->fileData();
        if (!file || file->damage().empty() || !told.insert(file).second) continue;
        lines << QString::fromStdString(file->path().filename().string() + ": " + file->damage());
    }
    if (lines.isEmpty()) return;
    ui::services().message(
        QStringLiteral("Sérült adatállomány, csak olvasható, módosítás nem menthető bele:\n\n") +
            lines.join(QStringLiteral("\n")) +
            QStringLiteral("\n\nÁllítsa vissza egy biztonsági mentésből (Archiválás / Visszaállítás), "
                           "majd futtassa az újraindexelést és a törlés véglegesítést (Adatbázis "
                           "karbantartás / Újraindexelés, Törlés véglegesítés) !"),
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
