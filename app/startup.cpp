/*
 * Builds the main window, data module, event wiring and forms in dependency order, and takes them
 * down in an order of its own. The tables are opened before the forms are created, and the wiring
 * is rebound once all the forms exist.
 */
#include "app/startup.h"

#include "app/catalogue.h"
#include "app/data_module.h"
#include "app/main_window.h"
#include "app/shell.h"
#include "app/table_event_wiring.h"
#include "ui/conversion.h"
#include "ui/form_host.h"
#include "ui/table_events.h"

#include "dbase/table.h"

namespace app {

Program::Program(const std::filesystem::path& folder, const std::vector<FormFactory>& formFactories) {
    mainWindow_ = std::make_unique<TForm1>();
    mainWindow_->setDataFolder(folder);
    dataModule_ = std::make_unique<TDataModule2>(folder, false);
    ui::setDateTextLookup(&isDateText); // the inputs check the catalogue's date texts
    tableEvents_ = std::make_unique<TableEventWiring>(*dataModule_, mainWindow_->forms());
    try {
        dataModule_->openAll();
        createShellForms(mainWindow_->forms());
        for (const FormFactory& create : formFactories)
            create(mainWindow_->forms());
    } catch (...) {
        // A destructor does not run for an object whose constructor throws, so the ordered
        // teardown has to be called here.
        tearDown();
        throw;
    }
    tableEvents_->rebind();
    mainWindow_->updateCommands();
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
    // Comes last because the loop above still reads the table list from the data module.
    dataModule_.reset();
}

} // namespace app
