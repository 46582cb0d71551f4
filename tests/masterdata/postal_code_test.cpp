#include "masterdata/postal_code.h"

#include "dbase/database.h"
#include "dbase/table.h"
#include "store/catalogue.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

struct Row {
    const char* code;
    const char* settlement;
    const char* area;
};

// Record order matters: equal keys keep it in an index, so it decides which row is "first".
constexpr Row kRows[] = {
    {"1013", "Budapest", "1"},  {"1011", "Budapest", "1"},   {"2655", "Szente", "28"},
    {"2655", "Kisecset", "35"}, {"2655", "Kétbodony", "35"}, {"2030", "Érd", ""},
    {"7621", "Pécs", "72"},     {"1012", "Budapest", "1"},
};

class PostalCode : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        layout_ = store::findTable("tbl_Irsz");
        ASSERT_NE(layout_, nullptr);
        db_ = std::make_unique<dbase::Database>(dir_.path().toStdString());
        db_->createTable(layout_->fileName, layout_->fields);
        irsz_ = open(layout_->indexes);
        for (const Row& r : kRows) {
            irsz_->insert();
            irsz_->setString("IRSZ", r.code);
            irsz_->setString("TELEP", r.settlement);
            irsz_->setString("TELK", r.area);
            irsz_->post();
        }
        irsz_->setIndexName(layout_->defaultIndex); // as the data module leaves it: "TELEP"
    }

    std::unique_ptr<dbase::Table> open(const std::vector<dbase::IndexDef>& tags) {
        auto t = std::make_unique<dbase::Table>(*db_, layout_->fileName, tags);
        t->open();
        return t;
    }

    QTemporaryDir dir_;
    const store::TableDef* layout_ = nullptr;
    std::unique_ptr<dbase::Database> db_;
    std::unique_ptr<dbase::Table> irsz_;
};

struct Hit {
    const char* typed;
    const char* code;
    const char* settlement;
    const char* phonePrefix;
};

TEST_F(PostalCode, PostalCodeFillsSettlementAndPhonePrefix) {
    const Hit hits[] = {
        {"1011", "1011", "Budapest", "(1) - "},
        {"7621", "7621", "Pécs", "(72) - "},
        {"1011 ", "1011", "Budapest", "(1) - "}, // trailing blanks are padding
        // A code shared by several settlements: the first row of the code in the "IRSZ" order,
        // not the alphabetically first settlement.
        {"2655", "2655", "Szente", "(28) - "},
        // No area code: nothing to prefill.
        {"2030", "2030", "Érd", ""},
    };
    for (const Hit& h : hits) {
        SCOPED_TRACE(h.typed);
        const masterdata::PostalMatch m = masterdata::findByPostalCode(*irsz_, QString::fromUtf8(h.typed));
        ASSERT_TRUE(m.found);
        EXPECT_FALSE(m.searchFailed);
        EXPECT_EQ(m.postalCode, QString::fromUtf8(h.code));
        EXPECT_EQ(m.settlement, QString::fromUtf8(h.settlement));
        EXPECT_EQ(m.phonePrefix(), QString::fromUtf8(h.phonePrefix));
        // The found row is the current one (the modify forms write the record from it).
        EXPECT_EQ(irsz_->asString("IRSZ"), h.code);
        EXPECT_EQ(irsz_->asString("TELEP"), h.settlement);
    }
}

TEST_F(PostalCode, SettlementFillsPostalCode) {
    const Hit hits[] = {
        // Several postal codes: the first row of the settlement in the "TELEP" order.
        {"Budapest", "1013", "Budapest", "(1) - "},
        // The settlement comes back in the letters the table holds.
        {"budapest", "1013", "Budapest", "(1) - "},
        {"PÉCS", "7621", "Pécs", "(72) - "},
        {"Kisecset", "2655", "Kisecset", "(35) - "},
        {"Érd", "2030", "Érd", ""},
    };
    for (const Hit& h : hits) {
        SCOPED_TRACE(h.typed);
        const masterdata::PostalMatch m = masterdata::findBySettlement(*irsz_, QString::fromUtf8(h.typed));
        ASSERT_TRUE(m.found);
        EXPECT_EQ(m.postalCode, QString::fromUtf8(h.code));
        EXPECT_EQ(m.settlement, QString::fromUtf8(h.settlement));
        EXPECT_EQ(m.phonePrefix(), QString::fromUtf8(h.phonePrefix));
    }
}

