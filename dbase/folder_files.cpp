// Files and folders of a data folder, relative to its descriptor and never through a link (see
// folder_files.h).
#include "folder_files.h"

#include "error.h"
#include "fault.h"
#include "file_modes.h"
#include "file_reads.h"
#include "file_writes.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dbase {

namespace fs = std::filesystem;

namespace {

// The entry at `name` of `dirFd` that an open refused with `err`: a link, another kind of entry, or
// something the caller hears of by errno.
void refuseOddEntry(int dirFd, const fs::path& path, const std::string& name, int err, FolderFiles::Entry wanted) {
    if (err == ELOOP) raiseNotPlain(path, Found::Link, wanted);
    if (err != ENOTDIR && err != ENXIO && err != EISDIR) return;
    struct stat st {};
    if (file_reads::statusAt(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return;
    if (S_ISLNK(st.st_mode)) raiseNotPlain(path, Found::Link, wanted);
    if (wanted == FolderFiles::Entry::Folder ? !S_ISDIR(st.st_mode) : !S_ISREG(st.st_mode))
        raiseNotPlain(path, Found::OtherKind, wanted);
}

} // namespace

void raiseNotPlain(const fs::path& path, Found found, FolderFiles::Entry wanted) {
    const bool folderWanted = wanted == FolderFiles::Entry::Folder;
    raise(ErrorCode::NotPlainFile,
          path.string() + ": " +
              (found == Found::Link ? std::string("a symbolic link, not a plain ") + (folderWanted ? "folder" : "file")
                                    : std::string(folderWanted ? "not a folder" : "not a plain file")) +
              "; refused, nothing is written through it");
}

void raiseMoreNames(const fs::path& path, nlink_t names) {
    raise(ErrorCode::NotPlainFile, path.string() + ": a file of " + std::to_string(names) +
                                       " names (hard links), not one; refused, nothing is written through it");
}

FolderFiles::FolderFiles(int fd, fs::path path) : fd_(fd), path_(std::move(path)) {}

FolderFiles::FolderFiles(FolderFiles&& other) noexcept
    : fd_(other.fd_), path_(std::move(other.path_)), rightsFd_(other.rightsFd_),
      cannotSync_(other.cannotSync_) {
    other.fd_ = -1;
    other.rightsFd_ = -1;
}

FolderFiles& FolderFiles::operator=(FolderFiles&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        if (rightsFd_ >= 0) ::close(rightsFd_);
        fd_ = other.fd_;
        path_ = std::move(other.path_);
        rightsFd_ = other.rightsFd_;
        cannotSync_ = other.cannotSync_;
        other.fd_ = -1;
        other.rightsFd_ = -1;
    }
    return *this;
}

FolderFiles FolderFiles::duplicate() const {
    FolderFiles copy(::fcntl(fd_, F_DUPFD_CLOEXEC, 0), path_);
    if (copy.fd_ < 0) raise(ErrorCode::ReadErr, path_.string() + ": " + std::strerror(errno));
    if (rightsFd_ >= 0) copy.rightsFd_ = ::fcntl(rightsFd_, F_DUPFD_CLOEXEC, 0);
    copy.cannotSync_ = cannotSync_;
    return copy;
}

FolderFiles::~FolderFiles() {
    if (fd_ >= 0) ::close(fd_);
    if (rightsFd_ >= 0) ::close(rightsFd_);
}

std::optional<FolderFiles> FolderFiles::tryOpen(const fs::path& path, int& err) {
    int fd = file_reads::open(AT_FDCWD, path.c_str(), kFolderFlags);
    // A folder this account may pass through but not list: its files are still reached by name.
    if (fd < 0 && errno == EACCES) fd = file_reads::open(AT_FDCWD, path.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) return FolderFiles(fd, path);
    err = errno;
    refuseOddEntry(AT_FDCWD, path, path.string(), err, Entry::Folder);
    errno = err;
    return std::nullopt;
}

std::optional<FolderFiles> FolderFiles::lookAt(const fs::path& path) {
    int err = 0;
    try {
        return tryOpen(path, err);
    } catch (const Error&) {
        return std::nullopt;
    }
}

FolderFiles FolderFiles::open(const fs::path& path) {
    int err = 0;
    std::optional<FolderFiles> f = tryOpen(path, err);
    if (f) return std::move(*f);
    if (err == ENOENT) raise(ErrorCode::NoSuchTable, path.string() + ": no such folder");
    raiseUnreachableFolder(path.string(), err);
}

int FolderFiles::openFile(std::string_view name, int flags, Names names) const {
    const std::string n(name);
    // Non-blocking, so a pipe planted at the name cannot hold the open; a plain file ignores it.
    const int fd = file_reads::open(fd_, n.c_str(), flags | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        refuseOddEntry(fd_, pathOf(n), n, err, Entry::File);
        errno = err;
        return -1;
    }
    struct stat st {};
    if (file_reads::status(fd, &st) != 0) {
        const int err = errno;
        ::close(fd);
        refuseRead(n, err);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        raiseNotPlain(pathOf(n), Found::OtherKind, Entry::File);
    }
    if (names == Names::OnlyThis && st.st_nlink != 1) {
        ::close(fd);
        raiseMoreNames(pathOf(n), st.st_nlink);
    }
    // Blocking again. A status of the flags the disk refuses is its failure: never taken as flags
    // (all bits set would make every later write append).
    const int was = file_reads::fileFlags(fd, F_GETFL);
    if (was == -1 || file_reads::fileFlags(fd, F_SETFL, was & ~O_NONBLOCK) != 0) {
        const int err = errno;
        ::close(fd);
        refuseRead(n, err);
    }
    return fd;
}

std::optional<FolderFiles> FolderFiles::openFolder(std::string_view name) const {
    const std::string n(name);
    const int fd = file_reads::open(fd_, n.c_str(), kFolderFlags);
    if (fd >= 0) return FolderFiles(fd, pathOf(n));
    const int err = errno;
    refuseOddEntry(fd_, pathOf(n), n, err, Entry::Folder);
    errno = err;
    return std::nullopt;
}

std::optional<FolderFiles> FolderFiles::makeFolder(std::string_view name, Existing existing) const {
    const std::string n(name);
    // Made narrow, then given the folder's rights through its own descriptor.
    const bool made = file_writes::makeFolder(fd_, n.c_str(), 0700) == 0;
    if (!made && (errno != EEXIST || existing == Existing::Refuse)) return std::nullopt;
    std::optional<FolderFiles> f = openFolder(n);
    if (f && made) giveRights(f->fd(), Entry::Folder);
    return f;
}

std::string FolderFiles::randomName() {
    unsigned char bytes[8] = {};
    if (getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
        std::random_device device;
        for (unsigned char& b : bytes)
            b = static_cast<unsigned char>(device());
    }
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

int FolderFiles::makeExact(std::string_view name, int flags, bool readOnly) const {
    const std::string n(name);
    // Through the write layer, so a test that models a power cut sees the file made.
    // A file others write into is made narrow, then given its rights: none of them writes it while
    // its group may still be this account's own. A file no other account writes into (a journal:
    // without even the owner's write bit, the descriptor made writes it) is made with the folder's
    // read bits in the create itself, so that a copy killed before giveRights leaves one the others
    // read; where this account's umask strips some of them, it is empty until giveRights has run,
    // and a reader judges it by its size (journal_format.h, namesNothing).
    struct stat here {};
    const mode_t mode = !readOnly ? 0600
                        : file_reads::status(rightsFd_ >= 0 ? rightsFd_ : fd_, &here) == 0 ? (here.st_mode & 0444) | 0400
                                                                              : 0400;
    const int fd =
        file_writes::make(fd_, n.c_str(), (flags ? flags : O_RDWR) | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0) giveRights(fd, Entry::File, readOnly);
    return fd;
}

FolderFiles::Made FolderFiles::makeFresh(std::string_view prefix, std::string_view suffix, int flags,
                                         bool readOnly) const {
    for (int attempt = 0;; ++attempt) {
        Made m;
        m.name = std::string(prefix) + randomName() + std::string(suffix);
        m.fd = makeExact(m.name, flags, readOnly);
        if (m.fd >= 0) return m;
        if (errno == EEXIST && attempt < 8) continue;
        refuseMake(m.name, errno);
    }
}

int FolderFiles::renameFrom(const FolderFiles& source, std::string_view from, std::string_view to) const {
    return file_writes::rename(source.fd_, std::string(from).c_str(), fd_, std::string(to).c_str()) == 0
               ? 0
               : errno;
}

FolderFiles::AtName FolderFiles::atName(std::string_view name, int fd) const {
    if (fd < 0) return AtName::Other;
    struct stat open {};
    if (file_reads::status(fd, &open) != 0) return AtName::Unknown;
    const std::optional<struct stat> named = entry(name);
    if (!named) return errno == ENOENT ? AtName::Other : AtName::Unknown;
    return open.st_dev == named->st_dev && open.st_ino == named->st_ino ? AtName::Same : AtName::Other;
}

bool FolderFiles::stillAt(std::string_view name, int fd) const {
    if (fd < 0) return false;
    // The open file's own look failing is the disk's error reading that file, not the folder's.
    struct stat open {};
    if (file_reads::status(fd, &open) != 0) {
        const int err = errno;
        raise(ErrorCode::ReadErr, pathOf(name).string() + ": " + std::strerror(err));
    }
    const std::optional<struct stat> named = entry(name);
    if (!named) {
        const int err = errno;
        if (err == ENOENT) return false;
        raiseUnreachableFolder(path_.string(), err,
                               std::string(name) +
                                   " cannot be looked at now: whether it is still the file open here is not known");
    }
    return open.st_dev == named->st_dev && open.st_ino == named->st_ino;
}

void FolderFiles::refuseRead(std::string_view name, int err) const {
    refuseIfUnreachable(name, err, "cannot be opened");
    raise(ErrorCode::ReadErr, pathOf(name).string() + ": " + std::strerror(err));
}

void FolderFiles::refuseIfUnreachable(std::string_view name, int err, std::string_view what) const {
    if (err == EACCES && file_reads::access(fd_, ".", X_OK, AT_EACCESS) != 0 && errno == EACCES)
        raiseUnreachableFolder(path_.string(), err, std::string(name) + " " + std::string(what));
}

void FolderFiles::refuseMake(std::string_view name, int err) const {
    refuseIfUnreachable(name, err, "cannot be made");
    file_modes::raiseNotMade(pathOf(name), err);
}

int FolderFiles::remove(std::string_view name) const {
    return file_writes::remove(fd_, std::string(name).c_str()) == 0 ? 0 : errno;
}

int FolderFiles::removeTree(std::string_view name) const {
    const std::string n(name);
    std::optional<FolderFiles> sub;
    try {
        sub = openFolder(n);
    } catch (const Error&) {
        return remove(n); // a link or a file at the name: only the entry goes
    }
    if (!sub) return errno == ENOENT ? 0 : errno;
    sub->removeAllIn();
    return file_writes::removeFolder(fd_, n.c_str()) == 0 ? 0 : errno;
}

void FolderFiles::removeAllIn() const {
    for (const std::string& child : names()) {
        const std::optional<struct stat> st = entry(child);
        if (st && S_ISDIR(st->st_mode))
            removeTree(child);
        else
            remove(child);
    }
}

void FolderFiles::removeFolder(std::string_view name, const FolderFiles& folder) const {
    folder.removeAllIn();
    struct stat held {};
    const std::optional<struct stat> named = entry(name);
    if (file_reads::status(folder.fd(), &held) == 0 && named && S_ISDIR(named->st_mode) && named->st_dev == held.st_dev &&
        named->st_ino == held.st_ino)
        (void)file_writes::removeFolder(fd_, std::string(name).c_str()); // a folder left is looked at again later
}

int FolderFiles::list(std::vector<std::string>& out) const {
    out.clear();
    const int flags = file_reads::fileFlags(fd_, F_GETFL);
    if (flags == -1) return errno;
    if (flags & O_PATH) return EACCES; // a folder this account may pass through only
    const int dup = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    if (dup < 0) return errno;
    DIR* dir = file_reads::openListing(dup);
    if (!dir) {
        const int err = errno;
        ::close(dup);
        return err;
    }
    ::rewinddir(dir); // the duplicate shares the position of an earlier listing
    int err = 0;
    for (;;) {
        if (fault::listingStops && (err = fault::listingStops(path_, out.size())) != 0) break;
        errno = 0;
        const dirent* e = file_reads::nextEntry(dir);
        if (!e) {
            err = errno; // 0 at the end of the folder
            break;
        }
        const std::string_view n = e->d_name;
        if (n != "." && n != "..") out.emplace_back(n);
    }
    ::closedir(dir);
    return err;
}

std::vector<std::string> FolderFiles::names() const {
    std::vector<std::string> out;
    (void)list(out);
    return out;
}

std::vector<std::string> FolderFiles::allNames() const {
    std::vector<std::string> out;
    if (const int err = list(out); err != 0)
        raiseUnreachableFolder(path_.string(), err, "the folder cannot be listed whole");
    return out;
}

std::optional<struct stat> FolderFiles::entry(std::string_view name) const {
    struct stat st {};
    if (file_reads::statusAt(fd_, std::string(name).c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
    return st;
}

void FolderFiles::sync() const {
    if (file_writes::syncFolder(fd_, &cannotSync_) != 0)
        raise(ErrorCode::WriteErr, path_.string() + ": the folder cannot be synced (" + std::strerror(errno) + ")");
}

void FolderFiles::giveRights(int fd, Entry entry, bool readOnly) const {
    struct stat here {}, now {};
    if (file_reads::status(rightsFd_ >= 0 ? rightsFd_ : fd_, &here) != 0 || file_reads::status(fd, &now) != 0 ||
        now.st_uid != geteuid())
        return;
    if (entry == Entry::File && now.st_nlink != 1) return; // another name of it may be a file of the user's elsewhere
    // The group first: changing it may clear bits that the mode then puts back. A group this
    // account is no member of stays as the system made it.
    // A right the disk refuses to give leaves the entry narrower than its folder, never wider: who
    // lacks it is told so at the entry; nothing is stored or shown the wrong way for it.
    if (now.st_gid != here.st_gid) (void)file_writes::setOwner(fd, static_cast<uid_t>(-1), here.st_gid);
    // A folder is only ever given rights, never has one taken: it lies in the data folder and is
    // reached through it only, so a right the data folder lacks keeps out who lacks it there, and a
    // right it lacked for a moment (its search right taken from the group as rights are changed by
    // hand) is not kept from the folder after it is given back. Set-group-ID, which says the group
    // of what is made in it, follows the data folder's.
    const mode_t want = entry == Entry::Folder
                            ? ((now.st_mode | here.st_mode) & 0777) | (here.st_mode & S_ISGID)
                        : readOnly ? here.st_mode & 0444
                                   : here.st_mode & 0666;
    if ((now.st_mode & 07777) != want || now.st_gid != here.st_gid) (void)file_writes::setMode(fd, want);
}

bool FolderFiles::letOwnerWrite(int fd) {
    struct stat now {};
    return file_reads::status(fd, &now) == 0 && file_writes::setMode(fd, (now.st_mode & 07777) | S_IWUSR) == 0;
}

} // namespace dbase
