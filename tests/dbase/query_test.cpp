// Grouped queries over real table files in a temporary data folder.
#include "dbase/database.h"
#include "dbase/error.h"
#include "dbase/query.h"
#include "dbase/record.h"
#include "dbase/table.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

using namespace dbase;
namespace fs = std::filesystem;

namespace {

// Builds one column definition for createTable. Decimals default to 0, so a numeric column holds
// whole numbers unless a caller says otherwise, as AR does with 2.
FieldDef field(const char* name, char type, int length, int decimals = 0) {
    FieldDef f;
    f.name = name;
    f.type = type;
    f.length = length;
    f.decimals = decimals;
    return f;
}

// A device row; nullopt numbers stay blank.
struct Device {
    const char* type;
    const char* date;
    std::optional<long long> price;
    std::optional<long long> value;
    // The default lets the live rows in the list leave this out; just one row sets it.
    bool deleted = false;
};

// Gives each test its own folder, database and filled Hardver table, so a test may insert or
// delete rows without disturbing the next one.
class QueryTest : public ::testing::Test {
protected:
    void SetUp() override {
        static std::atomic<int> serial{0};
        // The process id keeps parallel test processes apart, and the serial keeps tests within
        // one process apart.
        dir_ = fs::temp_directory_path() /
               ("kelvaro_query_" + std::to_string(::getpid()) + "_" + std::to_string(serial++));
        // Process ids get reused, so a folder of the same name may remain from an earlier run; its
        // old tables must not mix with the new ones.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        db_ = std::make_unique<Database>(dir_);
        db_->createTable("Hardver.dbf",
                         {field("ESZKTIP", 'C', 20), field("BESZDAT", 'C', 10), field("BAR", 'N', 9),
                          field("AKTERT", 'N', 9), field("LEIRAS", 'M', 10)});
        // Seven rows, six of them live. They cover a blank type, blank numbers, two rows sharing a
        // date and accented names, and the expected results below are worked out from them by
        // hand.
        const Device devices[] = {
            {"Monitor", "2024.01.10", 100, 50},
            {"Nyomtató", "2024.02.01", 200, std::nullopt},
            {"Monitor", "2023.12.31", std::nullopt, 30},
            {"", "", 70, 7},
            {"Asztal", "2024.01.10", 10, 1},
            {"Monitor", "2024.01.15", 1000, 1000, true}, // deleted: never reaches a query
            {"Ágy", ".  .", 5, std::nullopt},
        };
        Table t(*db_, "Hardver.dbf");
        t.open();
        for (const Device& d : devices) {
            t.insert();
            t.setString("ESZKTIP", d.type);
            t.setString("BESZDAT", d.date);
            // A missing number is left unset rather than written as 0. The tests rely on the
            // difference: COUNT skips a blank, and a range condition on BAR leaves it out.
            if (d.price) t.setInt("BAR", *d.price);
            if (d.value) t.setInt("AKTERT", *d.value);
            t.post();
            // The row is posted first and then removed, so it really goes through the table. If
            // queries counted it, Monitor would show 3 devices and a BAR sum of 1100 instead of 2
            // and 100.
            if (d.deleted) t.remove();
        }
        t.close();
    }

    void TearDown() override {
        // The database object has to go before its folder, so that its destructor still finds the
        // files in place.
        db_.reset();
        std::error_code ec;
        // The error_code overload does not throw, so a folder that cannot be deleted does not fail
        // the test.
        fs::remove_all(dir_, ec);
    }

    // The visible rows of a result as "v1|v2|..." per row, texts as they read.
    static std::vector<std::string> rows(Table& t, const std::vector<std::string>& columns) {
        std::vector<std::string> out;
        for (t.first(); !t.eof(); t.next()) {
            std::string line;
            for (std::size_t i = 0; i < columns.size(); ++i) {
                if (i) line += '|';
                std::string v = t.asString(columns[i]);
                // For a value of blanks only, find_first_not_of returns npos and erase clears the
                // whole string. That is why a blank group reads as "|0" in the expected rows.
                v.erase(0, v.find_first_not_of(' ')); // numbers stand right-aligned
                line += v;
            }
            out.push_back(line);
        }
        return out;
    }

    // Opens the statement without closing an earlier result first, so reopening an active query is
    // exercised too. The rows come back as copied strings and stay usable after the next run.
    std::vector<std::string> run(Query& q, const std::string& sql, const std::vector<std::string>& columns) {
        q.setSql(sql);
        q.open();
        return rows(q.result(), columns);
    }

