// The whole-register current value calculation ("Számolás" of the device register's "Mind" form)
// over 100,000 generated devices in a data folder made from the shipped data set: the form is driven
// as the user drives it, with writes synced as in the program. Every device is eligible, so every
// record is computed and written; a tenth have no date put into use and are logged instead.
#include "devices/current_value_run_form.h"

#include "bench/quiet_services.h"
#include "dbase/database.h"
#include "dbase/table.h"
#include "store/data_folder.h"
#include "ui/qt_services.h"
#include "ui/services.h"

#include <QApplication>
#include <QLabel>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int kDevices = 100000;

struct Folder {
    Folder() : path(fs::temp_directory_path() / ("kelvaro-value-bench-" + std::to_string(getpid()))) {
        fs::remove_all(path);
        store::createShippedDataSet(path);
        dbase::Database db(path);
        db.setSyncWrites(false);
        dbase::Table t(db, "Hardver.dbf");
        t.open();
        dbase::UnitOfWork work(db);
        for (int i = 1; i <= kDevices; ++i) {
            t.insert();
            t.setInt("SORSZ", i);
            t.setString("MEGNEV", "Asztali számítógép " + std::to_string(i));
            t.setInt("BAR", 150000 + (i % 97) * 1000);
            if (i % 10)
                t.setString("HVETDAT",
                            "20" + std::to_string(10 + i % 14) + ".0" + std::to_string(1 + i % 9) + ".15");
            t.setInt("TERVEL", 1 + i % 6);
            t.post();
        }
        work.commit();
    }
    ~Folder() { fs::remove_all(path); }
    fs::path path;
};

void BM_DeviceCurrentValueAll100k(benchmark::State& state) {
    bench::ensureApplication("current_value_bench");
    static Folder folder;
    static bench::QuietQtServices services;
    ui::setServices(&services);
    dbase::Database db(folder.path);
    dbase::Table devices(db, "Hardver.dbf", {{"SORSZ", {"SORSZ"}}});
    devices.open();
    devices.setIndexName("SORSZ");
    devices::CurrentValueRunFormDef def;
    def.formName = QStringLiteral("Form140");
    def.table = "tbl_Hardver";
    devices::CurrentValueRunForm form(def, devices, nullptr);
    long long computed = 0;
    for (auto _ : state) {
        form.FormShow();
        form.BitBtn2Click();
        computed = form.findChild<QLabel*>(QStringLiteral("Label7"))->text().toLongLong();
    }
    state.counters["computed"] = double(computed);
    if (computed != kDevices - kDevices / 10) state.SkipWithError("not every eligible device was computed");
}
BENCHMARK(BM_DeviceCurrentValueAll100k)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
