#include "file_lock.h"

#include "error.h"
#include "file_reads.h"

#include <cerrno>
#include <cstring>
#include <chrono>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
#include <thread>
#include <unistd.h>

namespace dbase {

namespace {

using Clock = std::chrono::steady_clock;

// How often a blocked wait wakes to look at its deadline, at the latest: a timer tick that came
// just before the thread entered the kernel is made good by the next one.
constexpr auto Tick = std::chrono::milliseconds(10);

struct flock byteRange(off_t byte, short type) {
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = byte;
    fl.l_len = 1;
    return fl;
}

int setLock(int fd, off_t byte, short type) {
    struct flock fl = byteRange(byte, type);
    int r;
    do {
        r = file_reads::lock(fd, F_OFD_SETLK, &fl);
    } while (r != 0 && errno == EINTR);
    return r;
}

bool busy(int err) {
    return err == EAGAIN || err == EACCES;
}

// The answer of the call that just returned `r`.
Locked answer(int r) {
    if (r == 0) return {};
    return {busy(errno) ? EAGAIN : errno};
}

int wakeSignal() {
    return SIGRTMAX - 2;
}

timespec toTimespec(std::chrono::nanoseconds d) {
    const auto s = std::chrono::duration_cast<std::chrono::seconds>(d);
    return {static_cast<time_t>(s.count()), static_cast<long>((d - s).count())};
}

// Blocks until the lock is held or the deadline passed. A timer sends the wake signal to this
// thread every tick; the signal is blocked except around the fcntl, and whatever is still pending
// when the timer is gone is taken before the thread's mask is put back.
Locked blockUntil(int fd, off_t byte, short type, Clock::time_point deadline) {
    installWakeHandler(); // done already when the program called installSignalHandlers()
    sigset_t wake, before;
    sigemptyset(&wake);
    sigaddset(&wake, wakeSignal());
    pthread_sigmask(SIG_BLOCK, &wake, &before);

    sigevent ev{};
    ev.sigev_notify = SIGEV_THREAD_ID;
    ev.sigev_signo = wakeSignal();
    ev._sigev_un._tid = gettid();
    timer_t timer{};
    Locked held{EAGAIN};
    if (timer_create(CLOCK_MONOTONIC, &ev, &timer) == 0) {
        const auto first = std::min<Clock::duration>(deadline - Clock::now(), Tick);
        itimerspec period{toTimespec(Tick),
                          toTimespec(std::max<Clock::duration>(first, std::chrono::microseconds(1)))};
        timer_settime(timer, 0, &period, nullptr);
        struct flock fl = byteRange(byte, type);
        sigset_t open = before;
        sigdelset(&open, wakeSignal());
        for (;;) {
            pthread_sigmask(SIG_SETMASK, &open, nullptr);
            const int r = file_reads::lock(fd, F_OFD_SETLKW, &fl);
            const int err = errno;
            pthread_sigmask(SIG_BLOCK, &wake, nullptr);
            if (r == 0) {
                held = {};
                break;
            }
            if (err != EINTR) {
                held = {busy(err) || err == EDEADLK ? EAGAIN : err};
                break;
            }
            if (Clock::now() >= deadline) break;
        }
        timer_delete(timer);
        const timespec now{};
        while (sigtimedwait(&wake, nullptr, &now) > 0) {
        }
    } else {
        // No timer to be had (the process's limit of them reached): attempts a millisecond apart.
        while (held.byAnother() && Clock::now() < deadline) {
            held = answer(setLock(fd, byte, type));
            if (held.byAnother()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return held;
}

} // namespace

// The handler does nothing, which is safe in any signal handler: the signal is there to end a blocked
// fcntl with EINTR. Without SA_RESTART, so the kernel does not restart the wait.
void installWakeHandler() {
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction sa {};
        sa.sa_handler = [](int) {};
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = 0;
        sigaction(wakeSignal(), &sa, nullptr);
    });
}

void raiseLockFailed(const std::filesystem::path& file, int err) {
    raise(ErrorCode::ReadErr, file.string() + ": " + std::strerror(err));
}

void raiseIfLockFailed(const Locked& r, const std::filesystem::path& file) {
    if (r.failed()) raiseLockFailed(file, r.err);
}

Locked tryLock(int fd, off_t byte, LockKind kind) {
    return answer(setLock(fd, byte, kind == LockKind::Exclusive ? F_WRLCK : F_RDLCK));
}

Locked lockWithin(int fd, off_t byte, LockKind kind, int waitMs) {
    if (byte == lock_byte::Write) return lockInTurn(fd, byte, lock_byte::WriteTurn, kind, waitMs);
    const short type = kind == LockKind::Exclusive ? F_WRLCK : F_RDLCK;
    const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(waitMs, 0));
    const Locked first = answer(setLock(fd, byte, type));
    if (!first.byAnother() || waitMs <= 0) return first;
    return blockUntil(fd, byte, type, deadline);
}

Locked lockInTurn(int fd, off_t byte, off_t turn, LockKind kind, int waitMs) {
    const short type = kind == LockKind::Exclusive ? F_WRLCK : F_RDLCK;
    const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(waitMs, 0));
    // Another process holding the turn waits for the lock already: it goes first. A file opened
    // without write access (a reader of a file it may not write) can hold no exclusive lock: it takes
    // the turn shared, which still waits behind the one in line and keeps the next writer from
    // passing it; readers waiting together share the turn as they share the lock.
    short turnType = F_WRLCK;
    int taken = setLock(fd, turn, turnType);
    if (taken != 0 && errno == EBADF && type == F_RDLCK) {
        turnType = F_RDLCK;
        taken = setLock(fd, turn, turnType);
    }
    if (taken != 0) {
        Locked turnHeld = answer(taken);
        if (turnHeld.byAnother() && waitMs > 0) turnHeld = blockUntil(fd, turn, turnType, deadline);
        if (!turnHeld) return turnHeld;
    }
    Locked held = answer(setLock(fd, byte, type));
    if (held.byAnother() && waitMs > 0) held = blockUntil(fd, byte, type, deadline);
    // The turn let go: where the disk refuses that, the byte is let go too (a turn kept would stop
    // every other waiter), and the disk's failure is the answer.
    if (setLock(fd, turn, F_UNLCK) != 0) {
        const int err = errno;
        if (held) (void)setLock(fd, byte, F_UNLCK);
        return {err};
    }
    return held;
}

Locked lowerToShared(int fd, off_t byte) {
    return answer(setLock(fd, byte, F_RDLCK));
}

int unlock(int fd, off_t byte) {
    return setLock(fd, byte, F_UNLCK) == 0 ? 0 : errno;
}

Locked heldElsewhere(int fd, off_t byte) {
    struct flock fl = byteRange(byte, F_WRLCK);
    if (file_reads::lock(fd, F_OFD_GETLK, &fl) != 0) return {errno};
    return fl.l_type != F_UNLCK ? Locked{} : Locked{EAGAIN};
}

} // namespace dbase
