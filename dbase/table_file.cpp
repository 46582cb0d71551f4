// The dBASE file format as this engine reads and writes it; the byte offsets are in layout.h.
//
// Data file (.dbf): a header, field descriptors ended by 0x0D, then the records, each a deleted-flag
// byte (' ' or '*') followed by the fields, and a 0x1A end mark. We write dBASE IV: version 0x03, or
// 0x8B when a field needs the memo file; language driver 0xC8.
//
// Memo file (.dbt): block 0 holds the next free block number and, for dBASE IV, the block size. A
// dBASE IV block chain starts FF FF 08 00 and the length of the data plus these 8 bytes; dBASE III
// memos run until 0x1A. A record's memo field holds the number of its first block as ASCII digits
// (blank for none).
//
// What opening checks, so that no write goes through a header that lies: the descriptors end with
// 0x0D inside the header length (for dBASE III/IV only zero bytes may follow it), the records the
// header counts fit in the file, and the memo file's next free block lies inside the memo file. A
// file holding whole records past the header's count, or a memo file whose next free block lies past
// its end, opens read-only with the damage reported: an append would overwrite those records, a
// memo write would grow the file to terabytes or wrap onto its header.

#include "table_file.h"

#include "collation.h"
#include "database.h"
#include "error.h"
#include "fault.h"
#include "file_lock.h"
#include "file_writes.h"
#include "journal.h"
#include "layout.h"
#include "record.h"
#include "table.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <fcntl.h>
#include <mutex>
#include <new>
#include <optional>
#include <sched.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>

