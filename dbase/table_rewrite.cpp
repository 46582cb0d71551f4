// A table's files replaced whole: a pack keeps the live records, an emptying none. The new files are
// written in a staging folder of the data folder and renamed into place through one journal of
// renames, so that every table of one operation changes together; what a failure leaves, and how the
// journal finishes a rewrite stopped between its renames, is told at each step below.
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
#include "record.h"
#include "staging_folder.h"
#include "tag_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <unistd.h>

namespace dbase {

namespace fs = std::filesystem;

using namespace file_parts;
using namespace layout;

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

// New files written in a staging folder for a table's own, not yet renamed into place.
struct TableFile::Replacement {
    const FolderFiles* folder = nullptr;                // the data folder
    const FolderFiles* staged = nullptr;                // the staging folder the new files are made in
    std::vector<std::string> made;                      // removed when the replacement is given up
    std::vector<std::pair<fs::path, fs::path>> renames; // memo file first, data file last
    std::vector<int> written;                           // the file each rename puts in place, open
    int fd = -1;                                        // the new data file, locked exclusively

    // The first name a rename put in place that is not the file written for it: another account
    // renamed an entry over the new file between its writing and its rename. Empty when all are. A
    // name that cannot be looked at now shows no other entry: the renames stand (past the journal's
    // commit point, the operation is made), and the write lock's check at the next write tells.
    std::string notWritten() const {
        for (std::size_t i = 0; i < renames.size(); ++i)
            if (folder->atName(renames[i].second.filename().string(), written[i]) ==
                FolderFiles::AtName::Other)
                return renames[i].second;
        return {};
    }
    void closeWritten() {
        for (int w : written)
            if (w != fd) ::close(w);
        written.clear();
    }
    void giveUp(bool removeFiles) {
        closeWritten();
        if (fd >= 0) ::close(fd);
        fd = -1;
        if (removeFiles)
            for (const std::string& name : made)
                staged->remove(name);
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
        t->kept.built(buildTag(*t), false);
    ++stamp_;
    tellCursors(true);
}

// Replaces the files of every job by new ones holding the kept records. No other process may hold
// any of them: each open lock is turned exclusive before anything is written, and one refusal gives
// every lock back as it was and changes nothing. The new files are written in a private staging
// folder of the data folder, where no other account can put an entry in their place, and all renamed
// into place through one journal of renames, so the tables change together: a failure before the
// first rename leaves every one as it was, a crash between renames is finished at the next start
// (from the staging folder, which then stays for the journal).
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
            // Where the disk refuses it, the lock stays exclusive (never dropped) until the table closes.
            for (TableFile* f : files)
                (void)tryLock(f->fd_, lock_byte::Open, LockKind::Shared);
        }
    } upgraded;
    for (const Rewrite& job : jobs) {
        TableFile* f = job.file;
        if (f->exclusive_) continue;
        const Locked sole = tryLock(f->fd_, lock_byte::Open, LockKind::Exclusive);
        raiseIfLockFailed(sole, f->path_);
        if (!sole) raise(ErrorCode::NeedExclAccess, f->path_.string());
        upgraded.files.push_back(f);
    }
    std::vector<std::unique_ptr<WriteLock>> writing;
    for (const Rewrite& job : jobs)
        writing.push_back(std::make_unique<WriteLock>(*job.file));

    // The new files are made where no other account can put an entry of its own in their place.
    StagingFolder staging = db->files().makeStaging();
    std::optional<Error> warned;
    std::vector<Replacement> ready = placeAll(
        jobs, staging,
        [&staging](const Rewrite& job) { return job.file->writeReplacement(job.keep, staging); },
        [&jobs] {
            for (const Rewrite& job : jobs) {
                job.file->damageCode_ = ErrorCode::WriteErr;
                job.file->damage_ = "a pack stopped half way; it is finished before the next write";
                job.file->damageFacts_ = {Damage::Kind::PackStopped, 0, 0,
                                          job.file->path_.filename().string()};
            }
        },
        &warned);

    // A name is trusted only once it is the file written for it: another account may have renamed
    // a link, a pipe or a file of its own over a new file meanwhile, and the journalled rename put
    // that in the table's place. Then every table is written again as it was before, from the old
    // files still open, and the rewrite is refused naming the entry; saves made afterwards go into
    // the files under the tables' names, never into one no name reaches.
    // Renames the journal has still to make are checked by its replay, which takes a staged file only
    // where it is the one the journal names.
    // A table whose own old file still stands at its name was never renamed over (the disk refused the
    // rename, and the journal gave it up): no entry was put there, and the words are the disk's.
    std::string foreign;
    bool neverRenamed = false;
    if (!db->journal().renamesLeft())
        for (std::size_t i = 0; i < ready.size() && foreign.empty(); ++i) {
            foreign = ready[i].notWritten();
            neverRenamed = !foreign.empty() && warned &&
                           db->files().atName(fs::path(foreign).filename().string(), jobs[i].file->fd_) ==
                               FolderFiles::AtName::Same;
        }
    std::vector<Replacement> restored;
    if (!foreign.empty()) {
        for (Replacement& r : ready)
            r.giveUp(false);
        ready.clear();
        restored = putBack(jobs);
        ready.swap(restored);
    }
    for (Replacement& r : ready)
        r.closeWritten();

    // Each new file under the lock mode its table had; the old files go with their locks.
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        TableFile* f = jobs[i].file;
        // The new file's exclusive open lock made shared: where the disk refuses, it stays exclusive
        // (others wait for the table's close), never dropped.
        if (!f->exclusive_) (void)tryLock(ready[i].fd, lock_byte::Open, LockKind::Shared);
        std::erase(upgraded.files, f);
        f->unmapHeader();
        ::close(f->fd_);
        f->fd_ = ready[i].fd;
        ready[i].fd = -1;
    }
    // The files are replaced: the operation stands. A view the disk stops reading now is owed its
    // load, which the next read finishes or is refused by the disk's error.
    for (const Rewrite& job : jobs) {
        try {
            job.file->load();
            job.file->mapHeader();
        } catch (const Error&) {
        }
    }
    for (const Rewrite& job : jobs)
        job.file->tellCursors(true);
    if (neverRenamed) {
        // The rename's own words, which said the journal would finish it: it gave it up instead.
        std::string words = warned->what();
        const std::string prefix = std::string(errorName(ErrorCode::WriteErr)) + ": ";
        const std::string later = " (the journal finishes it later)";
        if (words.rfind(prefix, 0) == 0) words.erase(0, prefix.size());
        if (words.size() >= later.size() && words.compare(words.size() - later.size(), later.size(), later) == 0)
            words.erase(words.size() - later.size());
        raise(ErrorCode::WriteErr, words + "; not replaced, the tables are kept as they were");
    }
    if (!foreign.empty())
        raise(ErrorCode::NotPlainFile,
              foreign + ": another entry was put in place of the file the engine wrote; refused, the "
                        "tables are kept as they were");
}

