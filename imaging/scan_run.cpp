/*
 * Keeps the window responsive during the blocking acquire(): a local event loop serves the
 * progress dialog while the worker scans, and the worker's last act is to queue the result to that
 * loop and end it.
 */
#include "imaging/scan_run.h"

#include "ui/services.h"

#include <QEventLoop>
#include <QProgressDialog>
#include <QPushButton>
#include <QThread>

#include <memory>

namespace imaging {

ui::ScanResult runScan(ui::Scanner& scanner, QWidget* parent) {
    QProgressDialog progress(parent);
    progress.setObjectName(QStringLiteral("ScanProgress"));
    progress.setWindowTitle(QStringLiteral("Beolvasás"));
    progress.setLabelText(QStringLiteral("Beolvasás folyamatban ..."));
    auto* cancel = new QPushButton(QStringLiteral("Mégse"), &progress);
    cancel->setObjectName(QStringLiteral("ScanCancel"));
    progress.setCancelButton(cancel);
    // An empty range shows a busy bar, as the length of a scan is not known.
    progress.setRange(0, 0);
    progress.setMinimumDuration(0);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.setWindowModality(Qt::ApplicationModal);

    QEventLoop loop;
    ui::ScanResult result;
    bool done = false;
    QObject::connect(&progress, &QProgressDialog::canceled, &progress, [&scanner, cancel] {
        cancel->setEnabled(false);
        scanner.cancel();
    });
    std::unique_ptr<QThread> worker(QThread::create([&scanner, &loop, &result, &done] {
        ui::ScanResult scanned = scanner.acquire();
        // result and done are written by the queued call on the loop's own thread, so they need no
        // lock.
        QMetaObject::invokeMethod(
            &loop,
            [&loop, &result, &done, scanned = std::move(scanned)] {
                result = scanned;
                done = true;
                loop.quit();
            },
            Qt::QueuedConnection);
    }));
    worker->start();
    progress.show();
    // If the result was already delivered, quit() has been spent and exec() would never return.
    if (!done) loop.exec();
    // The worker refers to locals of this function, so it must have finished before they go.
    worker->wait();
    return result;
}

void reportScanFailure(const ui::ScanResult& result) {
    const QString caption = QStringLiteral("Hiba történt:");
    switch (result.status) {
    case ui::ScanStatus::Good:
    case ui::ScanStatus::Cancelled:
        return;
    case ui::ScanStatus::TooLarge:
        ui::services().message(QStringLiteral("A beolvasott kép túl nagy !!!"), caption);
        return;
    case ui::ScanStatus::Failed:
        ui::services().message(result.error, caption);
        return;
    }
}

} // namespace imaging
