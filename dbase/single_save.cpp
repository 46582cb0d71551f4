// A single save outside a unit of work, made safe against a crash and a power cut.
//
// The order of one save, all of it in TableFile::saveRecord (the syncs are made when the database
// syncs its writes):
//   1. For a change in place (edit, memo edit, delete, undelete): the record's old image, with the
//      record's number and the hash of the new image (the kept copy, laid out as deleted records
//      and an end mark), at the counted records' end, where the end mark was. Then the header's
//      bytes 4 to 27 in one write: the record count this process counts, the save mark ('K' 'a' for
//      an append, 'K' 'e' for a change in place) and, in bytes 20-27, the hash of the new record.
//      SYNC: the mark, its count and the kept copy are on the disk before the record is touched.
//   2. The record (an append: the record and a new end mark). SYNC: the save is durable from here.
//   3. The header with the new count or change counter, the mark cleared; then the kept copy cut
//      off after its first byte, and the end mark over that byte. None is synced: the next save's
//      first sync, or recovery, makes up for them.
// A change in place syncs twice, an append twice.
//
// What may lie past the records the header on the disk counts, at any cut (a previous save's
// unsynced step 3 included: at most one save's, since every save's first sync makes the one
// before it durable):
//   - nothing, the end mark, or the first byte of a kept copy cut off ('*', left until the next
//     append writes over it);
//   - after the end mark, or from a kept copy's start on ('*' and its magic, as much of it as
//     reached the disk), anything: a kept copy (whole or torn), or a hole of zeros; never records;
//   - under a 'K' 'a' mark: the appended record (whole once its sync finished, else torn), the end
//     mark after it, and after that a later change in place's kept copy (whole or torn) - the
//     header that counts the record is that append's unsynced step 3;
//   - under a 'K' 'e' mark: the kept copy (whole or torn; where its first sector did not arrive, the
//     end mark, a cut copy's '*' or a hole of zeros). The mark carries its writer's count, so a
//     record appended before it is counted by the same write.
// Anything else (whole records no save leaves, e.g. a foreign tool's count lowered, or a foreign
// file carrying the mark's bytes by chance) is damage: nothing is cut that a save did not leave.
// One function, examine() (TableFile::leftOnDisk), tells which, for open, load, refresh and the
// write lock.
//
// Recovery, under the exclusive write lock, of a mark or a kept copy left behind
// (finishInterruptedSave):
//   - an append's record past the count is counted when it hashes to the mark's hash, else cut off;
//   - then a whole kept copy after the counted records: the record is kept when it hashes to the new
//     image, else the old image goes back (synced);
//   - a 'K' 'e' mark without a whole kept copy: the save stopped before its record was touched.
// Then the file is cut to the counted records and the end mark (synced), and last the header is
// cleared (synced), so a cut during recovery leaves what the next recovery finishes the same way.
// A reader that may not write (a read-only database, a file without write permission) finishes
// nothing, and writes no byte: it shows what recovery would leave, laid over the file in memory
// (makeReaderView). A pending unit of work's journal, which holds its after images, is laid over
// the data and memo files as a writer's open would replay it; else a single save's mark is settled
// as above: the count of the records it keeps, and where a change in place's record does not hash
// to its new image, the kept copy's old image in the record's place.
#include "table_file.h"

#include "database.h"
#include "error.h"
#include "file_writes.h"
#include "journal.h"
#include "layout.h"
#include "tag_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace dbase {

