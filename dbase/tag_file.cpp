// Index files of our own (see tag_file.h). Layout, little-endian:
//
//   "KVTAG001"
//   u32 length, bytes       the key layout: the tag's fields with their types, widths and places
//   u64 size, u64 inode, i64 x4 modification and change times, u32 record count, u32 change counter
//   u8 records hashed, u64 hash of the records (0 when not hashed)
//   u32 n                   records in the table (and in the tag)
//   u64 length, bytes       the distinct keys
//   n x (u32 offset, u32 length)   each record's key in the key bytes, by record number
//   n x u32                 the record numbers in key order
//   u64 hash of everything before it
//
// Loading checks the whole file's hash, then that every key lies in the key bytes, that the order
// holds each record exactly once and that its keys ascend (ties by record number), so that even a
// file damaged in a way its hash misses cannot give a wrong or dangerous tag.
#include "tag_file.h"

#include "error.h"
#include "file_reads.h"
#include "file_writes.h"
#include "folder_files.h"
#include "table_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <csignal>
#include <ctime>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dbase::tag_file {

namespace fs = std::filesystem;

namespace {

constexpr char kMagic[8] = {'K', 'V', 'T', 'A', 'G', '0', '0', '1'};

void put(std::string& out, std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

struct Reader {
    std::string_view in;
    std::size_t at = 0;
    bool ok = true;
    std::uint64_t get(int bytes) {
        if (!ok || in.size() - at < static_cast<std::size_t>(bytes)) {
            ok = false;
            return 0;
        }
        std::uint64_t v = 0;
        for (int i = 0; i < bytes; ++i)
            v |= std::uint64_t(static_cast<unsigned char>(in[at + i])) << (8 * i);
        at += static_cast<std::size_t>(bytes);
        return v;
    }
    std::string_view bytes(std::uint64_t n) {
        if (!ok || in.size() - at < n) {
            ok = false;
            return {};
        }
        std::string_view v = in.substr(at, static_cast<std::size_t>(n));
        at += static_cast<std::size_t>(n);
        return v;
    }
};

void putStamp(std::string& out, const FileStamp& s) {
    put(out, s.size, 8);
    put(out, s.inode, 8);
    put(out, static_cast<std::uint64_t>(s.modifiedSec), 8);
    put(out, static_cast<std::uint64_t>(s.modifiedNsec), 8);
    put(out, static_cast<std::uint64_t>(s.changedSec), 8);
    put(out, static_cast<std::uint64_t>(s.changedNsec), 8);
    put(out, s.count, 4);
    put(out, s.changes, 4);
}

FileStamp getStamp(Reader& r) {
    FileStamp s;
    s.size = r.get(8);
    s.inode = r.get(8);
    s.modifiedSec = static_cast<std::int64_t>(r.get(8));
    s.modifiedNsec = static_cast<std::int64_t>(r.get(8));
    s.changedSec = static_cast<std::int64_t>(r.get(8));
    s.changedNsec = static_cast<std::int64_t>(r.get(8));
    s.count = static_cast<std::uint32_t>(r.get(4));
    s.changes = static_cast<std::uint32_t>(r.get(4));
    return s;
}

std::uint64_t prefixOf(std::string_view k) {
    std::uint64_t p = 0;
    for (std::size_t i = 0; i < 8; ++i)
        p = (p << 8) | (i < k.size() ? static_cast<unsigned char>(k[i]) : 0u);
    return p;
}

int compareKeys(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    const int c = n ? std::memcmp(a.data(), b.data(), n) : 0;
    if (c != 0) return c;
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// The file read whole from the index folder; a link or another entry at its name is not read.
bool readWhole(const FolderFiles& index, const fs::path& file, RecordBuffer& out) {
    int fd = -1;
    try {
        fd = index.openFile(file.filename().string(), O_RDONLY);
    } catch (const Error&) {
        return false;
    }
    if (fd < 0) return false;
    struct stat st {};
    bool ok = file_reads::status(fd, &st) == 0 && st.st_size > 0 && st.st_size < (std::int64_t(1) << 34);
    if (ok) {
        out.resize(static_cast<std::size_t>(st.st_size));
        std::size_t done = 0;
        while (ok && done < out.size()) {
            const ssize_t n = file_reads::read(fd, out.data() + done, out.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0)
                ok = false;
            else
                done += static_cast<std::size_t>(n);
        }
    }
    ::close(fd);
    return ok;
}

} // namespace

std::uint64_t hashBytes(std::string_view bytes, std::uint64_t h) {
    constexpr std::uint64_t k = 0x9E3779B97F4A7C15ull;
    const char* p = bytes.data();
    std::size_t n = bytes.size();
    auto mix = [](std::uint64_t x) {
        x ^= x >> 31;
        x *= 0xBF58476D1CE4E5B9ull;
        x ^= x >> 29;
        return x;
    };
    // Four lanes, so that the multiplications of one step do not wait on each other.
    std::uint64_t a = h, b = h ^ k, c = h + k, d = h - k;
    for (; n >= 32; p += 32, n -= 32) {
        std::uint64_t w[4];
        std::memcpy(w, p, 32);
        a = (a ^ w[0]) * k;
        b = (b ^ w[1]) * k;
        c = (c ^ w[2]) * k;
        d = (d ^ w[3]) * k;
        a ^= a >> 29;
        b ^= b >> 29;
        c ^= c >> 29;
        d ^= d >> 29;
    }
    h = mix(a) ^ (mix(b) * 3) ^ (mix(c) * 5) ^ (mix(d) * 7);
    for (; n >= 8; p += 8, n -= 8) {
        std::uint64_t w;
        std::memcpy(&w, p, 8);
        h = mix((h ^ w) * k);
    }
    std::uint64_t tail = 0;
    std::memcpy(&tail, p, n);
    return mix((h ^ tail ^ (bytes.size() << 56)) * k);
}

fs::path pathFor(const fs::path& table, std::string_view tagName) {
    std::string name = table.filename().string();
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    name += '.';
    for (char c : tagName)
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    name += ".kix";
    return table.parent_path() / kFolder / name;
}

bool load(const FolderFiles& index, const fs::path& file, const FileStamp& stamp, std::string_view layout,
          const std::function<std::uint64_t()>& recordsHash, Tag& t) {
    RecordBuffer buf; // not zeroed first: the read fills it
    if (!readWhole(index, file, buf) || buf.size() < sizeof kMagic + 8) return false;
    const std::string_view all(buf.data(), buf.size());
    Reader trailer{all.substr(all.size() - 8)};
    if (trailer.get(8) != hashBytes(all.substr(0, all.size() - 8))) return false;
    Reader r{all.substr(0, all.size() - 8)};
    if (r.bytes(sizeof kMagic) != std::string_view(kMagic, sizeof kMagic)) return false;
    if (r.bytes(r.get(4)) != layout) return false;
    if (!r.ok || !(getStamp(r) == stamp)) return false;
    const bool hashed = r.get(1) != 0;
    const std::uint64_t savedHash = r.get(8);
    const std::uint32_t n = static_cast<std::uint32_t>(r.get(4));
    if (!r.ok || n != stamp.count) return false;
    const std::string_view keys = r.bytes(r.get(8));
    const std::string_view perRecord = r.bytes(std::uint64_t(n) * 8);
    const std::string_view order = r.bytes(std::uint64_t(n) * 4);
    if (!r.ok || r.at != r.in.size() || keys.size() > 0xFFFFFFF0u) return false;
    if (hashed && recordsHash() != savedHash) return false;

    // Filled once each (no zeroing first: a million-record tag is tens of megabytes to touch).
    LargeVector<std::uint32_t> keyOff, keyLen;
    keyOff.reserve(n);
    keyLen.reserve(n);
    for (std::uint32_t i = 0; i < n; ++i) {
        std::uint32_t v[2];
        std::memcpy(v, perRecord.data() + std::size_t(i) * 8, 8);
        if (v[0] > keys.size() || v[1] > keys.size() - v[0]) return false;
        keyOff.push_back(v[0]);
        keyLen.push_back(v[1]);
    }
    LargeVector<Tag::Entry> entries;
    entries.reserve(n);
    std::vector<std::uint8_t> seen(n, 0);
    for (std::uint32_t i = 0; i < n; ++i) {
        std::uint32_t rec;
        std::memcpy(&rec, order.data() + std::size_t(i) * 4, 4);
        if (rec < 1 || rec > n || seen[rec - 1]) return false;
        seen[rec - 1] = 1;
        const std::string_view k = keys.substr(keyOff[rec - 1], keyLen[rec - 1]);
        const Tag::Entry e{prefixOf(k), rec, keyOff[rec - 1], keyLen[rec - 1]};
        if (i > 0) {
            const Tag::Entry& p = entries.back();
            if (p.prefix > e.prefix) return false;
            if (p.prefix == e.prefix) {
                const int c = compareKeys(keys.substr(p.keyOff, p.keyLen), k);
                if (c > 0 || (c == 0 && p.recNo >= rec)) return false;
            }
        }
        entries.push_back(e);
    }
    t.arena.assign(keys);
    t.keyOff = std::move(keyOff);
    t.keyLen = std::move(keyLen);
    t.entries = std::move(entries);
    t.unplaced.clear();
    t.displaced.clear();
    return true;
}

bool save(const FolderFiles& index, const fs::path& file, const FileStamp& stamp, std::string_view layout,
          std::optional<std::uint64_t> recordsHash, const Tag& t) {
    const auto n = static_cast<std::uint32_t>(t.entries.size());
    if (n != stamp.count || t.keyOff.size() != n || !t.unplaced.empty() || !t.displaced.empty()) return false;
    std::string out(kMagic, sizeof kMagic);
    put(out, layout.size(), 4);
    out += layout;
    putStamp(out, stamp);
    put(out, recordsHash ? 1 : 0, 1);
    put(out, recordsHash.value_or(0), 8);
    put(out, n, 4);
    // Only the keys the records use now: edits leave old keys behind in the tag's memory.
    std::string keys;
    std::vector<std::uint32_t> off(n);
    keys.reserve(t.arena.size());
    for (std::uint32_t i = 0; i < n; ++i) {
        // Equal keys of neighbours in key order share their bytes.
        const Tag::Entry& e = t.entries[i];
        const std::string_view k = std::string_view(t.arena).substr(e.keyOff, e.keyLen);
        if (i > 0) {
            const Tag::Entry& p = t.entries[i - 1];
            const std::uint32_t po = off[p.recNo - 1];
            if (std::string_view(keys).substr(po, p.keyLen) == k) {
                off[e.recNo - 1] = po;
                continue;
            }
        }
        off[e.recNo - 1] = static_cast<std::uint32_t>(keys.size());
        keys += k;
    }
    put(out, keys.size(), 8);
    out += keys;
    out.reserve(out.size() + std::size_t(n) * 12 + 8);
    for (std::uint32_t r = 0; r < n; ++r) {
        put(out, off[r], 4);
        put(out, t.keyLen[r], 4);
    }
    for (const Tag::Entry& e : t.entries)
        put(out, e.recNo, 4);
    put(out, hashBytes(out), 8);

    // A fresh name nobody can guess, made new, then renamed over the old file (or whatever another
    // account put at its name: the entry is replaced, never written through).
    FolderFiles::Made tmp;
    try {
        tmp = index.makeFresh(file.filename().string() + ".", ".tmp", O_WRONLY);
    } catch (const Error&) {
        return false;
    }
    const int fd = tmp.fd;
    // Held while the file is written: a start that finds the file unlocked knows its writer is gone.
    // Where the disk refuses the lock, nothing is saved (the tag is built again at the next start).
    bool ok = file_reads::lockWhole(fd, LOCK_EX | LOCK_NB) == 0 || errno == ENOLCK;
    if (!ok) {
        ::close(fd);
        (void)index.remove(tmp.name);
        return false;
    }
    try {
        file_writes::writeAll(fd, out.data(), out.size(), 0, index.pathOf(tmp.name));
    } catch (const Error&) {
        ok = false;
    }
    ok = ::close(fd) == 0 && ok;
    if (ok) ok = index.rename(tmp.name, file.filename().string()) == 0;
    if (!ok) index.remove(tmp.name);
    return ok;
}

bool changedLately(const FileStamp& stamp) {
    std::int64_t now = 0;
    if (clock_hooks::now) {
        now = clock_hooks::now();
    } else {
        timespec clock{};
        clock_gettime(CLOCK_REALTIME, &clock);
        now = clock.tv_sec;
    }
    return now - stamp.modifiedSec < 3 || now - stamp.changedSec < 3;
}

namespace {

bool allOf(std::string_view s, int (*is)(int)) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [is](unsigned char c) { return is(c) != 0; });
}

} // namespace

