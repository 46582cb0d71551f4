// A layer under the engine's writes, syncs and folder changes (dbase::file_writes) that passes every
// call to the system and notes what it did, each file by its inode (names change by renames): "write
// <inode>", "sync <inode>", "truncate <inode>", "make <name>", "make unnamed", "link <name>",
// "folder" (a folder sync), "times <inode>".
// Plain C++, so the engine's tests use it without Qt. In force while a Recording lives.
#pragma once

#include "dbase/file_writes.h"

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace testsupport {

class FileEvents : public dbase::file_writes::Layer {
public:
    std::vector<std::string> seen;

    ssize_t write(int fd, const void* data, std::size_t len, off_t offset) override {
        seen.push_back("write " + inode(fd));
        return ::pwrite(fd, data, len, offset);
    }
    int sync(int fd) override {
        seen.push_back("sync " + inode(fd));
        return ::fdatasync(fd);
    }
    int truncate(int fd, off_t length) override {
        seen.push_back("truncate " + inode(fd));
        return ::ftruncate(fd, length);
    }
    int make(int dirFd, const char* name, int flags, mode_t mode) override {
        seen.push_back(std::string("make ") + name);
        return ::openat(dirFd, name, flags | O_CREAT, mode);
    }
    int remove(int dirFd, const char* name) override { return ::unlinkat(dirFd, name, 0); }
    int rename(int fromDir, const char* from, int toDir, const char* to) override {
        return ::renameat(fromDir, from, toDir, to);
    }
    int syncFolder(int fd) override {
        seen.push_back("folder");
        return ::fsync(fd);
    }
    int makeUnnamed(int dirFd, int flags, mode_t mode) override {
        seen.push_back("make unnamed");
        return ::openat(dirFd, ".", flags | O_TMPFILE, mode);
    }
    int link(int fd, int toDir, const char* to) override {
        seen.push_back(std::string("link ") + to);
        return ::linkat(AT_FDCWD, ("/proc/self/fd/" + std::to_string(fd)).c_str(), toDir, to,
                        AT_SYMLINK_FOLLOW);
    }
    int setTimes(int fd, const struct timespec times[2]) override {
        seen.push_back("times " + inode(fd));
        return ::futimens(fd, times);
    }

    // How many events start with `head`.
    std::size_t count(const std::string& head) const {
        return std::size_t(std::count_if(seen.begin(), seen.end(),
                                         [&](const std::string& s) { return s.rfind(head, 0) == 0; }));
    }
    // The place of the first event starting with `head`; seen.size() when there is none.
    std::size_t first(const std::string& head) const {
        for (std::size_t i = 0; i < seen.size(); ++i)
            if (seen[i].rfind(head, 0) == 0) return i;
        return seen.size();
    }
    static std::string inode(int fd) {
        struct stat st {};
        ::fstat(fd, &st);
        return std::to_string(st.st_ino);
    }
    static std::string inode(const std::filesystem::path& p) {
        struct stat st {};
        ::lstat(p.c_str(), &st);
        return std::to_string(st.st_ino);
    }
};

class Recording {
public:
    explicit Recording(FileEvents& events) { dbase::file_writes::setLayer(&events); }
    ~Recording() { dbase::file_writes::setLayer(nullptr); }
    Recording(const Recording&) = delete;
    Recording& operator=(const Recording&) = delete;
};

} // namespace testsupport
