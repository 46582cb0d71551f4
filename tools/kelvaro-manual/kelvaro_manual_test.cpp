// The manual's date and its writing into the PDF, on small PDFs laid out as Qt lays them out; and the
// tool run as the build runs it: two makings in another zone and locale give the same bytes, the date
// is the build's SOURCE_DATE_EPOCH or the changelog's, and what would make the bytes vary is refused
// without leaving a PDF behind.
#include "tools/kelvaro-manual/pdf_dates.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The changelog of the fixtures: its newest entry written in another zone than UTC.
const QByteArray kChangelog =
    "kelvaro (1.0.0.1) unstable; urgency=medium\n\n  * Second.\n\n"
    " -- Kelvaro fejlesztők <fejlesztok@kelvaro.hu>  Thu, 17 Dec 2026 00:40:00 +0100\n\n"
    "kelvaro (1.0.0.0) unstable; urgency=medium\n\n  * First.\n\n"
    " -- Kelvaro fejlesztők <fejlesztok@kelvaro.hu>  Mon, 02 Feb 2026 10:00:00 +0000\n";
// The newest entry's 00:40 on 17 December at +0100 is 23:40 on 16 December in UTC, so a conversion
// that ignored the zone would show in the day as well.
const QByteArray kChangelogDate = "D:20261216234000Z";

// An offset in the text is converted, so "2023-11-15T00:13:20+02:00" becomes 22:13:20 on the 14th.
// The text needs a Z or an offset, as Qt reads one without either as local time.
QDateTime utc(const char* text) {
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate).toUTC();
}

// An empty epoch counts as not given and falls back to the changelog, whereas "0" is a real date.
// Two cases pass an epoch with an empty changelog, which shows that the changelog is not needed
// then. The largest epoch accepted is the last second of the year 9999.
TEST(ManualDate, IsSourceDateEpochElseTheNewestChangelogEntry) {
    struct Case {
        const char* epoch;
        QByteArray changelog;
        const char* when;
    } const cases[] = {
        {"1700000000", kChangelog, "2023-11-14T22:13:20Z"},
        {"0", {}, "1970-01-01T00:00:00Z"},
        {"253402300799", {}, "9999-12-31T23:59:59Z"},
        {"", kChangelog, "2026-12-16T23:40:00Z"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.epoch);
        EXPECT_EQ(manual::madeAt(c.epoch, c.changelog), utc(c.when));
    }
}

// A malformed epoch must be refused even though a good changelog is at hand, so it may not fall
// back silently. Blanks, a line end, a fraction and hexadecimal are all refused, as is a number
// too large for 64 bits. The changelog cases lack the signature line, lack a real date, or have
// one space instead of two before the date.
TEST(ManualDate, RefusesAnEpochOrAChangelogThatNamesNoDate) {
    struct Case {
        const char* epoch;
        QByteArray changelog;
    } const cases[] = {
        {"-1", kChangelog},
        {"1.5", kChangelog},
        {" 1700000000", kChangelog},
        {"1700000000\n", kChangelog},
        {"0x10", kChangelog},
        {"253402300800", kChangelog}, // past what a four-digit year holds
        {"99999999999999999999", kChangelog},
        {"", "kelvaro (1.0.0.0) unstable; urgency=medium\n\n  * First.\n"},
        {"", " -- Kelvaro fejlesztők <fejlesztok@kelvaro.hu>  tegnap\n"},
        {"", " -- Kelvaro fejlesztők <fejlesztok@kelvaro.hu> Wed, 16 Dec 2026 23:40:00 +0000\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.epoch << "\" " << c.changelog.toStdString());
        EXPECT_THROW(manual::madeAt(c.epoch, c.changelog), manual::Refusal);
    }
}