namespace dbase {

namespace fs = std::filesystem;

namespace {

using namespace layout;

// Cores this process may run on (its affinity mask, not the machine's count).
unsigned usableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
    return std::max(1u, std::thread::hardware_concurrency());
}

std::uint64_t prefixOf(std::string_view k) {
    std::uint64_t p = 0;
    for (std::size_t i = 0; i < 8; ++i)
        p = (p << 8) | (i < k.size() ? static_cast<unsigned char>(k[i]) : 0u);
    return p;
}

FileStamp stampOf(const struct stat& st, std::uint32_t count, std::uint32_t changes) {
    FileStamp s;
    s.size = static_cast<std::uint64_t>(st.st_size);
    s.inode = static_cast<std::uint64_t>(st.st_ino);
    s.modifiedSec = st.st_mtim.tv_sec;
    s.modifiedNsec = st.st_mtim.tv_nsec;
    s.changedSec = st.st_ctim.tv_sec;
    s.changedNsec = st.st_ctim.tv_nsec;
    s.count = count;
    s.changes = changes;
    return s;
}

bool knownType(char t) {
    return std::strchr("CNFLDMGBI+@OPY0T", t) != nullptr && t != '\0';
}

void writeFully(int fd, const char* data, std::size_t len, std::uint64_t offset, const fs::path& path) {
    file_writes::writeAll(fd, data, len, offset, path);
}

// The unfinished-unit flag, the save mark and the saved record's hash live on disk only: the
// header this view writes has them clear.
void clearDiskOnlyBytes(std::string& header) {
    header[UnfinishedFlagAt] = 0;
    header[WriteMarkAt] = header[WriteMarkAt + 1] = 0;
    std::fill(header.begin() + SavedHashAt, header.begin() + SavedHashAt + 8, '\0');
}

fs::path findMemoFile(const fs::path& dbf) {
    fs::path dir = dbf.parent_path();
    std::string stem = dbf.stem().string();
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir.empty() ? fs::path(".") : dir, ec)) {
        std::string name = e.path().filename().string();
        if (name.size() != stem.size() + 4) continue;
        std::string lower = name;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        std::string want = stem + ".dbt";
        std::transform(want.begin(), want.end(), want.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        if (lower == want) return e.path();
    }
    return dir / (stem + ".dbt");
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Record memory

namespace {
constexpr std::size_t kHugePage = std::size_t(2) << 20;
}

void* allocateRecordMemory(std::size_t bytes) {
    if (bytes < 2 * kHugePage) return ::operator new(bytes);
    const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    void* p = std::aligned_alloc(kHugePage, rounded);
    if (!p) throw std::bad_alloc();
    madvise(p, rounded, MADV_HUGEPAGE); // a hint only: without huge pages it works the same
    return p;
}

void freeRecordMemory(void* p, std::size_t bytes) noexcept {
    if (bytes < 2 * kHugePage)
        ::operator delete(p);
    else
        std::free(p);
}

// ---------------------------------------------------------------------------------------------
// Record cache

namespace {
constexpr std::size_t kMinBlocks = 16; // a comparison never loses its records
std::atomic<std::size_t> cacheLimit{std::size_t(1) << 30};
std::atomic<std::size_t> blockLimit{std::size_t(64) << 10}; // records are read in blocks of about this
} // namespace

void TableFile::setCacheBytes(std::size_t bytes, std::size_t blockBytes) {
    cacheLimit = bytes;
    blockLimit = std::max<std::size_t>(1, blockBytes);
}
std::size_t TableFile::cacheBytes() {
    return cacheLimit;
}
std::size_t TableFile::blockBytes() {
    return blockLimit;
}

char* TableFile::newBuffer() const {
    if (!freeBuffers_.empty()) {
        char* p = freeBuffers_.back();
        freeBuffers_.pop_back();
        return p;
    }
    if (arenas_.empty() || arenaUsed_ + bufferBytes_ > arenas_.back().size) {
        // Each arena four times the last, up to 64 MB: a small table takes a block's worth, a large
        // one gets memory in huge pages, which cost far less to fill.
        // A table of several megabytes starts with an arena of huge pages: a page fault costs far
        // more than the bytes it brings.
        const std::size_t records = std::size_t(count_) * recLen_;
        const std::size_t firstSize = records >= (std::size_t(8) << 20) ? std::size_t(4) << 20 : bufferBytes_;
        const std::size_t size =
            arenas_.empty()
                ? std::max(bufferBytes_, firstSize)
                : std::max(bufferBytes_, std::min(arenas_.back().size * 4, std::size_t(64) << 20));
        arenas_.push_back({static_cast<char*>(allocateRecordMemory(size)), size});
        arenaUsed_ = 0;
    }
    char* p = arenas_.back().bytes + arenaUsed_;
    arenaUsed_ += bufferBytes_;
    return p;
}

void TableFile::releaseBuffers() const {
    for (const Block& b : blocks_)
        freeBuffers_.push_back(b.bytes);
}

void TableFile::freeArenas() noexcept {
    for (const Arena& a : arenas_)
        freeRecordMemory(a.bytes, a.size);
    arenas_.clear();
    freeBuffers_.clear();
    arenaUsed_ = 0;
}

void TableFile::clearCache() {
    for (const Block& b : blocks_)
        if (!b.pinned) freeBuffers_.push_back(b.bytes);
    std::erase_if(blocks_, [](const Block& b) { return !b.pinned; });
    slotOf_.assign(slotOf_.size(), -1);
    for (std::size_t i = 0; i < blocks_.size(); ++i)
        slotOf_[blocks_[i].index] = static_cast<std::int32_t>(i);
    lastN_ = 0;
    lastBytes_ = nullptr;
}

void TableFile::dropBlocks(std::uint32_t fromRecord) {
    if (fromRecord == 0) fromRecord = 1;
    const std::uint32_t fromBlock = (fromRecord - 1) / perBlock_;
    if (std::none_of(blocks_.begin(), blocks_.end(),
                     [&](const Block& b) { return b.index >= fromBlock && !b.pinned; }))
        return;
    for (const Block& b : blocks_)
        if (b.index >= fromBlock && !b.pinned) freeBuffers_.push_back(b.bytes);
    std::erase_if(blocks_, [&](const Block& b) { return b.index >= fromBlock && !b.pinned; });
    slotOf_.assign(slotOf_.size(), -1);
    for (std::size_t i = 0; i < blocks_.size(); ++i)
        slotOf_[blocks_[i].index] = static_cast<std::int32_t>(i);
    lastN_ = 0;
    lastBytes_ = nullptr;
}

// Reads records straight from the file. A read cut short (another program shrank the file under
// this view) is an engine error, never a signal: nothing here maps the records.
void TableFile::readRecords(char* dst, std::uint32_t first, std::uint32_t n) const {
    const std::size_t len = std::size_t(n) * recLen_;
    const std::uint64_t off = std::uint64_t(headerLen_) + std::uint64_t(first - 1) * recLen_;
    std::size_t done = 0;
    while (done < len) {
        ssize_t got = pread(fd_, dst + done, len - done, static_cast<off_t>(off + done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) raise(ErrorCode::ReadErr, path_.string() + ": " + std::strerror(errno));
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    if (done < len) // another program cut the file short under this view
        raise(ErrorCode::ReadErr, path_.string() + ": file shorter than its header says");
}

std::int32_t TableFile::takeSlot(std::uint32_t block, std::uint64_t keepFrom) const {
    std::int32_t slot;
    if (blocks_.size() < maxBlocks_) {
        blocks_.push_back(Block{0, 0, false, newBuffer()});
        slot = static_cast<std::int32_t>(blocks_.size() - 1);
    } else {
        // The least recently used of a few blocks picked at random gives way (close to the least
        // recently used of all, at a fixed cost per read); never a block with unapplied writes, nor
        // one of the last blocks read, so two records just read keep theirs.
        std::size_t victim = blocks_.size();
        const std::uint64_t recent =
            std::min(useClock_ > kMinBlocks ? useClock_ - kMinBlocks : 0, keepFrom > 0 ? keepFrom - 1 : 0);
        // A pass through a file larger than the cache gives up the blocks it read itself (the one
        // read 17 blocks before), so the blocks already cached stay for the next pass instead of
        // each pass pushing out the whole cache.
        if (lastMiss_ + 1 == block && block > kMinBlocks) {
            const std::uint32_t behind = block - static_cast<std::uint32_t>(kMinBlocks) - 1;
            const std::int32_t at = behind < slotOf_.size() ? slotOf_[behind] : -1;
            if (at >= 0 && !blocks_[static_cast<std::size_t>(at)].pinned &&
                blocks_[static_cast<std::size_t>(at)].used <= recent)
                victim = static_cast<std::size_t>(at);
        }
        if (victim == blocks_.size()) {
            std::size_t best = blocks_.size();
            for (int k = 0; k < 8; ++k) {
                pick_ ^= pick_ << 13;
                pick_ ^= pick_ >> 7;
                pick_ ^= pick_ << 17;
                const std::size_t i = static_cast<std::size_t>(pick_ % blocks_.size());
                const Block& b = blocks_[i];
                if (b.pinned || b.used > recent) continue;
                if (best == blocks_.size() || b.used < blocks_[best].used) best = i;
            }
            victim = best;
        }
        if (victim == blocks_.size())
            for (std::size_t i = 0; i < blocks_.size(); ++i)
                if (!blocks_[i].pinned && blocks_[i].used < keepFrom &&
                    (victim == blocks_.size() || blocks_[i].used < blocks_[victim].used))
                    victim = i;
        if (victim == blocks_.size()) {
            blocks_.push_back(Block{0, 0, false, newBuffer()});
            victim = blocks_.size() - 1;
        } else {
            slotOf_[blocks_[victim].index] = -1;
            if (lastBytes_ == blocks_[victim].bytes) {
                lastN_ = 0;
                lastBytes_ = nullptr;
            }
        }
        slot = static_cast<std::int32_t>(victim);
    }
    lastMiss_ = block;
    Block& b = blocks_[static_cast<std::size_t>(slot)];
    b.index = block;
    b.pinned = false;
    b.used = ++useClock_;
    return slot;
}

char* TableFile::cachedBlock(std::uint32_t block, bool load) const {
    if (block >= slotOf_.size()) {
        if (!load) return nullptr;
        slotOf_.resize(std::size_t(block) + 1 + slotOf_.size() / 4, -1);
    }
    std::int32_t slot = slotOf_[block];
    if (slot >= 0) {
        Block& b = blocks_[static_cast<std::size_t>(slot)];
        b.used = ++useClock_;
        return b.bytes;
    }
    if (!load) return nullptr;
    // Reading on through the file takes the next blocks too, in one read: a pass through a large
    // table costs a read per megabyte, not one per block.
    const bool onwards = block == lastMiss_ + 1 || block == 0;
    std::vector<std::pair<std::uint32_t, std::int32_t>> taken; // block, slot
    taken.emplace_back(block, takeSlot(block));
    if (onwards && maxBlocks_ > 2 * kMinBlocks) {
        // The blocks taken here are kept while the others are taken (none gives way to another).
        const std::uint64_t keepFrom = blocks_[static_cast<std::size_t>(taken.front().second)].used;
        const std::uint32_t ahead = std::min<std::uint32_t>(
            8, std::max<std::uint32_t>(1, static_cast<std::uint32_t>((std::size_t(1) << 20) /
                                                                     (std::size_t(perBlock_) * recLen_))));
        for (std::uint32_t next = block + 1; next < block + ahead && std::uint64_t(next) * perBlock_ < count_;
             ++next) {
            if (next >= slotOf_.size()) slotOf_.resize(std::size_t(next) + 1 + slotOf_.size() / 4, -1);
            if (slotOf_[next] >= 0) break;
            taken.emplace_back(next, takeSlot(next, keepFrom));
        }
    }
    try {
        readBlocks(taken);
    } catch (...) {
        for (const auto& [bi, sl] : taken)
            blocks_[static_cast<std::size_t>(sl)].index = 0xFFFFFFFFu;
        for (const Block& b : blocks_)
            if (b.index == 0xFFFFFFFFu) freeBuffers_.push_back(b.bytes);
        std::erase_if(blocks_, [](const Block& b) { return b.index == 0xFFFFFFFFu; });
        slotOf_.assign(slotOf_.size(), -1);
        for (std::size_t i = 0; i < blocks_.size(); ++i)
            slotOf_[blocks_[i].index] = static_cast<std::int32_t>(i);
        lastN_ = 0;
        lastBytes_ = nullptr;
        throw;
    }
    for (const auto& [bi, sl] : taken)
        slotOf_[bi] = sl;
    blocks_[static_cast<std::size_t>(taken.front().second)].used = ++useClock_;
    return blocks_[static_cast<std::size_t>(taken.front().second)].bytes;
}

// Reads consecutive blocks of the file into their slots with one call.
void TableFile::readBlocks(const std::vector<std::pair<std::uint32_t, std::int32_t>>& taken) const {
    std::vector<iovec> parts;
    std::size_t total = 0;
    for (const auto& [bi, sl] : taken) {
        const std::uint32_t first = bi * perBlock_ + 1;
        const std::uint32_t n = count_ >= first ? std::min(perBlock_, count_ - first + 1) : 0;
        if (n == 0) break;
        parts.push_back({blocks_[static_cast<std::size_t>(sl)].bytes, std::size_t(n) * recLen_});
        total += parts.back().iov_len;
    }
    if (parts.empty()) return;
    std::uint64_t off = std::uint64_t(headerLen_) + std::uint64_t(taken.front().first) * perBlock_ * recLen_;
    std::size_t at = 0; // first part not filled yet
    while (total > 0) {
        const ssize_t got = preadv(fd_, parts.data() + at,
                                   static_cast<int>(std::min<std::size_t>(parts.size() - at, IOV_MAX)),
                                   static_cast<off_t>(off));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) raise(ErrorCode::ReadErr, path_.string() + ": " + std::strerror(errno));
        if (got == 0) // another program cut the file short under this view
            raise(ErrorCode::ReadErr, path_.string() + ": file shorter than its header says");
        total -= static_cast<std::size_t>(got);
        off += static_cast<std::uint64_t>(got);
        for (std::size_t left = static_cast<std::size_t>(got); left > 0;) {
            iovec& v = parts[at];
            const std::size_t used = std::min(left, v.iov_len);
            v.iov_base = static_cast<char*>(v.iov_base) + used;
            v.iov_len -= used;
            left -= used;
            if (v.iov_len == 0) ++at;
        }
    }
}

const char* TableFile::recordSlow(std::uint32_t recNo) const {
    const std::uint32_t block = (recNo - 1) / perBlock_;
    const char* bytes = cachedBlock(block, true);
    lastFirst_ = block * perBlock_;
    lastN_ = perBlock_;
    lastBytes_ = bytes;
    return bytes + std::size_t(recNo - 1 - lastFirst_) * recLen_;
}

void TableFile::storeRecord(std::uint32_t recNo, const char* bytes, std::size_t len) {
    if (memoryOnly_) return;
    const std::uint32_t block = (recNo - 1) / perBlock_;
    const bool inWork = db_ && db_->inWork();
    char* b = cachedBlock(block, inWork); // outside a unit the file has it: an uncached block reads it
    if (!b) return;
    std::memcpy(b + std::size_t(recNo - 1 - block * perBlock_) * recLen_, bytes, len);
    if (inWork) blocks_[static_cast<std::size_t>(slotOf_[block])].pinned = true;
}

void TableFile::unitApplied() {
    for (Block& b : blocks_)
        b.pinned = false;
}

void TableFile::scan(std::uint32_t first, std::uint32_t last,
                     const std::function<void(std::uint32_t, const char*)>& f) const {
    if (first < 1) first = 1;
    if (last > count_) last = count_;
    if (first > last) return;
    if (memoryOnly_) {
        for (std::uint32_t r = first; r <= last; ++r)
            f(r, record(r));
        return;
    }
    // Whole blocks at a time, several per read; a block with writes not in the file yet comes from
    // memory. The pieces are laid out first, then read: a long scan reads the next piece on a thread
    // of its own while `f` works through the one before, so the copy out of the file costs no time
    // of the caller's.
    const std::uint32_t chunkBlocks = std::max<std::uint32_t>(
        1, static_cast<std::uint32_t>((std::size_t(1) << 20) / (std::size_t(perBlock_) * recLen_)));
    struct Piece {
        std::uint32_t first, last;
        const char* memory; // the block's bytes when it holds writes of an open unit, else null
    };
    std::vector<Piece> pieces;
    for (std::uint32_t r = first; r <= last;) {
        const std::uint32_t block = (r - 1) / perBlock_;
        const std::int32_t slot = block < slotOf_.size() ? slotOf_[block] : -1;
        if (slot >= 0 && blocks_[static_cast<std::size_t>(slot)].pinned) {
            const std::uint32_t end = std::min(last, (block + 1) * perBlock_);
            pieces.push_back({r, end,
                              blocks_[static_cast<std::size_t>(slot)].bytes +
                                  std::size_t(r - 1 - block * perBlock_) * recLen_});
            r = end + 1;
            continue;
        }
        // Up to the next pinned block, at most a chunk.
        std::uint32_t end = std::min(last, r - 1 + chunkBlocks * perBlock_ - (r - 1) % perBlock_);
        for (std::uint32_t b = block + 1; b <= (end - 1) / perBlock_; ++b)
            if (b < slotOf_.size() && slotOf_[b] >= 0 &&
                blocks_[static_cast<std::size_t>(slotOf_[b])].pinned) {
                end = b * perBlock_;
                break;
            }
        pieces.push_back({r, end, nullptr});
        r = end + 1;
    }
    const std::size_t bufferBytes = std::size_t(chunkBlocks) * perBlock_ * recLen_;
    // The buffers are kept by the thread from scan to scan (fresh memory costs a page fault per
    // 4 KB, more than the copy it holds); a scan started from inside another's `f` has its own.
    thread_local RecordBuffer kept[3];
    thread_local int depth = 0;
    RecordBuffer own[3];
    RecordBuffer* bufs = depth == 0 ? kept : own;
    struct Depth {
        int& d;
        explicit Depth(int& x) : d(x) { ++d; }
        ~Depth() { --d; }
    } inScan(depth);
    const auto run = [&](const Piece& p, const char* bytes) {
        for (std::uint32_t k = p.first; k <= p.last; ++k)
            f(k, bytes + std::size_t(k - p.first) * recLen_);
    };
    std::size_t fromFile = 0;
    for (const Piece& p : pieces)
        fromFile += p.memory ? 0 : 1;
    if (fromFile < 4) {
        RecordBuffer& buf = bufs[0];
        if (buf.size() < bufferBytes) buf.resize(bufferBytes);
        for (const Piece& p : pieces) {
            if (!p.memory) readRecords(buf.data(), p.first, p.last - p.first + 1);
            run(p, p.memory ? p.memory : buf.data());
        }
        return;
    }

    // Two buffers: the reader fills one while the caller works through the other.
    struct Ahead {
        std::mutex m;
        std::condition_variable cv;
        char* buf[2];
        bool full[2] = {false, false};
        std::exception_ptr error;
        bool stop = false;
    } ahead;
    for (int i = 0; i < 2; ++i) {
        if (bufs[1 + i].size() < bufferBytes) bufs[1 + i].resize(bufferBytes);
        ahead.buf[i] = bufs[1 + i].data();
    }
    std::thread reader([&] {
        std::size_t n = 0;
        for (const Piece& p : pieces) {
            if (p.memory) continue;
            const std::size_t i = n++ % 2;
            {
                std::unique_lock lock(ahead.m);
                ahead.cv.wait(lock, [&] { return !ahead.full[i] || ahead.stop; });
                if (ahead.stop) return;
            }
            std::exception_ptr error;
            try {
                readRecords(ahead.buf[i], p.first, p.last - p.first + 1);
            } catch (...) {
                error = std::current_exception();
            }
            {
                std::lock_guard lock(ahead.m);
                ahead.full[i] = true;
                ahead.error = error;
            }
            ahead.cv.notify_all();
            if (error) return;
        }
    });
    const auto finish = [&] {
        {
            std::lock_guard lock(ahead.m);
            ahead.stop = true;
        }
        ahead.cv.notify_all();
        reader.join();
    };
    try {
        std::size_t n = 0;
        for (const Piece& p : pieces) {
            if (p.memory) {
                run(p, p.memory);
                continue;
            }
            const std::size_t i = n++ % 2;
            {
                std::unique_lock lock(ahead.m);
                ahead.cv.wait(lock, [&] { return ahead.full[i]; });
                if (ahead.error) std::rethrow_exception(ahead.error);
            }
            run(p, ahead.buf[i]);
            {
                std::lock_guard lock(ahead.m);
                ahead.full[i] = false;
            }
            ahead.cv.notify_all();
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

void TableFile::copyRecords(std::uint32_t first, std::uint32_t last, char* dst) const {
    if (first < 1 || last > count_ || first > last) return;
    if (memoryOnly_) {
        std::memcpy(dst, record(first), std::size_t(last - first + 1) * recLen_);
        return;
    }
    std::uint32_t r = first;
    while (r <= last) {
        // A block with writes not in the file yet from memory; up to the next such block from the file.
        const std::uint32_t block = (r - 1) / perBlock_;
        const std::int32_t slot = block < slotOf_.size() ? slotOf_[block] : -1;
        const std::uint32_t blockEnd = std::min(last, (block + 1) * perBlock_);
        if (slot >= 0 && blocks_[static_cast<std::size_t>(slot)].pinned) {
            std::memcpy(dst + std::size_t(r - first) * recLen_,
                        blocks_[static_cast<std::size_t>(slot)].bytes +
                            std::size_t(r - 1 - block * perBlock_) * recLen_,
                        std::size_t(blockEnd - r + 1) * recLen_);
            r = blockEnd + 1;
            continue;
        }
        std::uint32_t end = last;
        for (std::uint32_t b = block + 1; b <= (last - 1) / perBlock_; ++b)
            if (b < slotOf_.size() && slotOf_[b] >= 0 &&
                blocks_[static_cast<std::size_t>(slotOf_[b])].pinned) {
                end = b * perBlock_;
                break;
            }
        readRecords(dst + std::size_t(r - first) * recLen_, r, end - r + 1);
        r = end + 1;
    }
}

std::uint64_t TableFile::recordsHash() const {
    // One piece per megabyte of records, so the hash does not depend on how the file is read.
    std::uint64_t h = 0x6b656c7661726f32ull;
    const std::uint32_t piece =
        std::max<std::uint32_t>(1, static_cast<std::uint32_t>((std::size_t(1) << 20) / recLen_));
    std::string bytes;
    bytes.reserve(std::size_t(piece) * recLen_);
    scan(1, count_, [&](std::uint32_t r, const char* rec) {
        bytes.append(rec, recLen_);
        if ((r % piece) == 0 || r == count_) {
            h = tag_file::hashBytes(bytes, h);
            bytes.clear();
        }
    });
    return h;
}

void TableFile::watch(std::uint32_t recNo) {
    if (memoryOnly_ || recNo < 1 || recNo > count_) return;
    watched_[recNo] = tag_file::hashBytes(std::string_view(record(recNo), recLen_));
}

// ---------------------------------------------------------------------------------------------
// Tag

namespace {
int compareKeys(std::string_view a, std::string_view b) {
    std::size_t n = std::min(a.size(), b.size());
    int c = n ? std::memcmp(a.data(), b.data(), n) : 0;
    if (c != 0) return c;
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}
} // namespace

std::size_t Tag::lowerBound(std::string_view k) const {
    const std::uint64_t kp = prefixOf(k);
    auto it = std::partition_point(entries.begin(), entries.end(), [&](const Entry& e) {
        if (e.prefix != kp) return e.prefix < kp;
        return compareKeys(std::string_view(arena).substr(e.keyOff, e.keyLen), k) < 0;
    });
    return static_cast<std::size_t>(it - entries.begin());
}

std::size_t Tag::upperBoundPrefix(std::string_view k) const {
    auto it = std::partition_point(entries.begin(), entries.end(), [&](const Entry& e) {
        std::string_view key = std::string_view(arena).substr(e.keyOff, e.keyLen);
        std::string_view head = key.substr(0, std::min(key.size(), k.size()));
        return compareKeys(head, k) <= 0;
    });
    return static_cast<std::size_t>(it - entries.begin());
}

std::size_t Tag::find(std::uint32_t recNo) const {
    return position(Entry{prefixOf(key(recNo)), recNo, keyOff[recNo - 1], keyLen[recNo - 1]});
}

namespace {
bool entryLess(std::string_view arena, const Tag::Entry& a, const Tag::Entry& b) {
    if (a.prefix != b.prefix) return a.prefix < b.prefix;
    const int c = compareKeys(arena.substr(a.keyOff, a.keyLen), arena.substr(b.keyOff, b.keyLen));
    if (c != 0) return c < 0;
    return a.recNo < b.recNo;
}
} // namespace

std::size_t Tag::position(const Entry& k) const {
    const std::string_view a(arena);
    auto it = std::partition_point(entries.begin(), entries.end(),
                                   [&](const Entry& e) { return entryLess(a, e, k); });
    return static_cast<std::size_t>(it - entries.begin());
}

void Tag::settle() {
    if (unplaced.empty() && displaced.empty()) return;
    constexpr std::size_t kOneByOne = 8;
    const std::string_view a(arena);
    if (unplaced.size() + displaced.size() <= kOneByOne) {
        for (const Entry& d : displaced) {
            const std::size_t p = position(d);
            if (p < entries.size() && entries[p].recNo == d.recNo && entries[p].keyOff == d.keyOff)
                entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(p));
        }
        for (const Entry& u : unplaced)
            if (current(u)) entries.insert(entries.begin() + static_cast<std::ptrdiff_t>(position(u)), u);
    } else {
        std::vector<Entry> add;
        add.reserve(unplaced.size());
        for (const Entry& u : unplaced)
            if (current(u)) add.push_back(u);
        std::sort(add.begin(), add.end(), [&](const Entry& x, const Entry& y) { return entryLess(a, x, y); });
        LargeVector<Entry> merged;
        merged.reserve(entries.size() + add.size());
        auto next = add.begin();
        for (const Entry& e : entries) {
            if (!current(e)) continue; // its record has another key now
            while (next != add.end() && entryLess(a, *next, e))
                merged.push_back(*next++);
            merged.push_back(e);
        }
        merged.insert(merged.end(), next, add.end());
        entries.swap(merged);
    }
    std::vector<Entry>().swap(unplaced);
    std::vector<Entry>().swap(displaced);
}

// ---------------------------------------------------------------------------------------------
// Opening and loading

std::shared_ptr<TableFile> TableFile::open(Database* db, const fs::path& path, bool exclusive) {
    std::shared_ptr<TableFile> t(new TableFile());
    t->db_ = db;
    t->path_ = path;
    t->exclusive_ = exclusive;
    if (db) db->journal().finishPending(); // a pack stopped between its renames is finished first
    t->fd_ = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (t->fd_ < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
        t->fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        t->readOnlyFile_ = t->fd_ >= 0;
    }
    if (t->fd_ < 0) {
        if (errno == ENOENT) raise(ErrorCode::NoSuchTable, path.string());
        raise(ErrorCode::ReadErr, path.string() + ": " + std::strerror(errno));
    }
    if (!tryLock(t->fd_, lock_byte::Open, exclusive ? LockKind::Exclusive : LockKind::Shared)) {
        if (exclusive) raise(ErrorCode::NeedExclAccess, path.string());
        raise(ErrorCode::Locked, path.string());
    }
    // Read whole: no other process is half-way through a write meanwhile.
    if (!lockWithin(t->fd_, lock_byte::Write, LockKind::Shared, db ? db->lockWait() : 0))
        raise(ErrorCode::FileLocked, path.string() + ": written by another user");
    try {
        t->load();
    } catch (...) {
        unlock(t->fd_, lock_byte::Write);
        throw;
    }
    unlock(t->fd_, lock_byte::Write);
    if (!t->readOnlyFile_) t->removeLeftovers();
    t->mapHeader();
    return t;
}

std::shared_ptr<TableFile> TableFile::inMemory(Schema schema) {
    std::shared_ptr<TableFile> t(new TableFile());
    t->memoryOnly_ = true;
    t->schema_ = std::move(schema);
    if (t->schema_.recordLength <= 1) t->schema_.layout();
    t->recLen_ = static_cast<std::uint32_t>(t->schema_.recordLength);
    return t;
}

// New files of a pack or empty that a crash stopped before they were renamed into place (a rename
// the journal had begun is finished when the database opens). Nobody else is packing the file: that
// needs the exclusive lock, and this open holds at least a shared one.
void TableFile::removeLeftovers() const {
    for (const fs::path& p : {path_, memoPath_})
        if (!p.empty()) ::unlink((p.string() + ".new").c_str());
}

void TableFile::requireWritable(const std::string& who) const {
    if (!damage_.empty()) raise(damageCode_, who + ": " + damage_);
    if (readOnly()) raise(ErrorCode::TableReadOnly, who);
}

TableFile::~TableFile() {
    saveTags();
    freeArenas();
    if (db_) db_->forgetFile(this);
    unmapHeader();
    if (memoFd_ >= 0) ::close(memoFd_);
    if (fd_ >= 0) ::close(fd_); // releases the lock
}

void TableFile::load() {
    const std::string name = path_.string();
    struct stat st {};
    if (fstat(fd_, &st) != 0) raise(ErrorCode::ReadErr, name + ": " + std::strerror(errno));
    const std::uint64_t fileSize = static_cast<std::uint64_t>(st.st_size);
    auto readAt = [&](char* dst, std::size_t len, std::uint64_t off) {
        std::size_t done = 0;
        while (done < len) {
            ssize_t n = pread(fd_, dst + done, len - done, static_cast<off_t>(off + done));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) raise(ErrorCode::ReadErr, name + ": " + std::strerror(errno));
            if (n == 0) raise(ErrorCode::HeaderCorrupt, name + ": file shorter than its header says");
            done += static_cast<std::size_t>(n);
        }
    };
    if (fileSize < HeaderSize) raise(ErrorCode::HeaderCorrupt, name + ": truncated header");
    std::string buf(HeaderSize, '\0');
    readAt(buf.data(), HeaderSize, 0);
    const auto* h0 = reinterpret_cast<const unsigned char*>(buf.data());
    {
        const std::uint32_t hl = le16(h0 + HeaderLengthAt);
        if (hl > HeaderSize && hl <= fileSize) {
            buf.resize(hl);
            readAt(buf.data() + HeaderSize, hl - HeaderSize, HeaderSize);
        }
    }
    const auto* h = reinterpret_cast<const unsigned char*>(buf.data());
    version_ = h[VersionAt];
    const int level = version_ & 0x07;
    const bool vfp = version_ == 0x30 || version_ == 0x31 || version_ == 0x32 || version_ == 0xF5;
    if (level != 3 && level != 4 && !vfp && version_ != 0x02)
        raise(ErrorCode::UnknownTblType, name + ": unknown version byte " + std::to_string(version_));
    const bool level7 = level == 4 && !vfp;
    count_ = le32(h + RecordCountAt);
    headerLen_ = le16(h + HeaderLengthAt);
    recLen_ = le16(h + RecordLengthAt);
    const std::size_t descStart = level7 ? Level7HeaderSize : HeaderSize;
    const std::size_t descLen = level7 ? Level7DescriptorSize : DescriptorSize;
    if (headerLen_ < descStart + 1 || headerLen_ > fileSize)
        raise(ErrorCode::HeaderCorrupt, name + ": wrong header length " + std::to_string(headerLen_));
    if (recLen_ < 1) raise(ErrorCode::HeaderCorrupt, name + ": wrong record length");

    schema_ = Schema();
    damage_.clear();
    damageFacts_ = Damage();
    int offset = 1;
    std::size_t terminator = 0;
    for (std::size_t p = descStart; p < headerLen_; p += descLen) {
        if (h[p] == DescriptorEnd) {
            terminator = p;
            break;
        }
        if (p + descLen > headerLen_)
            raise(ErrorCode::HeaderCorrupt, name + ": field descriptors run past the header");
        FieldDef f;
        const std::size_t nameLen = level7 ? Level7NameLength : NameLength;
        for (std::size_t i = 0; i < nameLen && h[p + i] != 0; ++i)
            f.name += static_cast<char>(h[p + i]);
        while (!f.name.empty() && f.name.back() == ' ')
            f.name.pop_back();
        f.type = static_cast<char>(h[p + (level7 ? Level7TypeAt : TypeAt)]);
        f.length = h[p + (level7 ? Level7LengthAt : LengthAt)];
        f.decimals = h[p + (level7 ? Level7DecimalsAt : DecimalsAt)];
        if (f.type == 'C' && !level7 && f.decimals > 0 && vfp) { // FoxPro: long text widths
            f.length += 256 * f.decimals;
            f.decimals = 0;
        }
        bool printable = !f.name.empty() && std::all_of(f.name.begin(), f.name.end(), [](char c) {
            return static_cast<unsigned char>(c) > 0x20 && static_cast<unsigned char>(c) < 0x7F;
        });
        if (!printable || !knownType(f.type) || f.length == 0)
            raise(ErrorCode::HeaderCorrupt, name + ": garbage field descriptor at byte " + std::to_string(p));
        f.offset = offset;
        offset += f.length;
        schema_.fields.push_back(std::move(f));
    }
    if (schema_.fields.empty()) raise(ErrorCode::HeaderCorrupt, name + ": no fields");
    // A header length off by a byte or two would read every record shifted.
    if (terminator == 0)
        raise(ErrorCode::HeaderCorrupt, name +
                                            ": the field descriptors do not end within the header length " +
                                            std::to_string(headerLen_));
    if (!level7 && !vfp)
        for (std::size_t i = terminator + 1; i < headerLen_; ++i)
            if (h[i] != 0)
                raise(ErrorCode::HeaderCorrupt, name + ": header length " + std::to_string(headerLen_) +
                                                    " does not end at the field descriptors");
    if (static_cast<std::uint32_t>(offset) > recLen_)
        raise(ErrorCode::HeaderCorrupt, name + ": fields longer than the record length");
    schema_.recordLength = static_cast<int>(recLen_);

    const std::uint64_t need = std::uint64_t(headerLen_) + std::uint64_t(count_) * recLen_;
    if (need > fileSize)
        raise(ErrorCode::HeaderCorrupt,
              name + ": record count " + std::to_string(count_) + " larger than the file");
    // A save that stopped half-way leaves at most one record past the count (and the end mark), or
    // bytes after the end mark (never records); the first write lock takes them back. More is damage.
    unsigned char afterRecords = EndOfFile;
    const bool afterEnd = fileSize <= need || (pread(fd_, &afterRecords, 1, static_cast<off_t>(need)) == 1 &&
                                               afterRecords == EndOfFile);
    const bool interruptedSave = writeMarked(h) && fileSize - need <= std::uint64_t(recLen_) + 1;
    saveLeft_ = writeMarked(h) || (afterEnd && fileSize > need + 1 && h[UnfinishedFlagAt] == 0);
    if (fileSize - need >= recLen_ && !interruptedSave && !afterEnd) {
        // Whole records the header does not count (the end mark aside): an append would overwrite them.
        unsigned char last = 0;
        const bool endMark = pread(fd_, &last, 1, static_cast<off_t>(fileSize - 1)) == 1 && last == EndOfFile;
        const std::uint64_t uncounted = (fileSize - need - (endMark ? 1 : 0)) / recLen_;
        if (uncounted > 0) {
            damageCode_ = ErrorCode::HeaderCorrupt;
            damage_ = "the file holds " + std::to_string(uncounted) + " records past the " +
                      std::to_string(count_) + " its header counts; opened read-only";
            damageFacts_ = {Damage::Kind::RecordsPastCount, uncounted, count_, path_.filename().string()};
        }
    }
    changes_ = le32(h + ChangeCounterAt);
    header_ = std::move(buf);
    clearDiskOnlyBytes(header_);
    // The records are read when they are asked for, a block at a time.
    releaseBuffers();
    blocks_.clear();
    lastN_ = 0;
    lastBytes_ = nullptr;
    perBlock_ = std::max<std::uint32_t>(1, static_cast<std::uint32_t>(blockLimit / recLen_));
    if (bufferBytes_ != std::size_t(perBlock_) * recLen_) {
        freeArenas();
        bufferBytes_ = std::size_t(perBlock_) * recLen_;
    }
    maxBlocks_ = std::max(kMinBlocks, cacheLimit / (std::size_t(perBlock_) * recLen_));
    slotOf_.assign(count_ / perBlock_ + 1, -1);

    const bool hasMemo = std::any_of(schema_.fields.begin(), schema_.fields.end(),
                                     [](const FieldDef& f) { return f.isMemo(); });
    if (memoFd_ >= 0) {
        ::close(memoFd_);
        memoFd_ = -1;
    }
    if (hasMemo) {
        memoPath_ = findMemoFile(path_);
        memoFd_ = ::open(memoPath_.c_str(), (readOnlyFile_ ? O_RDONLY : O_RDWR) | O_CLOEXEC);
        if (memoFd_ < 0 && !readOnlyFile_ && (errno == EACCES || errno == EROFS || errno == EPERM)) {
            memoFd_ = ::open(memoPath_.c_str(), O_RDONLY | O_CLOEXEC);
            readOnlyFile_ = memoFd_ >= 0;
        }
        if (memoFd_ < 0)
            raise(ErrorCode::MemoCorrupt, name + ": memo file " + memoPath_.filename().string() + " missing");
        loadMemoHeader();
    }
    pendingMemo_.clear();
    diskStamp_ = stampOf(st, count_, changes_);
    stampAtRead_ = stamp_; // this view is the read just made
    for (auto& t : tags_)
        loadOrBuild(*t);
    ++stamp_;
    stampAtRead_ = stamp_;
}

void TableFile::loadMemoHeader() {
    unsigned char h[512] = {};
    ssize_t n = pread(memoFd_, h, sizeof h, 0);
    if (n < 24) raise(ErrorCode::MemoCorrupt, memoPath_.string() + ": truncated memo header");
    memoNextFree_ = le32(h + MemoNextFreeAt);
    memoDb4_ = version_ != VersionLevel3Memo;
    memoBlockSize_ = 512;
    if (memoDb4_) {
        std::uint16_t bs = le16(h + MemoBlockSizeAt);
        if (bs >= 64 && bs % 64 == 0) memoBlockSize_ = bs;
    }
    struct stat st {};
    fstat(memoFd_, &st);
    memoFileSize_ = static_cast<std::uint64_t>(st.st_size);
    memoWindow_.bytes.clear();
    std::uint64_t blocksInFile = (memoFileSize_ + memoBlockSize_ - 1) / memoBlockSize_;
    if (memoNextFree_ > blocksInFile) {
        if (damage_.empty()) {
            damageCode_ = ErrorCode::MemoCorrupt;
            damage_ = memoPath_.filename().string() + ": next free block " + std::to_string(memoNextFree_) +
                      " lies past the end of the memo file (" + std::to_string(blocksInFile) +
                      " blocks); opened read-only";
            damageFacts_ = {Damage::Kind::MemoPastEnd, memoNextFree_, blocksInFile,
                            memoPath_.filename().string()};
        }
        return;
    }
    if (memoNextFree_ < 1 || memoNextFree_ < blocksInFile)
        memoNextFree_ = static_cast<std::uint32_t>(std::max<std::uint64_t>(blocksInFile, 1));
}

void TableFile::reload() {
    if (memoryOnly_) return;
    load();
    tellCursors(false);
}

void TableFile::tellCursors(bool renumbered) {
    for (Table* c : std::vector<Table*>(cursors_))
        c->fileReplaced(renumbered);
}

// ---------------------------------------------------------------------------------------------
// Sharing the file with other processes

namespace {

// The header is read through a shared mapping of the file's first page, with no system call. Another
// program that cuts the file to nothing under the map makes that read a SIGBUS: the handler puts a
// page of zeros in the mapped page's place and lets the read run again. A header of zeros is never
// the view's, so the check reads the file and finds it cut short (an engine error). The mapped pages
// are noted where the handler finds them; any other SIGBUS goes where it went before, and so does
// one sent by a process (kill, sigqueue, tgkill), whose si_addr is no address at all.
constexpr std::size_t kMappedSlots = 4096;
std::atomic<std::uintptr_t> mappedPages[kMappedSlots];
std::size_t pageBytes = 4096;
struct sigaction busBefore {};

void onBus(int sig, siginfo_t* info, void* context) {
    const bool fault = info->si_code > 0; // from the kernel; a code <= 0 comes from a process
    const std::uintptr_t page = reinterpret_cast<std::uintptr_t>(info->si_addr) & ~(pageBytes - 1);
    if (fault && page != 0)
        for (const auto& slot : mappedPages)
            if (slot.load(std::memory_order_acquire) == page &&
                mmap(reinterpret_cast<void*>(page), pageBytes, PROT_READ,
                     MAP_FIXED | MAP_PRIVATE | MAP_ANONYMOUS, -1, 0) != MAP_FAILED)
                return;
    if ((busBefore.sa_flags & SA_SIGINFO) != 0 && busBefore.sa_sigaction) {
        busBefore.sa_sigaction(sig, info, context);
        return;
    }
    const bool ignored = (busBefore.sa_flags & SA_SIGINFO) == 0 && busBefore.sa_handler == SIG_IGN;
    if (ignored && !fault) return; // as the system does; a fault is never ignored
    if ((busBefore.sa_flags & SA_SIGINFO) == 0 && busBefore.sa_handler != SIG_DFL && !ignored) {
        busBefore.sa_handler(sig);
        return;
    }
    signal(sig, SIG_DFL);
    // A fault: the access runs again and ends the process as it would have. A signal sent by a
    // process has no access to run again: it is sent once more, and ends the process as soon as
    // this handler returns (it is blocked until then).
    if (!fault) ::raise(sig);
}

void guardMappedReads() {
    static std::once_flag once;
    std::call_once(once, [] {
        pageBytes = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        struct sigaction a {};
        a.sa_sigaction = onBus;
        a.sa_flags = SA_SIGINFO;
        sigemptyset(&a.sa_mask);
        sigaction(SIGBUS, &a, &busBefore);
    });
}

} // namespace

void TableFile::mapHeader() {
    unmapHeader();
    if (fd_ < 0) return;
    guardMappedReads();
    void* p = mmap(nullptr, HeaderSize, PROT_READ, MAP_SHARED, fd_, 0);
    if (p == MAP_FAILED) return; // the check then reads the header instead
    for (auto& slot : mappedPages) {
        std::uintptr_t free = 0;
        if (slot.compare_exchange_strong(free, reinterpret_cast<std::uintptr_t>(p))) {
            mappedHeader_ = static_cast<const unsigned char*>(p);
            mappedLen_ = HeaderSize;
            return;
        }
    }
    munmap(p, HeaderSize); // no place to note it: the check reads the header instead
}

void TableFile::unmapHeader() {
    if (mappedHeader_) {
        for (auto& slot : mappedPages) {
            std::uintptr_t mine = reinterpret_cast<std::uintptr_t>(mappedHeader_);
            if (slot.compare_exchange_strong(mine, 0)) break;
        }
        munmap(const_cast<unsigned char*>(mappedHeader_), mappedLen_);
    }
    mappedHeader_ = nullptr;
    mappedLen_ = 0;
}

const unsigned char* TableFile::diskHeader(unsigned char* scratch) const {
    if (mappedHeader_) return mappedHeader_;
    if (pread(fd_, scratch, HeaderSize, 0) != static_cast<ssize_t>(HeaderSize))
        std::memset(scratch, 0, HeaderSize);
    return scratch;
}

// The record count, the change counter and the unfinished-unit flag (byte 14) say whether this
// view is what the file holds.
bool TableFile::sameAsDisk(const unsigned char* h) const {
    return le32(h + RecordCountAt) == count_ && le32(h + ChangeCounterAt) == changes_ &&
           h[UnfinishedFlagAt] == 0 && !writeMarked(h);
}

void TableFile::lockWrite() {
    if (memoryOnly_) return;
    if (writeDepth_ == 0) {
        if (!lockWithin(fd_, lock_byte::Write, LockKind::Exclusive, db_ ? db_->lockWait() : 0))
            raise(ErrorCode::FileLocked, path_.string() + ": in use by another user");
        writeDepth_ = 1;
        try {
            syncWithDisk();
        } catch (...) {
            writeDepth_ = 0;
            unlock(fd_, lock_byte::Write);
            throw;
        }
    } else {
        ++writeDepth_;
    }
    // Inside a unit of work the lock is kept until the unit ends: its writes are computed on this
    // view and applied later, so nobody may change the file in between.
    if (db_ && db_->inWork() && !heldByWork_) {
        heldByWork_ = true;
        ++writeDepth_;
        db_->holdUntilWorkEnds(this);
    }
}

void TableFile::unlockWrite() {
    if (memoryOnly_ || writeDepth_ == 0) return;
    if (--writeDepth_ == 0) unlock(fd_, lock_byte::Write);
}

void TableFile::syncWithDisk() {
    unsigned char scratch[32];
    const unsigned char* h = diskHeader(scratch);
    struct stat st {};
    if (fstat(fd_, &st) != 0) raise(ErrorCode::ReadErr, path_.string() + ": " + std::strerror(errno));
    if (writeMarked(h) ||
        (h[UnfinishedFlagAt] == 0 &&
         static_cast<std::uint64_t>(st.st_size) >
             std::uint64_t(headerLen_) + std::uint64_t(le32(h + RecordCountAt)) * recLen_ + 1)) {
        // A save stopped half-way (this process holds the write lock), or one left its kept image.
        finishInterruptedSave(true, Finish::Recover);
        h = diskHeader(scratch);
        if (fstat(fd_, &st) != 0) raise(ErrorCode::ReadErr, path_.string() + ": " + std::strerror(errno));
    }
    // A file another program cut short under this view: a write would leave a hole of blank records
    // that the header counts.
    const std::uint64_t need = std::uint64_t(headerLen_) + std::uint64_t(count_) * recLen_;
    if (static_cast<std::uint64_t>(st.st_size) < need && db_) {
        // This view may hold a unit of work whose apply failed (a full disk): it is finished first.
        db_->journal().finishPending();
        if (fstat(fd_, &st) != 0) raise(ErrorCode::ReadErr, path_.string() + ": " + std::strerror(errno));
    }
    const std::uint64_t size = static_cast<std::uint64_t>(st.st_size);
    if (size < HeaderSize || size < need)
        raise(ErrorCode::HeaderCorrupt,
              path_.string() + ": the file is shorter than the " + std::to_string(count_) +
                  " records it held (cut short by another program); nothing written");
    if (sameAsDisk(h)) return;
    if (h[UnfinishedFlagAt] != 0 && db_) {
        // A unit of work was left unfinished: finished (or refused) before this view is trusted.
        db_->settleUnfinished(*this);
        h = diskHeader(scratch);
        if (sameAsDisk(h)) return;
    }
    catchUp(h);
}

void TableFile::refresh() {
    if (memoryOnly_ || exclusive_ || writeDepth_ > 0 || fd_ < 0) return;
    unsigned char scratch[32];
    if (sameAsDisk(diskHeader(scratch))) return;
    // Read while no writer is half-way; a writer busy longer keeps this view until the next check.
    if (!lockWithin(fd_, lock_byte::Write, LockKind::Shared, 20)) return;
    struct Unlock {
        int fd;
        ~Unlock() { unlock(fd, lock_byte::Write); }
    } unlockLater{fd_};
    const unsigned char* h = diskHeader(scratch);
    if (h[UnfinishedFlagAt] != 0 || writeMarked(h)) {
        if (readOnlyFile_ || !db_) return;
        unlock(fd_, lock_byte::Write);
        try {
            lockWrite(); // finishes what the other process left, then catches up
            unlockWrite();
        } catch (const Error&) {
            // Refused now (in use, or another process's unit still pending): the view stays.
        }
        return;
    }
    if (!sameAsDisk(h)) catchUp(h);
}

bool TableFile::changedByOthersSince(std::uint32_t recNo, std::uint64_t generation) const {
    if (foreignAll_ > generation) return true;
    auto it = foreignChanged_.find(recNo);
    return it != foreignChanged_.end() && it->second > generation;
}

// Brings this view up to the file: new records are indexed; when records were changed in place the
// cache is given up and each tag re-indexes the records whose key differs now.
void TableFile::catchUp(const unsigned char* h) {
    const std::uint32_t newCount = le32(h + RecordCountAt);
    const std::uint32_t newChanges = le32(h + ChangeCounterAt);
    const std::uint64_t gen = ++foreignGen_;
    const std::string name = path_.string();
    struct stat st {};
    if (fstat(fd_, &st) != 0) raise(ErrorCode::ReadErr, name + ": " + std::strerror(errno));
    const bool layoutSame = le16(h + HeaderLengthAt) == headerLen_ && le16(h + RecordLengthAt) == recLen_;
    const std::uint64_t need = std::uint64_t(headerLen_) + std::uint64_t(newCount) * recLen_;
    if (!layoutSame || newCount < count_ || need > static_cast<std::uint64_t>(st.st_size)) {
        // Not a change this engine makes in a shared file: read it whole.
        foreignAll_ = gen;
        foreignChanged_.clear();
        load();
        mapHeader(); // the mapped page may be the zeros put there when the file was cut to nothing
        tellCursors(true);
        return;
    }
    const std::uint32_t oldCount = count_;
    if (newChanges != changes_ && oldCount > 0) {
        // Records changed in place. The ones a cursor is editing are compared one by one; the cache
        // is given up; every tag compares its keys with the records as they are now.
        std::string bytes(recLen_, '\0');
        for (auto& [r, hash] : watched_) {
            if (r > oldCount) continue;
            readRecords(bytes.data(), r, 1);
            const std::uint64_t now = tag_file::hashBytes(bytes);
            if (now != hash) foreignChanged_[r] = gen;
            hash = now;
        }
        clearCache();
        if (!tags_.empty()) {
            // One pass over the file for every tag.
            std::vector<std::vector<std::uint32_t>> differ(tags_.size());
            for (auto& t : tags_)
                t->settle();
            std::string k;
            scan(1, oldCount, [&](std::uint32_t r, const char* rec) {
                for (std::size_t i = 0; i < tags_.size(); ++i) {
                    makeKey(*tags_[i], rec, k);
                    if (k != tags_[i]->key(r)) differ[i].push_back(r);
                }
            });
            for (std::size_t i = 0; i < tags_.size(); ++i) {
                Tag& t = *tags_[i];
                if (differ[i].size() > oldCount / 8 + 16) {
                    buildTag(t, usableCores());
                    continue;
                }
                for (std::uint32_t r : differ[i]) {
                    makeKey(t, record(r), k);
                    noteKey(t, r, k, true);
                }
            }
        }
    }
    if (newCount > oldCount) {
        dropBlocks(oldCount + 1); // a cached last block does not hold the new records
        count_ = newCount;
        slotOf_.resize(count_ / perBlock_ + 1, -1);
        if (newCount - oldCount > oldCount / 8 + 16) {
            for (auto& t : tags_)
                buildTag(*t, usableCores());
        } else {
            scan(oldCount + 1, newCount,
                 [&](std::uint32_t r, const char* rec) { reindexRecord(r, rec, false); });
        }
    }
    std::memcpy(header_.data(), h, HeaderSize);
    clearDiskOnlyBytes(header_);
    count_ = newCount;
    changes_ = newChanges;
    if (memoFd_ >= 0) loadMemoHeader();
    ++stamp_;
    tellCursors(false);
}

// ---------------------------------------------------------------------------------------------
// Keys and tags

void TableFile::makeKey(const Tag& t, const char* record, std::string& out) const {
    out.clear();
    for (int idx : t.fieldIdx) {
        const FieldDef& f = schema_.fields[static_cast<std::size_t>(idx)];
        if (f.isNumeric()) {
            auto v = rec::number(record, f);
            if (v)
                appendNumberKey(out, *v);
            else
                appendBlankNumberKey(out);
        } else {
            appendTextKey(out, rec::text(record, f));
        }
    }
}

std::unique_ptr<Tag> TableFile::newTag(const IndexDef& def) const {
    auto t = std::make_unique<Tag>();
    t->def = def;
    for (const auto& fn : def.fields) {
        int i = schema_.find(fn);
        if (i < 0)
            raise(ErrorCode::NoSuchField,
                  path_.string() + ": index " + def.name + " names unknown field " + fn);
        if (schema_.fields[static_cast<std::size_t>(i)].isMemo())
            raise(ErrorCode::InvalidParam, path_.string() + ": index " + def.name + " on a memo field");
        t->fieldIdx.push_back(i);
    }
    return t;
}

void TableFile::checkTags(const std::vector<IndexDef>& defs) const {
    for (const auto& def : defs)
        newTag(def);
}

const Tag& TableFile::tag(const IndexDef& def) {
    if (const Tag* existing = findTag(def.name)) return *existing;
    auto t = newTag(def);
    loadOrBuild(*t);
    tags_.push_back(std::move(t));
    return *tags_.back();
}

void TableFile::ensureTags(const std::vector<IndexDef>& defs) {
    std::vector<std::unique_ptr<Tag>> fresh;
    for (const auto& def : defs) {
        if (findTag(def.name)) continue;
        if (std::any_of(fresh.begin(), fresh.end(), [&](const auto& t) { return t->def.name == def.name; }))
            continue;
        fresh.push_back(newTag(def)); // validates the fields here, on the caller's thread
    }
    std::erase_if(fresh, [&](std::unique_ptr<Tag>& t) {
        if (!loadSaved(*t)) return false;
        tags_.push_back(std::move(t));
        return true;
    });
    if (fresh.empty()) return;
    // Tags of one table are independent once the records are in memory.
    const unsigned cores = usableCores();
    if (fresh.size() > 1 && count_ >= 20000 && cores > 1) {
        std::atomic<std::size_t> nextTag{0};
        auto worker = [&] {
            for (std::size_t i; (i = nextTag++) < fresh.size();)
                buildTag(*fresh[i]);
        };
        std::vector<std::thread> threads;
        const unsigned n = std::min<unsigned>(cores, static_cast<unsigned>(fresh.size())) - 1;
        for (unsigned i = 0; i < n; ++i)
            threads.emplace_back(worker);
        worker();
        for (auto& th : threads)
            th.join();
    } else {
        for (auto& t : fresh)
            buildTag(*t, usableCores());
    }
    for (auto& t : fresh)
        tags_.push_back(std::move(t));
}

const Tag* TableFile::findTag(std::string_view name) const {
    for (auto& t : tags_)
        if (t->def.name == name) {
            t->settle(); // whoever reads a tag reads it whole
            return t.get();
        }
    return nullptr;
}

std::string TableFile::keyLayout(const Tag& t) const {
    std::string out = "K1"; // the key encoding
    for (int idx : t.fieldIdx) {
        const FieldDef& f = schema_.fields[static_cast<std::size_t>(idx)];
        out += ';' + f.name + ':' + f.type + std::to_string(f.length) + '.' + std::to_string(f.decimals) +
               '@' + std::to_string(f.offset);
    }
    return out + ";" + std::to_string(recLen_);
}

bool TableFile::loadSaved(Tag& t) const {
    if (memoryOnly_ || !db_ || !db_->keepsTags() || count_ < db_->keptTagMinimum() ||
        stamp_ != stampAtRead_ || !damage_.empty())
        return false;
    return tag_file::load(
        tag_file::pathFor(path_, t.def.name), diskStamp_, keyLayout(t), [this] { return recordsHash(); }, t);
}

void TableFile::loadOrBuild(Tag& t) const {
    if (!loadSaved(t)) buildTag(t, usableCores());
}

// Called as the file closes. Only a view that is the file now is saved (under the shared write lock,
// so no writer is half-way), with the file's stamp as it is now; a table changed in the last seconds
// also gets its records' hash, since a change that soon after may leave the times as they were.
void TableFile::saveTags() noexcept {
    if (memoryOnly_ || !db_ || !db_->keepsTags() || fd_ < 0 || !damage_.empty() ||
        count_ < db_->keptTagMinimum())
        return;
    if (std::none_of(tags_.begin(), tags_.end(), [](const auto& t) { return !t->saved; })) return;
    if (db_->inWork() || writeDepth_ > 0) return;
    if (!lockWithin(fd_, lock_byte::Write, LockKind::Shared, 0)) return;
    try {
        unsigned char scratch[HeaderSize];
        struct stat st {};
        if (sameAsDisk(diskHeader(scratch)) && fstat(fd_, &st) == 0) {
            const FileStamp now = stampOf(st, count_, changes_);
            timespec clock{};
            clock_gettime(CLOCK_REALTIME, &clock);
            const bool recent = clock.tv_sec - st.st_mtim.tv_sec < 3 || clock.tv_sec - st.st_ctim.tv_sec < 3;
            std::optional<std::uint64_t> hash;
            auto recordsHashOnce = [&] {
                if (!hash) hash = recordsHash();
                return *hash;
            };
            for (auto& t : tags_) {
                if (t->saved) continue;
                t->settle();
                t->saved = tag_file::save(tag_file::pathFor(path_, t->def.name), now, keyLayout(*t),
                                          recordsHashOnce, recent, *t);
            }
        }
    } catch (...) {
        // Saving is a shortcut for the next start; a failure only means the tag is built then.
    }
    unlock(fd_, lock_byte::Write);
}

namespace {

std::uint64_t hashValue(const char* p, std::size_t n) {
    constexpr std::uint64_t kMul = 0x9E3779B97F4A7C15ull;
    std::uint64_t h = n * kMul;
    for (; n >= 8; p += 8, n -= 8) {
        std::uint64_t w;
        std::memcpy(&w, p, 8);
        h = (h ^ w) * kMul;
        h ^= h >> 29;
    }
    if (n) {
        std::uint64_t w = 0;
        std::memcpy(&w, p, n);
        h = (h ^ w) * kMul;
        h ^= h >> 29;
    }
    return h ^ (h >> 32);
}

// The distinct values of a record's key fields as they are stored, each with the id of its key:
// equal bytes give equal keys, so the key (the costly part: Hungarian order for every text) is made
// once per distinct value instead of once per record. Open addressing over values of one length.
class StoredValues {
public:
    explicit StoredValues(std::size_t len) : len_(len), slots_(1024, 0), hashes_(1024, 0) {}
    // The key id of the value at p, or -1 when it is new.
    std::int64_t find(const char* p, std::uint64_t h) const {
        for (std::size_t i = h & (slots_.size() - 1);; i = (i + 1) & (slots_.size() - 1)) {
            const std::uint32_t s = slots_[i];
            if (s == 0) return -1;
            if (hashes_[i] == h && std::memcmp(bytes_.data() + std::size_t(s - 1) * len_, p, len_) == 0)
                return keyId_[s - 1];
        }
    }
    void add(const char* p, std::uint64_t h, std::uint32_t keyId) {
        if ((keyId_.size() + 1) * 2 > slots_.size()) grow();
        bytes_.append(p, len_);
        keyId_.push_back(keyId);
        place(static_cast<std::uint32_t>(keyId_.size()), h);
    }

private:
    void place(std::uint32_t s, std::uint64_t h) {
        std::size_t i = h & (slots_.size() - 1);
        while (slots_[i] != 0)
            i = (i + 1) & (slots_.size() - 1);
        slots_[i] = s;
        hashes_[i] = h;
    }
    void grow() {
        std::vector<std::uint32_t> slots(slots_.size() * 2, 0);
        std::vector<std::uint64_t> hashes(hashes_.size() * 2, 0);
        std::swap(slots, slots_);
        std::swap(hashes, hashes_);
        for (std::size_t i = 0; i < slots.size(); ++i)
            if (slots[i]) place(slots[i], hashes[i]);
    }

    std::size_t len_;
    std::string bytes_;
    std::vector<std::uint32_t> keyId_;
    std::vector<std::uint32_t> slots_; // value number + 1; 0 is free
    std::vector<std::uint64_t> hashes_;
};

} // namespace

// Keys are made once per distinct value of the key fields and kept once per distinct key; only the
// distinct keys are sorted, then the records are placed by the rank of their key in record-number
// order (equal keys stay in record order).
void TableFile::buildTag(Tag& t, unsigned threads) const {
    t.entries.clear();
    t.unplaced.clear();
    t.displaced.clear();
    t.saved = false;
    t.arena.clear();
    t.keyOff.clear();
    t.keyLen.clear();
    struct Distinct {
        std::uint64_t prefix;
        std::uint32_t off, len;
    };
    // The key fields' bytes in the record, taken as one value.
    struct Slice {
        std::size_t off, len;
    };
    std::vector<Slice> slices;
    std::size_t valueLen = 0, maxKey = 0;
    for (int idx : t.fieldIdx) {
        const FieldDef& f = schema_.fields[static_cast<std::size_t>(idx)];
        slices.push_back({static_cast<std::size_t>(f.offset), static_cast<std::size_t>(f.length)});
        valueLen += static_cast<std::size_t>(f.length);
        maxKey += f.isNumeric() ? 9 : 2 * static_cast<std::size_t>(f.length) + 2;
    }
    // The records are cut into parts. Each part's keys are made on a thread of its own, each distinct
    // key kept once per part; then the parts' distinct keys are made one sorted list, and each part
    // places its records on its own thread.
    struct Part {
        std::uint32_t first = 0, last = 0;
        std::string arena;
        std::vector<Distinct> distinct;
        std::vector<std::uint32_t> rank;  // part's key id -> rank of the key in the whole list
        std::vector<std::uint32_t> place; // part's key id -> where its next record goes
    };
    const std::uint32_t minPart = 8192;
    const unsigned parts = std::max(1u, std::min<unsigned>(threads, count_ / minPart));
    std::vector<Part> part(parts);
    for (unsigned i = 0; i < parts; ++i) {
        part[i].first = static_cast<std::uint32_t>(std::uint64_t(count_) * i / parts) + 1;
        part[i].last = static_cast<std::uint32_t>(std::uint64_t(count_) * (i + 1) / parts);
    }
    auto onEveryPart = [&](const auto& work) {
        if (parts == 1) return work(part[0]);
        std::vector<std::thread> workers;
        for (unsigned i = 1; i < parts; ++i)
            workers.emplace_back([&, i] { work(part[i]); });
        std::exception_ptr failed;
        try {
            work(part[0]);
        } catch (...) {
            failed = std::current_exception();
        }
        for (auto& w : workers)
            w.join();
        if (failed) std::rethrow_exception(failed);
    };
    // Each record's key id in its part, kept where its key's place in the arena goes later (the
    // array is written whole twice, never zeroed).
    t.keyOff.resize(count_);
    t.keyLen.resize(count_);
    std::uint32_t* const idOf = t.keyOff.data();
    onEveryPart([&](Part& p) {
        std::unordered_map<std::string_view, std::uint32_t> ids;
        // The arena never grows past this, so views into it stay valid while the map holds them.
        p.arena.reserve(std::size_t(p.last - p.first + 1) * maxKey);
        StoredValues values(valueLen);
        std::string k, joined(valueLen, '\0');
        scan(p.first, p.last, [&](std::uint32_t r, const char* rec) {
            const char* v = slices.empty() ? rec : rec + slices[0].off;
            if (slices.size() > 1) {
                char* to = joined.data();
                for (const Slice& s : slices) {
                    std::memcpy(to, rec + s.off, s.len);
                    to += s.len;
                }
                v = joined.data();
            }
            const std::uint64_t h = hashValue(v, valueLen);
            std::int64_t id = values.find(v, h);
            if (id < 0) {
                makeKey(t, rec, k);
                auto it = ids.find(std::string_view(k));
                if (it == ids.end()) {
                    const auto fresh = static_cast<std::uint32_t>(p.distinct.size());
                    const auto off = static_cast<std::uint32_t>(p.arena.size());
                    p.arena += k;
                    p.distinct.push_back({prefixOf(k), off, static_cast<std::uint32_t>(k.size())});
                    it = ids.emplace(std::string_view(p.arena.data() + off, k.size()), fresh).first;
                }
                id = it->second;
                values.add(v, h, static_cast<std::uint32_t>(id));
            }
            idOf[r - 1] = static_cast<std::uint32_t>(id);
        });
    });
    // One list of the parts' distinct keys; each part learns the whole list's id of its keys.
    std::vector<Distinct> distinct;
    std::vector<std::vector<std::uint32_t>> global(parts); // part's key id -> id in the whole list
    if (parts == 1) {
        t.arena = std::move(part[0].arena);
        distinct = std::move(part[0].distinct);
        global[0].resize(distinct.size());
        for (std::uint32_t i = 0; i < global[0].size(); ++i)
            global[0][i] = i;
    } else {
        std::size_t total = 0;
        for (const Part& p : part)
            total += p.arena.size();
        t.arena.reserve(total); // views into it stay valid while the map holds them
        std::unordered_map<std::string_view, std::uint32_t> ids;
        for (unsigned i = 0; i < parts; ++i) {
            Part& p = part[i];
            global[i].resize(p.distinct.size());
            for (std::size_t d = 0; d < p.distinct.size(); ++d) {
                const std::string_view k(p.arena.data() + p.distinct[d].off, p.distinct[d].len);
                auto it = ids.find(k);
                if (it == ids.end()) {
                    const auto id = static_cast<std::uint32_t>(distinct.size());
                    const auto off = static_cast<std::uint32_t>(t.arena.size());
                    t.arena += k;
                    distinct.push_back({p.distinct[d].prefix, off, p.distinct[d].len});
                    it = ids.emplace(std::string_view(t.arena.data() + off, k.size()), id).first;
                }
                global[i][d] = it->second;
            }
            std::string().swap(p.arena);
        }
    }
    t.arena.shrink_to_fit();
    std::vector<std::uint32_t> order(distinct.size());
    for (std::uint32_t i = 0; i < order.size(); ++i)
        order[i] = i;
    const std::string_view arena(t.arena);
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        const Distinct& x = distinct[a];
        const Distinct& y = distinct[b];
        if (x.prefix != y.prefix) return x.prefix < y.prefix;
        return compareKeys(arena.substr(x.off, x.len), arena.substr(y.off, y.len)) < 0;
    });
    std::vector<std::uint32_t> rank(distinct.size());
    for (std::uint32_t i = 0; i < order.size(); ++i)
        rank[order[i]] = i;
    // How many records each part has of each key, then where each part's records of a key start:
    // after every record of a smaller key, and after the earlier parts' records of the same key.
    std::vector<std::uint32_t> start(distinct.size() + 1, 0); // by rank
    onEveryPart([&](Part& p) {
        const std::size_t i = static_cast<std::size_t>(&p - part.data());
        p.rank.resize(global[i].size());
        for (std::size_t d = 0; d < p.rank.size(); ++d)
            p.rank[d] = rank[global[i][d]];
        p.place.assign(p.rank.size(), 0);
        for (std::uint32_t r = p.first; r <= p.last; ++r)
            ++p.place[idOf[r - 1]];
    });
    std::vector<std::uint32_t> perRank(distinct.size(), 0);
    for (const Part& p : part)
        for (std::size_t d = 0; d < p.rank.size(); ++d)
            perRank[p.rank[d]] += p.place[d];
    for (std::size_t k = 0; k < perRank.size(); ++k)
        start[k + 1] = start[k] + perRank[k];
    std::fill(perRank.begin(), perRank.end(), 0); // records of each rank placed by earlier parts
    for (Part& p : part)
        for (std::size_t d = 0; d < p.rank.size(); ++d) {
            const std::uint32_t n = p.place[d];
            p.place[d] = start[p.rank[d]] + perRank[p.rank[d]];
            perRank[p.rank[d]] += n;
        }
    t.entries.resize(count_); // written whole below
    onEveryPart([&](Part& p) {
        const std::size_t i = static_cast<std::size_t>(&p - part.data());
        for (std::uint32_t r = p.first; r <= p.last; ++r) {
            const std::uint32_t id = idOf[r - 1];
            const Distinct& d = distinct[global[i][id]];
            t.keyOff[r - 1] = d.off;
            t.keyLen[r - 1] = d.len;
            t.entries[p.place[id]++] = Tag::Entry{d.prefix, r, d.off, d.len};
        }
    });
}

// The new key is noted, not placed: the tag is put in order when it is next read (Tag::settle), so a
// unit of work that appends many records sorts their keys once instead of moving the array for each.
void TableFile::reindexRecord(std::uint32_t recNo, const char* rec, bool existed) {
    std::string k;
    for (auto& tp : tags_) {
        Tag& t = *tp;
        makeKey(t, rec, k);
        if (existed && k == t.key(recNo)) continue;
        noteKey(t, recNo, k, existed);
    }
}

void TableFile::noteKey(Tag& t, std::uint32_t recNo, const std::string& k, bool existed) {
    if (t.arena.size() + k.size() > 0xFFFFFFF0u)
        raise(ErrorCode::WriteErr, path_.string() + ": index too large");
    if (existed) {
        t.displaced.push_back(
            Tag::Entry{prefixOf(t.key(recNo)), recNo, t.keyOff[recNo - 1], t.keyLen[recNo - 1]});
    } else {
        t.keyOff.push_back(0);
        t.keyLen.push_back(0);
    }
    t.keyOff[recNo - 1] = static_cast<std::uint32_t>(t.arena.size());
    t.keyLen[recNo - 1] = static_cast<std::uint32_t>(k.size());
    t.arena += k;
    t.unplaced.push_back(Tag::Entry{prefixOf(k), recNo, t.keyOff[recNo - 1], t.keyLen[recNo - 1]});
    t.saved = false;
}

// ---------------------------------------------------------------------------------------------
// Memo

std::size_t TableFile::readMemoBytes(MemoWindow& w, char* dst, std::size_t len, std::uint64_t offset) const {
    constexpr std::size_t kWindow = 1 << 20;
    auto direct = [&](char* to, std::size_t n, std::uint64_t off) {
        std::size_t done = 0;
        while (done < n) {
            ssize_t got = pread(memoFd_, to + done, n - done, static_cast<off_t>(off + done));
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            done += static_cast<std::size_t>(got);
        }
        return done;
    };
    constexpr std::size_t kSmallWindow = 16 << 10;
    if (len > kWindow / 2) return direct(dst, len, offset);
    const std::uint64_t windowEnd = w.start + w.bytes.size();
    const bool inWindow = offset >= w.start && offset + len <= windowEnd;
    if (!inWindow && w.exact) return direct(dst, len, offset);
    if (!inWindow) {
        // Reading on through the file (records in their physical order) takes a large window; a jump
        // elsewhere (records in an index order) a small one, so that a jump does not copy a megabyte.
        const bool onwards = !w.bytes.empty() && offset >= w.start && offset <= windowEnd + kSmallWindow;
        const std::size_t want = std::max(len, onwards ? kWindow : kSmallWindow);
        w.bytes.resize(static_cast<std::size_t>(
            std::min<std::uint64_t>(want, memoFileSize_ > offset ? memoFileSize_ - offset : 0)));
        w.bytes.resize(direct(w.bytes.data(), w.bytes.size(), offset));
        w.start = offset;
    }
    const std::uint64_t from = offset - w.start;
    const std::size_t n = static_cast<std::size_t>(
        std::min<std::uint64_t>(len, w.bytes.size() > from ? w.bytes.size() - from : 0));
    std::memcpy(dst, w.bytes.data() + from, n);
    return n;
}

std::string TableFile::readMemo(std::uint32_t block) const {
    std::string out;
    const std::string_view text = memoText(memoWindow_, block, out);
    if (text.data() != out.data()) out.assign(text);
    return out;
}

std::string_view TableFile::memoText(MemoWindow& w, std::uint32_t block, std::string& out) const {
    out.clear();
    if (block == 0) return out;
    if (memoryOnly_ || memoFd_ < 0) raise(ErrorCode::MemoCorrupt, path_.string() + ": no memo file");
    auto pend = pendingMemo_.find(block);
    if (pend != pendingMemo_.end()) return pend->second;
    const std::uint64_t fileSize = memoFileSize_;
    const std::uint64_t start = std::uint64_t(block) * memoBlockSize_;
    if (block >= memoNextFree_ || start >= fileSize)
        raise(ErrorCode::MemoCorrupt,
              memoPath_.string() + ": memo block " + std::to_string(block) + " past the end");
    auto readAt = [this, &w](char* dst, std::size_t len, std::uint64_t off) {
        return readMemoBytes(w, dst, len, off);
    };
    // Fast path: a dBASE IV memo that lies in the read window is taken straight from it.
    if (memoDb4_ && start + 8 <= fileSize) {
        char head8[8];
        if (readAt(head8, 8, start) == 8) {
            const auto* h = reinterpret_cast<const unsigned char*>(head8);
            if (h[0] == 0xFF && h[1] == 0xFF && h[2] == 0x08 && h[3] == 0x00) {
                const std::uint32_t len = le32(h + 4);
                if (len >= 8 && start + len <= fileSize && start >= w.start &&
                    start + len <= w.start + w.bytes.size())
                    return std::string_view(w.bytes.data() + (start - w.start) + 8, len - 8);
            }
        }
    }
    // Most memos fit in their first block: one read serves header and text.
    std::string first(static_cast<std::size_t>(std::min<std::uint64_t>(memoBlockSize_, fileSize - start)),
                      '\0');
    first.resize(readAt(first.data(), first.size(), start));
    const auto* head = reinterpret_cast<const unsigned char*>(first.data());
    if (memoDb4_ && first.size() >= 8 && head[0] == 0xFF && head[1] == 0xFF && head[2] == 0x08 &&
        head[3] == 0x00) {
        const std::uint32_t len = le32(head + 4);
        if (len < 8 || start + len > fileSize)
            raise(ErrorCode::MemoCorrupt,
                  memoPath_.string() + ": memo block " + std::to_string(block) + " runs past the end");
        out.resize(len - 8);
        const std::size_t inFirst = std::min<std::size_t>(out.size(), first.size() - 8);
        std::memcpy(out.data(), first.data() + 8, inFirst);
        if (inFirst < out.size() &&
            readAt(out.data() + inFirst, out.size() - inFirst, start + 8 + inFirst) != out.size() - inFirst)
            raise(ErrorCode::ReadErr, memoPath_.string());
        return out;
    }
    // dBASE III: text up to the 0x1A end mark (or the end of the file).
    std::string chunk = std::move(first);
    for (std::uint64_t off = start; off < fileSize;) {
        std::string_view part(chunk);
        auto end = part.find('\x1A');
        if (end != std::string_view::npos) {
            out.append(part.substr(0, end));
            return out;
        }
        out.append(part);
        off += chunk.size();
        if (chunk.empty() || off >= fileSize) break;
        chunk.assign(static_cast<std::size_t>(std::min<std::uint64_t>(memoBlockSize_, fileSize - off)), '\0');
        chunk.resize(readAt(chunk.data(), chunk.size(), off));
    }
    return out;
}

std::string_view MemoReader::read(std::uint32_t block) {
    return file_->memoText(window_, block, text_);
}

void TableFile::prefetchMemo(MemoWindow& w, std::uint32_t firstBlock, std::uint32_t lastBlock) const {
    constexpr std::uint64_t kMost = std::uint64_t(4) << 20;
    w.exact = false;
    if (memoryOnly_ || memoFd_ < 0 || firstBlock == 0 || lastBlock < firstBlock) return;
    const std::uint64_t from = std::uint64_t(firstBlock) * memoBlockSize_;
    // The last memo's first block too; a longer one reads the rest on its own.
    const std::uint64_t to = std::min(memoFileSize_, (std::uint64_t(lastBlock) + 1) * memoBlockSize_);
    if (from >= to || to - from > kMost) return;
    const auto size = static_cast<std::size_t>(to - from);
    if (w.bytes.capacity() < size) { // grows seldom, and copies nothing as it does
        w.bytes.clear();
        w.bytes.reserve(size + size / 2);
    }
    w.bytes.resize(size);
    std::size_t done = 0;
    while (done < w.bytes.size()) {
        ssize_t got =
            pread(memoFd_, w.bytes.data() + done, w.bytes.size() - done, static_cast<off_t>(from + done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += static_cast<std::size_t>(got);
    }
    w.bytes.resize(done);
    w.start = from;
    w.exact = true;
}

void MemoReader::prefetch(std::uint32_t firstBlock, std::uint32_t lastBlock) {
    file_->prefetchMemo(window_, firstBlock, lastBlock);
}

std::uint32_t TableFile::writeMemo(std::string_view bytes) {
    if (memoryOnly_ || memoFd_ < 0) raise(ErrorCode::TableReadOnly, path_.string() + ": no memo file");
    WriteLock lock(*this);
    // The next free block as the memo file says now (another process may have added memos), or as
    // this process knows it when that is further (its own writes held in a unit of work).
    {
        unsigned char head[4];
        if (pread(memoFd_, head, 4, 0) == 4) {
            const std::uint32_t onDisk = le32(head);
            if (onDisk > memoNextFree_) memoNextFree_ = onDisk;
        }
        struct stat st {};
        if (fstat(memoFd_, &st) == 0) {
            const std::uint64_t size = static_cast<std::uint64_t>(st.st_size);
            const auto blocks = static_cast<std::uint32_t>((size + memoBlockSize_ - 1) / memoBlockSize_);
            if (size > memoFileSize_) memoFileSize_ = size;
            if (blocks > memoNextFree_) memoNextFree_ = blocks;
        }
    }
    std::string block;
    if (memoDb4_) {
        block.assign("\xFF\xFF\x08\x00", 4);
        char len[4];
        putLe32(len, static_cast<std::uint32_t>(bytes.size() + 8));
        block.append(len, 4);
        block.append(bytes);
        block.append("\x1F\x1F", 2); // end mark other readers look for
    } else {
        block.assign(bytes);
        block.append("\x1A\x1A", 2);
    }
    const std::size_t blocks = (block.size() + memoBlockSize_ - 1) / memoBlockSize_;
    block.resize(blocks * memoBlockSize_, '\0');
    // Never written through a next-free block the memo file cannot hold.
    const std::uint64_t blocksKnown = (memoFileSize_ + memoBlockSize_ - 1) / memoBlockSize_;
    if (memoNextFree_ < 1 || memoNextFree_ > blocksKnown ||
        memoNextFree_ + std::uint64_t(blocks) > 0xFFFFFFFFu)
        raise(ErrorCode::MemoCorrupt, memoPath_.string() + ": next free block " +
                                          std::to_string(memoNextFree_) + " does not fit the memo file (" +
                                          std::to_string(blocksKnown) + " blocks)");
    const std::uint32_t first = memoNextFree_;
    writeAt(true, std::uint64_t(first) * memoBlockSize_, block);
    memoNextFree_ = first + static_cast<std::uint32_t>(blocks);
    memoFileSize_ = std::max<std::uint64_t>(memoFileSize_, std::uint64_t(memoNextFree_) * memoBlockSize_);
    memoWindow_.bytes.clear(); // the header block changed and the new blocks may fall inside it
    char head[4];
    putLe32(head, memoNextFree_);
    writeAt(true, 0, std::string_view(head, 4));
    if (db_ && db_->inWork()) pendingMemo_[first] = std::string(bytes);
    return first;
}

// ---------------------------------------------------------------------------------------------
// Writing

void TableFile::refuseWrite(bool memo) const {
    if (!damage_.empty()) raise(damageCode_, path_.string() + ": " + damage_);
    if (readOnlyFile_)
        raise(ErrorCode::TableReadOnly, (memo ? memoPath_ : path_).string() + ": no write permission");
}

void TableFile::writeAt(bool memo, std::uint64_t offset, std::string_view bytes, bool sync) {
    if (memoryOnly_) return;
    refuseWrite(memo);
    if (db_ && db_->inWork()) {
        db_->journal().add(this, memo, offset, bytes);
        return;
    }
    if (db_) db_->journal().finishPending();
    writeFully(memo ? memoFd_ : fd_, bytes.data(), bytes.size(), offset, memo ? memoPath_ : path_);
    if (save_hooks::afterStep) save_hooks::afterStep();
    if (sync && db_ && db_->syncWrites()) {
        if (file_writes::sync(memo ? memoFd_ : fd_) != 0)
            raise(ErrorCode::WriteErr, (memo ? memoPath_ : path_).string() + ": " + std::strerror(errno));
        if (save_hooks::afterStep) save_hooks::afterStep();
    }
}

// The file is written before the memory: a write that fails leaves both as they were.
void TableFile::writeHeader(std::uint32_t count, bool inPlace, bool sync) {
    if (header_.size() < HeaderSize) return;
    std::string head = header_.substr(0, HeaderSize);
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    head[UpdateDateAt] = static_cast<char>(tm.tm_year % 100);
    head[UpdateDateAt + 1] = static_cast<char>(tm.tm_mon + 1);
    head[UpdateDateAt + 2] = static_cast<char>(tm.tm_mday);
    putLe32(head.data() + RecordCountAt, count);
    const std::uint32_t changes = inPlace ? changes_ + 1 : changes_;
    putLe32(head.data() + ChangeCounterAt, changes);
    head[ProductionIndexAt] = 0; // no production index: nobody may trust a stale one
    writeAt(false, 0, head, sync);
    header_.replace(0, HeaderSize, head);
    changes_ = changes;
}

void TableFile::appendRaw(const char* rec) {
    WriteLock lock(*this);
    if (!memoryOnly_) {
        std::string bytes(rec, recLen_);
        bytes += '\x1A';
        const bool marked = markSave(count_ + 1, std::string_view(rec, recLen_));
        try {
            // The record reaches the disk first; a header lost after it is made good by recovery.
            writeAt(false, std::uint64_t(headerLen_) + std::uint64_t(count_) * recLen_, bytes);
            writeHeader(count_ + 1, false, !marked);
        } catch (...) {
            if (marked) undoSave();
            throw;
        }
    }
    if (memoryOnly_) {
        data_.insert(data_.end(), rec, rec + recLen_);
    } else {
        if (count_ / perBlock_ >= slotOf_.size())
            slotOf_.resize(count_ / perBlock_ + 1 + slotOf_.size() / 4, -1);
        storeRecord(count_ + 1, rec, recLen_);
    }
    ++count_;
    ++stamp_;
    reindexRecord(count_, rec, false);
}

void TableFile::updateRaw(std::uint32_t recNo, const char* rec) {
    WriteLock lock(*this);
    if (recNo < 1 || recNo > count_) raise(ErrorCode::InvalidRecNo, path_.string());
    const bool marked = markSave(recNo, std::string_view(rec, recLen_));
    try {
        writeAt(false, std::uint64_t(headerLen_) + std::uint64_t(recNo - 1) * recLen_,
                std::string_view(rec, recLen_));
        writeHeader(count_, true, !marked);
    } catch (...) {
        if (marked) undoSave();
        throw;
    }
    if (marked) dropKeptImage();
    if (memoryOnly_)
        std::memcpy(data_.data() + std::size_t(recNo - 1) * recLen_, rec, recLen_);
    else
        storeRecord(recNo, rec, recLen_);
    if (auto w = watched_.find(recNo); w != watched_.end())
        w->second = tag_file::hashBytes(std::string_view(rec, recLen_)); // our own write, not another's
    ++stamp_;
    reindexRecord(recNo, rec, true);
}

void TableFile::setDeleted(std::uint32_t recNo, bool deleted) {
    WriteLock lock(*this);
    if (recNo < 1 || recNo > count_) raise(ErrorCode::InvalidRecNo, path_.string());
    char flag = deleted ? '*' : ' ';
    std::string rec(record(recNo), recLen_);
    rec[0] = flag;
    const bool marked = markSave(recNo, rec);
    try {
        writeAt(false, std::uint64_t(headerLen_) + std::uint64_t(recNo - 1) * recLen_,
                std::string_view(&flag, 1));
        writeHeader(count_, true, !marked);
    } catch (...) {
        if (marked) undoSave();
        throw;
    }
    if (marked) dropKeptImage();
    if (memoryOnly_) {
        data_[std::size_t(recNo - 1) * recLen_] = flag;
    } else {
        storeRecord(recNo, rec.data(), recLen_);
        if (auto w = watched_.find(recNo); w != watched_.end()) w->second = tag_file::hashBytes(rec);
    }
    ++stamp_;
}

void TableFile::empty() {
    rewriteAll({{this, {}}});
}

void TableFile::pack() {
    std::vector<std::uint32_t> keep;
    keep.reserve(count_);
    for (std::uint32_t r = 1; r <= count_; ++r)
        if (!isDeleted(r)) keep.push_back(r);
    rewriteAll({{this, std::move(keep)}});
}

void TableFile::emptyAll(const std::vector<TableFile*>& files) {
    std::vector<Rewrite> jobs;
    for (TableFile* f : files)
        jobs.push_back({f, {}});
    rewriteAll(jobs);
}

// New files written beside a table's own, not yet renamed into place.
struct TableFile::Replacement {
    std::vector<fs::path> made;                         // removed when the replacement is given up
    std::vector<std::pair<fs::path, fs::path>> renames; // memo file first, data file last
    int fd = -1;                                        // the new data file, locked exclusively

    void giveUp(bool removeFiles) {
        if (fd >= 0) ::close(fd);
        fd = -1;
        if (removeFiles)
            for (const fs::path& p : made)
                ::unlink(p.c_str());
    }
};

void TableFile::rewriteInMemory(const std::vector<std::uint32_t>& keep) {
    RecordBuffer nd;
    nd.reserve(keep.size() * recLen_);
    for (auto r : keep)
        nd.insert(nd.end(), record(r), record(r) + recLen_);
    data_.swap(nd);
    count_ = static_cast<std::uint32_t>(keep.size());
    for (auto& t : tags_)
        buildTag(*t);
    ++stamp_;
    tellCursors(true);
}

// Replaces the files of every job by new ones holding the kept records. No other process may hold
// any of them: each open lock is turned exclusive before anything is written, and one refusal gives
// every lock back as it was and changes nothing. The new files are written beside the old ones and
// all renamed into place through one journal of renames, so the tables change together: a failure
// before the first rename leaves every one as it was, a crash between renames is finished at the
// next start.
void TableFile::rewriteAll(const std::vector<Rewrite>& jobs) {
    if (jobs.empty()) return;
    if (jobs.size() == 1 && jobs.front().file->memoryOnly_) {
        jobs.front().file->rewriteInMemory(jobs.front().keep);
        return;
    }
    Database* db = jobs.front().file->db_;
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        const TableFile* f = jobs[i].file;
        if (f->memoryOnly_ || f->db_ != db)
            raise(ErrorCode::InvalidParam, f->path_.string() + ": files of one data folder only");
        for (std::size_t j = 0; j < i; ++j)
            if (jobs[j].file == f) raise(ErrorCode::InvalidParam, f->path_.string() + ": named twice");
        if (db && db->inWork())
            raise(ErrorCode::InvalidParam, f->path_.string() + ": pack inside a unit of work");
        if (!f->damage_.empty()) raise(f->damageCode_, f->path_.string() + ": " + f->damage_);
    }
    // Sole use of every file first. A refused upgrade leaves that shared lock as it was (a byte-range
    // lock is converted whole or not at all); the ones already upgraded are shared again on the way out.
    struct Upgraded {
        std::vector<TableFile*> files;
        ~Upgraded() {
            for (TableFile* f : files)
                tryLock(f->fd_, lock_byte::Open, LockKind::Shared);
        }
    } upgraded;
    for (const Rewrite& job : jobs) {
        TableFile* f = job.file;
        if (f->exclusive_) continue;
        if (!tryLock(f->fd_, lock_byte::Open, LockKind::Exclusive))
            raise(ErrorCode::NeedExclAccess, f->path_.string());
        upgraded.files.push_back(f);
    }
    std::vector<std::unique_ptr<WriteLock>> writing;
    for (const Rewrite& job : jobs)
        writing.push_back(std::make_unique<WriteLock>(*job.file));

    std::vector<Replacement> ready;
    std::vector<std::pair<fs::path, fs::path>> renames;
    bool renaming = false;
    try {
        for (const Rewrite& job : jobs) {
            ready.push_back(job.file->writeReplacement(job.keep));
            renames.insert(renames.end(), ready.back().renames.begin(), ready.back().renames.end());
        }
        renaming = true;
        if (db) {
            db->journal().replaceFiles(renames);
        } else {
            for (auto& [from, to] : renames)
                fs::rename(from, to);
        }
    } catch (...) {
        // Once the first file is renamed the journal holds the rest and finishes it; before that the
        // old files stand and the new ones only take space.
        std::error_code ec;
        const bool noneReplaced = !renaming || fs::exists(renames.front().first, ec);
        for (Replacement& r : ready)
            r.giveUp(noneReplaced);
        if (!noneReplaced)
            for (const Rewrite& job : jobs) {
                job.file->damageCode_ = ErrorCode::WriteErr;
                job.file->damage_ = "a pack stopped half way; it is finished when the table is opened again";
                job.file->damageFacts_ = {Damage::Kind::PackStopped, 0, 0,
                                          job.file->path_.filename().string()};
            }
        throw;
    }

    // Each new file under the lock mode its table had; the old files go with their locks.
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        TableFile* f = jobs[i].file;
        if (!f->exclusive_) tryLock(ready[i].fd, lock_byte::Open, LockKind::Shared);
        std::erase(upgraded.files, f);
        f->unmapHeader();
        ::close(f->fd_);
        f->fd_ = ready[i].fd;
        ready[i].fd = -1;
    }
    for (const Rewrite& job : jobs) {
        job.file->load();
        job.file->mapHeader();
    }
    for (const Rewrite& job : jobs)
        job.file->tellCursors(true);
}

// Writes a new data file (and memo file) holding the kept records beside the old ones. The new data
// file is opened and locked exclusively before it is renamed into place, so no other process can
// open it in between; the table keeps its descriptor afterwards. A failure removes what was written
// (a full disk gets its space back).
TableFile::Replacement TableFile::writeReplacement(const std::vector<std::uint32_t>& keep) {
    const fs::path tmp = path_.string() + ".new";
    const fs::path memoTmp = memoPath_.empty() ? fs::path() : fs::path(memoPath_.string() + ".new");
    std::string out = header_;
    putLe32(out.data() + RecordCountAt, static_cast<std::uint32_t>(keep.size()));
    out[ProductionIndexAt] = 0;
    out.reserve(out.size() + keep.size() * recLen_ + 1);
    std::string memoOut;
    std::vector<int> memoFields;
    for (std::size_t i = 0; i < schema_.fields.size(); ++i)
        if (schema_.fields[i].isMemo()) memoFields.push_back(static_cast<int>(i));
    if (memoFd_ >= 0) {
        memoOut.assign(memoBlockSize_, '\0');
        unsigned char h[512] = {};
        pread(memoFd_, h, std::min<std::size_t>(512, memoBlockSize_), 0);
        std::memcpy(memoOut.data(), h, std::min<std::size_t>(512, memoBlockSize_));
    }
    std::string rec;
    for (auto r : keep) {
        rec.assign(record(r), recLen_);
        if (memoFd_ >= 0) {
            for (int fi : memoFields) {
                const FieldDef& f = schema_.fields[static_cast<std::size_t>(fi)];
                std::uint32_t b = rec::memoBlock(rec.data(), f);
                std::string field(static_cast<std::size_t>(f.length), ' ');
                if (b != 0) {
                    std::string value = readMemo(b);
                    std::string block;
                    if (memoDb4_) {
                        block.assign("\xFF\xFF\x08\x00", 4);
                        char len[4];
                        putLe32(len, static_cast<std::uint32_t>(value.size() + 8));
                        block.append(len, 4);
                        block += value;
                        block.append("\x1F\x1F", 2);
                    } else {
                        block = value + "\x1A\x1A";
                    }
                    block.resize((block.size() + memoBlockSize_ - 1) / memoBlockSize_ * memoBlockSize_, '\0');
                    std::uint32_t nb = static_cast<std::uint32_t>(memoOut.size() / memoBlockSize_);
                    memoOut += block;
                    std::string digits = std::to_string(nb);
                    if (f.length == 4) {
                        putLe32(field.data(), nb);
                    } else if (digits.size() <= field.size()) {
                        field.replace(field.size() - digits.size(), digits.size(), digits);
                    }
                }
                std::memcpy(rec.data() + f.offset, field.data(), field.size());
            }
        }
        out += rec;
    }
    out += '\x1A';
    if (memoFd_ >= 0) putLe32(memoOut.data(), static_cast<std::uint32_t>(memoOut.size() / memoBlockSize_));

    Replacement r;
    auto writeNew = [&r](const fs::path& p, const std::string& bytes, bool keepOpen) {
        r.made.push_back(p);
        int fd = ::open(p.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) raise(ErrorCode::WriteErr, p.string() + ": " + std::strerror(errno));
        try {
            if (keepOpen && (!tryLock(fd, lock_byte::Open, LockKind::Exclusive) ||
                             !tryLock(fd, lock_byte::Write, LockKind::Exclusive)))
                raise(ErrorCode::FileLocked, p.string());
            writeFully(fd, bytes.data(), bytes.size(), 0, p);
            if (fsync(fd) != 0) raise(ErrorCode::WriteErr, p.string() + ": " + std::strerror(errno));
        } catch (...) {
            ::close(fd);
            throw;
        }
        if (keepOpen) return fd;
        ::close(fd);
        return -1;
    };
    try {
        r.fd = writeNew(tmp, out, true);
        if (memoFd_ >= 0) {
            writeNew(memoTmp, memoOut, false);
            r.renames.emplace_back(memoTmp, memoPath_);
        }
        r.renames.emplace_back(tmp, path_);
    } catch (...) {
        r.giveUp(true);
        throw;
    }
    return r;
}

} // namespace dbase
