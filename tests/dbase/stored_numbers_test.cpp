// Numbers in the files are written with a decimal point on every desktop. The C library's printf and
// strtod follow LC_NUMERIC, which is a decimal comma under hu_HU.UTF-8: what the engine writes (field
// bytes, text keys made of numbers, filter texts) must not. Tables written with a comma by earlier builds
// read as the numbers they hold and are saved with a point.
#include "dbase/database.h"
#include "dbase/number_text.h"
#include "dbase/query.h"
#include "dbase/table.h"
#include "tests/support/c_locale.h"
#include "tests/support/records_on_disk.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace dbase;
using testsupport::CLocale;
using testsupport::kTestLocales;
using testsupport::recordsOnDisk;
using testsupport::TempDir;

namespace {

// --- The text of numbers ---------------------------------------------------------------------------

std::string cPrintf(const char* format, double v, int precision) {
    // The longest text here is the largest double at 15 decimals: 309 digits, the point and 15
    // more make 325 characters, so 700 leaves room. This matters because snprintf returns the full
    // length even when it cuts the text, and the string below is built from that length.
    char buf[700];
    // The star in the format takes its int before the value it applies to, so precision is passed
    // ahead of v.
    const int n = std::snprintf(buf, sizeof buf, format, precision, v);
    return std::string(buf, n > 0 ? std::size_t(n) : 0);
}

// Values where rounding, the switch to exponents and the ends of the range show.
std::vector<double> awkwardValues() {
    // 4503599627370495.5 is 2^52 - 0.5, near the end of the range where a double still holds a
    // half. 9007199254740993 is 2^53 + 1, which no double holds, so it is stored as ...992. 5e-324
    // is the smallest subnormal.
    std::vector<double> v = {0.0,
                             -0.0,
                             0.5,
                             1.5,
                             2.5,
                             0.125,
                             0.375,
                             1.005,
                             2.675,
                             99999.995,
                             -0.004,
                             -0.005,
                             1e-5,
                             1e-4,
                             9.5e-5,
                             123456.789,
                             1e15,
                             999999999999999.9,
                             1e16,
                             1e17,
                             1e18,
                             1e21,
                             1.0 / 3,
                             -2.0 / 3,
                             4503599627370495.5,
                             9007199254740993.0,
                             1e300,
                             5e-324,
                             std::numeric_limits<double>::max(),
                             std::numeric_limits<double>::min()};
    // A fixed seed gives the same values in each run with one standard library, so a failure can
    // be repeated.
    std::mt19937_64 rng(40);
    std::uniform_real_distribution<double> mantissa(-10, 10);
    // With these exponents the values fall on both sides of the points where %g turns to exponents
    // (below 1e-4, or from 10 or 15 digits up) and of the 1e18 limit used for shortest.
    std::uniform_int_distribution<int> exponent(-8, 19);
    for (int i = 0; i < 4000; ++i)
        v.push_back(mantissa(rng) * std::pow(10.0, exponent(rng)));
    std::uniform_int_distribution<long long> cents(-99999999, 99999999);
    // A draw of 12345 becomes 123.45 at an odd i and 12.345 at an even one; the second lies next
    // to a tie when written with two decimals.
    for (int i = 0; i < 2000; ++i) // money: hundredths and their halves, where ties round
        v.push_back(double(cents(rng)) / (i % 2 ? 100.0 : 1000.0));
    return v;
}

// Every writer gives what printf gives in the "C" locale, and gives it under a Hungarian desktop too.
TEST(NumberText, WritesWhatPrintfWritesInTheCLocaleUnderEveryLocale) {
    const std::vector<double> values = awkwardValues();
    // One flat list with eight texts for each value: five fixed, two general, one shortest. The
    // checking loop walks it with a bare counter, so both loops must keep the same order and the
    // same precisions.
    std::vector<std::string> expected;
    {
        CLocale c("C");
        for (double v : values) {
            for (int d : {0, 1, 2, 4, 15})
                expected.push_back(cPrintf("%.*f", v, d));
            for (int s : {10, 15})
                expected.push_back(cPrintf("%.*g", v, s));
            // Whole values below 1e18 are expected digit by digit: 1e17 gives 100000000000000000,
            // where %.10g would give 1e+17. The limit keeps the cast within long long, and
            // isfinite keeps infinity away from it. Negative zero also goes through the cast, so
            // it is expected as 0 and not as the -0 that printf writes.
            expected.push_back(std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 1e18
                                   ? std::to_string(static_cast<long long>(v))
                                   : cPrintf("%.*g", v, 10));
        }
    }
    for (const char* locale : kTestLocales) {
        CLocale l(locale);
        ASSERT_TRUE(l.ok()) << locale << " is missing: scripts/setup generates it";
        // Starts again for each locale, since all of them are held to the one list made under C.
        std::size_t k = 0;
        for (double v : values) {
            for (int d : {0, 1, 2, 4, 15})
                ASSERT_EQ(numtext::fixed(v, d), expected[k++]) << locale << " %." << d << "f of " << v;
            for (int s : {10, 15})
                ASSERT_EQ(numtext::general(v, s), expected[k++]) << locale << " %." << s << "g of " << v;
            ASSERT_EQ(numtext::shortest(v), expected[k++]) << locale << " shortest of " << v;
        }
    }
}

TEST(NumberText, FieldBytesAreRightAlignedAndRefuseWhatDoesNotFit) {
    struct Case {
        double v;
        int width, decimals;
        const char* bytes; // nullptr: refused, the field left as it was
    };
    // Infinity and NaN must be refused for what they are, not for their length: printf's "inf" and
    // "nan" would easily fit in 20 bytes.
    const double inf = std::numeric_limits<double>::infinity();
    // The width counts the sign and the point: -1234567890 fills its eleven bytes exactly, while
    // 12345678901 has eleven digits for ten bytes. With no decimals the point goes too, and 2.5 is
    // a tie that rounds to the even 2.
    const Case cases[] = {
        {3, 10, 2, "      3.00"},
        {100, 10, 2, "    100.00"},
        {-12.5, 15, 2, "         -12.50"},
        {0.125, 6, 2, "  0.12"}, // a tie in binary: to even, as printf does
        {0.375, 6, 2, "  0.38"},
        {-0.004, 6, 2, "  0.00"}, // rounds to zero: no sign
        {-0.006, 6, 2, " -0.01"},
        {99999.995, 8, 2, "99999.99"}, // just below the tie in binary: still fits
        {99999.999, 8, 2, nullptr},    // rounds to 100000.00: nine bytes
        {-1234567890, 11, 0, "-1234567890"},
        {12345678901, 10, 0, nullptr},
        {1e300, 20, 2, nullptr},
        {inf, 20, 2, nullptr},
        {std::nan(""), 20, 2, nullptr},
        {2.5, 4, 0, "   2"},
    };
    for (const Case& c : cases) {
        // No number is written with '#', so a refused write that touched even one byte, or an
        // accepted one that left a byte unpadded, shows in the comparison.
        std::string field(std::size_t(c.width), '#');
        const bool fits = numtext::toField(field.data(), c.width, c.v, c.decimals);
        if (c.bytes) {
            EXPECT_TRUE(fits) << c.v;
            EXPECT_EQ(field, c.bytes) << c.v;
        } else {
            EXPECT_FALSE(fits) << c.v;
            EXPECT_EQ(field, std::string(std::size_t(c.width), '#')) << c.v;
        }
    }
    // The smallest long long needs all 20 bytes with its sign, and its magnitude has no positive
    // long long, so a writer that negates first would overflow. One byte less must be refused.
    std::string whole(20, '#');
    EXPECT_TRUE(numtext::wholeToField(whole.data(), 20, std::numeric_limits<long long>::min()));
    EXPECT_EQ(whole, "-9223372036854775808");
    EXPECT_FALSE(numtext::wholeToField(whole.data(), 19, std::numeric_limits<long long>::min()));
    // Only the first five bytes are handed over as the field, so only those are compared; the rest
    // of the string is left from the earlier calls.
    EXPECT_TRUE(numtext::wholeToField(whole.data(), 5, 42));
    EXPECT_EQ(whole.substr(0, 5), "   42");
}

TEST(NumberText, ReadsAPointOrAnEarlierBuildsCommaAndNothingElse) {
    struct Case {
        const char* text;
        std::optional<double> number;
        std::optional<std::int64_t> whole;
    };
    // A fraction of zeros still counts as whole ("3,00" is 3), any other fraction has a number but
    // no whole value. The last two rows are the largest int64 and one past it: the second still
    // reads as a double but must not wrap as a whole number. strtod would accept "1e5", "nan" and
    // "inf"; here they are refused.
    const Case cases[] = {
        {"      3.00", 3.0, 3},
        {"      3,00", 3.0, 3},
        {"   -12,50", -12.5, std::nullopt},
        {" 7 ", 7.0, 7},
        {"+2", 2.0, 2},
        {",5", 0.5, std::nullopt},
        {"40.", 40.0, 40},
        {"1,234.5", std::nullopt, std::nullopt}, // no digit groups
        {"1.2.3", std::nullopt, std::nullopt},
        {"1e5", std::nullopt, std::nullopt},
        {"nan", std::nullopt, std::nullopt},
        {"inf", std::nullopt, std::nullopt},
        {"-", std::nullopt, std::nullopt},
        {"   ", std::nullopt, std::nullopt},
        {"9223372036854775807", 9223372036854775807.0, std::numeric_limits<std::int64_t>::max()},
        {"9223372036854775808", 9223372036854775808.0, std::nullopt},
    };
    for (const char* locale : kTestLocales) {
        CLocale l(locale);
        ASSERT_TRUE(l.ok()) << locale;
        for (const Case& c : cases) {
            EXPECT_EQ(numtext::parse(c.text), c.number) << locale << " '" << c.text << "'";
            EXPECT_EQ(numtext::parseWhole(c.text), c.whole) << locale << " '" << c.text << "'";
        }
    }
    std::string scratch;
    EXPECT_EQ(numtext::withPoint("3,00", scratch), "3.00");
    const std::string_view plain = "3.00";
    EXPECT_EQ(numtext::withPoint(plain, scratch).data(), plain.data()); // no copy when there is no comma
    char bytes[] = "  3,00 -1,5";
    // The length leaves out the closing null. All commas in the range are changed, across several
    // numbers, and the result tells whether anything changed, hence false on the second call.
    EXPECT_TRUE(numtext::commaToPoint(bytes, sizeof bytes - 1));
    EXPECT_STREQ(bytes, "  3.00 -1.5");
    EXPECT_FALSE(numtext::commaToPoint(bytes, sizeof bytes - 1));
}

// --- Tables ----------------------------------------------------------------------------------------

std::string fieldBytes(const std::string& record, const Table& t, const char* name) {
    // Looks the field up by name in the table, then cuts it from the raw record. The bytes keep
    // their padding, unlike asString, so alignment is compared as well.
    return testsupport::fieldBytes(record, t.field(name));
}

std::vector<FieldDef> priceFields() {
    return {
        {"KOD", 'C', 10, 0}, {"AR", 'N', 10, 2}, {"DB", 'N', 6, 0}, {"SULY", 'F', 12, 4}, {"ERT", 'O', 8, 0}};
}

std::vector<IndexDef> priceTags() {
    return {{"AR", {"AR"}}, {"KOD", {"KOD"}}};
}

// Follows the index and filter in force and leaves the cursor at the end, so a caller that needs a
// certain record must find it again afterwards.
std::vector<std::string> column(Table& t, const char* field) {
    std::vector<std::string> out;
    for (t.first(); !t.eof(); t.next())
        out.push_back(t.asString(field));
    return out;
}

// The same writes under C and under a Hungarian desktop give the same bytes, and the keys, filters
// and searches built from numbers agree.
TEST(StoredNumbers, TheSameBytesKeysAndFiltersUnderEveryLocale) {
    std::vector<std::vector<std::string>> files;
    for (const char* locale : kTestLocales) {
        SCOPED_TRACE(locale);
        CLocale l(locale);
        ASSERT_TRUE(l.ok()) << locale << " is missing: scripts/setup generates it";
        // A new folder for each locale, so the second pass writes its table from nothing and the
        // two sets of records can be compared byte for byte.
        TempDir dir;
        Database db(dir.path());
        db.createTable("Arak.dbf", priceFields());
        Table t(db, "Arak.dbf", priceTags());
        t.open();
        struct Row {
            const char* kod;
            std::function<void(Table&)> set;
        };
        // KOD is chosen to match the text of ERT in the first two rows (2.5 and 3) and not in the
        // third (x against 7), which the ERT = KOD filter relies on. Fields not set in a row stay
        // empty. Numbers come in as floats, ints and texts with either separator, so each way of
        // setting is covered.
        const Row rows[] = {
            {"2.5",
             [](Table& t) {
                 t.setFloat("AR", 100);
                 t.setFloat("SULY", 0.125);
                 t.setFloat("ERT", 2.5);
             }},
            {"3",
             [](Table& t) {
                 t.setString("AR", "3,5");
                 t.setInt("DB", 3);
                 t.setString("SULY", "-1.5");
                 t.setFloat("ERT", 3);
             }},
            {"x",
             [](Table& t) {
                 t.setString("AR", "12.25");
                 t.setString("DB", "-7");
                 t.setFloat("ERT", 7);
             }},
            {"y",
             [](Table& t) {
                 t.setFloat("AR", -0.004);
                 t.setFloat("SULY", 1234567.1236);
             }},
        };
        for (const Row& r : rows) {
            t.insert();
            t.setString("KOD", r.kod);
            r.set(t);
            t.post();
        }
        const std::vector<std::string> records = recordsOnDisk(dir.path() / "Arak.dbf");
        ASSERT_EQ(records.size(), 4u);
        EXPECT_EQ(fieldBytes(records[0], t, "AR"), "    100.00");
        EXPECT_EQ(fieldBytes(records[0], t, "SULY"), "      0.1250");
        EXPECT_EQ(fieldBytes(records[1], t, "AR"), "      3.50");
        EXPECT_EQ(fieldBytes(records[1], t, "DB"), "     3");
        EXPECT_EQ(fieldBytes(records[1], t, "SULY"), "     -1.5000");
        EXPECT_EQ(fieldBytes(records[2], t, "AR"), "     12.25");
        // -0.004 rounds to zero at two decimals and must be stored without a minus sign.
        EXPECT_EQ(fieldBytes(records[3], t, "AR"), "      0.00");
        EXPECT_EQ(fieldBytes(records[2], t, "DB"), "    -7");
        EXPECT_EQ(fieldBytes(records[3], t, "SULY"), "1234567.1236");
        files.push_back(records);

        t.setIndexName("AR");
        // This is the order of the values; as texts, 100.00 would come before 12.25 and 3.50.
        EXPECT_EQ(column(t, "AR"), (std::vector<std::string>{"0.00", "3.50", "12.25", "100.00"}));
        // A number looked up in a text tag is written as the file's text: "2.5", not "2,5".
        t.setIndexName("KOD");
        EXPECT_TRUE(t.findKey(2.5));
        EXPECT_EQ(t.asString("AR"), "100.00");
        // A whole number is looked up as "3", without a point or zeros, or it would miss the KOD
        // stored as "3".
        EXPECT_TRUE(t.findKey(3.0));
        EXPECT_EQ(t.asString("DB"), "3");

        // A double field compared with a text field as text; numeric constants with either separator.
        struct Filter {
            const char* expression;
            std::vector<std::string> kods;
        };
        // The last filter takes y for its SULY of 1234567.1236 and 3 for its -1.5; 2.5, with
        // 0.125, meets neither side. In the third, the quoted 3,50 must match the stored 3.50 as a
        // number.
        const Filter filters[] = {
            {"ERT = KOD", {"2.5", "3"}},
            {"AR > 3.4", {"3", "x", "2.5"}},
            {"AR = '3,50'", {"3"}},
            {"(SULY > 1000) OR (SULY < -1.25)", {"3", "y"}},
        };
        t.setIndexName("AR");
        for (const Filter& f : filters) {
            t.setFilter(f.expression);
            t.setFiltered(true);
            std::vector<std::string> kods = column(t, "KOD");
            // The rows come in AR order, so both lists are sorted to compare which rows pass, not
            // their sequence.
            std::sort(kods.begin(), kods.end());
            std::vector<std::string> want = f.kods;
            std::sort(want.begin(), want.end());
            EXPECT_EQ(kods, want) << f.expression;
        }
        t.setFiltered(false);

        Query q(db);
        // Each KOD occurs once, so a sum is just the row's own number written again: this checks
        // the text of the result, with AR's two decimals and SULY's four.
        q.setSql("SELECT KOD, SUM(AR), SUM(SULY)\nFROM Arak\nGROUP BY KOD");
        q.open();
        Table& r = q.result();
        ASSERT_EQ(r.recordCount(), 4u);
        r.first();
        EXPECT_EQ(r.asString("KOD"), "2.5");
        EXPECT_EQ(r.asString("SUM OF AR"), "100.00");
        EXPECT_EQ(r.asString("SUM OF SULY"), "0.1250");
        q.close();
    }
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0], files[1]) << "the files written under C and under hu_HU differ";
}

