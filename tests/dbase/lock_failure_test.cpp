// A lock the disk refuses (a failing disk's EIO, a network file system's stale handle or its lock
// manager gone, ENOLCK) is the disk's failure: the operation is refused with the disk's words, as a
// read error naming the file, never as another user holding it; and what it refused is never carried
// out later. A lock the disk would not let go is let go again, or with its descriptor, so no other copy
// waits for it.
#include "dbase/database.h"
#include "dbase/error.h"
#include "dbase/file_lock.h"
#include "dbase/file_reads.h"
#include "dbase/staging_folder.h"
#include "dbase/table.h"
#include "tests/seam/operations.h"
#include "tests/support/fault_matrix.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace dbase;

namespace {

// The system's calls, with the locks chosen by a case failing with its errno: a byte-range lock
// (its command's kind: taken, let go; the byte; the file's name, or a part of its path), or a
// whole-file lock.
struct LockSite {
    const char* what;
    short type;           // F_RDLCK, F_WRLCK or F_UNLCK
    off_t byte;           // the byte locked
    const char* fileHas;  // a part of the file's path
};

class FailingLocks : public testsupport::SystemCalls, public file_reads::Layer {
public:
    FailingLocks(LockSite site, int err) : site_(site), err_(err) {
        file_reads::setLayer(this);
        file_writes::setLayer(this);
    }
    ~FailingLocks() override { answer(); }
    void answer() {
        file_reads::setLayer(nullptr);
        file_writes::setLayer(nullptr);
    }
    int failed = 0;

    int lock(int fd, int cmd, struct flock* range) override {
        if (cmd != F_OFD_GETLK && range->l_type == site_.type && range->l_start == site_.byte &&
            pathOf(fd).find(site_.fileHas) != std::string::npos) {
            ++failed;
            errno = err_;
            return -1;
        }
        return ::fcntl(fd, cmd, range);
    }

