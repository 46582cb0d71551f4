// Benchmarks of the table engine over generated data: a device register of 100,000 rows with six
// tags and a warehouse movement table of 1,000,000 rows (every 10th soft-deleted). The tables are
// written once per run into a folder under /tmp, when a benchmark first needs them, and removed at
// exit. Writes are not synced in the benchmarks that write (the disk would be measured, not us).
#include "bench/generate.h"

#include "dbase/database.h"
#include "dbase/query.h"
#include "dbase/table.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr std::uint32_t kDevices = 100000;
constexpr std::uint32_t kMovements = 1000000;
constexpr std::uint32_t kDeleteEvery = 10;

// The folder of the generated tables; each table is written when first asked for.
class DataFolder {
public:
    static DataFolder& get() {
        static DataFolder d;
        return d;
    }
    const fs::path& devices() {
        if (!devices_) {
            dbase::Database db(path_);
            bench::generateDevices(db, kDevices);
            devices_ = true;
        }
        return path_;
    }
    const fs::path& movements() {
        if (!movements_) {
            dbase::Database db(path_);
            bench::generateMovements(db, kMovements, kDeleteEvery);
            movements_ = true;
        }
        return path_;
    }

private:
    DataFolder() : path_(fs::temp_directory_path() / ("kelvaro-bench-" + std::to_string(::getpid()))) {
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~DataFolder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    fs::path path_;
    bool devices_ = false, movements_ = false;
};

const fs::path& devicesFolder() {
    return DataFolder::get().devices();
}
const fs::path& movementsFolder() {
    return DataFolder::get().movements();
}

// Copies a table (data and memo file) into another folder, replacing what is there.
void copyTable(const fs::path& from, const fs::path& to, const std::string& fileName) {
    fs::create_directories(to);
    const fs::path dbf(fileName);
    for (const fs::path& name : {dbf, fs::path(dbf).replace_extension(".dbt")})
        if (fs::exists(from / name))
            fs::copy_file(from / name, to / name, fs::copy_options::overwrite_existing);
}

// Texts of one field at random records (record order), for key searches.
std::vector<std::string> sampleTexts(dbase::Table& t, const char* field, std::size_t n,
                                     std::size_t prefix = 0) {
    std::mt19937 rng(7);
    std::vector<std::string> out;
    const std::string index = t.indexName();
    t.setIndexName("");
    while (out.size() < n) {
        if (!t.gotoRecNo(1 + rng() % t.rawRecordCount())) continue;
        std::string s = t.asString(field);
        if (prefix && s.size() > prefix) s.resize(prefix);
        out.push_back(s);
    }
    t.setIndexName(index);
    return out;
}

// ---- Devices: 100,000 rows, six tags --------------------------------------------------------------

void BM_OpenDevicesSixTags(benchmark::State& state) {
    dbase::Database db(devicesFolder());
    for (auto _ : state) {
        dbase::Table t(db, bench::kDeviceFile, bench::deviceIndexes());
        t.open();
        benchmark::DoNotOptimize(t.recNo());
    }
    state.SetItemsProcessed(state.iterations() * kDevices);
}
BENCHMARK(BM_OpenDevicesSixTags)->Unit(benchmark::kMillisecond)->UseRealTime(); // tags build on threads

void BM_OpenDevicesNoTags(benchmark::State& state) {
    dbase::Database db(devicesFolder());
    for (auto _ : state) {
        dbase::Table t(db, bench::kDeviceFile);
        t.open();
        benchmark::DoNotOptimize(t.recNo());
    }
}
BENCHMARK(BM_OpenDevicesNoTags)->Unit(benchmark::kMillisecond);

void BM_FindKeyNumber(benchmark::State& state) {
    dbase::Database db(devicesFolder());
    dbase::Table t(db, bench::kDeviceFile, bench::deviceIndexes());
    t.open();
    t.setIndexName("SORSZ");
    std::mt19937 rng(11);
    std::vector<double> keys(4096);
    for (double& k : keys)
        k = 1 + rng() % kDevices;
    std::size_t i = 0;
    std::int64_t found = 0;
    for (auto _ : state)
        found += t.findKey(keys[i++ % keys.size()]);
    if (found != state.iterations()) state.SkipWithError("a serial number was not found");
}
BENCHMARK(BM_FindKeyNumber)->Unit(benchmark::kMicrosecond);

void BM_FindKeyText(benchmark::State& state) {
    dbase::Database db(devicesFolder());
    dbase::Table t(db, bench::kDeviceFile, bench::deviceIndexes());
    t.open();
    t.setIndexName("MEGNEV");
    const std::vector<std::string> names = sampleTexts(t, "MEGNEV", 4096);
    std::size_t i = 0;
    std::int64_t found = 0;
    for (auto _ : state)
        found += t.findKey(names[i++ % names.size()]);
    if (found != state.iterations()) state.SkipWithError("a name was not found");
}
BENCHMARK(BM_FindKeyText)->Unit(benchmark::kMicrosecond);

void BM_FindNearestText(benchmark::State& state) {
    dbase::Database db(devicesFolder());
    dbase::Table t(db, bench::kDeviceFile, bench::deviceIndexes());
    t.open();
    t.setIndexName("MEGNEV");
    // What a user types into a search box: the beginning of a name.
    const std::vector<std::string> prefixes = sampleTexts(t, "MEGNEV", 4096, 12);
    std::size_t i = 0;
    for (auto _ : state) {
        t.findNearest(prefixes[i++ % prefixes.size()]);
        benchmark::DoNotOptimize(t.recNo());
    }
}
BENCHMARK(BM_FindNearestText)->Unit(benchmark::kMicrosecond);

// Switching a filter on and reading the visible count, as a register's count label does.
void BM_FilteredCount(benchmark::State& state, const char* expression, bool noCase) {
    dbase::Database db(devicesFolder());
    dbase::Table t(db, bench::kDeviceFile, bench::deviceIndexes());
    t.open();
    t.setIndexName("SORSZ");
    t.setFilterCaseInsensitive(noCase);
    t.setFilter(expression);
    std::uint32_t n = 0;
    for (auto _ : state) {
        t.setFiltered(false);
        t.setFiltered(true);
        n = t.recordCount();
        benchmark::DoNotOptimize(n);
    }
    state.counters["visible"] = n;
    state.SetItemsProcessed(state.iterations() * kDevices);
}
BENCHMARK_CAPTURE(BM_FilteredCount, maker_and_date, "GYARTO='Dell' and BESZDAT>='2020.01.01'", false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FilteredCount, type_or_price, "ESZKTIP='Monitor' Or BAR>100000", false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FilteredCount, supplier_nocase, "SZALL='győri szerviz kft.'", true)
    ->Unit(benchmark::kMillisecond);

// The count again without a change: served from the cache.
void BM_VisibleCountCached(benchmark::State& state) {
    dbase::Database db(devicesFolder());
    dbase::Table t(db, bench::kDeviceFile, bench::deviceIndexes());
    t.open();
    t.setFilter("GYARTO='Dell'");
    t.setFiltered(true);
    for (auto _ : state)
        benchmark::DoNotOptimize(t.recordCount());
}
BENCHMARK(BM_VisibleCountCached);

// A full scan through the cursor, reading a text and a number of every record.
void BM_ScanDevices(benchmark::State& state) {
    dbase::Database db(devicesFolder());
    dbase::Table t(db, bench::kDeviceFile, bench::deviceIndexes());
    t.open();
    t.setIndexName("MEGNEV");
    for (auto _ : state) {
        std::size_t sum = 0;
        for (t.first(); !t.eof(); t.next())
            sum += t.asString("MEGNEV").size() + t.asInt("BAR");
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kDevices);
}
BENCHMARK(BM_ScanDevices)->Unit(benchmark::kMillisecond);

// Edit and post of one record while six tags are kept current (writes not synced).
void BM_EditPostSixTags(benchmark::State& state) {
    const fs::path dir = devicesFolder() / "edit";
    copyTable(devicesFolder(), dir, bench::kDeviceFile);
    {
        dbase::Database db(dir);
        db.setSyncWrites(false);
        dbase::Table t(db, bench::kDeviceFile, bench::deviceIndexes());
        t.open();
        std::mt19937 rng(5);
        std::uint32_t n = 0;
        for (auto _ : state) {
            t.gotoRecNo(1 + rng() % kDevices);
            t.edit();
            t.setString("MEGNEV", "Monitor Dell P2419H " + std::to_string(n++ % 1000));
            t.setString("GYARTO", n % 2 ? "Dell" : "Lenovo");
            t.post();
        }
    }
    fs::remove_all(dir);
}
BENCHMARK(BM_EditPostSixTags)->Unit(benchmark::kMicrosecond);

// The check a cursor makes for other processes' writes when nothing changed: the raw count makes
// it and nothing else.
void BM_ChangeCheckUnchanged(benchmark::State& state) {
    dbase::Database db(devicesFolder());
    dbase::Table t(db, bench::kDeviceFile, bench::deviceIndexes());
    t.open();
    for (auto _ : state)
        benchmark::DoNotOptimize(t.rawRecordCount());
}
BENCHMARK(BM_ChangeCheckUnchanged);

// One navigation step (next, then prior) on the MEGNEV tag, the change check included.
void BM_NavigationStep(benchmark::State& state) {
    dbase::Database db(devicesFolder());
    dbase::Table t(db, bench::kDeviceFile, bench::deviceIndexes());
    t.open();
    t.setIndexName("MEGNEV");
    t.first();
    t.moveBy(kDevices / 2);
    bool forward = true;
    for (auto _ : state) {
        if (forward)
            t.next();
        else
            t.prior();
        forward = !forward;
    }
}
BENCHMARK(BM_NavigationStep);

// Another process (here: a second open of the folder, which locks like one) edits a record; the
// cursor's next step brings its view of 100,000 records up to date.
void BM_CatchUpAfterAnotherWriter(benchmark::State& state) {
    const fs::path dir = devicesFolder() / "catchup";
    copyTable(devicesFolder(), dir, bench::kDeviceFile);
    {
        dbase::Database mine(dir), theirs(dir);
        theirs.setSyncWrites(false);
        dbase::Table t(mine, bench::kDeviceFile, bench::deviceIndexes());
        dbase::Table other(theirs, bench::kDeviceFile);
        t.open();
        other.open();
        std::mt19937 rng(9);
        std::uint32_t n = 0;
        for (auto _ : state) {
            state.PauseTiming();
            other.gotoRecNo(1 + rng() % kDevices);
            other.edit();
            other.setString("MEGNEV", "Monitor " + std::to_string(n++));
            other.post();
            state.ResumeTiming();
            t.next();
        }
    }
    fs::remove_all(dir);
}
BENCHMARK(BM_CatchUpAfterAnotherWriter)->Unit(benchmark::kMicrosecond);

// ---- Movements: 1,000,000 rows ----------------------------------------------------------------------

void BM_OpenMovements(benchmark::State& state) {
    dbase::Database db(movementsFolder());
    for (auto _ : state) {
        dbase::Table t(db, bench::kMovementFile, bench::movementIndexes());
        t.open();
        benchmark::DoNotOptimize(t.recNo());
    }
    state.SetItemsProcessed(state.iterations() * kMovements);
}
BENCHMARK(BM_OpenMovements)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ScanMovements(benchmark::State& state) {
    dbase::Database db(movementsFolder());
    dbase::Table t(db, bench::kMovementFile, bench::movementIndexes());
    t.open();
    for (auto _ : state) {
        double sum = 0;
        std::size_t len = 0;
        for (t.first(); !t.eof(); t.next()) {
            len += t.asString("MEGN").size();
            sum += t.asFloat("KESZL");
        }
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(len);
    }
    state.SetItemsProcessed(state.iterations() * kMovements);
}
BENCHMARK(BM_ScanMovements)->Unit(benchmark::kMillisecond);

// First use of an order on the million rows (a sort dialog's choice): the tag is built from the file.
// Each iteration opens the table afresh (not timed) with no tag kept from an earlier run.
void BM_FirstUseOfOrder(benchmark::State& state, const char* field) {
    const fs::path& folder = movementsFolder();
    const std::vector<dbase::IndexDef> tags = {{field, {field}}};
    for (auto _ : state) {
        state.PauseTiming();
        {
            dbase::Database db(folder);
            db.setKeepTags(false);
            dbase::Table t(db, bench::kMovementFile, tags);
            t.open();
            state.ResumeTiming();
            t.setIndexName(field);
            benchmark::DoNotOptimize(t.recNo());
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kMovements);
}
BENCHMARK_CAPTURE(BM_FirstUseOfOrder, text_MEGN, "MEGN")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_FirstUseOfOrder, date_DAT, "DAT")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_FirstUseOfOrder, number_BEVET, "BEVET")->Unit(benchmark::kMillisecond)->UseRealTime();