int removeLeftovers(const FolderFiles& index) {
    int removed = 0;
    for (const std::string& name : index.names()) {
        // "<table>.<tag>.kix.<16 hex digits>.tmp", or "<table>.<tag>.kix.<process>.tmp" of earlier builds.
        constexpr std::string_view kix = ".kix.", tmp = ".tmp";
        const std::size_t at = name.rfind(kix);
        if (at == std::string::npos || name.size() < at + kix.size() + tmp.size() ||
            name.compare(name.size() - tmp.size(), tmp.size(), tmp) != 0)
            continue;
        const std::string_view middle =
            std::string_view(name).substr(at + kix.size(), name.size() - tmp.size() - at - kix.size());
        bool gone = false;
        if (middle.size() == 16 && allOf(middle, ::isxdigit)) {
            // Its writer holds the lock while it lives.
            int fd = -1;
            try {
                fd = index.openFile(name, O_RDONLY);
            } catch (const Error&) {
                gone = true; // a link or another entry: no writer's file, the entry goes
            }
            if (fd >= 0) {
                // Held, or a lock the disk refuses: its writer may live, and the file stays.
                gone = file_reads::lockWhole(fd, LOCK_EX | LOCK_NB) == 0;
                ::close(fd);
            }
        } else if (middle.size() <= 9 && allOf(middle, ::isdigit)) {
            // An earlier build took no lock: its writer is gone when its process is.
            const long pid = std::stol(std::string(middle));
            gone = pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
        }
        if (gone && index.remove(name) == 0) ++removed;
    }
    return removed;
}

} // namespace dbase::tag_file
