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
// memo write would grow the file to terabytes or wrap onto its header. A table whose unfinished flag
// is set under another process's journal is first settled, or read past with the journal's writes
// laid over (the steps of an open, below): what a journal explains is no damage.

#include "table_file.h"
#include "table_file_parts.h"

#include "collation.h"
#include "database.h"
#include "error.h"
#include "fault.h"
#include "file_lock.h"
#include "file_modes.h"
#include "file_reads.h"
#include "file_writes.h"
#include "folder_files.h"
#include "journal.h"
#include "layout.h"
#include "record.h"
#include "staging_folder.h"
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
#include <utility>

namespace dbase {

namespace fs = std::filesystem;

using namespace file_parts;

namespace {

using namespace layout;

bool knownType(char t) {
    return std::strchr("CNFLDMGBI+@OPY0T", t) != nullptr && t != '\0';
}

void writeFully(int fd, const char* data, std::size_t len, std::uint64_t offset, const fs::path& path) {
    file_writes::writeAll(fd, data, len, offset, path);
}

// The memo file of a table: its name with ".dbt", matched case-insensitively.
fs::path findMemoFile(const Database& db, const fs::path& dbf) {
    return db.resolve(dbf.stem().string() + ".dbt");
}

} // namespace

namespace file_parts {

using namespace layout;

unsigned usableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
    return std::max(1u, std::thread::hardware_concurrency());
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

void clearDiskOnlyBytes(std::string& header) {
    header[UnfinishedFlagAt] = 0;
    header[WriteMarkAt] = header[WriteMarkAt + 1] = 0;
    std::fill(header.begin() + SavedHashAt, header.begin() + SavedHashAt + 8, '\0');
}

bool readExactly(int fd, char* dst, std::size_t len, std::uint64_t offset) {
    while (len > 0) {
        const ssize_t n = file_reads::readAt(fd, dst, len, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) {
            errno = 0; // the file ends before the bytes: no error of the disk's
            return false;
        }
        dst += n;
        len -= static_cast<std::size_t>(n);
        offset += static_cast<std::uint64_t>(n);
    }
    return true;
}

bool readOrRefuse(int fd, char* dst, std::size_t len, std::uint64_t offset) {
    if (readExactly(fd, dst, len, offset)) return true;
    if (errno != 0)
        raise(ErrorCode::ReadErr, std::string("what a save left cannot be read: ") + std::strerror(errno));
    return false;
}

} // namespace file_parts

// ---------------------------------------------------------------------------------------------
// Opening and loading
//
// An open's steps, in the order docs/architecture.md gives them ("An open, step by step"):
//  1. settle what another copy's journal explains, or read past it (a writer's open of a flagged table);
//  2. load the table and judge its files;
//  3. clear a flag no journal names;
//  4. finish a single save cut half-way;
//  5. open again a file a settling replaced, a few times at most.
// What the open made of another copy's unit is kept in unitAtOpen_, which the later steps read.

namespace {

constexpr int kOpenTries = 8;

// The shared write lock a whole read of the table is made under. Let go by release(), which raises
// the disk's failure to let it go; on the way out of a refusal the descriptor's close lets it go.
struct ReadWhole {
    const int fd;
    const fs::path& path;
    bool held = true;
    ReadWhole(int fd, const fs::path& path, int waitMs) : fd(fd), path(path) {
        const Locked r = lockWithin(fd, lock_byte::Write, LockKind::Shared, waitMs);
        raiseIfLockFailed(r, path);
        if (!r) raise(ErrorCode::FileLocked, path.string() + ": written by another user");
    }
    void release() {
        held = false;
        if (const int err = unlock(fd, lock_byte::Write)) raiseLockFailed(path, err);
    }
    ~ReadWhole() {
        if (held) (void)unlock(fd, lock_byte::Write);
    }
    ReadWhole(const ReadWhole&) = delete;
    ReadWhole& operator=(const ReadWhole&) = delete;
};

} // namespace

std::shared_ptr<TableFile> TableFile::open(Database* db, const fs::path& path, bool exclusive) {
    for (int attempt = 0; attempt < kOpenTries; ++attempt) {
        const std::shared_ptr<TableFile> t = reach(db, path, exclusive);
        {
            ReadWhole whole(t->fd_, path, db->lockWait());
            t->settleOrReadPast();                                       // 1
            if (t->unitAtOpen_ != UnitAtOpen::Replaced) t->loadJudged(); // 2
            whole.release();
        }
        if (t->unitAtOpen_ == UnitAtOpen::Replaced) continue; // 5
        t->unsynced_ = db->unsynced(path);
        if (!t->mayNotWrite()) t->removeLeftovers(); // a reader leaves them to a writer
        t->mapHeader();
        unsigned char scratch[HeaderSize];
        const Leftover::Kind left = t->leftOnDisk(t->diskHeader(scratch)).kind;
        t->clearFlagLeft(left);                               // 3
        if (t->unitAtOpen_ == UnitAtOpen::Replaced) continue; // 5
        t->finishCutSave(left);                               // 4
        return t;
    }
    raise(ErrorCode::Locked, path.string() + ": replaced by another user or program each of the " +
                                 std::to_string(kOpenTries) + " times it was opened; open it again");
}

// The file, never through a link (a table must be a plain file of the folder), with its open lock,
// and noted as the open file of its path: a replay of another copy's journal writes through it.
std::shared_ptr<TableFile> TableFile::reach(Database* db, const fs::path& path, bool exclusive) {
    std::shared_ptr<TableFile> t(new TableFile());
    t->db_ = db;
    t->path_ = path;
    t->exclusive_ = exclusive;
    // This process's journal still pending (a pack stopped between its renames, a unit not yet
    // applied) is finished first; a folder sync owed alone waits for the next write.
    if (db->journal().pending()) db->journal().finishPending();
    const FolderFiles& folder = db->files();
    const std::string name = path.filename().string();
    t->fd_ = folder.openFile(name, O_RDWR);
    if (t->fd_ < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
        t->fd_ = folder.openFile(name, O_RDONLY);
        t->readOnlyFile_ = t->fd_ >= 0;
    }
    if (t->fd_ < 0) {
        if (errno == ENOENT) raise(ErrorCode::NoSuchTable, path.string());
        folder.refuseRead(name, errno);
    }
    // Sole use is an exclusive lock, which a descriptor opened read-only cannot hold.
    if (exclusive && t->readOnlyFile_)
        raise(ErrorCode::TableReadOnly, path.string() + ": no write permission, so not for sole use");
    const Locked opened = tryLock(t->fd_, lock_byte::Open, exclusive ? LockKind::Exclusive : LockKind::Shared);
    if (!opened) {
        raiseIfLockFailed(opened, path);
        if (exclusive) raise(ErrorCode::NeedExclAccess, path.string());
        raise(ErrorCode::Locked, path.string());
    }
    db->noteOpen(t);
    return t;
}

// Step 1, under the shared write lock: only a writer's open of a flagged table looks.
void TableFile::settleOrReadPast() {
    if (readOnlyFile_ || db_->readOnly()) return;
    unsigned char h[HeaderSize];
    if (file_reads::readAt(fd_, h, sizeof h, 0) != static_cast<ssize_t>(sizeof h) || h[UnfinishedFlagAt] == 0)
        return;
    if (!db_->journalNaming(path_.filename().string())) {
        unitAtOpen_ = UnitAtOpen::NoJournal;
        return;
    }
    // The write count is 1 while only the shared lock is held, so that the lock is this open's for
    // the settling: Database::settleUnfinished lets it go and takes it again exclusively (under the
    // commit lock; inside a unit of work, settleNamed takes it so) before anything is replayed, and
    // restores the count; the replay then writes the table through this file (Database::openFileAt)
    // as under a write lock of its own, and the count left below says the exclusive lock is held.
    writeDepth_ = 1;
    try {
        settleNamed();
    } catch (...) {
        writeDepth_ = 0;
        throw;
    }
    // Back to the shared lock the load reads under: the exclusive one the settling holds is lowered at
    // once, never in turn (the copy in line waits for this very lock); where the settling could not
    // take it again, it is asked for in turn.
    const bool held = std::exchange(writeDepth_, 0) > 0;
    const Locked shared = held ? lowerToShared(fd_, lock_byte::Write)
                               : lockWithin(fd_, lock_byte::Write, LockKind::Shared, db_->lockWait());
    raiseIfLockFailed(shared, path_);
    if (!shared) raise(ErrorCode::FileLocked, path_.string() + ": written by another user");
}

// The settling of a journal that names the table, under the table's write lock; the table is read
// past the journal where that fails.
void TableFile::settleNamed() {
    settleAtOpen(
        [this] {
            // Inside a unit of work the commit lock is held already, and the settling takes no lock of
            // the table's: it would replay under the shared lock the open holds. So the shared lock is
            // let go here and the exclusive one asked for in turn: a holder of the lock waiting in
            // line would wait on the one ahead, which waits for it.
            if (db_->holdsCommit()) {
                writeDepth_ = 0;
                if (const int err = unlock(fd_, lock_byte::Write)) raiseLockFailed(path_, err);
                const Locked sole = lockWithin(fd_, lock_byte::Write, LockKind::Exclusive, db_->lockWait());
                raiseIfLockFailed(sole, path_);
                if (!sole) raise(ErrorCode::FileLocked, path_.string() + ": in use by another user");
                writeDepth_ = 1;
            }
            db_->settleUnfinished(*this);
        },
        true);
    if (unitAtOpen_ == UnitAtOpen::ReadPast) pastJournal_ = true; // the load lays the journal over
}

// Runs `settle`, a settling of the table's flag, and notes what the open made of it: settled; another
// account's cut pack or restore, read where the disk shows it consistent, taking no save until its
// owner finishes it; another file in this one's place; else what afterFailedSettling says (`named`: a
// journal named the table before). Raises what refuses the table.
void TableFile::settleAtOpen(const std::function<void()>& settle, bool named) {
    try {
        settle();
        unitAtOpen_ = replacedOnDisk() ? UnitAtOpen::Replaced : UnitAtOpen::Done;
    } catch (const SaveCutError& e) {
        if (e.why() != SaveCutError::Why::OwnerFinishes) throw;
        unitAtOpen_ = UnitAtOpen::OwnerFinishes;
    } catch (const Error& e) {
        unitAtOpen_ = replacedOnDisk() ? UnitAtOpen::Replaced : afterFailedSettling(e, named);
        if (unitAtOpen_ == UnitAtOpen::ReadPast) settleFailed_ = std::current_exception();
    }
}

// After a settling of the table failed with `e` (being handled): the journal that still names it
// (`named`: one did before) is read past where the disk refused the settling or its copy lives on
// with it pending. Where none names it any more, the table is read as it is and its flag left to the
// next write, which is owed the folder sync that failed (not tried again at every open). Raises `e`
// again where it refuses the table.
TableFile::UnitAtOpen TableFile::afterFailedSettling(const Error& e, bool named) {
    if (named && db_->journalNaming(path_.filename().string())) {
        if (e.code() != ErrorCode::WriteErr && e.code() != ErrorCode::Locked) throw;
        return UnitAtOpen::ReadPast;
    }
    if (e.code() == ErrorCode::WriteErr) db_->journal().oweFolderSync();
    return UnitAtOpen::Done;
}

// Step 2, under the shared write lock.
void TableFile::loadJudged() {
    try {
        load();
    } catch (const SaveCutError&) {
        // A journal no reader's view shows (renames): the open is refused with the disk's error.
        if (settleFailed_) std::rethrow_exception(settleFailed_);
        throw;
    }
}

// Step 3: the flag of a unit of work left on the disk `left` shows, cleared by the write lock's
// settling where no journal names it (NoJournal), or met since step 1 looked (None: a journal may name
// it, which is settled or read past as in step 1). Not where the open settled it, left it or read
// past it, nor in a view that takes no save.
void TableFile::clearFlagLeft(Leftover::Kind left) {
    if (left != Leftover::Kind::Unit || db_->readOnly() || readOnly()) return;
    if (unitAtOpen_ != UnitAtOpen::None && unitAtOpen_ != UnitAtOpen::NoJournal) return;
    const bool named = unitAtOpen_ == UnitAtOpen::None && db_->journalNaming(path_.filename().string());
    if (!named && db_->journal().syncOwed()) return;
    settleAtOpen(
        [this] {
            lockWrite();
            unlockWrite();
        },
        named);
    if (unitAtOpen_ != UnitAtOpen::ReadPast) return;
    try {
        readPastJournal();
    } catch (const SaveCutError&) {
        std::rethrow_exception(settleFailed_); // a journal no reader's view shows (renames)
    }
}

// Step 4: a single save that stopped half-way, finished by the write lock; where that fails, the next
// write finishes it. Not in a view the open read past, or as another account's cut operation shows it;
// after a flag no journal names as after none, or one settled.
void TableFile::finishCutSave(Leftover::Kind left) {
    if (left != Leftover::Kind::Save || db_->readOnly() || readOnly()) return;
    if (unitAtOpen_ == UnitAtOpen::ReadPast || unitAtOpen_ == UnitAtOpen::OwnerFinishes) return;
    try {
        lockWrite();
        unlockWrite();
    } catch (const Error&) {
    }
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
// the journal had begun is finished when the database opens): the private staging folders of this
// account whose maker is gone, and the "NAME.<16 hex digits>.new" and "NAME.new" files earlier builds
// made beside the table. None goes while a journal is in the folder, which may name it (an earlier
// build's journal, this build does not finish, names such a file: the only copy of the new table);
// each is removed only after a fresh, whole look at the folder finds none. Nobody else is packing the
// file: that needs the exclusive lock, and this open holds at least a shared one. Only the entries
// go, never what a link points to.
void TableFile::removeLeftovers() const {
    const FolderFiles& folder = db_->files();
    const std::vector<std::string>& names = db_->namesForTidyUp();
    auto journalIn = [](const std::vector<std::string>& listed) {
        return std::any_of(listed.begin(), listed.end(),
                           [](const std::string& n) { return Journal::isJournalName(n); });
    };
    if (journalIn(names)) return;
    std::vector<std::string> mine;
    for (const fs::path& p : {path_, memoPath_})
        if (!p.empty()) mine.push_back(p.filename().string() + ".");
    std::vector<std::string> stale;
    for (const std::string& name : names)
        for (const std::string& stem : mine)
            if (name.size() >= stem.size() + 3 && name.compare(0, stem.size(), stem) == 0 &&
                name.compare(name.size() - 4, 4, ".new") == 0 &&
                (name.size() == stem.size() + 3 || name.size() == stem.size() + 16 + 4)) {
                stale.push_back(name);
                break;
            }
    StagingFolder::removeLeftovers(folder, names);
    if (stale.empty()) return;
    try {
        if (journalIn(folder.allNames())) return;
    } catch (const Error&) {
        return; // a journal may be among the names not read
    }
    for (const std::string& name : stale)
        folder.remove(name);
}

void TableFile::requireWritable(const std::string& who) {
    finishLoad(); // damage a view let go of is no longer known: the file is judged as it is read now
    if (!damage_.empty()) raise(damageCode_, who + ": " + damage_);
    if (readOnly()) raise(ErrorCode::TableReadOnly, who);
}

TableFile::~TableFile() {
    runOwedUndo(); // a save refused here is never kept by the next open where the disk lets it go
    saveTags();
    freeArenas();
    if (db_) db_->forgetFile(this);
    unmapHeader();
    if (memoFd_ >= 0) ::close(memoFd_);
    if (fd_ >= 0) ::close(fd_); // releases the lock
}

void TableFile::readWhole(MemoFile memoFile) {
    const std::string name = path_.string();
    struct stat st {};
    if (file_reads::status(fd_, &st) != 0) raise(ErrorCode::ReadErr, name + ": " + std::strerror(errno));
    const std::uint64_t fileSize = static_cast<std::uint64_t>(st.st_size);
    auto readAt = [&](char* dst, std::size_t len, std::uint64_t off) {
        std::size_t done = 0;
        while (done < len) {
            ssize_t n = file_reads::readAt(fd_, dst + done, len - done, static_cast<off_t>(off + done));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) raise(ErrorCode::ReadErr, name + ": " + std::strerror(errno));
            if (n == 0) raise(ErrorCode::HeaderCorrupt, name + ": file shorter than its header says");
            done += static_cast<std::size_t>(n);
        }
    };
    if (fault::headerReadFails)
        if (const int err = fault::headerReadFails(path_))
            raise(ErrorCode::ReadErr, name + ": " + std::strerror(err));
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
    // The layout as the disk has it (what a reader's view lays over changes the count, the flag and
    // the mark only).
    const auto* h = reinterpret_cast<const unsigned char*>(buf.data());
    version_ = h[VersionAt];
    const int level = version_ & 0x07;
    const bool vfp = version_ == 0x30 || version_ == 0x31 || version_ == 0x32 || version_ == 0xF5;
    if (level != 3 && level != 4 && !vfp && version_ != 0x02)
        raise(ErrorCode::UnknownTblType, name + ": unknown version byte " + std::to_string(version_));
    const bool level7 = level == 4 && !vfp;
    headerLen_ = le16(h + HeaderLengthAt);
    recLen_ = le16(h + RecordLengthAt);
    const std::size_t descStart = level7 ? Level7HeaderSize : HeaderSize;
    const std::size_t descLen = level7 ? Level7DescriptorSize : DescriptorSize;
    if (headerLen_ < descStart + 1 || headerLen_ > fileSize)
        raise(ErrorCode::HeaderCorrupt, name + ": wrong header length " + std::to_string(headerLen_));
    if (recLen_ < 1) raise(ErrorCode::HeaderCorrupt, name + ": wrong record length");

    Schema schema;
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
        schema.fields.push_back(std::move(f));
    }
    if (schema.fields.empty()) raise(ErrorCode::HeaderCorrupt, name + ": no fields");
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
    schema.recordLength = static_cast<int>(recLen_);
    // The layout stays where it is the same (a unit given up read again, another copy's writes caught
    // up with): a cursor holding one of its fields while a read makes the view whole holds it still.
    if (!(schema == schema_)) schema_ = std::move(schema);

