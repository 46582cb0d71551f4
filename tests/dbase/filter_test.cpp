// Filter expressions against hand-built records: which of a fixed set of rows pass each expression,
// and which expressions are refused.
#include "dbase/codepage.h"
#include "dbase/collation.h"
#include "dbase/error.h"
#include "dbase/filter.h"
#include "dbase/schema.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

using namespace dbase;

namespace {

// One row of the test table; texts are UTF-8, numbers as they stand in the field, "" = blank.
struct Row {
    const char* nev;
    const char* nev2;
    const char* orsz;
    const char* bar;
    const char* cnt;
    const char* ar;
    const char* ok;
    const char* dat; // YYYYMMDD
    const char* nums;
};

// Rows A to E.
const Row kRows[] = {
    {"Kovács", "Kovács", "Japán", "100", "100", "12.50", "T", "20240501", "1051"},
    {"kovács", "Kovács", "Magyarország", "", "", "0.00", "", "", "abc"},
    {" Kovács", "", "", "0", "5", "-3.00", "f", "20231231", "999"},
    {"O'Brien", "O'BRIEN", "Írország", "5000", "", "", "y", "20240101", ""},
    {"Ábel", "Zoltán", "ÍRORSZÁG", "-20", "-20", "1.50", "N", "20240502", "12"},
};

class FilterTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        schema_ = Schema{};
        auto add = [](const char* name, char type, int length, int decimals = 0) {
            FieldDef f;
            f.name = name;
            f.type = type;
            f.length = length;
            f.decimals = decimals;
            schema_.fields.push_back(f);
        };
        add("NEV", 'C', 20);
        add("NEV2", 'C', 20);
        add("ORSZ", 'C', 15);
        add("BAR", 'N', 9);
        add("CNT", 'N', 9);
        add("AR", 'N', 10, 2);
        add("OK", 'L', 1);
        add("DAT", 'D', 8);
        add("NUMS", 'C', 10);
        add("MEGJ", 'M', 10);
        schema_.layout();
        records_.clear();
        for (const Row& r : kRows) {
            std::string rec(std::size_t(schema_.recordLength), ' ');
            put(rec, "NEV", r.nev);
            put(rec, "NEV2", r.nev2);
            put(rec, "ORSZ", r.orsz);
            put(rec, "BAR", r.bar);
            put(rec, "CNT", r.cnt);
            put(rec, "AR", r.ar);
            put(rec, "OK", r.ok);
            put(rec, "DAT", r.dat);
            put(rec, "NUMS", r.nums);
            records_.push_back(rec);
        }
    }

    static void put(std::string& rec, const char* field, const char* utf8) {
        const FieldDef& f = schema_.fields[std::size_t(schema_.find(field))];
        std::string v = utf8ToCp1250(utf8);
        ASSERT_LE(v.size(), std::size_t(f.length)) << field;
        std::size_t at = std::size_t(f.offset);
        if (f.type == 'N') at += std::size_t(f.length) - v.size(); // numbers stand right-aligned
        std::memcpy(rec.data() + at, v.data(), v.size());
    }

    // Letters of the rows that pass.
    static std::string passing(const std::string& expr, bool noCase = false,
                               const std::map<std::string, std::string>* params = nullptr) {
        auto filter = Filter::compile(expr, schema_, noCase, params);
        std::string out;
        for (std::size_t i = 0; i < records_.size(); ++i)
            if (filter->matches(records_[i].data())) out += char('A' + i);
        return out;
    }

    static Schema schema_;
    static std::vector<std::string> records_;
};

Schema FilterTest::schema_;
std::vector<std::string> FilterTest::records_;

struct Case {
    const char* expr;
    bool noCase;
    const char* rows;
};

