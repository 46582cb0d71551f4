// Laying out long list reports, as the user waits for the preview.
//
// - The address directory's list of 20,000 entries in the whole program: every form of the program
//   created and bound to its tables (the directory's browse, tabular, search and edit forms
//   included), the list chosen from the main menu; the preview window itself is not opened (a sink
//   takes the document), so the figure is the guard and the layout.
// - A device list of 100,000 records over the generated device register (bench/generate.h) with a
//   report shaped like the register's full list: nine label and value lines and the description
//   memo, a detail band that holds four devices a page (25,000 pages).
//
// The data is written once per run of the program into /tmp/kelvaro-report-bench-<pid>/ and removed
// at exit.
#include "generate.h"

#include "bench/quiet_services.h"
#include "dbase/database.h"
#include "dbase/table.h"
#include "masterdata/forms.h"
#include "masterdata/reports.h"
#include "shell/main_window.h"
#include "shell/startup.h"
#include "store/data_folder.h"
#include "store/data_module.h"
#include "ui/qt_services.h"
#include "ui/report/layout.h"
#include "ui/report/preview.h"
#include "ui/services.h"

#include <QApplication>
#include <QDateTime>

#include <benchmark/benchmark.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class Folder {
public:
    Folder() : path_(fs::temp_directory_path() / ("kelvaro-report-bench-" + std::to_string(getpid()))) {
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~Folder() { fs::remove_all(path_); }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

Folder& folder() {
    static Folder f;
    return f;
}

// --- The directory in the whole program --------------------------------------------------------

const std::array<const char*, 12> kTowns = {
    "Budapest",       "Debrecen",    "Szeged",    "Pécs",   "Győr",         "Hódmezővásárhely-Kútvölgy",
    "Székesfehérvár", "Nyíregyháza", "Kecskemét", "Sopron", "Zalaegerszeg", "Érd"};
const std::array<const char*, 8> kStreets = {
    "Fő utca",         "Kossuth Lajos utca", "Petőfi tér",    "Árpád út",
    "Dózsa György út", "Rákóczi út",         "Széchenyi sor", "Öreg út"};
const std::array<const char*, 6> kKinds = {"Ügyfél", "Szállító", "Partner", "Hatóság", "Szerviz", "Egyéb"};

fs::path directoryFolder() {
    static const fs::path dir = [] {
        const fs::path d = folder().path() / "directory";
        store::createShippedDataSet(d);
        dbase::Database db(d);
        db.setSyncWrites(false);
        dbase::Table t(db, "Cimtar.DBF");
        t.open();
        for (int i = 0; i < 20000; ++i) {
            t.insert();
            t.setString("NEV", "Árvíztűrő Tükörfúró " + std::to_string(100000 + i) + " Kft.");
            t.setString("TIP", kKinds[std::size_t(i) % kKinds.size()]);
            t.setString("IRSZ", std::to_string(1000 + (i * 7) % 9000));
            t.setString("TELEP", kTowns[std::size_t(i) % kTowns.size()]);
            t.setString("UTCA", kStreets[std::size_t(i / 3) % kStreets.size()]);
            t.setString("HAZSZ", std::to_string(1 + i % 120));
            t.setString("TEL", "(1) - " + std::to_string(2000000 + i));
            t.setString("EMAIL", "info" + std::to_string(i) + "@pelda.hu");
            t.setString("WWW", "www.pelda" + std::to_string(i) + ".hu");
            t.setString("EA", "Kapcsolattartó");
            t.post();
        }
        t.close();
        return d;
    }();
    return dir;
}

void BM_DirectoryListWholeProgram(benchmark::State& state) {
    bench::ensureApplication("report_bench");
    bench::QuietQtServices services;
    ui::setServices(&services);
    {
        shell::Program program(directoryFolder(), {&masterdata::createForms});
        long long pages = 0;
        const ui::report::PreviewSink sink =
            ui::report::setPreviewSink([&](const ui::report::Document& doc) { pages = doc.pageCount(); });
        for (auto _ : state) {
            if (!program.mainWindow().invoke(QStringLiteral("Listzs12Click"))) {
                state.SkipWithError("the list command is not there");
                break;
            }
        }
        ui::report::setPreviewSink(sink);
        state.counters["pages"] = double(pages);
    }
    ui::setServices(nullptr);
}
BENCHMARK(BM_DirectoryListWholeProgram)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// --- A device list of 100,000 ----------------------------------------------------------------------

masterdata::RecordReportDesign deviceList() {
    using masterdata::ReportCell;
    auto one = [](const char* text, std::string field) {
        return masterdata::ReportLine{ReportCell{QString::fromUtf8(text), std::move(field)}};
    };
    masterdata::RecordReportDesign d;
    d.name = "DeviceListBench";
    d.table = "tbl_Hardver";
    d.title = QStringLiteral("Hardver Eszköz Adatok Listája");
    d.subtitle = QStringLiteral("/Teljes lista/");
    d.detailHeight = 256;
    d.lines = {
        one("Sorszám:", "SORSZ"),          one("Megnevezés:", "MEGNEV"),  one("Eszköz típus:", "ESZKTIP"),
        one("Gyártó:", "GYARTO"),          one("Gyári szám:", "GYARISZ"), one("Beszerzés dátuma:", "BESZDAT"),
        one("Bizonylat száma:", "SZLASZ"), one("Szállító:", "SZALL"),     one("Beszerzési ár:", "BAR")};
    d.memoLabel = QStringLiteral("Leírás:");
    d.memoField = "LEIRAS";
    return d;
}

void BM_DeviceList100k(benchmark::State& state) {
    bench::ensureApplication("report_bench");
    static const fs::path dir = [] {
        const fs::path d = folder().path() / "devices";
        fs::create_directories(d);
        dbase::Database db(d);
        bench::generateDevices(db, 100000);
        return d;
    }();
    dbase::Database db(dir);
    dbase::Table devices(db, bench::kDeviceFile, bench::deviceIndexes());
    devices.open();
    devices.setIndexName("MEGNEV");
    int woken = 0; // a form bound to the table would wake on every move
    devices.afterScroll = [&](dbase::Table&) { ++woken; };
    const ui::report::Report report(masterdata::recordReport(deviceList()));
    const ui::report::TableResolver tables = ui::report::tableMap({{"tbl_Hardver", &devices}});
    const QDateTime printed(QDate(2026, 3, 5), QTime(14, 7, 9));
    long long pages = 0;
    for (auto _ : state) {
        const ui::report::Document doc = ui::report::layOut(report, tables, printed);
        pages = doc.pageCount();
        benchmark::DoNotOptimize(pages);
    }
    state.counters["pages"] = double(pages);
    if (woken != 0) state.SkipWithError("the layout moved the shared cursor");
}
BENCHMARK(BM_DeviceList100k)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
