/*
 * Puts a shell script named `xdg-open` in a temporary folder at the head of PATH and talks to its
 * runs through two FIFOs. The constructor must run before the code under test looks up the opener;
 * each run then reports its process id on `started`, which started() reads back. Runs told to wait
 * block on `hold` until letGo() closes the only writing end. settle() is separate: it drives the
 * Qt event loop until the opener under test counts no running children.
 */
#include "tests/support/stand_in_opener.h"

#include "ui/desktop_opener.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTimer>

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testsupport {

namespace {

constexpr int kLongest = 60000; // ms: only a broken run takes that long

QByteArray local(const std::filesystem::path& p) {
    return QByteArray::fromStdString(p.string());
}

// A FIFO opened for reading and writing (so the open waits for nobody), closed in children.
int openFifo(const std::filesystem::path& p) {
    if (::mkfifo(p.c_str(), 0600) != 0) return -1;
    // Without O_CLOEXEC a launched script would inherit a writing end of `hold` and never see end
    // of file there.
    return ::open(p.c_str(), O_RDWR | O_CLOEXEC);
}

} // namespace

StandInOpener::StandInOpener(int exitCode, Ends ends) {
    const std::filesystem::path& d = dir_.path();
    path_ = qgetenv("PATH");
    if (exitCode != Missing) {
        startedFd_ = openFifo(d / "started");
        holdFd_ = openFifo(d / "hold");
        EXPECT_GE(startedFd_, 0);
        EXPECT_GE(holdFd_, 0);
        // Stays gives "read line <&3", then "exit 0"; exit code 3 with AtOnce gives only "exit 3".
        const bool held = exitCode == Stays || ends == Ends::WhenLetGo;
        const QByteArray end = QByteArray(held ? "read line <&3\n" : "") + "exit " +
                               QByteArray::number(exitCode == Stays ? 0 : exitCode) + "\n";
        // The argument is recorded before the process id is sent, so once started() returns,
        // arguments() already includes that run.
        const QByteArray script = QByteArray("#!/bin/sh\n"
                                             "exec 3<'@HOLD@'\n"
                                             "printf '%s\\n' \"$1\" >> '@ARGUMENTS@'\n"
                                             "printf '%s\\n' \"$$\" > '@STARTED@'\n")
                                      .replace("@HOLD@", local(d / "hold"))
                                      .replace("@ARGUMENTS@", local(d / "arguments"))
                                      .replace("@STARTED@", local(d / "started")) +
                                  end;
        QFile f(QString::fromStdString((d / "xdg-open").string()));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(script);
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // The folder alone where there is no opener: the system's own must not answer either.
    qputenv("PATH", exitCode == Missing ? local(d) : local(d) + ':' + path_);
}

// PATH goes back first, so no later launch finds the script while its FIFOs are being closed.
StandInOpener::~StandInOpener() {
    qputenv("PATH", path_);
    letGo();
    if (startedFd_ >= 0) ::close(startedFd_);
}

pid_t StandInOpener::started() {
    const QDeadlineTimer deadline(kLongest);
    // One read may bring several ids: from "412\n413\n" this call returns 412 and the next returns
    // 413 without polling.
    while (!pending_.contains('\n')) {
        pollfd p{startedFd_, POLLIN, 0};
        const int n = ::poll(&p, 1, int(deadline.remainingTime()));
        if (n < 0 && errno == EINTR) continue;
        char buf[64];
        const ssize_t got = n > 0 ? ::read(startedFd_, buf, sizeof buf) : -1;
        if (got <= 0) {
            ADD_FAILURE() << "the stand-in opener did not start";
            return 0;
        }
        pending_.append(buf, got);
    }
    const qsizetype end = pending_.indexOf('\n');
    const pid_t pid = pending_.left(end).toInt();
    pending_.remove(0, end + 1);
    return pid;
}

// Closing gives the waiting `read` end of file, which lets the script go on to its exit. The -1
// makes a second call, such as the destructor's, do nothing.
void StandInOpener::letGo() {
    if (holdFd_ >= 0) ::close(holdFd_);
    holdFd_ = -1;
}

QStringList StandInOpener::arguments() const {
    QFile f(QString::fromStdString((dir_.path() / "arguments").string()));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

bool settle(const ui::DesktopOpener& opener) {
    // The end of an opener is an event; the timer only wakes the loop to look at the deadline.
    const QDeadlineTimer deadline(kLongest);
    QTimer wake;
    wake.start(100);
    while (opener.running() > 0 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::processEvents(); // what the ends told
    EXPECT_EQ(opener.running(), 0) << "an opener did not end";
    return opener.running() == 0;
}

} // namespace testsupport
