#include "database.h"

#include "codepage.h"
#include "error.h"
#include "fault.h"
#include "file_lock.h"
#include "file_modes.h"
#include "file_reads.h"
#include "file_writes.h"
#include "journal.h"
#include "layout.h"
#include "staging_folder.h"
#include "table_file.h"
#include "tag_file.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <exception>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace dbase {

namespace fs = std::filesystem;

namespace {
void (*commitNotice)(const Error&, Stored) = nullptr;

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}
} // namespace

Database::Database(fs::path folder, bool readOnly) : folder_(std::move(folder)), readOnly_(readOnly) {
    journal_ = std::make_unique<Journal>(*this);
    if (readOnly_) return;
    try {
        if (!Journal::anyIn(folder_)) return;
    } catch (const Error&) {
        // A folder that cannot be listed whole: nothing is finished now, and a table whose flag
        // is set refuses its writes (settleUnfinished lists again) until it can be.
        return;
    }
    // Another process busy with a unit of work holds the commit lock: its tables carry their
    // flag, so whatever a gone process left is finished at the first write that meets it.
    try {
        lockCommit();
    } catch (const Error&) {
        return;
    }
    try {
        journal_->recover();
    } catch (const Error& e) {
        // A recovery that cannot write (a full disk, a folder that cannot be synced) does not stop the
        // start: what is left is finished, or refuses the write, when a table's open or first write
        // meets it (settleUnfinished).
        unlockCommit();
        if (e.code() != ErrorCode::WriteErr) throw;
        return;
    } catch (...) {
        unlockCommit();
        throw;
    }
    unlockCommit();
}

Database::Database(const FolderFiles& folder) : folder_(folder.path()), readOnly_(true) {
    files_.emplace(folder.duplicate());
    journal_ = std::make_unique<Journal>(*this);
}

void Database::noteFinishedChange(const std::string& table, bool completed) {
    for (const FinishedChange& f : finished_)
        if (f.table == table && f.completed == completed) return;
    finished_.push_back({table, completed});
}

std::vector<Database::FinishedChange> Database::takeFinishedChanges() {
    std::vector<FinishedChange> out;
    out.swap(finished_);
    return out;
}

Database::~Database() {
    releaseHeld();
    journal_->finishAtEnd();
    journal_.reset();
    if (commitFd_ >= 0) ::close(commitFd_);
    if (clockFd_ >= 0) ::close(clockFd_);
}

// ---------------------------------------------------------------------------------------------
// Locks between processes

// The commit lock is byte 0 of the file kelvaro.lck in the engine's hidden folder of the data
// folder. The file stays (a copy killed while holding it leaves no trace in the data folder, and its
// lock goes with it), so every copy waits on the same file, and the waiters are served in turn.
void Database::lockCommit() {
    if (commitDepth_ > 0) {
        ++commitDepth_;
        return;
    }
    if (const std::optional<MissingRight> missing = openCommitLock()) {
        if (missing->rights & MissingRight::Read)
            raise(ErrorCode::ReadOnlyDir,
                  missing->path.string() + ": no right to read it (" + std::strerror(missing->error) + ")");
        if (missing->folder)
            raise(ErrorCode::ReadOnlyDir, missing->path.string() +
                                              ": no right to make a file in the folder (" +
                                              std::strerror(missing->error) + ")");
        raise(ErrorCode::ReadOnlyDir,
              missing->path.string() + ": no write permission (" + std::strerror(missing->error) + ")");
    }
    const fs::path path = folder_ / tag_file::kFolder / "kelvaro.lck";
    const Locked held = lockInTurn(commitFd_, lock_byte::Commit, lock_byte::CommitTurn, LockKind::Exclusive, lockWaitMs_);
    raiseIfLockFailed(held, path);
    if (!held) raise(ErrorCode::FileLocked, path.string() + ": another user is saving");
    commitDepth_ = 1;
}

const FolderFiles& Database::files() const {
    if (!files_) {
        files_.emplace(FolderFiles::open(folder_));
        file_writes::noteDataFolder(files_->fd());
    }
    return *files_;
}