    // A reader that may not write reads what a writer would finish: the view laid over the file,
    // made once the fields are known (a torn save's kept copy is told by them). A writer's table
    // left half-applied under a journal it could not replay is refused as such; one another
    // account's cut pack or restore left consistent (not yet replaced, or replaced whole) is read as
    // it is, its saves refused until that account finishes it.
    std::uint64_t viewSize = fileSize;
    makeReaderView(buf, viewSize);
    if (db_ && !readerView_) db_->journal().refuseRead(path_.filename().string(), buf[UnfinishedFlagAt] != 0);
    count_ = le32(h + RecordCountAt);
    const std::uint64_t need = std::uint64_t(headerLen_) + std::uint64_t(count_) * recLen_;
    if (need > viewSize)
        raise(ErrorCode::HeaderCorrupt,
              name + ": record count " + std::to_string(count_) + " larger than the file");
    // What a save that stopped half-way left past the count is finished at the first write lock;
    // whole records no save leaves are damage: an append would overwrite them. (A reader's view is
    // what that finishing leaves.)
    const Leftover left = readerView_ ? Leftover{} : leftOnDisk(h, fileSize);
    if (left.kind == Leftover::Kind::Damage) {
        damageCode_ = ErrorCode::HeaderCorrupt;
        damage_ = "the file holds " + std::to_string(left.uncounted) + " records past the " +
                  std::to_string(count_) + " its header counts; opened read-only";
        damageFacts_ = {Damage::Kind::RecordsPastCount, left.uncounted, count_, path_.filename().string()};
    }
    changes_ = le32(h + ChangeCounterAt);
    header_ = std::move(buf);
    clearDiskOnlyBytes(header_);
    // The records are read when they are asked for, a block at a time (the view let go of the blocks
    // it held as the load began).
    perBlock_ = std::max<std::uint32_t>(1, static_cast<std::uint32_t>(blockBytes() / recLen_));
    if (bufferBytes_ != std::size_t(perBlock_) * recLen_) {
        freeArenas();
        bufferBytes_ = std::size_t(perBlock_) * recLen_;
    }
    maxBlocks_ = std::max(kMinBlocks, cacheBytes() / (std::size_t(perBlock_) * recLen_));
    slotOf_.assign(count_ / perBlock_ + 1, -1);

