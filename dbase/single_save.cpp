// A single save outside a unit of work, made safe against a crash and a power cut.
//
// Order of the writes (the syncs are made when the database syncs its writes):
//   1. For a change in place (edit, memo edit, delete, undelete): the record's old image is written
//      after the end mark, with the record's number and the hash of the new image (the kept image).
//      Then the header gets the save mark ('K' 'a' for an append, 'K' 'e' for a change in place)
//      and, in bytes 20-27, the hash of the new record. Sync: the mark and the kept image are on the
//      disk before the record is touched.
//   2. The record (an append: the record and a new end mark). Sync: the save is now durable.
//   3. The header with the new count or change counter, the mark cleared; the kept image is cut off.
//      Not synced: a power cut that loses either is made good by recovery, which keeps a record that
//      reached the disk whole.
// One sync more than an unmarked change in place would need; an append syncs twice, as before.
//
// Recovery, under the exclusive write lock, of a mark (or a kept image) left behind:
//   - a kept image: the record is kept when it hashes to the new image, else the old image goes back;
//   - an append: the record past the count is counted when it hashes to the new image, else cut off;
//   - a 'K' 'e' mark without a whole kept image: the save stopped before its record was touched.
// Then the file is cut to the counted records and the end mark (synced), and last the header is
// cleared (synced), so a cut during recovery leaves what the next recovery finishes the same way.
// Bytes after the end mark are never records: what a save left there is cut at the next write lock.
#include "table_file.h"

#include "database.h"
#include "error.h"
#include "file_writes.h"
#include "layout.h"
#include "tag_file.h"

#include <cerrno>
#include <cstring>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace dbase {

