// Engine internals: one open dBASE file (records read on demand into a bounded cache, every write
// to the file first), its memo file and its index tags. Shared by every cursor that looks at the table.
#pragma once

#include "error.h"
#include "kept_tag.h"
#include "schema.h"
#include "tag_file.h"

#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace dbase {

class Database;
class StagingFolder;
class Table;

// Memory for large arrays (records, tags): large ones are asked for in huge pages, which makes
// filling them far cheaper (a page fault on a virtual machine costs more than the bytes it brings).
void* allocateRecordMemory(std::size_t bytes);
void freeRecordMemory(void* p, std::size_t bytes) noexcept;

// resize(n) leaves new elements of a trivial type as they are (not zeroed): these arrays are written
// whole right after, and zeroing tens of megabytes first would touch every page twice.
template <typename T> struct LargeAllocator : std::allocator<T> {
    template <typename U> struct rebind { using other = LargeAllocator<U>; };
    LargeAllocator() = default;
    template <typename U> LargeAllocator(const LargeAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) { return static_cast<T*>(allocateRecordMemory(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { freeRecordMemory(p, n * sizeof(T)); }
    template <typename U> void construct(U* p) noexcept { ::new (static_cast<void*>(p)) U; }
    template <typename U, typename... Args> void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};
template <typename T> using LargeVector = std::vector<T, LargeAllocator<T>>;

// The record buffers and decoded columns, filled by a read right away: the same allocator.
template <typename T> using UninitAllocator = LargeAllocator<T>;

// An index tag held in memory: record numbers sorted by key (ties by record number).
class Tag {
public:
    struct Entry {
        std::uint64_t prefix; // first 8 key bytes, big-endian, for fast comparison
        std::uint32_t recNo;
        std::uint32_t keyOff;
        std::uint32_t keyLen;
    };
    IndexDef def;
    std::vector<int> fieldIdx;
    LargeVector<Entry> entries;                // sorted once settled
    LargeVector<std::uint32_t> keyOff, keyLen; // per record number - 1
    std::string arena;                         // keys; a changed key is added, never written over
    // Writes not placed yet: the entries of records appended or given another key since the tag was
    // last read, and the entries those records had before. An entry is current while its key is
    // the record's key (the same place in the arena).
    std::vector<Entry> unplaced, displaced;
    // Whether the tag may be saved in its index file, and with what (kept_tag.h).
    KeptTag kept;

    bool current(const Entry& e) const {
        return keyOff[e.recNo - 1] == e.keyOff && keyLen[e.recNo - 1] == e.keyLen;
    }
    // Places the unplaced entries and takes out the displaced ones: a few one by one, many in one
    // merge, so that n appends cost n log n however the tag is read between them.
    void settle();
    // No entry and no key left (a tag about to be built, or one of a view let go).
    void clear();

    std::string_view key(std::uint32_t recNo) const {
        return std::string_view(arena).substr(keyOff[recNo - 1], keyLen[recNo - 1]);
    }
    // First entry whose key is >= k (prefix == true: compares only the first k.size() bytes).
    std::size_t lowerBound(std::string_view k) const;
    // First entry whose key is > k, where keys that begin with k count as equal.
    std::size_t upperBoundPrefix(std::string_view k) const;
    // Position of (key(recNo), recNo).
    std::size_t find(std::uint32_t recNo) const;
    // Position where an entry (its key and record number) belongs.
    std::size_t position(const Entry& e) const;
};

using RecordBuffer = std::vector<char, UninitAllocator<char>>;

class TableFile {
public:
    // Opens a file (shared or exclusive lock). Raises on a file it cannot read, and with Locked where
    // every one of a few opens in a row found its file replaced by another copy's pack or restore.
    static std::shared_ptr<TableFile> open(Database* db, const std::filesystem::path& path, bool exclusive);
    // A table held only in memory (query results).
    static std::shared_ptr<TableFile> inMemory(Schema schema);
    ~TableFile();

    const Schema& schema() const { return schema_; }
    const std::filesystem::path& path() const { return path_; }
    bool exclusive() const { return exclusive_; }
    bool readOnly() const { return memoryOnly_ || readOnlyFile_ || !damage_.empty(); }
    // Another file (or none) stands at the table's name since a write lock found it so: this one
    // takes no write, and the table's next open opens the one at the name.
    bool movedAway() const { return movedAway_; }
    // Damage found at open that leaves the records readable but would make a write destroy data
    // (whole records past the header's count, a memo next-free block past the memo file): the file
    // is read-only and every write raises this text with `damageCode()`. Empty for a sound file.
    const std::string& damage() const { return damage_; }
    ErrorCode damageCode() const { return damageCode_; }
    // The same damage as facts, for a text in the user's language.
    struct Damage {
        enum class Kind {
            None,
            RecordsPastCount, // `found` whole records past the header's count of `limit`
            MemoPastEnd,      // memo file `file`: next free block `found` past its `limit` blocks
            PackStopped,      // a pack stopped half way; finished before the next write
        };
        Kind kind = Kind::None;
        std::uint64_t found = 0, limit = 0;
        std::string file; // the damaged file's name
    };
    // What an earlier write left on disk past the records header `h` counts (single_save.cpp, where
    // the rules are): a unit of work's flag (its journal settles it), a save to finish at the next
    // write lock, or whole records no save leaves (damage, `uncounted` of them). The one answer for
    // open, load, refresh and the write lock.
    struct Leftover {
        enum class Kind { Nothing, Unit, Save, Damage } kind = Kind::Nothing;
        std::uint64_t uncounted = 0;
    };
    Leftover leftOnDisk(const unsigned char* h) const;
    Leftover leftOnDisk(const unsigned char* h, std::uint64_t size) const;
    const Damage& damageFacts() const { return damageFacts_; }
    // A stopped pack's damage goes once its journal made the renames: the file is the one at its name.
    void clearStoppedRewrite();
    // Raises why `who` cannot be written (the damage, or no write permission); nothing when it can.
    void requireWritable(const std::string& who);
    std::uint32_t recordCount() const { return count_; }
    // The bytes of a record. A file's records are read block by block as they are asked for and kept
    // in a bounded cache, so the pointer stays valid only while few other blocks of this file are
    // read: use it at once (a comparison of two records is fine), never keep it across a scan.
    const char* record(std::uint32_t recNo) const {
        if (memoryOnly_) return data_.data() + std::size_t(recNo - 1) * recLen_;
        const std::uint32_t i = recNo - 1;
        if (i - lastFirst_ < lastN_) return lastBytes_ + std::size_t(i - lastFirst_) * recLen_;
        return recordSlow(recNo);
    }
    // Calls `f(recNo, bytes)` for the records first..last in record order, reading the file in large
    // pieces past the cache (records written in an open unit of work come from memory). Safe to run
    // on several threads at once: it changes nothing.
    void scan(std::uint32_t first, std::uint32_t last,
              const std::function<void(std::uint32_t, const char*)>& f) const;
    // Copies the records first..last (within the file) to dst, which has room for them, in record
    // order: read from the file past the cache, records written in an open unit of work from memory.
    // Safe on several threads at once, as scan is.
    void copyRecords(std::uint32_t first, std::uint32_t last, char* dst) const;
    // The records' hash (tags kept between runs check it against the file they were saved from): the
    // sum of every record's own hash (`recordHash`), so that a write moves it by that record alone.
    std::uint64_t recordsHash() const;
    std::uint64_t recordHash(std::uint32_t recNo, const char* rec) const;
    // Notes the record as a cursor starts to edit it: a later change by another process is found by
    // comparing it, however little of the file is cached meanwhile.
    void watch(std::uint32_t recNo);
    // Records kept in memory at most per file (the cache's size in bytes, whole blocks, never fewer
    // than 16 blocks), and the size of a block; for files opened from then on.
    static void setCacheBytes(std::size_t bytes, std::size_t blockBytes = std::size_t(64) << 10);
    static std::size_t cacheBytes();
    static std::size_t blockBytes();
    // Blocks of records held in memory now (tests, benchmarks).
    std::size_t cachedBlocks() const { return blocks_.size(); }
    bool isDeleted(std::uint32_t recNo) const { return record(recNo)[0] == '*'; }
    std::uint64_t stamp() const { return stamp_; }
    int version() const { return version_; } // header byte 0

    // Tags: loaded from their index files or built on first request, kept current on every write
    // from then on.
    const Tag& tag(const IndexDef& def) const;
    // Raises what building these tags would raise (a field unknown to the table, a memo field),
    // without building them: a table refuses a bad tag when it opens, not at its first use.
    void checkTags(const std::vector<IndexDef>& defs) const;
    // A tag a cursor orders by as it opens: taken (from its index file, or built) when it is first
    // read, or before this copy's first write changes the file it was kept for, not now.
    void deferTag(const IndexDef& def);
    // A tag already taken or deferred (taken now), nullptr when neither.
    const Tag* findTag(std::string_view name) const;
    // Tags taken so far (deferred ones not yet read are not).
    std::size_t takenTags() const { return tags_.size(); }

    // Memo access (MemoReader reads them on several threads at once).
    std::string readMemo(std::uint32_t block) const;
    std::uint32_t writeMemo(std::string_view bytes); // returns the block number

    // Writes (through the database's journal when a unit of work is open).
    void appendRaw(const char* record); // in memory only for memory tables
    void updateRaw(std::uint32_t recNo, const char* record);
    void setDeleted(std::uint32_t recNo, bool deleted);
    void empty();
    void pack();
    // Empties several files of one data folder as one step: sole use of every file first (else
    // DBIERR_NEEDEXCLACCESS and nothing changes), new empty files, one journal of renames.
    static void emptyAll(const std::vector<TableFile*>& files);

    // Reload from disk (after a rollback). Where that stops half-way, the view holds no record (none
    // of the unit given up either) and is made whole before the table is next read or written
    // (finishLoad), and the error is raised.
    void reload();
    // Called when a unit of work has reached the file: its records need no longer stay in memory.
    void unitApplied();

    // --- Sharing the file with other processes ------------------------------------------------
    // The write lock: exclusive between processes, taken again by the same file without waiting
    // (counted). Taking it brings this view up to date with what other processes wrote, so every
    // write lands on the true end of the file and on the records as they are. Raises FileLocked
    // when another process holds it beyond the database's lock wait. Inside a unit of work the
    // lock stays held until the unit ends.
    void lockWrite();
    void unlockWrite();
    // Lets go of the write lock; where the disk refuses, it is let go again later (unlockOwed_).
    void letGoWrite();
    void syncMade();
    class WriteLock {
    public:
        explicit WriteLock(TableFile& f) : f_(f) { f_.lockWrite(); }
        ~WriteLock() { f_.unlockWrite(); }
        WriteLock(const WriteLock&) = delete;
        WriteLock& operator=(const WriteLock&) = delete;

    private:
        TableFile& f_;
    };
    // The cheap check a moving cursor makes: when another process changed the file (its record
    // count or change counter differ from this view's), the view is brought up to date.
    void refresh();
    // A writer's open that could not finish the journal naming the table (a folder that cannot be
    // synced, a full disk): the table is read as a reader that may not write reads it, the journal's
    // writes laid over its files, until a write finishes the journal first (or is refused).
    void readPastJournal();
    // Another process changed the record after `generation` (a value of foreignGeneration()).
    std::uint64_t foreignGeneration() const { return foreignGen_; }
    bool changedByOthersSince(std::uint32_t recNo, std::uint64_t generation) const;

    // Key of a record on a tag's fields.
    void makeKey(const Tag& t, const char* record, std::string& out) const;

private:
    TableFile() = default;
    // The steps of an open (table_file.cpp says them in order).
    static std::shared_ptr<TableFile> reach(Database* db, const std::filesystem::path& path, bool exclusive);
    void settleOrReadPast();
    void settleNamed();
    void settleAtOpen(const std::function<void()>& settle, bool named);
    void loadJudged();
    void clearFlagLeft(Leftover::Kind left);
    void finishCutSave(Leftover::Kind left);
    // Keep: the memo file held is read again (a view made again over the same files); Reopen: the
    // memo file at its name is opened. The view lets go of what it held first (letGoOfView), and is
    // owed its load until the load ends (owed_view.cpp).
    enum class MemoFile { Reopen, Keep };
    void load(MemoFile memoFile = MemoFile::Reopen);
    void letGoOfView();
    void readWhole(MemoFile memoFile);
    void openMemo();
    void loadMemoHeader();
    // A view whose load stopped half-way made whole again, under the shared write lock where this copy
    // holds none; nothing where none is owed. Raises what stops it.
    void finishLoad() {
        if (owed_ != Owed::None) finishOwedLoad();
    }
    void finishOwedLoad();
    // Raises what stopped the last load (a record asked of a view owed its load).
    [[noreturn]] void refuseOwed() const;
    void removeLeftovers() const;
    // From the records; a large table's keys are made on up to `threads` threads. The records' hash
    // where `hashed`, taken in the same read. The tag's kept state is the caller's to move.
    std::optional<std::uint64_t> buildTag(Tag& t, unsigned threads = 1, bool hashed = false) const;
    // A tag from its index file when the file was saved from the table as it is now; else built.
    void loadOrBuild(Tag& t) const;
    bool loadSaved(Tag& t) const;
    // The deferred tags taken now, while this view is still the file their index files may name.
    void takeDeferredTags();
    // The layout of a tag's key as this table has it: a saved tag of other fields is not taken.
    std::string keyLayout(const Tag& t) const;
    // Saves the tags that changed since they were read or saved, when this view is the file's.
    void saveTags() noexcept;
    // Whether this table keeps its tags between runs, and whether the file is still the one the
    // view's stamp names (its header as this view has it, its size, identity and times as the stamp).
    bool keepsTagsHere() const;
    bool viewIsFile() const;
    // The view's stamp across this copy's own writes: noted as the outermost write lock is taken,
    // moved to the file as the lock goes, where the file was the view's at the lock (so only this
    // copy's writes moved it). A tag's records' hash moves with each record written: `hashBefore`
    // gives the record's hash before the write (0 for an append) where any tag keeps one, taking
    // the records' hash first where a tag made from the file as it is lacks it; `moveTagHashes` puts
    // the record's new hash in its place.
    void noteViewAtLock();
    void moveViewStamp();
    std::optional<std::uint64_t> hashBefore(std::uint32_t recNo, bool existed);
    void moveTagHashes(const std::optional<std::uint64_t>& before, std::uint32_t recNo, const char* rec);
    std::unique_ptr<Tag> newTag(const IndexDef& def) const;
    // Notes a record's new key on every tag (`rec` its bytes now; `existed`: it had a key before).
    void reindexRecord(std::uint32_t recNo, const char* rec, bool existed);
    void noteKey(Tag& t, std::uint32_t recNo, const std::string& key, bool existed);
    // The record cache.
    const char* recordSlow(std::uint32_t recNo) const;
    char* cachedBlock(std::uint32_t block, bool load) const;
    // A slot for the block: a new one, or one given up (never one used at or after `keepFrom`).
    std::int32_t takeSlot(std::uint32_t block, std::uint64_t keepFrom = ~std::uint64_t(0)) const;
    void readBlocks(const std::vector<std::pair<std::uint32_t, std::int32_t>>& taken) const;
    void readRecords(char* dst, std::uint32_t first, std::uint32_t n) const;
    void dropBlocks(std::uint32_t fromRecord); // the unpinned blocks holding records >= fromRecord
    void clearCache();
    // A record changed in memory as written (appended, updated, flag set): the cached block follows;
    // inside a unit of work the block stays in memory until the unit reaches the file.
    void storeRecord(std::uint32_t recNo, const char* bytes, std::size_t len);
    // Writes the first 32 header bytes with the record count and, for a change in place, the
    // change counter one up. Not synced.
    enum class Change { Append, InPlace };
    void writeHeader(std::uint32_t count, Change change);
    // Writes bytes to the data (or memo) file, or into the open unit of work's journal. Not synced.
    enum class FilePart { Data, Memo };
    void writeAt(FilePart part, std::uint64_t offset, std::string_view bytes);
    // Sync the data file, or the memo file, when the database syncs its writes, outside a unit of work.
    void syncDataFile();
    void syncMemoFile();
    void syncWritten(int fd, const std::filesystem::path& path);
    // Sharing with other processes.
    const unsigned char* diskHeader(unsigned char* scratch) const; // the file's first 32 bytes now
    bool sameAsDisk(const unsigned char* h) const;
    void syncWithDisk(); // under the write lock (or its shared form)
    // The file's name in the folder leads to another file than the one open here, or to none
    // (another copy's pack or restore, finished by a replay, put a new file in its place), for the
    // data file or the memo file. Once seen, it stays so (movedAway_). A name that cannot be looked
    // at now (FolderFiles::stillAt) raises ReadErr naming the folder and marks nothing.
    bool replacedOnDisk() const;
    // The outermost write lock's last step: raises TableMoved where the files open here are no longer
    // the ones at the table's names, so that nothing is written into a file no name reaches, and
    // ReadErr where that cannot be told now.
    void requireAtName() const;
    // The unfinished-unit flag cleared, where the file open here is still the one at its name (ReadErr
    // where that cannot be told): the settling found only the flag left by what it read of the
    // journals that name the table, the file at the name; a file moved away is not that one, and
    // takes no write.
    void clearUnfinishedFlag();
    // Raises why a write to the file (or its memo file) is refused: damage, no write permission.
    void refuseWrite(FilePart part) const;
    // One single save (single_save.cpp): record `recNo` (count + 1: an append) becomes `image`, of
    // which the `len` bytes from `from` on are written. Its whole order of writes and syncs; inside a
    // unit of work the record and the header only, into the journal. A save that fails puts the file
    // back as it was.
    void saveRecord(std::uint32_t recNo, std::string_view image, std::size_t from = 0,
                    std::size_t len = std::string_view::npos);
    // After the header that clears the mark: the kept old record is cut off (not synced).
    void dropKeptImage() noexcept;
    // What a save left behind (a mark, a kept copy past the end mark) is finished: Recover keeps a
    // record that reached the disk whole, Undo (a save of this process that failed) puts the file
    // back as it was. Under the exclusive write lock.
    // Counter::Raise counts the finished save as a change for other copies (the change counter one up).
    enum class Finish { Recover, Undo };
    enum class Counter { Keep, Raise };
    void finishInterruptedSave(Counter counter, Finish how);
    // A save that failed is undone; where the disk refuses that too, the undo is owed (undoOwed_): the
    // view lets go of what it held, and the next read or write undoes the save before it reads the
    // file again, so that neither this copy's next write lock (which would keep a record that reached
    // the disk) nor a read shows the save that was refused.
    // True where the file is back as it was (false: the undo is owed).
    bool undoSave() noexcept;
    bool undoOwed_ = false;
    // An undo owed, made now where the disk and the write lock let it (as the file is closed or its
    // database let go): the next open then finds the save refused, as it was told.
    void runOwedUndo() noexcept;
    // A reader that may not write (a read-only database, a file without write permission) shows
    // what a writer's recovery would leave (single_save.cpp): a pending unit's journal writes, or a
    // torn single save's old record and count, laid over the files in memory; nothing is written.
    struct ReaderView {
        struct Extent {
            std::uint64_t offset;
            std::string bytes;
        };
        std::vector<Extent> data, memo; // in the order they are laid over the files, later ones winning
        std::uint64_t dataSize = 0;     // the data file's size with them
        std::uint64_t memoEnd = 0;      // the end of the last memo extent
        unsigned char disk[32] = {};    // the header on the disk the view was made from
    };
    std::unique_ptr<ReaderView> readerView_;
    bool pastJournal_ = false; // read past a journal this writer could not finish (readPastJournal)
    mutable bool movedAway_ = false; // another file was found at the table's name (replacedOnDisk)
    // What the open made of a unit another copy left in the files; the steps after the load read it.
    enum class UnitAtOpen {
        None,          // no flag met (or none looked for: an open that may not write)
        NoJournal,     // a flag no journal names: cleared after the load
        Done,          // nothing more for the open to do: the journal that named it settled (no flag
                       // left, a cut save under it finished), or the settling failed and no journal
                       // names it now (read as it is; the next write clears the flag, owed the folder
                       // sync where that is what failed, not tried again at every open)
        ReadPast,      // read past the journal, whose settling the disk refused (`settleFailed_` says why)
        OwnerFinishes, // another account's cut pack or restore: read as the disk shows it, no save taken
        Replaced,      // the settling put another file in this one's place: that one is opened
    };
    UnitAtOpen unitAtOpen_ = UnitAtOpen::None;
    std::exception_ptr settleFailed_;
    // After a settling failed with `e` (being handled): what the open makes of it; raises `e` again
    // where it refuses the table. `named`: a journal named the table before.
    UnitAtOpen afterFailedSettling(const Error& e, bool named);
    bool mayNotWrite() const;
    // At load: the view over the header `header` (as read, patched in place) and the file's size;
    // none where nothing was left to finish. Raises SaveCutError where it cannot be shown.
    void makeReaderView(std::string& header, std::uint64_t& fileSize);
    // Reads the data (or memo) file with the reader's view laid over it; the bytes the view holds.
    std::size_t readView(FilePart part, char* dst, std::size_t len, std::uint64_t offset) const;
    // A reader's view given up for the file as it is now (a writer finished what it showed).
    void reloadView();
    void catchUp(const unsigned char* h);
    void mapHeader();
    void unmapHeader();
    struct Rewrite {
        TableFile* file;
        std::vector<std::uint32_t> keep; // the records the new file holds, in order
    };
    struct Replacement;
    static void rewriteAll(const std::vector<Rewrite>& jobs);
    void rewriteInMemory(const std::vector<std::uint32_t>& keep);
    // The new files are written in `staging`, a private staging folder of the data folder.
    Replacement writeReplacement(const std::vector<std::uint32_t>& keep, const StagingFolder& staging);
    Replacement copyOfOldFiles(const StagingFolder& staging);
    Replacement writeNewFiles(const std::function<void(int fd, const std::filesystem::path&, FilePart)>& fill,
                              const StagingFolder& staging);
    static std::vector<Replacement> putBack(const std::vector<Rewrite>& jobs);
    // The new files of every job, made by `make` in `staging`, renamed into place through one journal
    // of renames; `stoppedHalfWay` runs when a failure comes after the first rename.
    // `warned`, where given, gets the warning of renames the journal was left to finish.
    static std::vector<Replacement> placeAll(const std::vector<Rewrite>& jobs, StagingFolder& staging,
                                             const std::function<Replacement(const Rewrite&)>& make,
                                             const std::function<void()>& stoppedHalfWay,
                                             std::optional<Error>* warned = nullptr);

    Database* db_ = nullptr;
    std::filesystem::path path_, memoPath_;
    bool exclusive_ = false;
    bool memoryOnly_ = false;
    bool readOnlyFile_ = false; // opened without write permission: readable, every write refused
    bool unsynced_ = false;     // a scratch table not yet synced since it was made: synced at the first write
    std::string damage_;
    ErrorCode damageCode_ = ErrorCode::HeaderCorrupt;
    Damage damageFacts_;
    int fd_ = -1, memoFd_ = -1;
    // A load that did not finish: Reload, a unit given up read again (the same files, the same record
    // numbers); Load, any other (a rewrite, a catch-up with a file rewritten whole).
    enum class Owed { None, Load, Reload };
    Owed owed_ = Owed::None;
    std::exception_ptr stoppedBy_; // what stopped the last load half-way; null once one ends
    Schema schema_;
    std::string header_; // the bytes before the first record
    std::uint32_t headerLen_ = 0, recLen_ = 0, count_ = 0;
    int version_ = 0x03;
    RecordBuffer data_; // every record of a memory table
    // Blocks of whole records of a file table, least recently used given up first; a pinned block
    // holds writes of an open unit of work that are not in the file yet.
    struct Block {
        std::uint32_t index = 0;
        std::uint64_t used = 0;
        bool pinned = false;
        char* bytes = nullptr; // a piece of one of the arenas
    };
    // The blocks' memory: arenas of growing size (the large ones in huge pages), cut into blocks
    // and given back to a free list, never one allocation per block.
    struct Arena {
        char* bytes;
        std::size_t size;
    };
    mutable std::vector<Arena> arenas_;
    mutable std::vector<char*> freeBuffers_;
    mutable std::size_t arenaUsed_ = 0, bufferBytes_ = 0;
    char* newBuffer() const;
    void releaseBuffers() const; // every block's memory back to the free list
    void freeArenas() noexcept;
    mutable std::vector<Block> blocks_;
    mutable std::vector<std::int32_t> slotOf_; // block index -> place in blocks_, -1 when not cached
    mutable std::uint64_t useClock_ = 0;
    mutable std::uint32_t lastMiss_ = 0xFFFFFFF0u;       // the block read from the file last
    mutable std::uint64_t pick_ = 0x9E3779B97F4A7C15ull; // chooses the blocks an eviction compares
    mutable std::uint32_t lastFirst_ = 0, lastN_ = 0; // the block read last: its first record - 1, its size
    mutable const char* lastBytes_ = nullptr;
    std::uint32_t perBlock_ = 1; // records per block
    std::size_t maxBlocks_ = 16;
    std::unordered_map<std::uint32_t, std::uint64_t> watched_; // record -> hash of its bytes as edited
    std::uint32_t memoBlockSize_ = 512, memoNextFree_ = 1;
    std::uint64_t memoFileSize_ = 0;
    // A window of the memo file kept from the last read: memos read one after another (a scan, a dump)
    // cost one read per window instead of one per memo.
    struct MemoWindow {
        RecordBuffer bytes; // not zeroed as it grows: a read fills it
        std::uint64_t start = 0;
        bool exact = false; // a read outside the window takes only what it asks for
    };
    mutable MemoWindow memoWindow_;
    std::size_t readMemoBytes(MemoWindow& w, char* dst, std::size_t len, std::uint64_t offset) const;
    // A memo's text read through the window `w`: a view into the window when the memo lies in it,
    // else into `out`, which it fills.
    std::string_view memoText(MemoWindow& w, std::uint32_t block, std::string& out) const;
    void prefetchMemo(MemoWindow& w, std::uint32_t firstBlock, std::uint32_t lastBlock) const;
    bool memoDb4_ = true;
    std::map<std::uint32_t, std::string> pendingMemo_; // blocks written in an open unit of work
    // Tags are taken when first read, by a reader's const call too: both lists change then.
    mutable std::vector<std::unique_ptr<Tag>> tags_;
    mutable std::vector<IndexDef> deferred_;
    std::uint64_t stamp_ = 1;
    // The file as this view knows it (the last whole read or catch-up, moved along with this copy's
    // own writes), and this view's stamp right after that read: saved tags are taken only while the
    // view is still that read, and saved only under this stamp, while the file still shows it.
    FileStamp diskStamp_;
    std::uint64_t stampAtRead_ = 0;
    bool viewHeldAtLock_ = false; // the file was the view's stamp as the outermost write lock was taken
    // Header bytes 16-19 (reserved for multi-user use in dBASE): a counter every change in place
    // raises, so another process sees with the record count alone whether its view is current.
    std::uint32_t changes_ = 0;
    int writeDepth_ = 0;
    // The write lock the disk would not let go: let go again at the next read's refresh or lock (the
    // descriptor's close lets it go in any case).
    bool unlockOwed_ = false;
    bool heldByWork_ = false;                     // the write lock is kept until the open unit of work ends
    const unsigned char* mappedHeader_ = nullptr; // the file's first page, mapped shared
    std::size_t mappedLen_ = 0;
    std::uint64_t foreignGen_ = 0, foreignAll_ = 0;
    std::unordered_map<std::uint32_t, std::uint64_t> foreignChanged_; // record -> generation
    // The open cursors over this file: told when a rewrite or reload takes their record away.
    std::vector<Table*> cursors_;
    void tellCursors(bool renumbered);

    friend class Database;
    friend class FileView;
    friend class Table;
    friend class Journal;
    friend class MemoReader;
};

namespace save_hooks {
// Called after each write and each sync of a save outside a unit of work: the tests stop a process
// there, as a crash would.
inline void (*afterStep)() = nullptr;
} // namespace save_hooks

// Reads a file's memos through a window of its own, changing nothing the file shares: one per
// thread reads a table's memos on several threads at once (while nothing writes to the table).
class MemoReader {
public:
    explicit MemoReader(const TableFile& file) : file_(&file) {}
    // The memo's text (empty for block 0), valid until the next read; raises as readMemo does.
    std::string_view read(std::uint32_t block);
    // The memos about to be read start in the blocks firstBlock..lastBlock: that part of the memo
    // file is read at once when it is a few megabytes at most, and from then on a memo outside it is
    // read just as it is asked for. Else reads go on as before.
    void prefetch(std::uint32_t firstBlock, std::uint32_t lastBlock);

private:
    const TableFile* file_;
    TableFile::MemoWindow window_;
    std::string text_;
};

} // namespace dbase
