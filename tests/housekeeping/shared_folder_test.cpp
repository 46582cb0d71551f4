// Two accounts sharing one data folder through a group (a set-group-ID folder, umask 002): each runs a
// unit of work, a pack, a reindex, a backup and a restore in turn, and the other one goes on saving
// after each. The accounts are children of the test that took on their ids
// (tests/support/other_account.h).
#include "housekeeping/archive.h"
#include "housekeeping/table_care.h"

#include "dbase/database.h"
#include "dbase/error.h"
#include "dbase/table.h"
#include "tests/support/other_account.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using testsupport::Account;
using testsupport::asAccount;

namespace {

constexpr gid_t Shared = 60000; // the group both accounts are members of

const std::vector<dbase::FieldDef> kFields = {{"NEV", 'C', 20, 0}, {"MEGJ", 'M', 10, 0}};

// The names of the table's records in record order, the deleted ones marked.
std::string rows(dbase::Table& t) {
    std::string out;
    t.setShowDeleted(true);
    for (t.first(); !t.eof(); t.next()) {
        out.append(t.isDeleted() ? "*" : "").append(t.asString("NEV")).append("/");
        out.append(t.memo("MEGJ")).append(" ");
    }
    t.setShowDeleted(false);
    return out;
}

// One step as an account: the work on the shared table, then a single save and a unit of work of its
// own, so whatever the step made the account can still write afterwards. "ok" and the rows, or the
// error that stopped it.
std::string step(const fs::path& folder, const std::string& name,
                 const std::function<void(dbase::Database&, dbase::Table&)>& work) {
    dbase::Database db(folder);
    db.setKeepTags(true, 1); // kept tags are written too
    dbase::Table t(db, "Gep.dbf", {{"NEV", {"NEV"}}});
    t.open();
    work(db, t);
    if (!t.active()) t.open();
    t.insert();
    t.setString("NEV", name);
    t.setMemo("MEGJ", name);
    t.post();
    dbase::UnitOfWork unit(db);
    t.last();
    t.edit();
    t.setString("NEV", name + "+");
    t.post();
    unit.commit();
    return "ok " + rows(t);
}

TEST(SharedFolder, TwoAccountsTakeTurnsAtUnitsPacksReindexesAndRestores) {
    if (!testsupport::canChangeAccount()) GTEST_SKIP() << "needs root to take on other accounts";
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const fs::path root = tmp.path().toStdString();
    ASSERT_EQ(chmod(root.c_str(), 0755), 0);
    ASSERT_EQ(testsupport::closedToOthers(root), "") << "the accounts must reach the test's folder";
    const fs::path folder = root / "data", backups = root / "mentes";
    for (const fs::path& p : {folder, backups}) {
        fs::create_directory(p);
        ASSERT_EQ(chown(p.c_str(), 0, Shared), 0);
        ASSERT_EQ(chmod(p.c_str(), 02775), 0);
    }
    const Account a{60001, 60001, {Shared}, 002}, b{65534, 65534, {Shared}, 002};
    const std::vector<housekeeping::RestoreTable> restorable = {{"Gep.dbf", true, kFields}};

    std::string log;
    auto as = [&](const Account& who, const char* what,
                  const std::function<void(dbase::Database&, dbase::Table&)>& work) {
        log += std::string(who.uid == a.uid ? "A " : "B ") + what + ": " +
               asAccount(who, [&] { return step(folder, what, work); }) + "\n";
    };
    log += "A makes the table: " + asAccount(a, [&]() -> std::string {
               dbase::Database(folder).createTable("Gep.dbf", kFields);
               return "ok";
           }) + "\n";
    as(a, "unit", [](dbase::Database&, dbase::Table&) {});
    as(b, "unit", [](dbase::Database&, dbase::Table&) {});
    as(a, "pack", [](dbase::Database&, dbase::Table& t) {
        t.close();
        t.setExclusive(true);
        t.open();
        t.first();
        t.remove();
        t.pack();
        t.close();
        t.setExclusive(false);
    });
    as(b, "pack", [](dbase::Database&, dbase::Table& t) {
        t.close();
        t.setExclusive(true);
        t.open();
        t.first();
        t.remove();
        t.pack();
        t.close();
        t.setExclusive(false);
    });
    as(a, "reindex", [](dbase::Database&, dbase::Table& t) {
        if (const auto refused = housekeeping::reindexTable(t)) throw *refused;
    });
    as(b, "reindex", [](dbase::Database&, dbase::Table& t) {
        if (const auto refused = housekeeping::reindexTable(t)) throw *refused;
    });
    as(b, "backup", [&](dbase::Database& db, dbase::Table&) {
        housekeeping::writeArchive(backups / "gep.zip",
                                   {{"Gep.dbf", db.resolve("Gep.dbf")}, {"Gep.dbt", db.resolve("Gep.dbt")}}, "");
    });
    as(a, "restore", [&](dbase::Database& db, dbase::Table& t) {
        t.close();
        const auto r = housekeeping::restoreArchive(db, backups / "gep.zip", restorable, "");
        if (r.status != housekeeping::RestoreStatus::Restored) throw std::runtime_error("restore: " + r.detail);
    });
    as(b, "after A's restore", [](dbase::Database&, dbase::Table&) {});
    as(a, "backup", [&](dbase::Database& db, dbase::Table&) {
        housekeeping::writeArchive(backups / "gep.zip",
                                   {{"Gep.dbf", db.resolve("Gep.dbf")}, {"Gep.dbt", db.resolve("Gep.dbt")}}, "");
    });
    as(b, "restore", [&](dbase::Database& db, dbase::Table& t) {
        t.close();
        const auto r = housekeeping::restoreArchive(db, backups / "gep.zip", restorable, "");
        if (r.status != housekeeping::RestoreStatus::Restored) throw std::runtime_error("restore: " + r.detail);
    });
    as(a, "after B's restore", [](dbase::Database&, dbase::Table&) {});

    EXPECT_EQ(log, "A makes the table: ok\n"
                   "A unit: ok unit+/unit \n"
                   "B unit: ok unit+/unit unit+/unit \n"
                   "A pack: ok unit+/unit pack+/pack \n"
                   "B pack: ok pack+/pack pack+/pack \n"
                   "A reindex: ok pack+/pack pack+/pack reindex+/reindex \n"
                   "B reindex: ok pack+/pack pack+/pack reindex+/reindex reindex+/reindex \n"
                   "B backup: ok pack+/pack pack+/pack reindex+/reindex reindex+/reindex backup+/backup \n"
                   "A restore: ok pack+/pack pack+/pack reindex+/reindex reindex+/reindex restore+/restore \n"
                   "B after A's restore: ok pack+/pack pack+/pack reindex+/reindex reindex+/reindex "
                   "restore+/restore after A's restore+/after A's restore \n"
                   "A backup: ok pack+/pack pack+/pack reindex+/reindex reindex+/reindex restore+/restore "
                   "after A's restore+/after A's restore backup+/backup \n"
                   "B restore: ok pack+/pack pack+/pack reindex+/reindex reindex+/reindex restore+/restore "
                   "after A's restore+/after A's restore restore+/restore \n"
                   "A after B's restore: ok pack+/pack pack+/pack reindex+/reindex reindex+/reindex "
                   "restore+/restore after A's restore+/after A's restore restore+/restore after B's "
                   "restore+/after B's restore \n");
    // Whatever either account made is the group's to write, the backup archive too.
    std::vector<fs::path> made = {backups / "gep.zip"};
    for (const auto& e : fs::recursive_directory_iterator(folder))
        made.push_back(e.path());
    for (const fs::path& p : made) {
        struct stat st {};
        ASSERT_EQ(::stat(p.c_str(), &st), 0) << p;
        EXPECT_EQ(st.st_gid, Shared) << p;
        EXPECT_EQ(st.st_mode & 0060, 0060u) << p;
    }
}

} // namespace
