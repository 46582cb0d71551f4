// The one layer of the engine's writes, syncs and truncations, and of the making, renaming and
// removal of its files (file_writes.h).
#include "file_writes.h"

#include "error.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace dbase::file_writes {

namespace {
Layer* current = nullptr;
}

void setLayer(Layer* layer) {
    current = layer;
}

ssize_t write(int fd, const void* data, std::size_t len, off_t offset) {
    return current ? current->write(fd, data, len, offset) : ::pwrite(fd, data, len, offset);
}

int sync(int fd) {
    return current ? current->sync(fd) : ::fdatasync(fd);
}

int truncate(int fd, off_t length) {
    return current ? current->truncate(fd, length) : ::ftruncate(fd, length);
}

int make(int dirFd, const char* name, int flags, mode_t mode) {
    return current ? current->make(dirFd, name, flags, mode) : ::openat(dirFd, name, flags | O_CREAT, mode);
}

int remove(int dirFd, const char* name) {
    return current ? current->remove(dirFd, name) : ::unlinkat(dirFd, name, 0);
}

int rename(int fromDir, const char* from, int toDir, const char* to) {
    return current ? current->rename(fromDir, from, toDir, to) : ::renameat(fromDir, from, toDir, to);
}

int syncFolder(int fd) {
    return current ? current->syncFolder(fd) : ::fsync(fd);
}

void writeAll(int fd, const char* data, std::size_t len, std::uint64_t offset,
              const std::filesystem::path& path) {
    while (len > 0) {
        const ssize_t n = write(fd, data, len, static_cast<off_t>(offset));
        if (n < 0) {
            if (errno == EINTR) continue;
            raise(ErrorCode::WriteErr, path.string() + ": " + std::strerror(errno));
        }
        data += n;
        len -= static_cast<std::size_t>(n);
        offset += static_cast<std::uint64_t>(n);
    }
}

void syncAll(int fd, const std::filesystem::path& path) {
    if (sync(fd) != 0) raise(ErrorCode::WriteErr, path.string() + ": " + std::strerror(errno));
}

} // namespace dbase::file_writes