    fs::path dir_;
    std::unique_ptr<Database> db_;
};

using Rows = std::vector<std::string>;

TEST_F(QueryTest, CountSkipsBlanksAndDeletedRowsInHungarianGroupOrder) {
    Query q(*db_);
    // The statement as the distribution forms write it: three lines, two blanks after the comma.
    Rows got = run(q, "SELECT ESZKTIP,  COUNT(ESZKTIP)\nFROM Hardver\nGROUP BY ESZKTIP",
                   {"ESZKTIP", "COUNT OF ESZKTIP"});
    // The blank group has a count of 0; Ágy sorts with the a's, not after z.
    EXPECT_EQ(got, (Rows{"|0", "Ágy|1", "Asztal|1", "Monitor|2", "Nyomtató|1"}));

    Table& r = q.result();
    // The group column takes over type and length from the source field, C(20) here, while the
    // count is a numeric column without decimals.
    const FieldDef& type = r.field("ESZKTIP");
    EXPECT_EQ(type.type, 'C');
    EXPECT_EQ(type.length, 20);
    // The lower-case name finds the column as well, so field lookup ignores case.
    const FieldDef& count = r.field("count of eszktip");
    EXPECT_EQ(count.type, 'N');
    EXPECT_EQ(count.decimals, 0);

    // The forms hide the blank group with a filter on the aggregate column.
    r.setFilter("[COUNT OF ESZKTIP] > 0");
    // Of the five groups only the blank one has a count of 0, so four remain. The reads below
    // expect the cursor on the first visible row, Ágy, without a call to first().
    r.setFiltered(true);
    EXPECT_EQ(r.recordCount(), 4u);
    EXPECT_EQ(r.asString("ESZKTIP"), "Ágy");
    EXPECT_EQ(r.asInt("COUNT OF ESZKTIP"), 1);
}

TEST_F(QueryTest, SumsTreatBlanksAsZeroAndTableNameIgnoresCase) {
    Query q(*db_);
    Rows got = run(q, "select ESZKTIP, count(ESZKTIP), sum(BAR), Sum(AKTERT) from HARDVER group by ESZKTIP",
                   {"ESZKTIP", "COUNT OF ESZKTIP", "SUM OF BAR", "SUM OF AKTERT"});
    // Monitor adds 100 and a blank to 100, and 50 and 30 to 80. A group whose only value is blank,
    // like AKTERT for Ágy, sums to 0 rather than to a blank.
    EXPECT_EQ(got, (Rows{"|0|70|7", "Ágy|1|5|0", "Asztal|1|10|1", "Monitor|2|100|80", "Nyomtató|1|200|0"}));
}

TEST_F(QueryTest, AliasesAndOrderByCount) {
    Query q(*db_);
    Rows desc =
        run(q, "SELECT ESZKTIP,  COUNT(ESZKTIP) AS C\nFROM Hardver\nGROUP BY ESZKTIP\nORDER BY C DESC",
            {"ESZKTIP", "C"});
    // Equal counts keep the group order.
    EXPECT_EQ(desc, (Rows{"Monitor|2", "Ágy|1", "Asztal|1", "Nyomtató|1", "|0"}));
    // An alias replaces the generated column name instead of adding to it; a negative index means
    // there is no such field.
    EXPECT_LT(q.result().fieldIndex("COUNT OF ESZKTIP"), 0);

    // A one-word alias needs no brackets in the filter, unlike the generated name with its spaces.
    q.result().setFilter("C > 0");
    q.result().setFiltered(true);
    EXPECT_EQ(q.result().recordCount(), 4u);
    EXPECT_EQ(q.result().asString("ESZKTIP"), "Monitor");

    // ORDER BY may also repeat the aggregate itself; the result must match the one ordered through
    // the alias.
    Rows byAggregate =
        run(q, "SELECT ESZKTIP, COUNT(ESZKTIP) FROM Hardver GROUP BY ESZKTIP ORDER BY COUNT(ESZKTIP) DESC",
            {"ESZKTIP", "COUNT OF ESZKTIP"});
    EXPECT_EQ(byAggregate, desc);

    Rows asc = run(q, "SELECT ESZKTIP, COUNT(ESZKTIP) AS A FROM Hardver GROUP BY ESZKTIP ORDER BY A ASC",
                   {"ESZKTIP", "A"});
    // Ágy, Asztal and Nyomtató, with one device each, stand in the same order as in the descending
    // result. The ascending order is therefore not simply the descending one reversed.
    EXPECT_EQ(asc, (Rows{"|0", "Ágy|1", "Asztal|1", "Nyomtató|1", "Monitor|2"}));

    Rows byField = run(
        q, "SELECT ESZKTIP, COUNT(ESZKTIP) FROM Hardver GROUP BY ESZKTIP ORDER BY ESZKTIP DESC", {"ESZKTIP"});
    EXPECT_EQ(byField, (Rows{"Nyomtató", "Monitor", "Asztal", "Ágy", ""}));
}

TEST_F(QueryTest, WhereWithParametersOnTextAndNumberFields) {
    Query q(*db_);
    // The parameters are set before the statement here and after it further down, so setSql must
    // not discard them.
    q.setParam("Kezd", "2024.01.01");
    q.setParam("Zar", "2024.01.31");
    q.setSql("SELECT BESZDAT, COUNT(BESZDAT), SUM(BAR), SUM(AKTERT)\nFROM Hardver\n"
             "WHERE (BESZDAT >= :Kezd) AND (BESZDAT <= :Zar)\nGROUP BY BESZDAT");
    q.open();
    // Two live rows carry 2024.01.10: 100 + 10 = 110 and 50 + 1 = 51. The deleted Monitor of
    // 2024.01.15 lies in the range too, but gets no group.
    EXPECT_EQ(rows(q.result(), {"BESZDAT", "COUNT OF BESZDAT", "SUM OF BAR", "SUM OF AKTERT"}),
              (Rows{"2024.01.10|2|110|51"}));

    // A range with nothing in it gives an empty result, not an error.
    q.setParam("Kezd", "2030.01.01");
    q.setParam("Zar", "2030.12.31");
    q.open();
    EXPECT_TRUE(q.result().isEmpty());

    // Numbers compare and group numerically: 10 < 70 < 100, blank prices stay out.
    q.setSql("SELECT BAR, COUNT(BAR), SUM(BAR), SUM(AKTERT)\nFROM Hardver\n"
             "WHERE (BAR >= :Kezd) AND (BAR <= :Zar)\nGROUP BY BAR");
    // The bounds are passed as text yet must be compared as numbers. Compared as text, "5" sorts
    // after "150", so no price could meet both conditions.
    q.setParam("Kezd", "5");
    q.setParam("Zar", "150");
    q.open();
    EXPECT_EQ(rows(q.result(), {"BAR", "COUNT OF BAR", "SUM OF BAR", "SUM OF AKTERT"}),
              (Rows{"5|1|5|0", "10|1|10|1", "70|1|70|7", "100|1|100|50"}));
}

TEST_F(QueryTest, MissingParameterIsASyntaxError) {
    // A new Query holds no parameters, so :Zar is truly unset once only Kezd is given.
    Query q(*db_);
    q.setSql("SELECT BAR, COUNT(BAR) FROM Hardver WHERE (BAR >= :Kezd) AND (BAR <= :Zar) GROUP BY BAR");
    q.setParam("Kezd", "1");
    try {
        // A try block is used instead of EXPECT_THROW because the error code has to be checked as
        // well. FAIL leaves the test at once if open succeeds.
        q.open();
        FAIL() << "opened";
    } catch (const Error& e) {
        EXPECT_EQ(e.code(), ErrorCode::QrySyntErr);
    }
    // An open that throws must leave the query inactive.
    EXPECT_FALSE(q.active());
}

TEST_F(QueryTest, SeveralGroupFieldsWithANumericFirstKey) {
    db_->createTable("Szoftver_szg.dbf", {field("SZVSORSZ", 'N', 9), field("SZVMEGN", 'C', 30),
                                          field("SZVVERZIO", 'C', 10), field("AR", 'N', 10, 2)});
    struct Assoc {
        std::optional<long long> serial;
        const char* name;
        const char* version;
        std::optional<double> price;
    };
    // The serials are deliberately out of order, and serial 12 has two rows with the same name and
    // version, which must fall into one group with a count of 2.
    const Assoc rowsIn[] = {
        {12, "Office", "2019", 1.25}, {1, "Office", "2019", 0.5}, {12, "Office", "2019", 2.5},
        {2, "Office", "2021", {}},    {1, "Office", "2016", 1},   {std::nullopt, "Árva", "1", 3},
    };
    {
        // The inner block ends the Table's lifetime before the query opens the same file.
        Table t(*db_, "Szoftver_szg.dbf");
        t.open();
        for (const Assoc& a : rowsIn) {
            t.insert();
            if (a.serial) t.setInt("SZVSORSZ", *a.serial);
            t.setString("SZVMEGN", a.name);
            t.setString("SZVVERZIO", a.version);
            if (a.price) t.setFloat("AR", *a.price);
            t.post();
        }
    }
    Query q(*db_);
    Rows got = run(q,
                   "SELECT SZVSORSZ, SZVMEGN, SZVVERZIO, COUNT(SZVSORSZ)\nFROM Szoftver_szg\n"
                   "GROUP BY SZVSORSZ, SZVMEGN, SZVVERZIO",
                   {"SZVSORSZ", "SZVMEGN", "SZVVERZIO", "COUNT OF SZVSORSZ"});
    // Serials in numeric order (12 after 2), the blank serial first and counted 0.
    EXPECT_EQ(got, (Rows{"|Árva|1|0", "1|Office|2016|1", "1|Office|2019|1", "2|Office|2021|1",
                         "12|Office|2019|2"}));

    Table& r = q.result();
    r.setFilter("[COUNT OF SZVSORSZ] > 0");
    r.setFiltered(true);
    EXPECT_EQ(r.recordCount(), 4u);

    // Aggregates of the group field itself, and a sum that keeps the source's decimals.
    got =
        run(q, "SELECT SZVSORSZ, COUNT(SZVSORSZ), SUM(SZVSORSZ), SUM(AR) FROM Szoftver_szg GROUP BY SZVSORSZ",
            {"SZVSORSZ", "COUNT OF SZVSORSZ", "SUM OF SZVSORSZ", "SUM OF AR"});
    // For serial 12 the count is 2, the serials add up to 24 and the prices to 1.25 + 2.50 = 3.75.
    // Serial 2 has no price and gives 0.00, still with two decimals.
    EXPECT_EQ(got, (Rows{"|0|0|3.00", "1|2|2|1.50", "2|1|2|0.00", "12|2|24|3.75"}));
    EXPECT_EQ(q.result().field("SUM OF AR").decimals, 2);
    // The row walk above ended past the last row, so the cursor goes back to the blank serial's
    // group, whose sum is 3.00.
    q.result().first();
    EXPECT_DOUBLE_EQ(q.result().asFloat("SUM OF AR"), 3.0);
}

TEST_F(QueryTest, EveryOpenRunsAfreshOnTheCurrentData) {
    Query q(*db_);
    const std::string sql = "SELECT ESZKTIP,  COUNT(ESZKTIP)\nFROM Hardver\nGROUP BY ESZKTIP";
    EXPECT_EQ(run(q, sql, {"ESZKTIP", "COUNT OF ESZKTIP"}).size(), 5u);
    {
        Table t(*db_, "Hardver.dbf");
        t.open();
        t.insert();
        t.setString("ESZKTIP", "Zár");
        t.post();
        t.first();
        // The first row is the Monitor from January 10, so that group drops from 2 to 1 while Zár
        // adds a sixth group.
        t.remove(); // a Monitor row
    }
    q.close();
    EXPECT_FALSE(q.active());
    // A closed query has no result to hand out; asking for one throws.
    EXPECT_THROW(q.result(), Error);
    Rows got = run(q, sql, {"ESZKTIP", "COUNT OF ESZKTIP"});
    EXPECT_EQ(got, (Rows{"|0", "Ágy|1", "Asztal|1", "Monitor|1", "Nyomtató|1", "Zár|1"}));
    EXPECT_TRUE(q.active());
}

TEST_F(QueryTest, StatementsOutsideTheSubsetAreRefused) {
    struct Bad {
        const char* sql;
        ErrorCode code;
    };
    // Each entry breaks one rule, such as a missing GROUP BY, a selected field that is not
    // grouped, a SUM over text or a memo field as group key. Unknown tables and fields have their
    // own codes, so those statements are well formed apart from the name.
    const Bad bad[] = {
        {"SELECT ESZKTIP COUNT(ESZKTIP) FROM Hardver GROUP BY ESZKTIP", ErrorCode::QrySyntErr},
        {"SELECT ESZKTIP, MAX(BAR) FROM Hardver GROUP BY ESZKTIP", ErrorCode::QrySyntErr},
        {"SELECT ESZKTIP, COUNT(*) FROM Hardver GROUP BY ESZKTIP", ErrorCode::QrySyntErr},
        {"SELECT ESZKTIP, COUNT(ESZKTIP) FROM Hardver", ErrorCode::QrySyntErr},
        {"SELECT ESZKTIP, COUNT(ESZKTIP) FROM Hardver GROUP ESZKTIP", ErrorCode::QrySyntErr},
        {"SELECT ESZKTIP, COUNT(ESZKTIP) FROM Hardver GROUP BY BESZDAT", ErrorCode::QrySyntErr},
        {"SELECT ESZKTIP, BESZDAT, COUNT(ESZKTIP) FROM Hardver GROUP BY ESZKTIP", ErrorCode::QrySyntErr},
        {"SELECT ESZKTIP, COUNT(ESZKTIP) FROM Hardver GROUP BY ESZKTIP, ESZKTIP", ErrorCode::QrySyntErr},
        {"SELECT ESZKTIP, SUM(ESZKTIP) FROM Hardver GROUP BY ESZKTIP", ErrorCode::QrySyntErr},
        // Two result columns of one name.
        {"SELECT ESZKTIP, SUM(BAR), SUM(BAR) FROM Hardver GROUP BY ESZKTIP", ErrorCode::QrySyntErr},
        {"SELECT ESZKTIP, COUNT(BAR) AS ESZKTIP FROM Hardver GROUP BY ESZKTIP", ErrorCode::QrySyntErr},
        {"SELECT LEIRAS, COUNT(LEIRAS) FROM Hardver GROUP BY LEIRAS", ErrorCode::QrySyntErr},
        {"SELECT ESZKTIP, COUNT(ESZKTIP) AS FROM Hardver GROUP BY ESZKTIP", ErrorCode::QrySyntErr},
        {"SELECT ESZKTIP, COUNT(ESZKTIP) AS C FROM Hardver GROUP BY ESZKTIP ORDER BY D",
         ErrorCode::QrySyntErr},
        {"SELECT ESZKTIP, COUNT(ESZKTIP) FROM Hardver GROUP BY ESZKTIP ORDER BY ESZKTIP DOWN",
         ErrorCode::QrySyntErr},
        {"SELECT ESZKTIP, COUNT(ESZKTIP) FROM Hardver WHERE BAR > 1 Xor BAR < 5 GROUP BY ESZKTIP",
         ErrorCode::QrySyntErr},
        {"SELECT ESZKTIP, COUNT(ESZKTIP) FROM Hardver WHERE GROUP BY ESZKTIP", ErrorCode::QrySyntErr},
        {"SELECT ESZKTIP, COUNT(ESZKTIP) FROM Hardver WHERE ESZKTIP = 'x GROUP BY ESZKTIP",
         ErrorCode::QrySyntErr},
        {"SELECT ESZKTIP, COUNT(ESZKTIP) FROM Hardver GROUP BY ESZKTIP; DELETE FROM Hardver",
         ErrorCode::QrySyntErr},
        {"SELECT ESZKTIP, COUNT(ESZKTIP) FROM ../Hardver GROUP BY ESZKTIP", ErrorCode::QrySyntErr},
        {"DELETE FROM Hardver", ErrorCode::QrySyntErr},
        {"", ErrorCode::QrySyntErr},
        {"SELECT ESZKTIP, COUNT(ESZKTIP) FROM Nincs GROUP BY ESZKTIP", ErrorCode::NoSuchTable},
        {"SELECT ESZKTIP, COUNT(NINCS) FROM Hardver GROUP BY ESZKTIP", ErrorCode::NoSuchField},
        {"SELECT NINCS, COUNT(ESZKTIP) FROM Hardver GROUP BY NINCS", ErrorCode::NoSuchField},
        {"SELECT ESZKTIP, COUNT(ESZKTIP) FROM Hardver WHERE NINCS >= 1 GROUP BY ESZKTIP",
         ErrorCode::NoSuchField},
    };
    // One Query serves all entries, so a refused statement must not keep the next one from being
    // set and opened.
    Query q(*db_);
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.sql);
        q.setSql(b.sql);
        try {
            q.open();
            // ADD_FAILURE records the failure without leaving the test, so the remaining
            // statements still get their turn.
            ADD_FAILURE() << "opened";
        } catch (const Error& e) {
            EXPECT_EQ(e.code(), b.code) << e.what();
            if (b.code == ErrorCode::QrySyntErr) {
                // The message of a syntax error has to quote the full statement.
                EXPECT_NE(std::string(e.what()).find(b.sql), std::string::npos);
            }
        }
        EXPECT_FALSE(q.active());
    }
}

} // namespace

