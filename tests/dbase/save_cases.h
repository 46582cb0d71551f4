// The single saves the crash and power-cut tests stop half-way, on one small table with a memo
// field, and what they check afterwards: the table holds its rows as before or as after the save,
// opens writable and takes the next save.
//
// The records are 457 bytes long, so the records saved (all but the fourth) lie across a 512-byte
// sector boundary: a write that reaches the disk in part can leave a record half new (a new TIP
// beside an old ERT). The wide table has three notes more (1219-byte records): a record's kept old
// copy spans three sectors or more, so a write of it can lose a middle sector only.
#pragma once

#include "dbase/database.h"
#include "dbase/layout.h"
#include "dbase/table.h"
#include "dbase/table_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace savecases {

namespace fs = std::filesystem;

inline const char* const kTable = "Hardver.dbf";

inline const char* const kNotes[] = {"MEGJ1", "MEGJ2", "MEGJ3"};

inline std::vector<dbase::FieldDef> fields(bool wide = false) {
    std::vector<dbase::FieldDef> all = {{"SORSZ", 'N', 11, 0},
                                        {"MEGNEV", 'C', 35, 0},
                                        {"TIP", 'C', 200, 0},
                                        {"ERT", 'C', 200, 0},
                                        {"LEIRAS", 'M', 10, 0}};
    if (wide)
        for (const char* note : kNotes)
            all.push_back({note, 'C', 254, 0});
    return all;
}
inline std::vector<dbase::IndexDef> tags() {
    return {{"SORSZ", {"SORSZ"}}, {"MEGNEV", {"MEGNEV"}}};
}

inline std::string longText(char c) {
    return std::string(1300, c); // three memo blocks
}

inline std::string tipOf(long long n) {
    return "tip " + std::to_string(n) + std::string(150, '.');
}
inline std::string ertOf(long long n) {
    return "ért " + std::to_string(n) + std::string(150, ',');
}

inline std::string noteOf(long long n, int i) {
    return "megjegyzés " + std::to_string(n) + "/" + std::to_string(i) + std::string(230, char('a' + i));
}

inline bool wide(const dbase::Table& t) {
    return t.fieldIndex(kNotes[0]) >= 0;
}

inline void addRow(dbase::Table& t, long long n, const std::string& name, const std::string& memo = {}) {
    t.insert();
    t.setInt("SORSZ", n);
    t.setString("MEGNEV", name);
    t.setString("TIP", tipOf(n));
    t.setString("ERT", ertOf(n));
    if (!memo.empty()) t.setMemo("LEIRAS", memo);
    if (wide(t))
        for (int i = 0; i < 3; ++i)
            t.setString(kNotes[i], noteOf(n, i));
    t.post();
}

// Rows 1 and 3 with a memo, row 4 deleted.
inline void fillTable(const fs::path& dir, bool wideTable = false) {
    dbase::Database db(dir);
    db.createTable(kTable, fields(wideTable));
    dbase::Table t(db, kTable, tags());
    t.open();
    addRow(t, 1, "Első", "első leírás");
    addRow(t, 2, "Második");
    addRow(t, 3, "Harmadik", longText('h'));
    addRow(t, 4, "Törölt");
    t.remove();
}

// Every record as the engine reads it (deleted flag, fields, memo), in record order.
inline std::vector<std::string> rowsOf(dbase::Table& t) {
    std::vector<std::string> rows;
    t.setShowDeleted(true);
    for (std::uint32_t r = 1; r <= t.rawRecordCount(); ++r) {
        t.gotoRecNo(r);
        rows.push_back(std::string(t.isDeleted() ? "*" : " ") + t.asString("SORSZ") + "|" +
                       t.asString("MEGNEV") + "|" + t.asString("TIP") + "|" + t.asString("ERT") + "|" +
                       t.memo("LEIRAS"));
        if (wide(t))
            for (const char* note : kNotes)
                rows.back().append("|").append(t.asString(note));
    }
    return rows;
}

inline std::vector<std::string> rowsIn(const fs::path& dir) {
    dbase::Database db(dir);
    dbase::Table t(db, kTable, tags());
    t.open();
    return rowsOf(t);
}

inline void copyFolder(const fs::path& from, const fs::path& to) {
    for (const auto& e : fs::directory_iterator(to))
        fs::remove_all(e.path());
    for (const auto& e : fs::directory_iterator(from))
        if (e.is_regular_file()) fs::copy_file(e.path(), to / e.path().filename());
}