constexpr const char* kCountSumSql =
    "SELECT MEGN, COUNT(MEGN), SUM(BEVET), SUM(KIVET)\nFROM Rakt_mozg\nGROUP BY MEGN";

// Grouped query over the table held open (as the data module holds every table), or (holdOpen
// false) opening the file itself each time.
void BM_GroupedQuery(benchmark::State& state, const char* sql, bool holdOpen) {
    dbase::Database db(movementsFolder());
    dbase::Table open(db, bench::kMovementFile, bench::movementIndexes());
    if (holdOpen) open.open();
    dbase::Query q(db);
    q.setSql(sql);
    std::uint32_t groups = 0;
    for (auto _ : state) {
        q.open();
        groups = q.result().recordCount();
        q.close();
    }
    state.counters["groups"] = groups;
    state.SetItemsProcessed(state.iterations() * kMovements);
}
BENCHMARK_CAPTURE(BM_GroupedQuery, count_sum, kCountSumSql, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GroupedQuery, where_date,
                  "SELECT MEGN, COUNT(MEGN), SUM(KIVET)\nFROM Rakt_mozg\nWHERE DAT>='2020.01.01' and "
                  "STORNO<>'true'\nGROUP BY MEGN",
                  true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GroupedQuery, count_sum_reading_the_file, kCountSumSql, false)
    ->Unit(benchmark::kMillisecond);