namespace {

// Sums of whole-number fields are exact in 64 bits: N(19) values near 2^62 whose double images
// round, sums past 2^53 read back through asInt without a double in between, and a sum that leaves
// 64 bits refused rather than wrapped.
class ExactSumTest : public QueryTest {
protected:
    void fill(const std::vector<std::pair<const char*, long long>>& rows) {
        db_->createTable("Szamla.dbf", {field("SZALL", 'C', 10), field("SUMNETT", 'N', 19)});
        Table t(*db_, "Szamla.dbf");
        t.open();
        for (const auto& [supplier, net] : rows) {
            t.insert();
            t.setString("SZALL", supplier);
            // The number is written as text so that it never passes through a double on its way
            // into the table. The field's 19 digits are just enough for 9223372036854775807.
            t.setString("SUMNETT", std::to_string(net));
            t.post();
        }
    }
};

} // namespace

TEST_F(ExactSumTest, SumsOfWholeNumbersAreExactBeyondTwoToThe53) {
    const long long big = (1LL << 53) + 1; // the first whole number a double cannot hold
    // A adds up to 18014398509481987, which no double can hold. B adds up to 2^63 - 2, one below
    // the 64-bit maximum, and C checks that negative values add correctly.
    fill({{"A", big},
          {"A", big},
          {"A", 1},
          {"B", 4611686018427387903LL},
          {"B", 4611686018427387903LL},
          {"C", -5},
          {"C", 3}});
    Query q(*db_);
    q.setSql("SELECT SZALL,  COUNT(SZALL), SUM(SUMNETT)\nFROM Szamla\nGROUP BY SZALL");
    q.open();
    Table& r = q.result();
    r.first();
    EXPECT_EQ(r.asString("SUM OF SUMNETT"), std::to_string(2 * big + 1));
    EXPECT_EQ(r.asInt("SUM OF SUMNETT"), 2 * big + 1);
    // Without ORDER BY the groups come in SZALL order, so each next() moves from A to B and then
    // to C.
    r.next();
    EXPECT_EQ(r.asInt("SUM OF SUMNETT"), 9223372036854775806LL);
    r.next();
    EXPECT_EQ(r.asInt("SUM OF SUMNETT"), -2);
    EXPECT_EQ(r.asInt("COUNT OF SZALL"), 2);

    // ORDER BY a sum compares the exact values: big*2+1 against big*2+2 would tie as doubles.
    q.setSql("SELECT SZALL, SUM(SUMNETT) AS S\nFROM Szamla\nGROUP BY SZALL\nORDER BY S DESC");
    q.open();
    q.result().first();
    EXPECT_EQ(q.result().asString("SZALL"), "B");
}