    const bool hasMemo = std::any_of(schema_.fields.begin(), schema_.fields.end(),
                                     [](const FieldDef& f) { return f.isMemo(); });
    if (!hasMemo && memoFd_ >= 0) {
        ::close(memoFd_);
        memoFd_ = -1;
    }
    if (hasMemo && (memoFile == MemoFile::Reopen || memoFd_ < 0)) openMemo();
    if (hasMemo) loadMemoHeader();
    diskStamp_ = stampOf(st, count_, changes_);
    stampAtRead_ = stamp_; // this view is the read just made
    for (auto& t : tags_)
        loadOrBuild(*t);
    ++stamp_;
    stampAtRead_ = stamp_;
}

// The memo file at its name, opened before the one held is let go: where it cannot be opened now (the
// folder out of reach for a moment, no descriptor left, a failing disk) the table keeps the memo file
// it holds, and the load is refused in the system's words; only a memo file that is not there is
// called missing.
void TableFile::openMemo() {
    const FolderFiles& folder = db_->files();
    const fs::path memoPath = findMemoFile(*db_, path_);
    const std::string memoName = memoPath.filename().string();
    bool readOnly = readOnlyFile_;
    int fd = folder.openFile(memoName, readOnly ? O_RDONLY : O_RDWR);
    if (fd < 0 && !readOnly && (errno == EACCES || errno == EROFS || errno == EPERM)) {
        fd = folder.openFile(memoName, O_RDONLY);
        readOnly = fd >= 0;
    }
    if (fd < 0) {
        if (errno == ENOENT)
            raise(ErrorCode::MemoCorrupt, path_.string() + ": memo file " + memoName + " missing");
        folder.refuseRead(memoName, errno);
    }
    if (memoFd_ >= 0) ::close(memoFd_);
    memoFd_ = fd;
    memoPath_ = memoPath;
    readOnlyFile_ = readOnly;
}

