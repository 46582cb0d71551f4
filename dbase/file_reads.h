// The reads the engine makes of a data folder's files (records, headers, memos, kept tags, journals,
// the digests of whole files a journal of renames is checked by), the looks it takes at them and at
// their folders (a file's or entry's status, whether a folder lets this account pass) and the opens
// of what is there pass through one layer: the system's calls unless a test puts a layer of its own in
// place (one that fails the Nth call as a failing disk or a network file system's stale handle would).
// The program never sets one. The reads count the bytes they read: a test or a benchmark asks how much
// of a folder a step read. One relaxed atomic addition and one test of a pointer per call, so neither
// costs anything a read notices.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/uio.h>

namespace dbase::file_reads {

class Layer {
public:
    virtual ~Layer() = default;
    // As pread, preadv and read: the result and errno of the system's call.
    virtual ssize_t readAt(int fd, void* dst, std::size_t len, off_t offset) = 0;
    virtual ssize_t readAtV(int fd, const iovec* parts, int count, off_t offset) = 0;
    virtual ssize_t read(int fd, void* dst, std::size_t len) = 0;
    // As fstat, and fstatat of the entry `name` of the folder `dirFd` (AT_FDCWD: a path).
    virtual int status(int fd, struct stat* st) = 0;
    virtual int statusAt(int dirFd, const char* name, struct stat* st, int flags) = 0;
    // As openat without O_CREAT: an existing file or folder opened (AT_FDCWD: a path).
    virtual int open(int dirFd, const char* name, int flags) = 0;
    // As faccessat: whether this account may read, write or pass through the entry.
    virtual int access(int dirFd, const char* name, int mode, int flags) = 0;
    // As fcntl with F_OFD_SETLK, F_OFD_SETLKW or F_OFD_GETLK: a byte-range lock taken, let go or looked at.
    virtual int lock(int fd, int cmd, struct flock* range) { return ::fcntl(fd, cmd, range); }
    // As flock: a lock on the whole file (a temporary file's, held while its run lives).
    virtual int lockWhole(int fd, int operation) { return ::flock(fd, operation); }
    // As fcntl with F_GETFL or F_SETFL: the flags of the open file (`flags` ignored for F_GETFL).
    virtual int fileFlags(int fd, int cmd, int flags) { return ::fcntl(fd, cmd, flags); }
    // As fdopendir and readdir: a listing of the open folder (which takes `fd`), and its next entry
    // (nullptr at the end, errno unchanged; or on a failure, errno set).
    virtual DIR* openListing(int fd) { return ::fdopendir(fd); }
    virtual struct dirent* nextEntry(DIR* listing) { return ::readdir(listing); }
};

// The layer from now on (nullptr: the system's calls). Not for use while another thread reads.
void setLayer(Layer* layer);

// Bytes read so far by this process through the calls below.
std::uint64_t bytes();

// Counts bytes read without these calls: a header read through a shared mapping of the file.
void note(std::uint64_t bytes);

// As pread, preadv and read: the system's result and errno.
ssize_t readAt(int fd, void* dst, std::size_t len, off_t offset);
ssize_t readAtV(int fd, const iovec* parts, int count, off_t offset);
ssize_t read(int fd, void* dst, std::size_t len);
// As fstat, fstatat, openat (never with O_CREAT: a file made goes through file_writes::make) and
// faccessat.
int status(int fd, struct stat* st);
int statusAt(int dirFd, const char* name, struct stat* st, int flags);
int open(int dirFd, const char* name, int flags);
int access(int dirFd, const char* name, int mode, int flags);
// As fcntl's locks, flock, fcntl's F_GETFL and F_SETFL, fdopendir and readdir.
int lock(int fd, int cmd, struct flock* range);
int lockWhole(int fd, int operation);
int fileFlags(int fd, int cmd, int flags = 0);
DIR* openListing(int fd);
struct dirent* nextEntry(DIR* listing);

} // namespace dbase::file_reads