bool Database::Listing::stamped(const struct stat& folder) const {
    return whole && folder.st_mtim.tv_sec == modified.tv_sec && folder.st_mtim.tv_nsec == modified.tv_nsec &&
           folder.st_ctim.tv_sec == changed.tv_sec && folder.st_ctim.tv_nsec == changed.tv_nsec;
}

void Database::Listing::stamp(const struct stat& folder) {
    modified = folder.st_mtim;
    changed = folder.st_ctim;
}

// Whether a listing made from `now` on may be kept for the folder's times `folder`: its last change
// lies further back than a tick of the clock that stamped it. A change made later in that same tick
// would leave the times as they are, so a listing made within it is not kept. Times of whole seconds
// (a network or FAT folder) stand for any time up to two seconds past them (FAT keeps even seconds):
// the change is taken at the latest, and the tick is two seconds more; so a `now` read up to two
// seconds ahead of the clock that stamped the folder keeps no listing a change in the same stamp
// could leave as it is. Finer times count the system's coarse clock, which moves every few
// milliseconds. `now` is the folder's own clock (folderNow).
bool Database::Listing::settled(const struct stat& folder, const struct timespec& now) {
    const bool coarse = folder.st_mtim.tv_nsec == 0 && folder.st_ctim.tv_nsec == 0;
    const std::int64_t tick = coarse ? 4'000'000'000 : 20'000'000;
    auto ns = [](const struct timespec& t) { return std::int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec; };
    return ns(now) - std::max(ns(folder.st_mtim), ns(folder.st_ctim)) > tick;
}

bool Database::folderTimes(struct stat& st) const {
    if (file_reads::status(files().fd(), &st) != 0) return false;
    if (listing_hooks::times) listing_hooks::times(st);
    return true;
}

// The commit lock file, touched, gives the time its file system stamps now: on a share, the file
// server's, the clock that stamps the folder's own times. Touching it changes no name of the folder.
struct timespec Database::folderNow() const {
    if (listing_hooks::now) return listing_hooks::now(folder_);
    int fd = commitFd_ >= 0 ? commitFd_ : clockFd_;
    if (fd < 0 && !readOnly_) {
        try {
            if (const FolderFiles* index = indexFolder(false))
                fd = clockFd_ = index->openFile("kelvaro.lck", O_RDWR, FolderFiles::Names::OnlyThis);
        } catch (const Error&) {
            fd = -1; // no file of one name there: the machine's clock
        }
    }
    struct stat st {};
    if (fd >= 0 && file_writes::setTimes(fd, nullptr) == 0 && file_reads::status(fd, &st) == 0) return st.st_mtim;
    struct timespec now {};
    (void)::clock_gettime(CLOCK_REALTIME, &now);
    return now;
}

const std::vector<std::string>& Database::folderNames() const {
    const FolderFiles& data = files();
    struct stat st {};
    const bool stamped = folderTimes(st);
    if (!stamped || !listing_.current(st)) {
        // The folder's times are taken before the listing: a change made while it runs moves them
        // past what is kept (or shares their tick, and then the listing is not kept), so the next
        // call lists again. A listing that cannot be made whole raises, and none is kept.
        const bool keep = stamped && Listing::settled(st, folderNow());
        listing_.whole = listing_.made = false;
        listing_.names = data.allNames();
        listing_.whole = stamped;
        listing_.made = keep;
        listing_.stamp(st);
    }
    return listing_.names;
}

const std::vector<std::string>& Database::namesForTidyUp() const {
    struct stat st {};
    if (listing_.whole && folderTimes(st) && listing_.stamped(st)) return listing_.names;
    return folderNames();
}

const FolderFiles* Database::indexFolder(bool make) const {
    if (!index_) {
        std::optional<FolderFiles> dir =
            make ? files().makeFolder(tag_file::kFolder) : files().openFolder(tag_file::kFolder);
        if (!dir) return nullptr;
        index_.emplace(std::move(*dir));
    }
    return &*index_;
}

