/*
 * Builds one data set per test program and gives each test its own copy, so that what a test
 * writes stays out of the others. SetUp makes the copy only; a test then opens the data module and
 * the form host as it needs them, and TearDown copes with either one missing.
 */
#include "data_module_fixture.h"

#include "dbase/table.h"
#include "store/catalogue.h"
#include "store/data_folder.h"
#include "ui/conversion.h"
#include "ui/table_events.h"

#include <QPushButton>

namespace fs = std::filesystem;

namespace testsupport {

const fs::path& shippedDataSet() {
    // Declared before the path so that the folder exists when the initialiser below writes into
    // it; both last until the program ends.
    static QTemporaryDir dir;
    static const fs::path folder = [] {
        fs::path p = fs::path(dir.path().toStdString()) / "shipped";
        store::createShippedDataSet(p);
        return p;
    }();
    return folder;
}

fs::path freshDataFolder(const QTemporaryDir& dir) {
    const fs::path folder = fs::path(dir.path().toStdString()) / "data";
    fs::copy(shippedDataSet(), folder, fs::copy_options::recursive);
    return folder;
}

void addRecord(dbase::Table& t, const FieldValues& values) {
    t.insert();
    for (const auto& [field, value] : values)
        t.setString(field, value);
    t.post();
}

void press(const QObject& form, const char* button) {
    child<QPushButton>(form, button)->click();
}

void DataModuleTest::SetUp() {
    ASSERT_TRUE(tmp.isValid());
    folder = freshDataFolder(tmp);
}

void DataModuleTest::TearDown() {
    // Cleared before the host is destroyed, or the current host would be a dangling pointer.
    if (hostIsCurrent_) ui::FormHost::setCurrent(nullptr);
    hostIsCurrent_ = false;
    host.reset();
    // The tables belong to the data module, so their events are released while it still exists.
    if (dm)
        for (dbase::Table* t : dm->tables())
            ui::TableEvents::release(*t);
    dm.reset();
}

store::TDataModule2& DataModuleTest::openDataModule() {
    dm = std::make_unique<store::TDataModule2>(folder);
    ui::setDateTextLookup(&store::isDateText); // as start-up does
    return *dm;
}

ui::FormHost& DataModuleTest::openFormHost(bool current) {
    host = std::make_unique<ui::FormHost>();
    host->setBlocking(false);
    if (current) {
        hostIsCurrent_ = true;
        ui::FormHost::setCurrent(host.get());
    }
    return *host;
}

dbase::Table& DataModuleTest::table(const std::string& name) {
    // Before openDataModule this throws just as an unknown name does.
    dbase::Table* t = dm ? dm->table(name) : nullptr;
    if (!t) throw std::runtime_error("no table " + name);
    return *t;
}

} // namespace testsupport
