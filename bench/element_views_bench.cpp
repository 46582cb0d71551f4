// The warehouse movement view on the large data folder (20,000 elements, 1,000,000 movement items):
// with a date range on, the navigator moves to the next element and the view counts that element's
// items in the range, as the user sees it after each click. The folder is generated into the temporary
// folder at the first run and removed at the end.
#include "elements/form_names.h"
#include "elements/movement_views.h"

#include "bench/quiet_services.h"
#include "dbase/table.h"
#include "store/data_module.h"
#include "tools/kelvaro-gendata/gendata.h"
#include "ui/form_host.h"
#include "ui/navigator_bar.h"
#include "ui/services.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

struct Folder {
    Folder() : path(fs::temp_directory_path() / ("kelvaro-element-views-bench-" + std::to_string(getpid()))) {
        fs::remove_all(path);
        gendata::Sizes sizes;
        sizes.devices = 0;
        sizes.software = 0;
        gendata::generateDataFolder(path, sizes);
    }
    ~Folder() { fs::remove_all(path); }
    fs::path path;
};

void BM_MovementViewNextElementInDateRange(benchmark::State& state) {
    bench::ensureApplication("element_views_bench");
    static Folder folder;
    static bench::QuietServices services;
    ui::setServices(&services);
    store::TDataModule2 dm(folder.path);
    ui::FormHost host;
    host.setBlocking(false);
    elements::createMovementViews(host);
    auto* view = host.form<elements::MovementView>(QString::fromLatin1(elements::form_name::MovementView));
    host.show(*view);
    view->findChild<QCheckBox*>(QStringLiteral("CheckBox1"))->setChecked(true);
    view->CheckBox1Click();
    view->findChild<QLineEdit*>(QStringLiteral("MaskEdit1"))->setText(QStringLiteral("2000.01.15"));
    view->findChild<QLineEdit*>(QStringLiteral("MaskEdit2"))->setText(QStringLiteral("2000.02.10"));
    view->SpeedButton2Click();
    QLabel* count = view->findChild<QLabel*>(QStringLiteral("Label5"));
    long long shown = 0;
    for (auto _ : state) {
        if (dm.tbl_Hardver_elem.eof()) {
            state.PauseTiming();
            view->navigator()->run(ui::NavigatorBar::First);
            state.ResumeTiming();
        }
        view->navigator()->run(ui::NavigatorBar::Next);
        shown += count->text().toLongLong();
    }
    state.counters["items_in_range"] = benchmark::Counter(double(shown), benchmark::Counter::kAvgIterations);
    if (shown == 0) state.SkipWithError("the range showed no item");
    view->reject();
}
BENCHMARK(BM_MovementViewNextElementInDateRange)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->Iterations(2000);

} // namespace