namespace {

uid_t ownerOf(const FolderFiles& folder, const std::string& name) {
    const std::optional<struct stat> st = folder.entry(name);
    return st ? st->st_uid : 0;
}

} // namespace

// The lock file and the hidden folder it lies in take their rights from the data folder, so every
// account that may write the folder's tables may take the lock too. Made by an earlier build with
// the rights its account's umask gave (0644, 0755, 2700), they are brought to that rule by the
// account that owns them, through their descriptors.
std::optional<Database::MissingRight> Database::openCommitLock() {
    using R = MissingRight::Right;
    if (commitFd_ >= 0) return std::nullopt;
    const FolderFiles& data = files();
    const fs::path dir = folder_ / tag_file::kFolder;
    const FolderFiles* index = indexFolder(true);
    if (!index) {
        const int err = errno;
        data.refuseIfUnreachable(tag_file::kFolder, err, "cannot be opened");
        if (!file_modes::lacksRight(err)) {
            // A folder not there is one whose making failed: the disk refused a write. A look at it
            // the disk refuses as well is a read refused, in that look's words.
            if (!data.entry(tag_file::kFolder)) {
                const int lookErr = errno;
                if (lookErr == ENOENT) raise(ErrorCode::WriteErr, dir.string() + ": " + std::strerror(err));
                raise(ErrorCode::ReadErr, dir.string() + ": " + std::strerror(lookErr));
            }
            raise(ErrorCode::ReadErr, dir.string() + ": " + std::strerror(err));
        }
        if (data.entry(tag_file::kFolder))
            return MissingRight{dir, true, err, R::Read, ownerOf(data, tag_file::kFolder)};
        return MissingRight{folder_, true, err, R::MakeFiles, data.entry(".") ? data.entry(".")->st_uid : 0};
    }
    data.giveRights(index->fd(), FolderFiles::Entry::Folder);
    // One name only: its rights are changed below, and a second name could be a file of the user's.
    commitFd_ = index->openFile("kelvaro.lck", O_RDWR, FolderFiles::Names::OnlyThis);
    if (commitFd_ < 0 && errno == ENOENT) {
        commitFd_ = index->makeExact("kelvaro.lck", O_RDWR);
        if (commitFd_ < 0 && errno == EEXIST)
            commitFd_ = index->openFile("kelvaro.lck", O_RDWR, FolderFiles::Names::OnlyThis);
    }
    if (commitFd_ >= 0) {
        index->giveRights(commitFd_, FolderFiles::Entry::File);
        return std::nullopt;
    }
    const int err = errno;
    const fs::path path = dir / "kelvaro.lck";
    data.refuseIfUnreachable(tag_file::kFolder, err, "cannot be passed to its lock file");
    index->refuseIfUnreachable("kelvaro.lck", err, "cannot be opened");
    if (!file_modes::lacksRight(err)) raise(ErrorCode::WriteErr, path.string() + ": " + std::strerror(err));
    if (index->entry("kelvaro.lck")) {
        const bool readable =
            file_reads::access(index->fd(), "kelvaro.lck", R_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) == 0;
        return MissingRight{path, false, err, readable ? unsigned(R::Write) : unsigned(R::Read | R::Write),
                            ownerOf(*index, "kelvaro.lck")};
    }
    return MissingRight{dir, true, err, R::MakeFiles, ownerOf(data, tag_file::kFolder)};
}

std::optional<Database::MissingRight> Database::missingWriteRight() {
    if (file_reads::access(AT_FDCWD, folder_.c_str(), W_OK | X_OK, AT_EACCESS) != 0 &&
        file_modes::lacksRight(errno)) {
        const int err = errno;
        struct stat st {};
        const uid_t owner = file_reads::statusAt(AT_FDCWD, folder_.c_str(), &st, 0) == 0 ? st.st_uid : 0;
        return MissingRight{folder_, true, err, MissingRight::MakeFiles, owner};
    }
    return openCommitLock();
}

