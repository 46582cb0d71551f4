// The staging and scratch tables of each running copy: two copies on one data folder keep their
// rows apart and leave the folder's own files of these tables as shipped; a copy's files go when it
// ends, a dead copy's at the next start, a live copy's never.
#include "dbase/table.h"
#include "store/catalogue.h"
#include "store/data_folder.h"
#include "store/data_module.h"
#include "store/own_tables.h"
#include "tests/support/data_module_fixture.h"
#include "tests/support/file_events.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using testsupport::addRecord;

std::vector<const store::TableDef*> perCopyTables() {
    std::vector<const store::TableDef*> out;
    for (const store::TableDef& t : store::catalogue())
        if (t.perCopy) out.push_back(&t);
    return out;
}

// A text field of the table every row can be told by.
std::string markField(const store::TableDef& def) {
    for (const dbase::FieldDef& f : def.fields)
        if (f.type == 'C') return f.name;
    return {};
}

// The per-copy entries of the folder, by name.
std::set<std::string> copyEntries(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        if (e.path().filename().string().rfind(".kelvaro-copy-", 0) == 0)
            names.insert(e.path().filename().string());
    return names;
}

std::vector<std::string> marks(dbase::Table& shared, const std::string& field) {
    dbase::Table own(*shared.database(), shared.fileName());
    own.open();
    std::vector<std::string> out;
    for (own.first(); !own.eof(); own.next())
        out.push_back(own.asString(field));
    return out;
}

class OwnTables : public testsupport::DataModuleTest {
protected:
    void SetUp() override {
        DataModuleTest::SetUp();
        openDataModule();
    }
    // Another copy of the program in a child process: opens its data module on the folder, writes
    // a row "B" into each of its staging and scratch tables and reports through the pipe; it stays
    // (until killed) or ends as a crash does, without cleaning up.
    pid_t otherCopy(bool stay) {
        int ready[2];
        if (pipe(ready) != 0) return -1;
        const pid_t pid = fork();
        if (pid == 0) {
            alarm(60);
            char ok = '1';
            try {
                static store::TDataModule2 other(folder);
                for (const store::TableDef* def : perCopyTables())
                    addRecord(*other.table(def->component), {{markField(*def), "B"}});
            } catch (...) {
                ok = '0';
            }
            (void)!write(ready[1], &ok, 1);
            if (!stay) _exit(0);
            for (;;)
                pause();
        }
        close(ready[1]);
        char ok = '0';
        EXPECT_EQ(read(ready[0], &ok, 1), 1);
        close(ready[0]);
        EXPECT_EQ(ok, '1');
        if (!stay) waitpid(pid, nullptr, 0);
        return pid;
    }
    static void end(pid_t pid) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
};

// Copy B empties and fills every staging and scratch table while copy A has rows in them: A's
// rows stay, A never sees B's, and the data folder's own files of these tables stay empty.
TEST_F(OwnTables, TwoCopiesKeepTheirRowsApart) {
    for (const store::TableDef* def : perCopyTables())
        addRecord(table(def->component), {{markField(*def), "A"}});

    store::TDataModule2 b(folder);
    for (const store::TableDef* def : perCopyTables()) {
        dbase::Table& theirs = *b.table(def->component);
        SCOPED_TRACE(def->fileName);
        EXPECT_TRUE(marks(theirs, markField(*def)).empty()) << "a new copy starts with no staged rows";
        theirs.emptyTable(); // needs the file to itself: no other copy holds it
        addRecord(theirs, {{markField(*def), "B"}});
        EXPECT_EQ(marks(table(def->component), markField(*def)), std::vector<std::string>{"A"});
        EXPECT_EQ(marks(theirs, markField(*def)), std::vector<std::string>{"B"});
        dbase::Table shipped(dm->database(), def->fileName);
        shipped.open();
        EXPECT_EQ(shipped.recordCount(), 0u);
    }
}

// A copy's files go with it; the rest of the folder is as it was.
TEST_F(OwnTables, ACopysFilesGoWhenItEnds) {
    EXPECT_GT(copyEntries(folder).size(), perCopyTables().size()) << "tables and lock";
    for (const store::TableDef* def : perCopyTables())
        addRecord(table(def->component), {{markField(*def), "A"}});
    TearDown();
    EXPECT_TRUE(copyEntries(folder).empty());
    EXPECT_TRUE(store::missingDataFiles(folder).empty());
}

