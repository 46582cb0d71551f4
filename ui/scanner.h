// The scanner as the program asks for it through ui::Services: list the devices, open one, read and
// set its options, acquire one picture (or a status), cancel. The program's implementation speaks
// SANE (imaging/sane_scanner.h); tests use a recording fake (tests/support/fake_scanner.h).
//
// Option values are numbers or texts whatever the device's own type: the implementation converts a
// number to the device's whole or fixed-point value, so callers never care which one a driver uses.
#pragma once

#include <QImage>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <vector>

namespace ui {

struct ScannerDevice {
    QString name; // what open() takes, "test:0"
    QString vendor;
    QString model;
};

enum class ScanOptionKind { Bool, Number, Text, Other };

struct ScanOptionRange {
    double min = 0;
    double max = 0;
    double step = 0; // 0: any value
};

struct ScanOption {
    QString name; // "mode", "resolution", "tl-x", "preview", ...
    QString title;
    ScanOptionKind kind = ScanOptionKind::Other;
    bool active = true;                   // the device offers it in its present settings
    bool settable = true;                 // software may set it
    QStringList texts;                    // the values a text option allows
    std::vector<double> numbers;          // the values a number option allows, when it is a list
    std::optional<ScanOptionRange> range; // or its range
    QVariant value;                       // present value: bool, double or QString
};

enum class ScanStatus {
    Good,      // a whole picture arrived
    Cancelled, // the user stopped it
    TooLarge,  // refused: more pixels than kMaxScanPixels
    Failed,    // the device's status text is in `error`
};

struct ScanResult {
    ScanStatus status = ScanStatus::Failed;
    QImage picture; // only with Good
    QString error;
};

// The most pixels a scan may have; a larger one is refused before its pixels are read.
inline constexpr long long kMaxScanPixels = 40'000'000;

class Scanner {
public:
    virtual ~Scanner() = default;

    // Whether a scanner service answers and finds at least one device (network devices included);
    // the devices found are written to `devices`.
    virtual bool listDevices(std::vector<ScannerDevice>& devices) = 0;
    // Opens a device by name; false with the device's status text in `error`. Closes one opened
    // before.
    virtual bool open(const QString& name, QString& error) = 0;
    virtual void close() = 0;
    // The options of the open device as they are now.
    virtual std::vector<ScanOption> options() = 0;
    // Sets an option by name: a bool, a number (converted to the device's type) or a text.
    virtual bool setOption(const QString& name, const QVariant& value, QString& error) = 0;
    // Runs one scan of the open device to its end. Called from a worker thread; cancel() may be
    // called meanwhile from the window thread.
    virtual ScanResult acquire() = 0;
    virtual void cancel() = 0;
};

// A scanner service that is not there: no devices, nothing opens.
class NoScanner : public Scanner {
public:
    bool listDevices(std::vector<ScannerDevice>& devices) override {
        devices.clear();
        return false;
    }
    bool open(const QString&, QString& error) override {
        error.clear();
        return false;
    }
    void close() override {}
    std::vector<ScanOption> options() override { return {}; }
    bool setOption(const QString&, const QVariant&, QString&) override { return false; }
    ScanResult acquire() override { return {}; }
    void cancel() override {}
};

// A device as the source list shows it: "vendor model (name)".
inline QString deviceLabel(const ScannerDevice& device) {
    return QStringLiteral("%1 %2 (%3)").arg(device.vendor, device.model, device.name);
}

} // namespace ui
