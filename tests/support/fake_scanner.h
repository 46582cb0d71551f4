// A recording stand-in for the scanner: a scripted device list and options, scripted scan results
// given in turn, and a record of every call (devices listed, opened and closed, options set, scans,
// cancels). acquire() runs on the scanning worker thread, so the record is guarded by a mutex.
#pragma once

#include "ui/scanner.h"

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace testsupport {

class FakeScanner : public ui::Scanner {
public:
    FakeScanner();

    // --- Script
    bool available = true; // listDevices answers
    std::vector<ui::ScannerDevice> devices;
    std::vector<ui::ScanOption> scriptedOptions;
    QString openError;                  // non-empty: open() fails with it
    std::deque<ui::ScanResult> results; // given in turn; a failure when none is left
    // Runs inside acquire() on the worker thread, before the result is given (a test may wait there
    // for a cancel).
    std::function<void()> duringScan;

    // --- Record
    int listings = 0;
    QStringList opened;
    int closes = 0;
    std::vector<std::pair<QString, QVariant>> setOptions;
    int scans = 0;
    std::atomic<int> cancels = 0; // read by a scan waiting for it

    // Back to two devices, the usual options, no results and an empty record.
    void reset();
    // The value last set for an option, or an invalid QVariant.
    QVariant lastSet(const QString& name) const;

    bool listDevices(std::vector<ui::ScannerDevice>& out) override;
    bool open(const QString& name, QString& error) override;
    void close() override;
    std::vector<ui::ScanOption> options() override;
    bool setOption(const QString& name, const QVariant& value, QString& error) override;
    ui::ScanResult acquire() override;
    void cancel() override;

private:
    mutable std::mutex mutex_;
};

// A picture of the given size whose pixels all differ, as a scan result.
ui::ScanResult goodScan(int width, int height);

} // namespace testsupport
