// The register exports over a large device register: the CSV file with both follow-up files (every
// characteristic and user), and the text file of record blocks with memos and both sections.
// The data folder ("export" under KELVARO_BENCH_DATA, else the system's temporary folder) is made once
// with 100,000 generated devices, two characteristics for each, a user for every second one and a
// three-line description on every second one, and kept between runs.
#include "bench/quiet_services.h"
#include "tools/kelvaro-gendata/gendata.h"

#include "dbase/database.h"
#include "dbase/table.h"
#include "housekeeping/record_export.h"
#include "housekeeping/record_export_members.h"
#include "store/data_module.h"
#include "ui/services.h"

#include <QString>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr int Devices = 100000;

fs::path parent() {
    const char* env = std::getenv("KELVARO_BENCH_DATA");
    return (env && *env ? fs::path(env) : fs::temp_directory_path()) / "kelvaro-export-bench";
}

template <class Fill> void append(dbase::Database& db, dbase::Table& t, int count, Fill fill) {
    for (int start = 0; start < count; start += 10000) {
        dbase::UnitOfWork work(db);
        for (int i = start; i < std::min(count, start + 10000); ++i)
            fill(t, i);
        work.commit();
    }
}

void addDetails(const fs::path& folder) {
    store::TDataModule2 dm(folder);
    dbase::Database& db = dm.database();
    append(db, dm.tbl_Hardver_tet, 2 * Devices, [](dbase::Table& t, int i) {
        t.insert();
        t.setInt("SORSZ", i / 2 + 1);
        t.setString("TIP", i % 2 ? "Processzor" : "Memória mérete");
        t.setString("ERT", std::to_string(1 + i % 64) + (i % 2 ? " GHz" : " GB"));
        t.post();
    });
    append(db, dm.tbl_Hardver_fh, Devices / 2, [](dbase::Table& t, int i) {
        t.insert();
        t.setInt("SORSZ", 2 * i + 1);
        t.setString("NEV", "Felhasználó " + std::to_string(i));
        t.setString("BEOSZT", "Előadó");
        t.setString("TEL", "06-1-" + std::to_string(100000 + i));
        t.post();
    });
    dm.tbl_Hardver_tet.setMasterSource(nullptr);
    dm.tbl_Hardver_fh.setMasterSource(nullptr);
    dbase::Table& h = dm.tbl_Hardver;
    h.first();
    append(db, h, Devices / 2, [](dbase::Table& t, int) {
        t.edit();
        t.setMemo("LEIRAS", "Az eszköz a második emeleti irodában áll, a hálózatra kötve.\r\n"
                            "Garancia a számla szerint.\r\nLeltározva.");
        t.post();
        t.next();
        t.next();
    });
}

const fs::path& dataFolder() {
    static const fs::path folder = [] {
        const fs::path f = parent() / "data";
        const fs::path marker = parent() / "data.complete";
        if (!fs::exists(marker)) {
            fs::remove_all(f);
            fs::create_directories(parent());
            std::fprintf(stderr, "export_bench: writing the data folder %s ...\n", f.c_str());
            gendata::generateDataFolder(f, {Devices, 1, 1, 1});
            addDetails(f);
            std::ofstream(marker) << "complete\n";
        }
        return f;
    }();
    return folder;
}

store::TDataModule2& dataModule() {
    // Every question answered Yes: the follow-up files are wanted and old files replaced.
    static bench::QuietServices services(ui::Button::Yes);
    static std::unique_ptr<store::TDataModule2> dm = [] {
        ui::setServices(&services);
        return std::make_unique<store::TDataModule2>(dataFolder());
    }();
    return *dm;
}

void Csv(benchmark::State& state) {
    auto& dm = dataModule();
    const auto& def = *housekeeping::recordExportMember("Form62");
    const QString target = QString::fromStdString((parent() / "eszk.csv").string());
    for (auto _ : state)
        housekeeping::writeCsvExport(dm, def, target, QStringLiteral(","));
    state.counters["MB"] =
        double(fs::file_size(parent() / "eszk.csv") + fs::file_size(parent() / "eszk_Jell.csv") +
               fs::file_size(parent() / "eszk_Felh.csv")) /
        1e6;
}
BENCHMARK(Csv)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void Text(benchmark::State& state) {
    auto& dm = dataModule();
    const auto& def = *housekeeping::recordExportMember("Form62");
    const QString target = QString::fromStdString((parent() / "eszk.txt").string());
    for (auto _ : state)
        housekeeping::writeTextExport(dm, def, target, QStringLiteral(","));
    state.counters["MB"] = double(fs::file_size(parent() / "eszk.txt")) / 1e6;
}
BENCHMARK(Text)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