// A start on a filled folder writes its scratch tables without a sync: they are synced at their first
// write (this copy's rows then last as any table's). It also removes a kept tag's temporary file that
// a crashed save left, and leaves one whose save is still running.
TEST_F(OwnTables, AStartSyncsNoScratchTableAndRemovesACrashedTagSavesFile) {
    const fs::path index = folder / ".kelvaro-index";
    fs::create_directories(index);
    const std::string crashed = "hardver.dbf.sorsz.kix.0123456789abcdef.tmp";
    const std::string saving = "hardver.dbf.sorsz.kix.fedcba9876543210.tmp";
    std::ofstream(index / crashed) << "half a tag";
    std::ofstream(index / saving) << "half a tag";
    const int writer = ::open((index / saving).c_str(), O_RDONLY);
    ASSERT_EQ(::flock(writer, LOCK_EX | LOCK_NB), 0);

    testsupport::FileEvents events;
    {
        testsupport::Recording on(events);
        store::TDataModule2 second(folder);
        EXPECT_EQ(events.count("sync "), 0u) << "no table written, none synced";
        EXPECT_EQ(events.count("folder"), 0u);
        const store::TableDef& def = *perCopyTables().front();
        addRecord(*second.table(def.component), {{markField(def), "B"}});
        EXPECT_GE(events.count("sync "), 1u) << "its first write";
    }
    EXPECT_FALSE(fs::exists(index / crashed));
    EXPECT_TRUE(fs::exists(index / saving));
    ::close(writer);
}

// The files of a copy that died are removed by the next start, with its kept index files; a live
// copy's are not, though the starting copy finds them too.
TEST_F(OwnTables, ADeadCopysFilesAreRemovedALiveOnesKept) {
    const std::set<std::string> ours = copyEntries(folder);
    const pid_t live = otherCopy(true);
    const std::set<std::string> withLive = copyEntries(folder);
    otherCopy(false); // dies without cleaning up
    std::set<std::string> dead;
    for (const std::string& name : copyEntries(folder))
        if (!withLive.count(name)) dead.insert(name);
    ASSERT_GT(dead.size(), perCopyTables().size());
    const std::string deadLock = *std::find_if(dead.begin(), dead.end(), [](const std::string& n) {
        return n.size() > 5 && n.compare(n.size() - 5, 5, ".lock") == 0;
    });
    const std::string deadPrefix = deadLock.substr(0, deadLock.size() - 5);
    fs::create_directories(folder / ".kelvaro-index");
    std::string kept = deadPrefix + ".tmp.dbf.CARA.kix";
    std::transform(kept.begin(), kept.end(), kept.begin(), [](unsigned char c) { return std::tolower(c); });
    std::ofstream(folder / ".kelvaro-index" / kept) << "tags";

    store::TDataModule2 next(folder); // starting clears the dead copy
    std::set<std::string> now = copyEntries(folder);
    for (const std::string& name : dead)
        EXPECT_FALSE(now.count(name)) << name;
    EXPECT_FALSE(fs::exists(folder / ".kelvaro-index" / kept));
    for (const std::string& name : withLive)
        EXPECT_TRUE(now.count(name)) << "a live copy's file " << name;

    end(live);
    EXPECT_EQ(store::OwnTables::removeDeadCopies(folder), 1);
    now = copyEntries(folder);
    EXPECT_EQ(now.size(), ours.size() * 2) << "this copy's and the next one's";
    for (const std::string& name : ours)
        EXPECT_TRUE(now.count(name)) << name;
}

// A dead process's journal that is still to be finished may write to a dead copy's files: they
// stay until it is finished.
TEST_F(OwnTables, APendingJournalKeepsADeadCopysFiles) {
    otherCopy(false);
    std::ofstream(folder / "kelvaro-1-00000000.jnl") << "unfinished";
    EXPECT_EQ(store::OwnTables::removeDeadCopies(folder), 0);
    fs::remove(folder / "kelvaro-1-00000000.jnl");
    EXPECT_EQ(store::OwnTables::removeDeadCopies(folder), 1);
}

// The inputs of a staging table check its date texts as those of its table.
TEST_F(OwnTables, AStagingFileKeepsItsTablesDateTexts) {
    EXPECT_NE(dm->tbl_Jav_karb_muv_tmp.fileName(), "Jav_karb_muv_tmp.DBF");
    EXPECT_TRUE(store::isDateText(dm->tbl_Jav_karb_muv_tmp.fileName(), "DAT"));
    EXPECT_FALSE(store::isDateText(dm->tbl_Jav_karb_muv_tmp.fileName(), "MUVELET"));
    EXPECT_EQ(store::catalogueFileName(dm->tbl_tmp.fileName()), "Tmp.dbf");
}

} // namespace
