// The one layer of the engine's writes, syncs and truncations, and of the making, renaming and
// removal of its files (file_writes.h).
#include "file_writes.h"

#include "error.h"
#include "file_reads.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>

namespace dbase::file_writes {

namespace {
Layer* current = nullptr;

// The data folder of the folder open at `fd`: the folder itself, or the one it lies in where it is one
// of the engine's own there (a staging folder, the hidden index folder, the folder a first start
// builds the data set in, and a staging folder of that).
std::filesystem::path dataFolderOf(int fd) {
    std::error_code ec;
    std::filesystem::path folder = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), ec);
    if (ec) return "a data folder";
    while (folder.has_parent_path() && folder != folder.parent_path() &&
           folder.filename().string().rfind(".kelvaro-", 0) == 0)
        folder = folder.parent_path();
    return folder;
}

// The folder at `path`: its device, inode and the path (a folder removed since may leave its inode to
// another); nothing where it cannot be looked at.
using FolderId = std::tuple<dev_t, ino_t, std::string>;
std::optional<FolderId> folderId(const std::filesystem::path& path) {
    struct stat st {};
    if (file_reads::statusAt(AT_FDCWD, path.c_str(), &st, 0) != 0) return std::nullopt;
    return FolderId{st.st_dev, st.st_ino, path.string()};
}

std::mutex noteGuard;
bool told = false;
std::set<FolderId> dataFolders; // those databases were opened on, by noteDataFolder

// Says once per start (this process) that the data folder's file system cannot sync folders: a
// start meets one data folder, and the folder a first start builds its data set in lies on it. A
// folder that is no data folder (a backup's) says nothing, and does not use up the note.
void noteNoFolderSync(int fd) {
    {
        // Every folder sync of such a file system comes here: once told, it costs no look at the folder.
        const std::lock_guard<std::mutex> lock(noteGuard);
        if (told) return;
    }
    const std::filesystem::path data = dataFolderOf(fd);
    const std::optional<FolderId> id = folderId(data);
    {
        const std::lock_guard<std::mutex> lock(noteGuard);
        if (told || !id || !dataFolders.count(*id)) return;
        told = true;
    }
    const std::string folder = data.string();
    std::fprintf(stderr,
                 "Kelvaro: %s: the folder's file system cannot sync folders; its names are as durable as it "
                 "makes them\n",
                 folder.c_str());
}
} // namespace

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

int setTimes(int fd, const struct timespec times[2]) {
    return current ? current->setTimes(fd, times) : ::futimens(fd, times);
}

int makeFolder(int dirFd, const char* name, mode_t mode) {
    return current ? current->makeFolder(dirFd, name, mode) : ::mkdirat(dirFd, name, mode);
}

int removeFolder(int dirFd, const char* name) {
    return current ? current->removeFolder(dirFd, name) : ::unlinkat(dirFd, name, AT_REMOVEDIR);
}

int setMode(int fd, mode_t mode) {
    return current ? current->setMode(fd, mode) : ::fchmod(fd, mode);
}

int setOwner(int fd, uid_t owner, gid_t group) {
    return current ? current->setOwner(fd, owner, group) : ::fchown(fd, owner, group);
}

namespace {
std::string procPath(int fd) {
    return "/proc/self/fd/" + std::to_string(fd);
}
} // namespace

int makeUnnamed(int dirFd, int flags, mode_t mode) {
    const int fd =
        current ? current->makeUnnamed(dirFd, flags, mode) : ::openat(dirFd, ".", flags | O_TMPFILE, mode);
    if (fd < 0) return fd;
    // Named later through /proc/self/fd: without it (not mounted, another's mount) the file could never
    // get a name, so it is not made.
    // A look the disk refuses counts as no way to name it: the caller makes a named file instead, whose
    // own calls meet the disk's answer (nothing is lost or told wrong by the look).
    struct stat own {};
    struct stat reached {};
    if (file_reads::status(fd, &own) == 0 &&
        file_reads::statusAt(AT_FDCWD, procPath(fd).c_str(), &reached, 0) == 0 && own.st_dev == reached.st_dev &&
        own.st_ino == reached.st_ino)
        return fd;
    ::close(fd);
    errno = EOPNOTSUPP;
    return -1;
}

int link(int fd, int toDir, const char* to) {
    return current ? current->link(fd, toDir, to)
                   : ::linkat(AT_FDCWD, procPath(fd).c_str(), toDir, to, AT_SYMLINK_FOLLOW);
}

int syncFolder(int fd, bool* cannot) {
    const int done = current ? current->syncFolder(fd) : ::fsync(fd);
    if (done == 0 || errno != EINVAL) return done;
    // EINVAL: the file system has no sync for folders (some shared and network folders). The sync
    // counts as made, as the database servers count it: nothing more can be done for the names.
    noteNoFolderSync(fd);
    if (cannot) *cannot = true;
    return 0;
}

void noteDataFolder(int fd) {
    const std::optional<FolderId> id = folderId(dataFolderOf(fd));
    if (!id) return;
    const std::lock_guard<std::mutex> lock(noteGuard);
    dataFolders.insert(*id);
}

void forgetNoFolderSyncNote() {
    const std::lock_guard<std::mutex> lock(noteGuard);
    told = false;
}

int writeWhole(int fd, const char* data, std::size_t len, std::uint64_t offset) {
    while (len > 0) {
        const ssize_t n = write(fd, data, len, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n < 0 ? errno : EIO;
        data += n;
        len -= static_cast<std::size_t>(n);
        offset += static_cast<std::uint64_t>(n);
    }
    return 0;
}

void writeAll(int fd, const char* data, std::size_t len, std::uint64_t offset,
              const std::filesystem::path& path) {
    if (const int err = writeWhole(fd, data, len, offset))
        raise(ErrorCode::WriteErr, path.string() + ": " + std::strerror(err));
}

void syncAll(int fd, const std::filesystem::path& path) {
    if (sync(fd) != 0) raise(ErrorCode::WriteErr, path.string() + ": " + std::strerror(errno));
}

} // namespace dbase::file_writes