// A table an earlier build wrote under a Hungarian desktop: decimal commas in its numeric fields.
class LegacyCommaTable : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        db = std::make_unique<Database>(dir.path());
        db->createTable("Regi.dbf", priceFields());
        {
            // Opened without tags, so no index is built from the values with points; the test's
            // own open builds the tags from the comma bytes.
            Table t(*db, "Regi.dbf");
            t.open();
            // 3.00 comes twice to give the index a duplicate key and the totals a group of two.
            // KOD repeats the number as text and keeps its point, as only the numeric fields are
            // changed below.
            for (const char* ar : {"12.50", "3.00", "-1.25", "3.00"}) {
                t.insert();
                t.setString("KOD", std::string("k") + ar);
                t.setString("AR", ar);
                t.setString("SULY", "0.5");
                t.post();
            }
        }
        // Every point of the numeric fields becomes the comma the C library wrote then.
        const fs::path file = dir.path() / "Regi.dbf";
        std::vector<FieldDef> numeric;
        {
            // Opened only to learn where the two fields lie; the definitions are copied out, so
            // they outlive the probe.
            Table probe(*db, "Regi.dbf");
            probe.open();
            numeric = {probe.field("AR"), probe.field("SULY")};
        }
        std::vector<std::string> records = recordsOnDisk(file);
        std::ifstream in(file, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        in.close();
        // A dBase header holds its own length in bytes 8 and 9, low byte first: 0x61 0x01 gives 97
        // + 256 = 353. The casts to unsigned char stop a byte above 127 from turning negative and
        // spoiling the sum.
        const std::size_t header = std::size_t(static_cast<unsigned char>(bytes[8])) |
                                   std::size_t(static_cast<unsigned char>(bytes[9])) << 8;
        for (std::size_t i = 0; i < records.size(); ++i)
            for (const FieldDef& fd : numeric)
                for (int k = 0; k < fd.length; ++k) {
                    // Records follow the header without gaps, so record i starts at header + i *
                    // record size, and the field's offset counts from there. One byte replaces one
                    // byte, so no length or offset in the file changes.
                    char& c = bytes[header + i * records[i].size() + std::size_t(fd.offset + k)];
                    if (c == '.') c = ',';
                }
        // The unnamed stream is flushed and closed at the end of this statement, before the file
        // is read again.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
        records = recordsOnDisk(file);
        // Shows that the commas landed in the right bytes; otherwise the tests below could pass on
        // a table that never had any.
        ASSERT_EQ(records[1].substr(std::size_t(numeric[0].offset), 10), "      3,00");
        ASSERT_EQ(records[1].substr(std::size_t(numeric[1].offset), 12), "      0,5000");
    }
    // Declared before db, so it is destroyed after it: the database goes before its folder.
    TempDir dir;
    std::unique_ptr<Database> db;
};

