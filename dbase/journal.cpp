// A unit of work's journal: the held writes, the commit that journals and applies them, and the
// journalled renames of prepared files (see journal.h).
#include "journal.h"
#include "journal_format.h"

#include "database.h"
#include "error.h"
#include "fault.h"
#include "file_lock.h"
#include "file_modes.h"
#include "file_reads.h"
#include "file_writes.h"
#include "folder_files.h"
#include "layout.h"
#include "staging_folder.h"
#include "table_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <map>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace dbase {

namespace fs = std::filesystem;
using namespace journal_format;

namespace {

// Sets or clears a table's unfinished-unit flag (header byte 14); false where the write failed.
bool setUnfinished(int fd, bool on) {
    const char flag = on ? 1 : 0;
    return file_writes::write(fd, &flag, 1, layout::UnfinishedFlagAt) == 1;
}

// Flags the tables `fds` before a journal that names them is written; raises WriteErr naming the
// table, with the flags set so far cleared again, where a flag cannot be written.
void flagAll(const std::vector<std::pair<int, fs::path>>& fds) {
    for (std::size_t i = 0; i < fds.size(); ++i) {
        if (setUnfinished(fds[i].first, true)) continue;
        const std::string why = std::strerror(errno);
        for (std::size_t j = 0; j < i; ++j)
            (void)setUnfinished(fds[j].first, false);
        raise(ErrorCode::WriteErr, fds[i].second.string() + ": " + why + "; nothing written");
    }
}

// A table's data file (not its memo file).
bool isDataFile(const std::string& name) {
    const std::string l = lower(name);
    return l.size() > 4 && l.compare(l.size() - 4, 4, ".dbf") == 0;
}

} // namespace

// Renames the prepared file `from` of the staging folder `staging` over `to` of the data folder,
// through the staging folder's descriptor: the folder that was checked when it was made, wherever
// another account may have renamed it since and whatever it put at its name.
static std::error_code renameInto(const StagingFolder& staging, const fs::path& from, const fs::path& to) {
    return std::error_code(staging.renameOut(from.filename().string(), to.filename().string()),
                           std::generic_category());
}

// Clears the unfinished flag a staged data file `name` may carry (a backup taken while a unit was
// pending holds it): once renamed into place a new data file is unflagged, so the disk shows a
// rename made. Raises WriteErr where it cannot.
static void unflagStaged(const FolderFiles& staged, const std::string& name) {
    const int fd = staged.openFile(name, O_RDWR);
    if (fd < 0) raise(ErrorCode::WriteErr, staged.pathOf(name).string() + ": " + std::strerror(errno));
    const bool flagged = flagAt(fd).value_or(false);
    const bool cleared = !flagged || (setUnfinished(fd, false) && file_writes::sync(fd) == 0);
    const int err = errno;
    ::close(fd);
    if (!cleared) raise(ErrorCode::WriteErr, staged.pathOf(name).string() + ": " + std::strerror(err));
}

// What the file `name` of `folder` holds, and which file it is; none where a link or another entry is
// there (the rename replaces the entry itself) or nothing is. Raises ReadErr where it cannot be read whole.
static std::pair<Held, std::optional<Identity>> heldAt(const FolderFiles& folder, const std::string& name) {
    int fd = -1;
    try {
        fd = folder.openFile(name, O_RDONLY);
    } catch (const Error& e) {
        // Another kind of entry, or the same file under more names: none the rename keeps. The disk's
        // error, or a folder out of reach, is told as it is.
        if (e.code() == ErrorCode::ReadErr || e.unreachableFolder()) throw;
        return {};
    }
    if (fd < 0) {
        if (errno == ENOENT) return {};
        folder.refuseIfUnreachable(name, errno, "cannot be read; nothing written");
        raise(ErrorCode::ReadErr,
              folder.pathOf(name).string() + ": " + std::strerror(errno) + "; nothing written");
    }
    const Descriptor file{fd};
    const std::optional<Held> held = heldBy(fd);
    struct stat st {};
    if (!held || file_reads::status(fd, &st) != 0) {
        const int err = errno;
        raise(ErrorCode::ReadErr, folder.pathOf(name).string() + ": " +
                                      (err ? std::strerror(err) : "cut short while it was read") +
                                      "; nothing written");
    }
    return {*held, Identity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)}};
}

