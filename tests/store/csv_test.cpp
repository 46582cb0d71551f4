// The separated-text reader, case by case: line ends, empty lines and cells, blanks and the separator.
#include "store/csv.h"

#include <gtest/gtest.h>

namespace {

// Feeds literal texts to the separated-text reader and compares the resulting rows of cells. Each
// entry of the case table becomes a test of its own through the parameterised fixture, so a new
// case needs only a new entry.
struct CsvCase {
    const char* name;
    std::string_view text;
    char separator;
    store::CsvRows rows;
};

// A line with n separators gives n + 1 cells, so ";x;" gives three, two of them empty. A line
// holding only "\r\n" is skipped like an empty one.
const CsvCase kCases[] = {
    {"Empty", "", ';', {}},
    {"HeaderAndRows",
     "IRSZ;TELEP;TELK\n8000;Székesfehérvár;22\n",
     ';',
     {{"IRSZ", "TELEP", "TELK"}, {"8000", "Székesfehérvár", "22"}}},
    {"LastLineWithoutEnd", "a;b\nc;d", ';', {{"a", "b"}, {"c", "d"}}},
    {"WindowsLineEnds", "a;b\r\nc;d\r\n", ';', {{"a", "b"}, {"c", "d"}}},
    {"EmptyLinesSkipped", "\na;b\n\r\n\nc;d\n\n", ';', {{"a", "b"}, {"c", "d"}}},
    {"EmptyCellsKept", ";x;\n;;\n", ';', {{"", "x", ""}, {"", "", ""}}},
    {"BlanksKept", " a ; b\t\n", ';', {{" a ", " b\t"}}},
    {"LineWithoutSeparatorIsOneCell", "alone\n", ';', {{"alone"}}},
    {"QuotesAreText", "\"a;b\";c\n", ';', {{"\"a", "b\"", "c"}}},
    {"OtherSeparator", "a,b;c\n", ',', {{"a", "b;c"}}},
    {"LoneCarriageReturnIsText", "a\rb;c\n", ';', {{"a\rb", "c"}}},
};

class CsvReader : public testing::TestWithParam<CsvCase> {};

TEST_P(CsvReader, SplitsLinesAndCells) {
    const CsvCase& c = GetParam();
    EXPECT_EQ(store::readCsv(c.text, c.separator), c.rows);
}

INSTANTIATE_TEST_SUITE_P(Cases, CsvReader, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<CsvCase>& info) {
                             // Becomes part of the test's name, so case names must be unique and
                             // free of spaces and punctuation.
                             return std::string(info.param.name);
                         });

} // namespace
