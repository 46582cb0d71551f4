// The totals of a grouped query whose WHERE clause compares one text field (the date ranges of the
// category statistics): the engine reads such a field once as the list of its different values and
// a code per record, and evaluates the clause once per value. Whatever the table's size (one part or
// several read on threads), its deleted rows and blank fields, the record cache's size, the number of
// different values (past the point where coding is given up) and the changes made between two runs
// (inside an open unit of work too), the totals must be those of the clause evaluated record by record.
#include "dbase/database.h"
#include "dbase/filter.h"
#include "dbase/query.h"
#include "dbase/table.h"
#include "dbase/table_file.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

using namespace dbase;
namespace fs = std::filesystem;

namespace {

FieldDef field(const char* name, char type, int length) {
    FieldDef f;
    f.name = name;
    f.type = type;
    f.length = length;
    return f;
}

const std::vector<FieldDef> kFields = {field("DAT", 'C', 10), field("TIP", 'C', 12), field("BAR", 'N', 9),
                                       field("AKT", 'N', 11)};

// One row as the test writes it: "" leaves a field blank.
struct Row {
    std::string dat, tip, bar, akt;
    bool deleted = false;
};

// Count of DAT, sums of BAR and AKT.
struct Totals {
    long long count = 0, bar = 0, akt = 0;
    bool operator==(const Totals& o) const { return count == o.count && bar == o.bar && akt == o.akt; }
};

std::ostream& operator<<(std::ostream& os, const Totals& t) {
    return os << "{count " << t.count << ", BAR " << t.bar << ", AKT " << t.akt << "}";
}

class CodedTotalsTest : public ::testing::Test {
protected:
    void SetUp() override {
        static std::atomic<int> serial{0};
        dir_ = fs::temp_directory_path() /
               ("kelvaro_coded_" + std::to_string(::getpid()) + "_" + std::to_string(serial++));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        savedCache_ = TableFile::cacheBytes();
        savedBlock_ = TableFile::blockBytes();
    }
    void TearDown() override {
        db_.reset();
        TableFile::setCacheBytes(savedCache_, savedBlock_);
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    // Writes the table's records straight into its file (a large table in a moment), then opens
    // the folder.
    void writeTable(const std::string& file, const std::vector<Row>& rows) {
        db_.reset();
        const fs::path path = dir_ / file;
        fs::remove(path);
        {
            Database db(dir_);
            db.createTable(file, kFields);
        }
        std::string bytes;
        {
            std::ifstream in(path, std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), {});
        }
        const auto u16 = [&](std::size_t at) {
            return std::size_t(static_cast<unsigned char>(bytes[at])) |
                   std::size_t(static_cast<unsigned char>(bytes[at + 1])) << 8;
        };
        const std::size_t headerLen = u16(8), recLen = u16(10);
        bytes.resize(headerLen);
        for (const Row& r : rows) {
            std::string rec(recLen, ' ');
            rec[0] = r.deleted ? '*' : ' ';
            std::size_t at = 1;
            const std::string* values[] = {&r.dat, &r.tip, &r.bar, &r.akt};
            for (std::size_t i = 0; i < kFields.size(); ++i) {
                const std::size_t width = std::size_t(kFields[i].length);
                const std::string& v = *values[i];
                if (kFields[i].type == 'N')
                    std::memcpy(rec.data() + at + width - v.size(), v.data(), v.size()); // right-aligned
                else
                    std::memcpy(rec.data() + at, v.data(), v.size());
                at += width;
            }
            bytes += rec;
        }
        bytes += '\x1A';
        const std::uint32_t n = std::uint32_t(rows.size());
        for (int i = 0; i < 4; ++i)
            bytes[std::size_t(4 + i)] = char((n >> (8 * i)) & 0xFF);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        db_ = std::make_unique<Database>(dir_);
    }

    // The engine's totals of the statement the category forms run, with this clause.
    Totals engine(const std::string& table, const std::string& where,
                  const std::map<std::string, std::string>& params) {
        Query q(*db_);
        q.setSql("SELECT DAT, COUNT(DAT), SUM(BAR), SUM(AKT)\nFROM " + table + "\nWHERE " + where +
                 "\nGROUP BY DAT");
        for (const auto& [name, value] : params)
            q.setParam(name, value);
        q.setRows(Query::Rows::Totals);
        q.open();
        Table& r = q.result();
        EXPECT_EQ(r.recordCount(), 1u);
        r.first();
        return {r.asInt("COUNT OF DAT"), r.asInt("SUM OF BAR"), r.asInt("SUM OF AKT")};
    }

    // The same clause evaluated on every live record, the totals added up here.
    Totals plain(const std::string& file, const std::string& where,
                 const std::map<std::string, std::string>& params) {
        Table t(*db_, file);
        t.open();
        const auto filter = Filter::compile(where, t.fileData()->schema(), false, &params);
        Totals out;
        for (t.first(); !t.eof(); t.next()) {
            if (!filter->matches(t.currentRecord())) continue;
            out.count += t.isBlank("DAT") ? 0 : 1;
            out.bar += t.isBlank("BAR") ? 0 : t.asInt("BAR");
            out.akt += t.isBlank("AKT") ? 0 : t.asInt("AKT");
        }
        return out;
    }

