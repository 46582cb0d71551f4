// A data folder shared through a set-group-ID group folder (2775): another member of the group may put
// a symbolic link at any name the engine opens, makes or rewrites there. Each case plants one, as that
// other account, pointing at a private file (0600) and a private folder (0700) of the user outside
// the data folder; then the user's engine does what meets the name. The private file and folder keep
// their bytes and modes, no table becomes a link, and where the engine must refuse, its error names
// the link. Then the rights of what is made: whatever the umask of the account that comes first, a
// shared folder stays usable by the next account and a private one stays private.
#include "dbase/database.h"
#include "dbase/error.h"
#include "dbase/journal.h"
#include "dbase/table.h"
#include "dbase/tag_file.h"
#include "tests/support/file_bytes.h"
#include "tests/support/needs_root.h"
#include "tests/support/other_account.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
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

constexpr gid_t kGroup = 60000;
const char* const kSecret = "the user's own private bytes\n";

// The other member of the group.
Account neighbour() {
    return testsupport::nobody(002, {kGroup});
}

struct stat entryOf(const fs::path& p) {
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0) st.st_mode = 0;
    return st;
}

// The user's private file and folder outside the data folder, and the shared data folder holding
// Eszkoz.dbf (with memo) of 25 records, its kept tags on.
class Shared {
public:
    Shared() {
        chmod(root_.path().c_str(), 0755);
        fs::create_directory(home());
        chmod(home().c_str(), 0755); // the neighbour sees the names, not what is in them
        std::ofstream(secret()) << kSecret;
        chmod(secret().c_str(), 0600);
        fs::create_directory(privateFolder());
        chmod(privateFolder().c_str(), 0700);
        fs::create_directory(data());
        EXPECT_EQ(chown(data().c_str(), 0, kGroup), 0);
        chmod(data().c_str(), 02775);
        Database db(data());
        db.createTable("Eszkoz.dbf", {{"NEV", 'C', 20, 0}, {"LEIRAS", 'M', 10, 0}});
        Table t(db, "Eszkoz.dbf");
        t.open();
        for (int i = 0; i < 25; ++i) {
            t.insert();
            t.setString("NEV", "Gép " + std::to_string(i));
            t.setMemo("LEIRAS", "leírás " + std::to_string(i));
            t.post();
        }
    }
    fs::path home() const { return root_.path() / "home"; }
    fs::path secret() const { return home() / "secret.txt"; }
    fs::path privateFolder() const { return home() / "private"; }
    fs::path data() const { return root_.path() / "data"; }

    // The neighbour puts a link at `name` of the data folder (a name in a folder of it too).
    void plant(const std::string& name, bool toFolder) const {
        const fs::path at = data() / name;
        const fs::path target = toFolder ? privateFolder() : secret();
        const std::string said = asAccount(neighbour(), [&]() -> std::string {
            ::unlink(at.c_str());
            return ::symlink(target.c_str(), at.c_str()) == 0 ? "" : "cannot plant " + at.string();
        });
        ASSERT_EQ(said, "");
        ASSERT_TRUE(S_ISLNK(entryOf(at).st_mode)) << at;
    }

    // What must hold whatever the engine did: the user's private file and folder as they were, the
    // table and its memo plain files.
    void expectUntouched(bool tablesToo) const {
        EXPECT_EQ(bytesOf(secret()), kSecret);
        EXPECT_EQ(entryOf(secret()).st_mode & 07777, 0600u);
        EXPECT_EQ(entryOf(privateFolder()).st_mode & 07777, 0700u);
        EXPECT_TRUE(fs::is_empty(privateFolder()));
        for (const char* name : {"Eszkoz.dbf", "Eszkoz.dbt"})
            if (tablesToo) {
                EXPECT_TRUE(S_ISREG(entryOf(data() / name).st_mode)) << name << " is no plain file now";
            }
    }

private:
    testsupport::TempDir root_{"kelvaro-planted"};
};

// The engine's refusal of what `act` met: "none", or the error's name and text.
std::string refusal(const std::function<void()>& act) {
    try {
        act();
    } catch (const Error& e) {
        return e.what();
    }
    return "none";
}

