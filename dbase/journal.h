// The journal of a unit of work. Writes of the open unit are held here; commit writes them to a new
// journal file of this process in the data folder (a fresh name for every unit), syncs it, applies
// them to the table files and removes the journal. A journal whose process is gone (its lock is free) is replayed when it is
// whole and dropped when it is not (then no table was touched yet); a live process's journal is
// never touched.
//
// The held writes of a file are kept as extents: a write that overlaps or touches earlier ones of
// the same file is merged into them, the later bytes winning. Appending many records therefore
// journals and applies one write for the records and one for the header, and the bytes a file ends
// with are those the writes in their order would have left.
//
// Between processes: journals are written and replayed under the folder's commit lock, and each
// process keeps a lock on its journal file while it exists. From before a commit makes its journal
// until its writes are applied the tables carry the unfinished-unit flag (header byte 14), so another
// process that finds the flag under a table's write lock knows the writer may have died with its
// journal whole, and replays it first: no copy writes a table over which another's whole journal waits.
//
// A journal file is made with the folder's read bits only, in its create: no other account writes into
// it (it reads it, and removes it through the folder), and a copy killed while it makes it leaves one
// the others read, or an empty one they cannot open, which names nothing (journal_format.h,
// namesNothing). Where the folder's file system cannot sync folders, a unit's
// journal is spoiled (its magic zeroed, synced) before its name goes: a removal that never reached the
// disk would otherwise bring the unit back over later saves after a power cut.
//
// A journal is believed only as far as a unit of this engine could have written it (journal_format.h,
// unlikeUnit): no larger than a commit writes, the header's layout kept, records and memo blocks
// within the files or just past their ends; with one name, and, when another account owns it,
// writing no file with a second name. Anything else is foreign.
//
// A journal is replayed only when every name in it is a table of the folder (a plain name of a data
// or memo file; a rename's source lies in a private staging folder of the folder, a real folder no
// other account may enter) and each file it opens is a plain file, opened without following a link.
// A journal of renames is finished by its owner only: its files lie where no other account reaches.
// One whose renames the disk shows all made needs none of them: any account takes it away.
// A rename counts as made only where the disk shows it (the data file in place no longer the flagged
// old one); a source that cannot be reached keeps the journal pending and its tables refused by name
// (SaveCutError Unreachable) until it can be. An earlier build's journal of renames (its files beside
// the tables) is not finished by this build: its tables are refused by name with what to do
// (SaveCutError EarlierBuild), and none of its files is removed.
// A journal this process may not replay (it cannot read it, may not write what it names, or the
// journal names anything else) stays as it is and counts as pending: the tables it names, or where
// it cannot be read the tables whose unfinished-unit flag is set, refuse every write (SaveCutError
// naming it and its owner).
#pragma once

#include "error.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace dbase {

namespace journal_format {
struct Seen;
}
class Database;
class FolderFiles;
class StagingFolder;
class TableFile;

class Journal {
public:
    explicit Journal(Database& db);
    ~Journal();
    Journal(const Journal&) = delete;
    Journal& operator=(const Journal&) = delete;

    // The name an older program used; this one writes "kelvaro-<process>-<nonce>.jnl".
    static constexpr const char* kFileName = "kelvaro.jnl";
    static bool isJournalName(std::string_view fileName);
    static bool anyIn(const std::filesystem::path& folder);
    // Journals in the folder whose process is gone, and those this account cannot open (pending all
    // the same); looks only, writes nothing.
    static std::vector<std::filesystem::path> orphans(const std::filesystem::path& folder);

    // Replays the journals of processes that are gone (the caller holds the commit lock); returns
    // true when one was applied. The journals it may not replay are noted and left as they are.
    bool recover();
    // Whether a journal of another process (live or gone) names the table `fileName`, or was left
    // unread (one this account cannot open, or past the look's bound: which tables it names is not
    // known). A fresh look at the folder's journals, each body read once while its file is unchanged
    // (as pendingWrites); raises ReadErr where the folder cannot be listed whole. Writes nothing. After
    // recover(), what it still finds is a live process's, still to be finished.
    bool mayName(const std::string& fileName);
    // Raises SaveCutError when a journal the last recover() could not replay blocks writes to the
    // table `fileName`: one that names it, or, where the table's unfinished flag is set (`flagged`),
    // one whose names are not known.
    void refuseBlocked(const std::string& fileName, bool flagged) const;
    // The same for a read of the table `fileName`: where its unfinished flag is set (`flagged`), refused
    // unless the journal that names it is another account's journal of renames that leaves the table
    // consistent on the disk as it is (journal_format.h, renamesLeaveWhole), looked at among the
    // journals on the disk now, not only those the last recover() saw; where it is not set, refused
    // only by an earlier build's cut operation that names it.
    void refuseRead(const std::string& fileName, bool flagged);
    // A journal the last recover() could not replay names the table.
    bool blocks(const std::string& fileName) const;

