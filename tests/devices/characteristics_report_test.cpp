// The rules of the hardware reports, called directly: one table of lines per kind, the lines of a
// file's bytes (encodings, line endings, damaged input), and the kinds of the open dialog's entries.
#include "devices/characteristics_report.h"

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using devices::ReportEntry;
using devices::ReportKind;

namespace {

QString u(const char* s) {
    return QString::fromUtf8(s);
}

struct LineCase {
    const char* line;
    std::optional<std::pair<const char*, const char*>> entry; // nullopt: skipped
};

void checkTable(ReportKind kind, const std::vector<LineCase>& cases) {
    for (const LineCase& c : cases) {
        const std::optional<ReportEntry> got = devices::reportEntry(kind, u(c.line));
        if (!c.entry) {
            EXPECT_FALSE(got) << c.line;
            continue;
        }
        ASSERT_TRUE(got) << c.line;
        EXPECT_EQ(got->name, u(c.entry->first)) << c.line;
        EXPECT_EQ(got->value, u(c.entry->second)) << c.line;
    }
}

TEST(CharacteristicsReport, Aida64TakesTheFifthFieldAndTheRestOfTheLine) {
    checkTable(ReportKind::Aida64, {
                                       {"a,b,c,d,CPU Type,Intel, 2 cores", {{"CPU Type", "Intel, 2 cores"}}},
                                       // Quotes are not regarded: the comma inside them counts.
                                       {"\"x,y\",b,c,d,N,V", {{"d", "N,V"}}},
                                       // Four commas: no name, the whole line.
                                       {"a,b,c,d,e", {{"", "a,b,c,d,e"}}},
                                       {"Header line", {{"", "Header line"}}},
                                       {"", {{"", ""}}},
                                       {",,,,,", {{"", ""}}},
                                       // Pieces are kept as they stand, blanks and quotes included.
                                       {"a,b,c,d, Name ,\"V\" ", {{" Name ", "\"V\" "}}},
                                       // The scan covers the whole line as read, leading blanks and all.
                                       {"      a,b,c,d,N,V", {{"N", "V"}}},
                                       {"          ,,,,N,V", {{"N", "V"}}},
                                   });
}

TEST(CharacteristicsReport, WinAuditCountsCommasOutsideQuotes) {
    checkTable(ReportKind::WinAudit,
               {
                   {"a,b,c,Name,Value,x", {{"Name", "Value"}}},
                   // A quoted fourth field keeps its commas and its quotes.
                   {"a,b,c,\"Disk, C:, D:\",Value,x", {{"\"Disk, C:, D:\"", "Value"}}},
                   // A quoted fifth field arrives without its quotes, its commas kept.
                   {"a,b,c,Name,\"1,5 GHz\",x", {{"Name", "1,5 GHz"}}},
                   // A doubled quote closes and reopens: its commas stay ignored.
                   {"a,b,c,Name,\"say \"\"a,b\"\" here\",x", {{"Name", "say \"\"a,b\"\" here"}}},
                   // No fifth comma: the rest of the line after the fourth.
                   {"a,b,c,Name,\"rest, of, line\"", {{"Name", "rest, of, line"}}},
                   // The trailing quote is looked for at the trimmed length.
                   {"a,b,c,Name,\"Value\"   ", {{"Name", "Value"}}},
                   // A blank before the opening quote keeps both quotes.
                   {"a,b,c,Name, \"Value\",x", {{"Name", " \"Value\""}}},
                   // Fewer than four commas: no name, the whole line with the quote rules applied.
                   {"a,b,c", {{"", "a,b,c"}}},
                   {"\"whole\"", {{"", "whole"}}},
                   {"\"a,b\",c", {{"", "a,b\",c"}}},
                   {"", {{"", ""}}},
                   {"\"", {{"", ""}}},
                   // Leading blanks: every separator is still found.
                   {"        a,b,c,Name,Value,x", {{"Name", "Value"}}},
               });
}

TEST(CharacteristicsReport, Hwinfo32TakesTheQuotedPieces) {
    checkTable(ReportKind::Hwinfo32,
               {
                   {"\"Processor Name:\",\"Foo\"", {{"Processor Name", "Foo"}}},
                   {"\"Speed\",\"2,4 GHz\"", {{"Speed", "2,4 GHz"}}},
                   // One colon goes, and only at the very end.
                   {"\"Name::\",\"V\"", {{"Name:", "V"}}},
                   {"\"Name: \",\"V\"", {{"Name: ", "V"}}},
                   // No quote: skipped.
                   {"Processor Name:,Foo", std::nullopt},
                   {"", std::nullopt},
                   // Two quotes: no value; one or three: the missing pieces empty, still an entry.
                   {"\"Name\"", {{"Name", ""}}},
                   {"x\"Name", {{"", ""}}},
                   {"\"Name\",\"Val", {{"Name", ""}}},
                   // More than four quotes: the rest is not looked at.
                   {"\"A\",\"B\",\"C\"", {{"A", "B"}}},
                   // Leading blanks: every quote is still found.
                   {"          \"Processor Name:\",\"Foo\"", {{"Processor Name", "Foo"}}},
               });
}

TEST(CharacteristicsReport, ALineReadUnderAnotherKindFollowsThatKindsRule) {
    const QString hwinfo = u("\"Processor Name:\",\"Foo\"");
    EXPECT_EQ(devices::reportEntry(ReportKind::Aida64, hwinfo), (ReportEntry{"", hwinfo}));
    EXPECT_EQ(devices::reportEntry(ReportKind::WinAudit, hwinfo),
              (ReportEntry{"", u("Processor Name:\",\"Foo")}));
    EXPECT_FALSE(devices::reportEntry(ReportKind::Hwinfo32, u("a,b,c,d,CPU Type,Intel")));
}

struct BytesCase {
    const char* what;
    QByteArray bytes;
    std::vector<const char*> lines;
};

TEST(CharacteristicsReport, BytesBecomeLines) {
    const std::vector<BytesCase> cases = {
        {"CR LF", "a\r\nb\r\n", {"a", "b"}},
        {"LF", "a\nb\n", {"a", "b"}},
        {"lone CR", "a\rb\r", {"a", "b"}},
        {"mixed", "a\r\n\nb\rc", {"a", "", "b", "c"}},
        {"no final ending", "a\r\nb", {"a", "b"}},
        {"empty file", "", {""}},
        {"one ending", "\r\n", {""}},
        {"blank lines kept", "\n\n", {"", ""}},
        {"Windows-1250 accents",
         "\xC1rv\xEDzt\xFBr\xF5 t\xFCk\xF6rf\xFAr\xF3g\xE9p",
         {"Árvíztűrő tükörfúrógép"}},
        {"UTF-8 mark dropped", "\xEF\xBB\xBF\xC3\x81rv\xC3\xADz\r\n", {"Árvíz"}},
        {"UTF-16 LE",
         QByteArray("\xFF\xFE"
                    "A\0\xE9\0\r\0\n\0B\0",
                    12),
         {"Aé", "B"}},
        {"UTF-16 BE", QByteArray("\xFE\xFF\0A\0\n\x01\x51", 8), {"A", "ő"}},
        {"NUL read as a blank", QByteArray("a\0b\n", 4), {"a b"}},
        {"invalid UTF-8",
         "\xEF\xBB\xBF"
         "a\xC3\x28z",
         {"a\xEF\xBF\xBD(z"}},
    };
    for (const BytesCase& c : cases) {
        const QStringList got = devices::reportLines(c.bytes);
        QStringList want;
        for (const char* l : c.lines)
            want << u(l);
        EXPECT_EQ(got, want) << c.what;
    }
}

TEST(CharacteristicsReport, DamagedAndHugeInputIsReadWhole) {
    // Every byte value, a megabyte-long line and a hundred thousand lines.
    QByteArray binary;
    for (int i = 0; i < 4096; ++i)
        binary += char(i * 7 % 256);
    const QStringList binaryLines = devices::reportLines(binary);
    EXPECT_FALSE(binaryLines.isEmpty());
    for (const QString& line : binaryLines) {
        EXPECT_FALSE(line.contains(QChar(u'\0')));
        for (ReportKind kind : {ReportKind::Aida64, ReportKind::WinAudit, ReportKind::Hwinfo32})
            (void)devices::reportEntry(kind, line);
    }

    const QByteArray longLine = "a,b,c,d,Name," + QByteArray(1 << 20, 'x');
    const QStringList one = devices::reportLines(longLine);
    ASSERT_EQ(one.size(), 1);
    EXPECT_EQ(devices::aida64Entry(one[0]).value.size(), 1 << 20);

    QByteArray many;
    for (int i = 0; i < 100000; ++i)
        many += "\"N" + QByteArray::number(i) + ":\",\"v\"\r\n";
    const QStringList lines = devices::reportLines(many);
    ASSERT_EQ(lines.size(), 100000);
    EXPECT_EQ(devices::hwinfoEntry(lines.back())->name, u("N99999"));
}

TEST(CharacteristicsReport, TheDialogsEntriesNameTheKinds) {
    EXPECT_EQ(devices::reportFileFilter(),
              u("AIDA64 - CSV (*.csv);;WinAudit - CSV (*.csv);;HWiNFO32 - CSV (*.csv)"));
    const std::vector<std::pair<const char*, std::optional<ReportKind>>> cases = {
        {"AIDA64 - CSV (*.csv)", ReportKind::Aida64},
        {"WinAudit - CSV (*.csv)", ReportKind::WinAudit},
        {"HWiNFO32 - CSV (*.csv)", ReportKind::Hwinfo32},
        {"HWiNFO32 - CSV", ReportKind::Hwinfo32},
        {"All files (*)", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [entry, kind] : cases)
        EXPECT_EQ(devices::reportKindOfFilter(u(entry)), kind) << entry;
    for (ReportKind kind : {ReportKind::Aida64, ReportKind::WinAudit, ReportKind::Hwinfo32})
        EXPECT_EQ(devices::reportKindNamed(u(" ") + devices::reportKindName(kind)), kind);
    EXPECT_EQ(devices::reportKindName(ReportKind::WinAudit), u("WinAudit - CSV"));
    EXPECT_FALSE(devices::reportKindNamed(u("")));
}

} // namespace
