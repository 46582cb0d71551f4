// A pack or an emptying writes each new file and then renames it into place; when another entry
// stands in a table's place afterwards, it writes the old rows again and renames them back. Another
// member of the group that shares the data folder must not be able to put an entry of its own (a
// symbolic link to the user's private file, a pipe) in a table's place by renaming it over a new
// file in between: here it tries before every rename the engine makes, over every new file it can
// see or reach. Every table must end as the user's plain file holding its rows (the rewrite made),
// or the call is refused by name with the rows kept; the private file is left alone, and a save
// made afterwards goes into the file under the table's name.
#include "dbase/database.h"
#include "dbase/error.h"
#include "dbase/fault.h"
#include "dbase/table.h"
#include "tests/support/file_bytes.h"
#include "tests/support/needs_root.h"
#include "tests/support/other_account.h"
#include "tests/support/swap_over.h"
#include "tests/support/temp_dir.h"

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
using Entry = testsupport::Planted;

struct Case {
    const char* what;
    Op op;
    Entry entry;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.what;
}

class RenamedOver : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        KELVARO_SKIP_UNLESS_ROOT("to take on a second account");
        chmod(root_.path().c_str(), 0755);
        std::ofstream(secret()) << kSecret;
        chmod(secret().c_str(), 0600);
        fs::create_directory(data());
        ASSERT_EQ(chown(data().c_str(), 0, kGroup), 0);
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

    testsupport::TempDir root_{"kelvaro-renamed"};
};

TEST_P(RenamedOver, EveryTableEndsAsTheUsersFileWithItsRowsOrTheCallIsRefusedByName) {
    const Case& c = GetParam();
    const std::vector<std::string> before = rowsIn(data());
    ASSERT_EQ(before.size(), 6u);
    const std::vector<std::string> rewritten =
        c.op == Op::Empty ? std::vector<std::string>{}
                          : std::vector<std::string>{before[0], before[2], before[3], before[5]};
    // Before every rename the engine makes (the rewrite's, and a put-back's), the neighbour tries.
    const fs::path dir = data(), secretPath = secret();
    const Entry entry = c.entry;
    int swapped = 0;
    fault::setHook([&](fault::Step, const fs::path&) {
        swapped += std::stoi(testsupport::swapOverNewFiles(neighbour(), dir, secretPath, entry));
        return std::error_code();
    });

    Database db(data());
    Table t(db, kTable);
    t.open();
    bool refused = false;
    try {
        if (c.op == Op::Pack)
            t.pack();
        else
            t.emptyTable();
    } catch (const Error& e) {
        refused = true;
        EXPECT_EQ(e.code(), ErrorCode::NotPlainFile) << e.what();
        EXPECT_NE(std::string(e.what()).find("Eszkoz.db"), std::string::npos) << e.what();
    }
    fault::setHook({});
    EXPECT_EQ(swapped, 0) << "the neighbour reached a new file";

    EXPECT_EQ(bytesOf(secret()), kSecret);
    for (const char* name : {"Eszkoz.dbf", "Eszkoz.dbt"}) {
        struct stat st {};
        ASSERT_EQ(::lstat((data() / name).c_str(), &st), 0) << name;
        EXPECT_TRUE(S_ISREG(st.st_mode)) << name << " is the neighbour's entry";
        EXPECT_EQ(st.st_uid, ::geteuid()) << name;
    }
    ASSERT_NO_THROW(rowsIn(data()));
    EXPECT_EQ(rowsIn(data()), refused ? before : rewritten) << "the table under its name lost rows";

    // A save made afterwards is in the file under the table's name.
    t.insert();
    t.setString("NEV", "Utána");
    t.setMemo("LEIRAS", "mentve");
    t.post();
    std::vector<std::string> after = refused ? before : rewritten;
    after.push_back("Utána|mentve");
    EXPECT_EQ(rowsIn(data()), after) << "a save afterwards went where no name reaches";
    // Nothing of the rewrite is left behind.
    for (const auto& e : fs::directory_iterator(data()))
        EXPECT_EQ(e.path().filename().string().find(".kelvaro-stage-"), std::string::npos) << e.path();
}

INSTANTIATE_TEST_SUITE_P(
    Entries, RenamedOver,
    ::testing::Values(Case{"PackLink", Op::Pack, Entry::Link}, Case{"PackPipe", Op::Pack, Entry::Pipe},
                      Case{"EmptyPipe", Op::Empty, Entry::Pipe}, Case{"EmptyLink", Op::Empty, Entry::Link}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.what); });

} // namespace
