#include "ui/desktop_opener.h"

#include "ui/error_handler.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>

namespace ui {

namespace {

// A process that is let go when it is deleted while it runs: QProcess itself would kill it, and with
// it the viewer an opener waits on. Marked as not running, it is only no longer watched; the system
// takes it over when the program ends.
class LetGoProcess : public QProcess {
public:
    ~LetGoProcess() override {
        disconnect();
        if (state() != NotRunning) setProcessState(NotRunning);
    }
};

// What xdg-open's exit code 4 says: the action failed, which covers a viewer that ended with a failure.
constexpr int kActionFailed = 4;
// The ends of an opener that gave no exit code.
constexpr int kNotStarted = -1;
constexpr int kKilled = -2;

// Whether an opener that ended with `exitCode` after running for `ran` opened nothing (the header's
// rule).
bool nothingOpened(int exitCode, std::chrono::steady_clock::duration ran) {
    switch (exitCode) {
    case 0:
    case kKilled:
        return false;
    case kActionFailed:
        return ran < DesktopOpener::kViewerShown;
    default: // could not start; 1, 2, 3 and codes xdg-open does not name fail before any viewer ran
        return true;
    }
}

// Runs `failed` from the event loop, after whatever event started or ended the opener, with its
// errors shown by the error handler.
void tell(std::function<void()> failed) {
    if (!failed) return;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [failed = std::move(failed)] { guard(nullptr, failed); },
        Qt::QueuedConnection);
}

} // namespace

DesktopOpener::~DesktopOpener() {
    for (Running& r : running_)
        delete r.process;
}

QString DesktopOpener::program() {
    return QStringLiteral("xdg-open");
}

QString DesktopOpener::argument(const QUrl& url) {
    return url.isLocalFile() ? QDir::toNativeSeparators(url.toLocalFile()) : url.toString(QUrl::FullyEncoded);
}

void DesktopOpener::open(const QUrl& url, std::function<void()> failed) {
    if (!url.isValid() || url.isEmpty()) return tell(std::move(failed));
    auto* process = new LetGoProcess;
    running_.push_back({process, std::move(failed), clock_()});
    // What the opener says ("no method available for opening ...") goes where the program's own
    // diagnostics go; it reads nothing.
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->setStandardInputFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::errorOccurred, process, [this, process](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart) ended(process, kNotStarted);
    });
    QObject::connect(process, &QProcess::finished, process,
                     [this, process](int code, QProcess::ExitStatus status) {
                         ended(process, status == QProcess::NormalExit ? code : kKilled);
                     });
    process->start(program(), {argument(url)});
}

void DesktopOpener::ended(QProcess* process, int exitCode) {
    for (auto it = running_.begin(); it != running_.end(); ++it) {
        if (it->process != process) continue;
        std::function<void()> failed = std::move(it->failed);
        const bool failure = nothingOpened(exitCode, clock_() - it->started);
        running_.erase(it);
        process->disconnect();
        process->deleteLater();
        if (failure) tell(std::move(failed));
        return;
    }
}

} // namespace ui
