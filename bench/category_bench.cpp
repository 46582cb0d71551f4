// The category statistics on a million rows: one "Elkészít" run of a definition form as the user
// presses it (the scratch table emptied and packed, one query per pair, the rows written, the result
// form shown and its total added up; for the repair chain the count on show), for a date chain, a
// price chain whose field holds about 600,000 different values, an invoice amount chain and the
// repair-date chain, each with five pairs, and the price chain's widest single pair. Each is timed
// twice: warm (the file read and its fields decoded by earlier runs) and as the first run after the
// register's file is opened (its records not read yet: every table on the file closed and opened
// again before each timed run; the operating system's file cache stays warm). Beside them the
// grouped statement of the widest price pair on its own, once with a row per group and once as the
// totals the forms ask for.
//
// The data is the shared million-row folder (bench/million_folder.h), generated at run time.
#include "bench/million_folder.h"
#include "bench/quiet_services.h"

#include "dbase/signals.h"
#include "statistics/category_definition_form.h"
#include "statistics/category_distribution_form.h"
#include "statistics/category_members.h"
#include "statistics/category_names.h"
#include "store/data_module.h"
#include "ui/form_host.h"
#include "ui/services.h"

#include "dbase/query.h"
#include "dbase/table.h"
#include "dbase/file_view.h"

#include <QApplication>
#include <QLineEdit>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace names = statistics::names;

store::TDataModule2& dataModule() {
    static std::unique_ptr<store::TDataModule2> dm = [] {
        static bench::QuietServices services(ui::Button::Ok, QDateTime(QDate(2024, 12, 31), QTime(12, 0)));
        ui::setServices(&services);
        return std::make_unique<store::TDataModule2>(bench::millionFolder());
    }();
    return *dm;
}

// Every category form, in a host that shows forms without blocking.
ui::FormHost& host() {
    static ui::FormHost* h = [] {
        dataModule();
        auto* created = new ui::FormHost;
        created->setBlocking(false);
        statistics::createCategoryForms(*created);
        return created;
    }();
    return *h;
}

struct Chain {
    const char* label;
    const char* form;
    const char* result;
    const char* file;                // the register's file
    std::vector<const char*> bounds; // lower 1, upper 1, ...
};

const std::vector<Chain>& chains() {
    static const std::vector<Chain> c = {
        {"device purchase date, five years",
         names::DevicePurchaseDateRanges,
         names::DevicePurchaseDateResult,
         "Hardver.dbf",
         {"2010.01.01", "2010.12.31", "2012.01.01", "2012.12.31", "2014.01.01", "2014.12.31", "2016.01.01",
          "2016.12.31", "2018.01.01", "2018.12.31"}},
        {"device price, five ranges",
         names::DevicePriceRanges,
         names::DevicePriceResult,
         "Hardver.dbf",
         {"0", "199999", "200000", "399999", "400000", "599999", "600000", "799999", "800000", "999999999"}},
        {"device price, widest range",
         names::DevicePriceRanges,
         names::DevicePriceResult,
         "Hardver.dbf",
         {"0", "999999999"}},
        {"invoice net amount, five ranges",
         names::InvoiceNetRanges,
         names::InvoiceNetResult,
         "Szamla.DBF",
         {"0", "999999", "1000000", "1999999", "2000000", "2999999", "3000000", "3999999", "4000000",
          "999999999"}},
        {"repair date, five years",
         names::RepairDateRanges,
         names::RepairDateResult,
         "Jav_karb.dbf",
         {"2010.01.01", "2010.12.31", "2012.01.01", "2012.12.31", "2014.01.01", "2014.12.31", "2016.01.01",
          "2016.12.31", "2018.01.01", "2018.12.31"}},
    };
    return c;
}

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// Closes every table of the data module on this file and opens them again (each with its index):
// the file is opened anew, none of its records read yet, as after the program starts.
void reopenFile(const char* file) {
    std::vector<dbase::Table*> closed;
    for (dbase::Table* t : dataModule().tables())
        if (t->active() && lower(t->fileName()) == lower(file)) {
            t->close();
            closed.push_back(t);
        }
    for (dbase::Table* t : closed)
        t->open();
}

// Blocks of the file's records in the engine's cache now.
double cachedBlocks(const char* file) {
    for (dbase::Table* t : dataModule().tables())
        if (t->active() && lower(t->fileName()) == lower(file)) return double(t->fileView().cachedBlocks());
    return 0;
}

// One run as the user makes it: `first` times the first run after the file opens, else warm runs.
void runChain(benchmark::State& state, bool first) {
    const Chain& chain = chains()[std::size_t(state.range(0))];
    state.SetLabel(std::string(chain.label) + (first ? ", first run after the file opens" : ""));
    ui::FormHost& h = host();
    auto* form = h.form<statistics::CategoryDefinitionForm>(QString::fromLatin1(chain.form));
    auto* result = h.form<statistics::CategoryDistributionForm>(QString::fromLatin1(chain.result));
    h.show(*form);
    for (std::size_t i = 0; i < chain.bounds.size(); ++i)
        form->findChild<QLineEdit*>(QStringLiteral("MaskEdit%1").arg(i + 1))
            ->setText(QString::fromLatin1(chain.bounds[i]));
    for (auto _ : state) {
        if (first) {
            state.PauseTiming();
            reopenFile(chain.file);
            state.counters["cached blocks before"] = cachedBlocks(chain.file);
            state.ResumeTiming();
        }
        form->BitBtn2Click();
        state.PauseTiming();
        if (!result->isVisible()) state.SkipWithError("the result form did not open");
        result->hide();
        state.ResumeTiming();
    }
    form->hide();
}

void CategoryRun(benchmark::State& state) {
    runChain(state, false);
}

void CategoryFirstRun(benchmark::State& state) {
    runChain(state, true);
}

// The widest price pair's statement: a row per group, or their totals.
void GroupedPriceQuery(benchmark::State& state) {
    const bool totals = state.range(0) != 0;
    state.SetLabel(totals ? "totals" : "a row per group");
    const statistics::CategoryDefinitionFormDef* def = nullptr;
    for (const auto& d : statistics::categoryDefinitionMembers())
        if (std::string(d.form) == names::DevicePriceRanges) def = &d;
    dbase::Query query(dataModule().database());
    query.setSql(statistics::categorySql(*def));
    query.setParam("Kezd", "0");
    query.setParam("Zar", "999999999");
    if (totals) query.setRows(dbase::Query::Rows::Totals);
    std::size_t rows = 0;
    for (auto _ : state) {
        query.open();
        rows = query.result().recordCount();
    }
    state.counters["rows"] = double(rows);
}

} // namespace

BENCHMARK(CategoryRun)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);
// A handful of first runs each (a reopen costs far more than the run), every one reported: run on its
// own (--benchmark_filter=CategoryFirstRun/0) the first is also the first in the process.
BENCHMARK(CategoryFirstRun)->DenseRange(0, 4)->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond);
BENCHMARK(GroupedPriceQuery)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    dbase::installSignalHandlers();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    host(); // the data folder generated or opened before anything is timed
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
