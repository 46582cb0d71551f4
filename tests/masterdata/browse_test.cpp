// The record browse forms of manufacturers, suppliers, users and the directory: layout by member,
// navigation, the print of the record on screen (back on the same record whatever the index and
// filter), the directory's print through its scratch copy, and the mail and web links.
#include "masterdata/browse_members.h"
#include "masterdata/links.h"

#include "dbase/table.h"
#include "store/report_registry.h"
#include "tests/support/data_module_fixture.h"
#include "tests/support/fake_services.h"
#include "tests/support/stand_in_opener.h"
#include "ui/desktop_opener.h"
#include "ui/form_host.h"
#include "ui/navigator_bar.h"
#include "ui/report/preview.h"
#include "ui/table_events.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>
#include <QToolTip>

#include <ostream>
#include <string_view>

using masterdata::BrowseForm;
using testsupport::addRecord;
using testsupport::child;
using testsupport::q;
using ui::report::Document;

namespace {

// Opens the data module, creates the browse forms in a host and collects each previewed document
// in docs, so a test can print and then inspect the pages. The forms work on the tables of dm
// directly: moving or filtering a table in a test changes what its form shows.
class BrowseForms : public testsupport::DataModuleTest {
protected:
    void SetUp() override {
        DataModuleTest::SetUp();
        openDataModule();
        masterdata::createBrowseForms(openFormHost());
        ui::report::setPreviewSink([this](const Document& d) { docs.push_back(d); });
    }
    void TearDown() override {
        // The sink captures this fixture, so it has to go before the fixture does. Clearing it
        // here also removes a sink that a test put in its place.
        ui::report::setPreviewSink({});
        DataModuleTest::TearDown();
    }

    BrowseForm& form(const char* instance) { return hostForm<BrowseForm>(q(instance)); }
    // Scans from the first row in the current index and filter order and stops on the first exact
    // match, with case counting. A record hidden by the filter is not found, and the exception
    // then ends the test instead of letting it run on the wrong row.
    static void goTo(dbase::Table& t, const char* field, const char* value) {
        for (t.first(); !t.eof(); t.next())
            if (t.asString(field) == value) return;
        throw std::runtime_error(std::string("no record ") + value);
    }