    fs::path dir_;
    std::unique_ptr<Database> db_;
    std::size_t savedCache_ = 0, savedBlock_ = 0;
};

// Rows with dates of a few years (a tenth blank, one in seven deleted), a type among texts that
// differ in case and accents, whole numbers with blanks.
std::vector<Row> generatedRows(std::size_t n, unsigned runNumber) {
    std::mt19937 gen(runNumber);
    const auto below = [&](int k) { return int(gen() % unsigned(k)); };
    const char* types[] = {"Monitor", "MONITOR", "Nyomtató", "Ágy", "", "Asztal", "ablak", "Öntöző"};
    std::vector<Row> rows(n);
    for (Row& r : rows) {
        if (below(10) != 0) {
            char d[40]; // room for any int, so the compiler sees no truncation
            std::snprintf(d, sizeof d, "%04d.%02d.%02d", 2008 + below(6), 1 + below(12), 1 + below(28));
            r.dat = d;
        }
        r.tip = types[below(8)];
        if (below(6) != 0) r.bar = std::to_string(below(200000));
        if (below(5) != 0) r.akt = std::to_string(below(1000000000));
        r.deleted = below(7) == 0;
    }
    return rows;
}

struct Clause {
    const char* where;
    std::map<std::string, std::string> params;
};

const std::vector<Clause>& clauses() {
    static const std::vector<Clause> c = {
        {"(DAT >= :Kezd) AND (DAT <= :Zar)", {{"Kezd", "2010.01.01"}, {"Zar", "2010.12.31"}}},
        {"(DAT >= :Kezd) AND (DAT <= :Zar)", {{"Kezd", "2008.01.01"}, {"Zar", "2013.12.28"}}},
        // A year-only bound, as the date mask leaves it, and equal bounds.
        {"(DAT >= :Kezd) AND (DAT <= :Zar)", {{"Kezd", "2009.  ."}, {"Zar", "2011.  ."}}},
        {"(DAT >= :Kezd) AND (DAT <= :Zar)", {{"Kezd", "2011.05.05"}, {"Zar", "2011.05.05"}}},
        // Lower above upper: nothing.
        {"(DAT >= :Kezd) AND (DAT <= :Zar)", {{"Kezd", "2012.01.01"}, {"Zar", "2010.01.01"}}},
        {"(DAT < '2009.03.01') OR (DAT > '2013.10.01')", {}},
        {"DAT <> '2010.02.02'", {}},
        {"DAT = ''", {}},
        // A text compared in the Hungarian order: case ignored, accents with their base letter.
        {"(TIP >= :Kezd) AND (TIP <= :Zar)", {{"Kezd", "asztal"}, {"Zar", "MONITOR"}}},
        {"TIP = 'Monitor'", {}},
    };
    return c;
}

TEST_F(CodedTotalsTest, TotalsAreThoseOfTheClauseRecordByRecord) {
    struct Case {
        const char* label;
        std::size_t rows;
        bool smallCache;
    };
    const Case cases[] = {
        {"a few hundred rows", 300, false},
        {"rows read in several parts", 40000, false},
        {"several parts, a cache far smaller than the table", 40000, true},
    };
    unsigned runNumber = 7;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        if (c.smallCache) TableFile::setCacheBytes(0, 1);
        writeTable("Lista.dbf", generatedRows(c.rows, runNumber++));
        for (const Clause& k : clauses()) {
            SCOPED_TRACE(k.where);
            const Totals expected = plain("Lista.dbf", k.where, k.params);
            EXPECT_EQ(engine("Lista", k.where, k.params), expected);
            // A second run takes the decoding already made.
            EXPECT_EQ(engine("Lista", k.where, k.params), expected);
        }
        TableFile::setCacheBytes(savedCache_, savedBlock_);
    }
}

// The bounds on the edges, written out: a value on each bound counts, one a day outside does not,
// nor a blank date, nor a deleted row; a filter on a cursor of the table changes nothing.
TEST_F(CodedTotalsTest, ValuesOnTheBoundsCountBlanksAndDeletedRowsDoNot) {
    writeTable("Lista.dbf", {
                                {"2010.01.01", "a", "1", "10"},
                                {"2010.12.31", "a", "2", "20"},
                                {"2011.01.01", "a", "4", "40"},
                                {"2009.12.31", "a", "8", "80"},
                                {"", "a", "16", "160"},
                                {"2010.06.15", "a", "32", "320", true},
                                {"2010.06.15", "a", "", "640"},
                            });
    const std::map<std::string, std::string> year = {{"Kezd", "2010.01.01"}, {"Zar", "2010.12.31"}};
    EXPECT_EQ(engine("Lista", "(DAT >= :Kezd) AND (DAT <= :Zar)", year), (Totals{3, 3, 670}));
    EXPECT_EQ(
        engine("Lista", "(DAT >= :Kezd) AND (DAT <= :Zar)", {{"Kezd", "2010.  ."}, {"Zar", "2010.  ."}}),
        (Totals{0, 0, 0}));
    EXPECT_EQ(engine("Lista", "DAT = ''", {}), (Totals{0, 16, 160}));
    // A cursor of the table filtered meanwhile: the statement reads the file, not the cursor's view.
    Table t(*db_, "Lista.dbf");
    t.open();
    t.setFilter("DAT = '2010.01.01'");
    t.setFiltered(true);
    ASSERT_EQ(t.recordCount(), 1u);
    EXPECT_EQ(engine("Lista", "(DAT >= :Kezd) AND (DAT <= :Zar)", year), (Totals{3, 3, 670}));
}

