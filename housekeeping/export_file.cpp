// One file of an export (export_file.h): made unnamed where it can be, else under a fresh name it
// holds a lock on; named and renamed over the export's name once whole; a dead run's files of the
// name removed by the next run.
#include "housekeeping/export_file.h"

#include "dbase/file_writes.h"
#include "dbase/folder_files.h"
#include "ui/error_text.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <system_error>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>

namespace housekeeping {

namespace {

QString q(const char* s) {
    return QString::fromUtf8(s);
}

QString reason(int err) {
    return ui::systemErrorText(std::error_code(err, std::generic_category()));
}

// How many names of the folder a run looks at for a dead run's files, and how many such files it
// takes on: a folder of any size costs a run a bounded look, and a name missed now is found by a later
// run once fewer stand before it.
constexpr int kListedNames = 100000;
constexpr std::size_t kDeadRunsLooked = 64;

// What is put after the export's name: ".", 16 hex digits, ".tmp".
constexpr std::size_t kHexDigits = 16;
constexpr std::string_view kSuffix = ".tmp";

// The export's name as the start of a temporary one: cut (at a character's start) where the whole
// would be longer than a name may be.
std::string_view tempPrefix(std::string_view file) {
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

// The account `uid` as a name ("anna"), or its number where it has none ("1001 azonosítójú").
QString accountName(uid_t uid) {
    std::vector<char> buffer(16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found)
        return QString::fromLocal8Bit(found->pw_name);
    return QString::number(uid) + q(" azonosítójú");
}

} // namespace

bool ExportFile::isTemporaryName(std::string_view entry, std::string_view file) {
    const std::string_view prefix = tempPrefix(file);
    if (entry.size() != prefix.size() + 1 + kHexDigits + kSuffix.size() ||
        entry.substr(0, prefix.size()) != prefix || entry[prefix.size()] != '.' ||
        entry.substr(entry.size() - kSuffix.size()) != kSuffix)
        return false;
    for (const char c : entry.substr(prefix.size() + 1, kHexDigits))
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

ExportFile::ExportFile(const QString& name) : name_(name) {
    const QFileInfo info(name);
    folder_ = info.absolutePath();
    file_ = QFile::encodeName(info.fileName()).toStdString();
    dirFd_ = ::open(QFile::encodeName(folder_).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd_ < 0) fail(errno);
    struct stat existing {};
    if (::fstatat(dirFd_, file_.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISDIR(existing.st_mode)) fail(EISDIR);
        if (S_ISREG(existing.st_mode)) {
            // Replaced by a rename, which asks only the folder's rights: the file's own are asked here.
            if (::faccessat(dirFd_, file_.c_str(), W_OK, AT_EACCESS) != 0 &&
                (errno == EACCES || errno == EPERM))
                refuseReadOnly(existing);
            keepMode_ = true;
            mode_ = existing.st_mode & 0777;
        }
    }
    removeDeadRuns();
    fd_ = dbase::file_writes::makeUnnamed(dirFd_, O_WRONLY | O_CLOEXEC, 0666);
    if (fd_ >= 0) {
        unnamed_ = true;
        // Held until the file goes, so that a run that finds it under its fresh name (between its
        // naming and its rename) leaves it alone.
        (void)::flock(fd_, LOCK_EX | LOCK_NB);
    } else if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) {
        makeNamed(); // a file system without unnamed files (or a system from before them)
    } else {
        failInFolder(errno);
    }
    buffer_.reserve(Chunk + 4096);
}

ExportFile::~ExportFile() {
    discard();
}

void ExportFile::end() {
    buffer_ += "\r\n";
    if (buffer_.size() >= Chunk) write();
}

void ExportFile::line(std::string_view text) {
    buffer_ += text;
    end();
}

void ExportFile::blank(int count) {
    for (int i = 0; i < count; ++i)
        end();
}

void ExportFile::commit() {
    namespace fw = dbase::file_writes;
    write();
    if (keepMode_) (void)::fchmod(fd_, mode_);
    // The last bytes on the disk before the name is taken: a failing sync is a failing write.
    if (fw::sync(fd_) != 0) fail(errno);
    for (int attempt = 0; unnamed_; ++attempt) {
        temp_ = freshName();
        if (fw::link(fd_, dirFd_, temp_.c_str()) == 0) {
            unnamed_ = false;
        } else {
            const int err = errno;
            temp_.clear();
            if (err != EEXIST || attempt >= 8) fail(err);
        }
    }
    if (fw::rename(dirFd_, temp_.c_str(), dirFd_, file_.c_str()) != 0) fail(errno);
    temp_.clear();
    // The new name on the disk: until the folder is synced a power cut may still take it.
    if (fw::syncFolder(dirFd_) != 0) {
        const QString why = reason(errno);
        discard();
        throw ExportError(
            q("Az export állomány elkészült, de a nevét a rendszer nem tudta véglegesen a lemezre "
              "írni: %1\n%2\nEgy áramkimaradás után az állomány hiányozhat, vagy a korábbi állhat "
              "a helyén.")
                .arg(name_, why)
                .toStdString());
    }
    discard();
}

void ExportFile::write() {
    if (const int err = dbase::file_writes::writeWhole(fd_, buffer_.data(), buffer_.size(), written_))
        fail(err);
    written_ += buffer_.size();
    buffer_.clear();
}

std::string ExportFile::freshName() const {
    return std::string(tempPrefix(file_)) + '.' + dbase::FolderFiles::randomName() + std::string(kSuffix);
}

void ExportFile::makeNamed() {
    for (int attempt = 0;; ++attempt) {
        temp_ = freshName();
        fd_ = dbase::file_writes::make(dirFd_, temp_.c_str(),
                                       O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd_ < 0) {
            const int err = errno;
            temp_.clear();
            if (err == EEXIST && attempt < 8) continue;
            failInFolder(err);
        }
        // Locked before a byte is written, and then still under its name: else another run took it for
        // a dead one's between its making and the lock, and it is left to that run.
        const bool taken = ::flock(fd_, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        struct stat open {};
        struct stat named {};
        if (!taken && ::fstat(fd_, &open) == 0 &&
            ::fstatat(dirFd_, temp_.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(open, named))
            return;
        ::close(fd_);
        fd_ = -1;
        temp_.clear();
        if (attempt >= 8) failInFolder(EEXIST);
    }
}

void ExportFile::removeDeadRuns() const {
    // A descriptor of its own: the listing's place is no one else's.
    const int listFd = ::openat(dirFd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listFd < 0) return;
    DIR* listing = ::fdopendir(listFd);
    if (!listing) {
        ::close(listFd);
        return;
    }
    std::vector<std::string> found;
    int listed = 0;
    for (const dirent* e; listed < kListedNames && found.size() < kDeadRunsLooked && (e = ::readdir(listing));
         ++listed)
        if (isTemporaryName(e->d_name, file_)) found.emplace_back(e->d_name);
    ::closedir(listing);
    for (const std::string& entry : found)
        removeIfDead(entry);
}

// The file `entry` goes where it is still a file of this account with one name, and no run holds its
// lock; it is opened without waiting on anything put at its name, looked at again once locked, and its
// bytes are never read.
void ExportFile::removeIfDead(const std::string& entry) const {
    struct stat named {};
    if (::fstatat(dirFd_, entry.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 || !ownSingleFile(named)) return;
    const int fd = ::openat(dirFd_, entry.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return;
    struct stat open {};
    struct stat again {};
    if (::fstat(fd, &open) == 0 && sameFile(open, named) && ownSingleFile(open) &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::fstatat(dirFd_, entry.c_str(), &again, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(again, open) &&
        ownSingleFile(again))
        (void)dbase::file_writes::remove(dirFd_, entry.c_str());
    ::close(fd);
}

// The temporary name goes while the lock is still held, so no other run takes it for a dead one's.
void ExportFile::discard() {
    if (!temp_.empty()) (void)dbase::file_writes::remove(dirFd_, temp_.c_str());
    if (fd_ >= 0) ::close(fd_);
    if (dirFd_ >= 0) ::close(dirFd_);
    fd_ = dirFd_ = -1;
    temp_.clear();
    unnamed_ = false;
}

void ExportFile::fail(int err) {
    const QString why = reason(err);
    discard();
    throw ExportError(q("Az export állomány nem írható: %1\n%2").arg(name_, why).toStdString());
}

// The file is made beside the name: where that fails, the folder refused, whatever the file under the
// name would let.
void ExportFile::failInFolder(int err) {
    const QString why = reason(err);
    discard();
    throw ExportError(q("Az export állomány nem készíthető el: %1\n%2 %3 könyvtárba nem írhat a program: %4")
                          .arg(name_, ui::article(folder_, true), folder_, why)
                          .toStdString());
}

void ExportFile::refuseReadOnly(const struct stat& existing) {
    const QString owner = accountName(existing.st_uid);
    const QString why =
        existing.st_uid == ::geteuid()
            ? q("Az állomány csak olvasható, ezért a program nem írja felül.")
            : q("Az állomány %1 %2 felhasználó tulajdona, és Ön nem írhatja, ezért a program nem írja felül.")
                  .arg(ui::article(owner, false), owner);
    discard();
    throw ExportError(q("Az export állomány nem írható: %1\n%2").arg(name_, why).toStdString());
}

} // namespace housekeeping
