// A data folder: the place tables are opened from, the registry of open table files (so several
// cursors share one open file) and the journal that makes a multi-record operation all or nothing.
#pragma once

#include "error.h"
#include "folder_files.h"
#include "schema.h"

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace dbase {

class TableFile;
class Journal;

class Database {
public:
    // Binds the folder; replays the journals left behind by processes that are gone. A reader
    // (`readOnly`) finishes nothing: it only looks.
    explicit Database(std::filesystem::path folder, bool readOnly = false);
    // A reader's database of the folder reached through `folder` (another descriptor of it), never
    // opened again by its name: a staging folder's tables are checked so, wherever another account
    // renamed the folder meanwhile.
    explicit Database(const FolderFiles& folder);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    const std::filesystem::path& folder() const { return folder_; }
    // A reader's database: it finishes nothing another process left behind.
    bool readOnly() const { return readOnly_; }

    // The path of a file in the folder, its name matched case-insensitively; the name as given when
    // no such file exists yet. A name not there as given is looked up in folderNames(), and both
    // raise ReadErr where the folder cannot be listed whole.
    std::filesystem::path resolve(std::string_view fileName) const;
    bool exists(std::string_view fileName) const;

    // A right this account lacks that saving in the folder needs: to make files in the folder (the
    // journal of a unit of work, a pack's new files), or to reach, make or write the commit lock in
    // the engine's hidden folder (which this call makes when missing). Tables are read without any
    // of them; a unit of work then raises ReadOnlyDir. Nothing when every right is there.
    struct MissingRight {
        enum Right : unsigned { Read = 1, Write = 2, MakeFiles = 4 };
        std::filesystem::path path; // the folder, or the lock file when it exists but may not be written
        bool folder = true;
        int error = 0;       // the errno the system gave
        unsigned rights = 0; // the rights missing on `path`
        uid_t owner = 0;     // whose `path` is (the account that made it)
    };
    std::optional<MissingRight> missingWriteRight();

    // How long a table made by createTable must last. A lasting one is synced to disk (its files and
    // the folder, the memo file's name before the data file's) before createTable returns. A scratch table (a running copy's own, removed when the
    // copy ends) is not: most runs never write into it. It is synced at its first write instead, so a
    // unit of work that names it never meets it half-made after a power cut.
    enum class TableLife { Lasting, Scratch };

    // Writes a new empty table in dBASE IV layout (with a .dbt memo file when a field needs one). A
    // lasting one: each file in a private staging folder (folder_files.h), then renamed into place, the
    // memo file first, and checked to be still the file written (should an entry stand there instead,
    // that is refused with NotPlainFile or WriteErr naming it, and nothing of it is used). A scratch
    // one, whose names are the running copy's own (given in one case): made exclusively at its names.
    // Fails when a file of that name exists (for a scratch table, of that exact name).
    void createTable(std::string_view fileName, std::vector<FieldDef> fields, TableLife life = TableLife::Lasting);
    // Whether `path` is a scratch table this database made and nobody has synced yet; synced() when
    // its first writer has.
    bool unsynced(const std::filesystem::path& path) const;
    void synced(const std::filesystem::path& path);
    // What a scratch table not yet synced was made with (its files' names and bytes), and whether a
    // sync of them failed: the system may then have dropped the pages it could not write and count them
    // written, so the bytes are written again before a later sync is believed. Null where `path` is
    // none.
    struct Made {
        std::vector<std::pair<std::string, std::string>> files;
        bool syncFailed = false;
    };
    Made* unsyncedMade(const std::filesystem::path& path);

    // Unit of work: between begin and commit every write is held back; commit journals the record
    // images, syncs the journal, writes the tables and removes the journal. Rollback restores the
    // open tables to what the files hold. An inner begin joins the outer unit; an inner rollback makes
    // the whole unit roll back (its commit then raises and writes nothing).
    // Between processes: the outermost begin takes the folder's commit lock (one unit at a time in
    // the folder) and each table keeps its write lock from its first write to the end of the unit.
    // Once the unit's journal and its name are synced the unit stands and commit raises nothing:
    // what the disk could not be brought to after that (a table not written or synced, the journal
    // not removed, the folder not synced) is finished, or refuses the write, before the next write
    // to those tables, and is returned as a warning (WriteErr naming the file or folder) and handed
    // to the commit notice. A failure before that raises, and nothing of the unit is on the disk:
    // its journal is made unreplayable in its own bytes, durably, before its name goes (should that
    // sync fail too, the tables keep their flag and the next write makes it durable first).
    void beginWork();
    std::optional<Error> commitWork();
    void rollbackWork();
    bool inWork() const;

    // Each write outside a unit of work is synced to disk (on by default; bulk loaders turn it off).
    void setSyncWrites(bool on) { syncWrites_ = on; }
    bool syncWrites() const { return syncWrites_; }

    // Tags kept between runs in index files of our own (the hidden folder ".kelvaro-index"), for
    // tables of at least `minimum` records (smaller ones build faster than they read); `on` false
    // neither reads nor writes them.
    void setKeepTags(bool on, std::uint32_t minimum = 20000) {
        keepTags_ = on;
        keptTagMinimum_ = minimum;
    }
    bool keepsTags() const { return keepTags_ && !readOnly_; }
    std::uint32_t keptTagMinimum() const { return keptTagMinimum_; }

    // How long a lock another process holds is waited for before FileLocked is raised.
    void setLockWait(int milliseconds) { lockWaitMs_ = milliseconds; }
    int lockWait() const { return lockWaitMs_; }

    // Every file and folder of the data folder is reached through this (never through a link);
    // raises when the folder itself cannot be opened.
    const FolderFiles& files() const;
    // The names in the data folder, listed once and shared by every lookup and every table's open
    // (case-insensitive names, a pack's leftovers). Listed again when the folder changed since (its
    // modification or change time moved: a name made, removed or renamed by anyone), and at every look
    // while the folder's last change is within a clock tick of its file system (a change in the same
    // tick leaves the times as they are; whole-second times stand for up to two seconds past them, so
    // a clock up to two seconds ahead keeps no such listing). "Now" is the time the folder's file system
    // gives a file this copy touches there (the commit lock file), so a file server's times compare with its
    // own clock; the machine's clock only where the copy may touch none. A table this database makes
    // has the folder listed again at the next look: a scratch table's names (this copy's own) join the
    // listing where the folder was as listed just before they were made, for the tidy-up only, since
    // another copy's table made meanwhile moved the folder's times as the making did. The listing
    // serves lookups by another case and the tidy-up, never a look for journals. Raises
    // ReadErr naming the folder when it cannot be listed whole: no name is taken for missing then.
    const std::vector<std::string>& folderNames() const;
    // The names as last listed where the folder's times are still those they were listed (or joined)
    // under, even within the clock's tick (another copy's change in that tick, or made while a scratch
    // table was, may be missing): for the tidy-up of leftovers, which looks again, fresh and whole,
    // before it removes anything. Else as folderNames().
    const std::vector<std::string>& namesForTidyUp() const;
    // The engine's hidden folder, made (with the folder's rights) when `make` and missing; nullptr
    // when it is not there or cannot be had. A link at its name raises NotPlainFile.
    const FolderFiles* indexFolder(bool make) const;

    // Engine internals: the shared open file of a table (TableFile::open, where the steps of an open
    // are said, for one not open yet).
    std::shared_ptr<TableFile> openFile(std::string_view fileName, bool exclusive);
    // Notes `file` as the open file of its path, from the moment it is reached: a replay writes a
    // table through its open file (openFileAt).
    void noteOpen(const std::shared_ptr<TableFile>& file);
    Journal& journal() { return *journal_; }
    // The open file of a path in this folder, nullptr when none.
    TableFile* openFileAt(const std::filesystem::path& path) const;
    // The open files another copy's pack, emptying or restore renamed away (another file stands at
    // the table's name): their cursors are moved onto the files at the names.
    std::vector<std::shared_ptr<TableFile>> filesMovedAway() const;
    // The folder's commit lock (counted); raises FileLocked when it cannot be had in time, ReadOnlyDir
    // when this account may not make or write the lock file.
    void lockCommit();
    void unlockCommit();
    bool holdsCommit() const { return commitDepth_ > 0; }
    // A table whose unfinished-unit flag is set while its write lock is held: replays the journals
    // of gone processes; raises Locked when a live process's unit is still pending on the table.
    void settleUnfinished(TableFile& file);
    // Whether a journal other than this process's own names the table `fileName` or was left unread
    // (Journal::mayName): one a read that meets the table's unfinished-unit flag finishes first; true
    // where the folder cannot be listed whole. A fresh look at the folder, never the kept listing.
    // A flag no such journal stands for is read past: a read needs no folder sync, and the next write
    // clears the flag (settleUnfinished).
    bool journalNaming(const std::string& fileName) const;
    void holdUntilWorkEnds(TableFile* file);
    void forgetFile(TableFile* file);

    // A change another run left unfinished on the disk (a single save's mark and kept copy, a unit's
    // or a pack's, emptying's or restore's journal) that this database finished as it opened the
    // folder or a table: completed (the change stands) or dropped (the table as it was before it),
    // with the table's data file name. A change the disk refused to give up (Error::leftToNextOpen)
    // is among them at the next open. The program takes them (clearing the list) once its tables
    // are open, and tells the user which changes were completed and which dropped.
    struct FinishedChange {
        std::string table;
        bool completed = false;
    };
    void noteFinishedChange(const std::string& table, bool completed);
    std::vector<FinishedChange> takeFinishedChanges();

private:
    std::filesystem::path folder_;
    mutable std::optional<FolderFiles> files_, index_;
    std::map<std::string, std::weak_ptr<TableFile>> open_; // by lower-case resolved path
    std::map<std::string, Made> unsynced_; // scratch tables not yet synced, by lower-case path
    struct Listing {
        std::vector<std::string> names;
        bool whole = false; // the names were the folder's whole when it had the times stamped
        bool made = false;  // and they may be kept while it has them
        struct timespec modified {}, changed {};
        bool current(const struct stat& folder) const { return made && stamped(folder); }
        bool stamped(const struct stat& folder) const;
        void stamp(const struct stat& folder);
        // Whether a listing made from `now` on may be kept for the folder's times `folder`.
        static bool settled(const struct stat& folder, const struct timespec& now);
    };
    mutable Listing listing_;
    mutable int clockFd_ = -1; // the commit lock file, opened for the folder's clock only
    // The time now as the folder's file system tells it (listing_hooks::now where a test sets it).
    struct timespec folderNow() const;
    // The data folder's times as the listing reads them (listing_hooks::times where a test sets it).
    bool folderTimes(struct stat& st) const;
    // Writes a new table's files straight at their names: a scratch table's, its names this copy's own.
    void makeScratch(const std::vector<std::pair<std::string, std::string>>& files);
    // Writes a lasting table's files in a staging folder, synced, and renames them into place, the
    // memo file's name durable before the data file's.
    void placeLasting(const std::filesystem::path& table, const std::vector<std::pair<std::string, std::string>>& files);
    std::unique_ptr<Journal> journal_;
    int workDepth_ = 0;
    bool rollbackOnly_ = false;
    bool syncWrites_ = true;
    bool readOnly_ = false;
    int lockWaitMs_ = 3000;
    bool keepTags_ = true;
    std::uint32_t keptTagMinimum_ = 20000;
    int commitFd_ = -1;
    int commitDepth_ = 0;
    std::optional<MissingRight> openCommitLock();
    std::vector<TableFile*> held_; // write locks kept until the unit of work ends
    std::vector<FinishedChange> finished_;
    void releaseHeld();
    // The files a unit given up touched, read again; raises nothing.
    void reloadGivenUp();
};

namespace listing_hooks {
// The folder's "now" for the listing's clock-tick rule, in place of the time read from a file this
// copy touches in the folder: the tests set the clock the folder's times are compared with.
inline struct timespec (*now)(const std::filesystem::path& folder) = nullptr;
// Changes the data folder's times as its listing reads them: the tests give them whole seconds, as a
// network or FAT folder's file system stamps them.
inline void (*times)(struct stat& folder) = nullptr;
} // namespace listing_hooks

// What a commit notice's warning stands for: a unit of work's save (commitWork), or a pack's, an
// emptying's or a restore's renames (Journal::replaceFiles).
enum class Stored { Save, Replacement };
// Told, once the unit has let the folder go, of a unit of work or a replacement of files that stands
// though the disk is not yet all it says: the program shows it as a warning, never as a failure.
// None by default.
void setCommitNotice(void (*notice)(const Error& warning, Stored what));
// Hands such a warning to the commit notice.
void tellCommitNotice(const Error& warning, Stored what);

// RAII unit of work: rolls back unless committed.
class UnitOfWork {
public:
    explicit UnitOfWork(Database& db) : db_(db) { db_.beginWork(); }
    ~UnitOfWork();
    std::optional<Error> commit(); // as Database::commitWork
    UnitOfWork(const UnitOfWork&) = delete;
    UnitOfWork& operator=(const UnitOfWork&) = delete;

private:
    Database& db_;
    bool done_ = false;
};

} // namespace dbase
