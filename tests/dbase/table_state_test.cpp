// The table state guard: each part it is asked to keep comes back, the others stay as they were left,
// on a normal end and after an exception; its callback runs only when a restore changed something.
#include "dbase/database.h"
#include "dbase/table.h"
#include "dbase/table_state.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace fs = std::filesystem;
using dbase::Keep;

namespace {

// A reading of what the guard can restore. The name stands for the position, which works because
// the four test records have different names.
struct Settings {
    std::string index;
    std::string filter;
    bool filtered;
    std::string name; // of the current record
};

class TableStateTest : public ::testing::Test {
protected:
    // mkdtemp writes the folder's name over the X's, so the template has to be a writable array
    // and not a pointer to a literal.
    void SetUp() override {
        char tmpl[] = "/tmp/kelvaro-state-XXXXXX";
        dir = mkdtemp(tmpl);
        db = std::make_unique<dbase::Database>(dir);
        db->createTable("Gyarto.dbf", {{"NEV", 'C', 20, 0}, {"ORSZ", 'C', 10, 0}});
        t = std::make_unique<dbase::Table>(*db, "Gyarto.dbf", std::vector<dbase::IndexDef>{{"NEV", {"NEV"}}});
        t->open();
        for (auto [nev, orsz] : {std::pair{"Delta", "JP"}, {"Alfa", "HU"}, {"Cézár", "JP"}, {"Béta", "HU"}}) {
            t->insert();
            t->setString("NEV", nev);
            t->setString("ORSZ", orsz);
            t->post();
        }
        t->setIndexName("NEV");
        t->setFilter("ORSZ = 'HU'");
        t->setFiltered(true);
        // The filter leaves Alfa and Béta, in that order on the NEV tag, so the last one is Béta.
        t->last(); // Béta
    }
    // The table works on the database, so it goes first, and the folder is removed once both are
    // gone.
    void TearDown() override {
        t.reset();
        db.reset();
        fs::remove_all(dir);
    }

    Settings now() const { return {t->indexName(), t->filter(), t->filtered(), t->asString("NEV")}; }
    // Changes every setting the guard knows of.
    void changeAll() {
        t->setFiltered(false);
        t->setFilter("ORSZ = 'JP'");
        t->setIndexName("");
        // Comes last because the settings decide which record is first: with no tag and no filter
        // it is Delta, posted first.
        t->first(); // Delta
    }

    fs::path dir;
    std::unique_ptr<dbase::Database> db;
    std::unique_ptr<dbase::Table> t;
};

struct KeepCase {
    const char* name;
    Keep keep;
    Settings after;
};

const Settings kBefore{"NEV", "ORSZ = 'HU'", true, "Béta"};
// Under Filter the cursor was left on Delta, a JP record which the restored filter hides. No tag
// is set, so the position falls to Alfa, the first HU record in posting order. Under Index the
// filter stays off, so Delta remains current.
const KeepCase kKeepCases[] = {
    {"Index", Keep::Index, {"NEV", "ORSZ = 'JP'", false, "Delta"}},
    {"Filter", Keep::Filter, {"", "ORSZ = 'HU'", true, "Alfa"}},
    {"Position", Keep::Position, {"", "ORSZ = 'JP'", false, "Béta"}},
    {"All", Keep::All, kBefore},
};

class KeptParts : public TableStateTest, public ::testing::WithParamInterface<KeepCase> {};

// The guard restores at the closing brace of the inner block, so the settings are read after it.
TEST_P(KeptParts, ComeBackAndNothingElseDoes) {
    const KeepCase& c = GetParam();
    ASSERT_EQ(now().name, kBefore.name);
    {
        const dbase::TableStateGuard keep(*t, c.keep);
        changeAll();
    }
    const Settings s = now();
    EXPECT_EQ(s.index, c.after.index);
    EXPECT_EQ(s.filter, c.after.filter);
    EXPECT_EQ(s.filtered, c.after.filtered);
    EXPECT_EQ(s.name, c.after.name);
}

INSTANTIATE_TEST_SUITE_P(Cases, KeptParts, ::testing::ValuesIn(kKeepCases),
                         [](const ::testing::TestParamInfo<KeepCase>& info) {
                             return std::string(info.param.name);
                         });

// Unwinding destroys the guard before the handler is entered. No parts are named here, and the
// whole state is expected back.
TEST_F(TableStateTest, AnExceptionStillRestores) {
    try {
        const dbase::TableStateGuard keep(*t);
        changeAll();
        throw std::runtime_error("search failed");
    } catch (const std::runtime_error&) {
    }
    const Settings s = now();
    EXPECT_EQ(s.index, kBefore.index);
    EXPECT_EQ(s.filter, kBefore.filter);
    EXPECT_EQ(s.filtered, kBefore.filtered);
    EXPECT_EQ(s.name, kBefore.name);
}

// The first guard finds nothing to put back and stays silent; the second restores the tag from
// empty to NEV and reports once.
TEST_F(TableStateTest, TheCallbackRunsOnlyWhenARestoreChangedSomething) {
    int calls = 0;
    {
        const dbase::TableStateGuard keep(*t, Keep::All, [&] { ++calls; });
    }
    EXPECT_EQ(calls, 0);
    {
        const dbase::TableStateGuard keep(*t, Keep::Index, [&] { ++calls; });
        t->setIndexName("");
    }
    EXPECT_EQ(calls, 1);
}

// The guard ends on a table closed during its life and must neither throw nor open it again.
TEST_F(TableStateTest, AClosedTableIsLeftAlone) {
    {
        const dbase::TableStateGuard keep(*t);
        t->close();
    }
    EXPECT_FALSE(t->active());
}

} // namespace
