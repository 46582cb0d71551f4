// Start-up of the program: from the start of the process to its main window shown (first painted), as
// the user waits for it. Each iteration starts the built program on a data folder with
// KELVARO_EXIT_AFTER_SHOW set: the program answers its own message boxes, prints the steady-clock time
// of its first paint and ends. The time is that moment minus the moment before the process was started
// (the steady clock is the same for both processes); the program's exit is not counted.
//
// Data folders, generated once and kept between runs (KELVARO_BENCH_DATA names their parent, else the
// system's temporary folder): "large" with 100,000 devices and software, 20,000 elements and 1,000,000
// warehouse movements, "fresh" with the shipped data set only. In this process: the data module alone,
// what 300 stand-in forms cost to create, and what each of the program's forms costs the first time it
// is opened (forms are made on their first use).
#include "tools/kelvaro-gendata/gendata.h"

#include "bench/quiet_services.h"
#include "program/subsystems.h"
#include "shell/main_window.h"
#include "shell/startup.h"
#include "store/data_folder.h"
#include "store/data_module.h"
#include "ui/form_host.h"

#include <QApplication>
#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

fs::path dataParent() {
    const char* env = std::getenv("KELVARO_BENCH_DATA");
    return env && *env ? fs::path(env) : fs::temp_directory_path() / "kelvaro-startup-bench";
}

// A folder made by `make` unless a whole one is there already (a marker is written last).
template <class Make> fs::path keptFolder(const char* name, Make make) {
    const fs::path folder = dataParent() / name;
    const fs::path marker = dataParent() / (std::string(name) + ".complete");
    if (!fs::exists(marker)) {
        fs::remove_all(folder);
        fs::create_directories(dataParent());
        std::fprintf(stderr, "startup_bench: writing the %s data folder %s ...\n", name, folder.c_str());
        make(folder);
        std::ofstream(marker) << "complete\n";
    }
    return folder;
}

long long steadyNow() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

struct Start {
    long long nanoseconds; // from the process start to the first paint
    int forms;             // forms the program created
};

// Starts the program on `folder` once.
Start startUp(const fs::path& folder) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string_view v(*e);
        if (!v.starts_with("KELVARO_DATA=") && !v.starts_with("QT_QPA_PLATFORM=")) env.emplace_back(v);
    }
    env.push_back("KELVARO_DATA=" + folder.string());
    env.push_back("KELVARO_EXIT_AFTER_SHOW=1");
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    env.push_back(std::string("QT_QPA_PLATFORM=") + (platform && *platform ? platform : "offscreen"));
    std::vector<char*> envp;
    for (std::string& s : env)
        envp.push_back(s.data());
    envp.push_back(nullptr);

    int out[2];
    if (pipe(out) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    char program[] = KELVARO_EXE;
    char* argv[] = {program, nullptr};

    const long long started = steadyNow();
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, program, &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (rc != 0) {
        close(out[0]);
        throw std::runtime_error(std::string("cannot start ") + program);
    }
    std::string text;
    char buf[256];
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;)
        text.append(buf, static_cast<std::size_t>(n));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    const auto at = text.find("shown ");
    if (at == std::string::npos || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("the program did not report its main window: " + text);
    Start result{std::stoll(text.substr(at + 6)) - started, 0};
    const auto forms = text.find(" forms ", at);
    if (forms != std::string::npos) result.forms = std::stoi(text.substr(forms + 7));
    return result;
}

