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
// before it durable, and a unit of work syncs its tables before it ends):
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
// Units of work on the same tables (journal.cpp):
//   - A unit's first write to a table takes the write lock, which finishes (synced) any save a stop
//     left. So when a unit starts, a single save before it is whole on the disk but for its step 3
//     (the header clearing the mark, the kept copy's cut), which the unit's journal sync does not
//     make durable: a cut in the unit may leave that save's mark and kept copy beside the unit's
//     synced journal and any part of its writes to the table. Where the unit's header reached the
//     disk (the flag set, the mark cleared) and its journal is gone, the kept copy lies past the end
//     mark under no mark: the writer that settles the flag cuts it off in the same write lock
//     (TableFile::syncWithDisk), so no reader to the file's end meets it as a further record.
//   - Across processes: no copy writes a table over which another copy's whole journal waits. The
//     unit flags its tables (header byte 14) before its journal exists, and every write, a single
//     save's too, takes the write lock, which reads the header: a copy that meets the flag finishes
//     the journal of a copy that died (or refuses the write by name) before it writes. A flag without
//     a journal is cleared by the next writer.
//   - The unit's journal (file and folder synced) is on the disk before any of its writes to a
//     table, and the header it writes (always, with every record) carries no mark. The first writable
//     open replays a whole journal before it looks at a table, so the header the replay writes
//     clears the earlier save's mark; a journal on the disk is later than every mark and kept copy
//     on its tables, since a save after a unit starts only once the unit's journal is removed (its
//     folder synced).
//   - Hence the old image in a kept copy goes back only under a mark on the disk; without one the
//     copy is cut off: the mark was cleared after the record was synced (by the save's step 3, by
//     recovery, or by a later unit's header, replayed or not), or never reached the disk, and then
//     neither did the record.
//   - A single save after a unit: the unit synced its tables and removed its journal (folder
//     synced) before it ended; only the clearing of its unfinished flag is not synced, and the
//     save's mark, written as bytes 4 to 27 with the flag clear, makes that durable at its first
//     sync. A flag without a journal is cleared by the next writer.
// So a unit after a single save, or a single save after a unit, cut anywhere, leaves each record
// as the earlier or the later of them made it.
//
// Recovery, under the exclusive write lock, of a mark or a kept copy left behind
// (finishInterruptedSave):
//   - an append's record past the count is counted when it hashes to the mark's hash, else cut off;
//   - then, under a mark, a whole kept copy after the counted records: the record is kept when it
//     hashes to the new image, else the old image goes back (synced);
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
#include "table_file_parts.h"

#include "database.h"
#include "error.h"
#include "file_lock.h"
#include "file_reads.h"
#include "file_writes.h"
#include "kept_copy.h"
#include "layout.h"
#include "tag_file.h"

#include <cerrno>
#include <cstring>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace dbase {

using namespace file_parts;
using namespace layout;

namespace file_parts {

OnDisk examine(int fd, const unsigned char* h, std::uint64_t size, const Schema& schema, Examine what) {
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
        char b = 0;
        return readOrRefuse(fd, &b, 1, offset) ? int(static_cast<unsigned char>(b)) : -1;
    };
    const int first = past > 0 ? byteAt(need) : -1;
    // The end mark or a kept copy: what follows is never records.
    const bool endMark = first == EndOfFile || kept_copy::startsAt(fd, need, size, schema, recLen);
    bool saveLeft = past == 0 || endMark;
    if (!saveLeft && marked) {
        if (h[WriteMarkAt + 1] == InPlaceMark[1])
            saveLeft = first == 0 || past < recLen; // the kept copy's first sector not arrived
        else // an append's record, and after its end mark what a later save left
            saveLeft = past <= std::uint64_t(recLen) + 1 || byteAt(need + recLen) == EndOfFile ||
                       kept_copy::startsAt(fd, need + recLen, size, schema, recLen);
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
    if (what == Examine::KindOnly) return d;
    if (h[WriteMarkAt + 1] == AppendMark[1] && what != Examine::Undo && past >= recLen) {
        std::string rec(recLen, '\0');
        if (readOrRefuse(fd, rec.data(), recLen, need) && tag_file::hashBytes(rec) == le64(h + SavedHashAt))
            ++d.count;
    }
    // Without a mark a kept copy's old image never goes back: the mark was cleared after the record
    // was synced (by the save's own header, by recovery, or by a later unit's header), or it never
    // reached the disk and neither did the record. The copy is only cut off.
    if (marked)
        d.kept = kept_copy::read(fd, std::uint64_t(headerLen) + std::uint64_t(d.count) * recLen, size, schema,
                                 recLen, d.count);
    return d;
}

} // namespace file_parts

