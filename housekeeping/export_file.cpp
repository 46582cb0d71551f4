// One file of an export (export_file.h): made unnamed where it can be, else under a fresh name it
// holds a lock on; named and renamed over the export's name once whole; a dead run's files of the
// name removed by the next run.
#include "housekeeping/export_file.h"

#include "dbase/file_reads.h"
#include "dbase/file_writes.h"
#include "dbase/temp_files.h"
#include "ui/error_text.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <grp.h>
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

// An account or a group as a name ("anna"), or its number where it has none ("1001 azonosítójú"):
// `lookup` is getpwuid_r or getgrgid_r, `name` the entry's name.
template <typename Entry, typename Id>
QString nameOf(Id id, int (*lookup)(Id, Entry*, char*, std::size_t, Entry**), char* Entry::*name) {
    std::vector<char> buffer(16384);
    Entry entry{};
    Entry* found = nullptr;
    if (lookup(id, &entry, buffer.data(), buffer.size(), &found) == 0 && found)
        return QString::fromLocal8Bit(found->*name);
    return QString::number(id) + q(" azonosítójú");
}

QString accountName(uid_t uid) {
    return nameOf(uid, ::getpwuid_r, &passwd::pw_name);
}

QString groupName(gid_t gid) {
    return nameOf(gid, ::getgrgid_r, &group::gr_name);
}

// Whether this account may give a file of its own the group `gid` (fchown to it succeeds): its own
// group, one it is a member of, or any where it is root. Asked before anything is made; the fchown
// itself still decides.
bool mayGiveGroup(gid_t gid) {
    if (::geteuid() == 0 || ::getegid() == gid) return true;
    std::vector<gid_t> groups(std::size_t(std::max(::getgroups(0, nullptr), 0)));
    const int got = groups.empty() ? 0 : ::getgroups(int(groups.size()), groups.data());
    groups.resize(std::size_t(std::max(got, 0)));
    return std::find(groups.begin(), groups.end(), gid) != groups.end();
}

// Whether a file's group bits grant its group more than its others' bits grant everyone: only then
// does a new file that cannot keep the group take anything from the group's members.
bool groupGrantsMore(mode_t mode) {
    return ((mode >> 3) & 07 & ~mode) != 0;
}

} // namespace

bool ExportFile::isTemporaryName(std::string_view entry, std::string_view file) {
    return dbase::temp_files::isTemporaryName(entry, file);
}

ExportFile::ExportFile(const QString& name) : ExportFile(name, Look{}) {
    dbase::temp_files::removeDead(dirFd_, file_);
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
    giveGroup();
    buffer_.reserve(Chunk + 4096);
}

// Opens the folder and looks at what stands at the name: everything an export is refused for before
// it makes anything.
ExportFile::ExportFile(const QString& name, Look) : name_(name) {
    const QFileInfo info(name);
    folder_ = info.absolutePath();
    file_ = QFile::encodeName(info.fileName()).toStdString();
    namespace fr = dbase::file_reads;
    dirFd_ = fr::open(AT_FDCWD, QFile::encodeName(folder_).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd_ < 0) {
        const int err = errno;
        if (err == ENOENT || err == ENOTDIR) fail(err); // no such folder
        failUnreachable(err);
    }
    struct stat existing {};
    if (fr::statusAt(dirFd_, file_.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISDIR(existing.st_mode)) fail(EISDIR);
        if (S_ISREG(existing.st_mode)) {
            // Replaced by a rename, which asks only the folder's rights: the file's own are asked here.
            if (fr::access(dirFd_, file_.c_str(), W_OK, AT_EACCESS) != 0) {
                const int err = errno;
                if (err != EACCES && err != EPERM && err != EROFS) failUnreachable(err);
                refuseIfUnreachable(err);
                if (err != EROFS) refuseReadOnly(existing);
            }
            keep_ = Kept{existing.st_mode & 0777, existing.st_gid, mayGiveGroup(existing.st_gid)};
        }
    } else if (errno != ENOENT) {
        // What stands at the name cannot be told: its rights would be lost, or a folder taken for a file.
        failUnreachable(errno);
    }
    // The file is made beside the name: a folder the account may not write refuses it, whatever the
    // file's group would say.
    if (fr::access(dirFd_, ".", W_OK | X_OK, AT_EACCESS) != 0) {
        const int err = errno;
        if (err != EACCES && err != EPERM && err != EROFS) failUnreachable(err);
        failInFolder(err);
    }
    // A group the new file cannot be given matters only where it grants more than everyone has.
    if (keep_ && !keep_->giveGroup && groupGrantsMore(keep_->mode)) refuseGroup(keep_->group);
}