    // A reference to shared fakes, not a copy: what the forms open or report during a test is
    // recorded there.
    testsupport::FakeServices& fake = testsupport::fakeServices();
    std::vector<Document> docs;
};

// --- Layout ----------------------------------------------------------------------------------------

struct Member {
    const char* instance;
    const char* caption;
    const char* table;
    // Print and filter do not sit on the same button everywhere: Form192 prints with SpeedButton2
    // and filters with SpeedButton1, the other three the other way round. The hints hold a short
    // and a long text divided by a bar.
    const char* printButton;
    const char* printHint;
    const char* filterButton;
    const char* filterHint;
    const char* mailEdit;
    const char* webEdit; // nullptr: the form has none
    int fields;
};

// GoogleTest finds this overload through the namespace of Member and names a failing case by its
// form instead of dumping the struct's bytes.
void PrintTo(const Member& m, std::ostream* os) {
    *os << m.instance;
}

const Member kMembers[] = {
    {"Form76", "Gyártó adatok áttekintése:", "tbl_T_Gyarto", "SpeedButton1",
     "Nyomtatás|Gyártó adatainak nyomtatása !", "SpeedButton2", "Szűrés|Gyártó adatsorok szűrése !",
     "DBEdit9", "DBEdit10", 17},
    {"Form79", "Szállító adatok áttekintése:", "tbl_T_Szall", "SpeedButton1",
     "Nyomtatás|Szállító adatainak nyomtatása !", "SpeedButton2", "Szűrés|Szállító adatsorok szűrése !",
     "DBEdit12", "DBEdit13", 20},
    {"Form81", "Felhasználók adatainak áttekintése:", "tbl_T_Felhaszn", "SpeedButton1",
     "Nyomtatás|Felhasználó adatainak nyomtatása !", "SpeedButton2", "Szűrés|Felhasználó adatsorok szűrése !",
     "DBEdit4", nullptr, 7},
    {"Form192", " Címtár megjelenítés:", "tbl_Cimtar", "SpeedButton2", "Nyomtatás|Adatok nyomtatása !",
     "SpeedButton1", "Szűrés|Címtár szűrése !", "DBEdit9", "DBEdit10", 14},
};

// Runs the fixture once for each row of kMembers, with a fresh data module and fresh forms each
// time.
class BrowseMembers : public BrowseForms, public testing::WithParamInterface<Member> {};

TEST_P(BrowseMembers, LayoutFollowsTheDescriptor) {
    const Member& m = GetParam();
    BrowseForm& f = form(m.instance);
    EXPECT_EQ(f.windowTitle(), q(m.caption));
    // Compares addresses: the form must use the data module's own table, since the tests steer the
    // form by moving that table's cursor.
    EXPECT_EQ(&f.table(), dm->table(m.table));
    EXPECT_EQ(int(f.def().fields.size()), m.fields);
    // The tool tip is the part of the hint before the bar: "Nyomtatás|Gyártó adatainak nyomtatása
    // !" gives "Nyomtatás".
    EXPECT_EQ(child<QToolButton>(f, m.printButton)->toolTip(), q(m.printHint).section(u'|', 0, 0));
    EXPECT_EQ(f.printButton()->objectName(), QLatin1String(m.printButton));
    EXPECT_EQ(f.filterButton()->objectName(), QLatin1String(m.filterButton));
    EXPECT_EQ(child<QLabel>(f, "Label1")->text(), q("Tárolt rekordok száma"));
    using Nav = ui::NavigatorBar;
    const std::pair<Nav::Button, const char*> hints[] = {{Nav::First, "Első rekord|Első rekord !"},
                                                         {Nav::Prior, "Előző rekord|Előző rekord !"},
                                                         {Nav::Next, "Következő rekord|Következő rekord !"},
                                                         {Nav::Last, "Utolsó rekord|Utolsó rekord !"}};
    // The navigator splits its hints the same way: "Első rekord|Első rekord !" puts "Első rekord"
    // in the tool tip and "Első rekord !" in the status tip.
    for (const auto& [button, hint] : hints) {
        EXPECT_EQ(f.navigator()->button(button)->toolTip(), q(hint).section(u'|', 0, 0));
        EXPECT_EQ(f.navigator()->button(button)->statusTip(), q(hint).section(u'|', 1));
    }

    // Every control is read-only, bound, and named by its label.
    for (const masterdata::BrowseField& bf : f.def().fields) {
        QWidget* c = f.control(bf.field);
        // A missing control ends the test here, because the checks that follow would have nothing
        // to look at.
        ASSERT_NE(c, nullptr) << bf.field;
        if (auto* e = qobject_cast<QLineEdit*>(c)) {
            EXPECT_TRUE(e->isReadOnly()) << bf.field;
        }
        if (auto* e = qobject_cast<QPlainTextEdit*>(c)) {
            EXPECT_TRUE(e->isReadOnly()) << bf.field;
        }
        // Label text and buddy must match on the same QLabel; a label with the right text that
        // points at another control does not count.
        bool buddy = false;
        for (QLabel* l : f.findChildren<QLabel*>())
            if (l->buddy() == c && l->text() == bf.label) buddy = true;
        EXPECT_TRUE(buddy) << bf.field;
    }
    auto* mail = child<QLineEdit>(f, m.mailEdit);
    EXPECT_EQ(mail, f.control("EMAIL"));
    EXPECT_EQ(mail->cursor().shape(), Qt::PointingHandCursor);
    if (m.webEdit) {
        EXPECT_EQ(child<QLineEdit>(f, m.webEdit), f.control("WWW"));
    }

    // Showing writes the record count.
    dbase::Table& t = *dm->table(m.table);
    // The tables name their key field differently, and fieldIndex is negative for a field a table
    // lacks. This gives GYART for manufacturers, SZALL for suppliers and NEV for users and the
    // directory.
    const char* key = t.fieldIndex("GYART") >= 0 ? "GYART" : t.fieldIndex("SZALL") >= 0 ? "SZALL" : "NEV";
    addRecord(t, {{key, "Egy"}});
    addRecord(t, {{key, "Kettő"}});
    // Both records are added before the form is shown, since showing is what writes the count.
    host->show(f);
    EXPECT_EQ(f.countLabel()->text(), QStringLiteral("2"));
    f.reject();
}

INSTANTIATE_TEST_SUITE_P(Members, BrowseMembers, testing::ValuesIn(kMembers));

TEST_F(BrowseForms, DirectoryNameHasTheRequiredBackground) {
    BrowseForm& f = form("Form192");
    // The expected colour is taken from the tool tip palette at run time, so the test holds under
    // any desktop theme. TIP serves as the counter-check that the colour is not simply given to
    // all fields.
    const QColor required = QToolTip::palette().color(QPalette::ToolTipBase);
    EXPECT_EQ(f.control("NEV")->palette().color(QPalette::Base), required);
    EXPECT_NE(f.control("TIP")->palette().color(QPalette::Base), required);
    EXPECT_NE(qobject_cast<QPlainTextEdit*>(f.control("LEIRAS")), nullptr);
}

// --- Navigation -----------------------------------------------------------------------------------

TEST_F(BrowseForms, NavigatorMovesTheRecordOnScreen) {
    dbase::Table& t = dm->tbl_T_Gyarto;
    // The names go in unsorted, and the GYART index the table opens with orders them Alfa, Béta,
    // Cézár. The moves below therefore run Alfa, Next to Béta, Last to Cézár and Prior back to
    // Béta.
    for (const char* n : {"Cézár", "Alfa", "Béta"})
        addRecord(t, {{"GYART", n}, {"TELEP", (std::string("Város ") + n).c_str()}});
    t.first();
    BrowseForm& f = form("Form76");
    host->show(f);
    auto* name = qobject_cast<QLineEdit*>(f.control("GYART"));
    auto* town = qobject_cast<QLineEdit*>(f.control("TELEP"));
    EXPECT_EQ(name->text(), q("Alfa"));
    f.navigator()->run(ui::NavigatorBar::Next);
    EXPECT_EQ(name->text(), q("Béta"));
    EXPECT_EQ(town->text(), q("Város Béta"));
    f.navigator()->run(ui::NavigatorBar::Last);
    EXPECT_EQ(name->text(), q("Cézár"));
    f.navigator()->run(ui::NavigatorBar::Prior);
    // Checks the table itself as well as the edit, so the navigator must have moved the shared
    // cursor and not only the text on screen.
    EXPECT_EQ(t.asString("GYART"), "Béta");
    EXPECT_EQ(name->text(), q("Béta"));
    f.reject();
}

// --- Print of the record on screen -----------------------------------------------------------------

struct PrintCase {
    const char* instance;
    const char* table;
    const char* key;
    const char* printTitle;
    // The name under which the full list is opened through store::openReport, as distinct from the
    // browse form in instance.
    const char* listInstance;
    const char* listTitle;
    const char* listSubtitle; // nullptr: none
};

void PrintTo(const PrintCase& c, std::ostream* os) {
    *os << c.instance;
}

class RecordPrint : public BrowseForms, public testing::WithParamInterface<PrintCase> {};

// The record prints alone, under its print title; the table returns to the same record by record
// number in record order (no key index), and the list afterwards has its own titles again.
TEST_P(RecordPrint, PrintsTheRecordAloneAndReturnsToIt) {
    const PrintCase& c = GetParam();
    dbase::Table& t = *dm->table(c.table);
    // O'Brien contains the character that delimits strings in a filter expression, so a key placed
    // in one unescaped would break it.
    for (const char* n : {"Zeta", "O'Brien", "Alfa", "Omega"})
        addRecord(t, {{c.key, n}});
    // Without an index the rows stand as added: Zeta, O'Brien, Alfa, Omega. By key, O'Brien would
    // be followed by Omega, so the step to Alfa at the end of the print check tells the two orders
    // apart.
    t.setIndexName("");
    goTo(t, c.key, "O'Brien");
    const std::uint32_t rec = t.recNo();
    BrowseForm& f = form(c.instance);
    host->show(f);

    f.printButton()->click();

    // These two are ASSERTs because the lines after them index docs[0] and its first page.
    ASSERT_EQ(docs.size(), 1u);
    ASSERT_EQ(docs[0].pageCount(), 1);
    const ui::report::Page& page = docs[0].pages[0];
    EXPECT_NE(page.find(q("O'Brien")), nullptr);
    for (const char* other : {"Zeta", "Alfa", "Omega"})
        EXPECT_EQ(page.find(q(other)), nullptr) << other;
    EXPECT_NE(page.find(q(c.printTitle)), nullptr);
    EXPECT_EQ(page.find(q(c.listTitle)), nullptr);
    EXPECT_TRUE(page.findAll(q("lista/")).empty());

    // Printing narrows the table to one record for a while, so index, filter and position are each
    // checked for having been put back, and the edit for showing that record again.
    EXPECT_EQ(t.recNo(), rec);
    EXPECT_EQ(t.indexName(), "");
    EXPECT_FALSE(t.filtered());
    EXPECT_EQ(t.filter(), "");
    EXPECT_EQ(qobject_cast<QLineEdit*>(f.control(c.key))->text(), q("O'Brien"));
    t.next();
    EXPECT_EQ(t.asString(c.key), "Alfa"); // still record order

    // The whole list from the main menu has the list titles back.
    docs.clear();
    // docs was cleared just before, so docs[0] is now the list. Titles left over from the record
    // print would show up here.
    ASSERT_TRUE(store::openReport(QString::fromLatin1(c.listInstance)));
    ASSERT_EQ(docs.size(), 1u);
    const ui::report::Page& list = docs[0].pages[0];
    EXPECT_NE(list.find(q(c.listTitle)), nullptr);
    EXPECT_EQ(list.find(q(c.printTitle)), nullptr);
    if (c.listSubtitle) {
        EXPECT_NE(list.find(q(c.listSubtitle)), nullptr);
    }
    f.reject();
}

// Form192 is not among the cases, because it prints from tbl_Cimtar_tmp and leaves its own table
// alone; it has separate tests below.
INSTANTIATE_TEST_SUITE_P(
    Members, RecordPrint,
    testing::Values(PrintCase{"Form76", "tbl_T_Gyarto", "GYART", "Tárolt Gyártó Adatai", "QuickReport77",
                              "Gyártó Adatok Listája", "/Teljes lista/"},
                    PrintCase{"Form79", "tbl_T_Szall", "SZALL", "Tárolt Szállító Adatai", "QuickReport80",
                              "Szállító Adatok Listája", "/Teljes lista/"},
                    PrintCase{"Form81", "tbl_T_Felhaszn", "NEV", "Tárolt Felhasználó Adatai", "QuickReport82",
                              "Felhasználó Adatok Listája", nullptr}));

// A filter of the filter builder (case-insensitive) stays in force: the print shows only the exact
// key, and afterwards the same filter, case option, index and record are back.
TEST_F(BrowseForms, PrintUnderAFilterKeepsTheFilterAndTheRecord) {
    dbase::Table& t = dm->tbl_T_Gyarto;
    // O'BRIEN and O'Brien differ only in case. Under the case-insensitive option a filter on the
    // key alone would match both, yet just the one on screen may be printed.
    for (const char* n : {"Delta", "O'BRIEN", "Alfa", "O'Brien", "Béta"})
        addRecord(t, {{"GYART", n}, {"HWSW", "HW"}});
    t.setFilterCaseInsensitive(true);
    // The lower-case literals match HW and Delta only through the case option. Four of the five
    // records pass, and Delta drops out.
    t.setFilter("HWSW = 'hw' and GYART <> 'delta'");
    t.setFiltered(true);
    goTo(t, "GYART", "O'Brien");
    const std::uint32_t rec = t.recNo();
    BrowseForm& f = form("Form76");
    host->show(f);

    f.SpeedButton1Click();

    ASSERT_EQ(docs.size(), 1u);
    ASSERT_EQ(docs[0].pageCount(), 1);
    EXPECT_NE(docs[0].pages[0].find(q("O'Brien")), nullptr);
    EXPECT_EQ(docs[0].pages[0].find(q("O'BRIEN")), nullptr);
    EXPECT_EQ(t.recNo(), rec);
    // The test never sets an index, so GYART is the one the table was opened with, and the print
    // must hand it back.
    EXPECT_EQ(t.indexName(), "GYART");
    EXPECT_TRUE(t.filtered());
    EXPECT_TRUE(t.filterCaseInsensitive());
    EXPECT_EQ(t.filter(), "HWSW = 'hw' and GYART <> 'delta'");
    // recordCount follows the filter: 4 means that Delta is still hidden and that no narrower
    // filter stayed behind.
    EXPECT_EQ(t.recordCount(), 4u);
    f.reject();
}

TEST_F(BrowseForms, PrintWithNoRecordShowsNothing) {
    // The two forms stand for the two ways of printing, Form81 from its own table and Form192
    // through the scratch table. With no record, neither may open a preview, show a message or
    // leave a scratch row.
    for (const char* instance : {"Form81", "Form192"}) {
        BrowseForm& f = form(instance);
        host->show(f);
        f.printRecord();
        f.reject();
    }
    EXPECT_TRUE(docs.empty());
    EXPECT_TRUE(fake.messages.empty());
    EXPECT_EQ(dm->tbl_Cimtar_tmp.recordCount(), 0u);
}

// The directory prints a copy of the entry on screen; the directory table is left alone and the
// scratch table is empty again after every print.
TEST_F(BrowseForms, DirectoryPrintsTheEntryThroughTheScratchCopy) {
    dbase::Table& t = dm->tbl_Cimtar;
    for (const char* n : {"Nagy Péter", "O'Neill Ltd.", "Ács Anna"})
        addRecord(t, {{"NEV", n}, {"TIP", "Ügyfél"}, {"TELEP", "Pécs"}, {"EMAIL", "x@pelda.hu"}});
    goTo(t, "NEV", "O'Neill Ltd.");
    // edit acts on the current record, so the goTo before it decides which entry receives the
    // memo, and post is what stores it.
    t.edit();
    t.setMemo("LEIRAS", "első sor\r\nmásodik sor\r\nharmadik sor");
    t.post();
    t.setFilter("TIP = 'Ügyfél'");
    t.setFiltered(true);
    // The record is looked up again once the filter is on, so the test starts from a known row
    // whatever filtering did to the cursor.
    goTo(t, "NEV", "O'Neill Ltd.");
    const std::uint32_t rec = t.recNo();
    BrowseForm& f = form("Form192");
    host->show(f);

    // The second round would expose anything the first one left behind, such as a scratch row that
    // gets printed again or a filter that was not restored.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        docs.clear();
        f.SpeedButton2Click();
        ASSERT_EQ(docs.size(), 1u);
        ASSERT_EQ(docs[0].pageCount(), 1);
        const ui::report::Page& page = docs[0].pages[0];
        // The memo's three lines are looked for one by one, so each line of the CR LF text must
        // arrive on the page as a text of its own.
        for (const char* text : {"Tárolt címtár adat", "O'Neill Ltd.", "Ügyfél", "Pécs", "x@pelda.hu",
                                 "első sor", "második sor", "harmadik sor"})
            EXPECT_NE(page.find(q(text)), nullptr) << text;
        // Nagy Péter passes the TIP filter too, so its absence shows that just the current entry
        // was copied.
        EXPECT_EQ(page.find(q("Nagy Péter")), nullptr);
        EXPECT_EQ(dm->tbl_Cimtar_tmp.recordCount(), 0u);
        EXPECT_EQ(t.recNo(), rec);
        EXPECT_TRUE(t.filtered());
        EXPECT_EQ(t.filter(), "TIP = 'Ügyfél'");
    }
    f.reject();
}

