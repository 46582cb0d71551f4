// A disk whose every call can be made to fail in turn: the engine's writes (file_writes) and its reads,
// looks and opens (file_reads) pass through one counting layer, and a plan says which calls fail and
// how: the Nth once, the Nth and every one after it until the disk answers again, the Nth and the
// (N+M)th (a fault and a second one while the engine reads again what the first gave up), or the data
// folder losing this account's search right at the Nth call (its mode 0664 for a moment: the account
// owning it may still write it, but may pass through it no more). Plain C++, for the engine's tests
// and the program's.
#pragma once

#include "dbase/error.h"
#include "dbase/file_reads.h"
#include "dbase/file_writes.h"
#include "tests/support/faults.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>
#include <vector>

namespace testsupport {

// What a call of the layer does to the disk: reads it (a read, a status, an open, a look at a right),
// or changes it (a write; an open to write is both).
enum class CallKind { Read, Change };

struct FaultPlan {
    enum class Mode {
        None,    // nothing fails: the calls are only counted
        Once,    // call `at` fails
        ForGood, // call `at` and every later one fail, until the disk answers
        Twice,   // call `at` fails, and call `at` + `then`
        Search,  // from call `at`, `folder` lets this account pass no more (the calls themselves run)
        OnceThenForGood, // call `at` fails, and call `at` + `then` and every later one
    };
    Mode mode = Mode::None;
    long at = 0;
    long then = 0;
    int err = EIO;
    std::filesystem::path folder; // for Search
    int thenErr = 0; // for Twice and OnceThenForGood: the later faults' errno (0: the same as the first's)
};

inline const char* nameOf(FaultPlan::Mode m) {
    static const char* const names[] = {"none", "once", "for good", "twice", "search right lost",
                                        "once, then for good"};
    return names[int(m)];
}

// One call the disk failed: what it did, its errno, and whether the folder took part in it: a call on
// the folder itself (a look at it, its opening, its sync, an unnamed file made in it) or one that
// finds a name in it (an open, a look, a make, a removal or a rename by name), not one on an open
// file's descriptor.
struct FailedCall {
    CallKind kind;
    int err;
    bool folder;
    bool openToWrite;
    const char* name;
};

// Counts every call of both layers (calls, from 1) and fails those the plan names with its errno.
class FaultyDisk : public SystemCalls, public dbase::file_reads::Layer {
public:
    explicit FaultyDisk(FaultPlan plan = {}) : plan_(std::move(plan)) {}
    ~FaultyDisk() override { answer(); }
    FaultyDisk(const FaultyDisk&) = delete;
    FaultyDisk& operator=(const FaultyDisk&) = delete;

    // Puts the layer under the engine's calls.
    void install() {
        dbase::file_writes::setLayer(this);
        dbase::file_reads::setLayer(this);
        installed_ = true;
    }
    // The disk answers again: nothing fails from here, the folder is passable again, and the engine
    // calls the system directly.
    void answer() {
        if (installed_) {
            dbase::file_writes::setLayer(nullptr);
            dbase::file_reads::setLayer(nullptr);
            installed_ = false;
        }
        if (searchTaken_) {
            ::chmod(plan_.folder.c_str(), searchMode_);
            searchTaken_ = false;
        }
    }

    long calls = 0;         // calls made so far
    bool keepNames = false; // each call's name is kept in `names`, in their order
    std::vector<const char*> names;
    long failed = 0;         // calls failed so far
    bool readFailed = false; // a failed call was a read, a look or an open
    bool changeFailed = false;
    std::vector<FailedCall> failures; // every failed call, in order
    // Whether the disk still refuses every call (a plan for good, past its call).
    bool refusing() const {
        return installed_ && plan_.mode == FaultPlan::Mode::ForGood && calls >= plan_.at;
    }

    // --- file_writes::Layer ----------------------------------------------------------------------
    ssize_t write(int fd, const void* data, std::size_t len, off_t offset) override {
        return fails(CallKind::Change, "write") ? -1 : SystemCalls::write(fd, data, len, offset);
    }
    int sync(int fd) override { return fails(CallKind::Change, "sync") ? -1 : SystemCalls::sync(fd); }
    int truncate(int fd, off_t length) override {
        return fails(CallKind::Change, "truncate") ? -1 : SystemCalls::truncate(fd, length);
    }
    int make(int dirFd, const char* name, int flags, mode_t mode) override {
        return fails(CallKind::Change, "make", Target::Folder) ? -1 : SystemCalls::make(dirFd, name, flags, mode);
    }
    int remove(int dirFd, const char* name) override {
        return fails(CallKind::Change, "remove", Target::Folder) ? -1 : SystemCalls::remove(dirFd, name);
    }
    int rename(int fromDir, const char* from, int toDir, const char* to) override {
        return fails(CallKind::Change, "rename", Target::Folder) ? -1 : SystemCalls::rename(fromDir, from, toDir, to);
    }
    int syncFolder(int fd) override {
        return fails(CallKind::Change, "syncFolder", Target::Folder) ? -1 : SystemCalls::syncFolder(fd);
    }
    int makeUnnamed(int dirFd, int flags, mode_t mode) override {
        return fails(CallKind::Change, "makeUnnamed", Target::Folder) ? -1 : SystemCalls::makeUnnamed(dirFd, flags, mode);
    }
    int link(int fd, int toDir, const char* to) override {
        return fails(CallKind::Change, "link", Target::Folder) ? -1 : SystemCalls::link(fd, toDir, to);
    }
    int setTimes(int fd, const struct timespec times[2]) override {
        return fails(CallKind::Change, "setTimes") ? -1 : SystemCalls::setTimes(fd, times);
    }

