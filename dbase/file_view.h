// What the program outside the engine reads of the file under an open table: its name, whether it
// takes writes, the damage found in it, the stamp of its records and the records' raw bytes. The grid,
// the statistics and the command-line tools read through it; what else the table file keeps stays
// the engine's own. A read of the records (their count, a record, a scan, a tag's order, a memo
// reader) makes a view the disk stopped half-way as it was read again (a unit given up) whole first,
// or is refused with the disk's error: it never shows a record of a unit that was not stored.
#pragma once

#include "error.h"
#include "schema.h"
#include "table_file.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace dbase {

class FileView {
public:
    FileView() = default;
    explicit FileView(TableFile* file) : file_(file) {}

    // False for a closed table: nothing else may be asked then.
    explicit operator bool() const { return file_ != nullptr; }
    // The same for every table open on one file: tells whether two tables share their file.
    const void* identity() const { return file_; }

    const std::filesystem::path& path() const { return file_->path(); }
    // A damaged file, a file without write permission and a query result take no writes.
    bool readOnly() const { return file_->readOnly(); }
    // Why the file is read-only although its records are readable; empty for a sound file.
    const std::string& damage() const { return file_->damage(); }
    ErrorCode damageCode() const { return file_->damageCode(); }
    // The same damage as facts, for a text in the user's language.
    using Damage = TableFile::Damage;
    const Damage& damageFacts() const { return file_->damageFacts(); }
    // Changes whenever a record of the file changes, by this program or by another copy once a table
    // of the file has caught up with it.
    std::uint64_t stamp() const { return file_->stamp(); }

    const Schema& schema() const { return file_->schema(); }
    std::uint32_t recordCount() const { return whole().recordCount(); }
    // A record's bytes (the first is '*' for a soft-deleted one): use them at once, before reading
    // many other records.
    const char* record(std::uint32_t recNo) const { return whole().record(recNo); }
    // `f(recNo, bytes)` for the records first..last in record order, read in large pieces past the
    // record cache; safe on several threads at once.
    void scan(std::uint32_t first, std::uint32_t last,
              const std::function<void(std::uint32_t, const char*)>& f) const {
        whole().scan(first, last, f);
    }
    // Copies the records first..last to dst, which has room for them; safe on several threads at once.
    void copyRecords(std::uint32_t first, std::uint32_t last, char* dst) const {
        whole().copyRecords(first, last, dst);
    }
    // The record numbers in the order of the index `name` a table of the file has opened; empty when
    // no table has.
    std::vector<std::uint32_t> indexOrder(std::string_view name) const;
    // The bytes the record cache of a file may hold, and the blocks this file has in it now.
    static std::size_t cacheBytes() { return TableFile::cacheBytes(); }
    std::size_t cachedBlocks() const { return file_->cachedBlocks(); }
    // Reads memos on a thread of its own.
    MemoReader memoReader() const { return MemoReader(whole()); }

private:
    TableFile* file_ = nullptr;
    const TableFile& whole() const {
        file_->finishLoad();
        return *file_;
    }
};

} // namespace dbase
