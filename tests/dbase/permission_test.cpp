// Tables this account may read but not write, folders it may not write, and the permissions of what
// the engine makes in a data folder. The parts that need an account without rights run in a child
// that took on "nobody" (tests/support/other_account.h).
#include "dbase/database.h"
#include "dbase/error.h"
#include "dbase/file_lock.h"
#include "dbase/file_view.h"
#include "dbase/table.h"
#include "tests/support/file_bytes.h"
#include "tests/support/needs_root.h"
#include "tests/support/other_account.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace dbase;
using testsupport::asAccount;
using testsupport::nobody;

namespace {

using testsupport::bytesOf;

class Folder {
public:
    Folder() {
        char tmpl[] = "/tmp/kelvaro-rights-XXXXXX";
        path_ = mkdtemp(tmpl);
        chmod(path_.c_str(), 0755); // reachable by the other account
    }
    ~Folder() {
        std::error_code ec;
        fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
        for (const auto& e : fs::recursive_directory_iterator(path_, ec))
            if (e.is_directory(ec)) fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// Eszkoz.dbf (with a memo file) holding two records.
void makeTables(const fs::path& folder) {
    Database db(folder);
    db.createTable("Eszkoz.dbf", {{"NEV", 'C', 20, 0}, {"LEIRAS", 'M', 10, 0}});
    Table t(db, "Eszkoz.dbf");
    t.open();
    t.insert();
    t.setString("NEV", "Nyomtató");
    t.setMemo("LEIRAS", "a folyosón");
    t.post();
    t.insert();
    t.setString("NEV", "Asztali gép");
    t.post();
}

// The engine's error name of what `f` raised, "none" when it raised nothing.
template <class F> std::string refusal(F&& f) {
    try {
        f();
    } catch (const Error& e) {
        return e.name();
    }
    return "none";
}

// The reader's view of a table it may only read, one fact a line.
std::string readOnlyReport(const fs::path& folder) {
    std::ostringstream out;
    Database db(folder);
    Table t(db, "Eszkoz.dbf");
    t.open();
    out << "records " << t.recordCount() << "\n";
    t.first();
    out << "first " << t.asString("NEV") << " / " << t.memo("LEIRAS") << "\n";
    out << "read-only " << t.fileView().readOnly() << ", damage '" << t.fileView().damage() << "'\n";
    out << "edit " << refusal([&] { t.edit(); }) << "\n";
    out << "append " << refusal([&] { t.insert(); }) << "\n";
    out << "delete " << refusal([&] { t.remove(); }) << "\n";
    out << "lock " << refusal([&] { t.lockTable(); }) << "\n";
    out << "pack " << refusal([&] { t.pack(); }) << "\n";
    Database other(folder); // not the registry that has the file open already
    Table sole(other, "Eszkoz.dbf");
    sole.setExclusive(true);
    out << "sole use " << refusal([&] { sole.open(); }) << "\n";
    std::string unit = refusal([&] {
        UnitOfWork work(db);
        t.last();
        out << "read in a unit " << t.asString("NEV") << "\n";
        out << "write in a unit " << refusal([&] { t.edit(); }) << "\n";
        work.commit();
    });
    out << "unit " << unit << "\n";
    const auto missing = db.missingWriteRight();
    out << "missing right " << (missing ? missing->path.filename().string() : "none") << "\n";
    return out.str();
}

// A descriptor opened read-only holds only shared locks; the write lock's wait in turn is one of them.
TEST(ReadOnlyDescriptor, TakesTheWriteLockSharedInTurnAndNeverExclusive) {
    Folder folder;
    makeTables(folder.path());
    const fs::path file = folder.path() / "Eszkoz.dbf";
    const int reader = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    const int writer = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    ASSERT_GE(writer, 0);
    EXPECT_TRUE(lockWithin(reader, lock_byte::Write, LockKind::Shared, 0));
    EXPECT_EQ(0, unlock(reader, lock_byte::Write));
    EXPECT_FALSE(lockWithin(reader, lock_byte::Write, LockKind::Exclusive, 0));

    // A writer holding the lock: the reader waits in turn and has it once the writer lets go.
    ASSERT_TRUE(lockWithin(writer, lock_byte::Write, LockKind::Exclusive, 0));
    EXPECT_FALSE(lockWithin(reader, lock_byte::Write, LockKind::Shared, 0));
    std::thread letGo([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(0, unlock(writer, lock_byte::Write));
    });
    EXPECT_TRUE(lockWithin(reader, lock_byte::Write, LockKind::Shared, 10000));
    letGo.join();
    EXPECT_FALSE(heldElsewhere(writer, lock_byte::WriteTurn)) << "the turn is given back";
    EXPECT_EQ(0, unlock(reader, lock_byte::Write));
    ::close(reader);
    ::close(writer);
}

// A backup copy with files 0444, a folder the user may not write, files of another account: each
// table opens read-only and reads; every write is refused with the read-only error, and a unit of
// work only where no file may be made in the folder. Nothing on the disk changes.
TEST(ReadOnlyFiles, OpenReadOnlyAndReadWithEveryWriteRefused) {
    KELVARO_SKIP_UNLESS_ROOT("to take on another account");
    struct Case {
        const char* what;
        uid_t owner;         // of the folder and the files
        mode_t folderMode, fileMode;
        const char* unit;    // what a unit of work meets
        const char* missing; // what missingWriteRight names
    };
    const Case cases[] = {
        {"the user's backup copy, files 0444", 65534, 0755, 0444, "none", "none"},
        {"a read-only folder of the user, files 0444", 65534, 0555, 0444, "DBIERR_READONLYDIR", "data"},
        {"files of another account, 0644", 0, 0755, 0644, "DBIERR_READONLYDIR", "data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Folder root;
        const fs::path data = root.path() / "data";
        fs::create_directory(data);
        makeTables(data);
        for (const char* name : {"Eszkoz.dbf", "Eszkoz.dbt"}) {
            ASSERT_EQ(chown((data / name).c_str(), c.owner, c.owner), 0);
            ASSERT_EQ(chmod((data / name).c_str(), c.fileMode), 0);
        }
        ASSERT_EQ(chown(data.c_str(), c.owner, c.owner), 0);
        ASSERT_EQ(chmod(data.c_str(), c.folderMode), 0);
        const std::string dbf = bytesOf(data / "Eszkoz.dbf"), dbt = bytesOf(data / "Eszkoz.dbt");

        const std::string seen = asAccount(nobody(), [&] { return readOnlyReport(data); });
        EXPECT_EQ(seen, std::string("records 2\n"
                                    "first Nyomtató / a folyosón\n"
                                    "read-only 1, damage ''\n"
                                    "edit DBIERR_TABLEREADONLY\n"
                                    "append DBIERR_TABLEREADONLY\n"
                                    "delete DBIERR_TABLEREADONLY\n"
                                    "lock DBIERR_TABLEREADONLY\n"
                                    "pack DBIERR_TABLEREADONLY\n"
                                    "sole use DBIERR_TABLEREADONLY\n") +
                            (std::string(c.unit) == "none"
                                 ? "read in a unit Asztali gép\nwrite in a unit DBIERR_TABLEREADONLY\n"
                                 : "") +
                            "unit " + c.unit + "\nmissing right " + c.missing + "\n");
        EXPECT_EQ(bytesOf(data / "Eszkoz.dbf"), dbf) << "the reader wrote nothing";
        EXPECT_EQ(bytesOf(data / "Eszkoz.dbt"), dbt);
    }
}

// The commit lock file an earlier build made 0644 for another account: the tables are writable, so a
// single save works, but a unit of work cannot take the lock and says which file it may not write.
TEST(ReadOnlyFiles, ALockFileThatMayNotBeWrittenIsNamed) {
    KELVARO_SKIP_UNLESS_ROOT("to take on another account");
    Folder root;
    const fs::path data = root.path() / "data";
    fs::create_directory(data);
    makeTables(data);
    chmod(data.c_str(), 0777);
    for (const char* name : {"Eszkoz.dbf", "Eszkoz.dbt"})
        chmod((data / name).c_str(), 0666);
    fs::create_directory(data / ".kelvaro-index");
    chmod((data / ".kelvaro-index").c_str(), 0755);
    std::ofstream(data / ".kelvaro-index" / "kelvaro.lck").put('\0');
    chmod((data / ".kelvaro-index" / "kelvaro.lck").c_str(), 0644);

    const std::string seen = asAccount(nobody(), [&] {
        std::ostringstream out;
        Database db(data);
        Table t(db, "Eszkoz.dbf");
        t.open();
        t.first();
        t.edit();
        t.setString("NEV", "Lapolvasó");
        t.post();
        out << "saved " << t.asString("NEV") << "\n";
        try {
            db.beginWork();
            out << "unit began\n";
        } catch (const Error& e) {
            out << e.what() << "\n";
        }
        const auto missing = db.missingWriteRight();
        out << "missing " << (missing ? missing->path.string() : "none") << " folder "
            << (missing && missing->folder) << "\n";
        return out.str();
    });
    const std::string lock = (data / ".kelvaro-index" / "kelvaro.lck").string();
    EXPECT_EQ(seen.rfind("saved Lapolvasó\nDBIERR_READONLYDIR: " + lock + ": no write permission (", 0), 0u)
        << seen;
    EXPECT_NE(seen.find("\nmissing " + lock + " folder 0\n"), std::string::npos) << seen;
}

// Every new file and folder takes its rights from the data folder, whatever the umask: files the
// folder's read and write bits, folders its bits with set-group-ID, both its group. The commit lock and
// its folder, left narrower by an earlier build, are brought to that by their owner; a table a pack or
// an empty rewrites takes the folder's rights too, not those of the file it replaces.
TEST(NewFiles, TakeTheFoldersRightsWhateverTheUmask) {
    struct Case {
        const char* what;
        mode_t folderMode, umask;
        gid_t group; // 0: the test's own group; another only root can give the folder
        mode_t file, folder;
    };
    const Case cases[] = {
        {"a 0777 folder, umask 022", 0777, 022, 0, 0666, 0777},
        {"a 0777 folder, umask 077", 0777, 077, 0, 0666, 0777},
        {"a set-group-ID group folder, umask 077", 02775, 077, 60000, 0664, 02775},
        {"a private folder, umask 002", 0700, 002, 0, 0600, 0700},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.group != 0 && !testsupport::canChangeAccount()) continue; // root's part of the test
        const gid_t group = c.group != 0 ? c.group : ::getegid();
        Folder folder;
        const fs::path data = folder.path();
        ASSERT_EQ(chown(data.c_str(), static_cast<uid_t>(-1), group), 0);
        ASSERT_EQ(chmod(data.c_str(), c.folderMode), 0);
        struct Umask {
            mode_t before;
            ~Umask() { ::umask(before); }
        } umaskOfCase{::umask(c.umask)};
        auto expectRights = [&](const fs::path& p, mode_t mode) {
            struct stat st {};
            ASSERT_EQ(::lstat(p.c_str(), &st), 0) << p;
            EXPECT_EQ(st.st_mode & 07777, mode) << p;
            EXPECT_EQ(st.st_gid, group) << p;
        };
        Database db(data);
        db.setKeepTags(true, 1);
        db.createTable("Gep.dbf", {{"NEV", 'C', 20, 0}, {"MEGJ", 'M', 10, 0}});
        expectRights(data / "Gep.dbf", c.file);
        expectRights(data / "Gep.dbt", c.file);
        // What an earlier build left under a narrow umask.
        fs::create_directory(data / ".kelvaro-index");
        chmod((data / ".kelvaro-index").c_str(), 02700);
        std::ofstream(data / ".kelvaro-index" / "kelvaro.lck").put('\0');
        chmod((data / ".kelvaro-index" / "kelvaro.lck").c_str(), 0600);
        {
            Table t(db, "Gep.dbf", {{"NEV", {"NEV"}}});
            t.open();
            UnitOfWork work(db);
            for (const char* name : {"Gép", "Monitor"}) {
                t.insert();
                t.setString("NEV", name);
                t.setMemo("MEGJ", name);
                t.post();
            }
            work.commit();
            t.first();
            t.remove();
        }
        expectRights(data / ".kelvaro-index", c.folder);
        for (const auto& e : fs::directory_iterator(data / ".kelvaro-index"))
            expectRights(e.path(), c.file); // the lock and the kept tag

        // A table another tool narrowed: the pack's and the empty's new files follow the folder.
        for (const char* name : {"Gep.dbf", "Gep.dbt"})
            ASSERT_EQ(chmod((data / name).c_str(), 0640), 0);
        Table t(db, "Gep.dbf");
        t.setExclusive(true);
        t.open();
        t.pack();
        EXPECT_EQ(t.recordCount(), 1u);
        for (const char* name : {"Gep.dbf", "Gep.dbt"})
            expectRights(data / name, c.file);
        chmod((data / "Gep.dbf").c_str(), 0640);
        t.emptyTable();
        expectRights(data / "Gep.dbf", c.file);
    }
}

} // namespace
