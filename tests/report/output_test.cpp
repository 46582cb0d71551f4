// Drawing laid-out pages (PDF output) and checking designs against their tables.
#include "report_fixture.h"

#include "ui/report/render.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

using namespace reporttest;

namespace {

// Three records with a detail band 944 high give three pages, one record to each. The count is
// asserted on the layout first, so a wrong count further down points at the PDF writing.
TEST(OutputTest, PdfOfAReportIsWrittenWithAllItsPages) {
    testsupport::TempDatabase tmp;
    auto t = makeManufacturers(tmp, numberedNames(3));
    ReportDef d = manufacturerList(944, true);
    d.detail.items.push_back(rule(0, 60, 0, LineStyle::Dashed));
    const Document doc = layOut(Report(d), *t, kPrinted);
    ASSERT_EQ(doc.pageCount(), 3);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lista.pdf"));
    ASSERT_TRUE(writePdf(doc, path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray pdf = file.readAll();
    EXPECT_TRUE(pdf.startsWith("%PDF"));
    // Page objects are counted in the raw bytes. Requiring a line end or a space after the word
    // keeps the page tree's own entry, /Type /Pages, out of the sum.
    EXPECT_EQ(pdf.count("/Type /Page\n") + pdf.count("/Type /Page\r") + pdf.count("/Type /Page "), 3)
        << "one PDF page per laid-out page";
}

TEST(OutputTest, PdfIntoAFolderThatDoesNotExistFails) {
    Document doc;
    // The document has a paper size and one page, so it is the missing folder that is tested here,
    // not an empty document.
    doc.paper = QSizeF(kA4ShortSide, kA4LongSide);
    doc.pages.resize(1);
    EXPECT_FALSE(writePdf(doc, QStringLiteral("/nonexistent-folder/x/lista.pdf")));
}

TEST(OutputTest, PagePaintsItsTextsLinesAndPicturesInk) {
    Page page;
    Placed text;
    text.text = QStringLiteral("Gyártó Adatok Listája");
    text.rect = QRectF(10, 10, 300, 24);
    text.style = Bold | Underline;
    text.fontPx = 19;
    Placed line;
    line.kind = Placed::Kind::Line;
    line.rect = QRectF(10, 60, 300, 1);
    Placed pic;
    pic.kind = Placed::Kind::Picture;
    pic.rect = QRectF(10, 80, 100, 100);
    pic.picture = QImage(20, 10, QImage::Format_RGB32);
    pic.picture.fill(Qt::blue);
    page.items = {text, line, pic};

    QImage canvas(400, 200, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    paintPage(painter, page);
    painter.end();

    // Stops at the first pixel that is not pure white. QRect's bottom and right are the last row
    // and column inside it, hence the <=: top 10 with height 24 scans rows 10 to 33.
    auto inkIn = [&](QRect r) {
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (canvas.pixel(x, y) != qRgb(255, 255, 255)) return true;
        return false;
    };
    EXPECT_TRUE(inkIn(QRect(10, 10, 300, 24)));
    EXPECT_TRUE(inkIn(QRect(10, 59, 300, 3)));
    // The 20 x 10 picture grows five times to 100 x 50 in its 100 x 100 box, leaving 25 above and
    // below. Blue therefore starts at y 105 and ends near 155: row 130 is inside it, row 90 in the
    // empty strip above.
    EXPECT_EQ(canvas.pixel(60, 130), qRgb(0, 0, 255)); // scaled, centred, aspect kept
    EXPECT_EQ(canvas.pixel(60, 90), qRgb(255, 255, 255));
    EXPECT_FALSE(inkIn(QRect(0, 190, 400, 10)));
}

TEST(CheckReportTest, SoundDesignHasNoProblems) {
    testsupport::TempDatabase tmp;
    auto t = makeManufacturers(tmp, {});
    ReportDef d = manufacturerList(384, true);
    d.detail.items.push_back(memo(0, 40, "MEGJ", 500, 100));
    EXPECT_EQ(checkReport(d, only(d.table, *t)), QStringList());
}

TEST(CheckReportTest, FindsUnknownTablesFieldsBadSumsAndItemsOutsideTheirBand) {
    testsupport::TempDatabase tmp;
    auto t = makeManufacturers(tmp, {});
    ReportDef d = manufacturerList(40, true);
    d.detail.items.push_back(field(0, 30, "NINCS", 100));  // unknown field, and below the band
    d.detail.items.push_back(field(700, 0, "TELEP", 100)); // past the right margin
    d.summary.height = 20;
    d.summary.items = {sum(0, 0, "GYART", 100)}; // a sum of text
    SubDetail s;
    s.table = "tbl_Nincs";
    s.band.height = 18;
    d.subDetails.push_back(s);
    const QStringList problems = checkReport(d, only(d.table, *t));
    // NINCS is reported twice, for its name and for its place; TELEP, the sum and the missing
    // table add one each: 2 + 1 + 1 + 1 = 5.
    ASSERT_EQ(problems.size(), 5) << problems.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(problems.filter(QStringLiteral("no field NINCS")).size() == 1);
    EXPECT_TRUE(problems.filter(QStringLiteral("outside its band")).size() == 2);
    EXPECT_TRUE(problems.filter(QStringLiteral("not a number")).size() == 1);
    EXPECT_TRUE(problems.filter(QStringLiteral("no table tbl_Nincs")).size() == 1);
}

} // namespace
