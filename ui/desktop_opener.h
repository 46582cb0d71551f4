// Opening a document or an address with the desktop's opener, `xdg-open` found on PATH, as a process
// whose end is watched from the event loop: the window answers while the opener works, and an opener
// that ends with a failure ("no method available", exit 1 to 4) is told to the caller, who says so
// in its own words. QDesktopServices cannot do that: it counts an opener that has started as a
// document opened, so a desktop without a viewer showed nothing at all.
//
// An opener may run as long as the viewer it started stays open (xdg-open waits on the viewer where no
// desktop environment takes the document). One still running when the program ends is let go, never
// stopped: closing Kelvaro does not close the user's manual or browser.
#pragma once

#include <QString>
#include <QUrl>

#include <functional>
#include <list>

class QProcess;

namespace ui {

class DesktopOpener {
public:
    DesktopOpener() = default;
    // Lets the openers still running go on; nothing is told of them any more.
    ~DesktopOpener();
    DesktopOpener(const DesktopOpener&) = delete;
    DesktopOpener& operator=(const DesktopOpener&) = delete;

    // Starts the opener on `url` (a local file as its path, anything else as its encoded address) and
    // returns at once. `failed` runs once, from the event loop, when nothing opened it: an invalid
    // address, no opener to start, or an opener that ended with a failure. One still running or one
    // that ended well runs nothing; neither does one stopped from outside (killed by a signal).
    void open(const QUrl& url, std::function<void()> failed);

    // How many openers this one started have not ended yet.
    int running() const { return int(running_.size()); }

    // The program run as the opener, looked up on PATH.
    static QString program();
    // What the opener is given for `url`.
    static QString argument(const QUrl& url);

private:
    void ended(QProcess* process, bool failure);

    struct Running {
        QProcess* process;
        std::function<void()> failed;
    };
    std::list<Running> running_;
};

} // namespace ui
