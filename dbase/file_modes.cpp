#include "file_modes.h"

#include "error.h"
#include "file_reads.h"
#include "file_writes.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dbase::file_modes {

namespace {

void takeFrom(int fd, const struct stat& was) {
    struct stat now {};
    if (file_reads::status(fd, &now) != 0) return;
    // The group first: changing it may clear bits that the mode then puts back.
    // As FolderFiles::giveRights: a right the disk refuses to give leaves the file narrower, never wider.
    if (now.st_gid != was.st_gid) (void)file_writes::setOwner(fd, static_cast<uid_t>(-1), was.st_gid);
    if ((now.st_mode & 0777) != (was.st_mode & 0777)) (void)file_writes::setMode(fd, was.st_mode & 0777);
}

// The umask is read from the process's status, never set: setting it, even back at once, would
// change what a file another thread makes meanwhile gets.
mode_t processUmask() {
    mode_t mask = 022;
    if (FILE* status = std::fopen("/proc/self/status", "re")) {
        char line[128];
        unsigned value = 0;
        while (std::fgets(line, sizeof line, status))
            if (std::sscanf(line, "Umask: %o", &value) == 1) {
                mask = static_cast<mode_t>(value);
                break;
            }
        std::fclose(status);
    }
    return mask;
}

} // namespace

bool lacksRight(int err) {
    return err == EACCES || err == EPERM || err == EROFS;
}

void raiseNotMade(const std::filesystem::path& file, int err) {
    if (lacksRight(err))
        raise(ErrorCode::ReadOnlyDir, file.parent_path().string() + ": no right to make a file in the folder (" +
                                          std::strerror(err) + ")");
    raise(ErrorCode::WriteErr, file.string() + ": " + std::strerror(err));
}

mode_t newFileBits() {
    return NewFile & ~processUmask();
}

void followFile(int fd, const std::filesystem::path& original) {
    struct stat was {};
    if (file_reads::statusAt(AT_FDCWD, original.c_str(), &was, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(was.st_mode))
        takeFrom(fd, was);
}

} // namespace dbase::file_modes
