// The master-data and directory lists as laid out for the preview: records per page from each
// detail band, the texts of a record, header and footer on every page, the lists of the main menu.
#include "masterdata/reports.h"

#include "dbase/table.h"
#include "store/report_registry.h"
#include "tests/support/data_module_fixture.h"
#include "tests/support/fake_services.h"
#include "ui/report/layout.h"
#include "ui/report/preview.h"
#include "ui/table_events.h"

#include <gtest/gtest.h>

#include <QFontMetricsF>

#include <ostream>
#include <utility>
#include <vector>

using namespace ui::report;
using testsupport::addRecord;
using testsupport::q;

namespace {

using Values = std::vector<std::pair<const char*, const char*>>;

// Each test fills the data module's tables, opens a list and then inspects the laid-out Document
// instead of a window. The preview sink installed in SetUp catches that Document in docs, and the
// page checks read it from there through Page::find, findAll and valueAfter. The store registry
// prints the menu lists by instance name, while the single directory entry is printed by a direct
// call to masterdata::showReport. Tests that take the direct way must clear docs themselves,
// because only open() does it for them.
class MasterReports : public testsupport::DataModuleTest {
protected:
    void SetUp() override {
        DataModuleTest::SetUp();
        openDataModule();
        masterdata::registerReports();
        // A fixed clock makes the printed date and time a constant, so the footer check can
        // compare the full text 2024.05.01 14:03:22.
        fake.clock = QDateTime(QDate(2024, 5, 1), QTime(14, 3, 22));
        // The sink copies the document, since it only gets a reference that need not outlive the
        // call.
        setPreviewSink([this](const Document& d) { docs.push_back(d); });
    }
    void TearDown() override {
        // The sink captured this fixture's address, so it has to be replaced before the fixture is
        // destroyed; a later preview would otherwise write into a dead object.
        setPreviewSink({});
        DataModuleTest::TearDown();
    }

    // Opens a list as the main menu does and returns what the preview got.
    const Document& open(const char* instanceName) {
        // Emptying docs first makes the size check below count only this call's previews. It also
        // ends the life of whatever an earlier open() returned: the reference points into docs, so
        // a caller that needs two documents must copy the first.
        docs.clear();
        EXPECT_TRUE(store::openReport(QString::fromLatin1(instanceName)));
        // An ASSERT macro cannot be used in a function that returns a value, so the missing or
        // doubled preview is thrown; the exception ends the test before docs.back() is read from
        // an empty vector.
        if (docs.size() != 1) throw std::runtime_error("no preview");
        return docs.back();
    }

