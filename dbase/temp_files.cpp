// Temporary files written under a lock, and the clearing of a dead writer's (temp_files.h).
#include "dbase/temp_files.h"

#include "dbase/file_reads.h"
#include "dbase/file_writes.h"
#include "dbase/folder_files.h"

#include <cerrno>
#include <climits>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dbase::temp_files {

namespace {

// How many names of the folder a run looks at for a dead writer's files, and how many such files it
// takes on: a folder of any size costs a run a bounded look, and a name missed now is found by a later
// run once fewer stand before it.
constexpr int kListedNames = 100000;
constexpr std::size_t kDeadLooked = 64;

// What is put after the name: ".", 16 hex digits, ".tmp".
constexpr std::size_t kHexDigits = 16;
constexpr std::string_view kSuffix = ".tmp";

// The name as the start of a temporary one: cut (at a character's start) where the whole would be
// longer than a name may be.
std::string_view prefixOf(std::string_view file) {
    const std::size_t room = NAME_MAX - 1 - kHexDigits - kSuffix.size();
    if (file.size() <= room) return file;
    std::size_t length = room;
    while (length > 0 && (static_cast<unsigned char>(file[length]) & 0xC0) == 0x80)
        --length;
    return file.substr(0, length);
}

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A file of this account with no other name: one a run of this account made and no one linked
// elsewhere, so removing its name removes nothing of anyone's.
bool ownSingleFile(const struct stat& st) {
    return S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && st.st_nlink == 1;
}

// The entry `name` of the folder, not followed, where it is still the open file `open` and one of this
// account's with one name.
bool stillOwnAt(int dirFd, const std::string& name, const struct stat& open) {
    struct stat named {};
    return file_reads::statusAt(dirFd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           sameFile(named, open) && ownSingleFile(named);
}

// The file `entry` goes where it is still a file of this account with one name and no run holds its
// lock. Opened for writing (the lock NFS grants), never waiting on what stands at the name, never
// through a link; its bytes are never read.
void removeIfDead(int dirFd, const std::string& entry) {
    struct stat named {};
    if (file_reads::statusAt(dirFd, entry.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 || !ownSingleFile(named))
        return;
    const int fd =
        file_reads::open(dirFd, entry.c_str(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return;
    struct stat open {};
    if (file_reads::status(fd, &open) == 0 && sameFile(open, named) && ownSingleFile(open) &&
        file_reads::lockWhole(fd, LOCK_EX | LOCK_NB) == 0 && stillOwnAt(dirFd, entry, open))
        (void)file_writes::remove(dirFd, entry.c_str());
    ::close(fd);
}

} // namespace

bool isTemporaryName(std::string_view entry, std::string_view file) {
    const std::string_view prefix = prefixOf(file);
    if (entry.size() != prefix.size() + 1 + kHexDigits + kSuffix.size() ||
        entry.substr(0, prefix.size()) != prefix || entry[prefix.size()] != '.' ||
        entry.substr(entry.size() - kSuffix.size()) != kSuffix)
        return false;
    for (const char c : entry.substr(prefix.size() + 1, kHexDigits))
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

std::string freshName(std::string_view file) {
    return std::string(prefixOf(file)) + '.' + FolderFiles::randomName() + std::string(kSuffix);
}

int lockMade(int dirFd, const std::string& name, int fd) {
    // A file system that keeps no flocks (ENOLCK) takes none from no one: only a lock held is a taker.
    // Any other failure is the disk's.
    if (file_reads::lockWhole(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) return EEXIST;
        if (errno != ENOLCK) return errno;
    }
    struct stat open {};
    struct stat named {};
    if (file_reads::status(fd, &open) != 0) return errno;
    if (file_reads::statusAt(dirFd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? EEXIST : errno;
    return sameFile(open, named) ? 0 : EEXIST;
}

Made makeLocked(int dirFd, std::string_view file, const std::function<int(const char* name)>& make) {
    for (int attempt = 0;; ++attempt) {
        Made m{-1, freshName(file)};
        m.fd = make(m.name.c_str());
        if (m.fd < 0) {
            if (errno == EEXIST && attempt < 8) continue;
            return m;
        }
        // Locked before a byte is written, and then still under its name: else another run took it
        // for a dead one's between its making and the lock, and it is left to that run.
        const int err = lockMade(dirFd, m.name, m.fd);
        if (err == 0) return m;
        ::close(m.fd);
        if (err != EEXIST) {
            // The disk refused the lock or the look: its error, and the file is left to the next
            // run's look for a dead one's.
            errno = err;
            return {-1, m.name};
        }
        if (attempt >= 8) {
            errno = EEXIST;
            return {-1, m.name};
        }
    }
}

void removeDead(int dirFd, std::string_view file) {
    // A descriptor of its own: the listing's place is no one else's.
    const int listFd = file_reads::open(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listFd < 0) return;
    DIR* listing = file_reads::openListing(listFd);
    if (!listing) {
        ::close(listFd);
        return;
    }
    std::vector<std::string> found;
    int listed = 0;
    // A listing the disk stops is a look cut short: what was found goes, the rest waits for a later run.
    for (const dirent* e;
         listed < kListedNames && found.size() < kDeadLooked && (e = file_reads::nextEntry(listing)); ++listed)
        if (isTemporaryName(e->d_name, file)) found.emplace_back(e->d_name);
    ::closedir(listing);
    for (const std::string& entry : found)
        removeIfDead(dirFd, entry);
}

} // namespace dbase::temp_files