void TableFile::loadMemoHeader() {
    unsigned char h[512] = {};
    const std::size_t n = readView(FilePart::Memo, reinterpret_cast<char*>(h), sizeof h, 0);
    if (n < 24) raise(ErrorCode::MemoCorrupt, memoPath_.string() + ": truncated memo header");
    memoNextFree_ = le32(h + MemoNextFreeAt);
    memoDb4_ = version_ != VersionLevel3Memo;
    memoBlockSize_ = 512;
    if (memoDb4_) {
        std::uint16_t bs = le16(h + MemoBlockSizeAt);
        if (bs >= 64 && bs % 64 == 0) memoBlockSize_ = bs;
    }
    struct stat st {};
    if (file_reads::status(memoFd_, &st) != 0)
        raise(ErrorCode::ReadErr, memoPath_.string() + ": " + std::strerror(errno));
    memoFileSize_ = static_cast<std::uint64_t>(st.st_size);
    if (readerView_) memoFileSize_ = std::max(memoFileSize_, readerView_->memoEnd);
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

void TableFile::clearStoppedRewrite() {
    if (damageFacts_.kind != Damage::Kind::PackStopped || !db_ ||
        !db_->files().stillAt(path_.filename().string(), fd_))
        return;
    damage_.clear();
    damageFacts_ = {};
}

void TableFile::tellCursors(bool renumbered) {
    for (Table* c : std::vector<Table*>(cursors_))
        c->fileReplaced(renumbered);
}

// ---------------------------------------------------------------------------------------------
// Writing

void TableFile::refuseWrite(FilePart part) const {
    const bool memo = part == FilePart::Memo;
    if (!damage_.empty()) raise(damageCode_, path_.string() + ": " + damage_);
    if (readOnlyFile_)
        raise(ErrorCode::TableReadOnly, (memo ? memoPath_ : path_).string() + ": no write permission");
}

// Writes `bytes` at `offset` (inside a unit of work: into its journal); the caller syncs (syncDataFile,
// syncMemoFile).
void TableFile::writeAt(FilePart part, std::uint64_t offset, std::string_view bytes) {
    if (memoryOnly_) return;
    refuseWrite(part);
    const bool memo = part == FilePart::Memo;
    if (db_ && db_->inWork()) {
        db_->journal().add(this, memo, offset, bytes);
        return;
    }
    if (db_) db_->journal().finishPending();
    writeFully(memo ? memoFd_ : fd_, bytes.data(), bytes.size(), offset, memo ? memoPath_ : path_);
    if (save_hooks::afterStep) save_hooks::afterStep();
}

// The file is written before the memory: a write that fails leaves both as they were.
void TableFile::writeHeader(std::uint32_t count, Change change) {
    if (header_.size() < HeaderSize) return;
    std::string head = header_.substr(0, HeaderSize);
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    head[UpdateDateAt] = static_cast<char>(tm.tm_year % 100);
    head[UpdateDateAt + 1] = static_cast<char>(tm.tm_mon + 1);
    head[UpdateDateAt + 2] = static_cast<char>(tm.tm_mday);
    putLe32(head.data() + RecordCountAt, count);
    const std::uint32_t changes = change == Change::InPlace ? changes_ + 1 : changes_;
    putLe32(head.data() + ChangeCounterAt, changes);
    head[ProductionIndexAt] = 0; // no production index: nobody may trust a stale one
    writeAt(FilePart::Data, 0, head);
    header_.replace(0, HeaderSize, head);
    changes_ = changes;
}

void TableFile::appendRaw(const char* rec) {
    WriteLock lock(*this);
    const std::optional<std::uint64_t> before = hashBefore(count_ + 1, false);
    saveRecord(count_ + 1, std::string_view(rec, recLen_));
    if (memoryOnly_) {
        data_.insert(data_.end(), rec, rec + recLen_);
    } else {
        if (count_ / perBlock_ >= slotOf_.size())
            slotOf_.resize(count_ / perBlock_ + 1 + slotOf_.size() / 4, -1);
        storeRecord(count_ + 1, rec, recLen_);
    }
    ++count_;
    ++stamp_;
    moveTagHashes(before, count_, rec);
    reindexRecord(count_, rec, false);
}

void TableFile::updateRaw(std::uint32_t recNo, const char* rec) {
    WriteLock lock(*this);
    if (recNo < 1 || recNo > count_) raise(ErrorCode::InvalidRecNo, path_.string());
    const std::optional<std::uint64_t> before = hashBefore(recNo, true);
    saveRecord(recNo, std::string_view(rec, recLen_));
    if (memoryOnly_)
        std::memcpy(data_.data() + std::size_t(recNo - 1) * recLen_, rec, recLen_);
    else
        storeRecord(recNo, rec, recLen_);
    if (auto w = watched_.find(recNo); w != watched_.end())
        w->second = tag_file::hashBytes(std::string_view(rec, recLen_)); // our own write, not another's
    ++stamp_;
    moveTagHashes(before, recNo, rec);
    reindexRecord(recNo, rec, true);
}

void TableFile::setDeleted(std::uint32_t recNo, bool deleted) {
    WriteLock lock(*this);
    if (recNo < 1 || recNo > count_) raise(ErrorCode::InvalidRecNo, path_.string());
    char flag = deleted ? '*' : ' ';
    const std::optional<std::uint64_t> before = hashBefore(recNo, true);
    std::string rec(record(recNo), recLen_);
    rec[0] = flag;
    saveRecord(recNo, rec, 0, 1); // the flag only
    if (memoryOnly_) {
        data_[std::size_t(recNo - 1) * recLen_] = flag;
    } else {
        storeRecord(recNo, rec.data(), recLen_);
        if (auto w = watched_.find(recNo); w != watched_.end()) w->second = tag_file::hashBytes(rec);
    }
    moveTagHashes(before, recNo, rec.data());
    ++stamp_;
}

} // namespace dbase