inline std::string bytesOf(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A kept old copy lies past the records the header counts: more than an appended record and its end
// mark (the most a save leaves there without one).
inline bool keptCopyIn(const std::string& file) {
    const auto* h = reinterpret_cast<const unsigned char*>(file.data());
    const std::size_t recLen = dbase::layout::le16(h + dbase::layout::RecordLengthAt);
    return file.size() > dbase::layout::le16(h + dbase::layout::HeaderLengthAt) +
                             std::size_t(dbase::layout::le32(h + dbase::layout::RecordCountAt) + 1) * recLen +
                             1;
}

struct Save {
    const char* what;
    std::function<void(dbase::Table&)> run;
};

inline const std::vector<Save>& saves() {
    static const std::vector<Save> all = {
        {"edit",
         [](dbase::Table& t) {
             t.gotoRecNo(2);
             t.edit();
             t.setString("TIP", "új típus" + std::string(150, '+'));
             t.setString("ERT", "új érték" + std::string(150, '-'));
             t.post();
         }},
        {"append", [](dbase::Table& t) { addRow(t, 5, "Ötödik"); }},
        {"append with a memo", [](dbase::Table& t) { addRow(t, 5, "Ötödik", longText('m')); }},
        {"memo edit",
         [](dbase::Table& t) {
             t.gotoRecNo(1);
             t.edit();
             t.setString("MEGNEV", "Új név");
             t.setMemo("LEIRAS", longText('x'));
             t.post();
         }},
        {"delete",
         [](dbase::Table& t) {
             t.gotoRecNo(3);
             t.remove();
         }},
        {"undelete",
         [](dbase::Table& t) {
             t.setShowDeleted(true);
             t.gotoRecNo(4);
             t.undelete();
         }},
    };
    return all;
}

// The records past the count in the data file `file`, as a reader that reads whole records to the
// file's end (deleted ones too) would show them: none, where at most the end mark or less than a
// record follows the counted records.
inline std::size_t recordsPastTheCount(const std::string& file) {
    const auto* h = reinterpret_cast<const unsigned char*>(file.data());
    const std::size_t recLen = dbase::layout::le16(h + dbase::layout::RecordLengthAt);
    const std::size_t counted = dbase::layout::le16(h + dbase::layout::HeaderLengthAt) +
                                std::size_t(dbase::layout::le32(h + dbase::layout::RecordCountAt)) * recLen;
    return file.size() > counted && recLen > 0 ? (file.size() - counted) / recLen : 0;
}

// The table holds one of `allowed`, opens writable, takes another append, and its file holds whole
// records and the end mark only, with no mark left. The writable open alone leaves nothing past the
// counted records that another program would read as a further record (a kept copy it settles). `held`: a copy that had the table open all along
// makes the next look and the next save.
inline void expectOneOfAndWritable(const fs::path& dir, const std::vector<std::vector<std::string>>& allowed,
                                   dbase::Table* held) {
    std::vector<std::string> now;
    auto check = [&](dbase::Table& t) {
        now = rowsOf(t);
        EXPECT_NE(std::find(allowed.begin(), allowed.end(), now), allowed.end())
            << (allowed.size() == 1 ? "a save that reached the disk was lost"
                                    : "not a state before or after the saves")
            << "\n"
            << ::testing::PrintToString(now);
        addRow(t, 9, "Következő mentés", "új leírás");
    };
    if (held) {
        check(*held);
    } else {
        dbase::Database db(dir);
        dbase::Table t(db, kTable, tags());
        t.open();
        EXPECT_EQ(t.fileData()->damage(), "");
        EXPECT_FALSE(t.fileData()->readOnly());
        EXPECT_EQ(recordsPastTheCount(bytesOf(dir / kTable)), 0u) << "left past the end mark by the open";
        check(t);
    }
    dbase::Database db(dir);
    dbase::Table t(db, kTable, tags());
    t.open();
    EXPECT_EQ(t.fileData()->damage(), "");
    std::vector<std::string> rows = rowsOf(t);
    ASSERT_EQ(rows.size(), now.size() + 1);
    EXPECT_EQ(rows.back().rfind(" 9|Következő mentés|" + tipOf(9) + "|" + ertOf(9) + "|új leírás", 0), 0u)
        << rows.back();
    rows.pop_back();
    EXPECT_EQ(rows, now);
    const std::string file = bytesOf(dir / kTable);
    const auto* h = reinterpret_cast<const unsigned char*>(file.data());
    EXPECT_EQ(file.size(), dbase::layout::le16(h + dbase::layout::HeaderLengthAt) +
                               std::size_t(dbase::layout::le32(h + dbase::layout::RecordCountAt)) *
                                   dbase::layout::le16(h + dbase::layout::RecordLengthAt) +
                               1)
        << "whole records and the end mark";
    EXPECT_FALSE(dbase::layout::writeMarked(h));
}

// The table holds `before` or `after` (`after` only, when `afterOnly`), as expectOneOfAndWritable.
inline void expectBeforeOrAfterAndWritable(const fs::path& dir, const std::vector<std::string>& before,
                                           const std::vector<std::string>& after, dbase::Table* held,
                                           bool afterOnly = false) {
    if (afterOnly)
        expectOneOfAndWritable(dir, {after}, held);
    else
        expectOneOfAndWritable(dir, {before, after}, held);
}

} // namespace savecases
