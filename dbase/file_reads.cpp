// The engine's counted reads and its looks at files, through one layer (see file_reads.h).
#include "file_reads.h"

#include <fcntl.h>
#include <unistd.h>

namespace dbase::file_reads {

namespace {

// Atomic so that reads on several threads lose no addition; relaxed order is enough because the
// total guards no other data.
std::atomic<std::uint64_t> counted{0};
// Not owned: whoever sets a layer keeps it alive until setLayer puts another, or nullptr, in its
// place.
Layer* current = nullptr;

// Passes the result on unchanged. A read of 512 bytes that gets 100 adds 100; a failure's -1 must
// stay out, since cast to unsigned it would lower the total by one.
ssize_t count(ssize_t n) {
    if (n > 0) counted.fetch_add(static_cast<std::uint64_t>(n), std::memory_order_relaxed);
    return n;
}

} // namespace

void setLayer(Layer* layer) {
    current = layer;
}

std::uint64_t bytes() {
    return counted.load(std::memory_order_relaxed);
}

void note(std::uint64_t n) {
    counted.fetch_add(n, std::memory_order_relaxed);
}

// One call, not a loop: a short read or EINTR goes back to the caller to handle.
ssize_t readAt(int fd, void* dst, std::size_t len, off_t offset) {
    return count(current ? current->readAt(fd, dst, len, offset) : ::pread(fd, dst, len, offset));
}

ssize_t readAtV(int fd, const iovec* parts, int n, off_t offset) {
    return count(current ? current->readAtV(fd, parts, n, offset) : ::preadv(fd, parts, n, offset));
}

ssize_t read(int fd, void* dst, std::size_t len) {
    return count(current ? current->read(fd, dst, len) : ::read(fd, dst, len));
}

int status(int fd, struct stat* st) {
    return current ? current->status(fd, st) : ::fstat(fd, st);
}

int statusAt(int dirFd, const char* name, struct stat* st, int flags) {
    return current ? current->statusAt(dirFd, name, st, flags) : ::fstatat(dirFd, name, st, flags);
}

int open(int dirFd, const char* name, int flags) {
    return current ? current->open(dirFd, name, flags) : ::openat(dirFd, name, flags);
}

int access(int dirFd, const char* name, int mode, int flags) {
    return current ? current->access(dirFd, name, mode, flags) : ::faccessat(dirFd, name, mode, flags);
}

// F_OFD_GETLK writes its answer into `range`; the F_OFD commands need its l_pid to be 0, else
// EINVAL.
int lock(int fd, int cmd, struct flock* range) {
    return current ? current->lock(fd, cmd, range) : ::fcntl(fd, cmd, range);
}

int lockWhole(int fd, int operation) {
    return current ? current->lockWhole(fd, operation) : ::flock(fd, operation);
}

int fileFlags(int fd, int cmd, int flags) {
    return current ? current->fileFlags(fd, cmd, flags) : ::fcntl(fd, cmd, flags);
}

DIR* openListing(int fd) {
    return current ? current->openListing(fd) : ::fdopendir(fd);
}

// Both the end and a failure give nullptr, so a caller sets errno to 0 before the call to tell
// them apart.
struct dirent* nextEntry(DIR* listing) {
    return current ? current->nextEntry(listing) : ::readdir(listing);
}

} // namespace dbase::file_reads