TEST_F(ExactSumTest, ASumLeavingSixtyFourBitsIsRefused) {
    // The first value is the 64-bit maximum, so adding 1 is the smallest step that overflows.
    fill({{"A", 9223372036854775807LL}, {"A", 1}});
    Query q(*db_);
    q.setSql("SELECT SZALL, SUM(SUMNETT) FROM Szamla GROUP BY SZALL");
    try {
        q.open();
        FAIL() << "an overflowing sum was accepted";
    } catch (const Error& e) {
        // The overflow is reported by open itself, not later when the sum is read.
        EXPECT_EQ(e.code(), ErrorCode::NumOverflow);
    }
    EXPECT_FALSE(q.active());
}

// Blanks around the number, a plus sign and decimals that are all zero are accepted. A real
// fraction, an exponent, a lone sign or blank text gives nullopt, which stays distinct from 0.
// Both 64-bit limits are read exactly, and one past the maximum is refused.
TEST(WholeNumberText, ReadsExactlyOrNotAtAll) {
    const std::pair<const char*, std::optional<std::int64_t>> cases[] = {
        {"  12", 12},
        {"-7 ", -7},
        {"+3", 3},
        {"40.00", 40},
        {"9223372036854775807", 9223372036854775807LL},
        {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
        {"9223372036854775808", std::nullopt},
        {"9007199254740993", 9007199254740993LL},
        {"1.5", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"-", std::nullopt},
        {"1e5", std::nullopt},
    };
    for (const auto& [text, want] : cases)
        EXPECT_EQ(numtext::parseWhole(text), want) << text;
}
