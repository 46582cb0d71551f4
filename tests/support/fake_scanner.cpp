/*
 * Plays a scanner from a script and records what callers do with it. The constructor and reset()
 * set the same starting state, and tests then change the script. Options set by the caller are
 * written back into the scripted list, so a later options() shows them, while acquire() hands out
 * queued results from the front.
 */
#include "fake_scanner.h"

namespace testsupport {

namespace {

std::vector<ui::ScanOption> usualOptions() {
    ui::ScanOption mode;
    mode.name = QStringLiteral("mode");
    mode.kind = ui::ScanOptionKind::Text;
    mode.texts = {QStringLiteral("Gray"), QStringLiteral("Color")};
    mode.value = QStringLiteral("Gray");
    ui::ScanOption resolution;
    resolution.name = QStringLiteral("resolution");
    resolution.kind = ui::ScanOptionKind::Number;
    resolution.range = ui::ScanOptionRange{1, 1200, 1};
    resolution.value = 75.0;
    return {mode, resolution};
}

} // namespace

FakeScanner::FakeScanner() {
    reset();
}

void FakeScanner::reset() {
    std::lock_guard lock(mutex_);
    available = true;
    devices = {{QStringLiteral("fake:0"), QStringLiteral("Acme"), QStringLiteral("Flatbed")},
               {QStringLiteral("fake:1"), QStringLiteral("Acme"), QStringLiteral("Flatbed")}};
    scriptedOptions = usualOptions();
    openError.clear();
    results.clear();
    duringScan = nullptr;
    listings = 0;
    opened.clear();
    closes = 0;
    setOptions.clear();
    scans = 0;
    cancels = 0;
}

// Searches from the newest entry back, so an option set to 75 and then 300 gives 300.
QVariant FakeScanner::lastSet(const QString& name) const {
    std::lock_guard lock(mutex_);
    for (auto it = setOptions.rbegin(); it != setOptions.rend(); ++it)
        if (it->first == name) return it->second;
    return {};
}

bool FakeScanner::listDevices(std::vector<ui::ScannerDevice>& out) {
    ++listings;
    out = available ? devices : std::vector<ui::ScannerDevice>{};
    return available && !devices.empty();
}

bool FakeScanner::open(const QString& name, QString& error) {
    opened << name;
    error = openError;
    return openError.isEmpty();
}

void FakeScanner::close() {
    ++closes;
}

std::vector<ui::ScanOption> FakeScanner::options() {
    return scriptedOptions;
}

bool FakeScanner::setOption(const QString& name, const QVariant& value, QString&) {
    std::lock_guard lock(mutex_);
    // Recorded before the lookup, so a name that matches no scripted option is still noted and
    // accepted.
    setOptions.emplace_back(name, value);
    for (auto& option : scriptedOptions)
        if (option.name == name) option.value = value;
    return true;
}

ui::ScanResult FakeScanner::acquire() {
    // Runs before the mutex is taken: the hook may wait for a cancel, and cancel() needs the same
    // mutex to count itself, so holding it here would deadlock.
    if (duringScan) duringScan();
    std::lock_guard lock(mutex_);
    ++scans;
    if (results.empty()) return {ui::ScanStatus::Failed, {}, QStringLiteral("Error during device I/O")};
    ui::ScanResult result = results.front();
    results.pop_front();
    return result;
}

void FakeScanner::cancel() {
    std::lock_guard lock(mutex_);
    ++cancels;
}

ui::ScanResult goodScan(int width, int height) {
    QImage picture(width, height, QImage::Format_RGB32);
    // The colour follows from the position, so a moved or cropped picture shows: pixel (10, 20) is
    // red 10, green 20, blue 130.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, qRgb(x % 256, y % 256, (x * 7 + y * 3) % 256));
    return {ui::ScanStatus::Good, picture, {}};
}

} // namespace testsupport
