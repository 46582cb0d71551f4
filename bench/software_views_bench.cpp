// The software register's long collections over 100,000 software, driven as the user drives the
// forms: "Adatgyűjtés" of the view by manufacturer (5,000 manufacturers, each with software), of the
// view by device (200,000 device associations), and "Számolás" of the whole-register current value
// form. Each run shows the form, collects and closes it, so the scratch tables are emptied and the
// shared tables put back every time.
//
// The data folder is generated once and kept between runs (KELVARO_BENCH_DATA names its parent, else
// the system's temporary folder).
#include "bench/quiet_services.h"
#include "tools/kelvaro-gendata/gendata.h"

#include "software/form_names.h"
#include "software/forms.h"

#include "dbase/database.h"
#include "dbase/table.h"
#include "store/data_module.h"
#include "ui/form_host.h"
#include "ui/services.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr int kSoftware = 100000;
constexpr int kManufacturers = 5000;
constexpr int kAssociations = 200000;

std::string manufacturer(int i) {
    return "Gyártó " + std::to_string(10000 + i);
}

fs::path dataFolder() {
    const char* env = std::getenv("KELVARO_BENCH_DATA");
    const fs::path parent =
        env && *env ? fs::path(env) : fs::temp_directory_path() / "kelvaro-software-views-bench";
    const fs::path folder = parent / "data";
    const fs::path marker = parent / "data.complete";
    if (!fs::exists(marker)) {
        fs::remove_all(folder);
        fs::create_directories(parent);
        std::fprintf(stderr, "software_views_bench: writing the data folder %s ...\n", folder.c_str());
        gendata::Sizes sizes;
        sizes.devices = 20000;
        sizes.software = kSoftware;
        sizes.elements = 0;
        sizes.movements = 0;
        sizes.associations = kAssociations;
        gendata::generateDataFolder(folder, sizes);
        // 5,000 manufacturers, the software spread over them.
        dbase::Database db(folder);
        db.setSyncWrites(false);
        {
            dbase::Table makers(db, "Gyarto.DBF");
            makers.open();
            dbase::UnitOfWork work(db);
            for (int i = 0; i < kManufacturers; ++i) {
                makers.insert();
                makers.setString("GYART", manufacturer(i));
                makers.setString("ORSZ", "Magyarország");
                makers.post();
            }
            work.commit();
        }
        {
            dbase::Table software(db, "Szoftver.dbf");
            software.open();
            dbase::UnitOfWork work(db);
            int i = 0;
            for (software.first(); !software.eof(); software.next(), ++i) {
                software.edit();
                software.setString("GYARTO", manufacturer(i % kManufacturers));
                software.post();
            }
            work.commit();
        }
        std::ofstream(marker) << "complete\n";
    }
    return folder;
}

// The data module and the forms live for the whole run (left to the system at exit, after the
// application object).
ui::FormHost& host() {
    static ui::FormHost* forms = [] {
        bench::ensureApplication("software_views_bench");
        static bench::QuietServices services(ui::Button::Ok, QDateTime(QDate(2024, 12, 31), QTime(12, 0)));
        ui::setServices(&services);
        new store::TDataModule2(dataFolder());
        auto* h = new ui::FormHost();
        h->setBlocking(false);
        software::createForms(*h);
        return h;
    }();
    return *forms;
}

QString labelText(QDialog& form, const char* name) {
    return form.findChild<QLabel*>(QString::fromLatin1(name))->text();
}

// Shows the form, presses its button (the part measured) and closes it; the label's figure.
long long run(benchmark::State& state, const char* formName, const char* label) {
    ui::FormHost& h = host();
    QDialog& form = *h.form(QString::fromLatin1(formName));
    long long figure = 0;
    for (auto _ : state) {
        state.PauseTiming();
        h.show(form);
        auto* button = form.findChild<QPushButton*>(QStringLiteral("BitBtn2"));
        state.ResumeTiming();
        button->click();
        state.PauseTiming();
        figure = labelText(form, label).toLongLong();
        form.close();
        state.ResumeTiming();
    }
    return figure;
}

void BM_SoftwareByManufacturer(benchmark::State& state) {
    const long long found = run(state, software::form_name::SoftwareByManufacturer, "Label8");
    state.counters["manufacturers"] = double(found);
    if (found != kManufacturers) state.SkipWithError("not every manufacturer was collected");
}
BENCHMARK(BM_SoftwareByManufacturer)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_SoftwareByDevice(benchmark::State& state) {
    const long long devices = run(state, software::form_name::SoftwareByDevice, "Label8");
    state.counters["devices"] = double(devices);
    if (devices == 0) state.SkipWithError("no device was collected");
}
BENCHMARK(BM_SoftwareByDevice)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_SoftwareCurrentValueAll(benchmark::State& state) {
    const long long computed = run(state, software::form_name::SoftwareValueAll, "Label7");
    state.counters["computed"] = double(computed);
    if (computed != kSoftware) state.SkipWithError("not every software was computed");
}
BENCHMARK(BM_SoftwareCurrentValueAll)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