    testsupport::FakeServices& fake = testsupport::fakeServices();
    std::vector<Document> docs;
};

TEST_F(MasterReports, DesignsFitTheirTablesAndTheMenuListsAreRegistered) {
    // Walking all the designs means a newly added one is checked without touching this test: its
    // definition must raise no complaint against the data module's tables, and looking it up by
    // name must give the same design back.
    for (const masterdata::RecordReportDesign& design : masterdata::reportDesigns()) {
        const ReportDef def = masterdata::recordReport(design);
        EXPECT_EQ(checkReport(def, masterdata::dataModuleTables()), QStringList()) << design.name;
        EXPECT_EQ(masterdata::report(design.name).name(), design.name);
    }
    for (const char* name : {"QuickReport77", "QuickReport111", "QuickReport80", "QuickReport112",
                             "QuickReport82", "QuickReport190"})
        EXPECT_TRUE(store::hasReport(QString::fromLatin1(name))) << name;
    // The single directory entry prints only from the directory browse form.
    EXPECT_FALSE(store::hasReport(QStringLiteral("QuickReport191")));
}

// One row per menu list. The table and key field say where the test records go, and perPage is the
// number of records expected on a full page, which follows from the height of the detail band and
// must be changed here when a band grows or shrinks.
struct PagingCase {
    const char* report; // instance name
    const char* table;
    const char* keyField;
    int perPage;
    const char* title;
    const char* subtitle; // nullptr: none
};

// GoogleTest finds this overload through the namespace of PagingCase, so it must stay beside the
// type; failures then show the report's name instead of the raw bytes of the struct.
void PrintTo(const PagingCase& c, std::ostream* os) {
    *os << c.report;
}

class ListPaging : public MasterReports, public testing::WithParamInterface<PagingCase> {};

// Seven records: every page holds as many as the band height allows, each page carries the title,
// the subtitle, the footer and its number.
TEST_P(ListPaging, RecordsPerPageAsTheDetailBandAllows) {
    // Only the key field is filled, so the page breaks come from the band height and not from the
    // amount of text in a record.
    const PagingCase& c = GetParam();
    dbase::Table& t = *dm->table(c.table);
    // Seven leaves a part-filled last page for 2, 4 and 5 records per page. It also keeps the
    // numbers to one digit, so the order of the names as text is the order of the numbers; a "Név
    // 10" would sort before "Név 2".
    const int records = 7;
    for (int i = 1; i <= records; ++i) {
        const std::string name = "Név " + std::to_string(i);
        addRecord(t, {{c.keyField, name.c_str()}});
    }
    const Document& doc = open(c.report);
    // Division rounded up: 7 records at 2 per page give (7 + 1) / 2 = 4 pages, at 5 per page (7 +
    // 4) / 5 = 2.
    const int pages = (records + c.perPage - 1) / c.perPage;
    ASSERT_EQ(doc.pageCount(), pages);
    for (int p = 0; p < pages; ++p) {
        const Page& page = doc.pages[std::size_t(p)];
        SCOPED_TRACE(p + 1);
        EXPECT_NE(page.find(q(c.title)), nullptr);
        // A list without a subtitle must not show one by accident. Both subtitles in use end in
        // "lista/", which the titles, ending in "istája", do not contain.
        if (c.subtitle)
            EXPECT_NE(page.find(q(c.subtitle)), nullptr);
        else
            EXPECT_EQ(page.findAll(QStringLiteral("lista/")).size(), 0u);
        EXPECT_NE(page.find(QStringLiteral("Kelvaro")), nullptr);
        EXPECT_NE(page.find(QStringLiteral("%1. oldal").arg(p + 1)), nullptr);
        EXPECT_NE(page.find(QStringLiteral("2024.05.01 14:03:22")), nullptr);
        // The records of this page, in name order.
        const int first = p * c.perPage + 1;
        // The last page may be short: at 5 per page, page index 1 starts at record 6 and ends at
        // min(7, 10) = 7, so two names are expected there.
        const int last = std::min(records, first + c.perPage - 1);
        // Counting the names as well as finding each one catches a record repeated from another
        // page. The blank after "Név" keeps a label such as "Név:" out of the count.
        EXPECT_EQ(int(page.findAll(QStringLiteral("Név ")).size()), last - first + 1);
        for (int i = first; i <= last; ++i)
            EXPECT_NE(page.find(QStringLiteral("Név %1").arg(i)), nullptr) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lists, ListPaging,
    testing::Values(
        PagingCase{"QuickReport77", "tbl_T_Gyarto", "GYART", 1, "Gyártó Adatok Listája", "/Teljes lista/"},
        PagingCase{"QuickReport111", "tbl_T_Gyarto", "GYART", 2, "Gyártó Adatok Listája",
                   "/Egyszerűsített lista/"},
        PagingCase{"QuickReport80", "tbl_T_Szall", "SZALL", 1, "Szállító Adatok Listája", "/Teljes lista/"},
        PagingCase{"QuickReport112", "tbl_T_Szall", "SZALL", 2, "Szállító Adatok Listája",
                   "/Egyszerűsített lista/"},
        PagingCase{"QuickReport82", "tbl_T_Felhaszn", "NEV", 5, "Felhasználó Adatok Listája", nullptr},
        PagingCase{"QuickReport190", "tbl_Cimtar", "NEV", 4, "Címtár adatok listája", nullptr}));

// With no records the list still gives one page with its title, subtitle and page number, but no
// detail band. The label is searched with its colon because the title also begins with the word
// "Szállító".
TEST_F(MasterReports, EmptyListStillHasItsHeaderAndFooter) {
    const Document& doc = open("QuickReport80");
    ASSERT_EQ(doc.pageCount(), 1);
    const Page& page = doc.pages[0];
    EXPECT_NE(page.find(q("Szállító Adatok Listája")), nullptr);
    EXPECT_NE(page.find(q("/Teljes lista/")), nullptr);
    EXPECT_NE(page.find(q("1. oldal")), nullptr);
    EXPECT_NE(page.find(q("Dravenko")), nullptr);
    EXPECT_EQ(page.find(q("Szállító:")), nullptr);
}

// The value printed right of a label on the same line.
QString valueAfter(const Page& page, const QString& label) {
    // A missing label gives a text that names it, so the failed comparison in the caller tells
    // which label was not printed; a label with nothing to its right gives an empty string.
    const Placed* l = page.find(label);
    if (!l) return QStringLiteral("<no label %1>").arg(label);
    const Placed* best = nullptr;
    // Texts count as being on the label's line when their tops differ by less than 1, and of those
    // starting at least 1 further right the nearest wins: with the label at 0 and texts at 50 and
    // 120, the one at 50 is returned. Where several pairs share a line and a value is not placed,
    // the next label would be returned in its stead.
    for (const Placed& p : page.items)
        if (p.kind == Placed::Kind::Text && &p != l && qAbs(p.rect.top() - l->rect.top()) < 1 &&
            p.rect.left() >= l->rect.left() + 1 && (!best || p.rect.left() < best->rect.left()))
            best = &p;
    return best ? best->text : QString();
}

TEST_F(MasterReports, ManufacturerFullListPrintsEveryLineOfTheRecord) {
    dbase::Table& t = dm->tbl_T_Gyarto;
    addRecord(t, {{"GYART", "O'Brien Kft."},
                  {"HWSW", "HW/SW"},
                  {"ORSZ", "Írország"},
                  {"IRSZAM", "1117"},
                  {"TELEP", "Budapest"},
                  {"UTCA", "Irinyi J. u."},
                  {"HAZSZ", "4-20"},
                  {"TEL", "+36 1 555 1234"},
                  {"FAX", "+36 1 555 1235"},
                  {"EMAIL", "info@obrien.hu"},
                  {"WWW", "www.obrien.hu"},
                  {"UINT", "Kovács Éva"},
                  {"EA", "első"},
                  {"EB", "második"},
                  {"EC", "harmadik"}});
    // The memo is written in a separate edit after addRecord, on the record just added, which is
    // still the current one.
    t.edit();
    t.setMemo("MEGJ", "Első sor\r\nMásodik sor");
    t.post();

    const Document& doc = open("QuickReport77");
    ASSERT_EQ(doc.pageCount(), 1);
    const Page& page = doc.pages[0];
    // The rows stand in printing order from top to bottom, as the loop below also compares each
    // label's position with the one before; a new line of the report belongs at its printed place
    // here.
    const std::pair<const char*, const char*> lines[] = {
        {"Gyártó:", "O'Brien Kft."},        {"HW/SW gyártó:", "HW/SW"},   {"Ir. szám:", "1117"},
        {"Település:", "Budapest"},         {"Utca:", "Irinyi J. u."},    {"Ház szám:", "4-20"},
        {"Telefon:", "+36 1 555 1234"},     {"Fax:", "+36 1 555 1235"},   {"E-mail cím:", "info@obrien.hu"},
        {"Internet cím:", "www.obrien.hu"}, {"Ügyintéző:", "Kovács Éva"}, {"Egyéb - A:", "első"},
        {"Egyéb - B:", "második"},          {"Egyéb - C:", "harmadik"}};
    // Starting below zero lets a first line at the very top of the page pass the strict
    // comparison.
    double previousTop = -1;
    for (const auto& [label, value] : lines) {
        EXPECT_EQ(valueAfter(page, q(label)), q(value)) << label;
        const Placed* l = page.find(q(label));
        ASSERT_NE(l, nullptr);
        EXPECT_GT(l->rect.top(), previousTop) << label << " stands below the line before";
        previousTop = l->rect.top();
    }
    // The name line is bold italic underlined; the country is not on the list.
    const Placed* name = page.find(q("O'Brien Kft."));
    ASSERT_NE(name, nullptr);
    // The whole style value is compared, so a missing flag and an extra one both fail.
    EXPECT_EQ(name->style, unsigned(Bold | Italic | Underline));
    // The record does have a country, so its absence comes from the layout and not from an empty
    // field.
    EXPECT_EQ(page.find(q("Írország")), nullptr);
    // The remarks under their label, line by line.
    const Placed* remarks = page.find(q("Megjegyzések /Leírások/:"));
    const Placed* first = page.find(q("Első sor"));
    const Placed* second = page.find(q("Második sor"));
    // All three must be found before their positions are read; the two lines of the memo are
    // expected as separate texts, split at the line break.
    ASSERT_TRUE(remarks && first && second);
    EXPECT_GT(first->rect.top(), remarks->rect.top());
    EXPECT_GT(second->rect.top(), first->rect.top());
}

TEST_F(MasterReports, SupplierListHasTheTaxAndBankLines) {
    addRecord(dm->tbl_T_Szall, {{"SZALL", "Alfa Zrt."},
                                {"ADOSZ", "12345676-2-41"},
                                {"EUADOSZ", "HU12345676"},
                                {"BSZLA", "11773016-11111018-00000000"}});
    // The page is a reference into docs and stays valid until the next open() or clear.
    const Page& page = open("QuickReport112").pages[0];
    EXPECT_EQ(valueAfter(page, q("Szállító:")), q("Alfa Zrt."));
    EXPECT_EQ(valueAfter(page, q("Adószám:")), q("12345676-2-41"));
    EXPECT_EQ(valueAfter(page, q("EU - Adószám:")), q("HU12345676"));
    EXPECT_EQ(valueAfter(page, q("Bankszla szám:")), q("11773016-11111018-00000000"));
    EXPECT_EQ(page.find(q("Megjegyzések /Leírások/:")), nullptr); // the simplified list has no remarks
}

TEST_F(MasterReports, DirectoryListSharesLinesAndDashesTheMakerLine) {
    addRecord(dm->tbl_Cimtar, {{"NEV", "Péter"},
                               {"TIP", "Barát"},
                               {"IRSZ", "6720"},
                               {"TELEP", "Szeged"},
                               {"UTCA", "Kárász u."},
                               {"HAZSZ", "5"},
                               {"TEL", "62/123-456"},
                               {"FAX", "62/123-457"}});
    const Page& page = open("QuickReport190").pages[0];
    const Placed* type = page.find(q("Típus:"));
    const Placed* code = page.find(q("Ir. szám:"));
    const Placed* town = page.find(q("Település:"));
    ASSERT_TRUE(type && code && town);
    // Exact equality of the tops is intended: the three labels stand in one row, from left to
    // right type, postal code, town.
    EXPECT_EQ(code->rect.top(), type->rect.top());
    EXPECT_EQ(town->rect.top(), type->rect.top());
    EXPECT_LT(type->rect.left(), code->rect.left());
    EXPECT_LT(code->rect.left(), town->rect.left());
    // On a shared row these checks rely on valueAfter taking the nearest text, so "Típus:" gives
    // "Barát" and not the label of the postal code that follows.
    EXPECT_EQ(valueAfter(page, q("Típus:")), q("Barát"));
    EXPECT_EQ(valueAfter(page, q("Ir. szám:")), q("6720"));
    EXPECT_EQ(valueAfter(page, q("Település:")), q("Szeged"));
    EXPECT_EQ(valueAfter(page, q("Ház szám:")), q("5"));
    EXPECT_EQ(valueAfter(page, q("Fax:")), q("62/123-457"));
    const Placed* maker = page.find(q("- Dravenko -"));
    ASSERT_NE(maker, nullptr);
    EXPECT_EQ(maker->fontPx, 11);
}

// Every text of a directory entry fits its place in the report font: a long town is not cut, and a
// label does not run into its value (both reports of the directory, the widest values of the fields).
TEST_F(MasterReports, DirectoryTextsFitTheirPlaces) {
    const testsupport::FieldValues entry{{"NEV", "Hódmezővásárhelyi Vízművek Üzemeltető Kft."},
                                         {"TIP", "Közüzemi szolgáltató"},
                                         {"IRSZ", "6800"},
                                         {"TELEP", "Hódmezővásárhely-Kútvölgy"},
                                         {"UTCA", "Szent István király útja"},
                                         {"HAZSZ", "123/B 4/12"},
                                         {"TEL", "(62) - 123-4567"},
                                         {"FAX", "(62) - 123-4568"}};
    // The same entry goes into both tables because the two reports read different ones: the list
    // prints tbl_Cimtar, the single entry prints tbl_Cimtar_tmp.
    addRecord(dm->tbl_Cimtar, entry);
    addRecord(dm->tbl_Cimtar_tmp, entry);
    // The first document is copied into the vector before docs is cleared for the second report.
    std::vector<Document> printed{open("QuickReport190")};
    docs.clear();
    // This report is not in the store registry, so it is shown directly and not through open().
    masterdata::showReport("TQuickReport191");
    ASSERT_EQ(docs.size(), 1u);
    printed.push_back(docs[0]);
    for (const Document& doc : printed) {
        SCOPED_TRACE(doc.name);
        const Page& page = doc.pages[0];
        for (const char* text : {"Hódmezővásárhely-Kútvölgy", "Ház szám:", "123/B 4/12", "Település:",
                                 "Ir. szám:", "Fax:", "(62) - 123-4568", "Szent István király útja"})
            EXPECT_NE(page.find(q(text)), nullptr) << text;
        std::vector<const Placed*> texts;
        for (const Placed* p : page.findAll(QString()))
            if (p->kind == Placed::Kind::Text && !p->text.isEmpty()) texts.push_back(p);
        // Each text is measured in the font it is drawn with, and then compared with every other
        // text of the page.
        for (const Placed* p : texts) {
            const double width = QFontMetricsF(reportFont(p->fontPx, p->style)).horizontalAdvance(p->text);
            // Half a unit is allowed for rounding in the font metrics: a place 100 wide accepts a
            // text of up to 100.5.
            EXPECT_LE(width, p->rect.width() + 0.5) << p->text.toStdString() << " is cut";
            // Nothing else on its line starts inside the text as drawn.
            const double end = p->align == Align::Left ? p->rect.left() + width : p->rect.right();
            for (const Placed* o : texts) {
                // Only a left-aligned neighbour further right on the same row matters. A text
                // starting at 10 and 80 wide ends at 90, so the neighbour has to start at 92 or
                // later to leave a visible gap.
                if (o != p && o->rect.top() == p->rect.top() && o->rect.left() > p->rect.left() &&
                    p->align == Align::Left && o->align == Align::Left) {
                    EXPECT_GE(o->rect.left(), end + 2)
                        << p->text.toStdString() << " runs into " << o->text.toStdString();
                }
            }
        }
    }
}

// A list follows the table as the forms left it: only the records the filter lets through, in
// the current order; and the table is as before afterwards.
TEST_F(MasterReports, ListFollowsTheFilterAndLeavesTheTableAsItWas) {
    dbase::Table& t = dm->tbl_T_Felhaszn;
    // The names are added out of order, so a list in order of entry would not match the expected
    // one; four of the six pass the filter.
    for (const auto& [name, post] : Values{{"Zoltán", "titkár"},
                                           {"Ádám", "informatikus"},
                                           {"Éva", "titkár"},
                                           {"Béla", "informatikus"},
                                           {"Ödön", "titkár"},
                                           {"Csaba", "titkár"}})
        addRecord(t, {{"NEV", name}, {"BEOSZT", post}});
    t.setFilter("BEOSZT = 'titkár'");
    t.setFiltered(true);
    // The cursor is put on Zoltán, away from the first record of the list, so a report that left
    // the table on its first record would be noticed by the record number.
    t.last();
    const std::uint32_t rec = t.recNo();

    const Document& doc = open("QuickReport82");
    ASSERT_EQ(doc.pageCount(), 1);
    QStringList names;
    // The names are picked out by their style, which the label "Felhasználó:" shares and is
    // therefore left out by its text.
    for (const Placed* p : doc.pages[0].findAll(QString()))
        if (p->style == unsigned(Bold | Italic | Underline) && p->text != q("Felhasználó:")) names << p->text;
    // The expected order is that of the Hungarian alphabet, with É next to E and Ö before Z; by
    // character code both accented names would come after Zoltán.
    EXPECT_EQ(names, (QStringList{q("Csaba"), q("Éva"), q("Ödön"), q("Zoltán")}));
    EXPECT_TRUE(t.filtered());
    EXPECT_EQ(t.filter(), "BEOSZT = 'titkár'");
    EXPECT_EQ(t.recNo(), rec);
}

// The single directory entry: one page, the description on as many lines as it has.
TEST_F(MasterReports, DirectoryEntryPrintsTheWholeDescription) {
    dbase::Table& scratch = dm->tbl_Cimtar_tmp;
    addRecord(scratch, {{"NEV", "Kovács Anna"}, {"EMAIL", "anna@pelda.hu"}});
    scratch.edit();
    scratch.setMemo("LEIRAS", "egy\r\nkettő\r\nhárom");
    scratch.post();
    // showReport is called without open(), so earlier previews have to be dropped here for the
    // size check to hold.
    docs.clear();
    masterdata::showReport("TQuickReport191");
    ASSERT_EQ(docs.size(), 1u);
    ASSERT_EQ(docs[0].pageCount(), 1);
    const Page& page = docs[0].pages[0];
    EXPECT_NE(page.find(q("Tárolt címtár adat")), nullptr);
    EXPECT_EQ(valueAfter(page, q("Név:")), q("Kovács Anna"));
    EXPECT_EQ(valueAfter(page, q("E-mail:")), q("anna@pelda.hu"));
    // Each line of the memo has to be a text of its own, none lost when the description is longer
    // than one line.
    for (const char* line : {"Leírás:", "egy", "kettő", "három"})
        EXPECT_NE(page.find(q(line)), nullptr) << line;
    EXPECT_NE(page.find(q("- Dravenko -")), nullptr);
}

} // namespace