// A preview that fails still leaves the scratch table empty.
TEST_F(BrowseForms, DirectoryScratchIsEmptiedWhenThePreviewFails) {
    addRecord(dm->tbl_Cimtar, {{"NEV", "Kovács"}});
    dm->tbl_Cimtar.first();
    BrowseForm& f = form("Form192");
    host->show(f);
    ui::report::setPreviewSink([](const Document&) { throw std::runtime_error("no printer"); });
    // printRecord is called directly because Qt does not support exceptions passing through its
    // signal handling. The error has to reach the caller, and the scratch table must be emptied on
    // the way out.
    EXPECT_THROW(f.printRecord(), std::runtime_error);
    EXPECT_EQ(dm->tbl_Cimtar_tmp.recordCount(), 0u);
    // Browse state means that no insert or edit was left pending on the scratch table.
    EXPECT_EQ(dm->tbl_Cimtar_tmp.state(), dbase::State::Browse);
    f.reject();
}

// --- Links -------------------------------------------------------------------------------------------

TEST_F(BrowseForms, ClickOnTheMailAndWebFieldsOpensOnlySafeAddresses) {
    dbase::Table& t = dm->tbl_T_Gyarto;
    addRecord(t, {{"GYART", "Alfa"}, {"EMAIL", " info@alfa.hu "}, {"WWW", "www.alfa.hu"}});
    addRecord(t, {{"GYART", "Béta"}, {"WWW", "javascript:alert(1)"}});
    t.first();
    BrowseForm& f = form("Form76");
    host->show(f);
    auto* mail = child<QLineEdit>(f, "DBEdit9");
    auto* web = child<QLineEdit>(f, "DBEdit10");

    QTest::mouseClick(mail, Qt::LeftButton);
    QTest::mouseClick(web, Qt::LeftButton);
    ASSERT_EQ(fake.openedUrls.size(), 2u);
    EXPECT_EQ(fake.openedUrls[0].toString(), q("mailto:info@alfa.hu"));
    EXPECT_EQ(fake.openedUrls[1].toString(), q("http://www.alfa.hu"));
    EXPECT_TRUE(fake.messages.empty());

    // Béta has no e-mail address and a web entry with a javascript: scheme. Neither click may add
    // to the two URLs already opened; each gives its own message, in the order of the clicks.
    f.navigator()->run(ui::NavigatorBar::Next);
    QTest::mouseClick(mail, Qt::LeftButton);
    QTest::mouseClick(web, Qt::LeftButton);
    EXPECT_EQ(fake.openedUrls.size(), 2u);
    EXPECT_EQ(fake.messageTexts(),
              (QStringList{q("Nincs megadva az e-mail cím !"), q(masterdata::kBadWebAddress)}));
    f.reject();
}

