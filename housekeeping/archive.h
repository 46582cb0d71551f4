// The backup archive over libzip: writing a checked archive of a set of files, and bringing an
// archive back into a data folder through a staging folder, all or nothing. No Qt and no forms here.
#pragma once

#include "dbase/journal.h"
#include "dbase/schema.h"

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace dbase {
class Database;
class FolderFiles;
} // namespace dbase

namespace housekeeping {

// A file name in lower case (ASCII letters), and without its last extension.
std::string lowerName(std::string name);
std::string fileStem(const std::string& fileName);

// Percent done of the current file and of the whole run, 0..100.
struct ArchiveProgress {
    std::function<void(int)> item;
    std::function<void(int)> total;
};

// A failed archive write; the text names what failed (for the log, never a password), and file()
// the file of the set that could not be read, when the fault was one.
class ArchiveError : public std::runtime_error {
public:
    explicit ArchiveError(const std::string& text, std::filesystem::path file = {})
        : std::runtime_error(text), file_(std::move(file)) {}
    const std::filesystem::path& file() const { return file_; }

private:
    std::filesystem::path file_;
};

// A file to archive under a bare entry name: read through `fd` from its start when one is given
// (the caller keeps it open and locked for the run, so what is archived is the file it holds, not
// whatever the name meets meanwhile), else opened at `path` for the run, never through a link and
// never waiting on a pipe or device there.
struct ArchiveEntry {
    std::string name;
    std::filesystem::path path;
    int fd = -1;
};

// Writes the files into a temporary file next to `target` (deflate level 9; AES-256 with a
// non-empty password), reads it back whole (every entry decompressed, CRC and password checked,
// names and sizes compared with the files) and only then renames it over `target`, then syncs its
// folder. Raises ArchiveError, with the disk's words where the disk refused a call; then nothing
// appears under `target` (an older file there stays), except where that last folder sync fails: the
// archive stands at its name, but the run is not taken for done (a power cut may lose the name).
// Every file is opened and checked to be a plain file before anything is written. The temporary file
// is named and locked as dbase/temp_files.h says, and goes on every path the disk lets it; what a
// killed run, or one whose disk refused the removal, left goes at the next backup of `target`, which
// removes such files first. Every write, sync, making, rename and removal goes through the engine's
// write layer, every open, look and read through its read layer.
void writeArchive(const std::filesystem::path& target, const std::vector<ArchiveEntry>& entries,
                  const std::string& password, const ArchiveProgress& progress = {});

// A table an archive may bring back: its data file name as the program spells it, whether it has a
// memo file, and the fields a staged copy must hold.
struct RestoreTable {
    std::string fileName;
    bool memo = false;
    std::vector<dbase::FieldDef> fields;
};

enum class RestoreStatus {
    Restored,      // every file replaced
    NotAnArchive,  // no readable ZIP, or no entries
    Refused,       // a foreign, damaged or hostile archive; nothing changed
    WrongPassword, // an entry needs a password that was not given or does not fit; nothing changed
};

struct RestoreResult {
    RestoreStatus status = RestoreStatus::Refused;
    int count = 0;        // files replaced
    std::string badEntry; // the entry at fault, when one is
    std::string detail;   // why, for diagnostics
    // Restored, though the disk is not yet all the restore says: the engine's commit notice shows
    // that warning (Journal::replaceFiles tells it), and the journal finishes it before the next write.
};

// Brings the archive's files of `tables` back into the folder of `db`: checks every entry name
// first (bare names of the set only, no links, no names equal but for case, every data file
// present), reads the entries whole into a private staging folder of the data folder (one only
// this account can reach, dbase::StagingFolder) under the names the folder already uses, opens each
// staged table and checks its fields, then renames all of them into place in one journalled step.
// Index (.MDX) entries and memo entries of tables without a memo are accepted and not written. An
// empty password means none. Until the renames nothing in the folder changes, and the staging
// folder is removed on every path but one: renames begun and not finished, which the journal
// finishes from it. A file the data folder's disk will not take (no room, no right) raises the
// engine's DBIERR_WRITEERR naming it, nothing changed: the archive is not at fault.
// Nothing is renamed under another open of a table it replaces: before the renames each data file
// in place is held as holdAlone() holds it, until they are made; where another copy of the program,
// or another open of this one, has one, DBIERR_NEEDEXCLACCESS is raised naming it, and where this
// account may only read one, DBIERR_TABLEREADONLY naming it; nothing changes. `held` are
// the caller's own descriptors of the files holding their open lock already (the run's
// ExclusiveFiles): a file one of them holds counts as the restore's own, held alone only where that
// descriptor may write it.
RestoreResult restoreArchive(dbase::Database& db, const std::filesystem::path& archive,
                             const std::vector<RestoreTable>& tables, const std::string& password,
                             const ArchiveProgress& progress = {},
                             const std::vector<ArchiveEntry>& held = {});

// The data file `name` of `folder` opened for its open lock: for writing, or for reading where this
// account may only read it; never through a link (DBIERR_NOTPLAINFILE), never waiting on a pipe. -1
// with errno set where it is missing.
int openForHold(const dbase::FolderFiles& folder, const std::string& name);
// Takes the engine's open lock (the one every open of a table holds shared) through `fd` of the data
// file `file` exclusively, as the file's only holder, without waiting; held until `fd` is closed: no
// other open of the table comes in meanwhile. Raises DBIERR_NEEDEXCLACCESS naming `file` where
// another open has it, and DBIERR_TABLEREADONLY naming it where `fd` may only read it (this account
// has no write permission): such a descriptor can hold no exclusive lock, so the file cannot be held
// alone, and nothing may rename over it. The disk's failure at the lock is raised as a read error
// naming `file`, never as another open.
void holdAlone(int fd, const std::filesystem::path& file);
// Takes the open lock through `fd` for reading the file (a backup), without waiting: exclusively as
// holdAlone() does, or, through a descriptor that may only read, shared while no other open holds
// it, which keeps every open for sole use out but not a later shared open. False where another open
// has the file; the lock is held until `fd` is closed. The disk's failure at the lock is raised as a
// read error naming `file`.
bool holdForReading(int fd, const std::filesystem::path& file);

} // namespace housekeeping
