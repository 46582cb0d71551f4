// The rule of the item staging tables on the data module's invoice item tables: staged rows are
// copied in their order under the head's key and leave the staging table within the same unit of
// work, so a committed save cannot copy them again and a rolled-back one leaves them staged.
#include "masterdata/staging.h"

#include "dbase/database.h"
#include "dbase/table.h"
#include "tests/support/data_module_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testsupport::addRecord;

class Staging : public testsupport::DataModuleTest {
protected:
    void SetUp() override {
        DataModuleTest::SetUp();
        openDataModule();
        for (const char* name : {"első", "második", "harmadik"})
            addRecord(staging(), {{"SZLASZ", "régi"}, {"MEGNEV", name}, {"NETTAR", "10"}});
    }
    dbase::Table& staging() { return dm->tbl_Szla_Tet_tmp; }
    dbase::Table& items() { return dm->tbl_Szla_Tet; }
    std::vector<std::string> all(dbase::Table& shared, const char* field) {
        dbase::Table own(*shared.database(), shared.fileName());
        own.open();
        std::vector<std::string> out;
        for (own.first(); !own.eof(); own.next())
            out.push_back(own.asString(field));
        return out;
    }
    void copy() {
        masterdata::copyStagedRows(staging(), items(),
                                   [](dbase::Table& row) { row.setString("SZLASZ", "ÚJ-1"); });
    }
};

TEST_F(Staging, CommittedCopyLeavesNothingToCopyAgain) {
    {
        dbase::UnitOfWork work(dm->database());
        copy();
        work.commit();
    }
    EXPECT_EQ(all(items(), "MEGNEV"), (std::vector<std::string>{"első", "második", "harmadik"}));
    EXPECT_EQ(all(items(), "SZLASZ"), (std::vector<std::string>(3, "ÚJ-1")));
    EXPECT_EQ(all(items(), "NETTAR"), (std::vector<std::string>(3, "10")));
    EXPECT_TRUE(all(staging(), "MEGNEV").empty());
    // A second save finds nothing staged.
    copy();
    EXPECT_EQ(all(items(), "MEGNEV").size(), 3u);
}

TEST_F(Staging, RolledBackCopyLeavesTheRowsStaged) {
    {
        dbase::UnitOfWork work(dm->database());
        copy();
    }
    EXPECT_TRUE(all(items(), "MEGNEV").empty());
    EXPECT_EQ(all(staging(), "MEGNEV"), (std::vector<std::string>{"első", "második", "harmadik"}));
}

TEST_F(Staging, EmptyingRemovesEveryRow) {
    masterdata::emptyStaging(staging());
    EXPECT_TRUE(all(staging(), "MEGNEV").empty());
    EXPECT_TRUE(staging().active());
    EXPECT_EQ(staging().recordCount(), 0u);
}

} // namespace
