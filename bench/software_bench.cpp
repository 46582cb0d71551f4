// The software register's two heavy steps:
//   SaveCopies999     one "Tárol" of the add form with the copy count 999 and two staged device
//                     associations: 999 records, the rows and the counter in one unit of work
//   PerProcessorCheck the licence count check "Per processor" over 10,000 associated devices with
//                     20 characteristics each (the provider's own cursors over the device tables)
// The data folder is generated at run time into the system's temporary folder (KELVARO_BENCH_DATA
// names another parent) and removed at the end: 10,000 devices, each with 20 characteristics, one
// of them "Processzorok száma".
#include "bench/quiet_services.h"
#include "dbase/signals.h"
#include "tools/kelvaro-gendata/gendata.h"

#include "software/licence_check.h"

#include "dbase/database.h"
#include "dbase/table.h"
#include "devices/multi_copy_save.h"
#include "store/data_module.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace fs = std::filesystem;

namespace {

// Both benchmarks run on one data module, built by whichever asks for it first and then shared, so
// rows saved by one iteration are still there for the next. Generated devices get their
// characteristic rows in a single bulk load, outside the measured loops. The save benchmark stages
// its associations anew before each iteration, while the licence check reads the characteristics
// and compares its total with the figure the load implies. The main function runs the benchmarks
// and then deletes the folder.
constexpr int kDevices = 10000;
constexpr int kCharacteristics = 20;

// An unset or empty variable falls back to the temporary folder. The subfolder is appended in both
// cases, so the recursive removals here never reach the folder the variable names.
fs::path parent() {
    const char* env = std::getenv("KELVARO_BENCH_DATA");
    return (env && *env ? fs::path(env) : fs::temp_directory_path()) / "kelvaro-software-bench";
}

store::TDataModule2& dataModule() {
    // The initialiser runs on the first call only, so a benchmark picked alone by a filter still
    // gets its data, and a run that starts no benchmark generates none.
    static std::unique_ptr<store::TDataModule2> dm = [] {
        bench::ensureApplication("software_bench");
        // Static because setServices is given its address; being complete before the module is, it
        // is also destroyed after it.
        static bench::QuietServices services(ui::Button::Yes);
        ui::setServices(&services);
        const fs::path folder = parent() / "data";
        // Clears what an interrupted earlier run may have left.
        fs::remove_all(folder);
        fs::create_directories(parent());
        gendata::Sizes sizes;
        sizes.devices = kDevices;
        sizes.software = 100;
        sizes.elements = 10;
        sizes.movements = 10;
        gendata::generateDataFolder(folder, sizes);
        auto module = std::make_unique<store::TDataModule2>(folder);
        dbase::Table& tet = *module->table("tbl_Hardver_tet");
        // One unit of work spans all 10,000 × 20 = 200,000 rows, committed once after the loops.
        dbase::UnitOfWork work(module->database());
        for (int d = 1; d <= kDevices; ++d) {
            for (int c = 0; c < kCharacteristics; ++c) {
                tet.insert();
                tet.setInt("SORSZ", d);
                // Exactly one row in twenty, c == 7, carries the processor count, with value 2;
                // the check's expected total rests on this.
                tet.setString("TIP", c == 7 ? "Processzorok száma" : "Jellemző " + std::to_string(c));
                tet.setString("ERT", c == 7 ? "2" : "érték");
                tet.post();
            }
        }
        work.commit();
        return module;
    }();
    return *dm;
}

void SaveCopies999(benchmark::State& state) {
    store::TDataModule2& dm = dataModule();
    dbase::Table& staged = *dm.table("tbl_Szoftver_szg_tmp");
    devices::MultiCopySave save;
    save.head = dm.table("tbl_Szoftver");
    save.config = dm.table("tbl_Config");
    save.counterKey = "SZVSSZ";
    auto fillRow = [](dbase::Table& row) {
        row.setString("SZVMEGN", "Irodai csomag");
        row.setString("SZVGYARTO", "Alfa Kft.");
        row.setString("SZVVERZIO", "2.1");
    };
    save.details = {{&staged, dm.table("tbl_Szoftver_szg"), true, "SZVSORSZ", fillRow}};
    save.fill = [](dbase::Table& t, int index) {
        t.setString("MEGNEV", "Irodai csomag");
        t.setString("SZTIP", "Irodai");
        t.setString("LICTIP", "OEM");
        t.setInt("LICSZ", 10);
        t.setString("MEGYS", "Per device");
        t.setString("LKONSTR", "Örök");
        t.setBool("TPF", true);
        t.setString("BESZDAT", ".  .");
        t.setString("HVETDAT", ".  .");
        t.setString("AKTERTD", ".  .");
        // Only index 0 receives this value; for other copies the field is not set here.
        if (index == 0) t.setString("SZAZON", "L-1");
    };
    for (auto _ : state) {
        // Staging two associations is kept out of the measured time; only the save itself counts.
        state.PauseTiming();
        for (int d : {1, 2}) {
            staged.insert();
            staged.setInt("SZGSORSZ", d);
            staged.setString("SZGMEGN", "Gép");
            staged.post();
        }
        state.ResumeTiming();
        benchmark::DoNotOptimize(devices::saveCopies(save, 1, 999));
    }
    // Makes the items rate one of records: 3 iterations give 2,997.
    state.SetItemsProcessed(state.iterations() * 999);
}
BENCHMARK(SaveCopies999)->Unit(benchmark::kMillisecond)->Iterations(3);

void PerProcessorCheck(benchmark::State& state) {
    // Called for its effect: dataModuleDevices() takes no module argument, so the module must
    // exist before the loop.
    dataModule();
    software::LicenceInput in;
    in.unit = QStringLiteral("Per processor");
    in.listedUnits = {QStringLiteral("Per processor")};
    in.licences = QStringLiteral("100");
    in.caller = software::LicenceCaller::Associate;
    // The numbers 1 to 10,000 match the SORSZ values written with the characteristics.
    for (int d = 1; d <= kDevices; ++d)
        in.devices.push_back(d);
    for (auto _ : state) {
        const software::LicenceResult r = software::checkLicences(in, software::dataModuleDevices());
        // 10,000 devices with 2 processors each must give 20,000; any other total marks the run as
        // failed.
        if (r.use != 2LL * kDevices) state.SkipWithError("wrong count");
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(PerProcessorCheck)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    dbase::installSignalHandlers();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The error_code overload reports a failed removal without throwing, so cleanup cannot change
    // the exit code.
    std::error_code ignored;
    fs::remove_all(parent(), ignored);
    return 0;
}
