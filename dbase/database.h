// A data folder: the place tables are opened from, the registry of open table files (so several
// cursors share one open file) and the journal that makes a multi-record operation all or nothing.
#pragma once

#include "schema.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace dbase {

class TableFile;
class Journal;

class Database {
public:
    // Binds the folder; replays a journal left behind by a crash.
    explicit Database(std::filesystem::path folder);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    const std::filesystem::path& folder() const { return folder_; }

    // The path of a file in the folder, its name matched case-insensitively; the name as given when
    // no such file exists yet.
    std::filesystem::path resolve(std::string_view fileName) const;
    bool exists(std::string_view fileName) const;

    // Writes a new empty table in dBASE IV layout (with a .dbt memo file when a field needs one).
    // Fails when a file of that name exists.
    void createTable(std::string_view fileName, std::vector<FieldDef> fields);

    // Unit of work: between begin and commit every write is held back; commit journals the record
    // images, syncs the journal, writes the tables and removes the journal. Rollback restores the
    // open tables to what the files hold. An inner begin joins the outer unit; an inner rollback makes
    // the whole unit roll back (its commit then raises and writes nothing).
    void beginWork();
    void commitWork();
    void rollbackWork();
    bool inWork() const;

    // Each write outside a unit of work is synced to disk (on by default; bulk loaders turn it off).
    void setSyncWrites(bool on) { syncWrites_ = on; }
    bool syncWrites() const { return syncWrites_; }

    // Engine internals: the shared open file of a table.
    std::shared_ptr<TableFile> openFile(std::string_view fileName, bool exclusive);
    Journal& journal() { return *journal_; }

private:
    std::filesystem::path folder_;
    std::map<std::string, std::weak_ptr<TableFile>> open_; // by lower-case resolved path
    std::unique_ptr<Journal> journal_;
    int workDepth_ = 0;
    bool rollbackOnly_ = false;
    bool syncWrites_ = true;
};

// RAII unit of work: rolls back unless committed.
class UnitOfWork {
public:
    explicit UnitOfWork(Database& db) : db_(db) { db_.beginWork(); }
    ~UnitOfWork();
    void commit();
    UnitOfWork(const UnitOfWork&) = delete;
    UnitOfWork& operator=(const UnitOfWork&) = delete;

private:
    Database& db_;
    bool done_ = false;
};

} // namespace dbase