namespace {

using namespace layout;

// The kept copy after the counted records, laid out as deleted records, so that a reader that reads
// to the file's end and skips deleted records (pgdbf, dbfread) shows none of it: pieces of the
// record's length, each '*' and the next bytes of its content (the last one padded with zeros), and
// the end mark after them. The content: the magic, the record number, the record length, the hash
// of the new image, the old image, and the hash of all that. Earlier builds wrote the content
// straight after the end mark; such a copy a cut left is still read.
constexpr char kKeptMagic[8] = {'K', 'v', 'R', 'e', 'c', 'O', 'l', 'd'};
constexpr std::size_t kKeptFront = sizeof kKeptMagic + 4 + 4 + 8; // before the old image

std::size_t contentSize(std::uint32_t recLen) {
    return kKeptFront + recLen + 8;
}
std::size_t keptPieces(std::uint32_t recLen) {
    return (contentSize(recLen) + recLen - 2) / (recLen - 1);
}
std::size_t keptSize(std::uint32_t recLen) {
    return keptPieces(recLen) * recLen + 1;
}
std::size_t earlierKeptSize(std::uint32_t recLen) {
    return 1 + contentSize(recLen);
}

std::string keptCopy(std::uint32_t recNo, std::uint32_t recLen, std::uint64_t newHash, std::string_view old) {
    std::string content(contentSize(recLen), '\0');
    std::memcpy(content.data(), kKeptMagic, sizeof kKeptMagic);
    putLe32(content.data() + sizeof kKeptMagic, recNo);
    putLe32(content.data() + sizeof kKeptMagic + 4, recLen);
    putLe64(content.data() + sizeof kKeptMagic + 8, newHash);
    std::memcpy(content.data() + kKeptFront, old.data(), recLen);
    putLe64(content.data() + kKeptFront + recLen,
            tag_file::hashBytes(std::string_view(content).substr(0, kKeptFront + recLen)));
    content.resize(keptPieces(recLen) * (recLen - 1), '\0');
    std::string out;
    out.reserve(keptSize(recLen));
    for (std::size_t at = 0; at < content.size(); at += recLen - 1) {
        out += '*';
        out.append(content, at, recLen - 1);
    }
    out += static_cast<char>(EndOfFile);
    return out;
}

struct KeptImage {
    std::uint32_t recNo = 0;
    std::uint64_t newHash = 0;
    std::string old;
};

bool readExactly(int fd, char* dst, std::size_t len, std::uint64_t offset) {
    while (len > 0) {
        const ssize_t n = pread(fd, dst, len, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        dst += n;
        len -= static_cast<std::size_t>(n);
        offset += static_cast<std::uint64_t>(n);
    }
    return true;
}

void syncFile(int fd, const std::filesystem::path& path) {
    if (file_writes::sync(fd) != 0) raise(ErrorCode::WriteErr, path.string() + ": " + std::strerror(errno));
}

// The kept copy at `at` when it is there whole and ends the file, for a record of the `count`.
std::optional<KeptImage> readKept(int fd, std::uint64_t at, std::uint64_t size, std::uint32_t recLen,
                                  std::uint32_t count) {
    std::string content;
    if (size == at + keptSize(recLen)) {
        std::string bytes(keptSize(recLen), '\0');
        if (!readExactly(fd, bytes.data(), bytes.size(), at) || bytes.back() != static_cast<char>(EndOfFile))
            return std::nullopt;
        for (std::size_t piece = 0; piece + 1 < bytes.size(); piece += recLen) {
            if (bytes[piece] != '*') return std::nullopt;
            content.append(bytes, piece + 1, recLen - 1);
        }
    } else if (size == at + earlierKeptSize(recLen)) {
        content.assign(earlierKeptSize(recLen), '\0');
        if (!readExactly(fd, content.data(), content.size(), at) ||
            content[0] != static_cast<char>(EndOfFile))
            return std::nullopt;
        content.erase(0, 1);
    } else {
        return std::nullopt;
    }
    const auto* p = reinterpret_cast<const unsigned char*>(content.data());
    if (std::memcmp(p, kKeptMagic, sizeof kKeptMagic) != 0 ||
        le64(p + kKeptFront + recLen) !=
            tag_file::hashBytes(std::string_view(content).substr(0, kKeptFront + recLen)))
        return std::nullopt;
    KeptImage k;
    k.recNo = le32(p + sizeof kKeptMagic);
    if (le32(p + sizeof kKeptMagic + 4) != recLen || k.recNo < 1 || k.recNo > count) return std::nullopt;
    k.newHash = le64(p + sizeof kKeptMagic + 8);
    k.old.assign(content, kKeptFront, recLen);
    return k;
}

// A kept copy, or what reached the disk of its first piece, starts at `at`: '*' and then each byte
// of the magic as written, or zero (not arrived, or cut off with the copy before), or past the
// file's end. A deleted record of another program's has its fields there.
bool keptStarts(int fd, std::uint64_t at, std::uint64_t size) {
    char b[1 + sizeof kKeptMagic] = {};
    const std::size_t n =
        at < size ? static_cast<std::size_t>(std::min<std::uint64_t>(sizeof b, size - at)) : 0;
    if (n == 0 || !readExactly(fd, b, n, at) || b[0] != '*') return false;
    for (std::size_t i = 1; i < n; ++i)
        if (b[i] != kKeptMagic[i - 1] && b[i] != 0) return false;
    return true;
}

// What lies past the records header `h` counts, in a file of `size` bytes; with `settle`, also what
// finishing it keeps (an append's record when it hashes to the mark's hash, unless `undo`, and the
// kept copy after the counted records).
struct OnDisk {
    TableFile::Leftover left;
    std::uint32_t count = 0; // with settle: the records counted once the save is finished
    std::optional<KeptImage> kept;
};

OnDisk examine(int fd, const unsigned char* h, std::uint64_t size, bool settle, bool undo) {
    using Kind = TableFile::Leftover::Kind;
    OnDisk d;
    const bool marked = writeMarked(h);
    if (!marked && h[UnfinishedFlagAt] != 0) { // a unit of work's, settled by its journal
        d.left.kind = Kind::Unit;
        return d;
    }
    const std::uint32_t headerLen = le16(h + HeaderLengthAt), recLen = le16(h + RecordLengthAt);
    d.count = le32(h + RecordCountAt);
    const std::uint64_t need = std::uint64_t(headerLen) + std::uint64_t(d.count) * recLen;
    if (recLen < 2 || need > size) return d; // a file cut short: no save of ours leaves that
    const std::uint64_t past = size - need;
    // The end mark, or a kept copy's first byte where a stop left it (the next append writes over
    // it): nothing to finish, and no read at every write lock.
    if (!marked && past <= 1) return d;
    auto byteAt = [fd](std::uint64_t offset) {
        unsigned char b = 0;
        return pread(fd, &b, 1, static_cast<off_t>(offset)) == 1 ? int(b) : -1;
    };
    const int first = past > 0 ? byteAt(need) : -1;
    // The end mark or a kept copy: what follows is never records.
    const bool endMark = first == EndOfFile || keptStarts(fd, need, size);
    bool saveLeft = past == 0 || endMark;
    if (!saveLeft && marked) {
        if (h[WriteMarkAt + 1] == InPlaceMark[1])
            saveLeft = first == 0 || past < recLen; // the kept copy's first sector not arrived
        else // an append's record, and after its end mark what a later save left
            saveLeft = past <= std::uint64_t(recLen) + 1 || byteAt(need + recLen) == EndOfFile ||
                       keptStarts(fd, need + recLen, size);
    }
    if (!saveLeft) {
        const bool lastIsEnd = byteAt(size - 1) == EndOfFile;
        d.left.uncounted = (past - (lastIsEnd ? 1 : 0)) / recLen;
        if (d.left.uncounted > 0) {
            d.left.kind = Kind::Damage;
            return d;
        }
        if (!marked) return d; // less than a record no save of ours wrote: left alone
    }
    d.left.kind = Kind::Save;
    if (!settle) return d;
    if (h[WriteMarkAt + 1] == AppendMark[1] && !undo && past >= recLen) {
        std::string rec(recLen, '\0');
        if (readExactly(fd, rec.data(), recLen, need) && tag_file::hashBytes(rec) == le64(h + SavedHashAt))
            ++d.count;
    }
    d.kept = readKept(fd, std::uint64_t(headerLen) + std::uint64_t(d.count) * recLen, size, recLen, d.count);
    return d;
}

} // namespace

TableFile::Leftover TableFile::leftOnDisk(const unsigned char* h) const {
    struct stat st {};
    if (fstat(fd_, &st) != 0) raise(ErrorCode::ReadErr, path_.string() + ": " + std::strerror(errno));
    return leftOnDisk(h, static_cast<std::uint64_t>(st.st_size));
}

TableFile::Leftover TableFile::leftOnDisk(const unsigned char* h, std::uint64_t size) const {
    if (memoryOnly_ || fd_ < 0) return {};
    return examine(fd_, h, size, false, false).left;
}

void TableFile::syncData(bool memo) {
    if (memoryOnly_ || !db_ || !db_->syncWrites() || db_->inWork()) return;
    syncFile(memo ? memoFd_ : fd_, memo ? memoPath_ : path_);
    if (save_hooks::afterStep) save_hooks::afterStep();
}

void TableFile::saveRecord(std::uint32_t recNo, std::string_view image, std::size_t from, std::size_t len) {
    if (memoryOnly_) return;
    const bool append = recNo > count_;
    const std::uint64_t at = std::uint64_t(headerLen_) + std::uint64_t(recNo - 1) * recLen_;
    const std::uint64_t end = std::uint64_t(headerLen_) + std::uint64_t(count_) * recLen_;
    std::string bytes(image.substr(from, len));
    if (append) bytes += static_cast<char>(EndOfFile);
    if (db_ && db_->inWork()) { // the unit's journal keeps its writes whole
        writeAt(false, at + from, bytes);
        writeHeader(append ? count_ + 1 : count_, !append);
        return;
    }
    refuseWrite(false);
    const std::uint64_t newHash = tag_file::hashBytes(image);
    try {
        // 1. The kept copy and the mark, synced.
        if (!append) {
            std::string old(recLen_, '\0');
            if (!readExactly(fd_, old.data(), recLen_, at))
                raise(ErrorCode::ReadErr,
                      path_.string() + ": record " + std::to_string(recNo) + " unreadable");
            writeAt(false, end, keptCopy(recNo, recLen_, newHash, old));
        }
        // Bytes 4 to 27: the count, the header and record lengths as they are, the mark, the
        // unfinished-unit flag (clear: the write lock settled it), the byte after it, the change
        // counter as it is, and the new record's hash.
        char mark[SavedHashAt + 8 - RecordCountAt];
        std::memcpy(mark, header_.data() + RecordCountAt, sizeof mark);
        putLe32(mark, count_);
        const unsigned char* kind = append ? AppendMark : InPlaceMark;
        mark[WriteMarkAt - RecordCountAt] = static_cast<char>(kind[0]);
        mark[WriteMarkAt + 1 - RecordCountAt] = static_cast<char>(kind[1]);
        mark[UnfinishedFlagAt - RecordCountAt] = 0;
        putLe32(mark + (ChangeCounterAt - RecordCountAt), changes_);
        putLe64(mark + (SavedHashAt - RecordCountAt), newHash);
        writeAt(false, RecordCountAt, std::string_view(mark, sizeof mark));
        syncData(false);
        // 2. The record, synced: the save is durable.
        writeAt(false, at + from, bytes);
        syncData(false);
        // 3. The header that clears the mark, not synced.
        writeHeader(append ? count_ + 1 : count_, !append);
    } catch (...) {
        undoSave(); // the kept copy, the mark or the record as far as they got
        throw;
    }
    if (!append) dropKeptImage();
}

void TableFile::dropKeptImage() noexcept {
    // The copy cut off after its first byte, then the end mark over that byte: a reader to the
    // file's end meets a whole piece of the copy at no point (both else at the next write lock).
    const std::uint64_t end = std::uint64_t(headerLen_) + std::uint64_t(count_) * recLen_;
    (void)file_writes::truncate(fd_, static_cast<off_t>(end + 1));
    if (save_hooks::afterStep) save_hooks::afterStep();
    const char endMark = static_cast<char>(EndOfFile);
    (void)file_writes::write(fd_, &endMark, 1, static_cast<off_t>(end));
    if (save_hooks::afterStep) save_hooks::afterStep();
}

void TableFile::finishInterruptedSave(bool raiseCounter, Finish how) {
    unsigned char h[HeaderSize];
    if (pread(fd_, h, HeaderSize, 0) != static_cast<ssize_t>(HeaderSize)) return;
    const bool marked = writeMarked(h);
    const std::string name = path_.string();
    struct stat st {};
    if (fstat(fd_, &st) != 0) raise(ErrorCode::ReadErr, name + ": " + std::strerror(errno));
    const std::uint64_t size = static_cast<std::uint64_t>(st.st_size);
    const OnDisk d = examine(fd_, h, size, true, how == Finish::Undo);
    if (d.left.kind == Leftover::Kind::Damage && marked)
        raise(ErrorCode::HeaderCorrupt,
              name + ": the file holds more records past its count than a save leaves");
    if (d.left.kind != Leftover::Kind::Save) return;
    if (le16(h + HeaderLengthAt) == headerLen_ && le16(h + RecordLengthAt) == recLen_) {
        if (d.kept) {
            // A change in place: its record stays when it reached the disk whole, else the old one
            // goes back (and reaches the disk before the kept copy is cut off).
            const std::uint64_t at = std::uint64_t(headerLen_) + std::uint64_t(d.kept->recNo - 1) * recLen_;
            std::string rec(recLen_, '\0');
            if (how == Finish::Undo || !readExactly(fd_, rec.data(), recLen_, at) ||
                tag_file::hashBytes(rec) != d.kept->newHash) {
                file_writes::writeAll(fd_, d.kept->old.data(), recLen_, at, path_);
                syncFile(fd_, path_);
            }
        }
        // (A change in place whose kept copy is not whole stopped before its record was written.)
        const std::uint64_t keep = std::uint64_t(headerLen_) + std::uint64_t(d.count) * recLen_ + 1;
        const char endMark = static_cast<char>(EndOfFile);
        file_writes::writeAll(fd_, &endMark, 1, keep - 1, path_);
        if (size > keep && file_writes::truncate(fd_, static_cast<off_t>(keep)) != 0)
            raise(ErrorCode::WriteErr, name + ": " + std::strerror(errno));
        syncFile(fd_, path_);
    }
    if (!marked) return;
    putLe32(reinterpret_cast<char*>(h + RecordCountAt), d.count);
    if (raiseCounter) putLe32(reinterpret_cast<char*>(h + ChangeCounterAt), le32(h + ChangeCounterAt) + 1);
    h[WriteMarkAt] = 0;
    h[WriteMarkAt + 1] = 0;
    std::memset(h + SavedHashAt, 0, 8);
    // The count, the mark, the counter and the hash in one write: bytes 4 to 27.
    file_writes::writeAll(fd_, reinterpret_cast<const char*>(h + RecordCountAt),
                          SavedHashAt + 8 - RecordCountAt, RecordCountAt, path_);
    syncFile(fd_, path_);
}

bool TableFile::mayNotWrite() const {
    return readOnlyFile_ || (db_ && db_->readOnly());
}

void TableFile::makeReaderView(std::string& header, std::uint64_t& fileSize) {
    readerView_.reset();
    if (memoryOnly_ || !mayNotWrite() || header.size() < HeaderSize) return;
    auto* h = reinterpret_cast<unsigned char*>(header.data());
    const bool flagged = h[UnfinishedFlagAt] != 0, marked = writeMarked(h);
    // The journals first: a writer's open replays them before it finishes a single save.
    const std::filesystem::path folder = path_.parent_path().empty() ? "." : path_.parent_path();
    std::vector<Journal::PendingWrite> writes =
        Journal::pendingWrites(folder, path_.filename().string(), flagged);
    if (writes.empty() && !flagged && !marked) return;
    auto view = std::make_unique<ReaderView>();
    std::memcpy(view->disk, h, HeaderSize);
    view->dataSize = fileSize;
    if (!writes.empty()) {
        for (Journal::PendingWrite& w : writes) {
            const std::uint64_t end = w.offset + w.bytes.size();
            if (w.memo) {
                view->memoEnd = std::max(view->memoEnd, end);
                view->memo.push_back({w.offset, std::move(w.bytes)});
            } else {
                view->dataSize = std::max(view->dataSize, end);
                view->data.push_back({w.offset, std::move(w.bytes)});
            }
        }
        for (const ReaderView::Extent& e : view->data)
            if (e.offset < header.size())
                header.replace(e.offset, std::min(e.bytes.size(), header.size() - e.offset), e.bytes, 0,
                               std::min(e.bytes.size(), header.size() - e.offset));
        h[UnfinishedFlagAt] = 0;
        if (writeMarked(h))
            throw SaveCutError(SaveCutError::Why::Reader, path_.filename().string(), {}, {},
                               path_.string() + ": a save was cut; opening the folder with write access "
                                                "finishes it; nothing read");
    } else if (marked) {
        const OnDisk d = examine(fd_, h, fileSize, true, false);
        if (d.left.kind != Leftover::Kind::Save) return; // damage, reported as such
        const std::uint32_t headerLen = le16(h + HeaderLengthAt), recLen = le16(h + RecordLengthAt);
        if (d.kept) {
            // The record stays when it reached the disk whole, else its old image is shown.
            const std::uint64_t at = std::uint64_t(headerLen) + std::uint64_t(d.kept->recNo - 1) * recLen;
            std::string rec(recLen, '\0');
            if (!readExactly(fd_, rec.data(), recLen, at) || tag_file::hashBytes(rec) != d.kept->newHash)
                view->data.push_back({at, d.kept->old});
        }
        putLe32(reinterpret_cast<char*>(h + RecordCountAt), d.count);
        h[WriteMarkAt] = h[WriteMarkAt + 1] = 0;
        std::memset(h + SavedHashAt, 0, 8);
    } else {
        h[UnfinishedFlagAt] = 0; // the unit was applied whole: only its flag is left
    }
    fileSize = view->dataSize;
    readerView_ = std::move(view);
}

std::size_t TableFile::readView(bool memo, char* dst, std::size_t len, std::uint64_t offset) const {
    const int fd = memo ? memoFd_ : fd_;
    std::size_t got = 0;
    while (got < len) {
        const ssize_t n = pread(fd, dst + got, len - got, static_cast<off_t>(offset + got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0)
            raise(ErrorCode::ReadErr, (memo ? memoPath_ : path_).string() + ": " + std::strerror(errno));
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    if (!readerView_) return got;
    const std::uint64_t size = std::max(offset + got, memo ? readerView_->memoEnd : readerView_->dataSize);
    const std::size_t have = static_cast<std::size_t>(std::min<std::uint64_t>(len, size - offset));
    std::memset(dst + got, 0, have - got);
    for (const ReaderView::Extent& e : memo ? readerView_->memo : readerView_->data) {
        const std::uint64_t from = std::max(offset, e.offset);
        const std::uint64_t to = std::min<std::uint64_t>(offset + have, e.offset + e.bytes.size());
        if (from < to)
            std::memcpy(dst + (from - offset), e.bytes.data() + (from - e.offset),
                        static_cast<std::size_t>(to - from));
    }
    return have;
}

void TableFile::reloadView() {
    load();
    mapHeader();
    tellCursors(true);
}

void TableFile::undoSave() noexcept {
    try {
        finishInterruptedSave(false, Finish::Undo);
    } catch (...) {
        // Left to the next write lock, which finishes it.
    }
}

} // namespace dbase
