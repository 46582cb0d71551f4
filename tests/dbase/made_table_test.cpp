// A new table's files: written under fresh names and renamed into place, then checked to be the files
// written, so that an entry another account renamed over a fresh name meanwhile is refused and never
// used; a running copy's scratch tables made without syncs and synced before their first write; the
// temporary files of kept tags' saves a crash left, removed once their writer is gone.
#include "dbase/database.h"
#include "dbase/error.h"
#include "dbase/fault.h"
#include "dbase/folder_files.h"
#include "dbase/table.h"
#include "dbase/tag_file.h"
#include "tests/support/file_bytes.h"
#include "tests/support/file_events.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace dbase;

namespace {

using testsupport::bytesOf;

const std::vector<FieldDef> kFields = {{"NEV", 'C', 20, 0}, {"LEIRAS", 'M', 10, 0}};

std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(folder))
        out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

// Another account's move: at the step that renames a new file into place, something is renamed over
// the fresh name first.
class RenamedOver {
public:
    // `plant` makes the entry at `at`; it is renamed over the `nth` fresh name (1: the memo file, 2:
    // the data file).
    RenamedOver(int nth, std::function<void(const fs::path& at)> plant) {
        fault::setHook([nth, plant, n = 0](fault::Step step, const fs::path& fresh) mutable {
            if (step != fault::Step::PlaceNew || ++n != nth) return std::error_code();
            const fs::path planted = fresh.parent_path() / "planted";
            plant(planted);
            fs::rename(planted, fresh);
            return std::error_code();
        });
    }
    ~RenamedOver() { fault::setHook({}); }
};

TEST(MadeTable, AnEntryRenamedOverTheFreshNameIsRefusedAndNothingIsWrittenThroughIt) {
    struct Case {
        const char* what;
        std::function<void(const fs::path& at, const fs::path& secret)> plant;
        ErrorCode code;
    };
    const Case cases[] = {
        {"a link to the user's private file",
         [](const fs::path& at, const fs::path& secret) { fs::create_symlink(secret, at); },
         ErrorCode::NotPlainFile},
        {"a pipe", [](const fs::path& at, const fs::path&) { ASSERT_EQ(::mkfifo(at.c_str(), 0666), 0); },
         ErrorCode::NotPlainFile},
        {"another plain file",
         [](const fs::path& at, const fs::path&) { std::ofstream(at) << "not a table"; },
         ErrorCode::WriteErr},
    };
    for (const Case& c : cases)
        for (int nth : {1, 2}) {
            SCOPED_TRACE(std::string(c.what) + (nth == 1 ? " over the memo file" : " over the data file"));
            testsupport::TempDir dir;
            const fs::path data = dir.path() / "data", secret = dir.path() / "secret";
            fs::create_directory(data);
            std::ofstream(secret) << "private";
            Database db(data);
            {
                RenamedOver over(nth, [&](const fs::path& at) { c.plant(at, secret); });
                try {
                    db.createTable("Eszkoz.dbf", kFields);
                    ADD_FAILURE() << "made over the planted entry";
                } catch (const Error& e) {
                    EXPECT_EQ(e.code(), c.code) << e.what();
                    const std::string named = (data / (nth == 1 ? "Eszkoz.dbt" : "Eszkoz.dbf")).string();
                    EXPECT_NE(std::string(e.what()).find(named), std::string::npos) << e.what();
                }
            }
            EXPECT_EQ(bytesOf(secret), "private");
            // No fresh name is left, and no table is there to take saves into a file no name holds.
            for (const std::string& name : namesIn(data))
                EXPECT_EQ(name.find(".new"), std::string::npos) << name;
            Table t(db, "Eszkoz.dbf");
            EXPECT_THROW(t.open(), Error);
        }
}

using Events = testsupport::FileEvents;
using testsupport::Recording;