// Pack of the movement table: 100,000 of its 1,000,000 records are deleted. Each round packs a fresh
// copy; the copy and the exclusive open are not timed.
void BM_PackMovements(benchmark::State& state) {
    const fs::path dir = movementsFolder() / "pack";
    for (auto _ : state) {
        state.PauseTiming();
        copyTable(movementsFolder(), dir, bench::kMovementFile);
        {
            dbase::Database db(dir);
            dbase::Table t(db, bench::kMovementFile);
            t.setExclusive(true);
            t.open();
            state.ResumeTiming();
            t.pack();
            state.PauseTiming();
            if (t.rawRecordCount() != kMovements - kMovements / kDeleteEvery)
                state.SkipWithError("pack left the wrong number of records");
        }
        state.ResumeTiming();
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
}
BENCHMARK(BM_PackMovements)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// ---- Bulk appends ------------------------------------------------------------------------------------

// Appends `rows` records in one unit of work into an empty table with three tags (as an import of
// characteristics or a scratch collection does), from a cursor that orders by one of them. The time
// per record stays flat as the count grows: the appended keys are placed in one merge when the tag
// is next read, not one by one into a sorted array.
void BM_BulkAppendInOneUnit(benchmark::State& state) {
    const auto rows = static_cast<std::uint32_t>(state.range(0));
    const fs::path dir = fs::temp_directory_path() / ("kelvaro-bench-bulk-" + std::to_string(::getpid()));
    const std::vector<dbase::IndexDef> tags = {
        {"SORSZ", {"SORSZ"}}, {"JELLEM", {"JELLEM", "ERTEK"}}, {"ERTEK", {"ERTEK"}}};
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(dir);
        fs::create_directories(dir);
        auto db = std::make_unique<dbase::Database>(dir);
        db->createTable("Jellemzo.dbf",
                        {{"SORSZ", 'N', 11, 0}, {"JELLEM", 'C', 30, 0}, {"ERTEK", 'C', 40, 0}});
        auto t = std::make_unique<dbase::Table>(*db, "Jellemzo.dbf", tags);
        t->setIndexName("JELLEM");
        t->open();
        std::mt19937 rng(11);
        state.ResumeTiming();
        {
            dbase::UnitOfWork unit(*db);
            for (std::uint32_t i = 0; i < rows; ++i) {
                t->insert();
                t->setInt("SORSZ", 1 + rng() % 100000);
                t->setString("JELLEM", "Jellemző " + std::to_string(rng() % 300));
                t->setString("ERTEK", std::to_string(rng() % 5000) + " GB");
                t->post();
            }
            unit.commit();
        }
        t->first(); // the first read of the order places every appended key
        benchmark::DoNotOptimize(t->recNo());
        state.PauseTiming();
        t.reset();
        db.reset();
        state.ResumeTiming();
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
    state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_BulkAppendInOneUnit)
    ->Arg(10000)
    ->Arg(40000)
    ->Arg(100000)
    ->Arg(200000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

} // namespace