void Database::unlockCommit() {
    if (commitDepth_ == 0) return;
    if (--commitDepth_ > 0) return;
    // A lock the disk would not let go goes with the descriptor: the file is opened again for the next.
    if (unlock(commitFd_, lock_byte::Commit) != 0) {
        ::close(commitFd_);
        commitFd_ = -1;
    }
}

TableFile* Database::openFileAt(const fs::path& path) const {
    auto it = open_.find(lower(path.string()));
    if (it == open_.end()) return nullptr;
    auto f = it->second.lock();
    return f ? f.get() : nullptr;
}

std::vector<std::shared_ptr<TableFile>> Database::filesMovedAway() const {
    std::vector<std::shared_ptr<TableFile>> moved;
    for (const auto& [key, weak] : open_)
        if (auto f = weak.lock(); f && !f->memoryOnly_) {
            try {
                if (f->replacedOnDisk()) moved.push_back(std::move(f));
            } catch (const Error&) {
                // A folder that cannot be opened: its files are looked at again at their next write.
            }
        }
    return moved;
}

void Database::settleUnfinished(TableFile& file) {
    const bool hadCommit = commitDepth_ > 0;
    if (!hadCommit) {
        // The commit lock comes before a table's: this table's is let go meanwhile (and counted let go
        // should it not be had again). It is taken back exclusively, whatever the caller held (an
        // open's step 1 counts its shared lock as the write lock for this), so the replay below
        // writes under it.
        const int depth = std::exchange(file.writeDepth_, 0);
        if (const int err = unlock(file.fd_, lock_byte::Write)) raiseLockFailed(file.path_, err);
        lockCommit();
        const Locked sole = lockWithin(file.fd_, lock_byte::Write, LockKind::Exclusive, lockWaitMs_);
        if (!sole) {
            unlockCommit();
            raiseIfLockFailed(sole, file.path_);
            raise(ErrorCode::FileLocked, file.path_.string() + ": in use by another user");
        }
        file.writeDepth_ = depth;
    }
    try {
        journal_->finishPending();
        journal_->recover();
        unsigned char h[layout::HeaderSize];
        const bool flagged = file_reads::readAt(file.fd_, h, sizeof h, 0) == static_cast<ssize_t>(sizeof h) &&
                             h[layout::UnfinishedFlagAt] != 0;
        // A journal left as it is (another account's this one may not read, a foreign one) is pending:
        // the table takes no write that it could later be replayed over, and its flag stays.
        journal_->refuseBlocked(file.path_.filename().string(), flagged);
        if (flagged) {
            if (journal_->mayName(file.path_.filename().string()))
                raise(ErrorCode::Locked, file.path_.string() + ": another user's unit of work is unfinished");
            // The unit that set it was applied whole and its journal removed: only the flag is left.
            // The removal is made durable first (its writer may have failed to sync the folder): a
            // journal a power cut brought back would be replayed over what is written now.
            files().sync();
            file.clearUnfinishedFlag();
        }
    } catch (...) {
        if (!hadCommit) unlockCommit();
        throw;
    }
    if (!hadCommit) unlockCommit();
}

bool Database::journalNaming(const std::string& fileName) const {
    try {
        return journal_->mayName(fileName);
    } catch (const Error&) {
        return true; // a folder that cannot be listed whole may hold one
    }
}

void Database::holdUntilWorkEnds(TableFile* file) {
    held_.push_back(file);
}

void Database::releaseHeld() {
    std::vector<TableFile*> held;
    held.swap(held_);
    for (TableFile* f : held) {
        f->heldByWork_ = false;
        f->unlockWrite();
    }
}

void Database::forgetFile(TableFile* file) {
    journal_->forget(file);
    std::erase(held_, file);
}

// A link at the name is found as any entry (never followed), so the open that follows refuses it.
fs::path Database::resolve(std::string_view fileName) const {
    fs::path direct = folder_ / std::string(fileName);
    const FolderFiles* data = nullptr;
    try {
        data = &files();
    } catch (const Error&) {
        return direct;
    }
    if (data->entry(fileName)) return direct;
    const std::string want = lower(std::string(fileName));
    for (const std::string& name : folderNames())
        if (lower(name) == want && data->entry(name)) return folder_ / name;
    return direct;
}