    // --- file_reads::Layer -----------------------------------------------------------------------
    ssize_t readAt(int fd, void* dst, std::size_t len, off_t offset) override {
        return fails(CallKind::Read, "readAt") ? -1 : ::pread(fd, dst, len, offset);
    }
    ssize_t readAtV(int fd, const iovec* parts, int count, off_t offset) override {
        return fails(CallKind::Read, "readAtV") ? -1 : ::preadv(fd, parts, count, offset);
    }
    ssize_t read(int fd, void* dst, std::size_t len) override {
        return fails(CallKind::Read, "read") ? -1 : ::read(fd, dst, len);
    }
    int status(int fd, struct stat* st) override {
        return fails(CallKind::Read, "status", folderAt(fd, "")) ? -1 : ::fstat(fd, st);
    }
    int statusAt(int dirFd, const char* name, struct stat* st, int flags) override {
        return fails(CallKind::Read, "statusAt", folderAt(dirFd, name)) ? -1 : ::fstatat(dirFd, name, st, flags);
    }
    int open(int dirFd, const char* name, int flags) override {
        // An open to write is the first step of a change too: its failure may be told as the write's.
        const bool toWrite = (flags & O_ACCMODE) != O_RDONLY;
        const bool failed = fails(CallKind::Read, "open",
                                  folderAt(dirFd, name), toWrite);
        if (failed && toWrite) changeFailed = true;
        return failed ? -1 : ::openat(dirFd, name, flags);
    }
    int access(int dirFd, const char* name, int mode, int flags) override {
        return fails(CallKind::Read, "access", folderAt(dirFd, name)) ? -1 : ::faccessat(dirFd, name, mode, flags);
    }
    int lock(int fd, int cmd, struct flock* range) override {
        return failsLock("lock") ? -1 : ::fcntl(fd, cmd, range);
    }
    int lockWhole(int fd, int operation) override {
        return failsLock("lockWhole") ? -1 : ::flock(fd, operation);
    }
    int fileFlags(int fd, int cmd, int flags) override {
        return fails(CallKind::Read, "fileFlags", folderAt(fd, "")) ? -1 : ::fcntl(fd, cmd, flags);
    }
    DIR* openListing(int fd) override {
        return fails(CallKind::Read, "openListing", Target::Folder) ? nullptr : ::fdopendir(fd);
    }
    struct dirent* nextEntry(DIR* listing) override {
        return fails(CallKind::Read, "nextEntry", Target::Folder) ? nullptr : ::readdir(listing);
    }
    int makeFolder(int dirFd, const char* name, mode_t mode) override {
        return fails(CallKind::Change, "makeFolder", Target::Folder) ? -1 : ::mkdirat(dirFd, name, mode);
    }
    int removeFolder(int dirFd, const char* name) override {
        return fails(CallKind::Change, "removeFolder", Target::Folder) ? -1 : ::unlinkat(dirFd, name, AT_REMOVEDIR);
    }
    int setMode(int fd, mode_t mode) override { return fails(CallKind::Change, "setMode") ? -1 : ::fchmod(fd, mode); }
    int setOwner(int fd, uid_t owner, gid_t group) override {
        return fails(CallKind::Change, "setOwner") ? -1 : ::fchown(fd, owner, group);
    }

private:
    FaultPlan plan_;
    bool installed_ = false;
    bool searchTaken_ = false;
    mode_t searchMode_ = 0;

    // A lock is taken for a read or for a write: its failure may be told as either.
    bool failsLock(const char* name) {
        const bool failed = fails(CallKind::Read, name, Target::File, true);
        if (failed) changeFailed = true;
        return failed;
    }

    enum class Target { File, Folder };
    // Whether a folder takes part in a call: it names an entry of the folder `dirFd`, or `dirFd` (with
    // no name) is a folder itself (looked at directly, past the layer).
    static Target folderAt(int dirFd, const char* name) {
        if (*name) return Target::Folder;
        struct stat st {};
        return ::fstat(dirFd, &st) == 0 && S_ISDIR(st.st_mode) ? Target::Folder : Target::File;
    }

