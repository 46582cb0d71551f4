// Start-up: the objects of the program in their order.
#pragma once

#include <QDate>
#include <QString>

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

namespace ui {
class FormHost;
class Services;
} // namespace ui

namespace store {
class TDataModule2;
}

namespace shell {

class TForm1;
class TableEventWiring;

// The objects of one run, created in this order: the main window (its creation installs nothing the
// application object does not already do), the data module, its table events, the tables opened, the
// forms of every subsystem registered (each is made on its first use), then the record-count labels
// filled as the opening of their tables would have filled them and the commands enabled that have
// their forms. Forms need the open data module, so they come after it; a label is written when its
// form is made.
class Program {
public:
    using FormFactory = std::function<void(ui::FormHost&)>;

    // Raises dbase::Error when a table cannot be opened.
    Program(const std::filesystem::path& folder, const std::vector<FormFactory>& formFactories);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    TForm1& mainWindow() { return *mainWindow_; }
    store::TDataModule2& dataModule() { return *dataModule_; }
    TableEventWiring& tableEvents() { return *tableEvents_; }

private:
    void tearDown();

    // Destroyed in reverse: the forms go before the events and the tables they show.
    std::unique_ptr<store::TDataModule2> dataModule_;
    std::unique_ptr<TableEventWiring> tableEvents_;
    std::unique_ptr<TForm1> mainWindow_;
};

} // namespace shell
