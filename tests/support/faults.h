// Failures on demand for tests of the paths a full disk or a crash takes.
#pragma once

#include "dbase/fault.h"
#include "dbase/file_writes.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace testsupport {

// A layer under the engine's writes that passes every call to the system: a test's layer overrides
// the calls it makes fail.
class SystemCalls : public dbase::file_writes::Layer {
public:
    ssize_t write(int fd, const void* data, std::size_t len, off_t offset) override {
        return ::pwrite(fd, data, len, offset);
    }
    int sync(int fd) override { return ::fdatasync(fd); }
    int truncate(int fd, off_t length) override { return ::ftruncate(fd, length); }
    int make(int dirFd, const char* name, int flags, mode_t mode) override {
        return ::openat(dirFd, name, flags | O_CREAT, mode);
    }
    int remove(int dirFd, const char* name) override { return ::unlinkat(dirFd, name, 0); }
    int rename(int fromDir, const char* from, int toDir, const char* to) override {
        return ::renameat(fromDir, from, toDir, to);
    }
    int syncFolder(int fd) override { return ::fsync(fd); }
    int makeUnnamed(int dirFd, int flags, mode_t mode) override {
        return ::openat(dirFd, ".", flags | O_TMPFILE, mode);
    }
    int link(int fd, int toDir, const char* to) override {
        return ::linkat(AT_FDCWD, ("/proc/self/fd/" + std::to_string(fd)).c_str(), toDir, to,
                        AT_SYMLINK_FOLLOW);
    }
    int setTimes(int fd, const struct timespec times[2]) override { return ::futimens(fd, times); }

protected:
    // A failed call, as the system reports one.
    static int ioError() {
        errno = EIO;
        return -1;
    }
};

// A disk that refuses to make any file (a unit's journal, a staged file) with `err`.
class RefusingMakes : public SystemCalls {
public:
    explicit RefusingMakes(int err) : err_(err) {}
    int make(int, const char*, int, mode_t) override {
        errno = err_;
        return -1;
    }

private:
    int err_;
};

// Every folder sync fails with `err` (EIO as a failing disk, EINVAL as a file system that cannot
// sync folders); counted in `tried`.
class FailingFolderSyncs : public SystemCalls {
public:
    explicit FailingFolderSyncs(int err) : err_(err) {}
    int syncFolder(int) override {
        ++tried;
        errno = err_;
        return -1;
    }
    int tried = 0;

private:
    int err_;
};

// Every write to one file (known by its device and inode, whatever descriptor writes it) fails with
// `err`: EIO as a failing disk, ENOSPC as a full one; counted in `refused`.
class FailingFileWrites : public SystemCalls {
public:
    FailingFileWrites(const std::filesystem::path& file, int err) : err_(err) {
        struct stat st {};
        if (::stat(file.c_str(), &st) == 0) {
            dev_ = st.st_dev;
            ino_ = st.st_ino;
        }
    }
    ssize_t write(int fd, const void* data, std::size_t len, off_t offset) override {
        struct stat st {};
        if (::fstat(fd, &st) == 0 && st.st_dev == dev_ && st.st_ino == ino_) {
            ++refused;
            errno = err_;
            return -1;
        }
        return SystemCalls::write(fd, data, len, offset);
    }
    int refused = 0;

private:
    int err_;
    dev_t dev_ = 0;
    ino_t ino_ = 0;
};

// Makes the listed renames of whole files (counted from 1 while it lives) fail as a full disk would.
class FailingRenames {
public:
    explicit FailingRenames(std::vector<int> which) {
        dbase::fault::setHook([which, n = 0](dbase::fault::Step step, const std::filesystem::path&) mutable {
            if (step != dbase::fault::Step::Rename) return std::error_code();
            ++n;
            if (std::find(which.begin(), which.end(), n) != which.end())
                return std::make_error_code(std::errc::no_space_on_device);
            return std::error_code();
        });
    }
    ~FailingRenames() { dbase::fault::setHook({}); }
    FailingRenames(const FailingRenames&) = delete;
    FailingRenames& operator=(const FailingRenames&) = delete;
};

// A full disk for a while: files of this process may grow only to a given size (writes past it fail
// with EFBIG, the signal they raise is ignored meanwhile).

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old_);
        handler_ = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit lim = old_;
        lim.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lim);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, handler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    struct rlimit old_ {};
    void (*handler_)(int) = SIG_DFL;
};

} // namespace testsupport
