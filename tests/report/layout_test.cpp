// Laying reports out into pages: records per page for the designed band heights, the page header
// and footer on every page, what a record prints and where, memo text, sub-details, groups, totals.
#include "report_fixture.h"

#include "dbase/filter.h"
#include "ui/report/format.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QImage>

#include <cmath>

using namespace reporttest;

namespace {

// Turns report definitions and small tables into a Document and checks what landed on which page,
// without a printer or a window. The usual path is a ReportDef from the fixture's helpers, a
// Report built on it, then layOut() with a table or a name resolver and the fixed time kPrinted;
// the result holds pages of placed items with text, rectangle, style and alignment. GoogleTest
// builds the fixture anew for each test, so no test sees another's temporary database. Text lists
// are compared in printing order, with the header first and the footer's four texts last.
class LayoutTest : public ::testing::Test {
protected:
    testsupport::TempDatabase tmp;
};

// --- Records per page ---------------------------------------------------------------------------

struct PerPageCase {
    // Serves only as the readable part of the generated test name.
    const char* report;
    // Height of one record's band in pixels; a band is not split here, so only whole bands count
    // towards a page.
    double detailHeight;
    // Whether the report has the second title line.
    bool subtitle;
    int perPage;
};

class RecordsPerPageTest : public LayoutTest, public ::testing::WithParamInterface<PerPageCase> {};

TEST_P(RecordsPerPageTest, DetailBandHeightDecidesHowManyRecordsFitOnAPage) {
    const PerPageCase c = GetParam();
    // Three full pages and one record more: with 5 to a page that is 16 records, laid out as 5, 5,
    // 5 and 1. A single record too many or too few on any page changes these counts.
    const int records = 3 * c.perPage + 1;
    auto t = makeManufacturers(tmp, numberedNames(records));
    Report report(manufacturerList(c.detailHeight, c.subtitle));

    // The calculated number and the real layout are checked against the same figure, so the two
    // cannot drift apart unnoticed.
    EXPECT_EQ(recordsPerPage(report.def()), c.perPage);
    const Document doc = layOut(report, *t, kPrinted);
    ASSERT_EQ(doc.pageCount(), 4);
    // The blank and the 0 in the prefix leave out the "Gyártó:" labels and the title, which begin
    // with the same word.
    for (int p = 0; p < 3; ++p)
        EXPECT_EQ(textsStartingWith(doc.pages[p], QStringLiteral("Gyártó 0")).size(), c.perPage)
            << "page " << p + 1;
    EXPECT_EQ(textsStartingWith(doc.pages[3], QStringLiteral("Gyártó 0")).size(), 1);
}

// The figures follow from the 1047 usable pixels of an upright A4 page: five bands of 192 take 960
// and a sixth would need 1152, while two of 384 take 768 and a third would again need 1152. The
// header and footer have to fit into what is left.
INSTANTIATE_TEST_SUITE_P(DesignedReports, RecordsPerPageTest,
                         ::testing::Values(PerPageCase{"manufacturers full", 944, true, 1},
                                           PerPageCase{"manufacturers simplified", 384, true, 2},
                                           PerPageCase{"suppliers full", 944, true, 1},
                                           PerPageCase{"suppliers simplified", 448, true, 2},
                                           PerPageCase{"users", 192, false, 5},
                                           PerPageCase{"address directory", 240, false, 4},
                                           PerPageCase{"one directory entry", 960, false, 1}),
                         [](const ::testing::TestParamInfo<PerPageCase>& info) {
                             // GoogleTest does not accept blanks in a test name, so "address
                             // directory" becomes "address_directory".
                             std::string n = info.param.report;
                             for (char& ch : n)
                                 if (ch == ' ') ch = '_';
                             return n;
                         });

TEST_F(LayoutTest, A4WithTenMillimetreMarginsLeavesTheDesignedHeight) {
    // At 96 pixels to the inch, 210 mm of width is 793.7 pixels, and 297 mm of height less two
    // margins of 10 mm is 277 mm or 1046.9 pixels, rounded to 1047. On its side the page is 1122.5
    // wide and keeps 190 mm, or 718.1 pixels, of height.
    ReportDef d = manufacturerList(192, false);
    EXPECT_EQ(std::lround(usableHeight(d)), 1047);
    EXPECT_NEAR(paperWidth(d), 793.7, 0.1);
    d.orientation = Orientation::Landscape;
    EXPECT_NEAR(paperWidth(d), 1122.5, 0.1);
    EXPECT_NEAR(usableHeight(d), 718.1, 0.1);
    // Three bands take 576 of the 718 pixels and a fourth would need 768, so four records are the
    // fewest that reach a second page.
    auto t = makeManufacturers(tmp, numberedNames(4));
    const Document doc = layOut(Report(d), *t, kPrinted);
    EXPECT_EQ(doc.orientation, Orientation::Landscape);
    EXPECT_NEAR(doc.paper.width(), 1122.5, 0.1);
    EXPECT_EQ(doc.pageCount(), 2); // three 192-pixel records to a landscape page
}

TEST_F(LayoutTest, NewPageBeforeEachRecordPutsEveryRecordOnItsOwnPage) {
    auto t = makeManufacturers(tmp, numberedNames(3));
    // Bands of 100 pixels would all fit on one page, so only the flag can separate them.
    ReportDef d = manufacturerList(100, true);
    d.detail.newPageBefore = true;
    const Document doc = layOut(Report(d), *t, kPrinted);
    // Three pages and not four: the break before the first record must not leave an empty page in
    // front.
    ASSERT_EQ(doc.pageCount(), 3);
    for (int p = 0; p < 3; ++p)
        EXPECT_EQ(textsStartingWith(doc.pages[p], QStringLiteral("Gyártó 0")).size(), 1);
}

// --- Page header and footer ---------------------------------------------------------------------

TEST_F(LayoutTest, EveryPageCarriesTheHeaderAndTheNumberedFooter) {
    // With 384-pixel bands two records fit on a page, so five need three pages. An empty table
    // still gives one page with its header and footer.
    for (int records : {0, 5}) {
        SCOPED_TRACE(records);
        // Each round creates the manufacturers table again, so it gets a database of its own
        // instead of the fixture's.
        testsupport::TempDatabase db;
        auto t = makeManufacturers(db, numberedNames(records));
        Report report(manufacturerList(384, true));
        const Document doc = layOut(report, *t, kPrinted);
        ASSERT_EQ(doc.pageCount(), records == 0 ? 1 : 3);
        // Lower edge of the printable area. The comparisons allow 0.01 pixel because positions are
        // floating point numbers.
        const double bottom = paperHeight(report.def()) - report.def().margin;
        for (const Page& page : doc.pages) {
            const Placed* title = page.find(QStringLiteral("Gyártó Adatok Listája"));
            ASSERT_NE(title, nullptr);
            EXPECT_NEAR(title->rect.top(), report.def().margin, 0.01);
            // Styles are bit flags compared as a whole, so an extra flag such as Italic would fail
            // as well as a missing one.
            EXPECT_EQ(title->style, unsigned(Bold | Underline));
            EXPECT_EQ(title->fontPx, 19);
            EXPECT_EQ(title->align, Align::Center);
            ASSERT_NE(page.find(QStringLiteral("/Teljes lista/")), nullptr);
            EXPECT_EQ(page.find(QStringLiteral("/Teljes lista/"))->style, unsigned(Bold | Italic));

            const Placed* number = page.find(pageNumberText(page.number));
            ASSERT_NE(number, nullptr);
            EXPECT_EQ(number->align, Align::Right);
            const Placed* date = page.find(QStringLiteral("2024.05.01 14:03:22"));
            ASSERT_NE(date, nullptr);
            EXPECT_EQ(date->align, Align::Left);
            const Placed* product = page.find(QStringLiteral("Kelvaro"));
            const Placed* maker = page.find(QStringLiteral("Dravenko"));
            ASSERT_NE(product, nullptr);
            ASSERT_NE(maker, nullptr);
            EXPECT_EQ(product->style, unsigned(Bold));
            EXPECT_EQ(maker->style, unsigned(Bold | Italic));
            EXPECT_GT(maker->rect.top(), product->rect.top());
            EXPECT_LE(maker->rect.bottom(), bottom + 0.01);
            // Detail items are checked along with the footer, so a band running into the bottom
            // margin is caught too.
            for (const Placed& p : page.items)
                EXPECT_LE(p.rect.bottom(), bottom + 0.01) << p.text.toStdString();
        }
        EXPECT_EQ(doc.pages.back().number, doc.pageCount());
    }
}

TEST_F(LayoutTest, PageNumbersAreFollowedByOldal) {
    EXPECT_EQ(pageNumberText(1), QStringLiteral("1. oldal"));
    EXPECT_EQ(pageNumberText(12), QStringLiteral("12. oldal"));
    auto t = makeManufacturers(tmp, numberedNames(3));
    // Bands of 944 pixels leave one record to a page, which gives three pages for three records.
    const Document doc = layOut(Report(manufacturerList(944, true)), *t, kPrinted);
    ASSERT_EQ(doc.pageCount(), 3);
    // findAll() also matches part of a text, so the single hit shows that the page carries one
    // number and no leftover from an earlier page.
    EXPECT_EQ(doc.pages[2].findAll(QStringLiteral(". oldal")).size(), 1u);
    EXPECT_NE(doc.pages[2].find(QStringLiteral("3. oldal")), nullptr);
}

TEST_F(LayoutTest, DirectoryFooterPutsTheMakerBetweenDashesInSmallerType) {
    auto t = makeManufacturers(tmp, numberedNames(1));
    ReportDef d = manufacturerList(240, false);
    // The dashes become part of the printed text, so the item is found only when they are included
    // in the search.
    d.footer.makerDashes = true;
    d.footer.makerFontPx = 11;
    const Document doc = layOut(Report(d), *t, kPrinted);
    const Placed* maker = doc.pages[0].find(QStringLiteral("- Dravenko -"));
    ASSERT_NE(maker, nullptr);
    EXPECT_EQ(maker->fontPx, 11);
}

// --- What a record prints -----------------------------------------------------------------------

TEST_F(LayoutTest, RecordPrintsItsLabelsAndValuesSideBySide) {
    auto t = makeManufacturers(tmp, {"Alfa Kft.", "Béta Rt."});
    Report report(manufacturerList(384, true));
    const Document doc = layOut(report, *t, kPrinted);
    ASSERT_EQ(doc.pageCount(), 1);
    const Page& page = doc.pages[0];
    // The first two texts are the title and subtitle; the next eight are two records of two label
    // and value pairs, in printing order.
    EXPECT_EQ(page.texts().mid(2, 8),
              (QStringList{"Gyártó:", "Alfa Kft.", "Település:", "Település Alfa Kft.", "Gyártó:", "Béta Rt.",
                           "Település:", "Település Béta Rt."}));

    const Placed* label = page.find(QStringLiteral("Gyártó:"));
    const Placed* value = page.find(QStringLiteral("Alfa Kft."));
    ASSERT_TRUE(label && value);
    EXPECT_EQ(label->style, unsigned(Bold));
    EXPECT_EQ(value->style, unsigned(Bold | Italic | Underline));
    // A value stands on its label's line, 150 pixels to the right of it.
    EXPECT_DOUBLE_EQ(value->rect.top(), label->rect.top());
    EXPECT_DOUBLE_EQ(value->rect.left(), label->rect.left() + 150);
    const Placed* second = page.find(QStringLiteral("Béta Rt."));
    ASSERT_NE(second, nullptr);
    EXPECT_DOUBLE_EQ(second->rect.top() - value->rect.top(), 384); // one detail band further down
}

TEST_F(LayoutTest, NameWithAnApostropheIsFilteredAndPrintedUnchanged) {
    auto t = makeManufacturers(tmp, {"Alfa Kft.", "O'Brien & Társa", "Béta Rt."});
    // The apostrophe would end the quoted value early if it were put in as it is; dbase::quote()
    // makes the name usable inside the filter.
    t->setFilter("GYART = " + dbase::quote("O'Brien & Társa"));
    t->setFiltered(true);
    // At one record to a page, the single page also shows that the filter let only one record
    // through.
    const Document doc = layOut(Report(manufacturerList(944, true)), *t, kPrinted);
    ASSERT_EQ(doc.pageCount(), 1);
    EXPECT_NE(doc.pages[0].find(QStringLiteral("O'Brien & Társa")), nullptr);
    EXPECT_TRUE(textsStartingWith(doc.pages[0], QStringLiteral("Alfa")).isEmpty());
    EXPECT_TRUE(textsStartingWith(doc.pages[0], QStringLiteral("Béta")).isEmpty());
}

TEST_F(LayoutTest, ListFollowsTheTablesFilterAndCurrentOrder) {
    // The names are stored out of order. In plain byte order the lower-case "alma" would come
    // after the capitals, so the expected list also depends on the index ignoring case.
    auto t = makeManufacturers(tmp, {"Cézár", "alma", "Ödön", "Bárány", "Olló"});
    t->setIndexName("GYART");
    t->setFilter("GYART <> 'Olló'");
    t->setFiltered(true);
    const Document doc = layOut(Report(manufacturerList(100, false)), *t, kPrinted);
    const QStringList names{"alma", "Bárány", "Cézár", "Ödön"};
    QStringList printed;
    // Only the names are gathered, so titles and labels do not matter. The filtered name is
    // gathered too, so that it would appear as an extra entry if the filter were ignored.
    for (const QString& s : allTexts(doc))
        if (names.contains(s) || s == QStringLiteral("Olló")) printed << s;
    EXPECT_EQ(printed, names);
}

TEST_F(LayoutTest, ValuesPrintInTheirFieldsFormats) {
    auto t =
        tmp.create("Ertek.dbf", {testsupport::numberField("BAR", 11),
                                 testsupport::numberField("MENNY", 15, 2), testsupport::logicalField("OK"),
                                 testsupport::textField("DAT", 10), testsupport::numberField("URES", 11)});
    // The date holds only its dots and the last number is empty: two kinds of blank value that
    // must leave no text behind.
    testsupport::TempDatabase::append(*t, {"1234567", "2.50", "T", "    .  .  ", ""});
    ReportDef d;
    d.name = "Formats";
    d.table = "Ertek";
    d.detail.height = 40;
    // The same number is placed twice, once plain and once grouped, to show that the format
    // belongs to the item and not to the field.
    d.detail.items = {field(0, 0, "BAR", 100),
                      field(100, 0, "BAR", 100, Plain, Align::Right, Format::Grouped),
                      field(200, 0, "MENNY", 100),
                      field(300, 0, "OK", 60),
                      field(360, 0, "DAT", 100, Plain, Align::Left, Format::Date),
                      field(460, 0, "URES", 60)};
    t->first();
    const Document doc = layOut(Report(d), *t, kPrinted);
    const QStringList texts = doc.pages[0].texts();
    EXPECT_TRUE(texts.contains(QStringLiteral("1234567")));
    // Groups of three are parted by a no-break space, the decimal sign is a comma, and 2.50 loses
    // its closing zero although the field stores two decimals.
    EXPECT_TRUE(texts.contains(QStringLiteral("1\u00a0234\u00a0567")));
    EXPECT_TRUE(texts.contains(QStringLiteral("2,5")));
    EXPECT_TRUE(texts.contains(QStringLiteral("True")));
    EXPECT_FALSE(texts.contains(QStringLiteral("    .  .")));
    EXPECT_EQ(texts.size(), 4 + 4); // four values and the footer's four texts: blanks print nothing
}

TEST(NumberFormatTest, GeneralAndGroupedNumbers) {
    struct Case {
        double value;
        const char* general;
        const char* grouped;
    };
    // Grouping counts from the right of the whole part only: 999 stays as it is, -1234 keeps its
    // sign in front of the first group, and the decimals of 1234567.25 are not grouped.
    for (const Case& c :
         {Case{0, "0", "0"}, Case{3.0, "3", "3"}, Case{2.5, "2,5", "2,5"}, Case{-1234, "-1234", "-1\u00a0234"},
          Case{999, "999", "999"}, Case{1234567.25, "1234567,25", "1\u00a0234\u00a0567,25"},
          Case{100000, "100000", "100\u00a0000"}}) {
        // The expected strings hold the no-break space as UTF-8 bytes, hence the conversion.
        EXPECT_EQ(generalNumber(c.value), QString::fromUtf8(c.general)) << c.value;
        EXPECT_EQ(groupedNumber(c.value), QString::fromUtf8(c.grouped)) << c.value;
    }
}

// --- Memo text and pictures ---------------------------------------------------------------------

TEST_F(LayoutTest, MemoWrapsAcrossItsWidthAndPushesDownWhatFollows) {
    auto t = makeManufacturers(tmp, {"Alfa"});
    QString text;
    // Sixty short words are far more than 300 pixels can hold on one line, so the first paragraph
    // has to wrap.
    for (int i = 0; i < 60; ++i)
        text += QStringLiteral("szó%1 ").arg(i);
    text += QStringLiteral("\nmásodik bekezdés");
    t->edit();
    t->setMemo("MEGJ", text.toStdString());
    t->post();

    ReportDef d = manufacturerList(120, true);
    d.detail.items.push_back(label(0, 40, QStringLiteral("Megjegyzések /Leírások/:")));
    // The memo is designed 34 pixels high, from 58 to 92, and the label after it stands at 100.
    // Longer text makes the memo grow, and the label has to move down with it or the two would
    // overlap.
    d.detail.items.push_back(memo(0, 58, "MEGJ", 300, 34));
    d.detail.items.push_back(label(0, 100, QStringLiteral("Vége")));
    const Document doc = layOut(Report(d), *t, kPrinted);
    const Page& page = doc.pages[0];

    const auto lines = page.findAll(QStringLiteral("szó"));
    ASSERT_GT(lines.size(), 3u);
    for (const Placed* l : lines) {
        // The rectangle keeps the memo's full width whatever the line holds, so the text itself is
        // measured in the same font. The extra half pixel allows for rounding in the font metrics.
        EXPECT_EQ(l->rect.width(), 300);
        EXPECT_LE(QFontMetricsF(reportFont(13, Plain)).horizontalAdvance(l->text), 300.5);
    }
    const Placed* second = page.find(QStringLiteral("második bekezdés"));
    ASSERT_NE(second, nullptr);
    EXPECT_GT(second->rect.top(), lines.back()->rect.top());
    const Placed* end = page.find(QStringLiteral("Vége"));
    ASSERT_NE(end, nullptr);
    EXPECT_GT(end->rect.top(), second->rect.top()); // pushed below the grown memo
    // Putting the lines together again shows that no word was lost, repeated or cut in two by the
    // wrapping. The comparison takes the text up to the line break, and simplified() evens out the
    // blanks at the line ends.
    QString joined;
    for (const Placed* l : lines)
        joined += l->text + QLatin1Char(' ');
    EXPECT_EQ(joined.simplified(), text.section(QLatin1Char('\n'), 0, 0).simplified());
}

TEST_F(LayoutTest, MemoLongerThanAPageContinuesOnTheNextPage) {
    auto t = makeManufacturers(tmp, {"Alfa"});
    // Numbered lines make it possible to check the order across the page breaks, not just the
    // count.
    QStringList lines;
    for (int i = 1; i <= 120; ++i)
        lines << QStringLiteral("sor %1").arg(i);
    t->edit();
    t->setMemo("MEGJ", lines.join(QLatin1Char('\n')).toStdString());
    t->post();
    ReportDef d = manufacturerList(100, true);
    d.detail.items.push_back(memo(0, 40, "MEGJ", 400, 20));
    const Document doc = layOut(Report(d), *t, kPrinted);
    // The lines need 2040 pixels. Two bare page heights of 1047 would hold that, but each page
    // also gives room to its header and footer, so a third page is needed.
    ASSERT_EQ(doc.pageCount(), 3); // 120 lines of 17 pixels
    QStringList printed;
    for (const Page& page : doc.pages) {
        EXPECT_NE(page.find(QStringLiteral("Gyártó Adatok Listája")), nullptr);
        EXPECT_NE(page.find(pageNumberText(page.number)), nullptr);
        printed << textsStartingWith(page, QStringLiteral("sor "));
    }
    // Comparing the whole list shows that no line is dropped or printed twice where a page ends.
    EXPECT_EQ(printed, lines);
}

TEST(MemoTextTest, RichTextPrintsAsItsPlainText) {
    const QString rtf =
        QStringLiteral("{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl{\\f0\\fnil\\fcharset238 Arial;}}"
                       "{\\*\\generator Msftedit 5.41;}\\viewkind4\\uc1\\pard\\lang1038\\f0\\fs20 "
                       "Els\\'f5 sor \\{x\\}\\par M\\'e1sodik\\tab sor\\u337?\\par\n}");
    EXPECT_EQ(memoPlainText(rtf), QStringLiteral("Első sor {x}\nMásodik\tsorő"));
    // Text that does not start as RTF stays untouched, even where it contains something that looks
    // like a control word.
    EXPECT_EQ(memoPlainText(QStringLiteral("nem rtf {\\par}")), QStringLiteral("nem rtf {\\par}"));
}

TEST_F(LayoutTest, PictureFieldIsPlacedScaledIntoItsRectangle) {
    auto t = tmp.create("Foto.dbf", {testsupport::textField("NEV", 10), {"FOTO", 'G', 10, 0, 0}});
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    // The picture is encoded in memory: the buffer has to be open for writing before save(), and
    // the bytes end up in png.
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    testsupport::TempDatabase::append(*t, {"kép"});
    testsupport::TempDatabase::append(*t, {"rossz"});
    testsupport::TempDatabase::append(*t, {"üres"});
    t->first();
    t->edit();
    // The length is passed along because PNG data contains zero bytes, at which a string built
    // from the pointer alone would end.
    t->setMemo("FOTO", std::string(png.constData(), std::size_t(png.size())));
    t->post();
    t->next();
    t->edit();
    // The second record gets bytes that are no picture, and the third keeps its field empty.
    t->setMemo("FOTO", "not a picture");
    t->post();

    ReportDef d;
    d.name = "Photos";
    d.table = "Foto";
    d.detail.height = 120;
    d.detail.items = {field(0, 0, "NEV", 100), picture(100, 0, "FOTO", 200, 100)};
    const Document doc = layOut(Report(d), *t, kPrinted);
    std::vector<const Placed*> pictures;
    for (const Placed& p : doc.pages[0].items)
        if (p.kind == Placed::Kind::Picture) pictures.push_back(&p);
    ASSERT_EQ(pictures.size(), 1u); // bad bytes and an empty field print no picture
    // The placed item keeps the picture at its own 40 by 20 pixels next to the 200 by 100
    // rectangle it is to fill, so the layout loses no detail.
    EXPECT_EQ(pictures[0]->picture.size(), QSize(40, 20));
    EXPECT_EQ(pictures[0]->rect.size(), QSizeF(200, 100));
    // Unreadable picture data must not stop the record or the list: all three names are printed.
    EXPECT_EQ(doc.pages[0].texts().mid(0, 3), (QStringList{"kép", "rossz", "üres"}));
}

// --- Reports filled by code -----------------------------------------------------------------------

TEST_F(LayoutTest, ReportWithoutDataSetPrintsItsDetailOnceWithTheLabelsCodeFilled) {
    // The definition names no table, so the detail band is printed once instead of once per
    // record.
    ReportDef d;
    d.name = "TQuickReport175";
    d.title = QStringLiteral("Tárolt határidő napló bejegyzés");
    d.detail.height = 200;
    d.detail.items = {label(0, 0, QStringLiteral("Dátum:")), namedLabel("QRLabel5", 100, 0, 200),
                      label(0, 20, QStringLiteral("Leírás:")), namedLabel("QRMemo1", 100, 20, 300)};
    // The last item is QRMemo1. The memo format makes its line break start a new printed line, so
    // its text appears as two entries below.
    d.detail.items.back().format = Format::Memo;
    Report report(d);
    report.setText("QRLabel5", QStringLiteral("2024.05.01"));
    report.setText("QRMemo1", QStringLiteral("első sor\nmásodik sor"));
    // The resolver is empty, which would not do if the layout asked for a table.
    const Document doc = layOut(report, TableResolver{}, kPrinted);
    ASSERT_EQ(doc.pageCount(), 1);
    EXPECT_EQ(doc.pages[0].texts().mid(0, 6),
              (QStringList{"Tárolt határidő napló bejegyzés", "Dátum:", "2024.05.01", "Leírás:", "első sor",
                           "második sor"}));

    // The report object outlives one print, so texts filled in by code have to be taken out again;
    // QRLabel5 goes back to its designed empty text.
    report.restoreTexts();
    EXPECT_EQ(report.text("QRLabel5"), QString());
    EXPECT_EQ(report.title(), QStringLiteral("Tárolt határidő napló bejegyzés"));
}

TEST_F(LayoutTest, TitleAndSubtitleSetByCodeArePrintedAndPutBack) {
    auto t = makeManufacturers(tmp, {"Alfa"});
    Report report(manufacturerList(944, true));
    report.setTitle(QStringLiteral("Tárolt Gyártó Adatai"));
    // An empty subtitle prints nothing at all instead of falling back to the designed one.
    report.setSubtitle(QString());
    const Document doc = layOut(report, *t, kPrinted);
    EXPECT_EQ(doc.title, QStringLiteral("Tárolt Gyártó Adatai"));
    EXPECT_NE(doc.pages[0].find(QStringLiteral("Tárolt Gyártó Adatai")), nullptr);
    EXPECT_EQ(doc.pages[0].find(QStringLiteral("/Teljes lista/")), nullptr);
    // The title can also be read under the name of its label, so setTitle() and the label's text
    // have to agree.
    EXPECT_EQ(report.text("QRLabel1"), QStringLiteral("Tárolt Gyártó Adatai"));

    report.restoreTexts();
    // The same report is laid out a second time, which would show a title or subtitle carried over
    // from the first print.
    const Document again = layOut(report, *t, kPrinted);
    EXPECT_NE(again.pages[0].find(QStringLiteral("Gyártó Adatok Listája")), nullptr);
    EXPECT_NE(again.pages[0].find(QStringLiteral("/Teljes lista/")), nullptr);
}

// --- Sub-details, groups and totals ---------------------------------------------------------------

class InvoiceReportTest : public LayoutTest {
protected:
    // The three heads cover the cases the tests need: SZ-1 has two items with one of SZ-3 stored
    // between them, SZ-2 has none, and SZ-3 has one. Items that were simply read in stored order
    // would end up under the wrong head.
    void SetUp() override {
        heads = tmp.create("Szla.dbf",
                           {testsupport::textField("SZLASZ", 20), testsupport::textField("SZALL", 25),
                            testsupport::numberField("SUMBR", 11)},
                           {{"SZLASZ", {"SZLASZ"}}});
        items = tmp.create("Szla_Tet.dbf",
                           {testsupport::textField("SZLASZ", 20), testsupport::textField("MEGNEV", 35),
                            testsupport::numberField("BRAR", 11)},
                           {{"SZLASZ", {"SZLASZ"}}});
        testsupport::TempDatabase::append(*heads, {"SZ-1", "Alfa", "3000"});
        testsupport::TempDatabase::append(*heads, {"SZ-2", "Béta", "0"});
        testsupport::TempDatabase::append(*heads, {"SZ-3", "Alfa", "1250000"});
        testsupport::TempDatabase::append(*items, {"SZ-1", "egér", "1000"});
        testsupport::TempDatabase::append(*items, {"SZ-3", "monitor", "1250000"});
        testsupport::TempDatabase::append(*items, {"SZ-1", "billentyűzet", "2000"});
        // The items are put in the order of the field that links them to their head.
        items->setIndexName("SZLASZ");
        heads->first();
    }