// A folder that cannot be opened holds nothing; one that cannot be listed whole raises (resolve).
bool Database::exists(std::string_view fileName) const {
    const FolderFiles* data = nullptr;
    try {
        data = &files();
    } catch (const Error&) {
        return false;
    }
    return data->entry(resolve(fileName).filename().string()).has_value();
}

void Database::createTable(std::string_view fileName, std::vector<FieldDef> fields, TableLife life) {
    // A scratch table's names are the running copy's own, given in one case only: the entry of its
    // exact name is looked at, never the listing (which its making would make the next look renew).
    if (life == TableLife::Scratch ? files().entry(fileName).has_value() : exists(fileName))
        raise(ErrorCode::InvalidParam, std::string(fileName) + ": exists already");
    if (fields.empty() || fields.size() > 255)
        raise(ErrorCode::InvalidParam, std::string(fileName) + ": no fields");
    Schema schema;
    schema.fields = std::move(fields);
    bool memo = false;
    for (auto& f : schema.fields) {
        if (f.name.empty() || f.name.size() > 10)
            raise(ErrorCode::InvalidParam, std::string(fileName) + ": field name " + f.name);
        std::transform(f.name.begin(), f.name.end(), f.name.begin(),
                       [](unsigned char c) { return std::toupper(c); });
        if (f.isMemo()) {
            f.length = 10;
            f.decimals = 0;
            memo = true;
        }
        if (f.type == 'L') f.length = 1;
        if (f.type == 'D') f.length = 8;
        if (f.length < 1 || f.length > 254)
            raise(ErrorCode::InvalidParam, std::string(fileName) + ": width of " + f.name);
    }
    schema.layout();
    using namespace layout;
    const std::uint32_t headerLen =
        HeaderSize + DescriptorSize * static_cast<std::uint32_t>(schema.fields.size()) + 1;
    std::string out(headerLen, '\0');
    out[VersionAt] = static_cast<char>(memo ? VersionWithMemo : VersionPlain);
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    out[UpdateDateAt] = static_cast<char>(tm.tm_year % 100);
    out[UpdateDateAt + 1] = static_cast<char>(tm.tm_mon + 1);
    out[UpdateDateAt + 2] = static_cast<char>(tm.tm_mday);
    putLe16(out.data() + HeaderLengthAt, headerLen);
    putLe16(out.data() + RecordLengthAt, static_cast<std::uint32_t>(schema.recordLength));
    out[LanguageDriverAt] = static_cast<char>(Cp1250Driver);
    std::size_t p = HeaderSize;
    for (const auto& f : schema.fields) {
        std::memcpy(out.data() + p, f.name.data(), f.name.size());
        out[p + TypeAt] = f.type;
        out[p + LengthAt] = static_cast<char>(f.length);
        out[p + DecimalsAt] = static_cast<char>(f.decimals);
        p += DescriptorSize;
    }
    out[p] = static_cast<char>(DescriptorEnd);
    out += static_cast<char>(EndOfFile);

    const fs::path path = folder_ / std::string(fileName);
    std::vector<std::pair<std::string, std::string>> files; // name and bytes, the memo file first
    if (memo) {
        std::string m(512, '\0');
        putLe32(m.data() + MemoNextFreeAt, 1);
        std::string stem = path.stem().string().substr(0, 8);
        std::memcpy(m.data() + MemoStemAt, stem.data(), stem.size());
        m[16] = 0;
        m[17] = 0;
        m[18] = 0x02;
        m[19] = 0x01;
        putLe16(m.data() + MemoBlockSizeAt, 512);
        files.emplace_back(path.stem().string() + ".dbt", std::move(m));
    }
    files.emplace_back(path.filename().string(), std::move(out));

    if (life == TableLife::Lasting) {
        // Listed again at the next look, with whatever another copy made meanwhile.
        listing_.made = false;
        placeLasting(path, files);
        return;
    }
    // A scratch table's names join the listing where the folder is as it was listed: its names are
    // this copy's own. The times after the making vouch for no listing: another copy's table made
    // meanwhile moved them as this making did, and is not among the names. So the joined names serve
    // the tidy-up (which looks again before it removes anything) under those times, and the next
    // lookup lists the folder afresh.
    struct stat before {};
    const bool listed = folderTimes(before) && listing_.stamped(before);
    listing_.made = false;
    makeScratch(files);
    unsynced_[lower(path.string())] = Made{files, false};
    struct stat after {};
    if (listed && folderTimes(after)) {
        for (const auto& [name, bytes] : files)
            listing_.names.push_back(name);
        listing_.stamp(after);
    }
}

