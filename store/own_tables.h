// The staging and scratch tables of one running copy of the program. Their rows belong to what this
// copy is doing (the items of a head being added, the rows a statistic is counted into), so two
// copies on one data folder must never see, empty or store each other's. Each copy therefore opens
// files of its own: the catalogue's file name behind a prefix naming the copy
// (".kelvaro-copy-<process>-<nonce>.Tmp.dbf"), in the data folder itself, so that a unit of work and
// its journal cover them with the register tables as before (the journal names files of the folder).
// The files are made from the catalogue's layout at the first open and removed when the copy ends.
//
// A copy holds a lock on its lock file (".kelvaro-copy-<process>-<nonce>.lock") for its whole run;
// the files of a copy whose lock is free are a dead copy's and the next start removes them. A lock
// file is made under another name and renamed into place once it is locked, so a starting copy is
// never taken for a dead one. The data folder's own files of these tables (the shipped set, which
// backup, restore and the start-up check work on) are left as they are.
#pragma once

#include "catalogue.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace dbase {
class Database;
}

namespace store {

class OwnTables {
public:
    // Names the copy; nothing is written before claim().
    explicit OwnTables(std::filesystem::path folder);
    // Removes the copy's files and lets go of its lock.
    ~OwnTables();
    OwnTables(const OwnTables&) = delete;
    OwnTables& operator=(const OwnTables&) = delete;

    // The file a table of the catalogue is opened from by this copy: its own for a per-copy table,
    // the data folder's for any other.
    std::string fileName(const TableDef& def) const;

    // Once per run, before the tables open: takes the lock, removes the files of dead copies and the
    // temporary files of kept tags' saves whose writer is gone, and makes this copy's tables (scratch
    // tables: synced at their first write, not here). Raises dbase::Error (the folder cannot be
    // written).
    void claim(dbase::Database& db);
    bool claimed() const { return lockFd_ >= 0; }

    // Removes the files of copies whose lock is free; the number of copies removed. A copy whose
    // lock is held is never touched, nor anything while the journal of a dead process waits to be
    // finished (it may name the dead copy's files).
    static int removeDeadCopies(const std::filesystem::path& folder);

    // "<prefix>" of this copy: ".kelvaro-copy-<process>-<nonce>".
    const std::string& prefix() const { return prefix_; }

private:
    std::filesystem::path folder_;
    std::string prefix_;
    int lockFd_ = -1;

    void removeOwnFiles() noexcept;
};

// The catalogue's file name of a file a copy opens (the per-copy prefix dropped); any other name
// as it is.
std::string_view catalogueFileName(std::string_view fileName);

} // namespace store