TableFile::Leftover TableFile::leftOnDisk(const unsigned char* h) const {
    struct stat st {};
    if (file_reads::status(fd_, &st) != 0)
        raise(ErrorCode::ReadErr, path_.string() + ": " + std::strerror(errno));
    return leftOnDisk(h, static_cast<std::uint64_t>(st.st_size));
}

TableFile::Leftover TableFile::leftOnDisk(const unsigned char* h, std::uint64_t size) const {
    if (memoryOnly_ || fd_ < 0) return {};
    return examine(fd_, h, size, schema_, Examine::KindOnly).left;
}

void TableFile::syncDataFile() {
    syncWritten(fd_, path_);
}

void TableFile::syncMemoFile() {
    syncWritten(memoFd_, memoPath_);
}

void TableFile::syncWritten(int fd, const std::filesystem::path& path) {
    if (memoryOnly_ || !db_ || !db_->syncWrites() || db_->inWork()) return;
    file_writes::syncAll(fd, path);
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
        writeAt(FilePart::Data, at + from, bytes);
        writeHeader(append ? count_ + 1 : count_, append ? Change::Append : Change::InPlace);
        return;
    }
    refuseWrite(FilePart::Data);
    const std::uint64_t newHash = tag_file::hashBytes(image);
    bool recordTried = false; // from its write on, the record may be on the disk whole
    try {
        // 1. The kept copy and the mark, synced.
        if (!append) {
            std::string old(recLen_, '\0');
            if (!readExactly(fd_, old.data(), recLen_, at)) {
                const int err = errno;
                raise(ErrorCode::ReadErr, path_.string() + ": record " + std::to_string(recNo) + ": " +
                                              (err ? std::strerror(err) : "the file ends before it"));
            }
            writeAt(FilePart::Data, end, kept_copy::make(schema_, recLen_, recNo, newHash, old));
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
        writeAt(FilePart::Data, RecordCountAt, std::string_view(mark, sizeof mark));
        syncDataFile();
        // 2. The record, synced: the save is durable.
        recordTried = true;
        writeAt(FilePart::Data, at + from, bytes);
        syncDataFile();
        // 3. The header that clears the mark, not synced.
        writeHeader(append ? count_ + 1 : count_, append ? Change::Append : Change::InPlace);
    } catch (...) {
        // The kept copy, the mark or the record as far as they got. Where the disk refuses that
        // too and the record may have reached it, the recovery of the next open (or of another
        // copy's write) keeps a record that hashes to the new image: the refusal says so.
        if (!undoSave() && recordTried) raiseLeftToNextOpen();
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

void TableFile::finishInterruptedSave(Counter counter, Finish how) {
    unsigned char h[HeaderSize];
    const std::string name = path_.string();
    if (!readExactly(fd_, reinterpret_cast<char*>(h), HeaderSize, 0)) {
        if (errno) raise(ErrorCode::ReadErr, name + ": " + std::strerror(errno));
        return; // no header: nothing a save left
    }
    const bool marked = writeMarked(h);
    struct stat st {};
    if (file_reads::status(fd_, &st) != 0) raise(ErrorCode::ReadErr, name + ": " + std::strerror(errno));
    const std::uint64_t size = static_cast<std::uint64_t>(st.st_size);
    const OnDisk d = examine(fd_, h, size, schema_, how == Finish::Undo ? Examine::Undo : Examine::Recover);
    if (d.left.kind == Leftover::Kind::Damage && marked)
        raise(ErrorCode::HeaderCorrupt,
              name + ": the file holds more records past its count than a save leaves");
    if (d.left.kind != Leftover::Kind::Save) return;
    // Whether the save under the mark stands: an append's record counted, a change in place's
    // record the new image.
    bool completed = h[WriteMarkAt + 1] == AppendMark[1] && d.count > le32(h + RecordCountAt);
    if (le16(h + HeaderLengthAt) == headerLen_ && le16(h + RecordLengthAt) == recLen_) {
        if (d.kept) {
            // A change in place: its record stays when it reached the disk whole, else the old one
            // goes back (and reaches the disk before the kept copy is cut off).
            const std::uint64_t at = std::uint64_t(headerLen_) + std::uint64_t(d.kept->recNo - 1) * recLen_;
            std::string rec(recLen_, '\0');
            completed = how == Finish::Recover && readOrRefuse(fd_, rec.data(), recLen_, at) &&
                        tag_file::hashBytes(rec) == d.kept->newHash;
            if (!completed) {
                file_writes::writeAll(fd_, d.kept->old.data(), recLen_, at, path_);
                file_writes::syncAll(fd_, path_);
            }
        }
        // (A change in place whose kept copy is not whole stopped before its record was written.)
        const std::uint64_t keep = std::uint64_t(headerLen_) + std::uint64_t(d.count) * recLen_ + 1;
        const char endMark = static_cast<char>(EndOfFile);
        file_writes::writeAll(fd_, &endMark, 1, keep - 1, path_);
        if (size > keep && file_writes::truncate(fd_, static_cast<off_t>(keep)) != 0)
            raise(ErrorCode::WriteErr, name + ": " + std::strerror(errno));
        file_writes::syncAll(fd_, path_);
    }
    if (!marked) return;
    putLe32(reinterpret_cast<char*>(h + RecordCountAt), d.count);
    if (counter == Counter::Raise)
        putLe32(reinterpret_cast<char*>(h + ChangeCounterAt), le32(h + ChangeCounterAt) + 1);
    h[WriteMarkAt] = 0;
    h[WriteMarkAt + 1] = 0;
    std::memset(h + SavedHashAt, 0, 8);
    // The count, the mark, the counter and the hash in one write: bytes 4 to 27.
    file_writes::writeAll(fd_, reinterpret_cast<const char*>(h + RecordCountAt),
                          SavedHashAt + 8 - RecordCountAt, RecordCountAt, path_);
    file_writes::syncAll(fd_, path_);
    // A save another run left (refused with its undo owed, or cut), finished for good: told.
    if (how == Finish::Recover && db_) db_->noteFinishedChange(path_.filename().string(), completed);
}

bool TableFile::undoSave() noexcept {
    // Tried twice: a disk that refused one call takes the undo at once, and the refusal holds on
    // the disk before it is told.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            finishInterruptedSave(Counter::Keep, Finish::Undo);
            return true;
        } catch (...) {
            if (attempt == 0) continue;
            undoOwed_ = true;
            letGoOfView();
            stoppedBy_ = std::current_exception();
        }
    }
    return false;
}

void TableFile::runOwedUndo() noexcept {
    if (!undoOwed_ || memoryOnly_ || fd_ < 0 || writeDepth_ > 0) return;
    // Under the exclusive write lock, never waited for: a copy holding it finishes the save itself.
    if (!exclusive_ && !lockWithin(fd_, lock_byte::Write, LockKind::Exclusive, 0)) return;
    try {
        finishInterruptedSave(Counter::Keep, Finish::Undo);
        undoOwed_ = false;
    } catch (...) {
    }
    if (!exclusive_) (void)unlock(fd_, lock_byte::Write); // a lock left falls with the descriptor
}

} // namespace dbase
