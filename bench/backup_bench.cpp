// Backup and restore of a large data folder against the common command-line tools on the same files:
//   Backup/Plain, Backup/Aes256   the program's checked backup (write, read back whole, rename over)
//   Zip9                          `zip -9 -q -j` of the same files
//   Restore                       the program's staged restore of the plain backup
//   Unzip                         `unzip -q -o` of the same archive into a folder
// The data folder ("backup" under KELVARO_BENCH_DATA, else the system's temporary folder) is made once
// by the data generator with 60,000 devices and software, 10,000 elements and 200,000 movements (about
// 113 MB) and kept between runs. bench/backup_bench.sh prints the times and ratios.
#include "tools/kelvaro-gendata/gendata.h"

#include "dbase/database.h"
#include "housekeeping/archive.h"
#include "housekeeping/backup_set.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

fs::path parent() {
    const char* env = std::getenv("KELVARO_BENCH_DATA");
    return (env && *env ? fs::path(env) : fs::temp_directory_path()) / "kelvaro-backup-bench";
}

const fs::path& dataFolder() {
    static const fs::path folder = [] {
        const fs::path f = parent() / "data";
        const fs::path marker = parent() / "data.complete";
        if (!fs::exists(marker)) {
            fs::remove_all(f);
            fs::create_directories(parent());
            std::fprintf(stderr, "backup_bench: writing the data folder %s ...\n", f.c_str());
            gendata::generateDataFolder(f, {60000, 60000, 10000, 200000});
            std::ofstream(marker) << "complete\n";
        }
        return f;
    }();
    return folder;
}

std::vector<housekeeping::ArchiveEntry> files() {
    dbase::Database db(dataFolder());
    return housekeeping::backupFiles(db);
}

void runTool(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        throw std::runtime_error("cannot start " + args[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error(args[0] + " failed");
}

void Backup(benchmark::State& state, const char* password) {
    const auto entries = files();
    std::uint64_t bytes = 0;
    for (const auto& e : entries)
        bytes += fs::file_size(e.path);
    const fs::path target = parent() / "bench.zip";
    for (auto _ : state)
        housekeeping::writeArchive(target, entries, password);
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
    state.counters["archive_MB"] = static_cast<double>(fs::file_size(target)) / 1e6;
}
BENCHMARK_CAPTURE(Backup, Plain, "")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK_CAPTURE(Backup, Aes256, "jelszo")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void Zip9(benchmark::State& state) {
    std::vector<std::string> args = {"zip", "-9", "-q", "-j", (parent() / "tool.zip").string()};
    for (const auto& e : files())
        args.push_back(e.path.string());
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove(parent() / "tool.zip");
        state.ResumeTiming();
        runTool(args);
    }
}
BENCHMARK(Zip9)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The plain archive of the set, and a copy of the data folder to restore into.
const fs::path& restoreArchive() {
    static const fs::path archive = [] {
        const fs::path a = parent() / "restore.zip";
        housekeeping::writeArchive(a, files(), "");
        const fs::path copy = parent() / "restore";
        fs::remove_all(copy);
        fs::copy(dataFolder(), copy, fs::copy_options::recursive);
        return a;
    }();
    return archive;
}

void Restore(benchmark::State& state) {
    const fs::path& archive = restoreArchive();
    dbase::Database db(parent() / "restore");
    const auto tables = housekeeping::restoreTables();
    for (auto _ : state) {
        const auto r = housekeeping::restoreArchive(db, archive, tables, "");
        if (r.status != housekeeping::RestoreStatus::Restored) state.SkipWithError(r.detail.c_str());
    }
}
BENCHMARK(Restore)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void Unzip(benchmark::State& state) {
    const fs::path& archive = restoreArchive();
    const fs::path out = parent() / "unzipped";
    fs::create_directories(out);
    for (auto _ : state)
        runTool({"unzip", "-q", "-o", archive.string(), "-d", out.string()});
}
BENCHMARK(Unzip)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
