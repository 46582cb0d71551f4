// Opening a document or an address with the desktop's opener, `xdg-open` found on PATH, as a process
// whose end is watched from the event loop: the window answers while the opener works, and an opener
// that ends with a failure is told to the caller, who says so in its own words. QDesktopServices
// cannot do that: it counts an opener that has started as a document opened, so a desktop without a
// viewer showed nothing at all.
//
// An opener may run as long as the viewer it started stays open (xdg-open waits on the viewer where no
// desktop environment takes the document). One still running when the program ends is let go, never
// stopped: closing Kelvaro does not close the user's manual or browser.
//
// Which ends are "nothing opened", by xdg-open's exit codes:
//  - 1 (bad command line), 2 (no such file) and 3 (no tool to open it with), and any code xdg-open
//    does not name, are the opener's own failures, before any viewer ran: nothing opened, however
//    long it took;
//  - 4 (the action failed) is also how xdg-open passes on a viewer that ended with a failure. A viewer
//    that cannot open the document fails at once; one that ends with a failure after the opener has
//    run for kViewerShown showed the document, and its end (killed, or closed on an error of its own
//    long after the user read it) is no document unopened: nothing is told then;
//  - 0 is a document opened; an opener killed by a signal was stopped from outside, and tells nothing;
//  - one that could not be started at all (no xdg-open) is nothing opened.
// The time is read from a clock the owner may give (a steady clock by default), so a test can say how
// long an opener ran without waiting that long.
#pragma once

#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <list>
#include <utility>

class QProcess;

namespace ui {

class DesktopOpener {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    // How long an opener has run when a failing end (4) is its viewer's, not its own. xdg-open alone
    // reads the desktop's MIME lists and desktop files before any viewer runs: seen taking up to 4 s
    // on a quiet machine with few desktop files, longer on a full desktop or a busy terminal server;
    // a viewer that cannot open the document, or reach the display, fails within a second or two
    // after that. The line stands well past both, so every such failure is told; a viewer that showed
    // the document and failed sooner is told as nothing opened, whose message names where the document
    // lies, which does no harm. A viewer killed or failing once the user has read the document, from
    // 10 s on, is past it.
    static constexpr std::chrono::seconds kViewerShown{9};

    explicit DesktopOpener(Clock clock = std::chrono::steady_clock::now) : clock_(std::move(clock)) {}
    // Lets the openers still running go on; nothing is told of them any more.
    ~DesktopOpener();
    DesktopOpener(const DesktopOpener&) = delete;
    DesktopOpener& operator=(const DesktopOpener&) = delete;

    // Starts the opener on `url` (a local file as its path, anything else as its encoded address) and
    // returns at once. `failed` runs once, from the event loop, when nothing opened it: an invalid
    // address, no opener to start, or an opener that ended with a failure of its own (see above). One
    // still running, one that ended well, one whose viewer ended with a failure after kViewerShown and
    // one stopped from outside (killed by a signal) run nothing.
    void open(const QUrl& url, std::function<void()> failed);

    // How many openers this one started have not ended yet.
    int running() const { return int(running_.size()); }

    // The program run as the opener, looked up on PATH.
    static QString program();
    // What the opener is given for `url`.
    static QString argument(const QUrl& url);

private:
    // `process` has ended with `exitCode` (or desktop_opener.cpp's kNotStarted or kKilled).
    void ended(QProcess* process, int exitCode);

    struct Running {
        QProcess* process;
        std::function<void()> failed;
        std::chrono::steady_clock::time_point started;
    };
    Clock clock_;
    std::list<Running> running_;
};

} // namespace ui