void ExportFile::check(const QString& name) {
    const ExportFile look(name, Look{});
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
    if (keep_) (void)::fchmod(fd_, keep_->mode);
    // The last bytes on the disk before the name is taken: a failing sync is a failing write.
    if (fw::sync(fd_) != 0) fail(errno);
    for (int attempt = 0; unnamed_; ++attempt) {
        temp_ = dbase::temp_files::freshName(file_);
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

void ExportFile::makeNamed() {
    const dbase::temp_files::Made made =
        dbase::temp_files::makeLocked(dirFd_, file_, [this](const char* name) {
            return dbase::file_writes::make(dirFd_, name,
                                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        });
    if (made.fd < 0) failInFolder(errno);
    fd_ = made.fd;
    temp_ = made.name;
}

// The file an existing one is replaced by takes its group, as it takes its rights: else, in a folder
// that gives new files no group of its own (no set-group-ID), the file would become this account's
// group's, and the colleagues who wrote it through the old group could write it no more.
void ExportFile::giveGroup() {
    struct stat made {};
    if (!keep_ || !keep_->giveGroup) return; // a group that grants no more than everyone has
    if (dbase::file_reads::status(fd_, &made) != 0) {
        // A failed look at the file just made: refused in the words of no write.
        const QString why = reason(errno);
        discard();
        throw ExportError(q("Az export állomány nem készíthető el: %1\n%2").arg(name_, why).toStdString());
    }
    if (made.st_gid == keep_->group) return;
    if (::fchown(fd_, static_cast<uid_t>(-1), keep_->group) != 0 && groupGrantsMore(keep_->mode))
        refuseGroup(keep_->group, errno);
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
    refuseIfUnreachable(err);
    refuse(reason(err));
}

// Where the folder lets this account pass no more (its search right taken for a moment), nothing in it
// can be made, named or looked at: an EACCES met there is the folder's, not the file's.
void ExportFile::refuseIfUnreachable(int err) {
    if (err == EACCES && dirFd_ >= 0 && dbase::file_reads::access(dirFd_, ".", X_OK, AT_EACCESS) != 0 &&
        errno == EACCES)
        failUnreachable(err);
}

// The folder could not be opened or looked into (no search right for the moment, a disk's or a network
// file system's error): said as the engine says a folder out of reach.
void ExportFile::failUnreachable(int err) {
    const QString why = reason(err);
    discard();
    throw ExportError(q("Az export állomány nem készíthető el: %1\n%2 %3 könyvtár most nem érhető el: %4")
                          .arg(name_, ui::article(folder_, true), folder_, why)
                          .toStdString());
}

// The file is made beside the name: where that fails for want of a right, the folder refused, whatever
// the file under the name would let; any other failure is the disk's.
void ExportFile::failInFolder(int err) {
    refuseIfUnreachable(err);
    if (err != EACCES && err != EPERM && err != EROFS) fail(err);
    const QString why = reason(err);
    discard();
    throw ExportError(q("Az export állomány nem készíthető el: %1\n%2 %3 könyvtárba nem írhat a program: %4")
                          .arg(name_, ui::article(folder_, true), folder_, why)
                          .toStdString());
}

void ExportFile::refuseReadOnly(const struct stat& existing) {
    const QString owner = accountName(existing.st_uid);
    refuse(
        existing.st_uid == ::geteuid()
            ? q("Az állomány csak olvasható, ezért a program nem írja felül.")
            : q("Az állomány %1 %2 felhasználó tulajdona, és Ön nem írhatja, ezért a program nem írja felül.")
                  .arg(ui::article(owner, false), owner));
}

// The group of the file under the name, which grants its members more than everyone has, cannot be
// given to the new one: the account is no member of it (`err` 0, known before anything is made), or the
// system refused the file just made that group. Said with what the user can do about it.
void ExportFile::refuseGroup(gid_t group, int err) {
    const QString name = groupName(group);
    const QString why = err ? q("amelyet az új állomány nem kaphat meg (%1)").arg(reason(err))
                            : q("amelynek Ön nem tagja: az új állomány nem kaphatná meg ezt a csoportot");
    refuse(q("Az állomány %1 %2 csoporté, %3, ezért a program nem írja felül. Adjon meg más nevet, vagy "
             "kérje meg %1 %2 csoport egyik tagját, hogy ő készítse el az exportot.")
               .arg(ui::article(name, false), name, why));
}

void ExportFile::refuse(const QString& why) {
    discard();
    throw ExportError(q("Az export állomány nem írható: %1\n%2").arg(name_, why).toStdString());
}

} // namespace housekeeping
