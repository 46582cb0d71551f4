// The small warehouse on the large data folder (20,000 elements, 1,000,000 movement items): one receipt
// stored through the core, its checks, the counter, the element and the item in one unit of work,
// the commit to disk included; and the check alone that the form runs before its slip question.
//
// The data folder is generated once and kept between runs (KELVARO_BENCH_DATA names its parent, else
// the system's temporary folder). Each run stores receipts into it, so the folder grows slowly.
#include "bench/quiet_services.h"
#include "dbase/signals.h"
#include "tools/kelvaro-gendata/gendata.h"

#include "elements/warehouse.h"

#include "dbase/table.h"
#include "store/data_module.h"
#include "ui/services.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

fs::path dataFolder() {
    const char* env = std::getenv("KELVARO_BENCH_DATA");
    const fs::path parent =
        env && *env ? fs::path(env) : fs::temp_directory_path() / "kelvaro-warehouse-bench";
    const fs::path folder = parent / "large";
    const fs::path marker = parent / "large.complete";
    if (!fs::exists(marker)) {
        fs::remove_all(folder);
        fs::create_directories(parent);
        std::fprintf(stderr, "warehouse_bench: writing the data folder %s ...\n", folder.c_str());
        gendata::Sizes sizes; // 20,000 elements, 1,000,000 movements
        sizes.devices = sizes.software = 1000;
        gendata::generateDataFolder(folder, sizes);
        std::ofstream(marker) << "complete\n";
    }
    return folder;
}

store::TDataModule2& dataModule() {
    static std::unique_ptr<store::TDataModule2> dm = [] {
        static bench::QuietServices services(ui::Button::Ok, QDateTime(QDate(2026, 6, 1), QTime(12, 0)));
        ui::setServices(&services);
        return std::make_unique<store::TDataModule2>(dataFolder());
    }();
    return *dm;
}

elements::WarehouseTables tables() {
    store::TDataModule2& dm = dataModule();
    return {&dm.tbl_Config, &dm.tbl_Hardver_elem, &dm.tbl_Rakt_mozg};
}

// Every element name, in record order.
const std::vector<std::string>& elementNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        std::unique_ptr<dbase::Table> c = dbase::Table::cursorOf(dataModule().tbl_Hardver_elem);
        c->setIndexName("");
        for (c->first(); !c->eof(); c->next())
            out.push_back(c->asString("MEGNEV"));
        return out;
    }();
    return names;
}

// A receipt as the form hands it over: figures and number read at the pick.
elements::Movement receipt(const std::string& name) {
    elements::Movement m;
    m.kind = elements::MovementType::Receipt;
    m.element = name;
    m.shown = *elements::readFigures(tables(), name);
    m.document = *elements::proposeDocumentNumber(dataModule().tbl_Config, 2026);
    m.quantity = 3;
    m.unitPrice = 1500;
    m.price = 4500;
    m.supplier = "Alfa Kft";
    m.document2 = "SZ-2026/1";
    return m;
}

void StoreReceipt(benchmark::State& state) {
    const std::vector<std::string>& names = elementNames();
    std::mt19937 random(7);
    for (auto _ : state) {
        state.PauseTiming();
        const elements::Movement m = receipt(names[random() % names.size()]);
        state.ResumeTiming();
        const elements::StoreResult r = elements::store(tables(), m, QDate(2026, 6, 1));
        if (r.status != elements::StoreStatus::Stored) state.SkipWithError("not stored");
    }
}
BENCHMARK(StoreReceipt)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(50);

void CheckReceipt(benchmark::State& state) {
    const std::vector<std::string>& names = elementNames();
    const elements::Movement m = receipt(names[names.size() / 2]);
    for (auto _ : state) {
        const elements::StoreResult r = elements::check(tables(), m);
        benchmark::DoNotOptimize(r.status);
    }
}
BENCHMARK(CheckReceipt)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    dbase::installSignalHandlers();
    bench::ensureApplication("warehouse_bench");
    benchmark::Initialize(&argc, argv);
    dataModule(); // generated or opened before anything is timed
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