// A scratch table's names are this copy's own (no other copy opens them): its files are made at their
// names, exclusively and never through a link, and written there. Nothing is synced: its first writer
// syncs it (unsynced()).
void Database::makeScratch(const std::vector<std::pair<std::string, std::string>>& files) {
    const FolderFiles& data = this->files();
    std::vector<std::string> made;
    try {
        for (const auto& [name, bytes] : files) {
            const int fd = data.makeExact(name, O_WRONLY);
            if (fd < 0) data.refuseMake(name, errno);
            made.push_back(name);
            const ssize_t n = file_writes::write(fd, bytes.data(), bytes.size(), 0);
            const int err = errno;
            ::close(fd);
            if (n != static_cast<ssize_t>(bytes.size()))
                raise(ErrorCode::WriteErr,
                      data.pathOf(name).string() + ": " + std::strerror(n < 0 ? err : EIO));
        }
    } catch (...) {
        for (const std::string& name : made)
            data.remove(name);
        throw;
    }
}

// Written in a private staging folder, then renamed into place: no other account can put an entry of
// its own in the new file's place, and the name is checked to hold the file written once it is in
// place all the same. Each file is synced, then the staging folder once for both names; the memo
// file's name is on the disk before the data file's: a power cut between them leaves a data file only
// with its memo file, never one the open refuses and whose name a new table cannot take.
void Database::placeLasting(const fs::path& table,
                            const std::vector<std::pair<std::string, std::string>>& files) {
    const FolderFiles& data = this->files();
    const StagingFolder staging = data.makeStaging();
    const FolderFiles& staged = staging.folder();
    std::vector<int> fds;
    struct Close {
        std::vector<int>& fds;
        ~Close() {
            for (int fd : fds)
                ::close(fd);
        }
    } close{fds};
    for (const auto& [name, bytes] : files) {
        const int fd = staged.makeExact(name, O_WRONLY);
        if (fd < 0) staged.refuseMake(name, errno);
        fds.push_back(fd);
        errno = 0;
        if (file_writes::write(fd, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size()) ||
            file_writes::sync(fd) != 0)
            raise(ErrorCode::WriteErr,
                  (table.parent_path() / name).string() + ": " + std::strerror(errno ? errno : EIO));
    }
    // The staged names on the disk before they are moved: the renames carry them into the data
    // folder, whose syncs then keep them.
    staged.sync();
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string& name = files[i].first;
        const fs::path target = table.parent_path() / name;
        int err = fault::injected(fault::Step::PlaceNew, staged.pathOf(name)).value();
        if (!err) err = staging.renameOut(name, name);
        if (err != 0) raise(ErrorCode::WriteErr, target.string() + ": " + std::strerror(err));
        if (!data.stillAt(name, fds[i])) {
            // Whatever took the staged file's place is left where it is (it is no file of this
            // table, and nothing is written through it); the file written is gone with its name.
            const std::optional<struct stat> there = data.entry(name);
            if (there && !S_ISREG(there->st_mode))
                raiseNotPlain(target, S_ISLNK(there->st_mode) ? Found::Link : Found::OtherKind,
                              FolderFiles::Entry::File);
            raise(ErrorCode::WriteErr,
                  target.string() + ": another file took the place of the one written; refused, nothing "
                                    "is written into it");
        }
        data.sync();
    }
}

