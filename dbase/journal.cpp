// Journal file layout: "KVJNL001", then entries, then "END!", the entry count (8 bytes) and an
// FNV-1a hash of everything before it (8 bytes). An entry is a kind byte (1 = write, 2 = rename),
// the file name length (2 bytes) and name, then for a write the offset (8 bytes), the length
// (4 bytes) and the bytes; for a rename the target name length and name. Names are relative to
// the data folder; the source of a rename may lie one folder down (a staging folder). All numbers
// little-endian.

#include "journal.h"

#include "database.h"
#include "error.h"
#include "fault.h"
#include "file_lock.h"
#include "file_modes.h"
#include "file_writes.h"
#include "folder_files.h"
#include "layout.h"
#include "table_file.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace dbase {

namespace fs = std::filesystem;

namespace {

constexpr char kMagic[] = "KVJNL001";

constexpr std::uint64_t kFnvStart = 1469598103934665603ull;

// FNV-1a, continued over `s` from `h`: the hash of pieces in a row is that of their concatenation.
std::uint64_t fnv(std::string_view s, std::uint64_t h = kFnvStart) {
    for (unsigned char c : s) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

void putN(std::string& out, std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

bool getN(std::string_view& in, std::uint64_t& v, int bytes) {
    if (in.size() < static_cast<std::size_t>(bytes)) return false;
    v = 0;
    for (int i = 0; i < bytes; ++i)
        v |= std::uint64_t(static_cast<unsigned char>(in[i])) << (8 * i);
    in.remove_prefix(static_cast<std::size_t>(bytes));
    return true;
}

bool plainName(std::string_view name) {
    return !name.empty() && name.find('/') == std::string_view::npos && name != "." && name != "..";
}

// Only plain file names of the data folder; with `oneDown`, also "FOLDER/NAME" of a folder in it.
bool getName(std::string_view& in, std::string& name, bool oneDown = false) {
    std::uint64_t len;
    if (!getN(in, len, 2) || in.size() < len) return false;
    name.assign(in.substr(0, len));
    in.remove_prefix(len);
    const auto slash = name.find('/');
    if (oneDown && slash != std::string::npos)
        return plainName(std::string_view(name).substr(0, slash)) &&
               plainName(std::string_view(name).substr(slash + 1));
    return plainName(name);
}

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

// A plain name of a data or memo file.
bool tableName(std::string_view name) {
    if (!plainName(name)) return false;
    const std::string l = lower(std::string(name));
    return l.size() > 4 &&
           (l.compare(l.size() - 4, 4, ".dbf") == 0 || l.compare(l.size() - 4, 4, ".dbt") == 0);
}

// Nothing, or a plain file, at `name` of `folder` (a link is neither).
bool plainFileOrNothing(const FolderFiles& folder, const std::string& name) {
    const std::optional<struct stat> st = folder.entry(name);
    return st ? S_ISREG(st->st_mode) : errno == ENOENT;
}

struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

// Opens the journal `name` of the folder `dirfd` without following a link: for reading and writing
// where this account may (`write`), else for reading. -1 where it cannot, errno ELOOP for a link or
// anything but a plain file; `st` then holds what the folder says of the name (its owner).
int openJournal(int dirfd, const std::string& name, bool& write, struct stat& st) {
    int fd = -1;
    if (write) fd = ::openat(dirfd, name.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 && (!write || errno == EACCES || errno == EPERM || errno == EROFS)) {
        write = false;
        fd = ::openat(dirfd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    }
    if (fd < 0) {
        const int err = errno;
        if (fstatat(dirfd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) st = {};
        errno = err;
        return -1;
    }
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = ELOOP;
        return -1;
    }
    return fd;
}

// Writes the pieces one after the other from the start of the file, then syncs it.
void writeAll(int fd, const std::vector<std::string_view>& pieces, const fs::path& path) {
    std::uint64_t at = 0;
    for (std::string_view piece : pieces) {
        file_writes::writeAll(fd, piece.data(), piece.size(), at, path);
        at += piece.size();
    }
    if (file_writes::sync(fd) != 0) raise(ErrorCode::WriteErr, path.string() + ": " + std::strerror(errno));
}

std::string readAll(int fd) {
    std::string buf;
    char chunk[65536];
    for (off_t off = 0;;) {
        ssize_t n = ::pread(fd, chunk, sizeof chunk, off);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        buf.append(chunk, static_cast<std::size_t>(n));
        off += n;
    }
    return buf;
}

void sealJournal(std::string& body, std::uint64_t entries) {
    body += "END!";
    putN(body, entries, 8);
    putN(body, fnv(body), 8);
}

// The trailer of a journal whose entries hash to `h` so far.
std::string journalEnd(std::uint64_t entries, std::uint64_t h) {
    std::string end = "END!";
    putN(end, entries, 8);
    putN(end, fnv(end, h), 8);
    return end;
}

struct Entry {
    char kind;
    std::string name;
    std::uint64_t offset = 0;
    std::string_view bytes;
    std::string target;
};

// The entries of a whole journal; false when it was cut off or is not one.
bool parseJournal(std::string_view all, std::vector<Entry>& out, const fs::path& jpath) {
    out.clear();
    if (all.size() < 8 + 4 + 16 || all.substr(0, 8) != std::string_view(kMagic, 8)) return false;
    std::string_view trailer = all.substr(all.size() - 20);
    std::uint64_t entries, hash;
    std::string_view t = trailer.substr(4);
    if (trailer.substr(0, 4) != "END!" || !getN(t, entries, 8) || !getN(t, hash, 8)) return false;
    if (fnv(all.substr(0, all.size() - 8)) != hash) return false;
    std::string_view in = all.substr(8, all.size() - 8 - 20);
    for (std::uint64_t i = 0; i < entries; ++i) {
        if (in.empty()) raise(ErrorCode::JournalCorrupt, jpath.string());
        Entry e;
        e.kind = in[0];
        in.remove_prefix(1);
        // A rename may come from one folder down (a staged restore).
        if (!getName(in, e.name, e.kind == '\x02')) raise(ErrorCode::JournalCorrupt, jpath.string());
        if (e.kind == '\x01') {
            std::uint64_t len;
            if (!getN(in, e.offset, 8) || !getN(in, len, 4) || in.size() < len)
                raise(ErrorCode::JournalCorrupt, jpath.string());
            e.bytes = in.substr(0, len);
            in.remove_prefix(len);
        } else if (e.kind == '\x02') {
            if (!getName(in, e.target)) raise(ErrorCode::JournalCorrupt, jpath.string());
        } else {
            raise(ErrorCode::JournalCorrupt, jpath.string());
        }
        out.push_back(std::move(e));
    }
    return true;
}

enum class Parsed { Torn, Whole, Malformed };

// A whole journal, one cut off (never applied: it is dropped), or one whose hash holds but whose
// entries are not ours (names out of the folder).
Parsed parse(std::string_view all, std::vector<Entry>& out, const fs::path& jpath) {
    try {
        return parseJournal(all, out, jpath) ? Parsed::Whole : Parsed::Torn;
    } catch (const Error&) {
        return Parsed::Malformed;
    }
}

// The first name of the entries that is no table of `folder` as the rule of journal.h
// has it, empty when there is none. A write names a plain data or memo file of the folder; a rename
// names one as its target (or nothing there yet), and as its source a plain file of the folder or of
// the restore staging folder, itself a folder and not a link (or nothing: the rename was made).
std::string foreignName(const FolderFiles& folder, const std::vector<Entry>& entries) {
    for (const Entry& e : entries) {
        if (e.kind == '\x01') {
            const std::optional<struct stat> st = tableName(e.name) ? folder.entry(e.name) : std::nullopt;
            if (!st || !S_ISREG(st->st_mode)) return e.name;
            continue;
        }
        if (!tableName(e.target) || !plainFileOrNothing(folder, e.target)) return e.target;
        const auto slash = e.name.find('/');
        if (slash == std::string::npos) {
            if (!plainFileOrNothing(folder, e.name)) return e.name;
            continue;
        }
        const std::string inside = e.name.substr(slash + 1);
        if (e.name.compare(0, slash, Journal::kStagingFolder) != 0 || !tableName(inside)) return e.name;
        std::optional<FolderFiles> staging;
        try {
            staging = folder.openFolder(Journal::kStagingFolder);
        } catch (const Error&) {
            return e.name; // a link, or another entry, where the staging folder was
        }
        if (staging ? !plainFileOrNothing(*staging, inside) : errno != ENOENT) return e.name;
    }
    return {};
}

std::vector<fs::path> journalFiles(const FolderFiles& folder) {
    std::vector<fs::path> out;
    for (const std::string& name : folder.names())
        if (Journal::isJournalName(name)) out.push_back(folder.pathOf(name));
    std::sort(out.begin(), out.end());
    return out;
}

// The folder at `folder`, for a reader that has no database of its own open on it; nullopt where
// it cannot be opened or is no folder.
std::optional<FolderFiles> folderAt(const fs::path& folder) {
    int err = 0;
    try {
        return FolderFiles::tryOpen(folder, err);
    } catch (const Error&) {
        return std::nullopt;
    }
}

// The data file a journalled file belongs to: a memo file's table has its name with ".dbf".
std::string tableOf(const std::string& name) {
    const std::string l = lower(name);
    if (l.size() > 4 && l.compare(l.size() - 4, 4, ".dbt") == 0)
        return name.substr(0, name.size() - 4) + ".dbf";
    return name;
}

void setUnfinished(int fd, bool on) {
    const char flag = on ? 1 : 0;
    (void)!file_writes::write(fd, &flag, 1, layout::UnfinishedFlagAt);
}

} // namespace

// Renames the prepared file `from` (in the data folder or one folder down, whose descriptor `staging`
// keeps once opened) over `to` of the data folder.
static std::error_code renameInto(const FolderFiles& data, std::optional<FolderFiles>& staging,
                                  const fs::path& from, const fs::path& to) {
    const FolderFiles* source = &data;
    if (from.parent_path().lexically_normal() != data.path().lexically_normal()) {
        if (!staging || staging->path().filename() != from.parent_path().filename()) {
            try {
                staging = data.openFolder(from.parent_path().filename().string());
            } catch (const Error&) {
                return std::error_code(ELOOP, std::generic_category()); // a link where the folder was
            }
            if (!staging) return std::error_code(errno, std::generic_category());
        }
        source = &*staging;
    }
    const int err = data.renameFrom(*source, from.filename().string(), to.filename().string());
    return std::error_code(err, std::generic_category());
}

void syncDirectory(const fs::path& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        (void)file_writes::syncFolder(fd);
        ::close(fd);
    }
}

bool Journal::isJournalName(std::string_view fileName) {
    const std::string l = lower(std::string(fileName));
    return l == kFileName ||
           (l.size() > 12 && l.compare(0, 8, "kelvaro-") == 0 && l.compare(l.size() - 4, 4, ".jnl") == 0);
}

bool Journal::anyIn(const fs::path& folder) {
    const std::optional<FolderFiles> dir = folderAt(folder);
    return dir && !journalFiles(*dir).empty();
}

std::vector<fs::path> Journal::orphans(const fs::path& folder) {
    std::vector<fs::path> out;
    const std::optional<FolderFiles> dir = folderAt(folder);
    if (!dir) return out;
    for (const auto& p : journalFiles(*dir)) {
        bool writable = false;
        struct stat st {};
        const Descriptor j{openJournal(dir->fd(), p.filename().string(), writable, st)};
        // One this account cannot open is pending all the same: whose it is, nobody here can tell.
        if (j.fd < 0 ? errno != ENOENT : !heldElsewhere(j.fd, lock_byte::Journal)) out.push_back(p);
    }
    return out;
}

Journal::Journal(Database& db) : db_(db), folder_(db.folder()) {}

Journal::~Journal() {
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
        // A new file under a fresh name for every unit, with the folder's rights: any account that
        // may write the folder finishes the journal if this process dies.
        char prefix[32];
        std::snprintf(prefix, sizeof prefix, "kelvaro-%ld-", static_cast<long>(getpid()));
        FolderFiles::Made made = db_.files().makeFresh(prefix, ".jnl");
        ownFd_ = made.fd;
        ownPath_ = folder_ / made.name;
        if (!tryLock(ownFd_, lock_byte::Journal, LockKind::Exclusive)) {
            const std::string path = ownPath_.string();
            removeOwn();
            raise(ErrorCode::FileLocked, path);
        }
    }
    try {
        if (file_writes::truncate(ownFd_, 0) != 0)
            raise(ErrorCode::WriteErr, ownPath_.string() + ": " + std::strerror(errno));
        writeAll(ownFd_, pieces, ownPath_);
    } catch (...) {
        removeOwn();
        throw;
    }
    db_.files().sync();
}

void Journal::removeOwn() {
    if (ownFd_ >= 0) {
        db_.files().remove(ownPath_.filename().string());
        db_.files().sync();
        ::close(ownFd_);
    }
    ownFd_ = -1;
    ownPath_.clear();
}

void Journal::finishPending() {
    if (!pending_ || ownFd_ < 0) return;
    const std::string buf = readAll(ownFd_);
    try {
        if (!replay(buf, ownPath_, [this] { removeOwn(); })) removeOwn();
    } catch (const NotReplayable& n) {
        raise(ErrorCode::JournalCorrupt, ownPath_.string() + ": " + n.detail + " cannot be finished");
    }
    pending_ = false;
}

void Journal::commit() {
    if (files_.empty()) {
        touched_.clear();
        return;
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
    writeOwn(pieces);

    // From here the unit stands: the journal holds it whole. Until it is applied the tables say
    // so, and a header written on the way keeps saying so.
    try {
        for (TableFile* f : touched_)
            setUnfinished(f->fd_, true);
        std::map<int, const TableFile*> fds;
        std::string patched;
        std::size_t applied = 0;
        for (const auto& f : files_) {
            const int fd = f.memo ? f.file->memoFd_ : f.file->fd_;
            for (const auto& [offset, bytes] : f.extents) {
                const char* p = bytes.data();
                std::size_t len = bytes.size();
                std::uint64_t off = offset;
                if (!f.memo && off == 0 && len > 14) {
                    patched = bytes;
                    patched[14] = 1;
                    p = patched.data();
                }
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
    } catch (...) {
        pending_ = true; // the journal file stays, locked by this process
        clearWrites();
        touched_.clear();
        throw;
    }
    removeOwn();
    // Only after the journal is gone: a flag without a journal is cleared by the next writer, a
    // journal without a flag would be replayed over later writes.
    for (TableFile* f : touched_)
        setUnfinished(f->fd_, false);
    clearWrites();
    touched_.clear();
}

void Journal::replaceFiles(const std::vector<std::pair<fs::path, fs::path>>& renames) {
    db_.lockCommit();
    struct Release {
        Database& db;
        ~Release() { db.unlockCommit(); }
    } release{db_};
    finishPending();
    std::string body(kMagic, 8);
    for (const auto& [from, to] : renames) {
        body += '\x02';
        const fs::path up = from.parent_path();
        const bool oneDown = up.lexically_normal() != folder_.lexically_normal();
        const std::string f =
            oneDown ? up.filename().string() + "/" + from.filename().string() : from.filename().string();
        const std::string t = to.filename().string();
        putN(body, f.size(), 2);
        body += f;
        putN(body, t.size(), 2);
        body += t;
    }
    sealJournal(body, renames.size());
    writeOwn({body});
    const FolderFiles& data = db_.files();
    std::optional<FolderFiles> staging; // the folder one down the new files come from, if any
    for (std::size_t i = 0; i < renames.size(); ++i) {
        const auto& [from, to] = renames[i];
        std::error_code ec = fault::injected(fault::Step::Rename, to);
        if (!ec) ec = renameInto(data, staging, from, to);
        if (!ec) continue;
        if (i == 0) {
            // Nothing replaced yet: the old files stand, and the journal goes.
            removeOwn();
            raise(ErrorCode::WriteErr, to.string() + ": " + ec.message());
        }
        // Part replaced: the journal finishes the rest before the next write or at the next start.
        pending_ = true;
        raise(ErrorCode::WriteErr, to.string() + ": " + ec.message() + " (the journal finishes it later)");
    }
    data.sync();
    removeOwn();
}

bool Journal::recover() {
    blocked_.clear();
    bool applied = false;
    const FolderFiles& data = db_.files();
    for (const auto& jpath : journalFiles(data)) {
        if (jpath == ownPath_) continue;
        const std::string name = jpath.filename().string();
        bool writable = true;
        struct stat st {};
        const Descriptor j{openJournal(data.fd(), name, writable, st)};
        if (j.fd < 0) {
            if (errno == ENOENT) continue; // gone meanwhile
            // Pending all the same: another account's journal this one may not read, or a link.
            const auto why =
                file_modes::lacksRight(errno) ? SaveCutError::Why::NoRight : SaveCutError::Why::Foreign;
            blocked_.push_back({jpath, accountName(st.st_uid), why, false, {}});
            continue;
        }
        // A journal whose lock another process holds is that process's business. One this account
        // may only read is held shared while it is replayed (the commit lock keeps other replays out).
        if (writable ? !tryLock(j.fd, lock_byte::Journal, LockKind::Exclusive)
                     : heldElsewhere(j.fd, lock_byte::Journal) ||
                           !tryLock(j.fd, lock_byte::Journal, LockKind::Shared))
            continue;
        const std::string buf = readAll(j.fd);
        std::vector<Entry> entries;
        const Parsed parsed = parse(buf, entries, jpath);
        if (parsed == Parsed::Torn) { // cut off before any table was touched: dropped
            (void)data.remove(name);
            data.sync();
            continue;
        }
        Blocked blocked{jpath, accountName(st.st_uid), SaveCutError::Why::Foreign, parsed == Parsed::Whole, {}};
        for (const Entry& e : entries)
            blocked.tables.insert(lower(tableOf(e.kind == '\x01' ? e.name : e.target)));
        if (parsed == Parsed::Malformed) {
            blocked_.push_back(std::move(blocked));
            continue;
        }
        // Removing it needs the right to write the folder only.
        auto remove = [&] {
            if (const int err = data.remove(name); err != 0)
                raise(ErrorCode::WriteErr, jpath.string() + ": the finished journal cannot be removed (" +
                                               std::strerror(err) + ")");
            data.sync();
        };
        try {
            replay(buf, jpath, remove);
            applied = true;
        } catch (const NotReplayable& n) {
            blocked.why = n.why;
            blocked_.push_back(std::move(blocked));
        }
    }
    return applied;
}

void Journal::refuseBlocked(const std::string& fileName, bool flagged) const {
    const std::string want = lower(fileName);
    for (const Blocked& b : blocked_) {
        if (b.named ? !b.tables.count(want) : !flagged) continue;
        const std::string journal = b.path.filename().string();
        const std::string table = (folder_ / fileName).string();
        if (b.why == SaveCutError::Why::Foreign)
            throw SaveCutError(b.why, fileName, journal, b.owner,
                               table + ": the journal " + journal + " of " + b.owner +
                                   " names files that are no tables of this folder; it is left as it "
                                   "is, and the table takes no save meanwhile");
        throw SaveCutError(b.why, fileName, journal, b.owner,
                           table + ": a save of " + b.owner + " was cut, and its journal " + journal +
                               " cannot be read or finished by this account; the table takes no save "
                               "until " +
                               b.owner + " opens the folder again");
    }
}

bool Journal::blocks(const std::string& fileName) const {
    if (blocked_.empty()) return false;
    const std::string want = lower(fileName);
    return std::any_of(blocked_.begin(), blocked_.end(),
                       [&](const Blocked& b) { return b.named && b.tables.count(want); });
}

std::vector<Journal::PendingWrite> Journal::pendingWrites(const fs::path& folder, const std::string& fileName,
                                                          bool flagged) {
    std::vector<PendingWrite> out;
    const std::optional<FolderFiles> dir = folderAt(folder);
    if (!dir) return out;
    const std::vector<fs::path> journals = journalFiles(*dir);
    if (journals.empty()) return out;
    const std::string want = lower(fileName);
    const std::string table = (folder / fileName).string();
    // A unit larger than this is not held in memory for a reader.
    constexpr std::size_t kMost = std::size_t(256) << 20;
    std::size_t held = 0;
    for (const auto& jpath : journals) {
        const std::string name = jpath.filename().string();
        bool writable = false;
        struct stat st {};
        const Descriptor j{openJournal(dir->fd(), name, writable, st)};
        auto refuse = [&](SaveCutError::Why why, const std::string& what) {
            throw SaveCutError(why, fileName, name, accountName(st.st_uid), table + ": " + what);
        };
        const std::string cut =
            "a save was cut (" + name + "); opening the folder with write access finishes it; nothing read";
        if (j.fd < 0) {
            const bool noRight = file_modes::lacksRight(errno);
            if (!flagged || errno == ENOENT) continue;
            if (!noRight) refuse(SaveCutError::Why::Foreign, "the journal " + name + " is no plain file");
            refuse(SaveCutError::Why::NoRight, "a save of " + accountName(st.st_uid) +
                                                   " was cut, and its journal " + name +
                                                   " cannot be read by this account; nothing read");
        }
        const std::string buf = readAll(j.fd);
        std::vector<Entry> entries;
        const Parsed parsed = parse(buf, entries, jpath);
        if (parsed == Parsed::Torn) continue; // never applied: a writer drops it
        bool names = parsed == Parsed::Malformed && flagged, renames = false;
        for (const Entry& e : entries) {
            const bool here = lower(tableOf(e.kind == '\x01' ? e.name : e.target)) == want ||
                              (e.kind != '\x01' && lower(fs::path(e.name).filename().string()) == want);
            names = names || here;
            renames = renames || (here && e.kind != '\x01');
        }
        if (!names) continue;
        if (parsed == Parsed::Malformed || !foreignName(*dir, entries).empty())
            refuse(SaveCutError::Why::Foreign,
                   "the journal " + name + " of " + accountName(st.st_uid) +
                       " names files that are no tables of this folder; nothing read");
        if (renames) refuse(SaveCutError::Why::Reader, cut);
        for (const Entry& e : entries) {
            if (e.kind != '\x01' || lower(tableOf(e.name)) != want) continue;
            held += e.bytes.size();
            if (held > kMost) refuse(SaveCutError::Why::Reader, cut);
            out.push_back({lower(e.name) != want, e.offset, std::string(e.bytes)});
        }
    }
    return out;
}

bool Journal::livePendingFor(const std::string& fileName) {
    const std::string want = lower(fileName);
    const FolderFiles& data = db_.files();
    for (const auto& jpath : journalFiles(data)) {
        if (jpath == ownPath_) continue;
        bool writable = false;
        struct stat st {};
        const Descriptor j{openJournal(data.fd(), jpath.filename().string(), writable, st)};
        if (j.fd < 0) return true; // one it cannot read may name the table: pending all the same
        const std::string buf = readAll(j.fd);
        std::vector<Entry> entries;
        try {
            if (!parseJournal(buf, entries, jpath)) continue;
        } catch (const Error&) {
            continue;
        }
        for (const auto& e : entries)
            if (lower(tableOf(e.name)) == want || lower(tableOf(e.target)) == want) return true;
    }
    return false;
}

// A journal that is not whole was cut off before any table was touched: it is only dropped.
bool Journal::replay(const std::string& buf, const fs::path& jpath, const std::function<void()>& remove) {
    std::vector<Entry> entries;
    if (!parseJournal(buf, entries, jpath)) return false;
    const FolderFiles& data = db_.files();
    if (const std::string foreign = foreignName(data, entries); !foreign.empty())
        throw NotReplayable{SaveCutError::Why::Foreign, foreign};

    // The write lock of every table the journal writes: this process's open file takes its own
    // (it may hold it already), any other table is opened here for the time of the replay.
    struct Locked {
        TableFile* open = nullptr;
        int fd = -1;
        bool mine = false; // the lock was taken here
        std::string file;  // the table's file name as it is in the folder
    };
    std::map<std::string, Locked> tables; // by table file name
    std::map<std::string, int> fds;       // descriptors for the writes, by file name
    auto release = [&] {
        for (auto& [n, l] : tables) {
            if (l.mine && l.fd >= 0) unlock(l.fd, lock_byte::Write);
            if (l.open && l.mine) --l.open->writeDepth_;
        }
        for (auto& [n, f] : fds)
            ::close(f);
    };
    // A plain file of the folder, never through a link; one this account may not write leaves the
    // journal to an account that may.
    auto fdFor = [&](const std::string& name) {
        auto it = fds.find(name);
        if (it != fds.end()) return it->second;
        int f = -1;
        try {
            f = data.openFile(name, O_RDWR);
        } catch (const Error&) { // a link, or anything but a plain file
            throw NotReplayable{SaveCutError::Why::Foreign, name};
        }
        if (f < 0)
            throw NotReplayable{file_modes::lacksRight(errno) ? SaveCutError::Why::NoRight
                                                              : SaveCutError::Why::Foreign,
                                name};
        fds[name] = f;
        return f;
    };
    try {
        // Every file it writes is opened before anything is written.
        for (const auto& e : entries)
            if (e.kind == '\x01') fdFor(e.name);
        for (const auto& e : entries) {
            if (e.kind != '\x01') continue;
            const std::string table = tableOf(e.name);
            if (tables.count(table)) continue;
            Locked l;
            const fs::path path = db_.resolve(table);
            l.file = path.filename().string();
            l.open = db_.openFileAt(path);
            if (l.open && l.open->writeDepth_ > 0) {
                tables[table] = l;
                continue;
            }
            l.fd = l.open ? l.open->fd_ : fdFor(path.filename().string());
            if (!lockWithin(l.fd, lock_byte::Write, LockKind::Exclusive, db_.lockWait()))
                raise(ErrorCode::FileLocked, path.string() + ": in use by another user");
            l.mine = true;
            if (l.open) ++l.open->writeDepth_;
            tables[table] = l;
        }
        for (const auto& e : entries) {
            if (e.kind == '\x01') {
                file_writes::writeAll(fdFor(e.name), e.bytes.data(), e.bytes.size(), e.offset,
                                      folder_ / e.name);
            } else {
                // From the folder, or from the staging folder opened without following a link.
                const auto slash = e.name.find('/');
                std::optional<FolderFiles> down;
                if (slash != std::string::npos) try {
                        down = data.openFolder(e.name.substr(0, slash));
                    } catch (const Error&) {
                    }
                const FolderFiles* from = slash == std::string::npos ? &data : down ? &*down : nullptr;
                const std::string source = slash == std::string::npos ? e.name : e.name.substr(slash + 1);
                const std::optional<struct stat> st = from ? from->entry(source) : std::nullopt;
                if (st && S_ISREG(st->st_mode)) (void)data.renameFrom(*from, source, e.target);
            }
        }
        for (auto& [n, f] : fds)
            (void)file_writes::sync(f);
        data.sync();
        remove();
        // Whoever read the tables half-way sees them changed again; the flag goes (only now that
        // the journal is gone: it is never replayed over later writes).
        for (auto& [name, l] : tables) {
            const int f = fdFor(l.file);
            using namespace layout;
            unsigned char h[HeaderSize];
            if (pread(f, h, sizeof h, 0) != static_cast<ssize_t>(sizeof h)) continue;
            const std::uint32_t changes = le32(h + ChangeCounterAt) + 1;
            putLe32(reinterpret_cast<char*>(h + ChangeCounterAt), changes);
            h[UnfinishedFlagAt] = 0;
            // The flag and the counter in one write: bytes 14 to 19.
            (void)!file_writes::write(f, h + UnfinishedFlagAt, ChangeCounterAt + 4 - UnfinishedFlagAt,
                                      UnfinishedFlagAt);
            (void)file_writes::sync(f);
        }
    } catch (...) {
        release();
        throw;
    }
    release();
    return true;
}

} // namespace dbase
