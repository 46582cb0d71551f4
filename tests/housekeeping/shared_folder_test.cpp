// Two accounts sharing one data folder through a group (a set-group-ID folder, umask 002): each runs a
// unit of work, a pack, a reindex, a backup and a restore in turn, and the other one goes on saving
// after each. The accounts are children of the test that took on their ids
// (tests/support/other_account.h).
#include "housekeeping/archive.h"
#include "housekeeping/table_care.h"

#include "dbase/database.h"
#include "dbase/error.h"
#include "dbase/fault.h"
#include "dbase/table.h"
#include "tests/support/needs_root.h"
#include "tests/support/other_account.h"
#include "tests/support/other_process.h"
#include "tests/support/records_on_disk.h"
#include "ui/error_text.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <stdexcept>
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
    KELVARO_SKIP_UNLESS_ROOT("to take on other accounts");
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

// The data folder's own entries (the engine's hidden folder aside), each with its bytes.
std::map<std::string, std::string> entriesOf(const fs::path& folder) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        if (name == ".kelvaro-index") continue;
        std::ifstream in(e.path(), std::ios::binary);
        out[name] = e.is_regular_file() ? std::string(std::istreambuf_iterator<char>(in), {}) : "(folder)";
    }
    return out;
}

// An account of the group that may rename in the folder but only read the table's data file (0644,
// another account's) replaces that file never. Another copy, which may write it, opens the table and
// takes its write lock, as a serial counter holds it, at the moment the operation would first rename
// (ordered through pipes), or after the operation where it never gets that far; it then saves 20 rows
// under that lock. Every operation that replaces a table is refused naming the file in the program's
// Hungarian sentence, nothing in the folder changed, and every save the copy was told was stored is
// in the file at the table's name.
TEST(SharedFolder, AnAccountThatMayOnlyReadADataFileReplacesItNeverAndNoSaveIsLost) {
    KELVARO_SKIP_UNLESS_ROOT("to take on other accounts");
    using Other = testsupport::OtherProcessHolds;
    const std::vector<housekeeping::RestoreTable> restorable = {{"Gep.dbf", true, kFields}};
    const auto restored = [](const housekeeping::RestoreResult& r) {
        if (r.status != housekeeping::RestoreStatus::Restored)
            throw std::runtime_error("not restored: " + r.detail);
    };
    struct Case {
        const char* what;
        std::function<void(dbase::Database&, const fs::path& archive)> replace;
    };
    const Case cases[] = {
        {"a restore",
         [&](dbase::Database& db, const fs::path& archive) {
             restored(housekeeping::restoreArchive(db, archive, restorable, ""));
         }},
        {"the program's restore run, its hold of the set handed over",
         [&](dbase::Database& db, const fs::path& archive) {
             // As the run takes its set (ExclusiveFiles) and hands it to the restore.
             const int fd = housekeeping::openForHold(db.files(), "Gep.dbf");
             if (fd < 0 || !housekeeping::holdForReading(fd, db.resolve("Gep.dbf")))
                 throw std::runtime_error("the run's hold refused");
             const std::vector<housekeeping::ArchiveEntry> held = {{"Gep.dbf", db.resolve("Gep.dbf"), fd}};
             restored(housekeeping::restoreArchive(db, archive, restorable, "", {}, held));
         }},
        {"a pack",
         [](dbase::Database& db, const fs::path&) {
             dbase::Table t(db, "Gep.dbf");
             t.open();
             t.pack();
         }},
        {"an emptying",
         [](dbase::Database& db, const fs::path&) {
             dbase::Table t(db, "Gep.dbf");
             t.open();
             t.emptyTable();
         }},
    };
    const Account b{65534, 65534, {Shared}, 002};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir tmp;
        ASSERT_TRUE(tmp.isValid());
        const fs::path folder = testsupport::groupFolder(tmp.path().toStdString(), Shared, 02775);
        const fs::path file = folder / "Gep.dbf", archive = tmp.path().toStdString() + "/gep.zip";
        {
            dbase::Database db(folder);
            db.createTable("Gep.dbf", kFields);
            dbase::Table t(db, "Gep.dbf");
            t.open();
            for (const char* name : {"első", "második", "harmadik"}) {
                t.insert();
                t.setString("NEV", name);
                t.setMemo("MEGJ", name);
                t.post();
            }
        }
        housekeeping::writeArchive(archive, {{"Gep.dbf", file}, {"Gep.dbt", folder / "Gep.dbt"}}, "");
        ASSERT_EQ(::chmod(file.c_str(), 0644), 0); // root's: the group may read it only
        const auto before = entriesOf(folder);

        Other other(file, Other::Hold::OpenAndWriteLock, Other::When::OnCue);
        const std::string said = asAccount(b, [&]() -> std::string {
            bool cued = false;
            dbase::fault::setHook([&](dbase::fault::Step step, const fs::path&) {
                if (step == dbase::fault::Step::Rename && !std::exchange(cued, true)) other.takeHold();
                return std::error_code();
            });
            dbase::Database db(folder);
            try {
                c.replace(db, archive);
                return "replaced";
            } catch (const dbase::Error& e) {
                return std::string(e.name()) + " " + fs::path(e.path()).filename().string() + "\n" +
                       ui::exceptionText(e).toStdString();
            }
        });
        EXPECT_EQ(said, "DBIERR_TABLEREADONLY Gep.dbf\n"
                        "A Gep.dbf adattábla csak olvasható, nem módosítható.\n(DBIERR_TABLEREADONLY)");
        EXPECT_TRUE(entriesOf(folder) == before) << "nothing renamed, no staging folder, no journal left";

        ASSERT_TRUE(other.takeHold());
        const std::size_t rows = testsupport::recordsOnDisk(file).size();
        std::string stored;
        for (int i = 0; i < 20; ++i)
            stored += "stored\n";
        EXPECT_EQ(other.append(20), stored);
        EXPECT_EQ(testsupport::recordsOnDisk(file).size(), rows + 20)
            << "a save the copy was told was stored is lost";
    }
}

} // namespace
