#include "app/startup.h"

#include "app/catalogue.h"
#include "app/data_module.h"
#include "app/main_window.h"
#include "app/table_event_wiring.h"
#include "ui/conversion.h"
#include "ui/form_host.h"
#include "ui/services.h"
#include "ui/table_events.h"

#include "dbase/filter.h"
#include "dbase/table.h"
#include "dbase/table_state.h"

#include <QDialog>
#include <QLabel>

namespace app {

long long runTodayDiaryQuery(TDataModule2& dataModule, ui::FormHost& host, ui::Services& services,
                             const QDate& today) {
    dbase::Table& diary = dataModule.tbl_HInaplo;
    const std::string day = today.toString(QStringLiteral("yyyy.MM.dd")).toStdString();
    const dbase::TableStateGuard keep(diary, dbase::Keep::Filter, [&diary] { ui::TableEvents::of(diary).refresh(); });
    diary.setFilter("DAT=" + dbase::quote(day) + " and OK<>" + dbase::quote("true"));
    diary.setFiltered(true);
    ui::TableEvents::of(diary).refresh();
    const long long count = diary.recordCount();
    if (count != 0) {
        // The list of the tasks; the filter stays in force while it is open.
        if (QDialog* list = host.form(QStringLiteral("Form173"))) {
            if (auto* heading = list->findChild<QLabel*>(QStringLiteral("Label1")))
                heading->setText(QStringLiteral("Mai napra szóló határidő napló bejegyzések száma"));
            host.show(*list);
        }
    } else {
        services.message(
            QStringLiteral("Mai napra nincs a határidő naplóba bejegyzett és el nem végzett feladat !!!"),
            QStringLiteral("Figyelem:"));
    }
    return count;
}

Program::Program(const std::filesystem::path& folder, const std::vector<FormFactory>& formFactories) {
    mainWindow_ = std::make_unique<TForm1>();
    mainWindow_->setDataFolder(folder);
    dataModule_ = std::make_unique<TDataModule2>(folder, false);
    ui::setDateTextLookup(&isDateText); // the inputs check the catalogue's date texts
    tableEvents_ = std::make_unique<TableEventWiring>(*dataModule_, mainWindow_->forms());
    try {
        dataModule_->openAll();
        for (const FormFactory& create : formFactories)
            create(mainWindow_->forms());
    } catch (...) {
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
    mainWindow_.reset();
    tableEvents_.reset();
    // The tables go with the data module; their event hubs must not outlive them.
    if (dataModule_)
        for (dbase::Table* t : dataModule_->tables())
            ui::TableEvents::release(*t);
    dataModule_.reset();
}

} // namespace app
