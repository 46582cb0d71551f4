// The journal of a unit of work. Writes of the open unit are held here; commit writes them to a
// journal file in the data folder, syncs it, applies them to the table files and removes the
// journal. A journal found at start-up is replayed when it is whole and dropped when it is not
// (then no table was touched yet).
#pragma once

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace dbase {

class TableFile;

class Journal {
public:
    explicit Journal(std::filesystem::path folder);

    static constexpr const char* kFileName = "kelvaro.jnl";

    // Replays a journal left behind by a crash; returns true when one was applied.
    bool recover();

    void add(TableFile* file, bool memo, std::uint64_t offset, std::string_view bytes);
    bool empty() const { return writes_.empty(); }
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
    struct Write {
        TableFile* file;
        bool memo;
        std::uint64_t offset;
        std::string bytes;
    };
    std::filesystem::path folder_;
    std::vector<Write> writes_;
    std::set<TableFile*> touched_;
    bool pending_ = false;
};

void syncDirectory(const std::filesystem::path& dir);

} // namespace dbase
