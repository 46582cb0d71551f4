// A table file shared with other copies of the program: the write lock, the check that this view is
// what the file holds, and the catch-up with what another copy wrote (new records indexed, records
// changed in place read again).
#include "table_file.h"
#include "table_file_parts.h"

#include "database.h"
#include "error.h"
#include "file_lock.h"
#include "file_reads.h"
#include "file_writes.h"
#include "folder_files.h"
#include "journal.h"
#include "layout.h"
#include "tag_file.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace dbase {

using namespace file_parts;
using namespace layout;

// The header as the disk has it: the mapped page, or read into `scratch` where there is none. Kept
// beside the change check, which asks it at every cursor step, so that the step makes no call more.
const unsigned char* TableFile::diskHeader(unsigned char* scratch) const {
    if (mappedHeader_) return mappedHeader_;
    if (file_reads::readAt(fd_, scratch, HeaderSize, 0) != static_cast<ssize_t>(HeaderSize))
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
    if (readOnlyFile_) raise(ErrorCode::TableReadOnly, path_.string() + ": no write permission");
    const bool outermost = writeDepth_ == 0;
    if (outermost) {
        const Locked sole = lockWithin(fd_, lock_byte::Write, LockKind::Exclusive, db_ ? db_->lockWait() : 0);
        raiseIfLockFailed(sole, path_);
        if (!sole) raise(ErrorCode::FileLocked, path_.string() + ": in use by another user");
        unlockOwed_ = false; // held again: let go at this lock's end
        writeDepth_ = 1;
        try {
            finishLoad();
            if (pastJournal_) {
                // The journal this view was read past is finished first; the view is then the file's.
                db_->settleUnfinished(*this);
                pastJournal_ = false;
                reloadView();
            }
            if (unsynced_) syncMade();
            syncWithDisk();
            // Whatever the settling or the catch-up did, a write goes only into the file at the
            // table's name: one another copy's replay renamed away takes none.
            requireAtName();
        } catch (...) {
            writeDepth_ = 0;
            letGoWrite();
            throw;
        }
    } else {
        finishLoad(); // a load the unit this lock was held across gave up, stopped half-way
        ++writeDepth_;
    }
    // A tag a cursor deferred is taken before this copy's write moves the file away from the state
    // its index file was kept for (taken then, it would be built from the records).
    try {
        takeDeferredTags();
    } catch (...) {
        unlockWrite();
        throw;
    }
    if (outermost) noteViewAtLock();
    // Inside a unit of work the lock is kept until the unit ends: its writes are computed on this
    // view and applied later, so nobody may change the file in between.
    if (db_ && db_->inWork() && !heldByWork_) {
        heldByWork_ = true;
        ++writeDepth_;
        db_->holdUntilWorkEnds(this);
    }
}

// A scratch table is made without a sync (most runs never write into it). Before its first write it
// reaches the disk, its name in the folder too: a journal that names it is never replayed over a file
// a power cut left half-made.
// Where an earlier sync of them failed, the made bytes are written again first: the system may have
// given up the pages it could not write and count them written (Linux tells a write-back error once),
// and nothing has been written to the files since, so a sync tried again alone would prove nothing.
void TableFile::syncMade() {
    Database::Made* made = db_->unsyncedMade(path_);
    if (made && made->syncFailed)
        for (const auto& [name, bytes] : made->files) {
            const bool memo = name != path_.filename().string();
            if (memo && memoFd_ < 0) continue;
            file_writes::writeAll(memo ? memoFd_ : fd_, bytes.data(), bytes.size(), 0,
                                  memo ? memoPath_ : path_);
        }
    if (file_writes::sync(fd_) != 0 || (memoFd_ >= 0 && file_writes::sync(memoFd_) != 0)) {
        const int err = errno;
        if (made) made->syncFailed = true;
        raise(ErrorCode::WriteErr, path_.string() + ": " + std::strerror(err));
    }
    db_->files().sync();
    db_->synced(path_);
    unsynced_ = false;
}

void TableFile::unlockWrite() {
    if (memoryOnly_ || writeDepth_ == 0) return;
    if (--writeDepth_ > 0) return;
    moveViewStamp(); // still under the lock: what moved the file since it was taken is this copy's
    letGoWrite();
}

void TableFile::letGoWrite() {
    unlockOwed_ = unlock(fd_, lock_byte::Write) != 0;
}

