// The memo file of a table: its texts read block by block or through a window of their own, and new
// texts written at the next free block.
#include "table_file.h"
#include "table_file_parts.h"

#include "database.h"
#include "file_reads.h"
#include "layout.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace dbase {

namespace {
// The longest memo text the engine writes or reads: a longer one read is the file's damage (a
// dBASE III memo with no end mark, a length that runs on), never a reason to read without end.
constexpr std::uint64_t kMostMemo = std::uint64_t(64) << 20;
} // namespace

std::string file_parts::memoBlocks(std::string_view text, bool db4, std::size_t blockSize) {
    std::string block;
    if (db4) {
        block.assign("\xFF\xFF\x08\x00", 4);
        char len[4];
        layout::putLe32(len, static_cast<std::uint32_t>(text.size() + 8));
        block.append(len, 4);
        block.append(text);
        block.append("\x1F\x1F", 2); // end mark other readers look for
    } else {
        block.assign(text);
        block.append("\x1A\x1A", 2);
    }
    block.resize((block.size() + blockSize - 1) / blockSize * blockSize, '\0');
    return block;
}

using namespace file_parts;
using namespace layout;

std::size_t TableFile::readMemoBytes(MemoWindow& w, char* dst, std::size_t len, std::uint64_t offset) const {
    constexpr std::size_t kWindow = 1 << 20;
    auto direct = [&](char* to, std::size_t n, std::uint64_t off) {
        return readView(FilePart::Memo, to, n, off);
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
        // A read the disk refuses leaves no window: its bytes were never read.
        try {
            w.bytes.resize(static_cast<std::size_t>(
                std::min<std::uint64_t>(want, memoFileSize_ > offset ? memoFileSize_ - offset : 0)));
            w.bytes.resize(direct(w.bytes.data(), w.bytes.size(), offset));
        } catch (...) {
            w.bytes.clear();
            throw;
        }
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
        if (len < 8 || start + len > fileSize || len - 8 > kMostMemo)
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
        if (out.size() > kMostMemo)
            raise(ErrorCode::MemoCorrupt, memoPath_.string() + ": memo block " + std::to_string(block) +
                                              " has no end mark within " + std::to_string(kMostMemo >> 20) +
                                              " MB");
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
    try {
        w.bytes.resize(readView(FilePart::Memo, w.bytes.data(), w.bytes.size(), from));
    } catch (...) {
        w.bytes.clear();
        throw;
    }
    w.start = from;
    w.exact = true;
}

void MemoReader::prefetch(std::uint32_t firstBlock, std::uint32_t lastBlock) {
    file_->prefetchMemo(window_, firstBlock, lastBlock);
}

std::uint32_t TableFile::writeMemo(std::string_view bytes) {
    if (memoryOnly_ || memoFd_ < 0) raise(ErrorCode::TableReadOnly, path_.string() + ": no memo file");
    if (bytes.size() > kMostMemo)
        raise(ErrorCode::InvalidParam, memoPath_.string() + ": a memo of " + std::to_string(bytes.size()) +
                                           " bytes is longer than a memo may be; nothing written");
    WriteLock lock(*this);
    // The next free block as the memo file says now (another process may have added memos), or as
    // this process knows it when that is further (its own writes held in a unit of work).
    {
        unsigned char head[4];
        if (file_reads::readAt(memoFd_, head, 4, 0) == 4) {
            const std::uint32_t onDisk = le32(head);
            if (onDisk > memoNextFree_) memoNextFree_ = onDisk;
        }
        struct stat st {};
        if (file_reads::status(memoFd_, &st) == 0) {
            const std::uint64_t size = static_cast<std::uint64_t>(st.st_size);
            const auto blocks = static_cast<std::uint32_t>((size + memoBlockSize_ - 1) / memoBlockSize_);
            if (size > memoFileSize_) memoFileSize_ = size;
            if (blocks > memoNextFree_) memoNextFree_ = blocks;
        }
    }
    const std::string block = memoBlocks(bytes, memoDb4_, memoBlockSize_);
    const std::size_t blocks = block.size() / memoBlockSize_;
    // Never written through a next-free block the memo file cannot hold.
    const std::uint64_t blocksKnown = (memoFileSize_ + memoBlockSize_ - 1) / memoBlockSize_;
    if (memoNextFree_ < 1 || memoNextFree_ > blocksKnown ||
        memoNextFree_ + std::uint64_t(blocks) > 0xFFFFFFFFu)
        raise(ErrorCode::MemoCorrupt, memoPath_.string() + ": next free block " +
                                          std::to_string(memoNextFree_) + " does not fit the memo file (" +
                                          std::to_string(blocksKnown) + " blocks)");
    const std::uint32_t first = memoNextFree_;
    // The blocks reach the disk before the next free block past them, and both before the record
    // that names them is saved.
    writeAt(FilePart::Memo, std::uint64_t(first) * memoBlockSize_, block);
    syncMemoFile();
    memoNextFree_ = first + static_cast<std::uint32_t>(blocks);
    memoFileSize_ = std::max<std::uint64_t>(memoFileSize_, std::uint64_t(memoNextFree_) * memoBlockSize_);
    memoWindow_.bytes.clear(); // the header block changed and the new blocks may fall inside it
    char head[4];
    putLe32(head, memoNextFree_);
    writeAt(FilePart::Memo, 0, std::string_view(head, 4));
    syncMemoFile();
    if (db_ && db_->inWork()) pendingMemo_[first] = std::string(bytes);
    return first;
}

} // namespace dbase
