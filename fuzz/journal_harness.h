// What the journal fuzz target does with one input, kept apart so that the engine's tests run the
// committed seeds through the same steps. The input is a journal planted beside an engine-made table
// of three rows (Fuzz.dbf and its memo file): its first byte is the entry count, its second the
// table's unfinished flag (bit 0), the rest the entries as a journal file holds them. The harness
// seals it as the engine does (the trailer, the count, the hash), so the fuzzer gets past the hash
// to the entries; then a reader that may not write and a writable database open the table, read
// every row and memo, and the writer appends a row. Engine errors are the expected answer to a
// journal no unit wrote; a crash, a hang or a sanitizer report is a bug.
#pragma once

#include "dbase/database.h"
#include "dbase/error.h"
#include "dbase/journal.h"
#include "dbase/table.h"
#include "dbase/tag_file.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace journal_fuzz {

namespace fs = std::filesystem;

inline const char* const kTable = "Fuzz.dbf";
inline const char* const kMemo = "Fuzz.dbt";
inline const char* const kJournal = "kelvaro-1-00000000000000f1.jnl";

inline std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void spill(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// The table's files as the engine made them: SORSZ N(5), NEV C(10), LEIRAS M; rows 1 to 3, the
// second with a memo. Made once in `dir`.
struct Pristine {
    std::string dbf, dbt;
};

inline Pristine makePristine(const fs::path& dir) {
    fs::create_directories(dir);
    {
        dbase::Database db(dir);
        db.createTable(kTable, {{"SORSZ", 'N', 5, 0}, {"NEV", 'C', 10, 0}, {"LEIRAS", 'M', 10, 0}});
        dbase::Table t(db, kTable);
        t.open();
        for (int n = 1; n <= 3; ++n) {
            t.insert();
            t.setInt("SORSZ", n);
            t.setString("NEV", "sor " + std::to_string(n));
            if (n == 2) t.setMemo("LEIRAS", "a második sor leírása");
            t.post();
        }
    }
    return {slurp(dir / kTable), slurp(dir / kMemo)};
}

// The journal file of the input: "KVJNL001", the entries, "END!", the count and the FNV-1a hash.
inline std::string journalOf(const std::uint8_t* data, std::size_t size) {
    auto put = [](std::string& out, std::uint64_t v, int n) {
        for (int i = 0; i < n; ++i)
            out += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    std::string out = "KVJNL001";
    if (size > 2) out.append(reinterpret_cast<const char*>(data) + 2, size - 2);
    out += "END!";
    put(out, size > 0 ? data[0] : 0, 8);
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : out) {
        h ^= c;
        h *= 1099511628211ull;
    }
    put(out, h, 8);
    return out;
}

// Every row and memo of the table as `db` shows it, "|"-joined; or "error" where it is refused.
inline std::string readAll(dbase::Database& db, bool append) {
    std::string out;
    dbase::Table t(db, kTable);
    t.open();
    t.setShowDeleted(true);
    for (t.first(); !t.eof(); t.next())
        out += t.asString("SORSZ") + ":" + t.asString("NEV") + ":" + t.memo("LEIRAS") + "|";
    if (append) {
        t.insert();
        t.setInt("SORSZ", 9);
        t.setString("NEV", "új");
        t.setMemo("LEIRAS", "új leírás");
        t.post();
    }
    return out;
}

struct Outcome {
    std::string reader, writer; // the rows each read, or "error"
    bool journalLeft = false;
};

// Lays the input over the pristine table in `dir` and runs the reader and the writer.
inline Outcome run(const fs::path& dir, const Pristine& pristine, const std::uint8_t* data, std::size_t size) {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec))
        if (e.path().filename() != dbase::tag_file::kFolder) fs::remove_all(e.path(), ec);
    std::string dbf = pristine.dbf;
    dbf[14] = static_cast<char>(size > 1 ? data[1] & 1 : 0);
    spill(dir / kTable, dbf);
    spill(dir / kMemo, pristine.dbt);
    spill(dir / kJournal, journalOf(data, size));
    Outcome o;
    try {
        dbase::Database db(dir, /*readOnly=*/true);
        o.reader = readAll(db, false);
    } catch (const dbase::Error&) {
        o.reader = "error";
    }
    try {
        dbase::Database db(dir);
        o.writer = readAll(db, true);
    } catch (const dbase::Error&) {
        o.writer = "error";
    }
    o.journalLeft = fs::exists(dir / kJournal);
    return o;
}

} // namespace journal_fuzz
