// What the data-file information tells of the data files, without widgets: the sizes and times of a
// data file and of its index and memo files, the stored, deleted and available records of its table,
// and the totals over all tables of the data module. Counting reads the file's records; it never
// switches a shared table's filter or link, so the table keeps its position. A missing file has no
// size (it adds nothing to a total): the engine keeps its indexes in memory and writes no .mdx. An
// entry that is no plain file (a link another account put at a data file's name, a pipe) counts as
// missing: its size and time are never read through it, and the engine opens no table through it.
#pragma once

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace store {
class TDataModule2;
}

namespace statistics {

// An entry of the list: its text, the table component and whether the file has a memo file.
struct DataFileEntry {
    const char* entry;
    const char* table;
    bool memo;
};
const std::vector<DataFileEntry>& dataFileEntries();

struct FileFacts {
    QString name;
    std::optional<std::int64_t> size; // none: the file is missing
    QDateTime modified;
};

struct RecordFacts {
    bool counted = false; // false: the engine refused the count
    std::int64_t stored = 0, available = 0;
};

// The index and memo file names of a data file ("Gyarto.DBF" -> "Gyarto.mdx", "Gyarto.dbt").
QString indexFileName(const QString& dataFile);
QString memoFileName(const QString& dataFile);
// The facts of a file of the data folder (its name as given, matched without regard to case).
FileFacts fileFacts(store::TDataModule2& dm, const QString& name);
// Records of a table of the data module: stored (deleted ones included) and available.
RecordFacts recordFacts(store::TDataModule2& dm, const char* table);

struct DataFileTotals {
    std::int64_t dataBytes = 0, indexBytes = 0, memoBytes = 0;
    std::int64_t stored = 0, available = 0;
    int failedCounts = 0; // tables whose count the engine refused
};
// Over the 46 tables: data files, the index files of the tables opened with an index, the memo files
// that exist; the records of every table.
DataFileTotals dataFileTotals(store::TDataModule2& dm, const std::function<void()>& countFailed = {});

} // namespace statistics