// The tables of `jobs` written again, byte for byte, from their old files (still open, whatever
// stands at their names now), and renamed into place through one journal as a rewrite is; a table
// whose name is still not its file then is left refusing every write (damage), so that no save goes
// into a file no name reaches.
std::vector<TableFile::Replacement> TableFile::putBack(const std::vector<Rewrite>& jobs) {
    StagingFolder staging = jobs.front().file->db_->files().makeStaging();
    std::vector<Replacement> ready = placeAll(
        jobs, staging, [&staging](const Rewrite& job) { return job.file->copyOfOldFiles(staging); }, {});
    std::string lost;
    for (const Replacement& r : ready)
        if (lost.empty()) lost = r.notWritten();
    if (lost.empty()) return ready;
    for (Replacement& r : ready)
        r.giveUp(false);
    for (const Rewrite& job : jobs) {
        job.file->damageCode_ = ErrorCode::NotPlainFile;
        job.file->damage_ = lost + ": another entry stands in place of the file the engine wrote";
    }
    raise(ErrorCode::NotPlainFile, lost + ": another entry stands in place of the file the engine wrote; the "
                                          "tables take no writes until they are opened again");
}

// Writes the new files of every job with `make` in `staging` and renames them all into place through
// one journal of renames, so the tables change together. A failure before the first rename removes
// what was written and leaves the old files standing; once a file is renamed the journal holds the
// rest and finishes it, from the staging folder, which is then kept for it.
std::vector<TableFile::Replacement>
TableFile::placeAll(const std::vector<Rewrite>& jobs, StagingFolder& staging,
                    const std::function<Replacement(const Rewrite&)>& make,
                    const std::function<void()>& stoppedHalfWay, std::optional<Error>* warned) {
    Database* db = jobs.front().file->db_;
    std::vector<Replacement> ready;
    std::vector<std::pair<fs::path, fs::path>> renames;
    bool renaming = false;
    try {
        for (const Rewrite& job : jobs) {
            ready.push_back(make(job));
            renames.insert(renames.end(), ready.back().renames.begin(), ready.back().renames.end());
        }
        // The new files' names on the disk before the journal that renames them: a journal found
        // whole after a power cut must find every file it names.
        staging.folder().sync();
        db->files().sync();
        renaming = true;
        // A warning: the renames stand (the journal holds them), the commit notice is told. Where
        // some are still to be made, they are made now, before this file is used again; should that
        // fail too, the table takes nothing until it is opened again, and the journal finishes it.
        const std::optional<Error> warning = db->journal().replaceFiles(staging, renames);
        if (warning && warned) *warned = warning;
        if (warning && db->journal().renamesLeft()) {
            // The commit lock the disk refuses is one more failure past the durable point: a warning.
            bool locked = false;
            try {
                db->lockCommit();
                locked = true;
                db->journal().finishPending();
            } catch (...) {
                if (locked) db->unlockCommit();
                // The operation stands all the same: its journal holds it, past its durable point.
                // Where renames are still to be made, nothing is written to these tables until the
                // journal has made them (Table::finishStoppedRewrite, at the next write); the staged
                // files stay for it. Where all are made, only the journal's removal is owed.
                if (db->journal().renamesLeft()) {
                    staging.keep();
                    if (stoppedHalfWay) stoppedHalfWay();
                }
                return ready;
            }
            db->unlockCommit();
        }
    } catch (...) {
        // Until a file is renamed the old files stand and the journal of renames, if any, was given
        // up. Where its giving up did not reach the disk, its files stay for it all the same: a power
        // cut may bring it back whole, and it then finishes the renames from them.
        const bool noneReplaced =
            !renaming || (!db->journal().renamesLeft() && !staging.anyMovedOut(renames));
        const bool named = !noneReplaced || db->journal().givenUpOwed();
        if (named) staging.keep();
        for (Replacement& r : ready)
            r.giveUp(!named);
        if (!noneReplaced && stoppedHalfWay) stoppedHalfWay();
        // A journal of renames whole on the disk whose give-up the disk refused: the next start
        // may still make the renames, and the refusal says so.
        if (renaming && db->journal().givenUpLeft()) raiseLeftToNextOpen();
        throw;
    }
    return ready;
}

