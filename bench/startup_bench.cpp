// Start-up of the program: from the start of the process to its main window shown (first painted), as
// the user waits for it. Each iteration starts the built program on a data folder with
// KELVARO_EXIT_AFTER_SHOW set: the program answers its own message boxes, prints the steady-clock time
// of its first paint and ends. The time is that moment minus the moment before the process was started
// (the steady clock is the same for both processes); the program's exit is not counted.
//
// Data folders, generated once and kept between runs (KELVARO_BENCH_DATA names their parent, else the
// system's temporary folder): "large" with 100,000 devices and software, 20,000 elements and 1,000,000
// warehouse movements, "fresh" with the shipped data set only. The paired benchmarks start the program
// on both in turn and give the large folder's start as a ratio of the fresh folder's, with the bytes
// the engine read of the data folder and the peak memory; the cold one empties the page cache first. In this process: the data module alone,
// what 300 stand-in forms cost to create, and what each of the program's forms costs the first time it
// is opened (forms are made on their first use).
#include "tools/kelvaro-gendata/gendata.h"

#include "bench/quiet_services.h"
#include "dbase/file_reads.h"
#include "dbase/table.h"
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
#include <memory>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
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

fs::path largeFolder() {
    static const fs::path folder =
        keptFolder("large", [](const fs::path& f) { gendata::generateDataFolder(f, gendata::Sizes{}); });
    return folder;
}

fs::path freshFolder() {
    static const fs::path folder =
        keptFolder("fresh", [](const fs::path& f) { store::createShippedDataSet(f); });
    return folder;
}

long long steadyNow() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

struct Start {
    long long nanoseconds;   // from the process start to the first paint
    int forms;               // forms the program created
    unsigned long long read; // bytes the engine read of the data folder by then
    long peakKiB;            // the process's peak resident memory, to its exit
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
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    const auto at = text.find("shown ");
    if (at == std::string::npos || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("the program did not report its main window: " + text);
    Start result{std::stoll(text.substr(at + 6)) - started, 0, 0, usage.ru_maxrss};
    const auto forms = text.find(" forms ", at);
    if (forms != std::string::npos) result.forms = std::stoi(text.substr(forms + 7));
    const auto read = text.find(" read ", at);
    if (read != std::string::npos) result.read = std::stoull(text.substr(read + 6));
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
    run(state, largeFolder());
}
BENCHMARK(BM_StartupLarge)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// The data module alone: all 46 tables of the large folder opened (their headers: each cursor's tag
// and first record are taken when first asked for).
void BM_OpenDataModuleLarge(benchmark::State& state) {
    const fs::path folder = largeFolder();
    { store::TDataModule2 warm(folder); } // file cache
    for (auto _ : state) {
        store::TDataModule2 dm(folder);
        benchmark::DoNotOptimize(dm.tbl_Rakt_mozg.rawRecordCount());
    }
}
BENCHMARK(BM_OpenDataModuleLarge)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_StartupFresh(benchmark::State& state) {
    run(state, freshFolder());
}
BENCHMARK(BM_StartupFresh)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// The large tables' orders used once in a session, so that their tags are kept in the folder as a
// user's folder keeps them (the generator uses no order). In a child process: a started program's
// peak memory, as the system counts it, is never less than this process's size when it was started.
void keepLargeTags(const fs::path& folder) {
    const pid_t child = fork();
    if (child == 0) {
        store::TDataModule2 dm(folder);
        for (dbase::Table* t : {&dm.tbl_Rakt_mozg, &dm.tbl_Hardver, &dm.tbl_Szoftver}) {
            t->setMasterSource(nullptr);
            t->last();
        }
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
}

// Empties the page cache (as root; false where the system refuses), so that the next start reads
// the disk.
bool dropPageCache() {
    ::sync();
    std::ofstream drop("/proc/sys/vm/drop_caches");
    drop << "3\n";
    drop.flush();
    return static_cast<bool>(drop);
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// The large folder's start against the fresh folder's, in pairs run one after the other (the order
// turns each pair, so neither side always follows the other): the time is the large folder's, the
// counters the median of the pairs' ratios, what the large folder's start read of its data folder
// and its peak memory. `cold`: the page cache emptied before every start.
void runPaired(benchmark::State& state, bool cold) {
    const fs::path large = largeFolder(), fresh = freshFolder();
    if (cold && !dropPageCache()) {
        state.SkipWithError("the page cache cannot be emptied here (needs root)");
        return;
    }
    std::vector<double> ratios, largeMs, freshMs;
    Start seen{};
    try {
        keepLargeTags(large);
        startUp(large);
        startUp(fresh);
        bool largeFirst = true;
        for (auto _ : state) {
            Start one[2];
            for (int i = 0; i < 2; ++i) {
                if (cold) dropPageCache();
                const bool isLarge = (i == 0) == largeFirst;
                one[isLarge ? 0 : 1] = startUp(isLarge ? large : fresh);
            }
            largeFirst = !largeFirst;
            seen = one[0];
            largeMs.push_back(one[0].nanoseconds / 1e6);
            freshMs.push_back(one[1].nanoseconds / 1e6);
            ratios.push_back(static_cast<double>(one[0].nanoseconds) / static_cast<double>(one[1].nanoseconds));
            state.SetIterationTime(one[0].nanoseconds / 1e9);
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    state.counters["ratio"] = median(ratios);
    state.counters["large_ms"] = median(largeMs);
    state.counters["fresh_ms"] = median(freshMs);
    state.counters["read_MB"] = static_cast<double>(seen.read) / 1e6;
    state.counters["peak_MiB"] = static_cast<double>(seen.peakKiB) / 1024.0;
}

void BM_StartupLargeOverFresh(benchmark::State& state) {
    runPaired(state, false);
}
BENCHMARK(BM_StartupLargeOverFresh)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

void BM_StartupLargeOverFreshCold(benchmark::State& state) {
    runPaired(state, true);
}
BENCHMARK(BM_StartupLargeOverFreshCold)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(9);

// What a start no longer pays: the first use of the million movements' order (the cursor's first
// record asked for) after the data module opened, its kept tag read and checked. The first
// iteration meets the tags as the folder has them (with the records' hash where they were saved
// right after a change: then it is checked once, and saved away as the table closes); the counters
// give its time and bytes read, and those of the last iteration.
void BM_FirstUseOfTheMovementsOrderLarge(benchmark::State& state) {
    const fs::path folder = largeFolder();
    double firstMs = -1, firstRead = 0, lastRead = 0;
    for (auto _ : state) {
        auto dm = std::make_unique<store::TDataModule2>(folder);
        const std::uint64_t before = dbase::file_reads::bytes();
        const auto started = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(dm->tbl_Rakt_mozg.recNo());
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        lastRead = static_cast<double>(dbase::file_reads::bytes() - before) / 1e6;
        if (firstMs < 0) {
            firstMs = seconds * 1e3;
            firstRead = lastRead;
        }
        state.SetIterationTime(seconds);
    }
    state.counters["first_ms"] = firstMs;
    state.counters["first_read_MB"] = firstRead;
    state.counters["read_MB"] = lastRead;
}
BENCHMARK(BM_FirstUseOfTheMovementsOrderLarge)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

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
    const fs::path folder = largeFolder();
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
