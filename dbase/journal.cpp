// Journal file layout: "KVJNL001", then entries, then "END!", the entry count (8 bytes) and an
// FNV-1a hash of everything before it (8 bytes). An entry is a kind byte (1 = write, 2 = rename),
// the file name length (2 bytes) and name, then for a write the offset (8 bytes), the length
// (4 bytes) and the bytes; for a rename the target name length and name. Names are relative to
// the data folder; the source of a rename may lie one folder down (a staging folder). All numbers
// little-endian.

#include "journal.h"

#include "error.h"
#include "fault.h"
#include "table_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <unistd.h>

namespace dbase {

namespace fs = std::filesystem;

namespace {

constexpr char kMagic[] = "KVJNL001";

std::uint64_t fnv(std::string_view s) {
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : s) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

void putN(std::string& out, std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

bool getN(std::string_view& in, std::uint64_t& v, int bytes) {
    if (in.size() < static_cast<std::size_t>(bytes)) return false;
    v = 0;
    for (int i = 0; i < bytes; ++i) v |= std::uint64_t(static_cast<unsigned char>(in[i])) << (8 * i);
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
        return plainName(std::string_view(name).substr(0, slash)) && plainName(std::string_view(name).substr(slash + 1));
    return plainName(name);
}

// A journal that cannot be written whole is removed: an empty or cut one would only stand in the
// way (tools refuse a folder with an unfinished unit), and no table was touched yet.
void writeWhole(const fs::path& path, const std::string& bytes) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) raise(ErrorCode::WriteErr, path.string() + ": " + std::strerror(errno));
    auto fail = [&](int err) {
        ::close(fd);
        ::unlink(path.c_str());
        raise(ErrorCode::WriteErr, path.string() + ": " + std::strerror(err));
    };
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) fail(n < 0 ? errno : ENOSPC);
        done += static_cast<std::size_t>(n);
    }
    if (fsync(fd) != 0) fail(errno);
    ::close(fd);
}

void sealJournal(std::string& body, std::uint64_t entries) {
    body += "END!";
    putN(body, entries, 8);
    putN(body, fnv(body), 8);
}

} // namespace

void syncDirectory(const fs::path& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        ::close(fd);
    }
}

Journal::Journal(fs::path folder) : folder_(std::move(folder)) {}

void Journal::add(TableFile* file, bool memo, std::uint64_t offset, std::string_view bytes) {
    writes_.push_back({file, memo, offset, std::string(bytes)});
    touched_.insert(file);
}

std::set<TableFile*> Journal::discard() {
    writes_.clear();
    std::set<TableFile*> t;
    t.swap(touched_);
    return t;
}

void Journal::forget(TableFile* file) {
    touched_.erase(file);
    std::erase_if(writes_, [file](const Write& w) { return w.file == file; });
}

void Journal::finishPending() {
    if (!pending_) return;
    recover();
    pending_ = false;
}

void Journal::commit() {
    if (writes_.empty()) {
        touched_.clear();
        return;
    }
    finishPending(); // a journal still pending must not be overwritten by this one
    std::string body(kMagic, 8);
    for (const auto& w : writes_) {
        const std::string name = (w.memo ? w.file->memoPath_ : w.file->path_).filename().string();
        body += '\x01';
        putN(body, name.size(), 2);
        body += name;
        putN(body, w.offset, 8);
        putN(body, w.bytes.size(), 4);
        body += w.bytes;
    }
    sealJournal(body, writes_.size());
    const fs::path jpath = folder_ / kFileName;
    writeWhole(jpath, body);
    syncDirectory(folder_);

    // From here the unit stands: the journal holds it whole.
    try {
        std::map<int, const TableFile*> fds;
        for (const auto& w : writes_) {
            int fd = w.memo ? w.file->memoFd_ : w.file->fd_;
            const char* p = w.bytes.data();
            std::size_t len = w.bytes.size();
            std::uint64_t off = w.offset;
            while (len > 0) {
                ssize_t n = pwrite(fd, p, len, static_cast<off_t>(off));
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0)
                    raise(ErrorCode::WriteErr, (w.memo ? w.file->memoPath_ : w.file->path_).string() + ": " +
                                                   std::strerror(errno) + " (the journal finishes it later)");
                p += n;
                len -= static_cast<std::size_t>(n);
                off += static_cast<std::uint64_t>(n);
            }
            fds.emplace(fd, w.file);
        }
        for (auto [fd, file] : fds)
            if (fsync(fd) != 0)
                raise(ErrorCode::WriteErr, file->path_.string() + ": " + std::strerror(errno) +
                                               " (the journal finishes it later)");
    } catch (...) {
        pending_ = true;
        writes_.clear();
        touched_.clear();
        throw;
    }
    ::unlink(jpath.c_str());
    syncDirectory(folder_);
    writes_.clear();
    touched_.clear();
}