// The journal of `renames` (staged files of `staged` over files of `data`), each rename with what its
// two files hold now and which file the staged one is (a rename keeps it: a data file in place that
// is still that file shows the rename made, whatever was saved to it since). Raises ReadErr naming a
// file that cannot be read whole.
static std::string renamesJournal(const FolderFiles& data, const FolderFiles& staged,
                                  const std::vector<std::pair<fs::path, fs::path>>& renames) {
    std::string body(kMagic, 8);
    for (const auto& [from, to] : renames) {
        const auto [after, identity] = heldAt(staged, from.filename().string());
        putRename(body, from.parent_path().filename().string() + "/" + from.filename().string(),
                  to.filename().string(), heldAt(data, to.filename().string()).first, after, identity);
    }
    sealJournal(body, renames.size());
    return body;
}

int syncDirectory(const fs::path& dir) {
    const int fd = file_reads::open(AT_FDCWD, dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    const int err = file_writes::syncFolder(fd) == 0 ? 0 : errno;
    ::close(fd);
    return err;
}

bool Journal::isJournalName(std::string_view fileName) {
    const std::string l = lower(std::string(fileName));
    return l == kFileName ||
           (l.size() > 12 && l.compare(0, 8, "kelvaro-") == 0 && l.compare(l.size() - 4, 4, ".jnl") == 0);
}

bool Journal::anyIn(const fs::path& folder) {
    const std::optional<FolderFiles> dir = FolderFiles::lookAt(folder);
    return dir && !journalFiles(*dir).empty();
}

std::vector<fs::path> Journal::orphans(const fs::path& folder) {
    std::vector<fs::path> out;
    const std::optional<FolderFiles> dir = FolderFiles::lookAt(folder);
    if (!dir) return out;
    for (const auto& p : journalFiles(*dir)) {
        bool writable = false;
        struct stat st {};
        const Descriptor j{openJournal(*dir, p.filename().string(), writable, st)};
        // One this account cannot open (the disk's error included) is pending all the same (whose it
        // is, nobody here can tell), unless it names nothing.
        if (j.fd < 0 ? !namesNothing(errno, st) : !heldElsewhere(j.fd, lock_byte::Journal)) out.push_back(p);
    }
    return out;
}

Journal::Journal(Database& db) : db_(db), folder_(db.folder()) {}

Journal::~Journal() {
    for (const int fd : givenUp_)
        ::close(fd);
    if (ownFd_ >= 0) ::close(ownFd_); // a pending journal stays for the next process to finish
}

void Journal::add(TableFile* file, bool memo, std::uint64_t offset, std::string_view bytes) {
    if (bytes.empty()) return;
    if (lastFile_ >= files_.size() || files_[lastFile_].file != file || files_[lastFile_].memo != memo) {
        lastFile_ = 0;
        while (lastFile_ < files_.size() &&
               (files_[lastFile_].file != file || files_[lastFile_].memo != memo))
            ++lastFile_;
        if (lastFile_ == files_.size()) files_.push_back({file, memo, {}});
        touched_.insert(file);
    }
    auto& extents = files_[lastFile_].extents;
    const std::uint64_t start = offset, end = offset + bytes.size();

    // The extents the write overlaps or touches: [first, last).
    auto first = extents.upper_bound(start);
    if (first != extents.begin()) {
        auto before = std::prev(first);
        if (before->first + before->second.size() >= start) first = before;
    }
    auto last = first;
    while (last != extents.end() && last->first <= end)
        ++last;
    if (first == last) {
        std::string held;
        if (!spare_.empty()) { // a buffer of an earlier unit, already as large as that unit needed
            held = std::move(spare_.back());
            spare_.pop_back();
        }
        held.assign(bytes);
        extents.emplace_hint(last, start, std::move(held));
        return;
    }
    if (std::next(first) == last && first->first <= start) {
        // Within or at the end of one extent: the usual header rewrite and record append.
        std::string& held = first->second;
        const std::size_t at = std::size_t(start - first->first);
        const std::size_t inside = std::min(bytes.size(), held.size() - at);
        std::memcpy(held.data() + at, bytes.data(), inside);
        held.append(bytes.data() + inside, bytes.size() - inside);
        return;
    }
    // Several extents, or one that starts after the write: one extent over all of them. They touch
    // the write or each other, so every byte of it is known.
    const auto& tail = *std::prev(last);
    const std::uint64_t from = std::min(start, first->first);
    const std::uint64_t to = std::max(end, tail.first + tail.second.size());
    std::string merged(std::size_t(to - from), '\0');
    for (auto it = first; it != last; ++it)
        merged.replace(std::size_t(it->first - from), it->second.size(), it->second);
    merged.replace(std::size_t(start - from), bytes.size(), bytes);
    extents.erase(first, last);
    extents.emplace(from, std::move(merged));
}

void Journal::clearWrites() {
    // The largest buffers stay for the next unit, which is most often like this one.
    constexpr std::size_t kSpares = 4, kLargest = std::size_t(64) << 20;
    for (auto& f : files_)
        for (auto& [offset, bytes] : f.extents) {
            if (bytes.capacity() < 4096 || bytes.capacity() > kLargest) continue;
            bytes.clear();
            spare_.push_back(std::move(bytes));
        }
    std::sort(spare_.begin(), spare_.end(),
              [](const std::string& a, const std::string& b) { return a.capacity() < b.capacity(); });
    if (spare_.size() > kSpares) spare_.erase(spare_.begin(), spare_.end() - kSpares);
    files_.clear();
}

std::set<TableFile*> Journal::discard() {
    clearWrites();
    std::set<TableFile*> t;
    t.swap(touched_);
    return t;
}

void Journal::forget(TableFile* file) {
    touched_.erase(file);
    std::erase_if(files_, [file](const FileWrites& w) { return w.file == file; });
}

void Journal::writeOwn(const std::vector<std::string_view>& pieces) {
    if (ownFd_ < 0) {
        // A new file under a fresh name for every unit, with the folder's read bits only: any account
        // that may write the folder finishes the journal if this process dies (it reads the journal
        // and removes it through the folder's write right), and none but this descriptor writes it.
        char prefix[32];
        std::snprintf(prefix, sizeof prefix, "kelvaro-%ld-", static_cast<long>(getpid()));
        FolderFiles::Made made = db_.files().makeFresh(prefix, ".jnl", 0, /*readOnly=*/true);
        ownFd_ = made.fd;
        ownPath_ = folder_ / made.name;
        if (const Locked held = tryLock(ownFd_, lock_byte::Journal, LockKind::Exclusive); !held) {
            const fs::path path = ownPath_;
            dropOwn();
            raiseIfLockFailed(held, path);
            raise(ErrorCode::FileLocked, path.string());
        }
    }
    bool whole = false; // every byte written: a start that reads it back replays it
    try {
        if (file_writes::truncate(ownFd_, 0) != 0)
            raise(ErrorCode::WriteErr, ownPath_.string() + ": " + std::strerror(errno));
        std::uint64_t at = 0;
        for (std::string_view piece : pieces) {
            file_writes::writeAll(ownFd_, piece.data(), piece.size(), at, ownPath_);
            at += piece.size();
        }
        whole = true;
        if (file_writes::sync(ownFd_) != 0)
            raise(ErrorCode::WriteErr, ownPath_.string() + ": " + std::strerror(errno));
        if (journal_hooks::afterJournalSync) journal_hooks::afterJournalSync(1);
        // Its name too is on the disk before any table is written.
        db_.files().sync();
        if (journal_hooks::afterJournalSync) journal_hooks::afterJournalSync(2);
    } catch (...) {
        giveUpOwn(whole);
        if (givenUpLeft_) raiseLeftToNextOpen();
        throw;
    }
}

void Journal::giveUpOwn(bool whole) noexcept {
    givenUpLeft_ = false;
    if (ownFd_ < 0) return;
    // Its bytes may be on the disk whole, and its name too (its making or its removal is durable
    // only once the folder is synced): a power cut would bring back a unit reported as failed, and
    // the next open would replay it. So its magic is spoiled and its length cut to nothing, and
    // synced, before its name goes; a journal without its magic is never replayed.
    const bool spoiled = spoilJournal(ownFd_);
    const int fd = ownFd_;
    const std::string name = ownPath_.filename().string();
    ownFd_ = -1;
    ownPath_.clear();
    const int removed = db_.files().remove(name);
    bool gone = false; // its removal durable
    try {
        db_.files().sync();
        gone = removed == 0 || removed == ENOENT;
    } catch (const Error&) {
    }
    if (spoiled || gone) {
        ::close(fd);
        return;
    }
    // Neither is known to be on the disk: the file stays open, and finishPending makes its spoiling
    // (or its removal) durable before the next write. Until then a whole journal may be replayed by
    // the next start.
    givenUp_.push_back(fd);
    spoilOwed_ = true;
    givenUpLeft_ = whole;
}

void Journal::unlinkOwn() {
    if (ownFd_ < 0) return;
    const std::string name = ownPath_.filename().string();
    // Where the folder's file system cannot sync folders the removal may never reach the disk while
    // later saves do: a power cut would bring a unit's journal back whole, and the next open would
    // replay it over them. There it is spoiled first, as a given-up journal is; one of renames is
    // not (a rename the disk shows made is never made again, and its renames may not be durable
    // either: the journal that finishes them stays whole).
    if (ownUnit_ && db_.files().cannotSync() && !spoilJournal(ownFd_))
        raise(ErrorCode::WriteErr, (folder_ / name).string() +
                                       ": the finished journal cannot be spoiled before its removal (" +
                                       std::strerror(errno) + ")");
    // Removed while still open and locked: where it cannot be, it stays this process's.
    if (const int err = db_.files().remove(name); err != 0 && err != ENOENT) {
        db_.files().refuseIfUnreachable(name, err, "the finished journal cannot be removed");
        raise(ErrorCode::WriteErr, (folder_ / name).string() + ": the finished journal cannot be removed (" +
                                       std::strerror(err) + ")");
    }
    ::close(ownFd_);
    ownFd_ = -1;
    ownPath_.clear();
}

void Journal::removeOwn() {
    if (ownFd_ < 0) return;
    unlinkOwn();
    db_.files().sync();
}

void Journal::dropOwn() noexcept {
    try {
        removeOwn();
    } catch (...) {
        // The journal was not whole, or the unit is given up: a copy of it left behind is never
        // replayed over the tables, whose flags stay until their next writer clears them.
        if (ownFd_ >= 0) ::close(ownFd_);
        ownFd_ = -1;
        ownPath_.clear();
    }
}

void Journal::finishPending() {
    if (spoilOwed_) {
        // A journal given up whose spoiling did not reach the disk: its spoiled bytes, or its name's
        // removal, are made durable before anything is written over the tables it names.
        bool durable = true;
        for (const int fd : givenUp_)
            durable = durable && spoilJournal(fd);
        if (!durable) db_.files().sync(); // its removal durable is enough; raises where it is not
        for (const int fd : givenUp_)
            ::close(fd);
        givenUp_.clear();
        spoilOwed_ = false;
        givenUpLeft_ = false;
    }
    if (folderOwed_) {
        // The removal of the last unit's journal is made durable before anything is written over
        // that unit: a journal a power cut brought back would be replayed over the later writes.
        db_.files().sync();
        folderOwed_ = false;
    }
    if (!pending_ || ownFd_ < 0) return;
    std::string buf;
    // Never larger than a commit writes. One the disk will not read now is kept, pending: what was
    // read of it is no journal cut off.
    if (!readJournal(ownFd_, buf))
        raise(ErrorCode::ReadErr, ownPath_.string() + ": " + std::strerror(errno) +
                                      "; the journal cannot be read now: it is kept, and finished before the "
                                      "next write");
    try {
        if (!replay(buf, ownPath_, geteuid(), [this] { removeOwn(); })) removeOwn();
    } catch (const NotReplayable& n) {
        if (n.err != 0)
            raise(ErrorCode::ReadErr, n.unlooked.string() + ": " + std::strerror(n.err) + "; " +
                                          ownPath_.filename().string() +
                                          " stays as it is and finishes it later");
        raise(ErrorCode::JournalCorrupt, ownPath_.string() + " cannot be finished: " + n.detail);
    }
    pending_ = false;
    renamesPending_ = false;
    renamesLeft_ = false;
}

void Journal::finishAtEnd() noexcept {
    if (!renamesPending_ && !folderOwed_ && !spoilOwed_) return;
    // Another account cannot finish a journal of renames (its staged files are this account's), so
    // this copy tries once more before it ends; what still fails stays for its next start.
    try {
        db_.lockCommit();
    } catch (...) {
        return;
    }
    try {
        finishPending();
    } catch (...) {
    }
    db_.unlockCommit();
}

std::optional<Error> Journal::commit() {
    if (files_.empty()) {
        touched_.clear();
        return std::nullopt;
    }
    finishPending(); // a journal still pending must not be overwritten by this one
    // An entry's length has four bytes: a longer extent is journalled in pieces.
    constexpr std::size_t kPiece = std::size_t(1) << 30;
    // The journal is written from the held bytes where they lie: each entry's head, then its bytes.
    std::vector<std::string> heads;
    std::vector<std::string_view> data;
    for (const auto& f : files_) {
        const std::string name = (f.memo ? f.file->memoPath_ : f.file->path_).filename().string();
        for (const auto& [offset, bytes] : f.extents)
            for (std::size_t at = 0; at < bytes.size(); at += kPiece) {
                const std::size_t len = std::min(kPiece, bytes.size() - at);
                std::string head(1, '\x01');
                putN(head, name.size(), 2);
                head += name;
                putN(head, offset + at, 8);
                putN(head, len, 4);
                heads.push_back(std::move(head));
                data.push_back(std::string_view(bytes).substr(at, len));
            }
    }
    std::vector<std::string_view> pieces = {std::string_view(kMagic, 8)};
    std::uint64_t hash = fnv(pieces.front());
    for (std::size_t i = 0; i < heads.size(); ++i) {
        pieces.push_back(heads[i]);
        pieces.push_back(data[i]);
        hash = fnv(data[i], fnv(heads[i], hash));
    }
    const std::string end = journalEnd(heads.size(), hash);
    pieces.push_back(end);
    std::uint64_t size = 0;
    for (std::string_view piece : pieces)
        size += piece.size();
    if (size > kMostJournal)
        raise(ErrorCode::WriteErr, folder_.string() + ": a unit of work of " + std::to_string(size) +
                                       " bytes is larger than a journal may be; nothing written");

    // The tables carry the flag before the journal exists: another copy that writes one of them
    // meets the flag under its write lock and finishes this unit first, should this process die
    // once the journal is whole. A flag without a journal is cleared by the next writer.
    std::vector<std::pair<int, fs::path>> tables;
    for (TableFile* f : touched_)
        tables.emplace_back(f->fd_, f->path_);
    flagAll(tables);
    ownUnit_ = true;
    try {
        writeOwn(pieces);
    } catch (...) {
        // A journal given up whose spoiling is not yet durable keeps them flagged: their next
        // writer makes it durable first (finishPending; another copy syncs the folder, which
        // makes its removal durable).
        if (!spoilOwed_)
            for (const auto& [fd, path] : tables)
                (void)setUnfinished(fd, false);
        throw;
    }

    // From here the unit stands: the journal holds it whole and a replay would only finish it
    // again, so nothing that fails now makes it a failed unit. Until it is applied the tables say
    // so, and a header written on the way keeps saying so.
    try {
        std::map<int, const TableFile*> fds;
        std::string patched;
        std::size_t applied = 0;
        for (const auto& f : files_) {
            const int fd = f.memo ? f.file->memoFd_ : f.file->fd_;
            for (const auto& [offset, bytes] : f.extents) {
                const std::string_view put = keepingFlag(bytes, offset, !f.memo, patched);
                const char* p = put.data();
                std::size_t len = put.size();
                std::uint64_t off = offset;
                while (len > 0) {
                    ssize_t n = file_writes::write(fd, p, len, static_cast<off_t>(off));
                    if (n < 0 && errno == EINTR) continue;
                    if (n <= 0)
                        raise(ErrorCode::WriteErr, (f.memo ? f.file->memoPath_ : f.file->path_).string() +
                                                       ": " + std::strerror(errno) +
                                                       " (the journal finishes it later)");
                    p += n;
                    len -= static_cast<std::size_t>(n);
                    off += static_cast<std::uint64_t>(n);
                }
                ++applied;
                if (journal_hooks::afterApplyingWrite) journal_hooks::afterApplyingWrite(applied);
            }
            fds.emplace(fd, f.file);
        }
        for (auto [fd, file] : fds)
            if (file_writes::sync(fd) != 0)
                raise(ErrorCode::WriteErr, file->path_.string() + ": " + std::strerror(errno) +
                                               " (the journal finishes it later)");
        // The journal is removed while still locked; where it cannot be, it is finished (again)
        // and removed before the next write.
        unlinkOwn();
    } catch (const std::exception& e) {
        pending_ = true; // the journal file stays, locked by this process
        clearWrites();
        touched_.clear();
        if (const auto* error = dynamic_cast<const Error*>(&e)) return *error;
        return Error(ErrorCode::WriteErr, std::string(errorName(ErrorCode::WriteErr)) + ": " +
                                              ownPath_.string() + ": " + e.what() +
                                              " (the journal finishes it later)");
    }
    clearWrites();
    try {
        db_.files().sync();
    } catch (const Error& e) {
        // The journal's removal may not be durable: a power cut could bring it back, whole. The
        // tables keep their flag, so no copy writes them before the folder is synced (a writer that
        // finds a flag without a journal syncs the folder first); this process syncs it first too.
        folderOwed_ = true;
        touched_.clear();
        return e;
    }
    // Only after the journal is gone: a flag without a journal is cleared by the next writer, a
    // journal without a flag would be replayed over later writes.
    for (TableFile* f : touched_)
        (void)setUnfinished(f->fd_, false);
    touched_.clear();
    return std::nullopt;
}

std::optional<Error> Journal::replaceFiles(const StagingFolder& staging,
                                           const std::vector<std::pair<fs::path, fs::path>>& given) {
    std::optional<Error> warning = renameAll(staging, given);
    // Told once the commit lock is let go, as a unit's warning is.
    if (warning) tellCommitNotice(*warning, Stored::Replacement);
    return warning;
}

std::optional<Error> Journal::renameAll(const StagingFolder& staging,
                                        const std::vector<std::pair<fs::path, fs::path>>& given) {
    // Every memo file before any data file, whatever order the caller gives: a table whose data
    // file is still the old one carries the flag, so no copy takes a new data file (unflagged)
    // beside the old memo file, whose blocks it does not point at, for a whole table.
    std::vector<std::pair<fs::path, fs::path>> renames = given;
    std::stable_partition(renames.begin(), renames.end(),
                          [](const auto& r) { return !isDataFile(r.second.filename().string()); });
    db_.lockCommit();
    struct Release {
        Database& db;
        ~Release() { db.unlockCommit(); }
    } release{db_};
    finishPending();
    // Only the staging folder's files: a replay would take no other.
    for (const auto& [from, to] : renames) {
        const fs::path up = from.parent_path();
        if (up.lexically_normal() != staging.folder().path().lexically_normal() ||
            up.parent_path().lexically_normal() != folder_.lexically_normal() ||
            !StagingFolder::isStagingName(up.filename().string()))
            raise(ErrorCode::InvalidParam,
                  from.string() + ": not in the staging folder " + staging.folder().path().string());
    }
    const FolderFiles& data = db_.files();
    for (const auto& [from, to] : renames)
        if (isDataFile(to.filename().string())) unflagStaged(staging.folder(), from.filename().string());
    // The tables whose names the renames take carry the flag first, as a unit's tables do: a copy
    // that opens or writes one after this process died meets it and finishes the renames first.
    std::vector<std::pair<int, fs::path>> tables;
    struct Close {
        std::vector<std::pair<int, fs::path>>& fds;
        ~Close() {
            for (const auto& [fd, path] : fds)
                ::close(fd);
        }
    } close{tables};
    // A data file in place that cannot be flagged is refused, nothing changed: a copy holding it open
    // would meet no flag, settle nothing under the commit lock, and could write into it after the
    // rename; only a missing file, or a link or another entry (which the rename replaces itself),
    // needs none.
    for (const auto& [from, to] : renames) {
        if (!isDataFile(to.filename().string())) continue;
        int fd = -1;
        try {
            fd = data.openFile(to.filename().string(), O_RDWR);
        } catch (const Error& e) {
            // A link or another entry where the table was: the rename replaces the entry itself. The
            // disk's error (the look at the open file refused), or a folder out of reach, is told as it
            // is: the table is there, and unflagged it must not meet the renames.
            if (e.code() == ErrorCode::ReadErr || e.unreachableFolder()) throw;
            continue;
        }
        if (fd < 0 && errno == ENOENT) continue;
        if (fd < 0) data.refuseIfUnreachable(to.filename().string(), errno, "cannot be opened to flag it");
        if (fd < 0 && file_modes::lacksRight(errno))
            raise(ErrorCode::TableReadOnly, to.string() + ": no write permission, so it cannot be flagged; "
                                                          "nothing replaced");
        if (fd < 0)
            raise(ErrorCode::WriteErr, to.string() + ": " + std::strerror(errno) + "; nothing replaced");
        tables.emplace_back(fd, to);
    }
    flagAll(tables);
    // On the disk before the journal: a replay takes a data file in place that is unflagged for the
    // new one, moved there (a power cut must not leave the old one unflagged beside a whole journal).
    for (const auto& [fd, path] : tables)
        if (file_writes::sync(fd) != 0) {
            const std::string why = std::strerror(errno);
            for (const auto& [other, name] : tables)
                (void)setUnfinished(other, false);
            raise(ErrorCode::WriteErr, path.string() + ": " + why + "; nothing written");
        }
    // The journal says what each replaced file (the old data file flagged) and each staged file holds:
    // a reader of another account tells by them whether the files in place are a pair it names.
    std::string body;
    try {
        body = renamesJournal(data, staging.folder(), renames);
    } catch (...) {
        for (const auto& [fd, path] : tables)
            (void)setUnfinished(fd, false);
        throw;
    }
    ownUnit_ = false;
    try {
        writeOwn({body});
    } catch (...) {
        if (!spoilOwed_)
            for (const auto& [fd, path] : tables)
                (void)setUnfinished(fd, false);
        throw;
    }
    // From here the renames stand: the journal holds them whole and finishes whatever is left of
    // them, so what fails now is the operation's warning, never its failure (as a unit's commit).
    for (std::size_t i = 0; i < renames.size(); ++i) {
        const auto& [from, to] = renames[i];
        std::error_code ec = fault::injected(fault::Step::Rename, to);
        if (!ec) ec = renameInto(staging, from, to);
        if (!ec) continue;
        if (i == 0) {
            // Nothing replaced yet: the operation is given up, the old files stand. The journal is
            // made unreplayable on the disk before its name goes and before the tables lose their
            // flags; where that cannot be made durable, the flags stay until it is.
            giveUpOwn();
            if (!spoilOwed_)
                for (const auto& [fd, path] : tables)
                    (void)setUnfinished(fd, false);
            if (ec.category() == std::generic_category() || ec.category() == std::system_category())
                data.refuseIfUnreachable(to.filename().string(), ec.value(),
                                         "cannot be replaced; nothing replaced");
            raise(ErrorCode::WriteErr, to.string() + ": " + ec.message() + "; nothing replaced");
        }
        // Part replaced: the journal finishes the rest before the next write or at the next start.
        pending_ = true;
        renamesPending_ = true;
        renamesLeft_ = true;
        return Error(ErrorCode::WriteErr, std::string(errorName(ErrorCode::WriteErr)) + ": " + to.string() +
                                              ": " + ec.message() + " (the journal finishes it later)");
    }
    // The renames are made; until the folder is synced they may not all be on the disk, so the
    // journal stays (pending) until a sync succeeds: finishPending syncs and removes it before the
    // next write, and so does the end of this copy (a journal of renames is finished by its owner
    // only).
    try {
        data.sync();
    } catch (const Error& e) {
        pending_ = true;
        renamesPending_ = true;
        return e;
    }
    try {
        unlinkOwn();
    } catch (const Error& e) {
        pending_ = true; // made already: finishPending only removes it
        renamesPending_ = true;
        return e;
    }
    try {
        data.sync();
    } catch (const Error& e) {
        // The renames are durable; the journal's removal may not be: should a power cut bring it
        // back, its renames show as made. The folder is synced before the next write.
        folderOwed_ = true;
        return e;
    }
    return std::nullopt;
}

} // namespace dbase