TEST(MadeTable, AScratchTableIsMadeWithoutASyncAndSyncedBeforeItsFirstWrite) {
    testsupport::TempDir dir;
    Database db(dir.path());
    Events events;
    {
        Recording on(events);
        db.createTable("Marad.dbf", kFields);
    }
    EXPECT_GE(events.count("sync "), 2u) << "a lasting table's data and memo file";
    EXPECT_GE(events.count("folder"), 1u);

    events.seen.clear();
    {
        Recording on(events);
        db.createTable("Munka.dbf", kFields, Database::TableLife::Scratch);
        // Opened, closed, opened again: still nothing is synced while nothing is written.
        {
            Table t(db, "Munka.dbf");
            t.open();
        }
        Table t(db, "Munka.dbf");
        t.open();
        EXPECT_EQ(events.count("sync "), 0u);
        EXPECT_EQ(events.count("folder"), 0u);
        events.seen.clear();

        // The first write is in a unit of work: the journal that names the table is made only after
        // the table's files and the folder reached the disk.
        UnitOfWork work(db);
        t.insert();
        t.setString("NEV", "első");
        t.setMemo("LEIRAS", "hosszú leírás");
        t.post();
        work.commit();
    }
    const std::string dbf = Events::inode(dir.path() / "Munka.dbf"),
                      dbt = Events::inode(dir.path() / "Munka.dbt");
    const std::size_t journal = events.first("make kelvaro-");
    ASSERT_LT(journal, events.seen.size());
    EXPECT_LT(events.first("sync " + dbf), journal);
    EXPECT_LT(events.first("sync " + dbt), journal);
    EXPECT_LT(events.first("folder"), journal);
    EXPECT_LT(events.first("sync " + dbf), events.first("write " + dbf)) << "synced before any write";

    // Once synced, a second unit syncs it as any table (after its writes), no more before them.
    events.seen.clear();
    {
        Recording on(events);
        Table t(db, "Munka.dbf");
        t.open();
        UnitOfWork work(db);
        t.insert();
        t.setString("NEV", "második");
        t.post();
        work.commit();
    }
    EXPECT_GT(events.first("sync " + dbf), events.first("make kelvaro-"));

    Database again(dir.path());
    Table t(again, "Munka.dbf");
    t.open();
    EXPECT_EQ(t.recordCount(), 2u);
}

// The first sync of one file (by its inode) fails with EIO, as a failing disk's write-back does; the
// events are noted as FileEvents notes them.
class FirstSyncFails : public Events {
public:
    std::string file; // the inode whose first sync fails
    int sync(int fd) override {
        if (failed_ || inode(fd) != file) return Events::sync(fd);
        failed_ = true;
        seen.push_back("failed sync " + file);
        errno = EIO;
        return -1;
    }

private:
    bool failed_ = false;
};

// Where the first sync of a scratch table's made files fails (its data file's or its memo file's),
// the write is refused; the next write writes the made bytes again before it syncs them (after a
// failed sync the system may count the pages it could not write as written, so a sync of the same
// file tried again alone would prove nothing), and the table then takes its row.
TEST(MadeTable, AScratchTableWhoseFirstSyncFailedIsWrittenAgainBeforeItIsSynced) {
    for (const char* failing : {"Munka.dbf", "Munka.dbt"}) {
        SCOPED_TRACE(failing);
        testsupport::TempDir dir;
        Database db(dir.path());
        db.createTable("Munka.dbf", kFields, Database::TableLife::Scratch);
        FirstSyncFails events;
        events.file = Events::inode(dir.path() / failing);
        Table t(db, "Munka.dbf");
        t.open();
        auto addRow = [&t](const char* name) {
            t.insert();
            t.setString("NEV", name);
            t.setMemo("LEIRAS", "leírás");
            t.post();
        };
        {
            Recording on(events);
            EXPECT_THROW(addRow("első"), Error);
            if (t.state() != State::Browse) t.cancel();
            EXPECT_EQ(events.count("failed sync"), 1u);
            addRow("második");
        }
        const std::size_t failed = events.first("failed sync");
        std::size_t written = events.seen.size(), synced = events.seen.size();
        for (std::size_t i = failed + 1; i < events.seen.size(); ++i) {
            if (written == events.seen.size() && events.seen[i] == "write " + events.file) written = i;
            if (synced == events.seen.size() && events.seen[i] == "sync " + events.file) synced = i;
        }
        EXPECT_LT(written, synced) << "the made bytes written again before the sync is believed";
        EXPECT_EQ(t.recordCount(), 1u);
        Database again(dir.path());
        Table read(again, "Munka.dbf");
        read.open();
        EXPECT_EQ(read.recordCount(), 1u);
        read.first();
        EXPECT_EQ(read.asString("NEV"), "második");
        EXPECT_EQ(read.memo("LEIRAS"), "leírás");
    }
}