    // A head line followed by a linked sub-detail with heading, item line and footer. Count and
    // sum stand in the sub-detail's footer, so they start again for each head.
    ReportDef invoiceList() const {
        ReportDef d;
        d.name = "TQuickReport150";
        d.table = "tbl_Szla";
        d.title = QStringLiteral("Számla adatok listája");
        d.detail.height = 20;
        addPair(d.detail.items, 0, 0, {QStringLiteral("Számla:"), "SZLASZ", Bold}, 80, 200);
        SubDetail s;
        s.table = "tbl_Szla_Tet";
        // This field's value in the current head selects the items that belong to it.
        s.masterFields = "SZLASZ";
        s.header.height = 20;
        s.header.items = {label(20, 0, QStringLiteral("Számla tételek"))};
        s.band.height = 18;
        s.band.items = {field(20, 0, "MEGNEV", 200), field(300, 0, "BRAR", 100, Plain, Align::Right)};
        s.footer.height = 20;
        s.footer.items = {label(20, 0, QStringLiteral("Tételek:")), count(100, 0, 40),
                          sum(300, 0, "BRAR", 100, Align::Right, Format::Grouped)};
        d.subDetails.push_back(s);
        return d;
    }

    // The report knows its tables by these names and not by their file names. The resolver gets
    // plain pointers, and the fixture keeps ownership, so it must not be used after the test.
    TableResolver tables() { return tableMap({{"tbl_Szla", heads.get()}, {"tbl_Szla_Tet", items.get()}}); }