TEST_F(PostalCode, ACodeAlreadyGivenForTheSettlementIsKept) {
    struct Case {
        const char* settlement;
        const char* given;
        const char* expected;
    } cases[] = {
        {"Budapest", "1012", "1012"}, // one of the town's codes: kept
        {"Budapest", "1011", "1011"},
        {"Budapest", "7621", "1013"}, // another town's code: replaced by the first
        {"Budapest", "9999", "1013"}, // no such code
        {"Budapest", "", "1013"},
        {"Kétbodony", "2655", "2655"}, // a code several towns share
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.settlement) + " " + c.given);
        const std::string index = irsz_->indexName();
        const masterdata::PostalMatch m =
            masterdata::findBySettlement(*irsz_, QString::fromUtf8(c.settlement), QString::fromUtf8(c.given));
        ASSERT_TRUE(m.found);
        EXPECT_EQ(m.postalCode, QString::fromUtf8(c.expected));
        EXPECT_EQ(irsz_->indexName(), index);
    }
}

TEST_F(PostalCode, MissFindsNothingAndLeavesThePositionAlone) {
    irsz_->first();
    const std::uint32_t before = irsz_->recNo();
    for (const char* typed : {"9999", "", "101", " 1011", "10111"}) {
        SCOPED_TRACE(typed);
        const masterdata::PostalMatch m = masterdata::findByPostalCode(*irsz_, QString::fromUtf8(typed));
        EXPECT_FALSE(m.found);
        EXPECT_FALSE(m.searchFailed);
        EXPECT_TRUE(m.settlement.isEmpty());
        EXPECT_TRUE(m.phonePrefix().isEmpty());
        EXPECT_EQ(irsz_->recNo(), before);
    }
    for (const char* typed : {"Nincs ilyen", "", "Buda", "Budapesti", " Budapest"}) {
        SCOPED_TRACE(typed);
        const masterdata::PostalMatch m = masterdata::findBySettlement(*irsz_, QString::fromUtf8(typed));
        EXPECT_FALSE(m.found);
        EXPECT_FALSE(m.searchFailed);
        EXPECT_TRUE(m.postalCode.isEmpty());
        EXPECT_EQ(irsz_->recNo(), before);
    }
}

TEST_F(PostalCode, IndexIsPutBackOnEveryPath) {
    for (const char* index : {"TELEP", "IRSZ", ""}) {
        for (const char* typed : {"1011", "9999", "Budapest", "Nincs ilyen"}) {
            SCOPED_TRACE(std::string(index) + " / " + typed);
            irsz_->setIndexName(index);
            masterdata::findByPostalCode(*irsz_, QString::fromUtf8(typed));
            EXPECT_EQ(irsz_->indexName(), index);
            masterdata::findBySettlement(*irsz_, QString::fromUtf8(typed));
            EXPECT_EQ(irsz_->indexName(), index);
        }
    }
}

TEST_F(PostalCode, DatabaseErrorCountsAsMissAndKeepsTheIndex) {
    // A cursor that knows only the "TELEP" tag: searching by postal code fails inside.
    auto partial = open({{"TELEP", {"TELEP"}}});
    partial->setIndexName("TELEP");
    const masterdata::PostalMatch m = masterdata::findByPostalCode(*partial, QStringLiteral("1011"));
    EXPECT_FALSE(m.found);
    EXPECT_TRUE(m.searchFailed);
    EXPECT_TRUE(m.settlement.isEmpty());
    EXPECT_TRUE(m.phonePrefix().isEmpty());
    EXPECT_EQ(partial->indexName(), "TELEP");

    // A closed table fails the same way, in both directions.
    irsz_->close();
    EXPECT_TRUE(masterdata::findByPostalCode(*irsz_, QStringLiteral("1011")).searchFailed);
    EXPECT_TRUE(masterdata::findBySettlement(*irsz_, QStringLiteral("Budapest")).searchFailed);
}

} // namespace