TEST_F(FilterTest, RowsPassingEachExpression) {
    const Case cases[] = {
        // Empty expression: everything passes.
        {"", false, "ABCDE"},
        {"   ", false, "ABCDE"},
        // Texts: trailing blanks ignored on both sides, leading blanks count, '=' exact.
        {"NEV = 'Kovács'", false, "A"},
        {"NEV = 'Kovács   '", false, "A"},
        {"NEV = ' Kovács'", false, "C"},
        {"NEV = 'Kov'", false, ""},
        {"NEV <> 'Kovács'", false, "BCDE"},
        {"NEV = 'O''Brien'", false, "D"},
        // Ordering is the indexes' Hungarian order: a leading blank first, Á with A, case ignored
        // (' Kovács' < 'Ábel' < 'Kovács' = 'kovács' < 'O''Brien').
        {"NEV < 'L'", false, "ABCE"},
        {"NEV > 'Kovács'", false, "D"},
        {"NEV >= 'Kovács'", false, "ABD"},
        {"NEV <= 'Kovács'", false, "ABCE"},
        {"NEV < 'b'", false, "CE"},
        // The case option, accented capitals included.
        {"NEV = 'kovács'", true, "AB"},
        {"NEV = 'KOVÁCS'", true, "AB"},
        {"NEV = 'ábel'", true, "E"},
        {"NEV = 'ábel'", false, ""},
        {"ORSZ = 'írország'", true, "DE"},
        {"ORSZ = 'Írország'", false, "D"},
        {"ORSZ = ''", false, "C"},
        {"ORSZ <> ''", false, "ABDE"},
        // Numbers: a blank number is apart from 0 and from every number.
        {"BAR = 100", false, "A"},
        {"BAR = '100'", false, "A"},
        {"BAR = ' 100 '", false, "A"},
        {"BAR = 100.0", false, "A"},
        {"100 = BAR", false, "A"},
        {"BAR = 0", false, "C"},
        {"BAR <> 0", false, "ABDE"},
        {"BAR < 5", false, "CE"},
        {"5 > BAR", false, "CE"},
        {"BAR = ''", false, "B"},
        {"BAR <> ''", false, "ACDE"},
        {"BAR >= -20 and BAR <= 100", false, "ACE"},
        {"BAR > 99", false, "AD"}, // "100" passes only in numeric order
        {"AR = 12.5", false, "A"},
        {"AR = '12.50'", false, "A"},
        {"AR > 0", false, "AE"},
        {"AR < 0", false, "C"},
        // Logical fields: T/t/Y/y are true, blank is false.
        {"OK = 'true'", false, "AD"},
        {"OK = 'TRUE'", false, "AD"},
        {"OK = 'T'", false, "AD"},
        {"OK = 'y'", false, "AD"},
        {"OK <> 'true'", false, "BCE"},
        {"ok = 'false'", false, "BCE"},
        {"OK = 'N'", false, "BCE"},
        // Date fields compare as yyyy.MM.dd texts; blank is the empty text.
        {"DAT >= '2024.01.01'", false, "ADE"},
        {"DAT = '2024.05.01'", false, "A"},
        {"DAT = ''", false, "B"},
        {"DAT < '2024'", false, "BC"},
        // A text field against a bare number compares numerically; a non-number never matches.
        {"NUMS > 1000", false, "A"},
        {"1000 < NUMS", false, "A"},
        {"NUMS = 12", false, "E"},
        {"NUMS <> 12", false, "ABCD"},
        // Field against field: numbers numerically (two blanks are equal), texts as texts.
        {"BAR = CNT", false, "ABE"},
        {"BAR < CNT", false, "C"},
        {"NEV2 > NEV", false, "E"},
        {"NEV2 >= NEV", false, "ABDE"},
        {"NEV = NEV2", false, "A"},
        {"NEV = NEV2", true, "ABD"},
        // "and" binds more tightly than "or"; connectors in any letter case; parentheses.
        {"OK = 'true' or BAR = 0 and ORSZ = 'x'", false, "AD"},
        {"(OK = 'true' or BAR = 0) and ORSZ = 'x'", false, ""},
        {"BAR = 100 OR bar = 0 aNd OK = 'f'", false, "AC"},
        {"BAR = 100 Or BAR = 0 And OK = 'true'", false, "A"},
        {"(((BAR = 100)))", false, "A"},
        {"(BAR >= 0) AND (BAR <= 100)", false, "AC"},
        {"ORSZ='Japán'and BAR=100", false, "A"},
        // Bracketed names.
        {"[NEV] = 'Kovács'", false, "A"},
        {"[ nev ] = 'Kovács'", false, "A"},
        // Multi-line text as the filter dialogs join it.
        {"ORSZ = 'Japán' And\nBAR <> ''", false, "A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expr);
        EXPECT_EQ(passing(c.expr, c.noCase), c.rows) << (c.noCase ? "case-insensitive" : "case-sensitive");
    }
}

TEST_F(FilterTest, RefusedExpressionsNameThemselves) {
    const char* refused[] = {
        "NEV = 'Kovács' Xor BAR = 100",
        "NEV = 'Kovács' xor BAR = 100",
        "NEV = 'Kovács' XOR BAR = 100",
        "NEV = 'Kovács' And", // connector left on the last line
        "NEV = 'Kovács' Or ",
        "And NEV = 'Kovács'",
        "NEVX = 'Kovács'", // unknown field
        "[COUNT OF NEV] > 0",
        "'Ország' = 'Japán'", // a typed field name arrives quoted
        "1 = 2",
        "NEV = 'O'Brien'", // apostrophe not doubled
        "NEV = 'Kovács",   // unterminated
        "[NEV = 'Kovács'",
        "NEV == 'Kovács'",
        "NEV != 'Kovács'",
        "NEV",
        "NEV =",
        "BAR = ", // numeric row with an empty value
        "= 'Kovács'",
        "(NEV = 'Kovács'",
        "NEV = 'Kovács')",
        "NEV = 'Kovács' NEV = 'x'",
        "NEV = 'Kovács' 'Or'", // a connector typed freely arrives quoted
        "not NEV = 'Kovács'",
        "NEV LIKE 'Kov%'",
        "NEV = \"Kovács\"",
        "NEV = 'x';",
        "MEGJ = 'x'", // memo fields cannot be compared
        "MEGJ <> ''",
        "OK = 'maybe'",
        "OK = ''",
        "OK = 1",
        "BAR = 'abc'",
        "BAR = 12abc",
        "BAR = 1.2.3",
        "DAT = 20240101",
        "NEV = :Name", // no parameters bound
        "NEV = upper('x')",
        "#",
    };
    for (const char* expr : refused) {
        SCOPED_TRACE(expr);
        try {
            Filter::compile(expr, schema_, false);
            ADD_FAILURE() << "accepted";
        } catch (const Error& e) {
            EXPECT_EQ(e.code(), ErrorCode::InvalidFilter);
            EXPECT_NE(std::string(e.what()).find(expr), std::string::npos) << e.what();
        }
    }
}

TEST_F(FilterTest, DeepNestingIsRefusedNotACrash) {
    std::string expr = std::string(5000, '(') + "BAR = 100" + std::string(5000, ')');
    EXPECT_THROW(Filter::compile(expr, schema_, false), Error);
    std::string moderate = std::string(20, '(') + "BAR = 100" + std::string(20, ')');
    EXPECT_EQ(passing(moderate), "A");
}

TEST_F(FilterTest, ParametersCompareLikeQuotedTexts) {
    const std::map<std::string, std::string> numbers{{"Kezd", "0"}, {"Zar", "100"}};
    EXPECT_EQ(passing("(BAR >= :Kezd) AND (BAR <= :Zar)", false, &numbers), "AC");

    const std::map<std::string, std::string> dates{{"Kezd", "2024.01.01"}, {"Zar", "2024.05.01"}};
    EXPECT_EQ(passing("(DAT >= :Kezd) AND (DAT <= :Zar)", false, &dates), "AD");

    // Texts compare as texts: "1051" and "12" lie between "1" and "2", "999" does not.
    const std::map<std::string, std::string> texts{{"Kezd", "1"}, {"Zar", "2"}};
    EXPECT_EQ(passing("(NUMS >= :Kezd) and (NUMS <= :Zar)", false, &texts), "AE");

    // A value never needs quoting and cannot change the expression.
    const std::map<std::string, std::string> name{{"P", "O'Brien"}};
    EXPECT_EQ(passing("NEV = :P", false, &name), "D");
    const std::map<std::string, std::string> attack{{"P", "x' or NEV <> '"}};
    EXPECT_EQ(passing("NEV = :P", false, &attack), "");

    EXPECT_THROW(passing("NEV = :Other", false, &name), Error);
    const std::map<std::string, std::string> notNumber{{"Kezd", "abc"}};
    EXPECT_THROW(passing("BAR >= :Kezd", false, &notNumber), Error);
}

TEST_F(FilterTest, QuoteDoublesApostrophesAndRoundTrips) {
    EXPECT_EQ(quote("O'Brien"), "'O''Brien'");
    EXPECT_EQ(quote(""), "''");
    EXPECT_EQ(quote("''"), "''''''");
    EXPECT_EQ(passing("NEV = " + quote("O'Brien")), "D");
    EXPECT_EQ(passing("NEV2 = " + quote("O'BRIEN") + " or NEV = " + quote("Ábel")), "DE");
    // A hostile value stays one text.
    EXPECT_EQ(passing("NEV = " + quote("x' or NEV <> 'x")), "");
}

// Text ordering in filters against a list of company names: the indexes' Hungarian order, not bytes.
class HungarianOrderTest : public ::testing::Test {
protected:
    static constexpr const char* kNames[] = {"ÁRPÁD KFT.", "Ürömi Bt.", "Alfa Zrt.", "alma",  "Béta Kft.",
                                             "Öreg Bt.",   "Oszkár",    "Ubul",      "Zsolt", "zöld",
                                             "Ábel",       "Écsi",      "Ede"};

    HungarianOrderTest() {
        FieldDef f;
        f.name = "NEV";
        f.type = 'C';
        f.length = 20;
        schema_.fields.push_back(f);
        schema_.layout();
        for (const char* n : kNames) {
            std::string rec(std::size_t(schema_.recordLength), ' ');
            const std::string v = utf8ToCp1250(n);
            std::memcpy(rec.data() + 1, v.data(), v.size());
            records_.push_back(rec);
        }
    }

    // The names passing, in list order, joined by '|'.
    std::string passing(const std::string& expr, bool noCase = false) const {
        auto filter = Filter::compile(expr, schema_, noCase);
        std::string out;
        for (std::size_t i = 0; i < records_.size(); ++i)
            if (filter->matches(records_[i].data())) out.append(out.empty() ? "" : "|").append(kNames[i]);
        return out;
    }

    Schema schema_;
    std::vector<std::string> records_;
};

TEST_F(HungarianOrderTest, ComparisonsFollowTheIndexOrder) {
    const Case cases[] = {
        {"NEV > 'z'", false, "Zsolt|zöld"},
        {"NEV > 'Z'", true, "Zsolt|zöld"},
        {"NEV >= 'A' And NEV < 'B'", false, "ÁRPÁD KFT.|Alfa Zrt.|alma|Ábel"},
        {"NEV >= 'a' and NEV < 'b'", true, "ÁRPÁD KFT.|Alfa Zrt.|alma|Ábel"},
        {"NEV >= 'E' And NEV < 'F'", false, "Écsi|Ede"},
        // ö after o, ü after u, each before the next letter.
        {"NEV > 'Oz' And NEV < 'P'", false, "Öreg Bt."},
        {"NEV >= 'U' And NEV < 'V'", false, "Ürömi Bt.|Ubul"},
        {"NEV < 'Ü'", false, "ÁRPÁD KFT.|Alfa Zrt.|alma|Béta Kft.|Öreg Bt.|Oszkár|Ubul|Ábel|Écsi|Ede"},
        {"NEV <= 'alma'", false, "Alfa Zrt.|alma|Ábel"},
        // An accent decides only between otherwise equal texts.
        {"NEV > 'Abel'", false,
         "ÁRPÁD KFT.|Ürömi Bt.|Alfa Zrt.|alma|Béta Kft.|Öreg Bt.|Oszkár|Ubul|Zsolt|zöld|Ábel|Écsi|Ede"},
        // Equality stays exact (the case option aside).
        {"NEV = 'Alma'", false, ""},
        {"NEV = 'Alma'", true, "alma"},
        {"NEV = 'Abel'", true, ""},
        {"NEV <> 'alma'", false,
         "ÁRPÁD KFT.|Ürömi Bt.|Alfa Zrt.|Béta Kft.|Öreg Bt.|Oszkár|Ubul|Zsolt|zöld|Ábel|Écsi|Ede"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expr);
        EXPECT_EQ(passing(c.expr, c.noCase), c.rows);
    }
}

TEST_F(HungarianOrderTest, EveryOrderingAgreesWithTheIndexKeys) {
    auto key = [](const char* utf8) {
        std::string k;
        appendTextKey(k, utf8ToCp1250(utf8));
        return k;
    };
    for (bool noCase : {false, true}) {
        for (const char* literal : kNames) {
            for (const auto& [op, want] : std::initializer_list<std::pair<const char*, int>>{
                     {"<", -1}, {"<=", 0}, {">", 1}, {">=", 2}}) {
                const std::string expr = std::string("NEV ") + op + " " + quote(literal);
                auto filter = Filter::compile(expr, schema_, noCase);
                for (std::size_t i = 0; i < records_.size(); ++i) {
                    const int c = key(kNames[i]).compare(key(literal));
                    const bool expected = want == -1  ? c < 0
                                          : want == 0 ? c <= 0
                                          : want == 1 ? c > 0
                                                      : c >= 0;
                    EXPECT_EQ(filter->matches(records_[i].data()), expected) << kNames[i] << " " << expr;
                }
            }
        }
    }
}

} // namespace
