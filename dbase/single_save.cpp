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
//     synced journal and any part of its writes to the table.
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
// to the file's end and skips deleted records (pgdbf) shows none of it: pieces of the record's
// length, each '*' and then the table's fields, and the end mark after them. The content (the magic,
// the record number, the record length, the hash of the new image, the old image, and the hash of
// all that) goes into the character fields as two hex digits a byte and into the number fields (N,
// F) as three decimal digits a byte, in field order, the last piece padded with zeros; every other
// field is blank (dates, logicals, memo pointers) or zero (binary fields). So a reader that parses
// every record to the end mark, deleted ones included (dbfread's load and .deleted), reads each
// piece as a deleted record of sound values. Where those fields hold less than a quarter of the
// record, each piece holds the content's next bytes straight after its '*', as earlier builds laid
// out every copy. Such a copy a cut left is still read, and so is the content an earlier build wrote
// straight after the end mark.
constexpr char kKeptMagic[8] = {'K', 'v', 'R', 'e', 'c', 'O', 'l', 'd'};
constexpr std::size_t kKeptFront = sizeof kKeptMagic + 4 + 4 + 8; // before the old image

std::size_t contentSize(std::uint32_t recLen) {
    return kKeptFront + recLen + 8;
}
std::size_t earlierKeptSize(std::uint32_t recLen) {
    return 1 + contentSize(recLen);
}

// Where a piece carries the content: spans of the piece, each with the bytes it holds.
struct PieceLayout {
    enum class Code { Raw, Hex, Decimal };
    struct Span {
        std::size_t at;    // in the piece
        std::size_t bytes; // of content
        Code code;
    };
    std::uint32_t recLen = 0;
    std::string blank; // a piece that carries nothing
    std::vector<Span> spans;
    std::size_t carried = 0; // content bytes a piece carries

    std::size_t pieces() const { return (contentSize(recLen) + carried - 1) / carried; }
    std::size_t size() const { return pieces() * recLen + 1; }
};

PieceLayout rawPieces(std::uint32_t recLen) {
    PieceLayout l;
    l.recLen = recLen;
    l.blank.assign(recLen, '\0');
    l.blank[0] = '*';
    l.spans.push_back({1, recLen - 1, PieceLayout::Code::Raw});
    l.carried = recLen - 1;
    return l;
}

PieceLayout piecesFor(const Schema& schema, std::uint32_t recLen) {
    PieceLayout l;
    l.recLen = recLen;
    l.blank.assign(recLen, ' ');
    l.blank[0] = '*';
    for (const FieldDef& f : schema.fields) {
        const std::size_t at = static_cast<std::size_t>(f.offset), len = static_cast<std::size_t>(f.length);
        if (at < 1 || at + len > recLen) return rawPieces(recLen);
        if (f.type == 'C' && len >= 2) {
            l.spans.push_back({at, len / 2, PieceLayout::Code::Hex});
        } else if ((f.type == 'N' || f.type == 'F') && len >= 3) {
            l.spans.push_back({at, len / 3, PieceLayout::Code::Decimal});
        } else if (!std::strchr("CNFDL", f.type) && !(f.isMemo() && len == 10)) {
            std::fill_n(l.blank.begin() + static_cast<std::ptrdiff_t>(at), len, '\0'); // binary
            continue;
        } else {
            continue;
        }
        l.carried += l.spans.back().bytes;
    }
    if (l.carried * 4 < recLen - 1u) return rawPieces(recLen);
    return l;
}

constexpr char kHexDigits[] = "0123456789abcdef";

void encode(char* out, const unsigned char* in, std::size_t n, PieceLayout::Code code) {
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned b = in[i];
        switch (code) {
        case PieceLayout::Code::Raw:
            out[i] = static_cast<char>(b);
            break;
        case PieceLayout::Code::Hex:
            out[2 * i] = kHexDigits[b >> 4];
            out[2 * i + 1] = kHexDigits[b & 15];
            break;
        case PieceLayout::Code::Decimal:
            out[3 * i] = static_cast<char>('0' + b / 100);
            out[3 * i + 1] = static_cast<char>('0' + b / 10 % 10);
            out[3 * i + 2] = static_cast<char>('0' + b % 10);
            break;
        }
    }
}