// A PDF as Qt lays one out: the information dictionary as object 1, the catalogue, a stream, one
// cross-reference table and a trailer naming the information dictionary.
QByteArray pdfWith(const QByteArray& info, const QByteArray& stream = {}, const QByteArray& trailer = {}) {
    QByteArray pdf = "%PDF-1.4\n%\xc3\xa2\n";
    // Byte offset of each object in order, needed for the cross-reference table written after
    // them.
    QList<qsizetype> offsets;
    // The offset is recorded before the text is added, and the list's new length serves as the
    // object's number, so objects are numbered from 1 in the order of the calls.
    const auto object = [&](const QByteArray& body) {
        offsets.append(pdf.size());
        pdf += QByteArray::number(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
    };
    // Has to be the first call and the catalogue the second, because the trailer refers to them as
    // objects 1 and 2.
    object("<<\n/Title (Kelvaro)\n" + info + ">>");
    object("<<\n/Type /Catalog\n/Pages 4 0 R\n>>");
    object("<<\n/Length " + QByteArray::number(stream.size()) + "\n>>\nstream\n" + stream + "\nendstream");
    const qsizetype xref = pdf.size();
    // The table counts entry 0, the head of the free list, so three objects give a size of 4. Each
    // entry is exactly 20 bytes: ten digits of offset and ten more up to the line end.
    pdf += "xref\n0 " + QByteArray::number(offsets.size() + 1) + "\n0000000000 65535 f \n";
    for (const qsizetype at : offsets)
        pdf += QByteArray::number(at).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<<\n/Size " + QByteArray::number(offsets.size() + 1) + "\n/Info 1 0 R\n/Root 2 0 R\n" +
           trailer + ">>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

// A stream may hold any bytes, a date's key among them: it is no field of the document.
const QByteArray kDecoy = "/CreationDate (D:19990101000000Z) /ID";

// The replacement is as long as the date it covers, so no offset moves. A date that ends in Z
// keeps that form, and one with an offset keeps its shape with +00'00'. Spacing after the key
// stays, and the date's key inside the stream is left alone.
TEST(PdfDates, AreWrittenOverInPlaceInUtc) {
    struct Case {
        const char* what;
        QByteArray made;
        QByteArray fixed;
    } const cases[] = {
        {"as Qt writes it in UTC", pdfWith("/CreationDate (D:20261217112013Z)\n"),
         pdfWith("/CreationDate (D:20231114221320Z)\n")},
        {"with the zone's offset", pdfWith("/CreationDate (D:20261217122013+01'00')\n"),
         pdfWith("/CreationDate (D:20231114221320+00'00')\n")},
        {"west of Greenwich, with a modification date",
         pdfWith("/CreationDate (D:20261217062013-05'00')\n/ModDate  (D:20261217062014-05'00')\n"),
         pdfWith("/CreationDate (D:20231114221320+00'00')\n/ModDate  (D:20231114221320+00'00')\n")},
        {"beside a stream that holds a date's key", pdfWith("/CreationDate (D:20261217112013Z)\n", kDecoy),
         pdfWith("/CreationDate (D:20231114221320Z)\n", kDecoy)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray pdf = c.made;
        // The same moment as 22:13:20 UTC on 14 November, given in another zone.
        manual::setDocumentDates(pdf, utc("2023-11-15T00:13:20+02:00"));
        EXPECT_EQ(pdf, c.fixed) << "every other byte, and so every offset, as it was";
    }
}

// The cross-reference entry of object `n` of `pdf`.
QByteArray entryOf(const QByteArray& pdf, int n) {
    // Finds the object by its first occurrence in the bytes, which suits these small files. It
    // leaves out the entry's closing blank and line end, so it can be used to replace the part
    // before them.
    return QByteArray::number(pdf.indexOf(QByteArray::number(n) + " 0 obj")).rightJustified(10, '0') +
           " 00000 n";
}

// Each case has one thing wrong: a date missing, doubled or incomplete, something else that varies
// or follows the first writing, or a structure that does not lead to the information dictionary.
TEST(PdfDates, RefuseAFileTheyCannotMakeTheSameEveryTime) {
    const QByteArray made = pdfWith("/CreationDate (D:20261217112013Z)\n");
    // Edits a copy, leaving `made` intact for the other cases. Replacing /Info by /Tnfo keeps the
    // length, so only the reference is lost; a 1 put before the startxref number sends it to a
    // wrong offset.
    const auto spoiled = [&](QByteArray from, QByteArray to) { return QByteArray(made).replace(from, to); };
    struct Case {
        const char* what;
        QByteArray pdf;
    } const cases[] = {
        {"no creation date", pdfWith("/Producer (Qt)\n", kDecoy)},
        {"two creation dates",
         pdfWith("/CreationDate (D:20261217112013Z)\n/CreationDate (D:20261217112013Z)\n")},
        {"two modification dates", pdfWith("/CreationDate (D:20261217112013Z)\n/ModDate (D:20261217112013Z)\n"
                                           "/ModDate (D:20261217112013Z)\n")},
        {"a date without its time", pdfWith("/CreationDate (D:20261217)\n")},
        {"a date without its zone", pdfWith("/CreationDate (D:20261217112013)\n")},
        {"a date as a name", pdfWith("/CreationDate /D:20261217112013Z\n")},
        {"a document ID", pdfWith("/CreationDate (D:20261217112013Z)\n", {}, "/ID [<00> <00>]\n")},
        {"an update after the writing", pdfWith("/CreationDate (D:20261217112013Z)\n", {}, "/Prev 9\n")},
        {"no information dictionary", spoiled("/Info 1 0 R", "/Tnfo 1 0 R")},
        {"the information dictionary not listed", spoiled("/Info 1 0 R", "/Info 7 0 R")},
        {"the information dictionary elsewhere", spoiled(entryOf(made, 1), entryOf(made, 2))},
        {"the table elsewhere", spoiled("startxref\n", "startxref\n1")},
        {"no end", made.left(made.indexOf("startxref"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Catches a replacement that found nothing to replace, which would otherwise test a valid
        // file.
        ASSERT_NE(c.pdf, made);
        QByteArray pdf = c.pdf;
        EXPECT_THROW(manual::setDocumentDates(pdf, utc("2023-11-14T22:13:20Z")), manual::Refusal);
        // The refusal has to come before any byte is changed, even where the first date found is a
        // good one.
        EXPECT_EQ(pdf, c.pdf) << "left as it was";
    }
}

// The tool run as the build's rule runs it, in a folder of its own.
class KelvaroManual : public testing::Test {
protected:
    // The exit code stays -1 when the tool did not end normally, which no expected code equals.
    struct Making {
        int exitCode = -1;
        QByteArray pdf; // empty where no file was written
        QByteArray errors;
    };

    // A fatal failure here keeps the test body from running. The file object closes at the end of
    // the function, so the changelog is fully written before the tool reads it.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        QFile changelog(dir.filePath(QStringLiteral("changelog")));
        ASSERT_TRUE(changelog.open(QIODevice::WriteOnly));
        changelog.write(kChangelog);
    }

    // The environment of the build's rule; `changes` on top of it, an empty value unsetting the name.
    Making make(const QList<std::pair<QString, QString>>& changes) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Removed so that a value set for the surrounding build cannot replace the changelog's
        // date; a test that wants one passes it in `changes`.
        env.remove(QStringLiteral("SOURCE_DATE_EPOCH"));
        // Lets Qt run without a display.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // Turns off Qt's random hash seed, so that hash order is the same in each run.
        env.insert(QStringLiteral("QT_HASH_SEED"), QStringLiteral("0"));
        // Qt warns on stderr when this is unset, and one test expects stderr to be empty.
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.path());
        // Applied last, so a case can override or unset what was set above.
        for (const auto& [name, value] : changes)
            value.isEmpty() ? env.remove(name) : env.insert(name, value);
        const QString out = dir.filePath(QStringLiteral("Leírás.pdf"));
        // Tests call this more than once in the same folder; without the removal a refused run
        // could appear to have written the earlier PDF.
        QFile::remove(out);
        QProcess tool;
        tool.setProcessEnvironment(env);
        tool.start(QString::fromUtf8(KELVARO_MANUAL),
                   {QString::fromUtf8(MANUAL_SOURCE), out, dir.filePath(QStringLiteral("changelog"))});
        EXPECT_TRUE(tool.waitForFinished(60000));
        Making m{tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1,
                 {},
                 tool.readAllStandardError()};
        QFile pdf(out);
        if (pdf.open(QIODevice::ReadOnly)) m.pdf = pdf.readAll();
        // The pattern and the hidden flag also match temporary names built on the PDF's. One file
        // is expected after a success and none after a refusal.
        EXPECT_TRUE(
            QDir(dir.path()).entryList({QStringLiteral("*.pdf*")}, QDir::Files | QDir::Hidden).size() ==
            (m.pdf.isEmpty() ? 0 : 1))
            << "no half-written file left beside it";
        return m;
    }

    QTemporaryDir dir;
};

// Every entry of the PDF's cross-reference table points at its object, as a reader finds it.
void expectOffsetsHold(const QByteArray& pdf) {
    // Searches from the end, because a stream earlier in the file may hold the same word.
    const qsizetype startxref = pdf.lastIndexOf("startxref\n");
    ASSERT_GE(startxref, 0);
    // 10 is the length of "startxref\n"; the number runs from there to the next line end.
    const qsizetype xref =
        pdf.mid(startxref + 10, pdf.indexOf('\n', startxref + 10) - startxref - 10).toLongLong();
    ASSERT_TRUE(pdf.mid(xref).startsWith("xref\n0 "));
    // Skips the "xref" line and finds the end of the "0 count" line, so this is where entry 0
    // begins.
    const qsizetype header = pdf.indexOf('\n', xref + 5) + 1;
    // Reads from after "0 " up to the line end: 7 bytes in from the table's start and 8 fewer than
    // the distance to the entries.
    const int count = pdf.mid(xref + 7, header - xref - 8).trimmed().toInt();
    ASSERT_GT(count, 1);
    // Entry 0 heads the free list and points at no object, so checking starts at 1.
    for (int n = 1; n < count; ++n) {
        const QByteArray entry = pdf.mid(header + 20 * n, 20);
        ASSERT_EQ(entry.mid(10, 8), " 00000 n") << n;
        EXPECT_TRUE(pdf.mid(entry.left(10).toLongLong()).startsWith(QByteArray::number(n) + " 0 obj")) << n;
    }
}

// The second run is an hour ahead of UTC at the changelog's date and uses Hungarian settings, so a
// local time or localised text in the PDF would make the two differ. The date is also checked by
// value, because two equal files could share a wrong one.
TEST_F(KelvaroManual, MakesTheSameBytesInAnyZoneAndLocale) {
    const Making first = make(
        {{QStringLiteral("TZ"), QStringLiteral("UTC")}, {QStringLiteral("LC_ALL"), QStringLiteral("C")}});
    const Making second = make({{QStringLiteral("TZ"), QStringLiteral("Europe/Budapest")},
                                {QStringLiteral("LC_ALL"), QStringLiteral("hu_HU.UTF-8")},
                                {QStringLiteral("LANG"), QStringLiteral("hu_HU.UTF-8")}});
    ASSERT_EQ(first.exitCode, 0) << first.errors.toStdString();
    ASSERT_EQ(second.exitCode, 0) << second.errors.toStdString();
    EXPECT_TRUE(first.errors.isEmpty()) << first.errors.toStdString();
    ASSERT_TRUE(first.pdf.startsWith("%PDF-"));
    EXPECT_TRUE(first.pdf == second.pdf) << "two makings differ";
    EXPECT_EQ(first.pdf.count("/CreationDate (" + kChangelogDate + ")"), 1);
    expectOffsetsHold(first.pdf);
}

// SOURCE_DATE_EPOCH dates the manual; only the date's digits differ from the changelog's making.
TEST_F(KelvaroManual, TakesTheBuildsSourceDateEpoch) {
    const Making fromChangelog = make({});
    const Making fromEpoch = make({{QStringLiteral("SOURCE_DATE_EPOCH"), QStringLiteral("1700000000")}});
    ASSERT_EQ(fromEpoch.exitCode, 0) << fromEpoch.errors.toStdString();
    ASSERT_EQ(fromChangelog.exitCode, 0) << fromChangelog.errors.toStdString();
    const qsizetype at = fromEpoch.pdf.indexOf("/CreationDate (D:20231114221320Z)");
    ASSERT_GE(at, 0);
    // The digits start 17 bytes in, after "/CreationDate (D:", and are 14 long. With them swapped
    // for the changelog's date the whole files must match, so the epoch affects nothing else.
    EXPECT_EQ(QByteArray(fromEpoch.pdf).replace(at + 17, 14, "20261216234000"), fromChangelog.pdf);
}

// A wrong hash seed ends with status 2 and a bad epoch with status 1, and the message must name
// the variable at fault. The check for leftover files is made inside `make`.
TEST_F(KelvaroManual, RefusesWhatWouldMakeTheBytesVaryAndWritesNothing) {
    struct Case {
        const char* what;
        QList<std::pair<QString, QString>> changes;
        int exitCode;
        const char* says;
    } const cases[] = {
        {"QT_HASH_SEED unset", {{QStringLiteral("QT_HASH_SEED"), {}}}, 2, "QT_HASH_SEED=0"},
        {"QT_HASH_SEED=1", {{QStringLiteral("QT_HASH_SEED"), QStringLiteral("1")}}, 2, "QT_HASH_SEED=0"},
        {"an epoch that is no date",
         {{QStringLiteral("SOURCE_DATE_EPOCH"), QStringLiteral("tegnap")}},
         1,
         "SOURCE_DATE_EPOCH"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Making m = make(c.changes);
        EXPECT_EQ(m.exitCode, c.exitCode);
        EXPECT_TRUE(m.pdf.isEmpty());
        EXPECT_TRUE(m.errors.contains(c.says)) << m.errors.toStdString();
    }
}

} // namespace

// The application object is created first and outlives the tests, which start processes through
// Qt. GoogleTest then takes its own options out of the arguments.
int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