// A field with more different values than coding is worth: the clause is read from the records,
// with the same totals.
TEST_F(CodedTotalsTest, AFieldOfMostlyDifferentValuesGivesTheSameTotals) {
    std::vector<Row> rows = generatedRows(70000, 11);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::string digits = std::to_string(10000000 + (i * 7919) % rows.size());
        rows[i].tip = "T" + digits.substr(1);
    }
    writeTable("Lista.dbf", rows);
    const Clause clause{"(TIP >= :Kezd) AND (TIP <= :Zar)", {{"Kezd", "T0010000"}, {"Zar", "T0040000"}}};
    const Totals expected = plain("Lista.dbf", clause.where, clause.params);
    EXPECT_GT(expected.count, 10000);
    EXPECT_EQ(engine("Lista", clause.where, clause.params), expected);
}

// Changes between two runs: a date edited to a value the table did not hold, a row added, one
// deleted, and an edit not committed yet inside an open unit of work.
TEST_F(CodedTotalsTest, TotalsFollowEveryChangeOfTheTextField) {
    writeTable("Lista.dbf", generatedRows(20000, 5));
    const Clause clause{"(DAT >= :Kezd) AND (DAT <= :Zar)", {{"Kezd", "2020.01.01"}, {"Zar", "2020.12.31"}}};
    const auto run = [&] { return engine("Lista", clause.where, clause.params); };
    EXPECT_EQ(run(), (Totals{0, 0, 0}));
    Table t(*db_, "Lista.dbf");
    t.open();
    t.gotoRecNo(10000);
    t.edit();
    t.setString("DAT", "2020.05.05");
    t.setInt("BAR", 5);
    t.setInt("AKT", 50);
    t.post();
    EXPECT_EQ(run(), (Totals{1, 5, 50}));
    t.append();
    t.setString("DAT", "2020.12.31");
    t.setInt("BAR", 7);
    t.post();
    EXPECT_EQ(run(), (Totals{2, 12, 50}));
    t.gotoRecNo(10000);
    t.remove();
    EXPECT_EQ(run(), (Totals{1, 7, 0}));
    {
        UnitOfWork work(*db_);
        t.gotoRecNo(3);
        t.edit();
        t.setString("DAT", "2020.01.01");
        t.setInt("BAR", 100);
        t.setInt("AKT", 1000);
        t.post();
        EXPECT_EQ(run(), (Totals{2, 107, 1000}));
        work.commit();
    }
    EXPECT_EQ(run(), (Totals{2, 107, 1000}));
    EXPECT_EQ(run(), plain("Lista.dbf", clause.where, clause.params));
}

// More tables than the decodings kept: each query reads its own table, in any order, and a change
// of one table is seen whichever others were read in between.
TEST_F(CodedTotalsTest, SeveralTablesKeepTheirOwnTotals) {
    constexpr int kTables = 6;
    db_.reset();
    for (int i = 0; i < kTables; ++i)
        writeTable("L" + std::to_string(i) + ".dbf",
                   generatedRows(std::size_t(500 + 300 * i), unsigned(100 + i)));
    const Clause& clause = clauses().front();
    std::vector<Totals> expected;
    for (int i = 0; i < kTables; ++i)
        expected.push_back(plain("L" + std::to_string(i) + ".dbf", clause.where, clause.params));
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < kTables; ++i) {
            const int k = pass == 0 ? i : kTables - 1 - i;
            EXPECT_EQ(engine(std::string("L").append(std::to_string(k)), clause.where, clause.params),
                      expected[std::size_t(k)])
                << "table " << k << ", pass " << pass;
        }
    {
        Table t(*db_, "L2.dbf");
        t.open();
        t.append();
        t.setString("DAT", "2010.07.07");
        t.setInt("BAR", 3);
        t.post();
    }
    for (int i = 0; i < kTables; ++i)
        engine("L" + std::to_string(i), clause.where, clause.params);
    EXPECT_EQ(engine("L2", clause.where, clause.params),
              (Totals{expected[2].count + 1, expected[2].bar + 3, expected[2].akt}));
}

} // namespace
