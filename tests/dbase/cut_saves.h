// Saves left unfinished on the disk, for the tests of what readers and writers make of them: the memo
// edit of save_cases.h torn by a power cut while its record was written, a unit of work over two
// tables killed after any of its applied writes, a restore killed before any of its renames, and
// journals made by hand (a foreign account's, a planted one).
#pragma once

#include "dbase/database.h"
#include "dbase/error.h"
#include "dbase/fault.h"
#include "dbase/file_writes.h"
#include "dbase/folder_files.h"
#include "dbase/journal.h"
#include "dbase/layout.h"
#include "dbase/staging_folder.h"
#include "dbase/table.h"
#include "dbase/table_file.h"
#include "tests/dbase/save_cases.h"
#include "tests/support/other_account.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>
#include <utility>
#include <vector>

namespace cutsaves {

namespace fs = std::filesystem;
using namespace savecases;

// The second table the unit of work writes, beside the register's.
inline const char* const kMoves = "Mozgas.dbf";

inline void fillMoves(const fs::path& dir) {
    dbase::Database db(dir);
    db.createTable(kMoves, {{"SORSZ", 'N', 11, 0}, {"MEGJ", 'C', 40, 0}});
    dbase::Table t(db, kMoves);
    t.open();
    for (int n : {1, 2}) {
        t.insert();
        t.setInt("SORSZ", n);
        t.setString("MEGJ", "mozgás " + std::to_string(n));
        t.post();
    }
}

// The folder "data" in `top`, shared by the accounts of `group` (set-group-ID, every file group-
// writable): the register and the moves as fillTable and fillMoves leave them, a table no unit
// touches (Egyeb.dbf), and the commit lock's file a unit makes.
inline fs::path sharedUnitFolder(const fs::path& top, gid_t group) {
    const fs::path data = testsupport::groupFolder(top, group, 02775);
    fillTable(data);
    fillMoves(data);
    {
        dbase::Database db(data);
        db.createTable("Egyeb.dbf", {{"SORSZ", 'N', 11, 0}});
        dbase::UnitOfWork unit(db); // the commit lock's file
        unit.commit();
    }
    testsupport::shareWithGroup(data, group);
    return data;
}

// Empties the register and the moves together, through one journal of renames, as a copy that then
// ends.
inline void emptyBoth(const fs::path& data) {
    dbase::Database db(data);
    dbase::Table h(db, kTable, tags());
    h.setExclusive(true);
    h.open();
    dbase::Table m(db, kMoves);
    m.setExclusive(true);
    m.open();
    dbase::Table::emptyTables({&h, &m});
}

// The register's rows and the moves' rows, as a database opened on `dir` shows them.
inline std::vector<std::string> rowsOfBoth(dbase::Database& db) {
    dbase::Table h(db, kTable, tags());
    h.open();
    std::vector<std::string> rows = rowsOf(h);
    dbase::Table m(db, kMoves);
    m.open();
    for (m.first(); !m.eof(); m.next())
        rows.push_back(m.asString("SORSZ") + "|" + m.asString("MEGJ"));
    return rows;
}

// Runs `body` in a child process, which the body's hook may end at a step with _exit(0); false when
// the body ran to its end first. A body that throws is a test's fault.
inline bool stoppedInChild(const std::function<void()>& body) {
    const pid_t child = fork();
    if (child == 0) {
        alarm(60);
        try {
            body();
        } catch (...) {
            _exit(2);
        }
        _exit(1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 2) << "the save failed";
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A copy that dies as its unit adding row 5 to the register in `dir` (with `memo`, where given) is
// made whole (its journal and the folder synced), before any table is written: the journal is left
// for the next copy to finish.
inline bool diedWithRowFiveJournalled(const fs::path& dir, const std::string& memo = {}) {
    return stoppedInChild([&] {
        dbase::Database other(dir);
        dbase::Table o(other, kTable, tags());
        o.open();
        dbase::journal_hooks::afterJournalSync = [](int s) {
            if (s == 2) _exit(0);
        };
        dbase::UnitOfWork unit(other);
        addRow(o, 5, "Ötödik", memo);
        unit.commit();
    });
}

// The writes of the unit of work over the register `h` and the moves `m` (killUnitAt): an edit of row
// 2 of the register, an append with a memo, and an append to the moves.
inline void writeUnitOfBoth(dbase::Table& h, dbase::Table& m) {
    h.gotoRecNo(2);
    h.edit();
    h.setString("MEGNEV", "Második, a mozgással");
    h.post();
    addRow(h, 5, "Ötödik", longText('u'));
    m.insert();
    m.setInt("SORSZ", 3);
    m.setString("MEGJ", "mozgás 3, az ötödikhez");
    m.post();
}

// killUnitAt's stop once the unit's journal is whole, before any write of it is applied.
inline constexpr std::size_t kJournalWhole = ~std::size_t(0);

// One unit of work: an edit of row 2 of the register, an append with a memo, and an append to the
// moves. Run in a child process on `dir`, which dies right after the unit's `stopAfter`th applied
// write (kJournalWhole: before the first); false when the unit was whole before it got there (0:
// never stopped).
inline bool killUnitAt(const fs::path& dir, std::size_t stopAfter) {
    static std::size_t stop = 0;
    stop = stopAfter;
    return stoppedInChild([&] {
        dbase::Database db(dir);
        dbase::Table h(db, kTable, tags());
        h.open();
        dbase::Table m(db, kMoves);
        m.open();
        dbase::journal_hooks::afterApplyingWrite = [](std::size_t written) {
            if (written == stop) _exit(0);
        };
        dbase::journal_hooks::afterJournalSync = [](int step) {
            if (step == 2 && stop == kJournalWhole) _exit(0);
        };
        dbase::UnitOfWork unit(db);
        writeUnitOfBoth(h, m);
        unit.commit();
    });
}

// The register's files in `dir` as a backup holds them, data file first: each name and its bytes.
inline std::vector<std::pair<std::string, std::string>> registerIn(const fs::path& dir) {
    return {{kTable, bytesOf(dir / kTable)}, {"Hardver.dbt", bytesOf(dir / "Hardver.dbt")}};
}

// Restores tables of `dir` from `files` (each name and its bytes) as a copy does: stages them in a
// staging folder of its own and renames them over the tables' files through a journal of renames, in
// the order given. `beforeRenames` runs once they are staged. The renames' warning, if any.
inline std::optional<dbase::Error> restoreFiles(const fs::path& dir,
                                                const std::vector<std::pair<std::string, std::string>>& files,
                                                const std::function<void()>& beforeRenames = {}) {
    dbase::Database db(dir);
    const dbase::StagingFolder staging = db.files().makeStaging();
    std::vector<std::pair<fs::path, fs::path>> renames;
    for (const auto& [name, bytes] : files) {
        const int fd = staging.folder().makeExact(name, O_WRONLY);
        dbase::file_writes::writeAll(fd, bytes.data(), bytes.size(), 0, staging.folder().pathOf(name));
        dbase::file_writes::syncAll(fd, staging.folder().pathOf(name));
        ::close(fd);
        renames.emplace_back(staging.folder().pathOf(name), db.folder() / name);
    }
    staging.folder().sync();
    if (beforeRenames) beforeRenames();
    return db.journal().replaceFiles(staging, renames);
}

// A copy that restores tables of `dir` from `files` (restoreFiles) and dies just before its
// `beforeRename`th rename (0: once the journal is whole, before any rename). Run in a child process;
// false when it got through first.
inline bool killedRestore(const fs::path& dir, const std::vector<std::pair<std::string, std::string>>& files,
                          int beforeRename) {
    static int renamesSeen = 0, stopBefore = 0;
    renamesSeen = 0;
    stopBefore = beforeRename;
    return stoppedInChild([&] {
        (void)restoreFiles(dir, files, [] {
            dbase::fault::setHook([](dbase::fault::Step step, const fs::path&) {
                if (step == dbase::fault::Step::Rename && ++renamesSeen == stopBefore) _exit(0);
                return std::error_code();
            });
            dbase::journal_hooks::afterJournalSync = [](int step) {
                if (step == 2 && stopBefore == 0) _exit(0);
            };
        });
    });
}

// Runs `save` on the register in a child process that dies right after its `stopAt`th write or
// sync; false when the save finished before it got there.
inline bool crashSaveAt(const fs::path& dir, const Save& save, int stopAt) {
    static int steps = 0, stop = 0;
    steps = 0;
    stop = stopAt;
    return stoppedInChild([&] {
        dbase::Database db(dir);
        dbase::Table t(db, kTable, tags());
        t.open();
        dbase::save_hooks::afterStep = [] {
            if (++steps == stop) _exit(0);
        };
        save.run(t);
    });
}

// Writes `bytes` over the file at `p` (made where missing), keeping the mode of a file that is there.
// A file its owner may not write (a journal, 0400) is written as root would: its owner's write bit
// is set for the write and taken back after. Throws where the bytes are not written.
inline void writeBytes(const fs::path& p, const std::string& bytes) {
    struct stat st {};
    const bool readOnly = ::stat(p.c_str(), &st) == 0 && ::access(p.c_str(), W_OK) != 0 && errno == EACCES;
    if (readOnly && ::chmod(p.c_str(), st.st_mode | S_IWUSR) != 0)
        throw std::system_error(errno, std::generic_category(), "cannot make writable: " + p.string());
    bool written = false;
    {
        std::ofstream out(p, std::ios::binary | std::ios::trunc);
        written = static_cast<bool>(out << bytes) && static_cast<bool>(out.flush());
    }
    if (readOnly) ::chmod(p.c_str(), st.st_mode & 07777);
    if (!written) throw std::runtime_error("cannot write " + p.string());
}

// Sets or clears the table's unfinished-unit flag (header byte 14) by hand.
inline void setFlag(const fs::path& table, bool on) {
    std::string bytes = bytesOf(table);
    bytes[dbase::layout::UnfinishedFlagAt] = on ? 1 : 0;
    writeBytes(table, bytes);
}

// The memo edit of save_cases.h (row 1: a new name and a new memo) cut by a power loss while its
// record was written, into `dir` (which holds the register as fillTable leaves it): the mark and the
// kept copy on the disk, the record's first 512-byte sector new (the new name), the rest old (the
// old memo's block number). A writable open puts the old record back.
inline void tearMemoEdit(const fs::path& dir) {
    const Save& edit = saves()[3];
    const fs::path whole = dir.string() + "-whole";
    fs::create_directories(whole);
    copyFolder(dir, whole);
    {
        dbase::Database db(whole);
        dbase::Table t(db, kTable, tags());
        t.open();
        edit.run(t);
    }
    const std::string after = bytesOf(whole / kTable);
    const fs::path scratch = dir.string() + "-stopped";
    fs::create_directories(scratch);
    // The last stop before the record is touched: marked, the kept copy there, the record old.
    std::string stopped;
    const std::string before = bytesOf(dir / kTable);
    const auto* h = reinterpret_cast<const unsigned char*>(before.data());
    const std::size_t at = dbase::layout::le16(h + dbase::layout::HeaderLengthAt);
    const std::size_t len = dbase::layout::le16(h + dbase::layout::RecordLengthAt);
    for (int stopAt = 1; stopAt < 40; ++stopAt) {
        copyFolder(dir, scratch);
        if (!crashSaveAt(scratch, edit, stopAt)) break;
        const std::string now = bytesOf(scratch / kTable);
        if (!dbase::layout::writeMarked(reinterpret_cast<const unsigned char*>(now.data())) ||
            now.compare(at, len, before, at, len) != 0)
            continue;
        stopped = now;
        copyFolder(scratch, whole); // its memo file too
    }
    fs::remove_all(scratch);
    if (stopped.empty()) return;
    stopped.replace(at, 512 - at, after, at, 512 - at);
    copyFolder(whole, dir);
    writeBytes(dir / kTable, stopped);
    fs::remove_all(whole);
}

// A journal as the engine writes it: "KVJNL001", the entries, "END!", their count and the FNV-1a
// hash of all before it. A write names a file, an offset and bytes; a rename a source and a target.
struct JournalEntry {
    bool rename;
    std::string name, target; // a rename's source and target
    std::uint64_t offset = 0;
    std::string bytes;
};

inline std::string journalBytes(const std::vector<JournalEntry>& entries) {
    auto put = [](std::string& out, std::uint64_t v, int n) {
        for (int i = 0; i < n; ++i)
            out += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    std::string out = "KVJNL001";
    for (const JournalEntry& e : entries) {
        out += e.rename ? '\x02' : '\x01';
        put(out, e.name.size(), 2);
        out += e.name;
        if (e.rename) {
            put(out, e.target.size(), 2);
            out += e.target;
        } else {
            put(out, e.offset, 8);
            put(out, e.bytes.size(), 4);
            out += e.bytes;
        }
    }
    out += "END!";
    put(out, entries.size(), 8);
    std::uint64_t hash = 1469598103934665603ull;
    for (unsigned char c : out) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    put(out, hash, 8);
    return out;
}

// The journal files in the folder, by name.
inline std::vector<std::string> journalsIn(const fs::path& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir))
        if (dbase::Journal::isJournalName(e.path().filename().string()))
            out.push_back(e.path().filename().string());
    return out;
}

// A refused save as "why|journal|owner".
inline std::string refusal(const dbase::SaveCutError& e) {
    return std::to_string(int(e.why())) + "|" + e.journal() + "|" + e.owner();
}

// One save of a row to the register; "saved", or what refused it.
inline std::string saveRow(const fs::path& dir, long long n, const std::string& name) {
    try {
        dbase::Database db(dir);
        dbase::Table t(db, kTable, tags());
        t.open();
        addRow(t, n, name);
        return "saved";
    } catch (const dbase::SaveCutError& e) {
        return "refused|" + refusal(e);
    } catch (const dbase::Error& e) {
        return std::string("error: ") + e.what();
    }
}

} // namespace cutsaves
