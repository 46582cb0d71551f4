// The private staging folders of a data folder: made, checked, renamed out of and removed through
// their descriptors (see staging_folder.h).
#include "staging_folder.h"

#include "error.h"
#include "file_lock.h"
#include "file_modes.h"
#include "file_reads.h"
#include "file_writes.h"
#include "journal.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dbase {

namespace fs = std::filesystem;

namespace {

// Makes the lock file of the staging folder `folder` and takes its lock: -1 with errno where the file
// is there already (EEXIST: a copy that took the folder for a dead one's made it first) or its lock
// is held (EAGAIN), or the disk refused the lock (its errno, and `lockFailed` set).
int takeNewLock(const FolderFiles& folder, bool& lockFailed) {
    lockFailed = false;
    const int lock = file_writes::make(folder.fd(), std::string(StagingFolder::kLockName).c_str(),
                                       O_RDWR | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (lock < 0) return lock;
    const Locked held = tryLock(lock, 0, LockKind::Exclusive);
    if (held) return lock;
    ::close(lock);
    lockFailed = held.failed();
    errno = held.err;
    return -1;
}

} // namespace

StagingFolder FolderFiles::makeStaging() const {
    for (int attempt = 0;; ++attempt) {
        const std::string name = std::string(StagingFolder::kPrefix) + randomName();
        // Made narrow and left so: its files are nobody else's business until they are renamed out.
        if (file_writes::makeFolder(fd_, name.c_str(), 0700) != 0) {
            if (errno == EEXIST && attempt < 8) continue;
            refuseMake(name, errno);
        }
        if (staging_hooks::afterMaking) staging_hooks::afterMaking(pathOf(name));
        // From here on the folder is reached through this descriptor only.
        const int fd = file_reads::open(fd_, name.c_str(), kFolderFlags);
        struct stat st {};
        const bool looked = fd >= 0 && file_reads::status(fd, &st) == 0;
        if (!looked && errno != ENOENT && errno != ELOOP && errno != ENOTDIR) {
            // The disk refused the open or the look: nothing says another entry stands there.
            const int err = errno;
            if (fd >= 0) ::close(fd);
            refuseRead(name, err);
        }
        if (!looked || st.st_uid != geteuid() || !StagingFolder::isPrivate(st)) {
            // Another account renamed an entry of its own over the fresh name at once: not ours,
            // left where it stands, and nothing is made in it. Another is made, a few times over.
            if (fd >= 0) ::close(fd);
            if (attempt < 8) continue;
            raise(ErrorCode::NotPlainFile, pathOf(name).string() +
                                               ": another entry took the place of the staging folder made; "
                                               "refused, nothing is written into it");
        }
        // Whatever the umask took away, its owner writes in it; where the disk refuses the change to a
        // folder that lacks those bits, nothing can be staged in it.
        if (file_writes::setMode(fd, 0700) != 0 && (st.st_mode & 0700) != 0700) {
            const int err = errno;
            ::close(fd);
            (void)file_writes::removeFolder(fd_, name.c_str());
            raise(ErrorCode::WriteErr, pathOf(name).string() + ": " + std::strerror(err));
        }
        FolderFiles folder(fd, pathOf(name));
        folder.rightsFd_ = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
        if (staging_hooks::beforeLocking) staging_hooks::beforeLocking(pathOf(name));
        bool lockFailed = false;
        const int lock = takeNewLock(folder, lockFailed);
        if (lock >= 0) return StagingFolder(*this, std::move(folder), lock);
        if (lockFailed) {
            const int err = errno;
            removeFolder(name, folder);
            raiseLockFailed(folder.pathOf(std::string(StagingFolder::kLockName)), err);
        }
        // Its lock file made or taken first: by a copy of this account that took the folder for a
        // dead one's (and removes it), or it is another folder of this account's renamed over the
        // fresh name; or the folder is gone (ENOENT: a member removed it, or swapped a folder of its
        // own in over it, while it was still empty). Left to it; another is made.
        const int err = errno;
        if ((err == EEXIST || err == EAGAIN || err == ENOENT) && attempt < 8) continue;
        file_modes::raiseNotMade(pathOf(name) / std::string(StagingFolder::kLockName), err);
    }
}

bool StagingFolder::isStagingName(std::string_view name) {
    if (name.size() != kPrefix.size() + 16 || name.substr(0, kPrefix.size()) != kPrefix) return false;
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(kPrefix.size()), name.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

bool StagingFolder::isPrivate(const struct stat& st) {
    return S_ISDIR(st.st_mode) && (st.st_mode & 077) == 0;
}

StagingFolder::StagingFolder(const FolderFiles& data, FolderFiles folder, int lockFd)
    : data_(&data), folder_(std::move(folder)), lockFd_(lockFd) {}

StagingFolder::StagingFolder(StagingFolder&& other) noexcept
    : data_(other.data_), folder_(std::move(other.folder_)), lockFd_(other.lockFd_), keep_(other.keep_) {
    other.folder_.reset();
    other.lockFd_ = -1;
}

StagingFolder::~StagingFolder() {
    if (!folder_) return;
    const std::string n = name();
    // Through its descriptor: a folder put at its name meanwhile is left as it is.
    if (!keep_) data_->removeFolder(n, *folder_);
    folder_.reset();
    // The lock goes last: until the folder is gone, no other copy takes it for a leftover.
    if (lockFd_ >= 0) ::close(lockFd_);
}

int StagingFolder::renameOut(std::string_view from, std::string_view to) const {
    return data_->renameFrom(*folder_, from, to);
}

bool StagingFolder::anyMovedOut(const std::vector<std::pair<fs::path, fs::path>>& renames) const {
    return std::any_of(renames.begin(), renames.end(), [this](const auto& r) {
        return !folder_->entry(r.first.filename().string()) && errno == ENOENT;
    });
}

namespace {

// Whether a fresh look at `data` finds every name and no journal among them.
bool noJournalIn(const FolderFiles& data) {
    try {
        const std::vector<std::string> names = data.allNames();
        return std::none_of(names.begin(), names.end(), [](const std::string& n) { return Journal::isJournalName(n); });
    } catch (const Error&) {
        return false; // a journal may be among the names not read
    }
}

// The lock of the staging folder `dir` when its maker is gone: its lock file's, taken here, or one
// made here where its maker died before making it. -1 while its maker lives.
int lockOfDead(const FolderFiles& dir, const std::string& name) {
    const std::string lockName(StagingFolder::kLockName);
    int lock = file_reads::open(dir.fd(), lockName.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (lock < 0 && errno == ENOENT) {
        bool lockFailed = false; // a lock the disk refuses: its maker may live, the folder is left
        lock = takeNewLock(dir, lockFailed);
        if (lock >= 0 || errno != EEXIST) return lock;
        lock = file_reads::open(dir.fd(), lockName.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    }
    if (lock < 0) return -1;
    if (staging_hooks::beforeTaking) staging_hooks::beforeTaking(name);
    // Held by its maker, or the disk refuses the lock: its maker may live, and the folder is left.
    if (tryLock(lock, 0, LockKind::Exclusive)) return lock;
    ::close(lock);
    return -1;
}

} // namespace

void StagingFolder::removeLeftovers(const FolderFiles& data, const std::vector<std::string>& names) {
    for (const std::string& n : names) {
        if (!isStagingName(n)) continue;
        std::optional<FolderFiles> dir;
        try {
            dir = data.openFolder(n);
        } catch (const Error&) {
            continue;
        }
        struct stat st {};
        // Another account's is its own; a folder others may enter is none this engine made.
        if (!dir || file_reads::status(dir->fd(), &st) != 0 || st.st_uid != geteuid() || !isPrivate(st)) continue;
        const int lock = lockOfDead(*dir, n);
        if (lock < 0) continue;
        // Its maker may have written a journal naming its files after `names` was listed, and died.
        if (noJournalIn(data)) data.removeFolder(n, *dir);
        ::close(lock);
    }
}

} // namespace dbase
