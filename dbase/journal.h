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
// process keeps a lock on its journal file while it exists. While a commit applies its writes the
// tables carry the unfinished-unit flag (header byte 14), so another process that finds the flag
// under a table's write lock knows the writer died half-way and replays its journal first.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace dbase {

class Database;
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
    // Journals in the folder whose process is gone; looks only, writes nothing.
    static std::vector<std::filesystem::path> orphans(const std::filesystem::path& folder);

    // Replays the journals of processes that are gone (the caller holds the commit lock); returns
    // true when one was applied.
    bool recover();
    // A journal of a live process, still to be finished, writes to the file of this name.
    bool livePendingFor(const std::string& fileName);

    void add(TableFile* file, bool memo, std::uint64_t offset, std::string_view bytes);
    bool empty() const { return files_.empty(); }
    // Journals, syncs and applies the held writes. When applying fails after the journal is safe,
    // the unit stands (memory keeps it) and the journal stays pending: finishPending replays it
    // before the next write, so nothing is written over a half-applied table.
    void commit();
    void finishPending();
    // Drops the held writes; returns the files whose memory state must be reloaded.
    std::set<TableFile*> discard();
    // Replaces files by renaming prepared new ones over them, journalled so that a crash between
    // the renames is finished at the next start. The new files lie in the folder or in a folder of
    // it (a staging folder); the replaced ones in the folder.
    void replaceFiles(const std::vector<std::pair<std::filesystem::path, std::filesystem::path>>& renames);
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

    // Writes the pieces one after the other to this process's journal file, locked, and syncs it.
    void writeOwn(const std::vector<std::string_view>& pieces);
    // Drops the held writes, keeping their largest buffers.
    void clearWrites();
    void removeOwn();
    // Applies a whole journal under the write locks of its tables; false when it is not whole.
    // `remove` takes the journal away once the writes are synced, before the tables lose their flag.
    bool replay(const std::string& buf, const std::filesystem::path& jpath,
                const std::function<void()>& remove);
};

void syncDirectory(const std::filesystem::path& dir);

namespace journal_hooks {
// Called after each write (extent) a commit applies, with the number applied so far: the tests stop a
// process there to see what another one makes of a half-applied unit.
inline void (*afterApplyingWrite)(std::size_t written) = nullptr;
} // namespace journal_hooks

} // namespace dbase