bool Database::unsynced(const fs::path& path) const {
    return !unsynced_.empty() && unsynced_.count(lower(path.string())) > 0;
}

Database::Made* Database::unsyncedMade(const fs::path& path) {
    const auto it = unsynced_.find(lower(path.string()));
    return it == unsynced_.end() ? nullptr : &it->second;
}

void Database::synced(const fs::path& path) {
    unsynced_.erase(lower(path.string()));
}

void Database::noteOpen(const std::shared_ptr<TableFile>& file) {
    open_[lower(file->path_.string())] = file;
}

std::shared_ptr<TableFile> Database::openFile(std::string_view fileName, bool exclusive) {
    const fs::path path = resolve(fileName);
    auto it = open_.find(lower(path.string()));
    if (it != open_.end()) {
        // A file another copy's pack, emptying or restore renamed away is opened anew at its name; the
        // cursors still on the old one read it until they are opened again, and write nothing.
        if (auto existing = it->second.lock(); existing && !existing->movedAway()) {
            if (exclusive) raise(ErrorCode::NeedExclAccess, path.string());
            if (existing->exclusive()) raise(ErrorCode::Locked, path.string());
            return existing;
        }
    }
    return TableFile::open(this, path, exclusive);
}

void Database::beginWork() {
    if (workDepth_ == 0) {
        lockCommit();
        rollbackOnly_ = false;
    }
    ++workDepth_;
}

bool Database::inWork() const {
    return workDepth_ > 0;
}

std::optional<Error> Database::commitWork() {
    if (workDepth_ == 0) raise(ErrorCode::InvalidParam, "commit without a unit of work");
    if (--workDepth_ > 0) return std::nullopt;
    if (rollbackOnly_) {
        // An inner unit was rolled back: the whole unit goes, so nothing of it is half kept.
        ++workDepth_;
        rollbackWork();
        raise(ErrorCode::InvalidParam, "an inner unit of work was rolled back; nothing was written");
    }
    std::optional<Error> unfinished;
    {
        struct EndOfUnit {
            Database& db;
            ~EndOfUnit() {
                db.releaseHeld();
                db.unlockCommit();
            }
        } end{*this};
        try {
            unfinished = journal_->commit();
        } catch (...) {
            // The unit never reached its journal: the tables are as before, and the commit's own error
            // is what is told.
            reloadGivenUp();
            throw;
        }
        // A unit still pending in its journal is not in the files yet: memory keeps showing it.
        if (!journal_->pending())
            for (auto& [key, weak] : open_)
                if (auto f = weak.lock()) {
                    f->pendingMemo_.clear();
                    f->unitApplied();
                }
    }
    // Told once the unit has let the folder go.
    if (unfinished) tellCommitNotice(*unfinished, Stored::Save);
    return unfinished;
}

void setCommitNotice(void (*notice)(const Error& warning, Stored what)) {
    commitNotice = notice;
}

void tellCommitNotice(const Error& warning, Stored what) {
    if (commitNotice) commitNotice(warning, what);
}

void Database::rollbackWork() {
    if (workDepth_ == 0) return;
    if (workDepth_ > 1) {
        // An inner unit: the outer one decides, and it can only roll back now.
        --workDepth_;
        rollbackOnly_ = true;
        return;
    }
    workDepth_ = 0;
    rollbackOnly_ = false;
    reloadGivenUp();
    releaseHeld();
    unlockCommit();
}

// The files of a unit given up, read again from the disk. One that cannot be read now is read again
// before its next read or write (TableFile::finishLoad); the refusal is not told here, where it would
// take the place of what ended the unit.
void Database::reloadGivenUp() {
    for (TableFile* f : journal_->discard()) {
        try {
            f->reload();
        } catch (...) {
        }
    }
}

UnitOfWork::~UnitOfWork() {
    if (!done_) db_.rollbackWork();
}

std::optional<Error> UnitOfWork::commit() {
    done_ = true;
    return db_.commitWork();
}

} // namespace dbase
