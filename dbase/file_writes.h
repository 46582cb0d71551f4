// The writes, syncs and truncations the engine makes to the files of a data folder (a table's data
// and memo files, a unit of work's journal, a new table, a packed or restored table, a kept tag),
// the times it sets on them (a journal's mark), and the making, renaming and removal of files there and the
// folder syncs that make those durable, pass through one layer: the system's calls unless a test puts a layer
// of its own in place (one that keeps a list of what reached the disk and when, to make the disk a power cut
// would leave). The program never sets one. The program's other files written whole (an export, the update
// file) pass through it too, so they fail and are told as the engine's do.
#pragma once

#include <cstddef>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace dbase::file_writes {

class Layer {
public:
    virtual ~Layer() = default;
    // As pwrite, fdatasync and ftruncate: the result and errno of the system's call.
    virtual ssize_t write(int fd, const void* data, std::size_t len, off_t offset) = 0;
    virtual int sync(int fd) = 0;
    virtual int truncate(int fd, off_t length) = 0;
    // As openat with O_CREAT (a file made, or opened where it is), unlinkat of a file, and fsync of
    // an open folder: a name made or removed is durable once its folder is synced after it.
    virtual int make(int dirFd, const char* name, int flags, mode_t mode) = 0;
    virtual int remove(int dirFd, const char* name) = 0;
    // As renameat: the entry `from` of the folder `fromDir` becomes `to` of `toDir`, replacing what
    // is there; durable once `toDir` (and `fromDir`) is synced after it.
    virtual int rename(int fromDir, const char* from, int toDir, const char* to) = 0;
    virtual int syncFolder(int fd) = 0;
    // As openat of the folder `dirFd` itself with O_TMPFILE (`flags` without it): a file with no name,
    // which goes with its last descriptor unless link() names it. EOPNOTSUPP (EISDIR, EINVAL on older
    // systems) where the folder's file system cannot make one.
    virtual int makeUnnamed(int dirFd, int flags, mode_t mode) = 0;
    // As linkat of the open file `fd` (one makeUnnamed made) through /proc/self/fd: it gets the name `to`
    // of the folder `toDir`; an entry already there is never replaced (EEXIST).
    virtual int link(int fd, int toDir, const char* to) = 0;
    // As futimens: the access and modification times of the open file (a journal's mark, say).
    virtual int setTimes(int fd, const struct timespec times[2]) = 0;
    // As mkdirat and unlinkat with AT_REMOVEDIR: a folder made or removed (the engine's own folders).
    virtual int makeFolder(int dirFd, const char* name, mode_t mode) { return ::mkdirat(dirFd, name, mode); }
    virtual int removeFolder(int dirFd, const char* name) { return ::unlinkat(dirFd, name, AT_REMOVEDIR); }
    // As fchmod and fchown: the mode, group or owner of an open file or folder.
    virtual int setMode(int fd, mode_t mode) { return ::fchmod(fd, mode); }
    virtual int setOwner(int fd, uid_t owner, gid_t group) { return ::fchown(fd, owner, group); }
};

// The layer from now on (nullptr: the system's calls). Not for use while another thread writes.
void setLayer(Layer* layer);

ssize_t write(int fd, const void* data, std::size_t len, off_t offset);
int sync(int fd);
int truncate(int fd, off_t length);
int make(int dirFd, const char* name, int flags, mode_t mode);
int remove(int dirFd, const char* name);
int rename(int fromDir, const char* from, int toDir, const char* to);
int setTimes(int fd, const struct timespec times[2]);
int makeFolder(int dirFd, const char* name, mode_t mode);
int removeFolder(int dirFd, const char* name);
int setMode(int fd, mode_t mode);
int setOwner(int fd, uid_t owner, gid_t group);
// A file made unnamed that link() can name: one the layer made, where this process can reach it through
// /proc/self/fd; else -1 with errno EOPNOTSUPP (and as the layer's call fails).
int makeUnnamed(int dirFd, int flags, mode_t mode);
int link(int fd, int toDir, const char* to);
// A folder sync that fails with EINVAL (the folder's file system cannot sync folders) counts as made,
// and the program's log (standard error) says so once per start, naming the data folder
// (noteDataFolder); any other failure stays one. Where
// `cannot` is given it is set when the sync counted so (the names are only as durable as that file
// system makes them).
int syncFolder(int fd, bool* cannot = nullptr);
// The folder open at `fd` (or the data folder it is one of the engine's own folders of) is a data
// folder: the note above names it, and no other folder (a backup's, whose sync fails first) takes
// its place.
void noteDataFolder(int fd);
// The log says again, at the next folder sync that fails with EINVAL, that a file system cannot sync
// folders: for a test that runs another start in the same process.
void forgetNoFolderSyncNote();

// Writes all the bytes at `offset` through the layer, again after an interruption: 0, or the errno
// of the write that failed (EIO for one that wrote nothing).
int writeWhole(int fd, const char* data, std::size_t len, std::uint64_t offset);
// Writes all the bytes at `offset` through the layer; raises DBIERR_WRITEERR naming `path`.
void writeAll(int fd, const char* data, std::size_t len, std::uint64_t offset,
              const std::filesystem::path& path);
// Syncs the file through the layer; raises DBIERR_WRITEERR naming `path`.
void syncAll(int fd, const std::filesystem::path& path);

} // namespace dbase::file_writes
