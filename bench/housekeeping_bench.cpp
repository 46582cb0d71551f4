// Database care on a large data folder, as the housekeeping forms run it:
//   Undelete   100,000 marked records of the 1,000,000-row warehouse movement table brought back
//              (one unit of work: the walk, the journal, the writes, the syncs)
//   Purge      the same table packed with 100,000 marked records (PackTable: exclusive reopen, new
//              file written and synced, renamed in, reopened shared)
//   EnginePack the engine's pack alone on the same table, the yardstick of Purge
//   Reindex    the run over the 35 tables of the reindex list (each reopened exclusively and shared),
//              and ReindexMovements, the movement table's part of it
// The data folder ("large" under KELVARO_BENCH_DATA, else the system's temporary folder) is made once by
// the data generator with its default sizes (100,000 devices and software, 20,000 elements, 1,000,000
// movements) and kept between runs; the movement table's pristine copy is kept beside it.
#include "tools/kelvaro-gendata/gendata.h"

#include "dbase/database.h"
#include "dbase/table.h"
#include "housekeeping/table_care.h"
#include "housekeeping/table_lists.h"
#include "store/data_module.h"
#include "store/pack.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

namespace fs = std::filesystem;

namespace {

fs::path parent() {
    const char* env = std::getenv("KELVARO_BENCH_DATA");
    return (env && *env ? fs::path(env) : fs::temp_directory_path()) / "kelvaro-housekeeping-bench";
}

const fs::path& dataFolder() {
    static const fs::path folder = [] {
        const fs::path f = parent() / "large";
        const fs::path marker = parent() / "large.complete";
        if (!fs::exists(marker)) {
            fs::remove_all(f);
            fs::create_directories(parent());
            std::fprintf(stderr, "housekeeping_bench: writing the data folder %s ...\n", f.c_str());
            gendata::generateDataFolder(f);
            std::ofstream(marker) << "complete\n";
        }
        return f;
    }();
    return folder;
}

// The data module over the folder, writes not synced while the benchmark prepares its data.
store::TDataModule2& dataModule() {
    static const std::unique_ptr<store::TDataModule2> dm =
        std::make_unique<store::TDataModule2>(dataFolder());
    return *dm;
}

constexpr std::uint32_t kMarkEvery = 10;

// Marks every tenth movement (100,000 of 1,000,000) that is not marked yet.
void markMovements(store::TDataModule2& dm) {
    dbase::Database& db = dm.database();
    db.setSyncWrites(false);
    std::unique_ptr<dbase::Table> t = dbase::Table::cursorOf(dm.tbl_Rakt_mozg);
    t->setMasterSource(nullptr);
    t->setIndexName("");
    t->setShowDeleted(true);
    {
        dbase::UnitOfWork work(db);
        for (std::uint32_t r = kMarkEvery; r <= t->rawRecordCount(); r += kMarkEvery)
            if (t->gotoRecNo(r) && !t->isDeleted()) t->remove();
        work.commit();
    }
    db.setSyncWrites(true);
}

void Undelete(benchmark::State& state) {
    store::TDataModule2& dm = dataModule();
    std::uint32_t restored = 0;
    for (auto _ : state) {
        state.PauseTiming();
        markMovements(dm);
        state.ResumeTiming();
        restored = housekeeping::undeleteTable(dm.tbl_Rakt_mozg);
    }
    state.counters["restored"] = restored;
    state.counters["rows"] = dm.tbl_Rakt_mozg.rawRecordCount();
}
BENCHMARK(Undelete)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The movement table with its 100,000 marks, copied aside once, is put back before every pack.
class MarkedCopy {
public:
    explicit MarkedCopy(store::TDataModule2& dm)
        : t_(dm.tbl_Rakt_mozg), file_(dm.database().resolve(t_.fileName())),
          copy_(parent() / "Rakt_mozg.marked") {
        markMovements(dm);
        t_.close();
        fs::copy_file(file_, copy_, fs::copy_options::overwrite_existing);
        t_.open();
    }
    void putBack() {
        t_.close();
        fs::copy_file(copy_, file_, fs::copy_options::overwrite_existing);
        t_.open();
    }
    // The folder is left with every movement live for the next run.
    ~MarkedCopy() {
        putBack();
        housekeeping::undeleteTable(t_);
    }

private:
    dbase::Table& t_;
    fs::path file_, copy_;
};

void Purge(benchmark::State& state) {
    store::TDataModule2& dm = dataModule();
    dbase::Table& t = dm.tbl_Rakt_mozg;
    MarkedCopy marked(dm);
    std::uint32_t removed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        marked.putBack();
        const std::uint32_t before = t.rawRecordCount();
        state.ResumeTiming();
        if (!store::PackTable(t, QStringLiteral("Törlés véglegesítés:")))
            state.SkipWithError("the pack was refused");
        removed = before - t.rawRecordCount();
    }
    state.counters["removed"] = removed;
}
BENCHMARK(Purge)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The yardstick of the purge: the engine's pack alone on the table as it stands open (shared; the
// engine turns its lock exclusive for the pack), without the purge's exclusive reopen and shared reopen.
void EnginePack(benchmark::State& state) {
    store::TDataModule2& dm = dataModule();
    MarkedCopy marked(dm);
    for (auto _ : state) {
        state.PauseTiming();
        marked.putBack();
        state.ResumeTiming();
        dm.tbl_Rakt_mozg.pack();
    }
}
BENCHMARK(EnginePack)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The reindex of the movement table alone: its exclusive reopen and shared reopen.
void ReindexMovements(benchmark::State& state) {
    store::TDataModule2& dm = dataModule();
    for (auto _ : state)
        if (housekeeping::reindexTable(dm.tbl_Rakt_mozg)) state.SkipWithError("refused");
}
BENCHMARK(ReindexMovements)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void Reindex(benchmark::State& state) {
    store::TDataModule2& dm = dataModule();
    int errors = 0;
    for (auto _ : state)
        for (const housekeeping::ReindexRow& row : housekeeping::reindexRows())
            if (housekeeping::reindexTable(*dm.table(row.table))) ++errors;
    if (errors) state.SkipWithError("a table could not be reindexed");
}
BENCHMARK(Reindex)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
