// A child process that runs a piece of a test up to a point the test wants it at, says so through a
// pipe and waits there (no sleeps): the test then kills it (SIGKILL, as a crash or a power cut ends a
// run) or lets it go on to its end.
#pragma once

#include <csignal>
#include <cstdio>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

class StoppedChild {
public:
    // `piece` runs in the child; it writes a byte to `told` once it is where the test wants it, then
    // reads `go`, which gives it nothing until finish(). Its return ends the child (exit status 0 for
    // true); it never outlives a test that went wrong by more than a minute.
    explicit StoppedChild(const std::function<bool(int told, int go)>& piece) {
        int told[2], go[2];
        if (::pipe(told) != 0 || ::pipe(go) != 0) return;
        std::fflush(nullptr);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::alarm(60);
            ::close(told[0]);
            ::close(go[1]);
            ::_exit(piece(told[1], go[0]) ? 0 : 1);
        }
        ::close(told[1]);
        ::close(go[0]);
        go_ = go[1];
        char c;
        there_ = pid_ > 0 && ::read(told[0], &c, 1) == 1;
        ::close(told[0]);
    }
    ~StoppedChild() {
        if (pid_ > 0) kill();
        if (go_ >= 0) ::close(go_);
    }
    StoppedChild(const StoppedChild&) = delete;
    StoppedChild& operator=(const StoppedChild&) = delete;

    // Whether the child told it is where the test wants it.
    bool there() const { return there_; }
    void kill() {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    // Lets the child go on to its end: whether its piece returned true.
    bool finish() {
        ::close(go_);
        go_ = -1;
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    // The step a piece takes at its point: tells the test through `told`, then waits on `go`.
    static void stopHere(int told, int go) {
        (void)!::write(told, "s", 1);
        char c;
        (void)!::read(go, &c, 1);
    }

private:
    pid_t pid_ = -1;
    int go_ = -1;
    bool there_ = false;
};

} // namespace testsupport
