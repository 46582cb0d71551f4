// The journal file's format (see journal_format.h) and the rules for what a journal may name.
#include "journal_format.h"

#include "error.h"
#include "file_modes.h"
#include "file_reads.h"
#include "file_writes.h"
#include "folder_files.h"
#include "journal.h"
#include "layout.h"
#include "staging_folder.h"
#include "tag_file.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>
#include <utility>

namespace dbase::journal_format {

namespace fs = std::filesystem;

namespace {

constexpr std::uint64_t kFnvStart = 1469598103934665603ull;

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

// Nothing, or a plain file, at `name` of `folder` (a link is neither).
bool plainFileOrNothing(const FolderFiles& folder, const std::string& name) {
    const std::optional<struct stat> st = folder.entry(name);
    return st ? S_ISREG(st->st_mode) : errno == ENOENT;
}

} // namespace

std::uint64_t fnv(std::string_view s) {
    return fnv(s, kFnvStart);
}

std::uint64_t fnv(std::string_view s, std::uint64_t h) {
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

int openJournal(const FolderFiles& dir, const std::string& name, bool& write, struct stat& st) {
    const bool asked = write;
    // Never through a link; non-blocking, so a pipe planted at the name cannot hold the open.
    constexpr int kHow = O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
    int fd = -1;
    for (int tries = 0; fd < 0; ++tries) {
        write = asked;
        if (write) fd = file_reads::open(dir.fd(), name.c_str(), O_RDWR | kHow);
        if (fd < 0 && (!write || file_modes::lacksRight(errno) || errno == EISDIR)) {
            write = false;
            fd = file_reads::open(dir.fd(), name.c_str(), O_RDONLY | kHow);
        }
        if (fd >= 0) break;
        const int err = errno;
        const std::optional<struct stat> there = dir.entry(name);
        const struct stat none {};
        st = there ? *there : none;
        // A link, or anything but a plain file, at the name. Any other failure of the open is the
        // disk's (or a missing right's, or the name gone): never taken for a link.
        if (err == ELOOP || (there && !S_ISREG(there->st_mode))) {
            errno = ELOOP;
            return -1;
        }
        // Refused, yet holding bytes now: its maker gave it the folder's read bits since it was
        // looked at (they are given before anything is written), so it is opened once more.
        if (tries == 0 && file_modes::lacksRight(err) && there && S_ISREG(there->st_mode) &&
            there->st_size > 0)
            continue;
        errno = err;
        return -1;
    }
    if (file_reads::status(fd, &st) != 0) {
        // The disk's error: the file is there, and nothing tells that it is gone or has other names.
        const int err = errno;
        ::close(fd);
        const std::optional<struct stat> there = dir.entry(name);
        const struct stat none {};
        st = there ? *there : none;
        errno = err;
        return -1;
    }
    // The engine makes a journal under a fresh name and never links it: a second name is someone
    // else's doing, and replaying it could write where that name leads.
    if (!S_ISREG(st.st_mode) || st.st_nlink != 1) {
        const bool gone = S_ISREG(st.st_mode) && st.st_nlink == 0;
        ::close(fd);
        errno = gone ? ENOENT : ELOOP;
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

namespace {

std::atomic<std::uint64_t> journalBytes{0};

// Up to `len` bytes at `at`; fewer where the file ends sooner (`err` 0) or the disk refuses a read
// (`err` its errno).
std::size_t readAt(int fd, char* to, std::size_t len, std::uint64_t at, int& err) {
    std::size_t got = 0;
    err = 0;
    while (got < len) {
        const ssize_t n = file_reads::readAt(fd, to + got, len - got, static_cast<off_t>(at + got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) err = errno;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    journalBytes += got;
    return got;
}

// The body of `size` bytes, what was there when it was looked at, never more; false (errno the
// disk's) where a read of it is refused: what was read of it is no journal cut off.
bool readBody(int fd, std::uint64_t size, std::string& buf) {
    buf.resize(static_cast<std::size_t>(size));
    int err = 0;
    buf.resize(readAt(fd, buf.data(), buf.size(), 0, err));
    if (err == 0) return true;
    buf.clear();
    errno = err;
    return false;
}

// The size fstat gives, or nothing (errno the disk's) where it gives none.
std::optional<std::uint64_t> sizeOf(int fd) {
    struct stat st {};
    if (file_reads::status(fd, &st) != 0) return std::nullopt;
    if (st.st_size < 0) {
        errno = EOVERFLOW;
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(st.st_size);
}

constexpr std::size_t kMagicSize = 8, kTrailerSize = 4 + 8 + 8, kLeast = kMagicSize + kTrailerSize;

} // namespace

bool spoilJournal(int fd) {
    static constexpr char kNone[8] = {};
    const bool zeroed = file_writes::write(fd, kNone, sizeof kNone, 0) == static_cast<ssize_t>(sizeof kNone);
    const bool cut = file_writes::truncate(fd, 0) == 0;
    return (zeroed || cut) && file_writes::sync(fd) == 0;
}

bool readJournal(int fd, std::string& buf) {
    buf.clear();
    const std::optional<std::uint64_t> size = sizeOf(fd);
    if (!size) return false;
    if (*size > kMostJournal) {
        errno = EFBIG;
        return false;
    }
    return readBody(fd, *size, buf);
}

std::uint64_t bytesRead() {
    return journalBytes.load();
}

Ends lookAtEnds(int fd, std::uint64_t size) {
    if (size > kMostJournal) return Ends::TooLarge;
    if (size < kLeast) return Ends::Torn;
    char magic[kMagicSize], end[4];
    int err = 0;
    const std::size_t head = readAt(fd, magic, sizeof magic, 0, err);
    if (err == 0 && (head != sizeof magic || std::memcmp(magic, kMagic, sizeof magic) != 0)) return Ends::Torn;
    const std::size_t tail = err == 0 ? readAt(fd, end, sizeof end, size - kTrailerSize, err) : 0;
    if (err != 0) {
        errno = err;
        return Ends::Unreadable;
    }
    if (tail != sizeof end || std::memcmp(end, "END!", 4) != 0) return Ends::Torn;
    return Ends::Plausible;
}

namespace {

// The largest size read of `sizes` (smallest first, each size all or none) from `sum` on within the
// bound; the bound itself when all of them fit. `sum` ends as what they add. Where `part` is given,
// the first size that does not fit whole is read in part: `part` is that size and how many of it fit
// (none: nothing read in part), and they are added to `sum`.
std::uint64_t largestWithin(std::vector<std::uint64_t> sizes, std::uint64_t& sum,
                            std::pair<std::uint64_t, std::uint64_t>* part = nullptr) {
    std::sort(sizes.begin(), sizes.end());
    std::uint64_t largest = 0;
    for (std::size_t i = 0; i < sizes.size();) {
        std::size_t j = i;
        std::uint64_t group = 0;
        while (j < sizes.size() && sizes[j] == sizes[i])
            group += sizes[j++];
        if (sum + group > kMostJournal) {
            if (part && sizes[i] > 0) {
                const std::uint64_t fit = (kMostJournal - sum) / sizes[i];
                *part = {sizes[i], fit};
                sum += fit * sizes[i];
            }
            return largest;
        }
        sum += group;
        largest = sizes[i];
        i = j;
    }
    // All of them within the bound: one that came since is read too, as far as the bound goes.
    return kMostJournal;
}

} // namespace

bool foundForeign(const struct stat& st) {
    return st.st_mtim.tv_sec == kFoundForeign && st.st_mtim.tv_nsec == 0;
}

void markFoundForeign(int fd) {
    const struct timespec times[2] = {{0, UTIME_OMIT}, {kFoundForeign, 0}};
    (void)file_writes::setTimes(fd, times);
}

bool ReadBudget::over() const {
    std::uint64_t sum = 0;
    for (const Planned& p : planned_)
        if ((sum += p.size) > kMostJournal) return true;
    return false;
}

void ReadBudget::fix() {
    std::array<std::vector<std::uint64_t>, 4> tiers;
    for (const Planned& p : planned_)
        tiers[static_cast<std::size_t>(tier(p.owner, p.readBefore))].push_back(p.size);
    std::uint64_t sum = 0;
    largest_.emplace();
    // This account's own tier may be read in part; a tier only as far as the ones before it all fit:
    // none of it is read before one of those.
    std::pair<std::uint64_t, std::uint64_t> part{0, 0};
    bool allFit = true;
    for (std::size_t t = 0; t < tiers.size(); ++t) {
        (*largest_)[t] = allFit ? largestWithin(std::move(tiers[t]), sum, t == 0 ? &part : nullptr) : 0;
        allFit = (*largest_)[t] == kMostJournal;
    }
    std::tie(partSize_, partLeft_) = part;
}

bool ReadBudget::admits(std::uint64_t size, uid_t owner, bool readBefore) {
    if (!largest_) fix();
    if (used_ + size > kMostJournal) return false;
    const int t = tier(owner, readBefore);
    if (size <= (*largest_)[static_cast<std::size_t>(t)]) return true;
    // Of the size read in part, only as many as were counted in: a smaller one asked later is read.
    return t == 0 && size == partSize_ && partLeft_ > 0;
}

void ReadBudget::take(std::uint64_t size) {
    used_ += size;
    // No size read whole is the size read in part, and no other tier is read while one is.
    if (partLeft_ > 0 && size == partSize_) --partLeft_;
}

void planReads(const FolderFiles& dir, const std::vector<fs::path>& journals, ReadBudget& budget,
               const std::function<bool(const fs::path&, int)>& skip) {
    for (const fs::path& p : journals) {
        bool write = false;
        struct stat st {};
        const Descriptor j{openJournal(dir, p.filename().string(), write, st)};
        if (j.fd < 0 || (skip && skip(p, j.fd))) continue;
        const std::uint64_t size = static_cast<std::uint64_t>(st.st_size);
        if (lookAtEnds(j.fd, size) == Ends::Plausible) budget.plan(size, st.st_uid, foundForeign(st));
    }
}

void preferFlaggedOwners(const FolderFiles& dir, ReadBudget& budget) {
    for (const std::string& name : dir.allNames()) {
        const std::string l = lower(name);
        if (!tableName(name) || l.compare(l.size() - 4, 4, ".dbf") != 0) continue;
        int fd = -1;
        try {
            fd = dir.openFile(name, O_RDONLY);
        } catch (const Error&) { // a link, or anything but a plain file
            continue;
        }
        if (fd < 0) continue;
        const Descriptor table{fd};
        struct stat st {};
        if (flagAt(fd).value_or(false) && file_reads::status(fd, &st) == 0) budget.prefer(st.st_uid);
    }
}

const char* unreadReason(Got got) {
    switch (got) {
    case Got::TooLarge:
        return "it is larger than any journal this program writes";
    case Got::NotRead:
    case Got::Unreadable:
    case Got::Torn:
    case Got::Body:
        break;
    }
    return notRead;
}

Got readWithin(int fd, ReadBudget& budget, std::string& buf) {
    buf.clear();
    struct stat st {};
    if (file_reads::status(fd, &st) != 0) return Got::Unreadable; // nobody can tell what it holds
    if (st.st_size < 0) {
        errno = EOVERFLOW;
        return Got::Unreadable;
    }
    const std::uint64_t size = static_cast<std::uint64_t>(st.st_size);
    switch (lookAtEnds(fd, size)) {
    case Ends::TooLarge:
        return Got::TooLarge;
    case Ends::Torn:
        return Got::Torn;
    case Ends::Unreadable:
        return Got::Unreadable;
    case Ends::Plausible:
        break;
    }
    if (!budget.admits(size, st.st_uid, foundForeign(st))) return Got::NotRead;
    budget.take(size);
    return readBody(fd, size, buf) ? Got::Body : Got::Unreadable;
}

void refuseUnreadable(const fs::path& journal, int err, const std::string& table, bool reading) {
    raise(ErrorCode::ReadErr, journal.string() + ": " + std::strerror(err) +
                                  "; the journal cannot be read now: it is left as it is, and " + table +
                                  (reading ? " is not read and takes no save" : " takes no save") +
                                  " until it can be read");
}

void refuseUnlooked(const fs::path& file, const fs::path& journal, int err, const std::string& table,
                    bool reading) {
    raise(ErrorCode::ReadErr, file.string() + ": " + std::strerror(err) + "; the disk does not show it now, so " +
                                  "the journal " + journal.filename().string() +
                                  " is left as it is, and " + table +
                                  (reading ? " is not read and takes no save" : " takes no save") +
                                  " until it does");
}

bool Seen::same(const struct stat& now) const {
    return st.st_dev == now.st_dev && st.st_ino == now.st_ino && st.st_size == now.st_size &&
           st.st_mtim.tv_sec == now.st_mtim.tv_sec && st.st_mtim.tv_nsec == now.st_mtim.tv_nsec &&
           st.st_ctim.tv_sec == now.st_ctim.tv_sec && st.st_ctim.tv_nsec == now.st_ctim.tv_nsec;
}

std::string_view keepingFlag(std::string_view bytes, std::uint64_t offset, bool dataFile,
                             std::string& scratch) {
    if (!dataFile || offset != 0 || bytes.size() <= layout::UnfinishedFlagAt) return bytes;
    scratch.assign(bytes);
    scratch[layout::UnfinishedFlagAt] = 1;
    return scratch;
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
        const bool identified = e.kind == '\x04';
        if (e.kind == '\x03' || identified) { // a rename that says what its files hold
            e.kind = '\x02';
            e.held = true;
        }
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
            for (Held* h : {&e.before, &e.after}) {
                if (!e.held) break;
                if (!getN(in, h->size, 8) || !getN(in, h->digest, 8))
                    raise(ErrorCode::JournalCorrupt, jpath.string());
                h->none = h->size == ~std::uint64_t(0);
                if (h->none) *h = Held{};
            }
            if (identified) {
                Identity id;
                if (!getN(in, id.dev, 8) || !getN(in, id.ino, 8))
                    raise(ErrorCode::JournalCorrupt, jpath.string());
                e.staged = id;
            }
        } else {
            raise(ErrorCode::JournalCorrupt, jpath.string());
        }
        out.push_back(std::move(e));
    }
    return true;
}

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
// names one as its target (or nothing there yet), and as its source a plain file of a private
// staging folder of the folder, itself a folder and not a link that no other account may enter or
// change (or nothing: the rename was made, and its staging folder may be gone with it).
std::string foreignName(const FolderFiles& folder, const std::vector<Entry>& entries) {
    for (const Entry& e : entries) {
        if (e.kind == '\x01') {
            const std::optional<struct stat> st = tableName(e.name) ? folder.entry(e.name) : std::nullopt;
            if (!st || !S_ISREG(st->st_mode)) return e.name;
            continue;
        }
        if (!tableName(e.target) || !plainFileOrNothing(folder, e.target)) return e.target;
        // A source anywhere else may be an entry another account put there.
        const auto slash = e.name.find('/');
        if (slash == std::string::npos) return e.name;
        const std::string down = e.name.substr(0, slash), inside = e.name.substr(slash + 1);
        if (!StagingFolder::isStagingName(down) || !tableName(inside)) return e.name;
        std::optional<FolderFiles> staging;
        try {
            staging = folder.openFolder(down);
        } catch (const Error&) {
            return e.name; // a link, or another entry, where the staging folder was
        }
        if (!staging) {
            // Gone with the renames made, or another account's, which only that account enters.
            if (errno != ENOENT && errno != EACCES) return e.name;
            continue;
        }
        struct stat st {};
        if (file_reads::status(staging->fd(), &st) != 0 || !StagingFolder::isPrivate(st) ||
            !plainFileOrNothing(*staging, inside))
            return e.name;
    }
    return {};
}

std::optional<bool> flagAt(int fd) {
    unsigned char flag = 0;
    const ssize_t read = file_reads::readAt(fd, &flag, 1, layout::UnfinishedFlagAt);
    if (read < 0) return std::nullopt;
    return read == 1 && flag != 0;
}

std::optional<bool> flagOf(const FolderFiles& data, const std::string& name) {
    int fd = -1;
    try {
        fd = data.openFile(name, O_RDONLY);
    } catch (const Error&) {
        return std::nullopt;
    }
    if (fd < 0) return std::nullopt;
    const Descriptor file{fd};
    return flagAt(fd);
}

std::optional<Held> heldBy(int fd) {
    struct stat st {};
    if (file_reads::status(fd, &st) != 0) return std::nullopt;
    if (st.st_size < 0 || static_cast<std::uint64_t>(st.st_size) > kMostTableFile) {
        errno = EFBIG;
        return std::nullopt;
    }
    Held held{false, static_cast<std::uint64_t>(st.st_size), 0};
    std::string chunk(std::size_t(1) << 20, '\0');
    for (std::uint64_t at = 0; at < held.size;) {
        const ssize_t n = file_reads::readAt(
            fd, chunk.data(), std::min<std::uint64_t>(chunk.size(), held.size - at), static_cast<off_t>(at));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) { // cut short meanwhile
            errno = 0;
            return std::nullopt;
        }
        held.digest =
            tag_file::hashBytes(std::string_view(chunk.data(), static_cast<std::size_t>(n)), held.digest);
        at += static_cast<std::uint64_t>(n);
    }
    return held;
}

void putRename(std::string& out, const std::string& from, const std::string& to, const Held& before,
               const Held& after, const std::optional<Identity>& staged) {
    out += staged ? '\x04' : '\x03';
    putN(out, from.size(), 2);
    out += from;
    putN(out, to.size(), 2);
    out += to;
    for (const Held* h : {&before, &after}) {
        putN(out, h->none ? ~std::uint64_t(0) : h->size, 8);
        putN(out, h->none ? 0 : h->digest, 8);
    }
    if (!staged) return;
    putN(out, staged->dev, 8);
    putN(out, staged->ino, 8);
}

bool stagedInPlace(const FolderFiles& data, const Entry& e, uid_t owner, bool believed) {
    if (!believed || !e.staged) return false;
    // The device the journal's writer saw is not compared: the same folder shows another one wherever
    // it is mounted again (another client of a network folder, a disk after a reboot). The file in
    // place must lie on the data folder's device as it shows now (no other file system mounted over
    // its name), and be the inode the journal names.
    const std::optional<struct stat> st = data.entry(e.target);
    struct stat folder {};
    return st && S_ISREG(st->st_mode) && st->st_uid == owner && file_reads::status(data.fd(), &folder) == 0 &&
           st->st_dev == folder.st_dev && static_cast<std::uint64_t>(st->st_ino) == e.staged->ino;
}

namespace {

bool memoName(const std::string& name) {
    const std::string l = lower(name);
    return l.size() > 4 && l.compare(l.size() - 4, 4, ".dbt") == 0;
}

} // namespace

bool holds(const FolderFiles& data, const std::string& name, const Held& want) {
    const std::optional<struct stat> st = data.entry(name);
    if (!st) return want.none && errno == ENOENT;
    if (want.none || !S_ISREG(st->st_mode) || static_cast<std::uint64_t>(st->st_size) != want.size)
        return false;
    int fd = -1;
    try {
        fd = data.openFile(name, O_RDONLY);
    } catch (const Error&) {
        return false;
    }
    if (fd < 0) return false;
    const Descriptor file{fd};
    const std::optional<Held> now = heldBy(fd);
    return now && *now == want;
}

bool renamesLeaveWhole(const FolderFiles& data, const std::vector<Entry>& entries, const std::string& table,
                       bool believed) {
    const std::string want = lower(table);
    std::vector<const Entry*> mine;
    bool held = believed, memo = false;
    const Entry* dataFile = nullptr;
    for (const Entry& e : entries) {
        if (e.kind != '\x02' || lower(tableOf(e.target)) != want) continue;
        mine.push_back(&e);
        held = held && e.held;
        if (memoName(e.target))
            memo = true;
        else
            dataFile = &e;
    }
    if (mine.empty()) return true;
    if (!held) {
        // The earlier layout, or holdings not believed: the new data file (staged unflagged), or the old one
        // beside the memo file the journal leaves as it is. Whether the old data file stands beside the old
        // memo file or the new one nothing in the files tells: refused.
        if (dataFile) {
            const std::optional<bool> flagged = flagOf(data, dataFile->target);
            if (!flagged) return false;
            if (!*flagged) return true;
        }
        return !memo;
    }
    // All of them the replaced files, or all of them the staged ones.
    bool old = true, fresh = true;
    for (const Entry* e : mine) {
        old = old && holds(data, e->target, e->before);
        fresh = fresh && holds(data, e->target, e->after);
        if (!old && !fresh) return false;
    }
    return true;
}

std::vector<fs::path> journalFiles(const FolderFiles& folder) {
    std::vector<fs::path> out;
    for (const std::string& name : folder.allNames()) // a journal missed could be replayed over later writes
        if (Journal::isJournalName(name)) out.push_back(folder.pathOf(name));
    std::sort(out.begin(), out.end());
    return out;
}

// The data file a journalled file belongs to: a memo file's table has its name with ".dbf".
std::string tableOf(const std::string& name) {
    const std::string l = lower(name);
    if (l.size() > 4 && l.compare(l.size() - 4, 4, ".dbt") == 0)
        return name.substr(0, name.size() - 4) + ".dbf";
    return name;
}

// The bytes of a file's start that a unit keeps as they are: a data file's version, its header and
// record lengths and its field descriptors; a memo file's header past its next free block.
static bool keptByUnits(std::uint64_t at, bool memo, std::uint64_t headerLen) {
    using namespace layout;
    if (memo) return at >= 4 && at < HeaderSize;
    return at == VersionAt || (at >= HeaderLengthAt && at < RecordLengthAt + 2) ||
           (at >= HeaderSize && at < headerLen);
}

std::string unlikeUnit(const std::vector<Entry>& entries, const std::function<int(const std::string&)>& open,
                       std::map<std::string, std::uint64_t>& grown) {
    std::map<std::string, std::uint64_t> written; // the bytes the journal writes to each file
    for (const Entry& e : entries)
        if (e.kind == '\x01') written[e.name] += e.bytes.size();
    for (const auto& [name, bytes] : written) {
        const int fd = open(name);
        struct stat st {};
        if (fd < 0 || file_reads::status(fd, &st) != 0) return name;
        const std::string l = lower(name);
        const bool memo = l.compare(l.size() - 4, 4, ".dbt") == 0;
        // The start of the file as it is: the header of a data file, the first bytes of a memo file.
        std::string start(layout::HeaderSize, '\0');
        start.resize(static_cast<std::size_t>(
            std::max<ssize_t>(0, file_reads::readAt(fd, start.data(), start.size(), 0))));
        std::uint64_t headerLen = 0;
        if (!memo && start.size() == layout::HeaderSize) {
            headerLen =
                layout::le16(reinterpret_cast<const unsigned char*>(start.data()) + layout::HeaderLengthAt);
            start.resize(headerLen > layout::HeaderSize ? headerLen : layout::HeaderSize);
            start.resize(static_cast<std::size_t>(
                std::max<ssize_t>(0, file_reads::readAt(fd, start.data(), start.size(), 0))));
        }
        // Records and memo blocks lie within the file or past its end by no more than the unit writes.
        const std::uint64_t most = static_cast<std::uint64_t>(st.st_size) + grown[name] + bytes;
        for (const Entry& e : entries) {
            if (e.kind != '\x01' || e.name != name) continue;
            const std::uint64_t end = e.offset + e.bytes.size();
            if (end < e.offset || end > most) return name;
            const std::uint64_t protectedEnd = std::min<std::uint64_t>(
                end, memo ? layout::HeaderSize : std::max<std::uint64_t>(headerLen, layout::HeaderSize));
            for (std::uint64_t at = e.offset; at < protectedEnd; ++at)
                if (keptByUnits(at, memo, headerLen) &&
                    (at >= start.size() ||
                     start[static_cast<std::size_t>(at)] != e.bytes[static_cast<std::size_t>(at - e.offset)]))
                    return name;
        }
        grown[name] += bytes;
    }
    return {};
}

namespace {

// The sources an earlier build of this program gave its journals of renames: "NAME.new" or
// "NAME.<16 hex digits>.new" beside the table, or ".kelvaro-restore/NAME".
bool earlierBuildSource(const Entry& e) {
    const std::string& n = e.name;
    if (n == ".kelvaro-restore/" + e.target || n == e.target + ".new") return true;
    const std::string stem = e.target + ".";
    return n.size() == stem.size() + 16 + 4 && n.compare(0, stem.size(), stem) == 0 &&
           n.compare(n.size() - 4, 4, ".new") == 0 &&
           std::all_of(n.begin() + static_cast<std::ptrdiff_t>(stem.size()), n.end() - 4,
                       [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
}

// Where every rename of the journal has a source as an earlier build wrote it, and each source still
// there is a plain file of the journal's owner of one name: the renames still to make, as "SOURCE to
// TARGET" in the journal's order (empty where none is left). Nothing where the journal is none of an
// earlier build's.
std::optional<std::string> earlierBuildSteps(const FolderFiles& data, const std::vector<Entry>& entries,
                                             uid_t owner) {
    std::string steps;
    bool renames = false;
    for (const Entry& e : entries) {
        if (e.kind == '\x01') continue;
        if (!earlierBuildSource(e)) return std::nullopt;
        renames = true;
        std::optional<struct stat> st;
        const auto slash = e.name.find('/');
        if (slash == std::string::npos) {
            st = data.entry(e.name);
        } else if (const std::optional<struct stat> up = data.entry(e.name.substr(0, slash));
                   up && S_ISDIR(up->st_mode)) {
            try {
                if (const std::optional<FolderFiles> down = data.openFolder(e.name.substr(0, slash)))
                    st = down->entry(e.name.substr(slash + 1));
            } catch (const Error&) {
                return std::nullopt;
            }
        }
        if (!st) continue; // renamed already
        if (!S_ISREG(st->st_mode) || st->st_uid != owner || st->st_nlink != 1) return std::nullopt;
        steps += (steps.empty() ? "" : ", ") + e.name + " to " + e.target;
    }
    if (!renames) return std::nullopt;
    return steps;
}

} // namespace

std::optional<std::string> earlierBuildsCut(const FolderFiles& data, const std::vector<Entry>& entries,
                                            const std::string& journal, uid_t owner,
                                            const std::string& ownerName) {
    const std::optional<std::string> steps = earlierBuildSteps(data, entries, owner);
    if (!steps) return std::nullopt;
    const std::string what =
        "the journal " + journal + " of " + ownerName +
        " is an earlier build's pack, emptying or restore, cut before or between its renames; this build "
        "does not finish it. ";
    if (owner != ::geteuid())
        return what + "Its owner, " + ownerName +
               ", starts that build once on the folder (it finishes its journal), or the table is restored "
               "from a backup; nothing is to be removed: the journal and the files it names are the only "
               "copy of the new data, and the table takes no save until then";
    return what + "Start that build once on the folder (it finishes its journal), or " +
           (steps->empty()
                ? std::string("(none of the new files it names is left beside the tables) restore the "
                              "table from a backup if it does not open whole")
                : "rename in the data folder " + *steps) +
           ", then remove " + journal +
           "; the files it names are kept, and the table takes no save until then";
}

} // namespace dbase::journal_format