// Writes a new data file (and memo file) holding the kept records in `staging`. The new data
// file is opened and locked exclusively before it is renamed into place, so no other process can
// open it in between; the table keeps its descriptor afterwards. A failure removes what was written
// (a full disk gets its space back).
TableFile::Replacement TableFile::writeReplacement(const std::vector<std::uint32_t>& keep,
                                                   const StagingFolder& staging) {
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
        const std::size_t headLen = std::min<std::size_t>(512, memoBlockSize_);
        if (!readExactly(memoFd_, reinterpret_cast<char*>(h), headLen, 0))
            raise(ErrorCode::ReadErr,
                  memoPath_.string() + ": " +
                      (errno ? std::strerror(errno) : "the memo file ends in its header"));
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
                    const std::string block = memoBlocks(readMemo(b), memoDb4_, memoBlockSize_);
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

    return writeNewFiles(
        [&](int fd, const fs::path& p, FilePart part) {
            const std::string& bytes = part == FilePart::Memo ? memoOut : out;
            file_writes::writeAll(fd, bytes.data(), bytes.size(), 0, p);
        },
        staging);
}

// A copy of the table's files as they are on the disk, written in `staging` as a rewrite's.
TableFile::Replacement TableFile::copyOfOldFiles(const StagingFolder& staging) {
    return writeNewFiles(
        [this](int fd, const fs::path& p, FilePart part) {
            const int from = part == FilePart::Memo ? memoFd_ : fd_;
            const fs::path& old = part == FilePart::Memo ? memoPath_ : path_;
            std::string chunk(std::size_t(1) << 20, '\0');
            for (std::uint64_t at = 0;;) {
                const ssize_t n =
                    file_reads::readAt(from, chunk.data(), chunk.size(), static_cast<off_t>(at));
                if (n < 0 && errno == EINTR) continue;
                if (n < 0) raise(ErrorCode::ReadErr, old.string() + ": " + std::strerror(errno));
                if (n == 0) break;
                file_writes::writeAll(fd, chunk.data(), static_cast<std::size_t>(n), at, p);
                at += static_cast<std::uint64_t>(n);
            }
        },
        staging);
}

// The new data file (and memo file), each filled by `fill` and synced. Each is made under the name
// of the file it replaces in the private staging folder, with the data folder's rights (folder_files.h):
// no other account can put an entry of its own there, in its place. A failure removes what was
// written (a full disk gets its space back).
TableFile::Replacement
TableFile::writeNewFiles(const std::function<void(int, const fs::path&, FilePart)>& fill,
                         const StagingFolder& staging) {
    Replacement r;
    r.folder = &db_->files();
    r.staged = &staging.folder();
    auto writeNew = [&r, &fill](const fs::path& replaces, FilePart part) {
        const std::string name = replaces.filename().string();
        const int fd = r.staged->makeExact(name);
        if (fd < 0) r.staged->refuseMake(name, errno);
        r.made.push_back(name);
        const fs::path p = r.staged->pathOf(name);
        try {
            if (part == FilePart::Data)
                for (const off_t byte : {lock_byte::Open, lock_byte::Write}) {
                    const Locked sole = tryLock(fd, byte, LockKind::Exclusive);
                    raiseIfLockFailed(sole, p);
                    if (!sole) raise(ErrorCode::FileLocked, p.string());
                }
            fill(fd, p, part);
            file_writes::syncAll(fd, p);
        } catch (...) {
            ::close(fd);
            throw;
        }
        // The memo file is renamed first, the data file last.
        const auto at = part == FilePart::Memo ? 0 : r.renames.size();
        r.renames.emplace(r.renames.begin() + static_cast<std::ptrdiff_t>(at), p, replaces);
        r.written.insert(r.written.begin() + static_cast<std::ptrdiff_t>(at), fd);
        return fd;
    };
    try {
        r.fd = writeNew(path_, FilePart::Data);
        if (memoFd_ >= 0) writeNew(memoPath_, FilePart::Memo);
    } catch (...) {
        r.giveUp(true);
        throw;
    }
    return r;
}

} // namespace dbase