void Journal::replaceFiles(const std::vector<std::pair<fs::path, fs::path>>& renames) {
    finishPending();
    std::string body(kMagic, 8);
    for (const auto& [from, to] : renames) {
        body += '\x02';
        const fs::path up = from.parent_path();
        const bool oneDown = up.lexically_normal() != folder_.lexically_normal();
        const std::string f = oneDown ? up.filename().string() + "/" + from.filename().string()
                                      : from.filename().string();
        const std::string t = to.filename().string();
        putN(body, f.size(), 2);
        body += f;
        putN(body, t.size(), 2);
        body += t;
    }
    sealJournal(body, renames.size());
    const fs::path jpath = folder_ / kFileName;
    writeWhole(jpath, body);
    syncDirectory(folder_);
    for (std::size_t i = 0; i < renames.size(); ++i) {
        const auto& [from, to] = renames[i];
        std::error_code ec = fault::injected(fault::Step::Rename, to);
        if (!ec) fs::rename(from, to, ec);
        if (!ec) continue;
        if (i == 0) {
            // Nothing replaced yet: the old files stand, and the journal goes.
            ::unlink(jpath.c_str());
            syncDirectory(folder_);
            raise(ErrorCode::WriteErr, to.string() + ": " + ec.message());
        }
        // Part replaced: the journal finishes the rest before the next write or at the next start.
        pending_ = true;
        raise(ErrorCode::WriteErr, to.string() + ": " + ec.message() + " (the journal finishes it later)");
    }
    syncDirectory(folder_);
    ::unlink(jpath.c_str());
    syncDirectory(folder_);
}

bool Journal::recover() {
    const fs::path jpath = folder_ / kFileName;
    int fd = ::open(jpath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    std::string buf;
    char chunk[65536];
    for (;;) {
        ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        buf.append(chunk, static_cast<std::size_t>(n));
    }
    ::close(fd);

    // A journal that is not whole was cut off before any table was touched: drop it.
    auto drop = [&] {
        ::unlink(jpath.c_str());
        syncDirectory(folder_);
        return false;
    };
    if (buf.size() < 8 + 4 + 16 || buf.compare(0, 8, kMagic) != 0) return drop();
    std::string_view all(buf);
    std::string_view trailer = all.substr(all.size() - 20);
    std::uint64_t entries, hash;
    std::string_view t = trailer.substr(4);
    if (trailer.substr(0, 4) != "END!" || !getN(t, entries, 8) || !getN(t, hash, 8)) return drop();
    if (fnv(all.substr(0, all.size() - 8)) != hash) return drop();

    std::string_view in = all.substr(8, all.size() - 8 - 20);
    std::map<std::string, int> fds;
    auto fdFor = [&](const std::string& name) {
        auto it = fds.find(name);
        if (it != fds.end()) return it->second;
        int f = ::open((folder_ / name).c_str(), O_RDWR | O_CLOEXEC);
        if (f < 0) raise(ErrorCode::JournalCorrupt, (folder_ / name).string() + ": cannot finish the journal");
        fds[name] = f;
        return f;
    };
    try {
        for (std::uint64_t i = 0; i < entries; ++i) {
            if (in.empty()) raise(ErrorCode::JournalCorrupt, jpath.string());
            char kind = in[0];
            in.remove_prefix(1);
            std::string name;
            if (!getName(in, name, kind == '\x02')) raise(ErrorCode::JournalCorrupt, jpath.string());
            if (kind == '\x01') {
                std::uint64_t off, len;
                if (!getN(in, off, 8) || !getN(in, len, 4) || in.size() < len)
                    raise(ErrorCode::JournalCorrupt, jpath.string());
                int f = fdFor(name);
                if (pwrite(f, in.data(), len, static_cast<off_t>(off)) != static_cast<ssize_t>(len))
                    raise(ErrorCode::WriteErr, (folder_ / name).string());
                in.remove_prefix(len);
            } else if (kind == '\x02') {
                std::string target;
                if (!getName(in, target)) raise(ErrorCode::JournalCorrupt, jpath.string());
                std::error_code ec;
                if (fs::exists(folder_ / name, ec)) fs::rename(folder_ / name, folder_ / target, ec);
            } else {
                raise(ErrorCode::JournalCorrupt, jpath.string());
            }
        }
    } catch (...) {
        for (auto& [n, f] : fds) ::close(f);
        throw;
    }
    for (auto& [n, f] : fds) {
        fsync(f);
        ::close(f);
    }
    syncDirectory(folder_);
    ::unlink(jpath.c_str());
    syncDirectory(folder_);
    return true;
}

} // namespace dbase
