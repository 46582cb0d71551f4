// The staging and scratch tables of one running copy (see own_tables.h).
#include "own_tables.h"

#include "dbase/database.h"
#include "dbase/error.h"
#include "dbase/folder_files.h"
#include "dbase/journal.h"
#include "dbase/tag_file.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <random>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace store {

namespace {

constexpr std::string_view kTag = ".kelvaro-copy-";
constexpr std::string_view kLock = ".lock";
// A lock file not yet renamed into place: its copy is starting.
constexpr std::string_view kClaim = ".claim";
// Where the engine keeps the tags of big tables between runs, by lower-case table file name.
constexpr const char* kIndexFolder = ".kelvaro-index";

bool startsWith(std::string_view s, std::string_view head) {
    return s.size() >= head.size() && s.compare(0, head.size(), head) == 0;
}

bool endsWith(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return s;
}

std::string newPrefix() {
    const auto nonce = std::random_device{}() ^
                       static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count());
    char name[64];
    std::snprintf(name, sizeof name, "%.*s%ld-%08x", int(kTag.size()), kTag.data(),
                  static_cast<long>(getpid()), nonce);
    return name;
}

// Removes every file of the copy named by `prefix` but `keep`: its tables, memo files and kept tags
// (the entries themselves: a link among them is removed, never followed).
void removeFilesOf(const dbase::FolderFiles& folder, const std::string& prefix, const std::string& keep) {
    const std::string mine = prefix + ".";
    for (const std::string& name : folder.names())
        if (startsWith(name, mine) && name != keep) folder.remove(name);
    std::optional<dbase::FolderFiles> index;
    try {
        index = folder.openFolder(kIndexFolder);
    } catch (const dbase::Error&) {
        return; // a link at the hidden folder's name: nothing of ours is there
    }
    if (!index) return;
    const std::string mineLower = lower(mine);
    for (const std::string& name : index->names())
        if (startsWith(name, mineLower)) index->remove(name);
}

} // namespace

OwnTables::OwnTables(fs::path folder) : folder_(std::move(folder)), prefix_(newPrefix()) {}

OwnTables::~OwnTables() {
    if (lockFd_ < 0) return;
    removeOwnFiles();
    ::close(lockFd_);
}

std::string OwnTables::fileName(const TableDef& def) const {
    return def.perCopy ? prefix_ + "." + def.fileName : def.fileName;
}

void OwnTables::claim(dbase::Database& db) {
    if (claimed()) return;
    removeDeadCopies(folder_);
    // A kept tag's save that a crash stopped left its temporary file in the hidden folder.
    try {
        if (const dbase::FolderFiles* index = db.indexFolder(false)) dbase::tag_file::removeLeftovers(*index);
    } catch (const dbase::Error&) {
        // a link at the hidden folder's name: nothing of ours is there
    }
    const dbase::FolderFiles& folder = db.files();
    const std::string claimName = prefix_ + std::string(kClaim), lockName = prefix_ + std::string(kLock);
    const fs::path claimPath = folder_ / claimName;
    const fs::path lockPath = folder_ / lockName;
    // A copy that clears dead ones at this moment may take the claim file for a dead copy's and
    // remove it before it is locked; then the claim is made again.
    for (int attempt = 0; lockFd_ < 0; ++attempt) {
        const int fd = folder.makeExact(claimName, O_RDWR);
        if (fd < 0 && errno == EEXIST && attempt < 9) {
            ::usleep(10000); // the clearing copy has not removed it yet
            continue;
        }
        if (fd < 0)
            dbase::raise(dbase::ErrorCode::WriteErr,
                         claimPath.string() + ": cannot be created: " + std::strerror(errno));
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && folder.rename(claimName, lockName) == 0 &&
            folder.isSame(lockName, fd)) {
            lockFd_ = fd;
            break;
        }
        const int error = errno;
        ::close(fd);
        if (attempt == 9)
            dbase::raise(dbase::ErrorCode::WriteErr,
                         lockPath.string() + ": cannot be claimed: " + std::strerror(error));
    }
    try {
        for (const TableDef& def : catalogue())
            if (def.perCopy && !db.files().entry(fileName(def))) // this copy's own name: no other case
                db.createTable(fileName(def), def.fields, dbase::Database::TableLife::Scratch);
    } catch (...) {
        removeOwnFiles();
        ::close(lockFd_);
        lockFd_ = -1;
        throw;
    }
}

void OwnTables::removeOwnFiles() noexcept {
    const std::optional<dbase::FolderFiles> folder = dbase::FolderFiles::lookAt(folder_);
    if (!folder) return;
    const std::string lockName = prefix_ + std::string(kLock);
    removeFilesOf(*folder, prefix_, lockName);
    folder->remove(lockName); // the lock file last: until it goes, no one takes the rest for a dead copy's
}

int OwnTables::removeDeadCopies(const fs::path& folder) {
    // A dead process's journal is finished from the files it names: they stay until it is.
    if (!dbase::Journal::orphans(folder).empty()) return 0;
    const std::optional<dbase::FolderFiles> files = dbase::FolderFiles::lookAt(folder);
    if (!files) return 0;
    std::vector<std::string> locks;
    for (const std::string& name : files->names())
        if (startsWith(name, kTag) && (endsWith(name, kLock) || endsWith(name, kClaim))) locks.push_back(name);
    int removed = 0;
    for (const std::string& name : locks) {
        int fd = -1;
        try {
            fd = files->openFile(name, O_RDONLY);
        } catch (const dbase::Error&) {
            files->remove(name); // a link at a lock file's name is no copy's: the entry goes
            continue;
        }
        if (fd < 0) continue; // gone meanwhile
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && files->isSame(name, fd)) {
            // Free: its copy is gone. Holding the lock, its files go first, the lock file last.
            const std::string prefix =
                name.substr(0, name.size() - (endsWith(name, kLock) ? kLock.size() : kClaim.size()));
            removeFilesOf(*files, prefix, name);
            files->remove(name);
            ++removed;
        }
        ::close(fd);
    }
    return removed;
}

std::string_view catalogueFileName(std::string_view fileName) {
    if (!startsWith(fileName, kTag)) return fileName;
    const std::size_t dot = fileName.find('.', kTag.size());
    return dot == std::string_view::npos ? fileName : fileName.substr(dot + 1);
}

} // namespace store