// A lasting table with a memo file: each staged file synced, the staging folder once for both names,
// then the data folder after each rename (the memo file's name before the data file's): five syncs.
TEST(MadeTable, ALastingTableWithAMemoFileIsMadeWithFiveSyncs) {
    testsupport::TempDir dir;
    Database db(dir.path());
    Events events;
    {
        Recording on(events);
        db.createTable("Marad.dbf", kFields);
    }
    const std::string dbf = Events::inode(dir.path() / "Marad.dbf"),
                      dbt = Events::inode(dir.path() / "Marad.dbt");
    // The first is the staging folder's lock file.
    EXPECT_EQ(events.seen, (std::vector<std::string>{"make .lock", "make Marad.dbt", "write " + dbt,
                                                     "sync " + dbt, "make Marad.dbf", "write " + dbf,
                                                     "sync " + dbf, "folder", "folder", "folder"}));
}

// A table whose name another process changed to another case after this database listed the folder
// is still found: the listing is made again when the folder changed.
TEST(MadeTable, TheFolderIsListedAgainWhenItChanged) {
    testsupport::TempDir dir;
    Database db(dir.path());
    db.createTable("Elso.dbf", {{"NEV", 'C', 10, 0}});
    db.createTable("Masodik.dbf", {{"NEV", 'C', 10, 0}});
    EXPECT_EQ(db.resolve("ELSO.DBF").filename(), "Elso.dbf"); // listed here
    fs::rename(dir.path() / "Masodik.dbf", dir.path() / "MASODIK.DBF");
    EXPECT_EQ(db.resolve("masodik.dbf").filename(), "MASODIK.DBF");
    Table t(db, "Masodik.dbf");
    EXPECT_NO_THROW(t.open());
    // A table this database makes after the listing is found under any case at once.
    db.createTable("Harmadik.dbf", {{"NEV", 'C', 10, 0}});
    EXPECT_EQ(db.resolve("HARMADIK.dbf").filename(), "Harmadik.dbf");
}

// The temporary file of a kept tag's save: "<table>.<tag>.kix.<16 hex>.tmp", locked by its writer
// while it lives; earlier builds named their process instead ("<table>.<tag>.kix.<process>.tmp").
TEST(KeptTagLeftovers, OnlyThoseWhoseWriterIsGoneAreRemoved) {
    testsupport::TempDir dir;
    const fs::path index = dir.path() / tag_file::kFolder;
    fs::create_directory(index);
    const FolderFiles folder = FolderFiles::open(index);
    auto make = [&](const std::string& name) { std::ofstream(index / name) << "part of a tag"; };

    // A process that is gone: a child that has ended and been reaped.
    const pid_t child = fork();
    if (child == 0) _exit(0);
    ASSERT_GT(child, 0);
    int status = 0;
    waitpid(child, &status, 0);

    const std::string dead = "eszkoz.dbf.nev.kix.0123456789abcdef.tmp";
    const std::string live = "eszkoz.dbf.nev.kix.fedcba9876543210.tmp";
    const std::string oldDead = "eszkoz.dbf.nev.kix." + std::to_string(child) + ".tmp";
    const std::string oldLive = "eszkoz.dbf.nev.kix." + std::to_string(getpid()) + ".tmp";
    const std::string link = "eszkoz.dbf.kod.kix.00000000aaaaaaaa.tmp";
    const std::vector<std::string> others = {"eszkoz.dbf.nev.kix", "eszkoz.dbf.nev.kix.tmp", "idegen.tmp",
                                             "eszkoz.dbf.nev.kix.0123456789abcdeg.tmp"};
    for (const std::string& n : {dead, live, oldDead, oldLive})
        make(n);
    for (const std::string& n : others)
        make(n);
    std::ofstream(dir.path() / "secret") << "private";
    fs::create_symlink(dir.path() / "secret", index / link);
    // The live writer's lock, on a description of its own as another process's would be.
    const int writer = ::open((index / live).c_str(), O_RDONLY);
    ASSERT_EQ(::flock(writer, LOCK_EX | LOCK_NB), 0);

    EXPECT_EQ(tag_file::removeLeftovers(folder), 3);
    std::vector<std::string> left = {live, oldLive};
    left.insert(left.end(), others.begin(), others.end());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(namesIn(index), left);
    EXPECT_EQ(bytesOf(dir.path() / "secret"), "private");

    ::close(writer); // its writer is gone now
    EXPECT_EQ(tag_file::removeLeftovers(folder), 1);
    EXPECT_FALSE(fs::exists(index / live));
}

} // namespace