void appendOneInAUnit(Database& db, const char* name) {
    Table t(db, "Eszkoz.dbf");
    t.open();
    UnitOfWork work(db);
    t.insert();
    t.setString("NEV", name);
    t.setMemo("LEIRAS", name);
    t.post();
    work.commit();
}

std::string journalNameIn(const fs::path& folder) {
    for (const auto& e : fs::directory_iterator(folder))
        if (Journal::isJournalName(e.path().filename().string())) return e.path().filename().string();
    return {};
}

fs::path watched;        // the folder a unit of work writes in
std::string seenJournal; // its journal's name while the unit applies its writes

struct Case {
    const char* what;
    const char* name; // where the link goes, in the data folder
    bool toFolder;    // to the private folder, else to the private file
    bool plantFirst;  // before the engine opens anything, else once the table is open
    std::function<void(Shared&, Database&, Table&)> act;
    const char* refused; // "none", or the name the refusal must name
};

TEST(PlantedLinks, NoLinkIsFollowedAndTheRefusalNamesIt) {
    KELVARO_SKIP_UNLESS_ROOT("to take on another account");
    const auto unit = [](Shared&, Database& db, Table&) { appendOneInAUnit(db, "Nyomtató"); };
    const std::vector<Case> cases = {
        {"the hidden folder, to a private folder: a unit of work", ".kelvaro-index", true, true, unit,
         ".kelvaro-index"},
        {"the commit lock, to a private file: a unit of work", ".kelvaro-index/kelvaro.lck", false, true, unit,
         "kelvaro.lck"},
        {"the pack's new file, planted once the table is open", "Eszkoz.dbf.new", false, false,
         [](Shared&, Database&, Table& t) { t.pack(); }, "none"},
        {"the pack's new memo file, planted once the table is open", "Eszkoz.dbt.new", false, false,
         [](Shared&, Database&, Table& t) { t.pack(); }, "none"},
        {"the empty's new file, planted once the table is open", "Eszkoz.dbf.new", false, false,
         [](Shared&, Database&, Table& t) { t.emptyTable(); }, "none"},
        {"createTable's new file", "Uj.dbf.new", false, true,
         [](Shared& s, Database& db, Table&) {
             db.createTable("Uj.dbf", {{"NEV", 'C', 20, 0}});
             EXPECT_TRUE(S_ISREG(entryOf(s.data() / "Uj.dbf").st_mode));
         },
         "none"},
        {"the kept tag's temporary file and the kept tag itself", "", false, false,
         [](Shared& s, Database& db, Table& t) {
             t.close();
             db.beginWork(); // the hidden folder as the user's own program made it
             db.rollbackWork();
             const std::string kix =
                 ".kelvaro-index/" + tag_file::pathFor(s.data() / "Eszkoz.dbf", "NEV").filename().string();
             s.plant(kix, false);
             s.plant(kix + "." + std::to_string(::getpid()) + ".tmp", false);
             Table sorted(db, "Eszkoz.dbf", {{"NEV", {"NEV"}}});
             sorted.setIndexName("NEV");
             sorted.open();
             sorted.first(); // its order used: the tag is built
             sorted.close(); // and saved
             EXPECT_TRUE(S_ISREG(entryOf(s.data() / kix).st_mode)) << "saved in place of the link";
         },
         "none"},
        {"the journal's name of the unit before", "", false, false,
         [](Shared& s, Database& db, Table&) {
             // The name a unit's journal has is public while the unit applies its writes.
             watched = s.data();
             journal_hooks::afterApplyingWrite = [](std::size_t) {
                 if (seenJournal.empty()) seenJournal = journalNameIn(watched);
             };
             appendOneInAUnit(db, "Első");
             journal_hooks::afterApplyingWrite = nullptr;
             ASSERT_NE(seenJournal, "");
             s.plant(seenJournal, false);
             appendOneInAUnit(db, "Második");
             Table t(db, "Eszkoz.dbf");
             t.open();
             EXPECT_EQ(t.recordCount(), 27u);
         },
         "none"},
        {"a table's own name", "Eszkoz.dbf", false, true,
         [](Shared&, Database& db, Table&) {
             Table t(db, "Eszkoz.dbf");
             t.open();
         },
         "Eszkoz.dbf"},
        {"a table's memo file", "Eszkoz.dbt", false, true,
         [](Shared&, Database& db, Table&) {
             Table t(db, "Eszkoz.dbf");
             t.open();
         },
         "Eszkoz.dbt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Shared s;
        if (std::string(c.name).find(".kelvaro-index/") == 0) {
            Database first(s.data());
            first.beginWork(); // the hidden folder as the user's own program made it
            first.rollbackWork();
        }
        if (c.plantFirst && *c.name) s.plant(c.name, c.toFolder);
        Database db(s.data());
        db.setKeepTags(true, 1);
        std::optional<Table> t;
        if (!c.plantFirst) {
            t.emplace(db, "Eszkoz.dbf");
            t->open();
            if (*c.name) s.plant(c.name, c.toFolder);
        } else {
            t.emplace(db, "Eszkoz.dbf");
        }
        const std::string said = refusal([&] { c.act(s, db, *t); });
        if (std::string(c.refused) == "none") {
            EXPECT_EQ(said, "none");
        } else {
            EXPECT_EQ(said.rfind("DBIERR_NOTPLAINFILE: ", 0), 0u) << said;
            EXPECT_NE(said.find((s.data() / c.name).string() + ": a symbolic link"), std::string::npos) << said;
        }
        t.reset();
        // Where the neighbour put the link at a table's own name, that is the neighbour's doing.
        s.expectUntouched(std::string(c.name).rfind("Eszkoz.db", 0) != 0 || !c.plantFirst);
    }
}

// Whoever comes first, with whatever umask, makes the hidden folder, the commit lock, the tables,
// journals and kept tags with the folder's rights: in a group folder or a 0777 folder the next account
// starts and commits; in the first account's private folder everything stays its own.
TEST(FirstAccount, ItsUmaskNeitherClosesASharedFolderNorOpensAPrivateOne) {
    KELVARO_SKIP_UNLESS_ROOT("to take on another account");
    struct Case {
        const char* what;
        mode_t folderMode;
        gid_t group;
        mode_t umask; // of the first account
        bool shared;
    };
    const Case cases[] = {
        {"a set-group-ID group folder, umask 077", 02775, kGroup, 077, true},
        {"a set-group-ID group folder, umask 022", 02775, kGroup, 022, true},
        {"a 0777 folder, umask 077", 0777, 65534, 077, true},
        {"a 0777 folder, umask 022", 0777, 65534, 022, true},
        {"the first account's private folder, umask 002", 0700, 65534, 002, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir root("kelvaro-first");
        chmod(root.path().c_str(), 0755);
        const fs::path data = root.path() / "data";
        fs::create_directory(data);
        ASSERT_EQ(chown(data.c_str(), 65534, c.group), 0);
        ASSERT_EQ(chmod(data.c_str(), c.folderMode), 0);
        const Account first{65534, 65534, {kGroup}, c.umask}, second{65533, 65533, {kGroup}, 022};
        const std::string made = asAccount(first, [&] {
            Database db(data);
            db.setKeepTags(true, 1);
            db.createTable("Eszkoz.dbf", {{"NEV", 'C', 20, 0}, {"LEIRAS", 'M', 10, 0}});
            appendOneInAUnit(db, "Első");
            Table sorted(db, "Eszkoz.dbf", {{"NEV", {"NEV"}}});
            sorted.setIndexName("NEV");
            sorted.open(); // its tag is kept when it closes
            return std::string("made");
        });
        ASSERT_EQ(made, "made");
        const std::string next = asAccount(second, [&] {
            Database db(data);
            if (const auto missing = db.missingWriteRight()) return "missing right on " + missing->path.string();
            appendOneInAUnit(db, "Második");
            Table t(db, "Eszkoz.dbf");
            t.open();
            return "records " + std::to_string(t.recordCount());
        });
        EXPECT_EQ(next, c.shared ? "records 2" : "missing right on " + data.string());
        for (const auto& e : fs::recursive_directory_iterator(data)) {
            const struct stat st = entryOf(e.path());
            const mode_t want = S_ISDIR(st.st_mode) ? c.folderMode : c.folderMode & 0666;
            EXPECT_EQ(st.st_mode & 07777, want) << e.path();
            EXPECT_EQ(st.st_gid, c.group) << e.path();
        }
    }
}

} // namespace