int digitOf(char c, int base) {
    const int d = c >= '0' && c <= '9' ? c - '0' : base == 16 && c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    return d < base ? d : -1;
}

// The bytes `in` carries, or false where it holds no digits of the code.
bool decode(std::string& out, const char* in, std::size_t n, PieceLayout::Code code) {
    for (std::size_t i = 0; i < n; ++i) {
        int b = 0;
        switch (code) {
        case PieceLayout::Code::Raw:
            b = static_cast<unsigned char>(in[i]);
            break;
        case PieceLayout::Code::Hex: {
            const int hi = digitOf(in[2 * i], 16), lo = digitOf(in[2 * i + 1], 16);
            if (hi < 0 || lo < 0) return false;
            b = hi * 16 + lo;
            break;
        }
        case PieceLayout::Code::Decimal: {
            const int d0 = digitOf(in[3 * i], 10), d1 = digitOf(in[3 * i + 1], 10),
                      d2 = digitOf(in[3 * i + 2], 10);
            if (d0 < 0 || d1 < 0 || d2 < 0) return false;
            b = d0 * 100 + d1 * 10 + d2;
            if (b > 255) return false;
            break;
        }
        }
        out += static_cast<char>(b);
    }
    return true;
}

// The pieces of `content`, without the end mark.
std::string piecesOf(const PieceLayout& l, std::string content) {
    content.resize(l.pieces() * l.carried, '\0');
    std::string out;
    out.reserve(l.size());
    const auto* in = reinterpret_cast<const unsigned char*>(content.data());
    for (std::size_t piece = 0; piece < l.pieces(); ++piece) {
        const std::size_t first = out.size();
        out += l.blank;
        for (const auto& span : l.spans) {
            encode(out.data() + first + span.at, in, span.bytes, span.code);
            in += span.bytes;
        }
    }
    return out;
}

std::string keptCopy(const PieceLayout& l, std::uint32_t recNo, std::uint64_t newHash, std::string_view old) {
    const std::uint32_t recLen = l.recLen;
    std::string content(contentSize(recLen), '\0');
    std::memcpy(content.data(), kKeptMagic, sizeof kKeptMagic);
    putLe32(content.data() + sizeof kKeptMagic, recNo);
    putLe32(content.data() + sizeof kKeptMagic + 4, recLen);
    putLe64(content.data() + sizeof kKeptMagic + 8, newHash);
    std::memcpy(content.data() + kKeptFront, old.data(), recLen);
    putLe64(content.data() + kKeptFront + recLen,
            tag_file::hashBytes(std::string_view(content).substr(0, kKeptFront + recLen)));
    std::string out = piecesOf(l, std::move(content));
    out += static_cast<char>(EndOfFile);
    return out;
}

