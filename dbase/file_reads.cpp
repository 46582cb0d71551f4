// The engine's counted reads (see file_reads.h).
#include "file_reads.h"

#include <unistd.h>

namespace dbase::file_reads {

namespace {

std::atomic<std::uint64_t> counted{0};

ssize_t count(ssize_t n) {
    if (n > 0) counted.fetch_add(static_cast<std::uint64_t>(n), std::memory_order_relaxed);
    return n;
}

} // namespace

std::uint64_t bytes() {
    return counted.load(std::memory_order_relaxed);
}

void note(std::uint64_t n) {
    counted.fetch_add(n, std::memory_order_relaxed);
}

ssize_t readAt(int fd, void* dst, std::size_t len, off_t offset) {
    return count(::pread(fd, dst, len, offset));
}

ssize_t readAtV(int fd, const iovec* parts, int n, off_t offset) {
    return count(::preadv(fd, parts, n, offset));
}

ssize_t read(int fd, void* dst, std::size_t len) {
    return count(::read(fd, dst, len));
}

} // namespace dbase::file_reads