void run(benchmark::State& state, const fs::path& folder) {
    int forms = 0;
    try {
        forms = startUp(folder).forms; // warms the file cache: the user's second start, not the disk
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    state.counters["forms"] = forms;
    for (auto _ : state) {
        try {
            state.SetIterationTime(static_cast<double>(startUp(folder).nanoseconds) / 1e9);
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            break;
        }
    }
}

void BM_StartupLarge(benchmark::State& state) {
    static const fs::path folder =
        keptFolder("large", [](const fs::path& f) { gendata::generateDataFolder(f, gendata::Sizes{}); });
    run(state, folder);
}
BENCHMARK(BM_StartupLarge)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// The data module alone: all 46 tables of the large folder opened, every tag built.
void BM_OpenDataModuleLarge(benchmark::State& state) {
    static const fs::path folder =
        keptFolder("large", [](const fs::path& f) { gendata::generateDataFolder(f, gendata::Sizes{}); });
    { store::TDataModule2 warm(folder); } // file cache
    for (auto _ : state) {
        store::TDataModule2 dm(folder);
        benchmark::DoNotOptimize(dm.tbl_Rakt_mozg.rawRecordCount());
    }
}
BENCHMARK(BM_OpenDataModuleLarge)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_StartupFresh(benchmark::State& state) {
    static const fs::path folder =
        keptFolder("fresh", [](const fs::path& f) { store::createShippedDataSet(f); });
    run(state, folder);
}
BENCHMARK(BM_StartupFresh)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// What the forms still to come will add: 300 stand-in dialogs of 28 widgets (12 labels, 12 edits, 4
// buttons) created into the main window's form host, in this process.
void BM_CreateStandInForms(benchmark::State& state) {
    static int argc = 1;
    static char name[] = "startup_bench";
    static char* argv[] = {name, nullptr};
    if (!qApp) {
        if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
        new QApplication(argc, argv); // for the whole run
    }
    for (auto _ : state) {
        auto window = std::make_unique<shell::TForm1>();
        const auto started = std::chrono::steady_clock::now();
        for (int f = 0; f < 300; ++f) {
            auto form = std::make_unique<QDialog>();
            auto* grid = new QGridLayout(form.get());
            for (int row = 0; row < 12; ++row) {
                auto* label = new QLabel(QStringLiteral("Megnevezés %1:").arg(row), form.get());
                auto* edit = new QLineEdit(form.get());
                label->setBuddy(edit);
                grid->addWidget(label, row, 0);
                grid->addWidget(edit, row, 1);
            }
            for (int b = 0; b < 4; ++b)
                grid->addWidget(new QPushButton(QStringLiteral("Tárol"), form.get()), 12, b);
            window->forms().add(QStringLiteral("Form%1").arg(1000 + f), std::move(form));
        }
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    }
}
BENCHMARK(BM_CreateStandInForms)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// Forms are made on their first use: what the first opening of each form adds, on the large folder.
// Every form of the program is made once, one after another; the counters give the median and the
// slowest form (its name in the label) and the time is all of them together.
void BM_FirstUseOfEveryFormLarge(benchmark::State& state) {
    static const fs::path folder =
        keptFolder("large", [](const fs::path& f) { gendata::generateDataFolder(f, gendata::Sizes{}); });
    bench::ensureApplication("startup_bench");
    static bench::QuietQtServices services;
    ui::setServices(&services);
    double slowest = 0, median = 0;
    QString slowestName;
    int forms = 0;
    for (auto _ : state) {
        shell::Program program(folder, program::subsystemFormFactories());
        ui::FormHost& host = program.mainWindow().forms();
        std::vector<double> each;
        double total = 0;
        for (const QString& name : host.names()) {
            const auto started = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(host.form(name));
            const double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
            each.push_back(seconds);
            total += seconds;
            if (seconds > slowest) {
                slowest = seconds;
                slowestName = name;
            }
        }
        std::sort(each.begin(), each.end());
        median = each.empty() ? 0 : each[each.size() / 2];
        forms = static_cast<int>(each.size());
        state.SetIterationTime(total);
    }
    ui::setServices(nullptr);
    state.counters["forms"] = forms;
    state.counters["median_ms"] = median * 1e3;
    state.counters["slowest_ms"] = slowest * 1e3;
    state.SetLabel("slowest: " + slowestName.toStdString());
}
BENCHMARK(BM_FirstUseOfEveryFormLarge)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