void TableFile::syncWithDisk() {
    unsigned char scratch[32];
    const unsigned char* h = diskHeader(scratch);
    struct stat st {};
    if (file_reads::status(fd_, &st) != 0) raise(ErrorCode::ReadErr, path_.string() + ": " + std::strerror(errno));
    // A save stopped half-way (this process holds the write lock), or one left its kept copy; a
    // marked header over records no save leaves is refused.
    auto finishSave = [&] {
        const Leftover left = leftOnDisk(h, static_cast<std::uint64_t>(st.st_size));
        if (left.kind != Leftover::Kind::Save && left.kind != Leftover::Kind::Damage) return;
        finishInterruptedSave(Counter::Raise, Finish::Recover);
        h = diskHeader(scratch);
        if (file_reads::status(fd_, &st) != 0) raise(ErrorCode::ReadErr, path_.string() + ": " + std::strerror(errno));
    };
    finishSave();
    // A file another program cut short under this view: a write would leave a hole of blank records
    // that the header counts.
    const std::uint64_t need = std::uint64_t(headerLen_) + std::uint64_t(count_) * recLen_;
    if (static_cast<std::uint64_t>(st.st_size) < need && db_) {
        // This view may hold a unit of work whose apply failed (a full disk): it is finished first.
        db_->journal().finishPending();
        if (file_reads::status(fd_, &st) != 0) raise(ErrorCode::ReadErr, path_.string() + ": " + std::strerror(errno));
    }
    const std::uint64_t size = static_cast<std::uint64_t>(st.st_size);
    if (size < HeaderSize || size < need)
        raise(ErrorCode::HeaderCorrupt,
              path_.string() + ": the file is shorter than the " + std::to_string(count_) +
                  " records it held (cut short by another program); nothing written");
    // A journal this process could not replay names the table: it is asked again, and refuses.
    if (db_ && db_->journal().blocks(path_.filename().string())) db_->settleUnfinished(*this);
    if (sameAsDisk(h)) return;
    if (h[UnfinishedFlagAt] != 0 && db_) {
        // A unit of work was left unfinished: finished (or refused) before this view is trusted.
        db_->settleUnfinished(*this);
        // Finished renames put another file in this one's place: nothing more is done in the old one
        // (the write lock refuses it).
        if (replacedOnDisk()) return;
        // Under the flag a save's kept copy was not looked at: a single save the unit followed may
        // have left it past the end mark (its cut not on the disk yet), and it goes now, not at the
        // next save, so no reader to the file's end meets it as a further record.
        h = diskHeader(scratch);
        if (file_reads::status(fd_, &st) != 0) raise(ErrorCode::ReadErr, path_.string() + ": " + std::strerror(errno));
        finishSave();
        if (sameAsDisk(h)) return;
    }
    catchUp(h);
}

bool TableFile::replacedOnDisk() const {
    if (!db_) return false;
    if (!movedAway_) {
        const FolderFiles& folder = db_->files();
        // Only another file at a name, or none, is a replacement; a name that cannot be looked at
        // now raises a read error and leaves the file unmarked.
        movedAway_ = !folder.stillAt(path_.filename().string(), fd_) ||
                     (memoFd_ >= 0 && !folder.stillAt(memoPath_.filename().string(), memoFd_));
    }
    return movedAway_;
}

void TableFile::requireAtName() const {
    if (replacedOnDisk())
        raise(ErrorCode::TableMoved,
              path_.string() + ": replaced meanwhile by another user or program; nothing was written, open "
                               "the table again");
}

void TableFile::clearUnfinishedFlag() {
    if (replacedOnDisk()) return;
    const char zero = 0;
    (void)!file_writes::write(fd_, &zero, 1, UnfinishedFlagAt);
}