    // Members of this class are destroyed before those of the base, so the tables go before the
    // temporary database that holds their files.
    std::unique_ptr<dbase::Table> heads;
    std::unique_ptr<dbase::Table> items;
};

TEST_F(InvoiceReportTest, EachHeadIsFollowedByItsOwnItemsAndTheirTotal) {
    const Document doc = layOut(Report(invoiceList()), tables(), kPrinted);
    ASSERT_EQ(doc.pageCount(), 1);
    const QStringList texts = doc.pages[0].texts();
    // Five texts are cut off: the title in front and the footer's four at the end.
    const QStringList body = texts.mid(1, texts.size() - 5);
    // SZ-1 adds up to 1000 + 2000, printed as a grouped 3 000, while the item prices stay
    // ungrouped. SZ-2 has no items but still prints its heading and a footer with 0 and 0.
    EXPECT_EQ(
        body,
        (QStringList{
            "Számla:",  "SZ-1", "Számla tételek", "egér",    "1000",           "billentyűzet",   "2000",
            "Tételek:", "2",    "3\u00a0000",          "Számla:", "SZ-2",           "Számla tételek", "Tételek:",
            "0",        "0",    "Számla:",        "SZ-3",    "Számla tételek", "monitor",        "1250000",
            "Tételek:", "1",    "1\u00a0250\u00a0000"}));
    const Placed* total = doc.pages[0].find(QStringLiteral("3\u00a0000"));
    ASSERT_NE(total, nullptr);
    EXPECT_EQ(total->align, Align::Right);
}

TEST_F(InvoiceReportTest, HeadWithoutItemsCanLeaveOutItsHeadings) {
    ReportDef d = invoiceList();
    // Of the three heads only SZ-2 is without items, so two headings remain.
    d.subDetails[0].printIfEmpty = false;
    const Document doc = layOut(Report(d), tables(), kPrinted);
    EXPECT_EQ(doc.pages[0].texts().count(QStringLiteral("Számla tételek")), 2);
}

TEST_F(InvoiceReportTest, SubDetailWithoutDataSetPrintsOncePerRecord) {
    ReportDef d = invoiceList();
    // With no table of its own, this band is printed once for each head, and its SZALL field is
    // read from the head record.
    SubDetail once;
    once.band.height = 18;
    once.band.items = {label(0, 0, QStringLiteral("Társított hardver elemek")), field(200, 0, "SZALL", 100)};
    d.subDetails.push_back(once);
    const Document doc = layOut(Report(d), tables(), kPrinted);
    const QStringList texts = doc.pages[0].texts();
    EXPECT_EQ(texts.count(QStringLiteral("Társított hardver elemek")), 3);
    // The first head takes texts 1 to 10 and its extra label is text 11, so a search from 12 finds
    // the second head's label. The supplier right after it must be Béta, that of SZ-2.
    EXPECT_EQ(texts.indexOf(QStringLiteral("Béta")),
              texts.indexOf(QStringLiteral("Társított hardver elemek"), 12) + 1);
}

TEST_F(InvoiceReportTest, GroupsOnAKeyWithFootersAndASummaryOfTotals) {
    ReportDef d;
    d.name = "Grouped";
    d.table = "tbl_Szla";
    d.title = QStringLiteral("Számlák szállítónként");
    d.detail.height = 18;
    d.detail.items = {field(20, 0, "SZLASZ", 100), field(300, 0, "SUMBR", 100, Plain, Align::Right)};
    Group g;
    g.keyField = "SZALL";
    g.header.height = 18;
    g.header.items = {field(0, 0, "SZALL", 200, Bold)};
    g.footer.height = 18;
    // The group footer prints the key again, and it has to be that of the group just ended: Alfa
    // with 2 rows and 1253000, not the Béta that follows.
    g.footer.items = {field(0, 0, "SZALL", 100), count(100, 0, 40), sum(300, 0, "SUMBR", 100)};
    d.groups.push_back(g);
    d.summary.height = 18;
    // The summary runs over the whole report, independent of the groups: 3 rows and 3000 + 0 +
    // 1250000.
    d.summary.items = {label(0, 0, QStringLiteral("Összesen:")), count(100, 0, 40),
                       sum(300, 0, "SUMBR", 100, Align::Right, Format::Grouped)};

    // A second table object opens the same file with an index on the supplier. Rows of one group
    // have to come one after another, and in the order of the invoice numbers Béta would stand
    // between the two Alfa rows.
    dbase::Table byName(tmp.db(), "Szla.dbf", {{"SZALL", {"SZALL"}}});
    byName.open();
    byName.setIndexName("SZALL");
    const Document doc = layOut(Report(d), tableMap({{"tbl_Szla", &byName}}), kPrinted);
    const QStringList texts = doc.pages[0].texts();
    EXPECT_EQ(texts.mid(1, texts.size() - 5),
              (QStringList{"Alfa", "SZ-1", "3000", "SZ-3", "1250000", "Alfa", "2", "1253000", "Béta", "SZ-2",
                           "0", "Béta", "1", "0", "Összesen:", "3", "1\u00a0253\u00a0000"}));
}

TEST_F(InvoiceReportTest, SubDetailTableMissingFromTheResolverIsAnError) {
    // This resolver knows only the heads. The layout has to fail with a ReportError, because a
    // list without its items would look complete.
    EXPECT_THROW(layOut(Report(invoiceList()), only("tbl_Szla", *heads), kPrinted), ReportError);
}

} // namespace
