// Single saves outside a unit of work on the 100,000-row device table with its six tags: the edit
// and post of one record, and the append of one, each timed on its own so that the 50th and 95th
// percentiles can be reported (counters p50_us, p95_us). Argument 0: writes not synced (what the
// engine itself costs, the save's mark in the header included); 1: synced as in the program (an
// edit syncs once, an append twice: its record, then the header with the new count).
#include "bench/generate.h"

#include "dbase/database.h"
#include "dbase/table.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr std::uint32_t kDevices = 100000;

// The generated table, written once per run under /tmp and removed at exit; each benchmark works on
// a copy of its own.
class Devices {
public:
    static const fs::path& folder() {
        static Devices d;
        return d.path_;
    }

private:
    Devices() : path_(fs::temp_directory_path() / ("kelvaro-save-bench-" + std::to_string(::getpid()))) {
        fs::remove_all(path_);
        fs::create_directories(path_ / "base");
        dbase::Database db(path_ / "base");
        bench::generateDevices(db, kDevices);
    }
    ~Devices() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    fs::path path_;
};

fs::path freshCopy(const char* name) {
    const fs::path dir = Devices::folder() / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const auto& e : fs::directory_iterator(Devices::folder() / "base"))
        if (e.is_regular_file()) fs::copy_file(e.path(), dir / e.path().filename());
    return dir;
}

void report(benchmark::State& state, std::vector<double>& micros) {
    if (micros.empty()) return;
    std::sort(micros.begin(), micros.end());
    const auto at = [&](double q) {
        return micros[std::min(micros.size() - 1, std::size_t(q * micros.size()))];
    };
    state.counters["p50_us"] = at(0.50);
    state.counters["p95_us"] = at(0.95);
    state.counters["max_us"] = micros.back();
}

template <typename Save> void timeSaves(benchmark::State& state, const char* copy, Save save) {
    const fs::path dir = freshCopy(copy);
    {
        dbase::Database db(dir);
        db.setSyncWrites(state.range(0) != 0);
        dbase::Table t(db, bench::kDeviceFile, bench::deviceIndexes());
        t.open();
        std::mt19937 rng(5);
        std::vector<double> micros;
        std::uint32_t n = 0;
        for (auto _ : state) {
            const auto start = std::chrono::steady_clock::now();
            save(t, rng, n++);
            const std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
            micros.push_back(took.count());
            state.SetIterationTime(took.count() / 1e6);
        }
        report(state, micros);
    }
    fs::remove_all(dir);
}

void BM_SingleEditPost(benchmark::State& state) {
    timeSaves(state, "edit", [](dbase::Table& t, std::mt19937& rng, std::uint32_t n) {
        t.gotoRecNo(1 + rng() % kDevices);
        t.edit();
        t.setString("MEGNEV", "Monitor Dell P2419H " + std::to_string(n % 1000));
        t.setString("GYARTO", n % 2 ? "Dell" : "Lenovo");
        t.post();
    });
}
BENCHMARK(BM_SingleEditPost)->Arg(0)->Iterations(2000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SingleEditPost)->Arg(1)->Iterations(300)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_SingleAppend(benchmark::State& state) {
    timeSaves(state, "append", [](dbase::Table& t, std::mt19937& rng, std::uint32_t n) {
        t.insert();
        t.setInt("SORSZ", kDevices + 1 + n);
        t.setString("MEGNEV", "Nyomtató HP LaserJet " + std::to_string(rng() % 1000));
        t.setString("GYARTO", "HP");
        t.post();
    });
}
BENCHMARK(BM_SingleAppend)->Arg(0)->Iterations(2000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SingleAppend)->Arg(1)->Iterations(300)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
