// The repair log's rules without a window: the proposed condition, the follow-up date, the typed
// date and count checks, the key lookup that sees past a user's filter, the re-keying of a
// record's operations, which must meet every row exactly once, and the store of a new repair.
#include "repair_fixture.h"

#include "dbase/database.h"
#include "masterdata/staging.h"

#include <gtest/gtest.h>

using namespace repairtest;

namespace {

TEST(RepairRules, ConditionIsTheMeanRoundedHalfToEven) {
    using R = std::vector<std::optional<int>>;
    const struct {
        R results;
        std::optional<int> proposed;
    } cases[] = {
        {{2, 3}, 2},                    // 2.5 goes to the even 2
        {{3, 4}, 4},                    // 3.5 goes to the even 4
        {{5, std::nullopt}, 2},         // an empty result counts as 0 and is counted
        {{std::nullopt}, std::nullopt}, // nothing to propose: the box keeps its value
        {{}, std::nullopt},             // the last row deleted
        {{0, 0}, std::nullopt},
        {{9, 9, 8}, 9},    // 8.67
        {{1, 2, 2, 2}, 2}, // 1.75
        {{7}, 7},
    };
    for (const auto& c : cases)
        EXPECT_EQ(repairs::proposedCondition(c.results), c.proposed) << testing::PrintToString(c.results);
}

TEST(RepairRules, FollowUpCountsTheRepairDayAsTheFirst) {
    const QDate repair(2024, 2, 27);
    const struct {
        long long days;
        QDate due;
    } cases[] = {{1, repair}, {10, QDate(2024, 3, 7)}, {0, repair}, {3, QDate(2024, 2, 29)}};
    for (const auto& c : cases)
        EXPECT_EQ(repairs::followUpDate(repair, c.days), c.due) << c.days;
}

TEST(RepairRules, OnlyCalendarDatesEnterTheKey) {
    const struct {
        const char* text;
        bool accepted;
    } cases[] = {
        {"2024.03.01", true},  {" 2024.03.01 ", true}, {"2024.02.29", true},
        {"2023.02.29", false}, {"2024.13.45", false},  {"2024. 3.01", false},
        {"2024.03.0", false},  {"2024-03-01", false},  {"2024.03.0a", false},
        {"", false},           {".  .", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(repairs::repairDateAccepted(q(c.text)), c.accepted) << c.text;
}

TEST(RepairRules, CountsTakeDigitsWithoutInnerBlanks) {
    const struct {
        const char* text;
        bool accepted;
    } cases[] = {{"", true},     {"   ", true}, {"12 ", true}, {" 7", true},
                 {"1 2", false}, {"1a", false}, {"-1", false}};
    for (const auto& c : cases)
        EXPECT_EQ(repairs::countTextAccepted(q(c.text)), c.accepted) << c.text;
}

TEST(RepairRules, KeyIsTheDateTextAndTheSerialWithoutPadding) {
    EXPECT_EQ(repairs::repairKey("2024.03.01", 17), "2024.03.0117");
    EXPECT_EQ(repairs::repairKey("2006.01.01", 1), "2006.01.011");
}

class RepairTables : public RepairTest {};

// A user's filter cannot hide the other record of the device and day from the lookup.
TEST_F(RepairTables, KeyLookupSeesPastTheUsersFilter) {
    addRepair("2024.03.01", 17);
    addRepair("2024.03.02", 17);
    dbase::Table& t = repairsTable();
    t.setFilter("DAT = '2024.03.02'");
    t.setFiltered(true);
    EXPECT_TRUE(repairs::repairKeyTaken(t, "2024.03.0117"));
    EXPECT_FALSE(repairs::repairKeyTaken(t, "2024.03.0118"));
    goToRepair("2024.03.0217");
    EXPECT_FALSE(repairs::repairKeyTaken(t, "2024.03.0217", t.recNo())) << "the record itself does not count";
    EXPECT_TRUE(t.filtered());
    EXPECT_EQ(t.filter(), "DAT = '2024.03.02'");
}

// Every operation gets the new key, serial, date and place exactly once, also when the new key
// sorts after the old one (the walk along the key would meet the moved rows again).
TEST_F(RepairTables, RekeyRewritesEveryOperationOnce) {
    for (int count : {0, 1, 3, 40}) {
        SCOPED_TRACE(count);
        const std::string oldKey = repairs::repairKey("2024.03.01", 5);
        for (const std::string& toDate : {std::string("2024.05.01"), std::string("2023.01.01")}) {
            for (int serial : {5, 900}) {
                const std::string from = repairs::repairKey("2024.03.01", 5);
                addRepair("2024.03.01", 5, std::vector<int>(std::size_t(count), 1));
                addRepair("2024.03.01", 6, {3, 4}); // another record's operations stay
                const std::string newKey = repairs::repairKey(toDate, serial);
                dbase::UnitOfWork work(*operationsTable().database());
                const int done = repairs::rekeyOperations(operationsTable(), from,
                                                          {newKey, serial, toDate, "Műhely", true});
                work.commit();
                EXPECT_EQ(done, count);
                EXPECT_EQ(operationsOfKey(from), 0);
                EXPECT_EQ(operationsOfKey(newKey), count);
                EXPECT_EQ(countRows("tbl_Jav_karb_muv",
                                    [&](dbase::Table& o) {
                                        return o.asString("DATSORSZ") == newKey &&
                                               o.asInt("SORSZ") == serial && o.asString("DAT") == toDate &&
                                               o.asString("HELYSZ") == "Műhely";
                                    }),
                          count);
                EXPECT_EQ(operationsOfKey(repairs::repairKey("2024.03.01", 6)), 2);
                // Start the next round from empty tables.
                dbase::Table::emptyTables({&repairsTable(), &operationsTable()});
            }
        }
        (void)oldKey;
    }
}

// A new repair: the record under its key, the staged operations copied in their order with the
// record's key (the staged rows kept for the work sheet) and the task only when it has a day. A write that
// fails (the diary table closed) leaves every table as it was.
TEST_F(RepairTables, NewRepairStoresRecordOperationsAndTaskTogether) {
    dbase::Table& staging = table("tbl_Jav_karb_muv_tmp");
    dbase::Table& diary = table("tbl_HInaplo");
    for (const bool withTask : {false, true}) {
        SCOPED_TRACE(withTask);
        for (const char* operation : {"Tisztítás", "Csere"})
            addRecord(staging, {{"MUVELET", operation}, {"EREDM", "4"}, {"FHELEM", "Ventilátor"}});
        const int tasksBefore = rows("tbl_HInaplo");
        repairs::NewRepair r;
        r.serial = 17;
        r.date = withTask ? "2024.03.01" : "2024.03.02";
        r.place = "Műhely";
        r.fill = [](dbase::Table& record) { record.setString("MEGNEV", "Gép 17"); };
        if (withTask) {
            r.taskDate = "2024.03.10";
            r.taskText = "Vizsg. / karbant. szüks.: 17 s.sz. hardv. eszk.";
        }
        repairs::storeRepair(repairsTable(), operationsTable(), staging, diary, r);
        const std::string key = repairs::repairKey(r.date, 17);
        EXPECT_EQ(countRows("tbl_Jav_karb",
                            [&](dbase::Table& t) {
                                return t.asString("DATSORSZ") == key && t.asString("MEGNEV") == "Gép 17" &&
                                       t.asString("HELYSZ") == "Műhely" && t.asInt("SORSZ") == 17;
                            }),
                  1);
        std::vector<std::string> copied;
        std::unique_ptr<dbase::Table> ops = dbase::Table::cursorOf(operationsTable());
        ops->setMasterSource(nullptr);
        for (ops->first(); !ops->eof(); ops->next())
            if (ops->asString("DATSORSZ") == key && ops->asString("DAT") == r.date &&
                ops->asString("HELYSZ") == "Műhely" && ops->asInt("SORSZ") == 17 && ops->asInt("EREDM") == 4)
                copied.push_back(ops->asString("MUVELET"));
        std::sort(copied.begin(), copied.end());
        EXPECT_EQ(copied, (std::vector<std::string>{"Csere", "Tisztítás"}));
        EXPECT_EQ(rows("tbl_Jav_karb_muv_tmp"), 2) << "kept for the work sheet; the form empties them";
        EXPECT_EQ(rows("tbl_HInaplo"), tasksBefore + (withTask ? 1 : 0));
        masterdata::emptyStaging(staging);
    }

    // The diary closed: the task cannot be written, so neither the record nor its operations are.
    addRecord(staging, {{"MUVELET", "Tisztítás"}});
    const int repairsBefore = rows("tbl_Jav_karb");
    const int operationsBefore = rows("tbl_Jav_karb_muv");
    diary.close();
    repairs::NewRepair r;
    r.serial = 18;
    r.date = "2024.03.05";
    r.place = "Iroda";
    r.taskDate = "2024.03.06";
    r.taskText = "feladat";
    EXPECT_ANY_THROW(repairs::storeRepair(repairsTable(), operationsTable(), staging, diary, r));
    EXPECT_EQ(rows("tbl_Jav_karb"), repairsBefore);
    EXPECT_EQ(rows("tbl_Jav_karb_muv"), operationsBefore);
    EXPECT_EQ(rows("tbl_Jav_karb_muv_tmp"), 1) << "the staged operation waits for the next save";
}

} // namespace
