// The engine's grouped query against a plain grouping written out in the test: a few hundred rows
// with blanks, negative numbers, equal numbers written differently ("007" and "7"), soft-deleted
// rows, a range in the WHERE clause and two group fields. Every group, its count and its sums must
// agree; the totals the category forms ask for must equal the group rows added up.
#include "dbase/database.h"
#include "dbase/query.h"
#include "dbase/table.h"
#include "dbase/table_file.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

using namespace dbase;
namespace fs = std::filesystem;

namespace {

FieldDef field(const char* name, char type, int length, int decimals = 0) {
    FieldDef f;
    f.name = name;
    f.type = type;
    f.length = length;
    f.decimals = decimals;
    return f;
}

// One group's figures: the count and the sums, in the order of the statement's aggregates.
using Figures = std::vector<double>;
// Group key: the grouped values as text ("" blank; numbers in their shortest form).
using Groups = std::map<std::vector<std::string>, Figures>;

std::string numberKey(double v) {
    if (v == 0) v = 0;
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.10g", v);
    return buf;
}

class GroupedQueryTest : public ::testing::Test {
protected:
    void SetUp() override {
        static std::atomic<int> serial{0};
        dir_ = fs::temp_directory_path() /
               ("kelvaro_grouped_" + std::to_string(::getpid()) + "_" + std::to_string(serial++));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        db_ = std::make_unique<Database>(dir_);
        db_->createTable("Lista.dbf", {field("TIP", 'C', 12), field("DAT", 'C', 10), field("BAR", 'N', 9),
                                       field("AKT", 'N', 9), field("KESZ", 'N', 8, 2)});
        // A fixed run number for the generator: the same rows every time.
        std::mt19937 gen(20241214);
        auto below = [&](int n) { return int(gen() % unsigned(n)); };
        const char* types[] = {"Monitor", "MONITOR", "Nyomtató", "Ágy", "", "Asztal"};
        Table t(*db_, "Lista.dbf");
        t.open();
        UnitOfWork work(*db_); // one commit for the rows
        for (int i = 0; i < 800; ++i) {
            t.insert();
            t.setString("TIP", types[below(6)]);
            if (below(10) != 0) {
                char d[40]; // room for any int, so the compiler sees no truncation
                std::snprintf(d, sizeof d, "2005.%02d.%02d", 1 + below(12), 1 + below(3));
                t.setString("DAT", d);
            }
            const int price = below(120) - 20; // negatives and few distinct values
            switch (below(8)) {
            case 0:
                break; // blank
            case 1:
                t.setString("BAR", price >= 0 ? "00" + std::to_string(price) : std::to_string(price));
                break;
            default:
                t.setInt("BAR", price);
            }
            if (below(5) != 0) t.setInt("AKT", below(1000000000));
            if (below(4) != 0) t.setFloat("KESZ", below(10000) / 100.0);
            t.post();
            if (below(9) == 0) t.remove();
        }
        work.commit();
        t.close();
    }
    void TearDown() override {
        db_.reset();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    fs::path dir_;
    std::unique_ptr<Database> db_;
};

struct Statement {
    const char* sql;
    std::vector<const char*> groupBy;
    std::vector<std::pair<char, const char*>> aggregates; // 'C' count / 'S' sum, field
    std::function<bool(const Table&)> where;              // the WHERE clause written out; empty: all
    std::vector<std::pair<const char*, const char*>> params;
};

// The grouping written out: every visible row of the table through a map.
Groups plainGrouping(Table& t, const Statement& s) {
    Groups out;
    for (t.first(); !t.eof(); t.next()) {
        if (s.where && !s.where(t)) continue;
        std::vector<std::string> key;
        for (const char* g : s.groupBy) {
            if (t.isBlank(g))
                key.emplace_back();
            else
                key.push_back(t.field(g).type == 'N' ? numberKey(t.asFloat(g)) : t.asString(g));
        }
        Figures& f = out[key];
        f.resize(s.aggregates.size());
        for (std::size_t i = 0; i < s.aggregates.size(); ++i) {
            const auto& [agg, name] = s.aggregates[i];
            if (agg == 'C')
                f[i] += t.isBlank(name) ? 0 : 1;
            else
                f[i] += t.isBlank(name) ? 0 : t.asFloat(name);
        }
    }
    return out;
}

std::string resultColumn(const std::pair<char, const char*>& a) {
    return (a.first == 'C' ? "COUNT OF " : "SUM OF ") + std::string(a.second);
}

Groups engineGrouping(Table& r, const Statement& s) {
    Groups out;
    for (r.first(); !r.eof(); r.next()) {
        std::vector<std::string> key;
        for (const char* g : s.groupBy) {
            if (r.isBlank(g))
                key.emplace_back();
            else
                key.push_back(r.field(g).type == 'N' ? numberKey(r.asFloat(g)) : r.asString(g));
        }
        EXPECT_EQ(out.count(key), 0u) << "a group appears twice: " << key[0];
        Figures& f = out[key];
        for (const auto& a : s.aggregates)
            f.push_back(r.asFloat(resultColumn(a)));
    }
    return out;
}

// Every record of a result, in order, as bytes.
std::vector<std::string> resultBytes(Query& q) {
    std::vector<std::string> out;
    Table& r = q.result();
    for (std::uint32_t i = 1; i <= r.fileData()->recordCount(); ++i)
        out.emplace_back(r.fileData()->record(i), std::size_t(r.fileData()->schema().recordLength));
    return out;
}

TEST_F(GroupedQueryTest, GroupsMadeInPartsOnThreadsAreThoseOfOnePass) {
    // Whole-number aggregates are shared out among parts; a sum of fractions keeps one pass.
    const char* const statements[] = {
        "SELECT TIP, COUNT(TIP), SUM(BAR), SUM(AKT) FROM Lista GROUP BY TIP",
        "SELECT TIP, DAT, COUNT(BAR), SUM(AKT) FROM Lista GROUP BY TIP, DAT",
        "SELECT BAR, COUNT(BAR), SUM(AKT) FROM Lista WHERE BAR <> 7 GROUP BY BAR",
        "SELECT DAT, COUNT(DAT), SUM(BAR) FROM Lista WHERE (DAT >= '2005.03.02') AND (DAT <= '2005.09.01') "
        "GROUP BY DAT",
        "SELECT TIP, COUNT(TIP), SUM(AKT) FROM Lista GROUP BY TIP ORDER BY COUNT(TIP) DESC",
        "SELECT BAR, COUNT(BAR) FROM Lista GROUP BY BAR ORDER BY COUNT(BAR)",
        "SELECT TIP, COUNT(TIP), SUM(KESZ) FROM Lista GROUP BY TIP",
    };
    struct Reset {
        ~Reset() { Query::setGroupPartRecords(131072); }
    } reset;
    for (const char* sql : statements) {
        SCOPED_TRACE(sql);
        Query::setGroupPartRecords(131072);
        Query once(*db_);
        once.setSql(sql);
        once.open();
        const std::vector<std::string> expected = resultBytes(once);
        ASSERT_FALSE(expected.empty());
        for (std::uint32_t part : {400u, 150u, 60u}) {
            Query::setGroupPartRecords(part);
            Query inParts(*db_);
            inParts.setSql(sql);
            inParts.open();
            EXPECT_EQ(resultBytes(inParts), expected) << "parts of " << part << " records";
        }
    }
}

TEST_F(GroupedQueryTest, GroupsCountsAndSumsAgreeWithAPlainGrouping) {
    const auto between = [](const char* name, double lo, double hi) {
        return [=](const Table& t) {
            return !t.isBlank(name) && t.asFloat(name) >= lo && t.asFloat(name) <= hi;
        };
    };
    const Statement statements[] = {
        {"SELECT BAR, COUNT(BAR), SUM(BAR), SUM(AKT)\nFROM Lista\nWHERE (BAR >= :Kezd) AND (BAR <= "
         ":Zar)\nGROUP BY BAR",
         {"BAR"},
         {{'C', "BAR"}, {'S', "BAR"}, {'S', "AKT"}},
         between("BAR", -5, 60),
         {{"Kezd", "-5"}, {"Zar", "60"}}},
        {"SELECT DAT, COUNT(DAT), SUM(BAR), SUM(AKT), SUM(KESZ)\nFROM Lista\nWHERE (DAT >= :Kezd) AND (DAT "
         "<= "
         ":Zar)\nGROUP BY DAT",
         {"DAT"},
         {{'C', "DAT"}, {'S', "BAR"}, {'S', "AKT"}, {'S', "KESZ"}},
         [](const Table& t) {
             const std::string d = t.asString("DAT");
             return !d.empty() && d >= "2005.03.02" && d <= "2005.09.01";
         },
         {{"Kezd", "2005.03.02"}, {"Zar", "2005.09.01"}}},
        {"SELECT TIP, COUNT(TIP), SUM(BAR) FROM Lista GROUP BY TIP",
         {"TIP"},
         {{'C', "TIP"}, {'S', "BAR"}},
         {},
         {}},
        {"SELECT TIP, DAT, COUNT(BAR), SUM(KESZ), SUM(AKT) FROM Lista GROUP BY TIP, DAT",
         {"TIP", "DAT"},
         {{'C', "BAR"}, {'S', "KESZ"}, {'S', "AKT"}},
         {},
         {}},
        {"SELECT AKT, COUNT(AKT), SUM(AKT) FROM Lista WHERE (AKT >= :Kezd) AND (AKT <= :Zar) GROUP BY AKT",
         {"AKT"},
         {{'C', "AKT"}, {'S', "AKT"}},
         between("AKT", 0, 999999999),
         {{"Kezd", "0"}, {"Zar", "999999999"}}},
        // A blank number differs from every number; a number on the left; an OR the filter evaluates.
        {"SELECT BAR, COUNT(BAR), SUM(AKT) FROM Lista WHERE BAR <> 7 GROUP BY BAR",
         {"BAR"},
         {{'C', "BAR"}, {'S', "AKT"}},
         [](const Table& t) { return t.isBlank("BAR") || t.asFloat("BAR") != 7; },
         {}},
        {"SELECT BAR, COUNT(BAR), SUM(AKT) FROM Lista WHERE (50 > BAR) AND ((BAR >= :Kezd))\nGROUP BY BAR",
         {"BAR"},
         {{'C', "BAR"}, {'S', "AKT"}},
         between("BAR", 0, 49),
         {{"Kezd", "0"}}},
        {"SELECT BAR, COUNT(BAR), SUM(AKT) FROM Lista WHERE (BAR < 0) OR (BAR > 90) GROUP BY BAR",
         {"BAR"},
         {{'C', "BAR"}, {'S', "AKT"}},
         [](const Table& t) { return !t.isBlank("BAR") && (t.asFloat("BAR") < 0 || t.asFloat("BAR") > 90); },
         {}},
    };
    Table t(*db_, "Lista.dbf");
    t.open();
    for (const Statement& s : statements) {
        SCOPED_TRACE(s.sql);
        const Groups expected = plainGrouping(t, s);
        ASSERT_GT(expected.size(), 1u);
        Query q(*db_);
        q.setSql(s.sql);
        for (const auto& [name, value] : s.params)
            q.setParam(name, value);
        q.open();
        Table& r = q.result();
        const Groups got = engineGrouping(r, s);
        EXPECT_EQ(got.size(), expected.size());
        for (const auto& [key, figures] : expected) {
            auto it = got.find(key);
            if (it == got.end()) {
                ADD_FAILURE() << "missing group " << key[0];
                continue;
            }
            for (std::size_t i = 0; i < figures.size(); ++i)
                EXPECT_NEAR(it->second[i], figures[i], 1e-6)
                    << key[0] << " " << resultColumn(s.aggregates[i]);
        }
        // A single numeric group field: groups in ascending order of their value, the blank one first.
        if (s.groupBy.size() == 1 && r.field(s.groupBy[0]).type == 'N') {
            double last = -1e300;
            for (r.first(); !r.eof(); r.next()) {
                if (r.isBlank(s.groupBy[0])) continue;
                EXPECT_GT(r.asFloat(s.groupBy[0]), last);
                last = r.asFloat(s.groupBy[0]);
            }
        }

        // The totals: one row, each aggregate the sum of the group rows, the grouped columns blank.
        // Everything needed of the group rows is taken before the next open closes their table.
        std::vector<long double> added(s.aggregates.size());
        std::vector<long long> whole(s.aggregates.size());
        std::vector<int> decimals(s.aggregates.size());
        for (std::size_t i = 0; i < s.aggregates.size(); ++i)
            decimals[i] = r.field(resultColumn(s.aggregates[i])).decimals;
        for (r.first(); !r.eof(); r.next())
            for (std::size_t i = 0; i < s.aggregates.size(); ++i) {
                const std::string column = resultColumn(s.aggregates[i]);
                added[i] += r.asFloat(column);
                if (decimals[i] == 0) whole[i] += r.asInt(column);
            }
        q.setRows(Query::Rows::Totals);
        q.open();
        Table& totals = q.result();
        ASSERT_EQ(totals.recordCount(), 1u);
        totals.first();
        for (const char* g : s.groupBy)
            EXPECT_TRUE(totals.isBlank(g));
        for (std::size_t i = 0; i < s.aggregates.size(); ++i) {
            const std::string column = resultColumn(s.aggregates[i]);
            EXPECT_EQ(totals.field(column).decimals, decimals[i]) << column;
            EXPECT_NEAR(double(added[i]), totals.asFloat(column), 1e-6) << column;
            if (decimals[i] == 0) {
                EXPECT_EQ(totals.asInt(column), whole[i]) << column;
            }
        }
    }
}

// The totals follow every change of the file between two runs of the same statement: a value
// changed, a record added, one deleted.
TEST_F(GroupedQueryTest, TotalsFollowEveryChangeOfTheFile) {
    Query q(*db_);
    q.setSql("SELECT BAR, COUNT(BAR), SUM(BAR), SUM(AKT)\nFROM Lista\nWHERE (BAR >= :Kezd) AND (BAR <= "
             ":Zar)\nGROUP BY BAR");
    q.setParam("Kezd", "1000");
    q.setParam("Zar", "2000");
    q.setRows(Query::Rows::Totals);
    const auto totals = [&] {
        q.open();
        Table& r = q.result();
        r.first();
        return std::vector<long long>{r.asInt("COUNT OF BAR"), r.asInt("SUM OF BAR"), r.asInt("SUM OF AKT")};
    };
    EXPECT_EQ(totals(), (std::vector<long long>{0, 0, 0}));
    Table t(*db_, "Lista.dbf");
    t.open();
    t.first();
    t.edit();
    t.setInt("BAR", 1500);
    t.setInt("AKT", 3);
    t.post();
    EXPECT_EQ(totals(), (std::vector<long long>{1, 1500, 3}));
    t.append();
    t.setInt("BAR", 1000);
    t.setInt("AKT", 4);
    t.post();
    EXPECT_EQ(totals(), (std::vector<long long>{2, 2500, 7}));
    t.first();
    t.remove();
    EXPECT_EQ(totals(), (std::vector<long long>{1, 1000, 4}));
    // Bounds with a fraction compare as numbers.
    q.setParam("Zar", "1000.2");
    EXPECT_EQ(totals(), (std::vector<long long>{1, 1000, 4}));
    q.setParam("Kezd", "1000.5");
    EXPECT_EQ(totals(), (std::vector<long long>{0, 0, 0}));
}

// Nothing in range: the groups are none, the totals one row of zeros.
TEST_F(GroupedQueryTest, AnEmptyRangeGivesNoGroupsAndZeroTotals) {
    Query q(*db_);
    q.setSql(
        "SELECT BAR, COUNT(BAR), SUM(AKT)\nFROM Lista\nWHERE (BAR >= :Kezd) AND (BAR <= :Zar)\nGROUP BY BAR");
    q.setParam("Kezd", "500");
    q.setParam("Zar", "600");
    q.open();
    EXPECT_EQ(q.result().recordCount(), 0u);
    q.setRows(Query::Rows::Totals);
    q.open();
    Table& r = q.result();
    ASSERT_EQ(r.recordCount(), 1u);
    r.first();
    EXPECT_EQ(r.asString("COUNT OF BAR"), "0");
    EXPECT_EQ(r.asString("SUM OF AKT"), "0");
    EXPECT_TRUE(r.isBlank("BAR"));
}

} // namespace
