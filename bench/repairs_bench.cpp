// The repair log on 1,000,000 repairs with 3,000,000 operations of 100,000 devices: "Kiválaszt" on
// the add form (the device chosen, its earlier repairs and the first repair's operations counted
// by the history grids, then "Visszavon"), and "Módosít" of a record with 20 operations on a new
// date (the operations re-keyed and the record posted in one unit of work, back and forth).
//
// The data folder is generated once and kept between runs (KELVARO_BENCH_DATA names its parent,
// else the system's temporary folder).
#include "bench/quiet_services.h"
#include "dbase/signals.h"
#include "tools/kelvaro-gendata/gendata.h"

#include "repairs/device_search_panel.h"
#include "repairs/repair_add_form.h"
#include "repairs/repair_rules.h"

#include "dbase/database.h"
#include "dbase/table.h"
#include "store/data_module.h"
#include "ui/db_grid.h"
#include "ui/services.h"
#include "ui/table_events.h"
#include "ui/table_model.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

namespace fs = std::filesystem;

namespace {

constexpr int kRepairs = 1000000;
constexpr int kDevices = 100000;

fs::path dataFolder() {
    const char* env = std::getenv("KELVARO_BENCH_DATA");
    const fs::path parent = env && *env ? fs::path(env) : fs::temp_directory_path() / "kelvaro-repairs-bench";
    const fs::path folder = parent / "repairs";
    const fs::path marker = parent / "repairs.complete";
    if (!fs::exists(marker)) {
        fs::remove_all(folder);
        fs::create_directories(parent);
        std::fprintf(stderr, "repairs_bench: writing the data folder %s ...\n", folder.c_str());
        gendata::Sizes sizes;
        sizes.devices = kDevices;
        sizes.software = 10;
        sizes.elements = 100;
        sizes.movements = 0;
        sizes.repairs = kRepairs;
        sizes.repairOperations = 3 * kRepairs;
        gendata::generateDataFolder(folder, sizes);
        std::ofstream(marker) << "complete\n";
    }
    return folder;
}

store::TDataModule2& dataModule() {
    static std::unique_ptr<store::TDataModule2> dm = [] {
        static bench::QuietServices services(ui::Button::No, QDateTime(QDate(2024, 12, 31), QTime(12, 0)));
        ui::setServices(&services);
        return std::make_unique<store::TDataModule2>(dataFolder());
    }();
    return *dm;
}

// "Kiválaszt" and "Visszavon" on device 4242 (10 repairs, 3 operations of the first).
void ChooseDevice(benchmark::State& state) {
    store::TDataModule2& dm = dataModule();
    repairs::RepairAddForm form(nullptr);
    form.show();
    QApplication::processEvents();
    repairs::DeviceSearchPanel* panel = form.panel();
    dm.tbl_Hardver.setIndexName("SORSZ");
    dm.tbl_Hardver.findKey(4242.0);
    auto* history = form.findChild<ui::DbGrid*>(QStringLiteral("DBGrid3"));
    auto* operations = form.findChild<ui::DbGrid*>(QStringLiteral("DBGrid4"));
    int shown = 0;
    for (auto _ : state) {
        panel->BitBtn4Click(); // "Kiválaszt"
        shown = history->tableModel()->rowCount() + operations->tableModel()->rowCount();
        benchmark::DoNotOptimize(shown);
        state.PauseTiming();
        panel->BitBtn4Click(); // "Visszavon"
        state.ResumeTiming();
    }
    state.counters["rows"] = shown;
    form.reject();
}

// A record with 20 operations changes its date back and forth: each "Módosít" rewrites the 20
// operations and posts the record in one unit of work.
void ModifyRekey(benchmark::State& state) {
    store::TDataModule2& dm = dataModule();
    dbase::Table& repairs = dm.tbl_Jav_karb;
    dbase::Table& operations = dm.tbl_Jav_karb_muv;
    const std::string dates[] = {"2030.01.01", "2030.01.02"};
    const long long serial = 777777;
    // The record of the measurement: made once, kept in the folder between runs.
    repairs.setIndexName("DATSORSZ");
    std::string key = repairs::repairKey(dates[0], serial);
    if (!repairs.findKey(key) && !repairs.findKey(repairs::repairKey(dates[1], serial))) {
        dbase::UnitOfWork work(dm.database());
        repairs.insert();
        repairs.setString("DAT", dates[0]);
        repairs.setInt("SORSZ", serial);
        repairs.setString("DATSORSZ", key);
        repairs.setString("HELYSZ", "Iroda");
        repairs.post();
        std::unique_ptr<dbase::Table> own = dbase::Table::cursorOf(operations);
        own->setMasterSource(nullptr);
        for (int i = 0; i < 20; ++i) {
            own->insert();
            own->setString("DATSORSZ", key);
            own->setString("DAT", dates[0]);
            own->setInt("SORSZ", serial);
            own->setString("MUVELET", "Tisztítás");
            own->post();
        }
        work.commit();
        repairs.findKey(key);
    }
    int turn = repairs.asString("DAT") == dates[0] ? 1 : 0;
    int rewritten = 0;
    for (auto _ : state) {
        const std::string from = repairs.asString("DATSORSZ");
        const std::string to = repairs::repairKey(dates[turn], serial);
        dbase::UnitOfWork work(dm.database());
        rewritten = repairs::rekeyOperations(operations, from, {to, serial, dates[turn], "Iroda", true});
        repairs.edit();
        repairs.setString("DAT", dates[turn]);
        repairs.setString("DATSORSZ", to);
        repairs.post();
        work.commit();
        turn = 1 - turn;
    }
    state.counters["operations"] = rewritten;
}

} // namespace

BENCHMARK(ChooseDevice)->Unit(benchmark::kMillisecond);
BENCHMARK(ModifyRekey)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    dbase::installSignalHandlers();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    dataModule(); // generated or opened before anything is timed
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
