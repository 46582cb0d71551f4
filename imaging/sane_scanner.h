// The program's scanner: SANE. The service is started for a listing (and stopped again once the
// names are copied) and for the time a device is open. A scan reads every frame to its end before a
// picture is handed back, so a failed or cancelled scan never yields half a picture, and a scan
// larger than ui::kMaxScanPixels is refused before its pixel memory is taken (a hand scanner, whose
// height is not known in advance, is stopped when it reaches the limit).
//
// Pictures: grey and colour, single-pass and three-pass frames, depths 1 (1 is black in grey), 8
// and 16 (the high byte is kept).
#pragma once

#include "ui/scanner.h"

#include <atomic>

namespace imaging {

class SaneScanner : public ui::Scanner {
public:
    SaneScanner() = default;
    ~SaneScanner() override;
    SaneScanner(const SaneScanner&) = delete;
    SaneScanner& operator=(const SaneScanner&) = delete;

    bool listDevices(std::vector<ui::ScannerDevice>& devices) override;
    bool open(const QString& name, QString& error) override;
    void close() override;
    std::vector<ui::ScanOption> options() override;
    bool setOption(const QString& name, const QVariant& value, QString& error) override;
    ui::ScanResult acquire() override;
    void cancel() override;

private:
    bool start();
    void stop();

    bool started_ = false;
    void* handle_ = nullptr; // SANE_Handle
    std::atomic<bool> scanning_ = false;
};

} // namespace imaging