TEST_F(BrowseForms, UserFormHasOnlyTheMailLink) {
    addRecord(dm->tbl_T_Felhaszn, {{"NEV", "Kiss Ádám"}, {"EMAIL", "adam@ceg.hu"}});
    dm->tbl_T_Felhaszn.first();
    BrowseForm& f = form("Form81");
    host->show(f);
    QTest::mouseClick(child<QLineEdit>(f, "DBEdit4"), Qt::LeftButton);
    ASSERT_EQ(fake.openedUrls.size(), 1u);
    EXPECT_EQ(fake.openedUrls[0].toString(), q("mailto:adam@ceg.hu"));
    // control returns null for a field the form does not have, which is how the absent web link
    // shows.
    EXPECT_EQ(f.control("WWW"), nullptr);
    f.reject();
}

// The directory reacts to a double click only; an empty web field shows and opens nothing.
TEST_F(BrowseForms, DirectoryLinksOpenOnDoubleClick) {
    addRecord(dm->tbl_Cimtar, {{"NEV", "Kovács"}, {"EMAIL", "kovacs@pelda.hu"}});
    dm->tbl_Cimtar.first();
    BrowseForm& f = form("Form192");
    host->show(f);
    auto* mail = child<QLineEdit>(f, "DBEdit9");
    auto* web = child<QLineEdit>(f, "DBEdit10");

    QTest::mouseClick(mail, Qt::LeftButton);
    EXPECT_TRUE(fake.openedUrls.empty());

    QTest::mouseDClick(mail, Qt::LeftButton);
    ASSERT_EQ(fake.openedUrls.size(), 1u);
    EXPECT_EQ(fake.openedUrls[0].toString(), q("mailto:kovacs@pelda.hu"));

    // An empty web field stays silent here, unlike the empty e-mail field of Form76, which brings
    // up a message.
    QTest::mouseDClick(web, Qt::LeftButton);
    EXPECT_EQ(fake.openedUrls.size(), 1u);
    EXPECT_TRUE(fake.messages.empty());
    f.reject();
}