    ssize_t readAt(int fd, void* dst, std::size_t len, off_t offset) override { return ::pread(fd, dst, len, offset); }
    ssize_t readAtV(int fd, const iovec* parts, int count, off_t offset) override {
        return ::preadv(fd, parts, count, offset);
    }
    ssize_t read(int fd, void* dst, std::size_t len) override { return ::read(fd, dst, len); }
    int status(int fd, struct stat* st) override { return ::fstat(fd, st); }
    int statusAt(int dirFd, const char* name, struct stat* st, int flags) override {
        return ::fstatat(dirFd, name, st, flags);
    }
    int open(int dirFd, const char* name, int flags) override { return ::openat(dirFd, name, flags); }
    int access(int dirFd, const char* name, int mode, int flags) override {
        return ::faccessat(dirFd, name, mode, flags);
    }

private:
    LockSite site_;
    int err_;
    static std::string pathOf(int fd) {
        std::error_code ec;
        return fs::read_symlink("/proc/self/fd/" + std::to_string(fd), ec).string();
    }
};

using namespace seamops;

struct LockCase {
    LockSite site;
    std::function<void(Database& db)> run;
};

const std::vector<LockCase>& lockCases() {
    using namespace lock_byte;
    static const std::vector<LockCase> all = {
        {{"the open lock of a table", F_RDLCK, Open, kItems}, seamops::open},
        {{"the sole use of a table", F_WRLCK, Open, kItems},
         [](Database& db) {
             Table t(db, kItems);
             t.setExclusive(true);
             t.open();
         }},
        {{"the shared write lock of the open's whole read", F_RDLCK, Write, kItems}, seamops::open},
        {{"the write lock of a save", F_WRLCK, Write, kItems}, save},
        {{"the turn of the write lock", F_WRLCK, WriteTurn, kItems}, save},
        {{"the commit lock", F_WRLCK, Commit, "kelvaro.lck"}, unit},
        {{"the unit's own journal", F_WRLCK, lock_byte::Journal, ".jnl"}, unit},
        {{"the sole use a pack asks for", F_WRLCK, Open, kItems}, emptying},
        {{"the new file a pack writes", F_WRLCK, Write, StagingFolder::kPrefix.data()}, pack},
        {{"the staging folder's lock", F_WRLCK, 0, StagingFolder::kLockName.data()}, pack},
    };
    return all;
}

// A lock failing with the disk's error at each site: refused with the disk's words, naming the file,
// never as another user's; and what was refused is not found carried out by the next start.
TEST(LockFailure, TheDisksErrorAtEveryLockIsToldAsTheDisksNeverAnotherUser) {
    testsupport::TempDir root{"kelvaro-lock-failure", /*inMemory=*/true};
    const fs::path fixture = root.path() / "fixture";
    fs::create_directories(fixture);
    makeFixture(fixture);
    const std::string items = stored(fixture, kItems), names = stored(fixture, kNames);
    int n = 0;
    for (const LockCase& c : lockCases())
        for (const int err : {EIO, ESTALE, ENOLCK}) {
            SCOPED_TRACE(std::string(c.site.what) + ", " + std::strerror(err));
            const fs::path folder = root.path() / std::to_string(++n);
            testsupport::copyFolder(fixture, folder);
            int failed = 0;
            try {
                Database db(folder);
                FailingLocks disk(c.site, err);
                try {
                    c.run(db);
                    ADD_FAILURE() << "not refused";
                } catch (const Error& e) {
                    const std::string what = e.what();
                    EXPECT_EQ(e.code(), ErrorCode::ReadErr) << what;
                    EXPECT_NE(what.find(std::strerror(err)), std::string::npos) << what;
                    EXPECT_NE(what.find(c.site.fileHas), std::string::npos) << what;
                    for (const char* other : {"another user", "in use", "saving", "another entry"})
                        EXPECT_EQ(what.find(other), std::string::npos) << what;
                }
                failed = disk.failed;
            } catch (const Error& e) {
                ADD_FAILURE() << "the close refused: " << e.what();
            }
            EXPECT_GT(failed, 0) << "the lock was never asked for";
            // Refused: the next start finds the tables as they were.
            EXPECT_EQ(stored(folder, kItems), items);
            EXPECT_EQ(stored(folder, kNames), names);
        }
}

// The commit lock the disk would not let go is let go with its descriptor: another copy takes it at
// once, not after its wait, and the first takes it again for its next unit.
TEST(LockFailure, ACommitLockNotLetGoIsLetGoWithItsFile) {
    testsupport::TempDir root{"kelvaro-lock-failure", /*inMemory=*/true};
    makeFixture(root.path());
    Database first(root.path());
    Database second(root.path());
    second.setLockWait(0);
    {
        FailingLocks disk({"letting go of the commit lock", F_UNLCK, lock_byte::Commit, "kelvaro.lck"}, EIO);
        unit(first);
        EXPECT_GT(disk.failed, 0);
    }
    EXPECT_NO_THROW(unit(second));
    EXPECT_NO_THROW(unit(first));
    EXPECT_EQ(stored(root.path(), kNames), "alma;beta;*dio;anyag;anyag;anyag;");
}

// A table's write lock the disk would not let go after a save is let go at the table's next read:
// another copy's save then takes it without waiting.
TEST(LockFailure, AWriteLockNotLetGoIsLetGoAtTheNextRead) {
    testsupport::TempDir root{"kelvaro-lock-failure", /*inMemory=*/true};
    makeFixture(root.path());
    Database first(root.path());
    Table t(first, kItems);
    t.open();
    {
        FailingLocks disk({"letting go of the write lock", F_UNLCK, lock_byte::Write, kItems}, EIO);
        t.first();
        t.edit();
        t.setString("NEV", "banan");
        t.post();
        EXPECT_GT(disk.failed, 0);
    }
    t.first();
    Database second(root.path());
    second.setLockWait(0);
    EXPECT_NO_THROW(save(second));
    EXPECT_EQ(stored(root.path(), kItems), "banan;beta;*dio;");
}

} // namespace
