#include "file_lock.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <thread>

namespace dbase {

namespace {
int setLock(int fd, off_t byte, short type) {
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = byte;
    fl.l_len = 1;
    int r;
    do {
        r = fcntl(fd, F_OFD_SETLK, &fl);
    } while (r != 0 && errno == EINTR);
    return r;
}
} // namespace

bool tryLock(int fd, off_t byte, LockKind kind) {
    return setLock(fd, byte, kind == LockKind::Exclusive ? F_WRLCK : F_RDLCK) == 0;
}

bool lockWithin(int fd, off_t byte, LockKind kind, int waitMs) {
    if (tryLock(fd, byte, kind)) return true;
    if (errno != EAGAIN && errno != EACCES) return false;
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(waitMs);
    auto pause = std::chrono::microseconds(20);
    while (Clock::now() < deadline) {
        std::this_thread::sleep_for(pause);
        if (tryLock(fd, byte, kind)) return true;
        if (errno != EAGAIN && errno != EACCES) return false;
        pause = std::min<std::chrono::microseconds>(pause * 2, std::chrono::milliseconds(2));
    }
    return false;
}

void unlock(int fd, off_t byte) {
    setLock(fd, byte, F_UNLCK);
}

} // namespace dbase
