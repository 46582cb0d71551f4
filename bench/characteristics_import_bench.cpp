// Reading a hardware report into the characteristics import's scratch table: generated reports of
// 10,000 and 100,000 lines of each kind, written into /tmp at the start of the run, read into
// `Tmp.dbf` of a data folder made from the shipped data set, with the table's three tags kept as in
// the program and writes synced as there. The table is emptied between iterations, untimed.
#include "devices/characteristics_import.h"
#include "devices/characteristics_report.h"

#include "dbase/database.h"
#include "dbase/table.h"
#include "store/data_folder.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

using devices::ReportKind;

namespace {

// Names and values in no order at all, so that every tag takes each key at a place of its own.
QByteArray scrambled(int i) {
    return QByteArray::number((std::uint32_t(i) * 2654435761u) % 1000003u);
}

QByteArray reportLine(ReportKind kind, int i) {
    const QByteArray name = "Jellemz\xF5 " + scrambled(i);
    const QByteArray value = "\xC9rt\xE9k " + scrambled(i + 7) + ", " + QByteArray::number(i);
    switch (kind) {
    case ReportKind::Aida64:
        return "Summary,Computer,Motherboard,," + name + "," + value + "\r\n";
    case ReportKind::WinAudit:
        return "Hardware,Device,\"Group, " + QByteArray::number(i % 40) + "\",\"" + name + "\",\"" + value +
               "\",x\r\n";
    case ReportKind::Hwinfo32:
        return "\"" + name + ":\",\"" + value + "\"\r\n";
    }
    return {};
}

struct Folder {
    Folder() : path(fs::temp_directory_path() / ("kelvaro-import-bench-" + std::to_string(getpid()))) {
        fs::remove_all(path);
        store::createShippedDataSet(path);
        for (ReportKind kind : {ReportKind::Aida64, ReportKind::WinAudit, ReportKind::Hwinfo32})
            for (int lines : {10000, 100000}) {
                QByteArray bytes;
                for (int i = 0; i < lines; ++i)
                    bytes += reportLine(kind, i);
                QFile f(report(kind, lines));
                if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) std::abort();
            }
    }
    ~Folder() { fs::remove_all(path); }
    QString report(ReportKind kind, int lines) const {
        return QString::fromStdString(
            (path / ("report-" + std::to_string(int(kind)) + "-" + std::to_string(lines) + ".csv")).string());
    }
    fs::path path;
};

Folder& folder() {
    static Folder f;
    return f;
}

void BM_ReadReport(benchmark::State& state) {
    const auto kind = ReportKind(state.range(0));
    const int lines = int(state.range(1));
    const QString report = folder().report(kind, lines);
    dbase::Database db(folder().path);
    dbase::Table scratch(db, "Tmp.dbf", {{"CARA", {"CARA"}}, {"CARB", {"CARB"}}, {"NUMA", {"NUMA"}}});
    scratch.open();
    scratch.setIndexName("");
    int appended = 0;
    for (auto _ : state) {
        appended = devices::appendReportFile(scratch, report, kind).value_or(-1);
        state.PauseTiming();
        scratch.emptyTable();
        state.ResumeTiming();
    }
    state.counters["entries"] = appended;
    state.SetLabel(devices::reportKindName(kind).toStdString());
    if (appended != lines) state.SkipWithError("not every line became an entry");
}
BENCHMARK(BM_ReadReport)
    ->ArgsProduct({{int(ReportKind::Aida64), int(ReportKind::WinAudit), int(ReportKind::Hwinfo32)}, {10000}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);
BENCHMARK(BM_ReadReport)
    ->ArgsProduct({{int(ReportKind::Aida64), int(ReportKind::WinAudit), int(ReportKind::Hwinfo32)}, {100000}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);

} // namespace