    // What a reader that may not write shows of the table `fileName` of `folder`: the writes to it
    // and its memo file of the whole journals naming it, in the order recovery replays them (the
    // unit's after images). Raises SaveCutError where it cannot show what a writer would finish: a
    // journal naming the table (or, for a table whose unfinished flag is set, any journal) that it
    // cannot read or that names anything but tables of the folder, one that renames the table, or
    // writes too large to hold in memory.
    // Each journal is read once for all the tables a reader opens, and again only once the file
    // changed; what one look reads over all journals is bounded (journal_format.h, ReadBudget).
    struct PendingWrite {
        bool memo;
        std::uint64_t offset;
        std::string bytes;
    };
    std::vector<PendingWrite> pendingWrites(const std::string& fileName, bool flagged);

    void add(TableFile* file, bool memo, std::uint64_t offset, std::string_view bytes);
    bool empty() const { return files_.empty(); }
    // Journals, syncs and applies the held writes. A failure before the journal and its name are
    // synced raises, with nothing of the unit left on the disk (giveUpOwn). From there the unit
    // stands: what fails after is returned (WriteErr naming the file or folder), never raised.
    // Where applying, syncing a table or removing the journal fails, memory keeps the unit and the
    // journal stays pending (pending()): finishPending replays it before the next write, so nothing
    // is written over a half-applied table. Where the last sync of the folder fails, the tables keep their
    // unfinished flag and finishPending syncs the folder before the next write to them.
    std::optional<Error> commit();
    // Before a write: syncs the folder a commit could not, then replays this process's pending
    // journal; raises (the write refused) where either fails.
    void finishPending();
    bool pending() const { return pending_; }
    // The last replaceFiles made some of its renames, not all; finishPending makes the rest.
    bool renamesLeft() const { return renamesLeft_; }
    // A folder sync (or a given-up journal's) failed and is owed before the next write.
    bool syncOwed() const { return folderOwed_ || spoilOwed_; }
    // A journal given up (replaceFiles raised) is not known to be unreplayable on the disk yet: a
    // power cut may bring it back whole, so the staged files it names are kept for it.
    bool givenUpOwed() const { return spoilOwed_; }
    // The last give-up left a whole journal the disk would not let it make unreplayable: the next
    // start may replay the operation refused (Error::leftToNextOpen).
    bool givenUpLeft() const { return givenUpLeft_; }
    // A folder sync that failed outside a commit (an open that met a flag): made before the next write.
    void oweFolderSync() { folderOwed_ = true; }
    // The file name is this process's own journal's.
    bool isOwn(const std::string& fileName) const {
        return !ownPath_.empty() && ownPath_.filename() == fileName;
    }
    // As this copy ends: tries once more to finish what a pack's, an emptying's or a restore's
    // renames left (the journal pending, the folder sync owed) and a given-up journal's owed sync.
    void finishAtEnd() noexcept;
    // Drops the held writes; returns the files whose memory state must be reloaded.
    std::set<TableFile*> discard();
    // Replaces files by renaming prepared new ones over them, journalled so that a crash between
    // the renames is finished at the next start. The new files lie in a private staging folder of
    // the folder (StagingFolder), the replaced ones in the folder. Whatever order they are given in,
    // every memo file is renamed before any data file: a data file not yet replaced carries the
    // unfinished flag, set before the journal is written, so no moment shows a new data file
    // (unflagged) beside the old memo file it does not belong to.
    // The new files are reached through `staging`'s descriptor only, so a staging folder another
    // account renamed away changes nothing.
    //
    // Once the journal of renames is whole and durable the operation stands, as a unit does at its
    // commit: a rename that fails after the first, the folder sync after the renames, the journal's
    // removal or the folder sync after it is returned as a warning (WriteErr naming the file or
    // folder; the commit notice is told too), never raised. What is left is finished before the next
    // write: the journal stays pending for this process (finishPending replays and removes it), or
    // the folder sync is owed; and at the latest as this copy ends (finishAtEnd). A failure before
    // that point, or at the first rename, raises with the old files standing and the journal made
    // unreplayable. A data file in place that this account cannot open for writing, and so cannot
    // flag, is refused before anything is written: DBIERR_TABLEREADONLY naming it where the right is
    // missing, DBIERR_WRITEERR for another error (a missing one, or a link, is replaced as it is).
    [[nodiscard]] std::optional<Error>
    replaceFiles(const StagingFolder& staging,
                 const std::vector<std::pair<std::filesystem::path, std::filesystem::path>>& renames);
    void forget(TableFile* file);

private:
    // The held writes of one data or memo file: disjoint extents by offset, none touching another.
    struct FileWrites {
        TableFile* file;
        bool memo;
        std::map<std::uint64_t, std::string> extents;
    };
    Database& db_;
    std::filesystem::path folder_;
    std::filesystem::path ownPath_;  // this unit's journal file while it exists
    int ownFd_ = -1;                 // open and locked while the file exists
    std::vector<FileWrites> files_;  // in the order first written
    std::size_t lastFile_ = 0;       // where the last write went
    std::vector<std::string> spare_; // emptied buffers of earlier units, for the next one
    std::set<TableFile*> touched_;
    bool pending_ = false;
    bool folderOwed_ = false; // the last commit's removal of its journal is not known to be durable
    // The journals the last recover() left as they are: the tables they name (lower-case data file
    // names; unknown when it could not be read), their owner and why.
    struct Blocked {
        std::filesystem::path path;
        std::string owner;
        SaveCutError::Why why;
        bool named = false;
        std::set<std::string> tables;
        std::string reason; // why a foreign one is taken for none this program wrote, or was not read
        int err = 0;        // the disk's error where it could not be opened or read (its tables unknown)
        std::filesystem::path unlooked{}; // with `err`: a file it names the disk would not show, not the journal
    };
    // Raises the refusal of `b` for the table `fileName`; `reading` when the table is not read either.
    [[noreturn]] void refuse(const Blocked& b, const std::string& fileName, bool reading) const;
    std::vector<Blocked> blocked_;
    // Raises OwnerFinishes where a whole journal of another account's on the disk now renames the
    // table `fileName` and leaves it not whole, or where this look's bound leaves unread one the last
    // recover() found to be such a journal naming the table (refuseRead).
    void refuseHalfReplaced(const std::string& fileName);
    // Calls `visit(path, stat, errno of its open or 0, read)` for each journal of `journals` but this
    // process's own, preferring in the look's bound this account's and then the owner of `fileName`;
    // `read()` gives what the look read of its body (nullptr where it could not). Stops where `visit`
    // returns false.
    template <class Visit>
    void eachOtherJournal(const FolderFiles& dir, const std::vector<std::filesystem::path>& journals,
                          const std::string& fileName, Visit&& visit);
    // The journals a reader last read, by file name (pendingWrites, refuseHalfReplaced).
    std::map<std::string, std::unique_ptr<journal_format::Seen>> seen_;

