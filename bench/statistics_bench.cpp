// The statistics on a million rows: every value and invoice distribution (the grouped query, its
// filter and the totals its form keeps), every repair distribution's collection, one element's
// chart of 10,000 movements (filter, count and the chart's points drawn), the data-file
// information (every table counted, every file sized) and each summary's collection.
//
// The data folder is the shared million-row folder (bench/million_folder.h).
#include "bench/million_folder.h"
#include "bench/quiet_services.h"

#include "dbase/signals.h"
#include "statistics/data_files.h"
#include "statistics/distribution_form.h"
#include "statistics/distribution_members.h"
#include "statistics/repair_distribution_form.h"
#include "statistics/repair_distribution_members.h"
#include "statistics/stock_chart_form.h"
#include "statistics/stock_chart_members.h"
#include "statistics/summary_figures.h"
#include "statistics/summary_members.h"
#include "store/data_module.h"
#include "ui/chart_view.h"
#include "ui/services.h"

#include "dbase/query.h"
#include "dbase/table.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

namespace {

// The folder is opened on the first call and the same module then serves every benchmark. The
// services object is finished before the module is built, so it is installed for the module's
// constructor and, as statics are destroyed in reverse order, outlives the module.
store::TDataModule2& dataModule() {
    static std::unique_ptr<store::TDataModule2> dm = [] {
        static bench::QuietServices services(ui::Button::Ok, QDateTime(QDate(2024, 12, 31), QTime(12, 0)));
        ui::setServices(&services);
        return std::make_unique<store::TDataModule2>(bench::millionFolder());
    }();
    return *dm;
}

void Distribution(benchmark::State& state) {
    // The benchmark's argument picks the form definition, and the label puts that form's name
    // beside the timing.
    const statistics::DistributionFormDef& def =
        statistics::distributionMembers()[std::size_t(state.range(0))];
    state.SetLabel(def.form);
    dbase::Query query(dataModule().database());
    // The SQL text is built outside the loop, so the timing starts with the opening of the query.
    query.setSql(statistics::distributionSql(def));
    for (auto _ : state) {
        query.open();
        dbase::Table& r = query.result();
        // A count column X gives the filter "[X] > 0", which leaves the groups with nothing
        // counted out of the totals.
        std::string filter = "[";
        filter += statistics::countColumn(def);
        filter += "] > 0";
        r.setFilter(filter);
        r.setFiltered(true);
        // Nothing reads the totals; without DoNotOptimize the compiler would be free to drop work
        // whose result is unused.
        benchmark::DoNotOptimize(statistics::distributionTotals(r, def));
    }
}

void RepairDistribution(benchmark::State& state) {
    const statistics::RepairDistributionDef& def =
        statistics::repairDistributionMembers()[std::size_t(state.range(0))];
    state.SetLabel(def.form);
    for (auto _ : state)
        benchmark::DoNotOptimize(statistics::tallyRepairs(def, dataModule().tbl_Jav_karb));
}

void Summary(benchmark::State& state) {
    const statistics::SummaryDef& def = statistics::summaryMembers()[std::size_t(state.range(0))];
    state.SetLabel(def.form);
    for (auto _ : state)
        statistics::collectSummary(def, dataModule(), [](const char*, const QString& text) {
            // The callback ignores the figure's name and only touches its text, so no form or
            // label takes part in the timing.
            benchmark::DoNotOptimize(text.size());
        });
}

void DataFiles(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(statistics::dataFileTotals(dataModule()));
}

// One element's 10,000 movements from 2000 to 2024 on each chart: "Beállít" as the user presses it.
void StockChart(benchmark::State& state) {
    const statistics::StockChartDef& def = statistics::stockChartMembers()[std::size_t(state.range(0))];
    state.SetLabel(def.form);
    // One form serves all iterations: building it, showing it and choosing the element stay
    // outside the timing.
    statistics::StockChartForm form(def);
    form.show();
    auto* combo = form.findChild<QComboBox*>(QStringLiteral("DBLookupComboBox2"));
    auto* from = form.findChild<QDateEdit*>(QStringLiteral("DateTimePicker1"));
    // findText gives -1 where no item has this text, and setCurrentIndex(-1) clears the selection,
    // so the name must exist in the generated data.
    combo->setCurrentIndex(combo->findText(QStringLiteral("Elem 000050")));
    from->setDate(QDate(2000, 1, 1));
    std::size_t points = 0;
    for (auto _ : state) {
        form.BitBtn2Click();
        // Showing and repainting are queued by Qt; handling the events here puts the drawing
        // inside the measured time.
        QApplication::processEvents();
        auto* chart = form.findChild<ui::ChartView*>(QStringLiteral("Chart1"));
        // The second series is asked for only where the chart has one. Series of 400 and 250
        // points count as 650, and the last iteration's count is the one reported.
        points = chart->points(0).size() + (chart->seriesCount() > 1 ? chart->points(1).size() : 0);
    }
    state.counters["points"] = double(points);
    form.reject();
}

} // namespace

// DenseRange includes both ends, so 0 to 29 makes 30 runs. Each number is an index into the
// benchmark's member list, so the upper bound must stay below that list's length.
BENCHMARK(Distribution)->DenseRange(0, 29)->Unit(benchmark::kMillisecond);
BENCHMARK(RepairDistribution)->DenseRange(0, 8)->Unit(benchmark::kMillisecond);
BENCHMARK(StockChart)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(DataFiles)->Unit(benchmark::kMillisecond);
BENCHMARK(Summary)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    dbase::installSignalHandlers();
    // Qt reads this variable while QApplication is constructed, so it must be set first; the
    // offscreen platform needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    dataModule(); // generated or opened before anything is timed
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
