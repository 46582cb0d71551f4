// Another account that may write the data folder can put a pipe (FIFO) at any name the engine opens,
// or give a file of the folder a second name (a hard link) that is in fact a file of the user's
// elsewhere. Opening a pipe for reading waits until someone writes to it, so an open without
// O_NONBLOCK would hold the program for ever; each piece here runs in a child that dies after a few
// seconds, so such a wait fails the test instead of holding the suite. A file with a second name
// must not have its rights changed through the folder's name: that would change the user's file.
#include "dbase/database.h"
#include "dbase/error.h"
#include "dbase/folder_files.h"
#include "dbase/table.h"
#include "dbase/tag_file.h"
#include "tests/support/file_bytes.h"
#include "tests/support/needs_root.h"
#include "tests/support/other_account.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace dbase;
using testsupport::Account;
using testsupport::asAccount;

namespace {

using testsupport::bytesOf;

// Long enough for any open on a loaded machine, short enough that a wait for ever fails quickly.
constexpr unsigned kPromptly = 10;

mode_t modeOf(const fs::path& p) {
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// What `act` ended with: "none", or the engine's error text.
std::string refusal(const std::function<void()>& act) {
    try {
        act();
    } catch (const Error& e) {
        return e.what();
    }
    return "none";
}

void appendOneInAUnit(Database& db) {
    Table t(db, "Eszkoz.dbf");
    t.open();
    UnitOfWork work(db);
    t.insert();
    t.setString("NEV", "Nyomtató");
    t.setMemo("LEIRAS", "lézer");
    t.post();
    work.commit();
}

// A data folder of root's (0755: others read it, and may not write it) holding Eszkoz.dbf with its
// memo file, 25 records, its NEV tag kept in the hidden folder, and the commit lock made.
class Folder {
public:
    Folder() {
        chmod(root_.path().c_str(), 0755);
        fs::create_directory(data());
        chmod(data().c_str(), 0755);
        Database db(data());
        db.setKeepTags(true, 1);
        db.createTable("Eszkoz.dbf", {{"NEV", 'C', 20, 0}, {"LEIRAS", 'M', 10, 0}});
        Table t(db, "Eszkoz.dbf", {{"NEV", {"NEV"}}});
        t.setIndexName("NEV");
        t.open();
        for (int i = 0; i < 25; ++i) {
            t.insert();
            t.setString("NEV", "Gép " + std::to_string(i));
            t.setMemo("LEIRAS", "leírás " + std::to_string(i));
            t.post();
        }
        t.close(); // the tag is kept
        db.beginWork(); // the commit lock is made
        db.rollbackWork();
    }
    fs::path root() const { return root_.path(); }
    fs::path data() const { return root_.path() / "data"; }
    std::string tagName() const {
        return std::string(tag_file::kFolder) + "/" + tag_file::pathFor(data() / "Eszkoz.dbf", "NEV").filename().string();
    }
    // A pipe at `name` in place of what is there, readable by everyone, written by root only.
    void plantPipe(const std::string& name) const {
        const fs::path at = data() / name;
        ::unlink(at.c_str());
        ASSERT_EQ(::mkfifo(at.c_str(), 0644), 0) << at;
        ASSERT_EQ(::chmod(at.c_str(), 0644), 0);
    }

private:
    testsupport::TempDir root_{"kelvaro-odd-entries"};
};

// A pipe at each name the engine opens, met by the account that may write the folder (root) and by
// one that may only read it (nobody: every open falls back to reading, which is what a pipe holds).
// Each ends at once, refused with the entry named where the engine needs that file, and a kept tag
// at a pipe's name is simply built again.
TEST(OddEntries, APipeAtAnyNameTheEngineOpensEndsAtOnceAndIsNamed) {
    KELVARO_SKIP_UNLESS_ROOT("to take on another account");
    const auto openTable = [](Database& db) {
        Table t(db, "Eszkoz.dbf");
        t.open();
        std::string memo;
        for (t.first(); !t.eof(); t.next())
            memo += t.memo("LEIRAS");
    };
    const auto openSorted = [](Database& db) {
        db.setKeepTags(true, 1);
        Table t(db, "Eszkoz.dbf", {{"NEV", {"NEV"}}});
        t.setIndexName("NEV");
        t.open();
        t.first();
        if (t.asString("NEV") != "Gép 0" || t.recordCount() != 25u) throw std::runtime_error("wrong order");
    };
    const auto unit = [](Database& db) { appendOneInAUnit(db); };
    const auto startsWriting = [](Database& db) {
        if (const auto missing = db.missingWriteRight()) throw std::runtime_error("missing " + missing->path.string());
    };
    struct Case {
        const char* what;
        std::string name;                  // where the pipe goes, in the data folder
        std::function<void(Database&)> act;
        const char* writer;                // "none", or the refusal's start; the pipe is named after it
        const char* reader;
    };
    const Folder names; // for the tag's name
    const std::vector<Case> cases = {
        {"a table, opened and read", "Eszkoz.dbf", openTable, "DBIERR_NOTPLAINFILE", "DBIERR_NOTPLAINFILE"},
        {"a memo file, opened and read", "Eszkoz.dbt", openTable, "DBIERR_NOTPLAINFILE", "DBIERR_NOTPLAINFILE"},
        {"a kept tag, opened in its order", names.tagName(), openSorted, "none", "none"},
        {"the commit lock, a unit of work", ".kelvaro-index/kelvaro.lck", unit, "DBIERR_NOTPLAINFILE",
         "DBIERR_READONLYDIR"},
        {"the commit lock, the start's check", ".kelvaro-index/kelvaro.lck", startsWriting, "DBIERR_NOTPLAINFILE",
         "threw: missing"},
        {"another copy's journal, a table read", "kelvaro-0123456789abcdef.jnl", openTable, "none", "none"},
        {"another copy's journal, a unit of work", "kelvaro-0123456789abcdef.jnl", unit, "none",
         "DBIERR_READONLYDIR"},
    };
    for (const Case& c : cases) {
        for (const bool writer : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (writer ? ", by the writer" : ", by a reader that may not write"));
            Folder f;
            f.plantPipe(c.name);
            const Account account = writer ? testsupport::sameAccount() : testsupport::nobody();
            const std::string said = asAccount(
                account,
                [&] {
                    try {
                        Database db(f.data());
                        return refusal([&] { c.act(db); });
                    } catch (const Error& e) {
                        return std::string("the folder: ") + e.what();
                    }
                },
                kPromptly);
            const std::string want = writer ? c.writer : c.reader;
            EXPECT_EQ(said.rfind(want, 0), 0u) << said;
            if (want == "DBIERR_NOTPLAINFILE") {
                EXPECT_NE(said.find((f.data() / c.name).string() + ": not a plain file"), std::string::npos)
                    << said;
            }
            if (want != "none") {
                // refused: left as it is
                EXPECT_EQ(fs::symlink_status(f.data() / c.name).type(), fs::file_type::fifo);
            }
        }
    }
}

// A second name planted at the commit lock that is a file of the user's outside the folder: the
// user's start and save refuse it by name, and the file keeps its bytes and its mode (the folder is
// the user's, 0770: a lock taken as it is would be given 0660).
TEST(HardLinks, ASecondNameAtTheCommitLockIsRefusedAndTheUsersFileKeepsItsMode) {
    KELVARO_SKIP_UNLESS_ROOT("to take on another account");
    const Account user = testsupport::nobody();
    for (const mode_t mode : {mode_t(0600), mode_t(0644)}) {
        SCOPED_TRACE("the user's file " + std::to_string(mode));
        testsupport::TempDir root("kelvaro-hardlink");
        chmod(root.path().c_str(), 0755);
        const fs::path data = root.path() / "data", own = root.path() / "own.txt";
        fs::create_directory(data);
        ASSERT_EQ(chown(data.c_str(), user.uid, user.gid), 0);
        ASSERT_EQ(chmod(data.c_str(), 0770), 0);
        const std::string made = asAccount(user, [&] {
            Database db(data);
            db.createTable("Eszkoz.dbf", {{"NEV", 'C', 20, 0}, {"LEIRAS", 'M', 10, 0}});
            appendOneInAUnit(db); // the hidden folder and the lock as the user's program made them
            return std::string("made");
        });
        ASSERT_EQ(made, "made");
        std::ofstream(own) << "the user's own bytes\n";
        ASSERT_EQ(chown(own.c_str(), user.uid, user.gid), 0);
        ASSERT_EQ(chmod(own.c_str(), mode), 0);
        // Planted as root: where protected hard links are off (the kernel's default, and network
        // shares), any member of the group can do the same.
        const fs::path lock = data / tag_file::kFolder / "kelvaro.lck";
        ASSERT_EQ(::unlink(lock.c_str()), 0);
        ASSERT_EQ(::link(own.c_str(), lock.c_str()), 0);
        const std::string said = asAccount(user, [&] {
            std::string out;
            Database db(data);
            out += refusal([&] {
                if (db.missingWriteRight()) throw std::runtime_error("missing right");
            });
            out += " | " + refusal([&] { appendOneInAUnit(db); });
            return out;
        });
        const std::string named = lock.string() + ": a file of 2 names (hard links), not one";
        EXPECT_EQ(said.rfind("DBIERR_NOTPLAINFILE: " + named, 0), 0u) << said;
        EXPECT_NE(said.find(" | DBIERR_NOTPLAINFILE: " + named), std::string::npos) << said;
        EXPECT_EQ(bytesOf(own), "the user's own bytes\n");
        EXPECT_EQ(modeOf(own), mode);
    }
}

// What gives the rights of the folder to a file never changes one with a second name, however it
// came by it (a name given between the file's making and its rights); a file of one name takes them.
TEST(HardLinks, RightsAreNeverGivenToAFileWithASecondName) {
    testsupport::TempDir root("kelvaro-rights");
    const fs::path data = root.path() / "data", own = root.path() / "own.txt";
    fs::create_directory(data);
    chmod(data.c_str(), 0770);
    const FolderFiles folder = FolderFiles::open(data);
    for (const bool secondName : {true, false}) {
        SCOPED_TRACE(secondName ? "two names" : "one name");
        std::ofstream(data / "x.dbf") << "x";
        ::chmod((data / "x.dbf").c_str(), 0600);
        if (secondName) {
            ASSERT_EQ(::link((data / "x.dbf").c_str(), own.c_str()), 0);
        }
        const int fd = folder.openFile("x.dbf", O_RDWR);
        ASSERT_GE(fd, 0);
        folder.giveRights(fd, dbase::FolderFiles::Entry::File);
        ::close(fd);
        EXPECT_EQ(modeOf(data / "x.dbf"), secondName ? 0600u : 0660u);
        ::unlink((data / "x.dbf").c_str());
        ::unlink(own.c_str());
    }
}

// The user's own table may have a second name (a copy kept by a link, another folder's name): it
// opens, takes a single save and a unit of work, and reads back everything through both names.
TEST(HardLinks, AUsersTableWithASecondNameStillOpensAndSaves) {
    testsupport::TempDir root("kelvaro-own-link");
    const fs::path data = root.path() / "data", elsewhere = root.path() / "elsewhere";
    fs::create_directory(data);
    fs::create_directory(elsewhere);
    {
        Database db(data);
        db.createTable("Eszkoz.dbf", {{"NEV", 'C', 20, 0}, {"LEIRAS", 'M', 10, 0}});
    }
    for (const char* name : {"Eszkoz.dbf", "Eszkoz.dbt"})
        ASSERT_EQ(::link((data / name).c_str(), (elsewhere / name).c_str()), 0) << name;
    {
        Database db(data);
        Table t(db, "Eszkoz.dbf");
        t.open();
        t.insert();
        t.setString("NEV", "Egyedül");
        t.setMemo("LEIRAS", "egy mentés");
        t.post();
        t.close();
        appendOneInAUnit(db);
    }
    for (const fs::path& folder : {data, elsewhere}) {
        SCOPED_TRACE(folder.string());
        Database db(folder);
        Table t(db, "Eszkoz.dbf");
        t.open();
        std::string rows;
        for (t.first(); !t.eof(); t.next())
            rows += t.asString("NEV") + "/" + t.memo("LEIRAS") + " ";
        EXPECT_EQ(rows, "Egyedül/egy mentés Nyomtató/lézer ");
    }
}

} // namespace
