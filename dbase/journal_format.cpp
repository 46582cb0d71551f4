// The journal file's format (see journal_format.h) and the rules for what a journal may name.
#include "journal_format.h"

#include "error.h"
#include "file_writes.h"
#include "folder_files.h"
#include "journal.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

} // namespace dbase::journal_format