    // Writes the pieces one after the other to this process's journal file, locked, and syncs it.
    void writeOwn(const std::vector<std::string_view>& pieces);
    // Drops the held writes, keeping their largest buffers.
    void clearWrites();
    // Removes this process's journal and syncs the folder; raises WriteErr where it cannot.
    void removeOwn();
    // Removes this process's journal file; raises WriteErr where it cannot, the file kept open and
    // locked. Its removal is durable once the folder is synced.
    void unlinkOwn();
    // The same where a failure is already being raised: errors are not raised again.
    void dropOwn() noexcept;
    // Gives up this process's journal before the unit stands: its bytes made unreplayable on the
    // disk (magic spoiled, length cut, synced), then its name removed. Where that sync fails the file
    // stays open in givenUp_ and spoilOwed_ is set: finishPending makes the spoiling (or the
    // removal) durable before the next write.
    // `whole`: every byte of the journal was written (a start reading it back replays it); where
    // such a journal's give-up is not durable, givenUpLeft_ is set.
    void giveUpOwn(bool whole = true) noexcept;
    // replaceFiles under the commit lock.
    std::optional<Error>
    renameAll(const StagingFolder& staging,
              const std::vector<std::pair<std::filesystem::path, std::filesystem::path>>& renames);
    // The pending journal is one of renames: finished at the latest as this copy ends.
    bool renamesPending_ = false;
    bool renamesLeft_ = false;
    // This process's journal file is a unit's (not one of renames).
    bool ownUnit_ = false;
    std::vector<int> givenUp_; // given-up journals whose spoiling is not known to be durable
    bool spoilOwed_ = false;
    bool givenUpLeft_ = false;
    // Applies a whole journal under the write locks of its tables; false when it is not whole.
    // `remove` takes the journal away once the writes are synced, before the tables lose their flag.
    // A journal it may not replay raises NotReplayable before anything is written.
    struct NotReplayable {
        SaveCutError::Why why;
        std::string detail;
        int err = 0;                      // the disk's error, where it refused a look at a file it names
        std::filesystem::path unlooked{}; // that file
    };
    // `owner` is the journal's owner: another account's journal writes no file with a second name.
    // `mode` is the journal file's: where another account may write it, what it says its renames'
    // files hold is not believed (journal_format.h, heldBelieved).
    bool replay(const std::string& buf, const std::filesystem::path& jpath, uid_t owner,
                const std::function<void()>& remove, mode_t mode = 0444);
};

// Syncs the folder at `dir` (the names made, renamed and removed in it); 0, or the errno where it
// cannot be opened or synced.
[[nodiscard]] int syncDirectory(const std::filesystem::path& dir);

namespace journal_hooks {
// Called after each write (extent) a commit applies, with the number applied so far: the tests stop a
// process there to see what another one makes of a half-applied unit.
inline void (*afterApplyingWrite)(std::size_t written) = nullptr;
// Called as a commit makes its journal whole, before any table is written: 1 once the journal
// file is synced, 2 once the folder is.
inline void (*afterJournalSync)(int step) = nullptr;
} // namespace journal_hooks

} // namespace dbase