void TableFile::refresh() {
    if (memoryOnly_ || fd_ < 0) return;
    if (unlockOwed_ && writeDepth_ == 0) letGoWrite();
    finishLoad();
    if (exclusive_ || writeDepth_ > 0) return;
    unsigned char scratch[32];
    // A reader's view stands while the disk is as it was made from.
    if (readerView_ && std::memcmp(diskHeader(scratch), readerView_->disk, HeaderSize) == 0) return;
    if (sameAsDisk(diskHeader(scratch))) return;
    // Read while no writer is half-way; a writer busy longer keeps this view until the next check.
    const Locked shared = lockWithin(fd_, lock_byte::Write, LockKind::Shared, 20);
    raiseIfLockFailed(shared, path_);
    if (!shared) return;
    // Let go at the end, unless a unit of work took the lock over meanwhile (lockWrite below): the
    // unit's writes are computed on this view, so the lock stays until the unit ends.
    struct Unlock {
        TableFile& f;
        ~Unlock() {
            if (f.writeDepth_ == 0) f.letGoWrite();
        }
    } unlockLater{*this};
    const unsigned char* h = diskHeader(scratch);
    const Leftover::Kind left = leftOnDisk(h).kind;
    // A reader that may not write shows what a writer would finish, made afresh from the disk now;
    // and once a writer finished what its view showed, the file as it is.
    if (readerView_ || ((left == Leftover::Kind::Unit || left == Leftover::Kind::Save) && mayNotWrite())) {
        reloadView();
        return;
    }
    if (left == Leftover::Kind::Unit || left == Leftover::Kind::Save) {
        if (!db_) return;
        // A unit's flag with no journal of another copy that names the table or was left unread (its
        // writer removed it, or this copy's own waits for its next write; a journal of other tables
        // is no business of this read): a read needs no folder sync and no settling, and reads the
        // table as it is. The flag is cleared by the next write.
        // A unit of this copy's own still pending in its journal is what this view shows already.
        if (left == Leftover::Kind::Unit && !db_->journalNaming(path_.filename().string())) {
            if (!db_->journal().pending() &&
                (le32(h + RecordCountAt) != count_ || le32(h + ChangeCounterAt) != changes_))
                catchUp(h);
            return;
        }
        // Settling begins with the folder sync this copy owes, which failed: the view stays until a
        // write makes it.
        if (left == Leftover::Kind::Unit && db_->journal().syncOwed()) return;
        if (const int err = unlock(fd_, lock_byte::Write)) raiseLockFailed(path_, err);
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
    if (file_reads::status(fd_, &st) != 0) raise(ErrorCode::ReadErr, name + ": " + std::strerror(errno));
    // Young or not is told by the clock before any record is read: a change another program makes
    // while the read runs, in the tick it began in, may leave the times as `st` has them.
    const bool young = tag_file::changedLately(stampOf(st, newCount, newChanges));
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
    const bool comparedAll = newChanges != changes_ && oldCount > 0;
    if (comparedAll) {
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
            // One pass over the file for every tag, which takes the records' hash too.
            std::vector<std::vector<std::uint32_t>> differ(tags_.size());
            for (auto& t : tags_)
                t->settle();
            std::string k;
            std::uint64_t read = 0;
            scan(1, oldCount, [&](std::uint32_t r, const char* rec) {
                read += recordHash(r, rec);
                for (std::size_t i = 0; i < tags_.size(); ++i) {
                    makeKey(*tags_[i], rec, k);
                    if (k != tags_[i]->key(r)) differ[i].push_back(r);
                }
            });
            for (std::size_t i = 0; i < tags_.size(); ++i) {
                Tag& t = *tags_[i];
                if (differ[i].size() > oldCount / 8 + 16) {
                    buildTag(t, usableCores());
                    t.kept.changed();
                } else {
                    for (std::uint32_t r : differ[i]) {
                        makeKey(t, record(r), k);
                        noteKey(t, r, k, true);
                    }
                }
                t.kept.comparedWhole(read); // the stamp below says whether the times are young
            }
        }
    }
    if (newCount > oldCount) {
        dropBlocks(oldCount + 1); // a cached last block does not hold the new records
        count_ = newCount;
        slotOf_.resize(count_ / perBlock_ + 1, -1);
        if (newCount - oldCount > oldCount / 8 + 16) {
            for (auto& t : tags_)
                t->kept.built(buildTag(*t, usableCores(), true), false); // the stamp below says the rest
        } else {
            std::uint64_t added = 0;
            scan(oldCount + 1, newCount, [&](std::uint32_t r, const char* rec) {
                added += recordHash(r, rec);
                reindexRecord(r, rec, false);
            });
            // The old records were not read: what another program rewrote in place, leaving the count
            // and the change counter, stays under its old key, and the file's times say nothing now
            // that the append moved them. The tags made before stay current, but are not saved.
            for (auto& t : tags_)
                t->kept.appended(added, comparedAll || oldCount == 0);
        }
    }
    std::memcpy(header_.data(), h, HeaderSize);
    clearDiskOnlyBytes(header_);
    count_ = newCount;
    changes_ = newChanges;
    if (memoFd_ >= 0) loadMemoHeader();
    ++stamp_;
    // Caught up under the write lock with a file no unit or save has left half-done, this view is the
    // file as `st` found it: a tag taken from now on may come from the index file the other copy kept
    // for it. A tag made before stays saveable only where this catch-up read every record (above).
    if (sameAsDisk(h) && !readerView_) {
        diskStamp_ = stampOf(st, count_, changes_);
        stampAtRead_ = stamp_;
        for (auto& t : tags_)
            t->kept.stampMoved(young);
    }
    tellCursors(false);
}

} // namespace dbase