// The layouts a kept copy of this table may have: this build's, and the one of earlier builds.
std::vector<PieceLayout> layoutsOf(const Schema& schema, std::uint32_t recLen) {
    std::vector<PieceLayout> all;
    if (static_cast<std::uint32_t>(schema.recordLength) == recLen) all.push_back(piecesFor(schema, recLen));
    if (all.empty() || all.front().spans.front().code != PieceLayout::Code::Raw)
        all.push_back(rawPieces(recLen));
    return all;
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
std::optional<KeptImage> readKept(int fd, std::uint64_t at, std::uint64_t size, const Schema& schema,
                                  std::uint32_t recLen, std::uint32_t count) {
    std::string content;
    bool found = false;
    for (const PieceLayout& l : layoutsOf(schema, recLen)) {
        if (size != at + l.size()) continue;
        std::string bytes(l.size(), '\0');
        if (!readExactly(fd, bytes.data(), bytes.size(), at) || bytes.back() != static_cast<char>(EndOfFile))
            return std::nullopt;
        bool whole = true;
        for (std::size_t piece = 0; whole && piece + 1 < bytes.size(); piece += recLen) {
            whole = bytes[piece] == '*';
            for (const auto& span : l.spans)
                whole = whole && decode(content, bytes.data() + piece + span.at, span.bytes, span.code);
        }
        if (!whole) return std::nullopt;
        found = true;
        break;
    }
    if (!found && size == at + earlierKeptSize(recLen)) {
        content.assign(earlierKeptSize(recLen), '\0');
        if (!readExactly(fd, content.data(), content.size(), at) ||
            content[0] != static_cast<char>(EndOfFile))
            return std::nullopt;
        content.erase(0, 1);
    } else if (!found) {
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

// A kept copy, or what reached the disk of its first piece, starts at `at`: '*' and then, in one of
// the layouts, each byte up to the magic's last as written, or zero (not arrived, or cut off with
// the copy before), or past the file's end. A deleted record of another program's has its fields
// there.
bool keptStarts(int fd, std::uint64_t at, std::uint64_t size, const Schema& schema, std::uint32_t recLen) {
    if (at >= size) return false;
    for (const PieceLayout& l : layoutsOf(schema, recLen)) {
        const std::string first = piecesOf(l, std::string(kKeptMagic, sizeof kKeptMagic)).substr(0, recLen);
        std::size_t end = 0, left = sizeof kKeptMagic; // the end of the magic's digits in the piece
        for (const auto& span : l.spans) {
            const std::size_t n = std::min(left, span.bytes);
            const std::size_t width = span.code == PieceLayout::Code::Raw   ? 1
                                      : span.code == PieceLayout::Code::Hex ? 2
                                                                            : 3;
            end = span.at + n * width;
            left -= n;
            if (left == 0) break;
        }
        std::string b(static_cast<std::size_t>(std::min<std::uint64_t>(end, size - at)), '\0');
        if (!readExactly(fd, b.data(), b.size(), at) || b[0] != '*') return false;
        bool same = true;
        for (std::size_t i = 1; same && i < b.size(); ++i)
            same = b[i] == first[i] || b[i] == 0;
        if (same) return true;
    }
    return false;
}

// What examine() finds besides the kind of leftover: nothing more, or what finishing it keeps (an
// append's record when it hashes to the mark's hash, unless the save is undone, and under a mark the
// kept copy after the counted records).
enum class Examine { KindOnly, Recover, Undo };

struct OnDisk {
    TableFile::Leftover left;
    std::uint32_t count = 0; // when finishing: the records counted once the save is finished
    std::optional<KeptImage> kept;
};

// What lies past the records header `h` counts, in a file of `size` bytes.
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
        unsigned char b = 0;
        return pread(fd, &b, 1, static_cast<off_t>(offset)) == 1 ? int(b) : -1;
    };
    const int first = past > 0 ? byteAt(need) : -1;
    // The end mark or a kept copy: what follows is never records.
    const bool endMark = first == EndOfFile || keptStarts(fd, need, size, schema, recLen);
    bool saveLeft = past == 0 || endMark;
    if (!saveLeft && marked) {
        if (h[WriteMarkAt + 1] == InPlaceMark[1])
            saveLeft = first == 0 || past < recLen; // the kept copy's first sector not arrived
        else // an append's record, and after its end mark what a later save left
            saveLeft = past <= std::uint64_t(recLen) + 1 || byteAt(need + recLen) == EndOfFile ||
                       keptStarts(fd, need + recLen, size, schema, recLen);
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
        if (readExactly(fd, rec.data(), recLen, need) && tag_file::hashBytes(rec) == le64(h + SavedHashAt))
            ++d.count;
    }
    // Without a mark a kept copy's old image never goes back: the mark was cleared after the record
    // was synced (by the save's own header, by recovery, or by a later unit's header), or it never
    // reached the disk and neither did the record. The copy is only cut off.
    if (marked)
        d.kept = readKept(fd, std::uint64_t(headerLen) + std::uint64_t(d.count) * recLen, size, schema,
                          recLen, d.count);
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
    syncFile(fd, path);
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
            writeAt(false, end, keptCopy(piecesFor(schema_, recLen_), recNo, newHash, old));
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
        syncDataFile();
        // 2. The record, synced: the save is durable.
        writeAt(false, at + from, bytes);
        syncDataFile();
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
    const OnDisk d = examine(fd_, h, size, schema_, how == Finish::Undo ? Examine::Undo : Examine::Recover);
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
        const OnDisk d = examine(fd_, h, fileSize, schema_, Examine::Recover);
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
