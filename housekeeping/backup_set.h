// The backup table set: the tables that backup and restore close, archive and bring back, in their
// order; the guard that keeps them closed for a run; the files of the set; the backup log row.
#pragma once

#include "housekeeping/archive.h"

#include <QString>

#include <filesystem>
#include <string>
#include <vector>

namespace store {
class TDataModule2;
}
namespace dbase {
class Database;
}

namespace housekeeping {

// The 43 table components of the set, in the order of closing, reopening and archiving.
const std::vector<std::string>& backupTableSet();

// The files of the set in the data folder, each under its bare name as the folder spells it: every
// table's data file and, when the table has memo fields, its memo file.
std::vector<ArchiveEntry> backupFiles(const dbase::Database& db);
// What a restore may bring back: the set's tables with their memo flag and fields.
std::vector<RestoreTable> restoreTables();
// Whether `path` names one of the program's own files in the data folder (a table, memo or index
// file of any table, or the journal).
bool isProgramFile(store::TDataModule2& dm, const std::filesystem::path& path);

// Closes the tables of the set (row 1 to 43) for its lifetime and opens them again in the same
// order, with their index, filter and master link, on every path. reopen() does it at once and
// raises the first error after trying every table; the destructor swallows errors.
class ClosedDataTables {
public:
    explicit ClosedDataTables(store::TDataModule2& dm);
    ~ClosedDataTables();
    ClosedDataTables(const ClosedDataTables&) = delete;
    ClosedDataTables& operator=(const ClosedDataTables&) = delete;
    void reopen();

private:
    store::TDataModule2& dm_;
    bool open_ = false;
};

// Holds every file of the set for its lifetime: each data file with the engine's open lock taken
// exclusively (the lock every open of a table holds shared), or as holdForReading() takes it where
// this account may only read the file, each memo file open beside it. Raises
// dbase::Error, holding nothing: DBIERR_NEEDEXCLACCESS when another copy of the program or another
// open of this one has a file, DBIERR_NOTPLAINFILE naming the entry when a link, pipe or other
// special entry stands at a name of the set (none is waited on).
class ExclusiveFiles {
public:
    explicit ExclusiveFiles(store::TDataModule2& dm);
    ~ExclusiveFiles();
    ExclusiveFiles(const ExclusiveFiles&) = delete;
    ExclusiveFiles& operator=(const ExclusiveFiles&) = delete;

    // The files of the set as backupFiles() names them, each with the descriptor held (-1 for a file
    // that is missing: the archive fails on it by name).
    const std::vector<ArchiveEntry>& files() const { return files_; }

private:
    void letGo();
    std::vector<ArchiveEntry> files_;
};

// One row of the backup log "M_naplo.DBF".
struct LogRow {
    QString operation;         // MUC
    QString archive;           // CFALL
    qint64 size = 0;           // MERET
    bool protectedRun = false; // VEDELEM
    QString result;            // EREDM
};
// Appends the row, dated now in the program's own date form ("yyyy.MM.dd HH:mm:ss").
void appendLogRow(store::TDataModule2& dm, const LogRow& row);

} // namespace housekeeping