TEST_P(LegacyCommaTable, ReadsRightAndIsSavedWithPoints) {
    // SetUp has already written the table by now, so the locale affects only the reading and
    // saving tested here.
    CLocale l(GetParam());
    ASSERT_TRUE(l.ok()) << GetParam();
    const fs::path file = dir.path() / "Regi.dbf";
    Table t(*db, "Regi.dbf", priceTags());
    t.open(); // the tags are built from the values
    t.setIndexName("AR");
    EXPECT_EQ(column(t, "AR"), (std::vector<std::string>{"-1.25", "3.00", "3.00", "12.50"}));
    EXPECT_TRUE(t.findKey(12.5));
    EXPECT_DOUBLE_EQ(t.asFloat("AR"), 12.5);
    EXPECT_EQ(t.asInt("AR"), 12);
    EXPECT_EQ(t.asString("SULY"), "0.5000");
    t.setFilter("(AR >= 3) AND (SULY = 0.5)");
    t.setFiltered(true);
    // 12.50 and the two 3.00 rows pass; -1.25 does not. The count follows the filter.
    EXPECT_EQ(t.recordCount(), 3u);
    t.setFiltered(false);

    // A save of any field writes the record's numbers with points; the others stay as they were.
    ASSERT_TRUE(t.findKey(12.5));
    t.edit();
    // Only the text field is set, yet AR and SULY of this record must also come out with points.
    t.setString("KOD", "javitott");
    t.post();
    std::vector<std::string> records = recordsOnDisk(file);
    EXPECT_EQ(fieldBytes(records[0], t, "AR"), "     12.50");
    EXPECT_EQ(fieldBytes(records[0], t, "SULY"), "      0.5000");
    // The neighbour was not saved, so its bytes must still hold the comma: a save does not convert
    // the whole table.
    EXPECT_EQ(fieldBytes(records[1], t, "AR"), "      3,00");

    // One record saved, the other not: both still one value to the totals.
    Query q(*db);
    q.setSql("SELECT AR, COUNT(AR), SUM(AR)\nFROM Regi\nGROUP BY AR");
    q.open();
    EXPECT_EQ(column(q.result(), "AR"), (std::vector<std::string>{"-1.25", "3.00", "12.50"}));
    q.result().first();
    // The groups come in order of value, so the second is 3.00: two rows, summing to 6.00, both
    // still stored with commas.
    q.result().next();
    EXPECT_EQ(q.result().asInt("COUNT OF AR"), 2);
    EXPECT_EQ(q.result().asString("SUM OF AR"), "6.00");
    q.close();

    // Reopened, the tags are built again from the values: the same order.
    t.close();
    t.open();
    t.setIndexName("AR");
    // The edited record keeps its place at the end, since its AR is still 12.50 although its bytes
    // changed from comma to point.
    EXPECT_EQ(column(t, "KOD"), (std::vector<std::string>{"k-1.25", "k3.00", "k3.00", "javitott"}));
}

// A test name may hold only letters, digits and underscores, so a locale name with a point or a
// hyphen cannot be used as it is. Every name not starting with C becomes hu_HU, so a second such
// locale would need a name of its own, as names must differ.
INSTANTIATE_TEST_SUITE_P(Locales, LegacyCommaTable, ::testing::ValuesIn(kTestLocales),
                         [](const auto& info) { return std::string(info.param[0] == 'C' ? "C" : "hu_HU"); });

} // namespace
