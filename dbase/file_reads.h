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

} // namespace dbase::file_reads