namespace {

using namespace layout;

// The kept image after the end mark: 0x1A, the magic, the record number, the record length, the
// hash of the new image, the old image, and the hash of everything from the magic on.
constexpr char kKeptMagic[8] = {'K', 'v', 'R', 'e', 'c', 'O', 'l', 'd'};
constexpr std::size_t kKeptHead = 1 + sizeof kKeptMagic + 4 + 4 + 8;

std::size_t keptSize(std::uint32_t recLen) {
    return kKeptHead + recLen + 8;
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

// The kept image at `need` when it is there whole, for a record the header counts.
std::optional<KeptImage> readKept(int fd, std::uint64_t need, std::uint64_t size, std::uint32_t recLen,
                                  std::uint32_t count) {
    if (size != need + keptSize(recLen)) return std::nullopt;
    std::string bytes(keptSize(recLen), '\0');
    if (!readExactly(fd, bytes.data(), bytes.size(), need)) return std::nullopt;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    if (p[0] != EndOfFile || std::memcmp(p + 1, kKeptMagic, sizeof kKeptMagic) != 0) return std::nullopt;
    const std::string_view hashed = std::string_view(bytes).substr(1, bytes.size() - 1 - 8);
    if (le64(p + bytes.size() - 8) != tag_file::hashBytes(hashed)) return std::nullopt;
    KeptImage k;
    k.recNo = le32(p + 1 + sizeof kKeptMagic);
    if (le32(p + 1 + sizeof kKeptMagic + 4) != recLen || k.recNo < 1 || k.recNo > count) return std::nullopt;
    k.newHash = le64(p + 1 + sizeof kKeptMagic + 8);
    k.old.assign(bytes, kKeptHead, recLen);
    return k;
}

} // namespace

bool TableFile::markSave(std::uint32_t recNo, std::string_view image) {
    if (memoryOnly_ || (db_ && db_->inWork())) return false;
    refuseWrite(false);
    const bool inPlace = recNo <= count_;
    const std::uint64_t newHash = tag_file::hashBytes(image);
    try {
        if (inPlace) {
            std::string kept(keptSize(recLen_), '\0');
            kept[0] = static_cast<char>(EndOfFile);
            std::memcpy(kept.data() + 1, kKeptMagic, sizeof kKeptMagic);
            putLe32(kept.data() + 1 + sizeof kKeptMagic, recNo);
            putLe32(kept.data() + 1 + sizeof kKeptMagic + 4, recLen_);
            putLe64(kept.data() + 1 + sizeof kKeptMagic + 8, newHash);
            if (!readExactly(fd_, kept.data() + kKeptHead, recLen_,
                             std::uint64_t(headerLen_) + std::uint64_t(recNo - 1) * recLen_))
                raise(ErrorCode::ReadErr,
                      path_.string() + ": record " + std::to_string(recNo) + " unreadable");
            putLe64(kept.data() + kKeptHead + recLen_,
                    tag_file::hashBytes(std::string_view(kept).substr(1, kKeptHead + recLen_ - 1)));
            writeAt(false, std::uint64_t(headerLen_) + std::uint64_t(count_) * recLen_, kept, false);
        }
        // Bytes 12 to 27: the mark, the unfinished-unit flag (clear: the write lock settled it), the
        // byte after it, the change counter as it is, and the new record's hash.
        char mark[SavedHashAt + 8 - WriteMarkAt];
        const unsigned char* kind = inPlace ? InPlaceMark : AppendMark;
        mark[0] = static_cast<char>(kind[0]);
        mark[1] = static_cast<char>(kind[1]);
        mark[UnfinishedFlagAt - WriteMarkAt] = 0;
        mark[UnfinishedFlagAt + 1 - WriteMarkAt] =
            header_.size() > HeaderSize ? header_[UnfinishedFlagAt + 1] : 0;
        putLe32(mark + (ChangeCounterAt - WriteMarkAt), changes_);
        putLe64(mark + (SavedHashAt - WriteMarkAt), newHash);
        writeAt(false, WriteMarkAt, std::string_view(mark, sizeof mark), true);
    } catch (...) {
        undoSave(); // the kept image or the mark as far as they got
        throw;
    }
    return true;
}

void TableFile::dropKeptImage() noexcept {
    const std::uint64_t end = std::uint64_t(headerLen_) + std::uint64_t(count_) * recLen_ + 1;
    (void)file_writes::truncate(fd_, static_cast<off_t>(end)); // else cut at the next write lock
    if (save_hooks::afterStep) save_hooks::afterStep();
}

void TableFile::finishInterruptedSave(bool raiseCounter, Finish how) {
    unsigned char h[HeaderSize];
    if (pread(fd_, h, HeaderSize, 0) != static_cast<ssize_t>(HeaderSize)) return;
    const bool marked = writeMarked(h);
    if (!marked && h[UnfinishedFlagAt] != 0) return; // a unit of work's, settled by its journal
    const std::string name = path_.string();
    struct stat st {};
    if (fstat(fd_, &st) != 0) raise(ErrorCode::ReadErr, name + ": " + std::strerror(errno));
    const std::uint64_t size = static_cast<std::uint64_t>(st.st_size);
    std::uint32_t count = le32(h + RecordCountAt);
    if (le16(h + HeaderLengthAt) == headerLen_ && le16(h + RecordLengthAt) == recLen_) {
        const std::uint64_t need = std::uint64_t(headerLen_) + std::uint64_t(count) * recLen_;
        unsigned char first = EndOfFile;
        const bool afterEnd =
            size <= need || (pread(fd_, &first, 1, static_cast<off_t>(need)) == 1 && first == EndOfFile);
        if (!marked && (!afterEnd || size <= need + 1)) return; // nothing left, or records: damage
        auto hashAt = [&](std::uint64_t offset) {
            std::string rec(recLen_, '\0');
            return readExactly(fd_, rec.data(), recLen_, offset) ? tag_file::hashBytes(rec) : 0;
        };
        std::uint64_t keep = need + 1; // the file's size afterwards
        if (const auto kept = readKept(fd_, need, size, recLen_, count)) {
            // A change in place: its record stays when it reached the disk whole, else the old one
            // goes back (and reaches the disk before the kept image is cut off).
            const std::uint64_t at = std::uint64_t(headerLen_) + std::uint64_t(kept->recNo - 1) * recLen_;
            if (how == Finish::Undo || hashAt(at) != kept->newHash) {
                file_writes::writeAll(fd_, kept->old.data(), recLen_, at, path_);
                syncFile(fd_, path_);
            }
        } else if (marked && h[WriteMarkAt + 1] != InPlaceMark[1]) {
            // An append (or an earlier build's save): at most its one record past the count.
            if (size > need + recLen_ + 1 && !afterEnd)
                raise(ErrorCode::HeaderCorrupt,
                      name + ": the file holds more records past its count than a save leaves");
            if (how == Finish::Recover && h[WriteMarkAt + 1] == AppendMark[1] && size >= need + recLen_ &&
                hashAt(need) == le64(h + SavedHashAt)) {
                ++count;
                keep = need + recLen_ + 1;
            }
        }
        // (A change in place whose kept image is not whole stopped before its record was written.)
        const char end = static_cast<char>(EndOfFile);
        file_writes::writeAll(fd_, &end, 1, keep - 1, path_);
        if (size > keep && file_writes::truncate(fd_, static_cast<off_t>(keep)) != 0)
            raise(ErrorCode::WriteErr, name + ": " + std::strerror(errno));
        syncFile(fd_, path_);
    }
    if (!marked) return;
    putLe32(reinterpret_cast<char*>(h + RecordCountAt), count);
    if (raiseCounter) putLe32(reinterpret_cast<char*>(h + ChangeCounterAt), le32(h + ChangeCounterAt) + 1);
    h[WriteMarkAt] = 0;
    h[WriteMarkAt + 1] = 0;
    std::memset(h + SavedHashAt, 0, 8);
    // The count, the mark, the counter and the hash in one write: bytes 4 to 27.
    file_writes::writeAll(fd_, reinterpret_cast<const char*>(h + RecordCountAt),
                          SavedHashAt + 8 - RecordCountAt, RecordCountAt, path_);
    syncFile(fd_, path_);
}

void TableFile::undoSave() noexcept {
    try {
        finishInterruptedSave(false, Finish::Undo);
    } catch (...) {
        // Left to the next write lock, which finishes it.
    }
}

} // namespace dbase