// The desktop's opener (a stand-in on PATH) finds no program for an address (xdg-open's exit 3),
// fails (4) or ends well: nothing is said, as the links report no failure; an opener that stays (the
// browser it started is open) holds nothing up, and the form takes the next click meanwhile. The
// directory's empty e-mail field opens a new message, not reported either.
TEST_F(BrowseForms, AnAddressNoProgramOpensIsNotReportedAndTheFormAnswersMeanwhile) {
    addRecord(dm->tbl_T_Gyarto, {{"GYART", "Alfa"}, {"EMAIL", "info@alfa.hu"}, {"WWW", "www.alfa.hu"}});
    dm->tbl_T_Gyarto.first();
    addRecord(dm->tbl_Cimtar, {{"NEV", "Kovács"}});
    dm->tbl_Cimtar.first();
    // Both halves of the test share this opener. The fakes hold only a pointer to it and outlive
    // this function, so the pointer is cleared at the end, before the opener is destroyed.
    ui::DesktopOpener opener;
    struct Case {
        int exitCode;
        const char* form;
        const char* edit;
        const char* opened;
    } const cases[] = {
        {3, "Form76", "DBEdit9", "mailto:info@alfa.hu"},
        {4, "Form76", "DBEdit10", "http://www.alfa.hu"},
        {0, "Form76", "DBEdit9", "mailto:info@alfa.hu"},
        {3, "Form192", "DBEdit9", "mailto:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.form << " " << c.edit << ", exit " << c.exitCode);
        testsupport::StandInOpener stand(c.exitCode);
        fake.reset();
        fake.desktop = &opener;
        BrowseForm& f = form(c.form);
        host->show(f);
        auto* edit = child<QLineEdit>(f, c.edit);
        if (std::string_view(c.form) == "Form192") {
            QTest::mouseDClick(edit, Qt::LeftButton); // the directory answers a double click
        } else {
            QTest::mouseClick(edit, Qt::LeftButton);
        }
        // The opener runs as a separate process, so its exit code arrives after the click has
        // returned. Looking for messages before it has settled would prove nothing.
        ASSERT_TRUE(testsupport::settle(opener));
        EXPECT_TRUE(fake.messages.empty()) << fake.messageTexts().join(u'|').toStdString();
        EXPECT_EQ(stand.arguments(), QStringList{q(c.opened)});
        f.reject();
    }

    testsupport::StandInOpener stays(testsupport::StandInOpener::Stays);
    fake.reset();
    fake.desktop = &opener;
    BrowseForm& f = form("Form76");
    host->show(f);
    QTest::mouseClick(child<QLineEdit>(f, "DBEdit10"), Qt::LeftButton);
    ASSERT_NE(stays.started(), 0);
    QTest::mouseClick(child<QLineEdit>(f, "DBEdit9"), Qt::LeftButton);
    ASSERT_NE(stays.started(), 0);
    // Gives pending events a chance to run first, so the count of 2 means that both processes are
    // really still open.
    QCoreApplication::processEvents();
    EXPECT_EQ(opener.running(), 2) << "the second click was answered while the browser's opener ran";
    stays.letGo();
    ASSERT_TRUE(testsupport::settle(opener));
    EXPECT_TRUE(fake.messages.empty()) << fake.messageTexts().join(u'|').toStdString();
    EXPECT_EQ(stays.arguments(), (QStringList{q("http://www.alfa.hu"), q("mailto:info@alfa.hu")}));
    fake.desktop = nullptr;
    f.reject();
}

// --- Filter builder --------------------------------------------------------------------------------

TEST_F(BrowseForms, FilterButtonShowsTheRegistersFilterBuilder) {
    // A plain QDialog registered as Form193 takes the filter builder's place, since the button
    // finds its target by that name in the host. It must exist before the click.
    auto& filter = host->create<QDialog>(QStringLiteral("Form193"));
    addRecord(dm->tbl_Cimtar, {{"NEV", "Kovács"}});
    BrowseForm& f = form("Form192");
    host->show(f);
    f.filterButton()->click();
    // The check runs straight after click returns, so the builder is shown without holding up the
    // caller.
    EXPECT_TRUE(filter.isVisible());
    filter.reject();
    f.reject();
}

} // namespace
