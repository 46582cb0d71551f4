// The operations that write a data folder, on a small fixture of two tables (one with a memo file and
// a tag), for the tests that follow every call or lock an operation makes: a save with a memo, a unit
// of work over both tables, an open, a pack and an emptying. Plain C++, for the engine's tests.
#pragma once

#include "dbase/database.h"
#include "dbase/table.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace seamops {

inline const char* const kItems = "Tetel.dbf"; // with a memo file and a tag by name
inline const char* const kNames = "Nevek.dbf";

inline std::vector<dbase::IndexDef> nameTag() {
    return {{"NEV", {"NEV"}}};
}

// Both tables with three rows, the third deleted (so a pack has something to do); the items with memos.
inline void makeFixture(const std::filesystem::path& folder) {
    dbase::Database db(folder);
    db.createTable(kItems, {{"NEV", 'C', 20, 0}, {"MEGJ", 'M', 10, 0}});
    db.createTable(kNames, {{"NEV", 'C', 20, 0}});
    for (const char* table : {kItems, kNames}) {
        dbase::Table t(db, table);
        t.open();
        for (const char* name : {"alma", "beta", "dio"}) {
            t.insert();
            t.setString("NEV", name);
            if (table == kItems) t.setMemo("MEGJ", std::string("jegyzet: ") + name);
            t.post();
        }
        t.gotoRecNo(3);
        t.remove();
    }
}

// The rows as a new start reads them: each one's name, a '*' before a deleted one's.
inline std::string stored(const std::filesystem::path& folder, const char* table) {
    dbase::Database db(folder);
    dbase::Table t(db, table);
    t.open();
    t.setShowDeleted(true);
    std::string s;
    for (t.first(); !t.eof(); t.next()) {
        if (t.isDeleted()) s += '*';
        s += t.asString("NEV");
        s += ';';
    }
    return s;
}

inline void open(dbase::Database& db) {
    dbase::Table items(db, kItems, nameTag()), names(db, kNames);
    items.setIndexName("NEV");
    items.open();
    names.open();
}

inline void save(dbase::Database& db) {
    dbase::Table t(db, kItems, nameTag());
    t.open();
    t.first();
    t.edit();
    t.setString("NEV", "banan");
    t.setMemo("MEGJ", "új jegyzet");
    t.post();
}

inline void unit(dbase::Database& db) {
    dbase::Table items(db, kItems, nameTag()), names(db, kNames);
    items.open();
    names.open();
    dbase::UnitOfWork work(db);
    items.first();
    items.edit();
    items.setString("NEV", "anyag");
    items.setMemo("MEGJ", "egység jegyzete");
    items.post();
    names.insert();
    names.setString("NEV", "anyag");
    names.post();
    (void)work.commit();
}

inline void pack(dbase::Database& db) {
    dbase::Table items(db, kItems, nameTag());
    items.setExclusive(true);
    items.open();
    items.pack();
}

inline void emptying(dbase::Database& db) {
    dbase::Table items(db, kItems, nameTag()), names(db, kNames);
    items.open();
    names.open();
    dbase::Table::emptyTables({&items, &names});
}

struct Operation {
    const char* what;
    void (*run)(dbase::Database&);
};

inline const std::vector<Operation>& operations() {
    static const std::vector<Operation> all = {{"a save with a memo", save},
                                               {"a unit over two tables", unit},
                                               {"an open", open},
                                               {"a pack", pack},
                                               {"an emptying", emptying}};
    return all;
}

} // namespace seamops
