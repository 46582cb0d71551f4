// A pack or an emptying writes each new file under a fresh name beside the table and renames it into
// place. Another member of the group that shares the data folder sees that name in the listing and
// may rename an entry of its own over it before the rename: a symbolic link to the user's private
// file, a pipe, or a table of its own. Here the other account's entry is put there just before the
// engine's first rename (the test's hook on renames). The engine must then refuse, naming the entry,
// keep every row of the table under its name, leave the private file alone, and put what is saved
// afterwards into the file under the table's name.
#include "dbase/database.h"
#include "dbase/error.h"
#include "dbase/fault.h"
#include "dbase/table.h"
#include "tests/support/other_account.h"
#include "tests/support/temp_dir.h"
#include "tests/support/file_bytes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <ostream>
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
const char* const kTable = "Eszkoz.dbf";

// The other member of the group.
Account neighbour() {
    return testsupport::nobody(002, {kGroup});
}

// Every row, deleted ones too, with its memo and its deleted mark.
std::vector<std::string> rowsOf(Table& t) {
    t.setShowDeleted(true);
    std::vector<std::string> rows;
    for (t.first(); !t.eof(); t.next())
        rows.push_back(t.asString("NEV") + "|" + t.memo("LEIRAS") + (t.isDeleted() ? "|törölt" : ""));
    return rows;
}

std::vector<std::string> rowsIn(const fs::path& dir) {
    Database db(dir);
    Table t(db, kTable);
    t.open();
    return rowsOf(t);
}

enum class Op { Pack, Empty };
enum class Entry { Link, Pipe, Table };
enum class Over { DataFile, MemoFile };

struct Case {
    const char* what;
    Op op;
    Entry entry;
    Over over;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.what;
}

class RenamedOver : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        if (!testsupport::canChangeAccount()) GTEST_SKIP() << "needs root to take on a second account";
        chmod(root_.path().c_str(), 0755);
        std::ofstream(secret()) << kSecret;
        chmod(secret().c_str(), 0600);
        fs::create_directory(data());
        chown(data().c_str(), 0, kGroup);
        chmod(data().c_str(), 02775);
        Database db(data());
        db.createTable(kTable, {{"NEV", 'C', 20, 0}, {"LEIRAS", 'M', 10, 0}});
        Table t(db, kTable);
        t.open();
        for (int i = 1; i <= 6; ++i) {
            t.insert();
            t.setString("NEV", "Gép " + std::to_string(i));
            t.setMemo("LEIRAS", "leírás " + std::to_string(i));
            t.post();
        }
        for (int deleted : {2, 5}) {
            t.gotoRecNo(static_cast<std::uint32_t>(deleted));
            t.remove();
        }
    }
    void TearDown() override { fault::setHook({}); }

    fs::path data() const { return root_.path() / "adat"; }
    fs::path secret() const { return root_.path() / "titok.txt"; }

    // The neighbour's entry, made by it in the data folder under `name`.
    void plant(Entry entry, const std::string& name) {
        const fs::path at = data() / name, secretPath = secret();
        const fs::path theirs = root_.path() / "theirs";
        if (entry == Entry::Table) { // a table of its own, of the same fields, one row
            fs::create_directory(theirs);
            chmod(theirs.c_str(), 0777);
        }
        const std::string said = asAccount(neighbour(), [&]() -> std::string {
            switch (entry) {
            case Entry::Link:
                return ::symlink(secretPath.c_str(), at.c_str()) == 0 ? "" : "no link";
            case Entry::Pipe:
                return ::mkfifo(at.c_str(), 0666) == 0 ? "" : "no pipe";
            case Entry::Table: {
                Database db(theirs);
                db.createTable(kTable, {{"NEV", 'C', 20, 0}, {"LEIRAS", 'M', 10, 0}});
                Table t(db, kTable);
                t.open();
                t.insert();
                t.setString("NEV", "Idegen");
                t.post();
                t.close();
                return ::rename((theirs / kTable).c_str(), at.c_str()) == 0 ? "" : "no rename";
            }
            }
            return "?";
        });
        ASSERT_EQ(said, "");
    }

    testsupport::TempDir root_{"kelvaro-renamed"};
};

TEST_P(RenamedOver, TheRewriteIsRefusedAndEveryRowStaysUnderTheTablesName) {
    const Case& c = GetParam();
    plant(c.entry, "planted");
    const std::vector<std::string> before = rowsIn(data());
    ASSERT_EQ(before.size(), 6u);
    const std::string newOf = c.over == Over::DataFile ? "Eszkoz.dbf." : "Eszkoz.dbt.";
    // Just before the engine's first rename, the neighbour's entry goes over the new file.
    const fs::path dir = data();
    fault::setHook([dir, newOf, n = 0](fault::Step, const fs::path&) mutable {
        if (++n != 1) return std::error_code();
        for (const auto& e : fs::directory_iterator(dir)) {
            const std::string name = e.path().filename().string();
            if (name.rfind(newOf, 0) == 0 && name.size() > 4 && name.substr(name.size() - 4) == ".new")
                std::rename((dir / "planted").c_str(), e.path().c_str());
        }
        return std::error_code();
    });

    Database db(data());
    Table t(db, kTable);
    t.open();
    try {
        if (c.op == Op::Pack)
            t.pack();
        else
            t.emptyTable();
        ADD_FAILURE() << "the rewrite went through over another account's entry";
    } catch (const Error& e) {
        EXPECT_EQ(e.code(), ErrorCode::NotPlainFile) << e.what();
        EXPECT_NE(std::string(e.what()).find(c.over == Over::DataFile ? "Eszkoz.dbf" : "Eszkoz.dbt"),
                  std::string::npos)
            << e.what();
    }
    fault::setHook({});

    EXPECT_EQ(bytesOf(secret()), kSecret);
    struct stat st {};
    ASSERT_EQ(::lstat((data() / "Eszkoz.dbf").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    ASSERT_EQ(::lstat((data() / "Eszkoz.dbt").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(rowsIn(data()), before) << "the table under its name lost rows";

    // A save made after the refusal is in the file under the table's name.
    t.insert();
    t.setString("NEV", "Utána");
    t.setMemo("LEIRAS", "mentve");
    t.post();
    std::vector<std::string> after = before;
    after.push_back("Utána|mentve");
    EXPECT_EQ(rowsIn(data()), after) << "a save after the refusal went where no name reaches";
}

INSTANTIATE_TEST_SUITE_P(Entries, RenamedOver,
                         ::testing::Values(Case{"PackLinkOverData", Op::Pack, Entry::Link, Over::DataFile},
                                           Case{"PackPipeOverMemo", Op::Pack, Entry::Pipe, Over::MemoFile},
                                           Case{"PackTableOverData", Op::Pack, Entry::Table, Over::DataFile},
                                           Case{"EmptyPipeOverData", Op::Empty, Entry::Pipe, Over::DataFile},
                                           Case{"EmptyLinkOverMemo", Op::Empty, Entry::Link, Over::MemoFile}),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.what);
                         });

} // namespace
