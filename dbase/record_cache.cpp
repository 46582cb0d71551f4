// The records of a table file in memory: read block by block as they are asked for into a bounded
// cache (the least recently used block gives way), read past it in large pieces by the scans, and the
// memory large arrays are given (huge pages for large ones).
#include "table_file.h"
#include "table_file_parts.h"

#include "database.h"
#include "file_reads.h"
#include "journal.h"
#include "layout.h"
#include "tag_file.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <mutex>
#include <new>
#include <sys/mman.h>
#include <sys/uio.h>
#include <thread>
#include <unistd.h>

namespace dbase {

using namespace file_parts;
using namespace layout;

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
    if (readerView_) { // a reader's view of what a writer would finish
        if (readView(FilePart::Data, dst, len, off) < len)
            raise(ErrorCode::ReadErr, path_.string() + ": file shorter than its header says");
        return;
    }
    std::size_t done = 0;
    while (done < len) {
        ssize_t got = file_reads::readAt(fd_, dst + done, len - done, static_cast<off_t>(off + done));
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
    if (readerView_) { // a reader's view of what a writer would finish, block by block
        for (const iovec& v : parts) {
            if (readView(FilePart::Data, static_cast<char*>(v.iov_base), v.iov_len, off) < v.iov_len)
                raise(ErrorCode::ReadErr, path_.string() + ": file shorter than its header says");
            off += v.iov_len;
        }
        return;
    }
    std::size_t at = 0; // first part not filled yet
    while (total > 0) {
        const ssize_t got = file_reads::readAtV(fd_, parts.data() + at,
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
    if (stoppedBy_) refuseOwed(); // a view owed its load holds no record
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

namespace {

// Whether this thread's kept scan buffers are gone: a flag with no destructor, read until the thread
// ends. The objects of a thread go before the static ones of the program (and a thread's own in the
// reverse order of their making), and a table a static object holds still scans its records as it
// goes (the hash its kept tags are saved with).
thread_local bool scanBuffersGone = false;

struct ScanBuffers {
    RecordBuffer bufs[3];
    ~ScanBuffers() { scanBuffersGone = true; }
};

// The buffers this thread keeps from scan to scan; null once they are gone.
RecordBuffer* keptScanBuffers() {
    if (scanBuffersGone) return nullptr;
    thread_local ScanBuffers kept;
    return kept.bufs;
}

} // namespace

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
    // 4 KB, more than the copy it holds); a scan started from inside another's `f`, or made once the
    // thread's kept ones are gone (keptScanBuffers), has its own.
    thread_local int depth = 0;
    RecordBuffer own[3];
    RecordBuffer* kept = depth == 0 ? keptScanBuffers() : nullptr;
    RecordBuffer* bufs = kept ? kept : own;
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
    std::uint64_t h = 0;
    scan(1, count_, [&](std::uint32_t r, const char* rec) { h += recordHash(r, rec); });
    return h;
}

// Each record's hash is seeded by its number, so records that trade places move the sum.
std::uint64_t TableFile::recordHash(std::uint32_t recNo, const char* rec) const {
    return tag_file::hashBytes(std::string_view(rec, recLen_), 0x6b656c7661726f32ull + recNo * 0x9E3779B97F4A7C15ull);
}

void TableFile::watch(std::uint32_t recNo) {
    if (memoryOnly_ || recNo < 1 || recNo > count_) return;
    watched_[recNo] = tag_file::hashBytes(std::string_view(record(recNo), recLen_));
}

} // namespace dbase
