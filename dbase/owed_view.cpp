// A view owed its load. A load lets go of everything the view could show before its first read that
// can fail: the records cached (a unit's writes not in the file among them), the record count, the
// memos a unit wrote, the tags' keys. A load the disk stops half-way leaves a view that holds nothing
// of a unit given up, nor of the file as it was: it is owed its load. Every read through a cursor (a
// field, a memo, a record number, a count, a move), the record view a cursor hands out, and every
// write lock, nested too, make it whole first (finishLoad), and are refused with the disk's error
// while the disk still refuses; a read of a record through a record view held from before is refused
// with that error.
#include "table_file.h"

#include "database.h"
#include "error.h"
#include "file_lock.h"

namespace dbase {

void TableFile::load(MemoFile memoFile) {
    letGoOfView();
    try {
        readWhole(memoFile);
    } catch (...) {
        stoppedBy_ = std::current_exception();
        throw;
    }
    owed_ = Owed::None;
}

void TableFile::letGoOfView() {
    owed_ = Owed::Load;
    stoppedBy_ = nullptr;
    releaseBuffers();
    blocks_.clear();
    slotOf_.clear();
    lastN_ = 0;
    lastBytes_ = nullptr;
    count_ = 0;
    pendingMemo_.clear();
    memoWindow_.bytes.clear();
    for (auto& t : tags_)
        t->clear();
    // Nothing of the file is known: no tag is taken from an index file, and the lock's end moves no
    // stamp, until the view is read whole again.
    diskStamp_ = FileStamp();
    viewHeldAtLock_ = false;
    ++stamp_; // what a cursor counted or placed on this view is counted and placed again
}

// Made whole whoever else holds the file (under the shared write lock where this copy holds none):
// the disk's error, where it still refuses, refuses the read or the write. Read again as that load
// would have: a unit given up through the files held (its cursors keep their records), anything else
// through the files at the names.
void TableFile::finishOwedLoad() {
    const Owed owed = owed_;
    const bool lock = writeDepth_ == 0 && !exclusive_;
    // A save to undo first writes: under the write lock itself.
    if (lock) {
        const Locked held = lockWithin(fd_, lock_byte::Write, undoOwed_ ? LockKind::Exclusive : LockKind::Shared,
                                       db_ ? db_->lockWait() : 0);
        raiseIfLockFailed(held, path_);
        if (!held) raise(ErrorCode::FileLocked, path_.string() + ": written by another user");
    }
    struct Unlock {
        TableFile& f;
        bool locked;
        ~Unlock() {
            if (locked) f.letGoWrite();
        }
    } unlockLater{*this, lock};
    try {
        if (undoOwed_) {
            finishInterruptedSave(Counter::Keep, Finish::Undo);
            undoOwed_ = false;
        }
        load(owed == Owed::Reload ? MemoFile::Keep : MemoFile::Reopen);
    } catch (...) {
        owed_ = owed;
        throw;
    }
    mapHeader();
    tellCursors(owed == Owed::Load);
}

// A unit given up wrote nothing into the files: the view is read again through the descriptors held,
// the memo file's too, whose name is not looked up again (a folder out of reach for a moment, or a
// process out of descriptors, stops nothing here). Where the reading stops half-way (the disk refuses
// it), the view holds nothing and is read again, whole, before the table is next used.
void TableFile::reload() {
    if (memoryOnly_) return;
    try {
        load(MemoFile::Keep);
    } catch (...) {
        owed_ = Owed::Reload;
        throw;
    }
    tellCursors(false);
}

void TableFile::refuseOwed() const {
    std::rethrow_exception(stoppedBy_);
}

} // namespace dbase