    bool fails(CallKind kind, const char* name, Target target = Target::File, bool openToWrite = false) {
        ++calls;
        if (keepNames) names.push_back(name);
        using M = FaultPlan::Mode;
        bool fail = false;
        switch (plan_.mode) {
        case M::None:
            break;
        case M::Once:
            fail = calls == plan_.at;
            break;
        case M::ForGood:
            fail = calls >= plan_.at;
            break;
        case M::Twice:
            fail = calls == plan_.at || calls == plan_.at + plan_.then;
            break;
        case M::OnceThenForGood:
            fail = calls == plan_.at || calls >= plan_.at + plan_.then;
            break;
        case M::Search:
            if (calls == plan_.at && !searchTaken_) {
                struct stat st {};
                if (::stat(plan_.folder.c_str(), &st) == 0) {
                    searchMode_ = st.st_mode & 07777;
                    searchTaken_ = ::chmod(plan_.folder.c_str(), searchMode_ & ~mode_t(0111)) == 0;
                }
            }
            break;
        }
        if (!fail) return false;
        ++failed;
        (kind == CallKind::Read ? readFailed : changeFailed) = true;
        const int err = (plan_.mode == FaultPlan::Mode::Twice || plan_.mode == FaultPlan::Mode::OnceThenForGood) &&
                                calls != plan_.at && plan_.thenErr
                            ? plan_.thenErr
                            : plan_.err;
        failures.push_back({kind, err, target == Target::Folder, openToWrite, name});
        errno = err;
        return true;
    }
};

// The faults every call meets in turn: a failing disk (EIO), a network file system's stale handle
// (ESTALE), a full disk (ENOSPC) and a process out of descriptors (EMFILE).
inline constexpr int kDiskErrors[] = {EIO, ESTALE, ENOSPC, EMFILE};

// What is wrong with the engine's refusal (or warning) a cell's disk gave: "" where it says what
// happened: the disk's error in the engine's words for the call that failed with it (a read's as a
// read error, a write's or an open to write's as a write error, and a call the folder took part in,
// or any call once the folder's search right was taken, as the folder out of reach); never a damaged file, a
// read-only one, an odd entry or a missing right. Each failed call is judged by itself: the refusal
// must name the words of a failed call whose kind its code fits.
inline std::string wrongWords(const dbase::Error& e, const FaultyDisk& disk, const FaultPlan& plan) {
    using dbase::ErrorCode;
    const std::string what = e.what();
    if (plan.mode == FaultPlan::Mode::Search)
        return e.unreachableFolder() ? "" : "not told as the folder out of reach: " + what;
    if (!e.unreachableFolder() && e.code() != ErrorCode::ReadErr && e.code() != ErrorCode::WriteErr)
        return "not told as the disk's error: " + what;
    bool worded = false, fits = false;
    for (const FailedCall& c : disk.failures) {
        if (what.find(std::strerror(c.err)) == std::string::npos) continue;
        worded = true;
        if (e.unreachableFolder())
            fits = fits || c.folder;
        else if (e.code() == ErrorCode::WriteErr)
            fits = fits || c.kind == CallKind::Change || c.openToWrite;
        else
            fits = fits || c.kind == CallKind::Read;
    }
    if (!worded) return "without the disk's words: " + what;
    if (fits) return "";
    if (e.unreachableFolder()) return "out of reach where no call of the folder failed: " + what;
    if (e.code() == ErrorCode::WriteErr) return "a failed read told as a write error: " + what;
    return "a failed write told as a read error: " + what;
}

// An error that says its change may still be completed, or dropped, by the next open of the folder
// (the engine's leftToNextOpen(), where its errors have it): the judge takes either outcome for it,
// and nothing else of a refusal.
template <class E>
auto saysLeftToNextOpen(const E& e, int) -> decltype(bool(e.leftToNextOpen())) {
    return e.leftToNextOpen();
}
template <class E>
bool saysLeftToNextOpen(const E&, long) {
    return false;
}
inline bool leftToNextOpen(const dbase::Error& e) {
    return saysLeftToNextOpen(e, 0);
}

// Whether a read was refused with the disk's error (or the folder's, out of reach).
inline bool refusedByDisk(const dbase::Error& e, const FaultPlan& plan) {
    if (e.unreachableFolder()) return true;
    const std::string what = e.what();
    return (e.code() == dbase::ErrorCode::ReadErr || e.code() == dbase::ErrorCode::WriteErr) &&
           (what.find(std::strerror(plan.err)) != std::string::npos ||
            (plan.thenErr && what.find(std::strerror(plan.thenErr)) != std::string::npos));
}

// The plain files of `from` copied into `to` (made where missing).
inline void copyFolder(const std::filesystem::path& from, const std::filesystem::path& to) {
    namespace fs = std::filesystem;
    fs::create_directories(to);
    for (const fs::directory_entry& e : fs::directory_iterator(from))
        if (e.is_regular_file())
            fs::copy_file(e.path(), to / e.path().filename(), fs::copy_options::overwrite_existing);
}

} // namespace testsupport
