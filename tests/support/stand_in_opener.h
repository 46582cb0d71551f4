// A stand-in for the desktop's opener: an `xdg-open` script first on PATH while the object lives,
// for tests that open documents and addresses through ui::DesktopOpener as the program does. It
// records the argument of every run, tells the test through a pipe that a run has started, and then
// ends with a given exit code (xdg-open's 3: no method available, 4: the action failed), at once or
// when the test lets it go, as xdg-open ends once the viewer it waits on has ended (4 where the viewer
// ended with a failure). Stays is one that ends well when let go. Missing, PATH holds no opener at
// all.
//
// Steps are ordered by pipes, never by time: a staying run holds a FIFO open before it says it has
// started, and ends when the test closes the FIFO's other end.
#pragma once

#include "tests/support/temp_dir.h"

#include <QByteArray>
#include <QStringList>

#include <sys/types.h>

namespace ui {
class DesktopOpener;
}

namespace testsupport {

class StandInOpener {
public:
    static constexpr int Stays = -1;
    static constexpr int Missing = -2;
    enum class Ends { AtOnce, WhenLetGo };

    // An opener that ends with `exitCode` as `ends` says, or one that Stays, or none (Missing).
    explicit StandInOpener(int exitCode, Ends ends = Ends::AtOnce);
    ~StandInOpener(); // PATH as it was; staying runs are let go
    StandInOpener(const StandInOpener&) = delete;
    StandInOpener& operator=(const StandInOpener&) = delete;

    // Waits until the next run has started and returns its process id (0 when none starts in a
    // minute: the test fails).
    pid_t started();
    // Every staying run ends, with its exit code (0 for Stays).
    void letGo();
    // What the runs were given, in order.
    QStringList arguments() const;

private:
    TempDir dir_{"kelvaro-opener"};
    QByteArray path_;
    int startedFd_ = -1;
    int holdFd_ = -1;
    QByteArray pending_; // read from the started pipe, not yet a whole line
};

// Runs the event loop until every opener `opener` started has ended and what they told has been
// handled (false, and the test fails, when they have not ended in a minute).
bool settle(const ui::DesktopOpener& opener);

} // namespace testsupport
