// The reindex, purge and undelete forms driven as a user drives them: their lists and layout, the
// runs over tables with marked records (filtered, linked, empty, held by another program, damaged),
// the question before any table is touched, the progress bar; and the undelete step's all-or-nothing.

#include "housekeeping/form_names.h"
#include "housekeeping/forms.h"
#include "housekeeping/table_care.h"
#include "housekeeping/table_care_forms.h"
#include "housekeeping/table_lists.h"

#include "shell/main_window.h"
#include "store/own_tables.h"
#include "tests/support/data_module_fixture.h"
#include "tests/support/fake_services.h"
#include "tests/support/other_process.h"
#include "ui/table_events.h"

#include <QCheckBox>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>

namespace {

using namespace housekeeping;
using testsupport::child;
using testsupport::fakeServices;
using testsupport::OtherProcessHolds;
using testsupport::q;
namespace fs = std::filesystem;

// Finds the label by its object name, so the tests read counts and captions through the same
// widgets the user sees.
QString text(const QObject& form, const char* label) {
    return child<QLabel>(form, label)->text();
}

// Blank lines survive the split, which the reindex tests need: they expect an empty string between
// the last row and the error total. An empty memo gives one empty string, not an empty list.
QStringList memoLines(const QObject& form) {
    return child<QPlainTextEdit>(form, "Memo1")->toPlainText().split(QLatin1Char('\n'));
}

// Fixture for the form tests: an open data module, a form host and the housekeeping forms
// registered in it. Tests fill tables through the helpers, press the forms' buttons by object
// name, then check the labels, the messages recorded by the fake services and the tables
// themselves.
class TableCare : public testsupport::DataModuleTest {
protected:
    // The order matters: createForms() registers into *host, so the host must have been opened
    // before it.
    void SetUp() override {
        DataModuleTest::SetUp();
        openDataModule();
        openFormHost();
        housekeeping::createForms(*host);
    }
    // Hides whichever of the three forms exist before the base class tears down. A form that was
    // not created comes back null and is skipped. The base call stays last because the loop still
    // uses the host.
    void TearDown() override {
        for (const char* name : {form::Reindex, form::Purge, form::Undelete})
            if (QDialog* f = host->form(QString::fromLatin1(name))) f->hide();
        DataModuleTest::TearDown();
    }

    // The table's file on disk, for the tests that damage it, have another process hold it or read
    // it with an outside tool.
    fs::path path(const dbase::Table& t) const { return dm->database().resolve(t.fileName()); }

    // Appends a record per name into the table's first field; the ones in `marked` are then deleted.
    void fill(dbase::Table& t, int count, std::initializer_list<int> marked = {}, const char* prefix = "N") {
        // Names are written to the first field, whatever the table calls it. fill(t, 10, {2, 5,
        // 9}) appends N1 to N10 and then deletes N2, N5 and N9, leaving 7 live records and 10 raw
        // ones.
        const std::string field = t.schema().fields[0].name;
        for (int i = 1; i <= count; ++i)
            testsupport::addRecord(t, {{field, std::string(prefix).append(std::to_string(i))}});
        // Deletion comes after the appends and goes by key, not by position. remove() acts on the
        // record findKey() has just stood on, so a failed search must stop here or a different
        // record would be marked.
        for (int i : marked) {
            ASSERT_TRUE(t.findKey(std::string(prefix) + std::to_string(i)));
            t.remove();
        }
    }

    // Two invoices of three items each; two items of each are marked; the heads stand on the first.
    void invoicesWithMarkedItems() {
        // The items table is linked to the heads through SZLASZ, so what first() and recordCount()
        // see in it depends on the head that is current.
        dbase::Table& heads = table("tbl_Szla");
        dbase::Table& items = table("tbl_Szla_Tet");
        testsupport::addRecord(heads, {{"SZLASZ", "A-1"}});
        testsupport::addRecord(heads, {{"SZLASZ", "B-2"}});
        for (const char* invoice : {"A-1", "B-2"}) {
            // Standing on the invoice first makes the two remove() calls below hit this invoice's
            // own items and not those of the other one.
            ASSERT_TRUE(heads.findKey(std::string(invoice)));
            for (const char* item : {"egér", "billentyűzet", "monitor"})
                testsupport::addRecord(items, {{"SZLASZ", invoice}, {"MEGNEV", item}});
            // first() is repeated before the second remove() so that it lands on an item still
            // live. Of the three items one stays, giving 2 live and 4 marked over both invoices.
            items.first();
            items.remove();
            items.first();
            items.remove();
        }
        // The loop leaves the heads on B-2, so they are moved back to A-1, which later tests
        // expect to find as the current invoice.
        ASSERT_TRUE(heads.findKey(std::string("A-1")));
        // recordCount() follows the link and sees A-1's single live item, while markedRecords()
        // counts 2 + 2 = 4 across both invoices. The tests of linked tables rest on this
        // difference.
        ASSERT_EQ(items.recordCount(), 1u);
        ASSERT_EQ(markedRecords(items), 4u);
    }

    // Ticks exactly the boxes named, toggling the others with the space bar as the user does.
    void tickOnly(QDialog& f, std::initializer_list<const char*> boxes) {
        // Goes through the whole list of boxes, so those not named are unticked as well; an empty
        // list unticks everything.
        for (const DeletedRecordsRow& r : deletedRecordsRows()) {
            QCheckBox* box = child<QCheckBox>(f, r.checkBox);
            // The names are compared as text, since equal literals in different places need not
            // share an address.
            const bool wanted = std::find_if(boxes.begin(), boxes.end(), [&](const char* b) {
                                    return QLatin1String(b) == QLatin1String(r.checkBox);
                                }) != boxes.end();
            // The space bar toggles, so it is pressed only where the state differs from the wanted
            // one. The assertion after it shows that the key press really reached the box.
            if (box->isChecked() != wanted) QTest::keyClick(box, Qt::Key_Space);
            ASSERT_EQ(box->isChecked(), wanted) << r.checkBox;
        }
    }

    // Every data file's bytes, by name.
    std::map<std::string, std::string> files() const {
        // A map keyed by file name makes two snapshots comparable with ==, whatever order the
        // directory is listed in. A changed byte, a new file or a missing one all make them
        // differ.
        std::map<std::string, std::string> all;
        for (const auto& e : fs::directory_iterator(folder)) {
            if (e.path().filename() == ".kelvaro-index") continue; // the engine's own hidden folder
            std::ifstream in(e.path(), std::ios::binary);
            all[e.path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
        }
        return all;
    }

    // Checked after the runs because packing needs exclusive access: a table left exclusive or
    // closed would shut out other users or break the screens that go on using it.
    static void expectOpenShared(const dbase::Table& t) {
        EXPECT_TRUE(t.active()) << t.fileName();
        EXPECT_FALSE(t.exclusive()) << t.fileName();
    }
};

// --- The lists and the forms' faces

struct ReindexCase {
    const char* table;
    // Compared without regard to case, since the names here mix .dbf and .DBF.
    const char* file;
    // Logged before the row's table is worked on. It ends in three dots, which expectedSuccess()
    // cuts off to build the success line.
    const char* first;
    // Logged in place of the success line when the row fails.
    const char* error;
};

// The order is part of what is tested: entry i is compared with reindexRows()[i], and the memo
// must list the rows in this sequence. Entries 28 to 35, from tbl_Config on, share one wording and
// differ by the number in brackets.
const ReindexCase kReindexCases[] = {
    {"tbl_T_Ctip", "T_Ctip.dbf", "Címtár típus törzs adatainak indexelése...",
     "Hiba történt a címtár típus törzs adatainak indexelése közben !"},
    {"tbl_T_Elemtip", "T_Elemtip.dbf", "Hardver elem típus törzs adatainak indexelése...",
     "Hiba történt a hardver elem típus törzs adatainak indexelése közben !"},
    {"tbl_T_Eszktip", "T_Eszktip.dbf", "Hardver eszköz típus törzs adatainak indexelése...",
     "Hiba történt a hardver eszköz típus törzs adatainak indexelése közben !"},
    {"tbl_T_Felhaszn", "Felhaszn.dbf", "Felhasználó törzs adatainak indexelése...",
     "Hiba történt a felhasználó törzs adatainak indexelése közben !"},
    {"tbl_T_Gyarto", "Gyarto.DBF", "Gyártó törzs adatainak indexelése...",
     "Hiba történt a gyártó törzs adatainak indexelése közben !"},
    {"tbl_T_Szall", "Szall.DBF", "Szállító törzs adatainak indexelése...",
     "Hiba történt a szállító törzs adatainak indexelése közben !"},
    {"tbl_T_Heljtip", "Heljtip.dbf", "Hardver elem jellemző törzs adatainak indexelése...",
     "Hiba történt a hardver elem jellemző törzs adatainak indexelése közben !"},
    {"tbl_T_Heszkjtip", "Heszkjtip.dbf", "Hardver eszköz jellemző törzs adatainak indexelése...",
     "Hiba történt a hardver eszköz jellemző törzs adatainak indexelése közben !"},
    {"tbl_T_Szoftv_kiadas", "Szoftv_kiadas.dbf", "Szoftver kiadás törzs adatainak indexelése...",
     "Hiba történt a szoftver kiadás törzs adatainak indexelése közben !"},
    {"tbl_T_Szoftv_lictip", "Szoftv_lictip.dbf", "Szoftver licenc típus törzs adatainak indexelése...",
     "Hiba történt a szoftver licenc típus törzs adatainak indexelése közben !"},
    {"tbl_T_Szoftv_lkonstr", "Szoftv_lkonstr.dbf",
     "Szoftver licenc konstrukció törzs adatainak indexelése...",
     "Hiba történt a szoftver licenc konstrukció törzs adatainak indexelése közben !"},
    {"tbl_T_Szoftv_megys", "Szoftv_megys.dbf", "Szoftver licenc mértékegység törzs adatainak indexelése...",
     "Hiba történt a szoftver licenc mértékegység törzs adatainak indexelése közben !"},
    {"tbl_T_Szoftv_tip", "Szoftv_tip.dbf", "Szoftver típus törzs adatainak indexelése...",
     "Hiba történt a szoftver típus törzs adatainak indexelése közben !"},
    {"tbl_Cimtar", "Cimtar.DBF", "Címtár adatainak indexelése...",
     "Hiba történt a címtár adatainak indexelése közben !"},
    {"tbl_Irsz", "Irsz.DBF", "Irányítószám adattábla adatainak indexelése...",
     "Hiba történt az irányítószám adattábla adatainak indexelése közben !"},
    {"tbl_Orsz", "Orsz.dbf", "Ország adattábla adatainak indexelése...",
     "Hiba történt az ország adattábla adatainak indexelése közben !"},
    {"tbl_Hardver", "Hardver.dbf", "Hardver adattábla adatainak indexelése...",
     "Hiba történt a hardver adattábla adatainak indexelése közben !"},
    {"tbl_Hardver_elem", "Hardver_elem.dbf", "Hardver elem adattábla adatainak indexelése...",
     "Hiba történt a hardver elem adattábla adatainak indexelése közben !"},
    {"tbl_Hardver_elem_tet", "Hardver_elem_tet.dbf",
     "Hardver elem jellemző adattábla adatainak indexelése...",
     "Hiba történt a hardver elem jellemző adattábla adatainak indexelése közben !"},
    {"tbl_Hardver_fh", "Hardver_Fh.DBF", "Hardver felhasználó adattábla adatainak indexelése...",
     "Hiba történt a hardver felhasználó adattábla adatainak indexelése közben !"},
    {"tbl_Hardver_tet", "Hardver_tet.dbf", "Hardver jellemző adattábla adatainak indexelése...",
     "Hiba történt a hardver jellemző adattábla adatainak indexelése közben !"},
    {"tbl_Szoftver", "Szoftver.dbf", "Szoftver adattábla adatainak indexelése...",
     "Hiba történt a szoftver adattábla adatainak indexelése közben !"},
    {"tbl_Szoftver_elem", "Szoftver_elem.dbf", "Szoftver elem adattábla adatainak indexelése...",
     "Hiba történt a szoftver elem adattábla adatainak indexelése közben !"},
    {"tbl_Szoftver_szg", "Szoftver_szg.dbf", "Szoftver társítás adattábla adatainak indexelése...",
     "Hiba történt a szoftver társítás adattábla adatainak indexelése közben !"},
    {"tbl_Rakt_mozg", "Rakt_mozg.DBF", "Raktári mozgás adattábla adatainak indexelése...",
     "Hiba történt a raktári mozgás adattábla adatainak indexelése közben !"},
    {"tbl_Szla", "Szamla.DBF", "Számla adattábla adatainak indexelése...",
     "Hiba történt a számla adattábla adatainak indexelése közben !"},
    {"tbl_Szla_Tet", "Szamla_Tet.DBF", "Számla tétel adattábla adatainak indexelése...",
     "Hiba történt a számla tétel adattábla adatainak indexelése közben !"},
    {"tbl_Config", "Config.DBF", "Egyéb adattáblák adatainak indexelése (1)...",
     "Hiba történt az egyéb adattáblák adatainak indexelése közben (1) !"},
    {"tbl_M_Naplo", "M_naplo.DBF", "Egyéb adattáblák adatainak indexelése (2)...",
     "Hiba történt az egyéb adattáblák adatainak indexelése közben (2) !"},
    {"tbl_Hardver_elem_tet_tmp", "Hardver_elem_tet_tmp.DBF", "Egyéb adattáblák adatainak indexelése (3)...",
     "Hiba történt az egyéb adattáblák adatainak indexelése közben (3) !"},
    {"tbl_Hardver_fh_tmp", "Hardver_Fh_tmp.DBF", "Egyéb adattáblák adatainak indexelése (4)...",
     "Hiba történt az egyéb adattáblák adatainak indexelése közben (4) !"},
    {"tbl_Hardver_tet_tmp", "Hardver_tet_tmp.DBF", "Egyéb adattáblák adatainak indexelése (5)...",
     "Hiba történt az egyéb adattáblák adatainak indexelése közben (5) !"},
    {"tbl_Szoftver_elem_tmp", "Szoftver_elem_tmp.DBF", "Egyéb adattáblák adatainak indexelése (6)...",
     "Hiba történt az egyéb adattáblák adatainak indexelése közben (6) !"},
    {"tbl_Szoftver_szg_tmp", "Szoftver_szg_tmp.DBF", "Egyéb adattáblák adatainak indexelése (7)...",
     "Hiba történt az egyéb adattáblák adatainak indexelése közben (7) !"},
    {"tbl_Szla_Tet_tmp", "Szamla_Tet_Tmp.dbf", "Egyéb adattáblák adatainak indexelése (8)...",
     "Hiba történt az egyéb adattáblák adatainak indexelése közben (8) !"},
};

// The success line of a row: rows 1 to 27 end "... rendben megtörtént !", the numbered rows carry
// their number after the words.
QString expectedSuccess(int row, const ReindexCase& c) {
    // The row number counts from 1. chopped(3) drops the three dots, so "Címtár adatainak
    // indexelése..." becomes "Címtár adatainak indexelése rendben megtörtént !". Row 28 gets
    // number 1 and row 35 number 8.
    if (row < 28) return q(c.first).chopped(3) + q(" rendben megtörtént !");
    return q("Egyéb adattáblák adatainak indexelése rendben megtörtént (%1) !").arg(row - 27);
}

// Spells out three success lines in full, at the first row and at both ends of the numbered ones,
// so the wording is also checked without the expectedSuccess() helper.
TEST(ReindexList, SuccessLinesOfTheTwoKindsOfRow) {
    // Must hold before going on, as index 34 is read below.
    ASSERT_EQ(reindexRows().size(), 35u);
    EXPECT_EQ(successLine(reindexRows()[0]),
              q("Címtár típus törzs adatainak indexelése rendben megtörtént !"));
    EXPECT_EQ(successLine(reindexRows()[27]),
              q("Egyéb adattáblák adatainak indexelése rendben megtörtént (1) !"));
    EXPECT_EQ(successLine(reindexRows()[34]),
              q("Egyéb adattáblák adatainak indexelése rendben megtörtént (8) !"));
}

struct DeletedCase {
    // Object name of the check box. The digits after "CheckBox" are the box's number, which kLines
    // and kTabOrder use.
    const char* box;
    const char* caption;
    const char* table;
    // Object name of the label that shows how many records of this table were purged or brought
    // back.
    const char* result;
    // Object name of the label standing beside the result, with its text in the next field.
    const char* name;
    const char* nameCaption;
};

// Box n must stand at index n - 1, because the layout check looks entries up that way, and entry i
// must match deletedRecordsRows()[i]. The label numbers follow no such rule: box 8 has its result
// in Label9 and its caption in Label25.
const DeletedCase kDeletedCases[] = {
    {"CheckBox1", "HW eszköz típus", "tbl_T_Eszktip", "Label15", "Label1", "HW eszk. típus:"},
    {"CheckBox2", "HW eszköz jellemző", "tbl_T_Heszkjtip", "Label16", "Label2", "HW eszk. jell.:"},
    {"CheckBox3", "HW elem típus", "tbl_T_Elemtip", "Label17", "Label3", "HW elem típus:"},
    {"CheckBox4", "HW elem jellemző", "tbl_T_Heljtip", "Label8", "Label14", "HW elem jell.:"},
    {"CheckBox5", "SW típus", "tbl_T_Szoftv_tip", "Label18", "Label4", "SW típus:"},
    {"CheckBox6", "SW kiadás", "tbl_T_Szoftv_kiadas", "Label19", "Label5", "SW kiadás:"},
    {"CheckBox7", "Licenc típus", "tbl_T_Szoftv_lictip", "Label20", "Label6", "Licenc típus:"},
    {"CheckBox8", "Licenc konstrukció", "tbl_T_Szoftv_lkonstr", "Label9", "Label25", "Licenc konstr.:"},
    {"CheckBox9", "Licenc mértékegység", "tbl_T_Szoftv_megys", "Label21", "Label7", "Licenc m. egys.:"},
    {"CheckBox10", "Gyártó", "tbl_T_Gyarto", "Label22", "Label31", "Gyártó:"},
    {"CheckBox11", "Szállító", "tbl_T_Szall", "Label23", "Label11", "Szállító:"},
    {"CheckBox12", "Felhasználók", "tbl_T_Felhaszn", "Label10", "Label26", "Felhasználók:"},
    {"CheckBox13", "HW eszközök", "tbl_Hardver", "Label35", "Label12", "HW eszközök:"},
    {"CheckBox14", "HW elemek", "tbl_Hardver_elem", "Label38", "Label27", "HW elemek:"},
    {"CheckBox15", "Szoftver adatok", "tbl_Szoftver", "Label40", "Label29", "Szoftver adatok:"},
    {"CheckBox16", "Számla adatok", "tbl_Szla", "Label43", "Label33", "Számla adatok:"},
    {"CheckBox17", "HW eszk. felhaszn.", "tbl_Hardver_fh", "Label36", "Label13", "HW eszk. felh.:"},
    {"CheckBox18", "HW eszk. jellemzők", "tbl_Hardver_tet", "Label37", "Label24", "HW eszk. jell.:"},
    {"CheckBox19", "HW elem jellemzők", "tbl_Hardver_elem_tet", "Label39", "Label28", "HW elem jell.:"},
    {"CheckBox20", "Társ. HW. eszközök", "tbl_Szoftver_szg", "Label41", "Label30", "T. HW. eszk.:"},
    {"CheckBox21", "Társ. HW. elemek", "tbl_Szoftver_elem", "Label42", "Label32", "T. HW. elemek:"},
    {"CheckBox22", "Számla tételek", "tbl_Szla_Tet", "Label44", "Label34", "Számla tételek:"},
    {"CheckBox23", "Címtár adatok", "tbl_Cimtar", "Label49", "Label45", "Címtár adatok:"},
    {"CheckBox24", "Címtár típusok", "tbl_T_Ctip", "Label50", "Label46", "Címtár típusok:"},
    {"CheckBox25", "Ország adatok", "tbl_Orsz", "Label51", "Label47", "Ország adatok:"},
    {"CheckBox26", "Irányítószám adatok", "tbl_Irsz", "Label52", "Label48", "Ir. szám adatok:"},
    {"CheckBox27", "Javítás / karbantartás", "tbl_Jav_karb", "Label54", "Label53", "Jav. /karb.:"},
    {"CheckBox28", "Jav. / karb. művelet.", "tbl_Jav_karb_muv", "Label56", "Label55", "Jav. /karb. műv.:"},
    {"CheckBox29", "Határidő napló", "tbl_HInaplo", "Label58", "Label57", "Határidő napló:"},
};

// The boxes in the arrangement of the form, by line; the keyboard order of the check boxes.
const std::vector<std::vector<int>> kLines = {{1, 2, 3, 4, 10},     {5, 6, 7, 8, 11},     {9, 12},
                                              {13, 14, 15, 16, 27}, {17, 19, 20, 22, 28}, {18, 0, 21},
                                              {23, 24, 25, 26, 29}};
// The tab key does not simply follow the lines. Boxes 1 to 12 go line by line, the next block goes
// down its columns (13, 17, 18, then 14, 19, then 15, 20, 21 and so on), and the last line goes
// from left to right again.
const std::vector<int> kTabOrder = {1,  2,  3,  4,  10, 5,  6,  7,  8,  11, 9,  12, 13, 17, 18,
                                    14, 19, 15, 20, 21, 16, 22, 27, 28, 23, 24, 25, 26, 29};

// Runs the same checks on both forms, which share the list of tables, the object names and the
// arrangement, then checks apart what differs: titles, sizes, the start button's hint and the
// undelete form's progress bar.
TEST_F(TableCare, BothFormsShowTheTwentyNineTablesInTheirArrangement) {
    for (const char* name : {form::Purge, form::Undelete}) {
        SCOPED_TRACE(name);
        auto& f = showForm<QDialog>(q(name));
        // Has to hold before the loop, which reads deletedRecordsRows() at the same index as the
        // cases.
        ASSERT_EQ(deletedRecordsRows().size(), std::size(kDeletedCases));
        for (std::size_t i = 0; i < std::size(kDeletedCases); ++i) {
            const DeletedCase& c = kDeletedCases[i];
            SCOPED_TRACE(c.box);
            EXPECT_EQ(child<QCheckBox>(f, c.box)->text(), q(c.caption));
            EXPECT_TRUE(child<QCheckBox>(f, c.box)->isChecked());
            EXPECT_EQ(text(f, c.name), q(c.nameCaption));
            EXPECT_EQ(text(f, c.result), q("0"));
            EXPECT_STREQ(deletedRecordsRows()[i].table, c.table);
            ASSERT_NE(dm->table(c.table), nullptr);
        }
        // Check boxes and result cells stand on the lines of the arrangement, the same on both panels.
        auto* boxes = qobject_cast<QGridLayout*>(child<QWidget>(f, "Panel2")->layout());
        auto* results = qobject_cast<QGridLayout*>(child<QWidget>(f, "Panel4")->layout());
        ASSERT_TRUE(boxes && results);
        std::vector<int> boxRows, resultRows;
        for (std::size_t line = 0; line < kLines.size(); ++line)
            for (std::size_t col = 0; col < kLines[line].size(); ++col) {
                const int no = kLines[line][col];
                // A zero marks an empty cell. In the line {18, 0, 21} box 21 must therefore stand
                // in column 2, with nothing looked up for column 1.
                if (no == 0) continue;
                int row, column, rs, cs;
                boxes->getItemPosition(boxes->indexOf(child<QWidget>(f, kDeletedCases[no - 1].box)), &row,
                                       &column, &rs, &cs);
                EXPECT_EQ(column, int(col)) << no;
                boxRows.push_back(row);
                results->getItemPosition(results->indexOf(child<QWidget>(f, kDeletedCases[no - 1].result)),
                                         &row, &column, &rs, &cs);
                // The results panel uses two grid columns for each column of boxes, with the
                // number in the second: box column 0 gives grid column 1, and box column 4 gives
                // 9.
                EXPECT_EQ(column, 2 * int(col) + 1) << no;
                resultRows.push_back(row);
            }
        // Exact grid rows are not fixed, only that they do not go back up from one line to the
        // next, so a layout may put extra rows between blocks. The comparison below then ties each
        // result to the row of its box.
        EXPECT_TRUE(std::is_sorted(boxRows.begin(), boxRows.end()));
        EXPECT_EQ(boxRows, resultRows);
        std::vector<int> order;
        // The focus chain is a ring, so the walk needs the limit of 29 boxes to end. Other widgets
        // on the way are passed over. mid(8) cuts off "CheckBox", turning "CheckBox17" into 17.
        for (QWidget* w = child<QWidget>(f, "BitBtn1")->nextInFocusChain(); w && order.size() < 29;
             w = w->nextInFocusChain())
            if (auto* box = qobject_cast<QCheckBox*>(w)) order.push_back(box->objectName().mid(8).toInt());
        EXPECT_EQ(order, kTabOrder);
        const std::pair<const char*, const char*> buttons[] = {
            {"BitBtn3", "Adatok és értékek alaphelyzetbe állítása !"}, {"BitBtn1", "Befejezés !"}};
        for (const auto& [button, hint] : buttons) {
            // The hints belong in the status line, so the tool tip has to stay empty.
            EXPECT_EQ(child<QPushButton>(f, button)->statusTip(), q(hint));
            EXPECT_TRUE(child<QPushButton>(f, button)->toolTip().isEmpty());
        }
    }
    auto& purge = hostForm<QDialog>(q(form::Purge));
    EXPECT_EQ(purge.windowTitle(), q(" Törlés véglegesítés:"));
    EXPECT_GE(purge.width(), 705); // at least its designed size, larger where its content needs it
    EXPECT_GE(purge.height(), 472);
    EXPECT_EQ(child<QPushButton>(purge, "BitBtn2")->statusTip(), q("Törlés véglegesítés indítása !"));
    auto& undelete = hostForm<QDialog>(q(form::Undelete));
    EXPECT_EQ(undelete.windowTitle(), q(" Törlés visszaállítás:"));
    EXPECT_GE(undelete.width(), 705); // at least its designed size, larger where its content needs it
    EXPECT_GE(undelete.height(), 528);
    EXPECT_EQ(child<QPushButton>(undelete, "BitBtn2")->statusTip(), q("Törlés visszaállítás indítása !"));
    EXPECT_EQ(child<QProgressBar>(undelete, "ProgressBar1")->value(), 0);
}

// Does without the fixture, which would register the forms at once; here the menu must first be
// seen with no forms behind it.
TEST(TableCareMenu, CommandsAndToolButtonsLightUpWithTheirForms) {
    // Declared first so that it is destroyed last: the window goes, then the data module, and only
    // then the folder holding the tables.
    QTemporaryDir tmp;
    const auto folder = testsupport::freshDataFolder(tmp);
    store::TDataModule2 dm(folder);
    shell::TForm1 window;
    window.updateCommands();
    const char* items[] = {"jraindexels1", "rlsvglegests1", "rlsvisszallts1"};
    const char* buttons[] = {"SpeedButton8", "SpeedButton9"};
    for (const char* item : items)
        EXPECT_FALSE(window.menuItem(q(item))->isEnabled()) << item;
    for (const char* b : buttons)
        EXPECT_FALSE(window.toolButton(q(b))->isEnabled()) << b;
    housekeeping::createForms(window.forms());
    // Registering the forms is followed by a fresh updateCommands() before the commands are looked
    // at again; the same items and buttons checked as disabled above must now be enabled.
    window.updateCommands();
    for (const char* item : items)
        EXPECT_TRUE(window.menuItem(q(item))->isEnabled()) << item;
    for (const char* b : buttons)
        EXPECT_TRUE(window.toolButton(q(b))->isEnabled()) << b;
}

// --- Reindex

TEST_F(TableCare, ReindexRunsOverTheThirtyFiveTablesAndLogsEach) {
    // The complete run with nothing in its way: the form's face before the start, the log line by
    // line, which tables were reopened, what became of a filtered table, and the reset.
    auto& f = showForm<QDialog>(q(form::Reindex));
    EXPECT_EQ(f.windowTitle(), q(" Adatállományok újraindexelése:"));
    EXPECT_EQ(f.size(), QSize(505, 248));
    EXPECT_FALSE(child<QLabel>(f, "Label1")->isVisible());
    EXPECT_FALSE(child<QLabel>(f, "Label2")->isVisible());
    EXPECT_EQ(child<QPushButton>(f, "BitBtn2")->statusTip(), q("Újraindexelés indítása !"));
    dbase::Table& gyarto = table("tbl_T_Gyarto");
    fill(gyarto, 5);
    // Hides one of the five records, so a filter lost when the table is reopened would show as 5
    // records instead of 4.
    gyarto.setFilter("GYART<>'N2'");
    gyarto.setFiltered(true);

    // Which tables the run reopened: an open fires the table's scroll event.
    std::map<const dbase::Table*, int> opened;
    // Connected after the table was filled, so that the scroll events of the preparation are not
    // counted as reopenings.
    for (dbase::Table* t : dm->tables())
        QObject::connect(&ui::TableEvents::of(*t), &ui::TableEvents::afterScroll, &f,
                         [&opened, t] { ++opened[t]; });
    testsupport::press(f, "BitBtn2");

    QStringList expected;
    // Two lines are expected for each table, then an empty line and the error total: 35 * 2 + 2 =
    // 72 lines in the memo.
    for (std::size_t i = 0; i < std::size(kReindexCases); ++i) {
        const ReindexCase& c = kReindexCases[i];
        ASSERT_STREQ(reindexRows()[i].table, c.table);
        EXPECT_EQ(QString::fromStdString(std::string(store::catalogueFileName(table(c.table).fileName())))
                      .toLower(),
                  q(c.file).toLower());
        expected << q(c.first) << expectedSuccess(int(i) + 1, c);
    }
    expected << QString() << q("Fellépett hibák száma: 0");
    EXPECT_EQ(memoLines(f), expected);
    // Counts the rows gone through, not the successes: the test with all 35 tables held elsewhere
    // expects 35 here too.
    EXPECT_EQ(text(f, "Label2"), q("35"));
    EXPECT_TRUE(child<QLabel>(f, "Label1")->isVisible());
    ASSERT_EQ(fakeServices().messages.size(), 1u);
    EXPECT_EQ(fakeServices().messages[0].text, q("Adatállományok újraindexelése megtörtént !"));
    EXPECT_EQ(fakeServices().messages[0].caption, q("Eljárás:"));

    // These tables are not in the reindex list and must stay open throughout. Looking up a table
    // that fired no event creates its counter at 0, which is the value wanted.
    for (const char* name : {"tbl_Jav_karb", "tbl_Jav_karb_muv", "tbl_HInaplo", "tbl_Nevnap", "tbl_tmp"})
        EXPECT_EQ(opened[&table(name)], 0) << name << " was closed";
    for (const ReindexCase& c : kReindexCases) {
        // A single event would be explained by a single opening. Two or more are wanted because
        // the table has to be reopened for the work and then again for shared use, the state
        // checked on the next line.
        EXPECT_GE(opened[&table(c.table)], 2) << c.table << " was not opened anew";
        expectOpenShared(table(c.table));
    }
    // The filter stands, and the new tags find what they should.
    EXPECT_TRUE(gyarto.filtered());
    EXPECT_EQ(gyarto.recordCount(), 4u);
    // A search by key goes through the rebuilt index, so it shows more than the record count does.
    EXPECT_TRUE(gyarto.findKey(std::string("N4")));
    EXPECT_EQ(gyarto.asString("GYART"), "N4");

    // "Indul" waits for a reset.
    EXPECT_FALSE(child<QPushButton>(f, "BitBtn2")->isEnabled());
    // The reset button clears the log, hides the counter and puts it back to 0. Without it a
    // second run cannot be started, so the damaged file test presses it between its runs as well.
    testsupport::press(f, "BitBtn3");
    EXPECT_TRUE(child<QPushButton>(f, "BitBtn2")->isEnabled());
    EXPECT_TRUE(child<QPlainTextEdit>(f, "Memo1")->toPlainText().isEmpty());
    EXPECT_FALSE(child<QLabel>(f, "Label2")->isVisible());
    EXPECT_EQ(text(f, "Label2"), q("0"));
}

// Every row fails here, yet the run must reach the end: start line and error line for each table,
// a total of 35 errors and the usual closing message.
TEST_F(TableCare, ReindexOfTablesAnotherProgramHoldsGivesTheirErrorLinesAndGoesOn) {
    std::vector<fs::path> all;
    for (const ReindexCase& c : kReindexCases)
        all.push_back(path(table(c.table)));
    OtherProcessHolds other(all);
    // If the other process did not really hold the files, the rows would succeed and the failure
    // below would point to the wrong cause.
    ASSERT_TRUE(other.holding());
    auto& f = showForm<QDialog>(q(form::Reindex));
    testsupport::press(f, "BitBtn2");
    QStringList expected;
    for (const ReindexCase& c : kReindexCases)
        expected << q(c.first) << q(c.error);
    expected << QString() << q("Fellépett hibák száma: 35");
    EXPECT_EQ(memoLines(f), expected);
    EXPECT_EQ(text(f, "Label2"), q("35"));
    ASSERT_EQ(fakeServices().messageTexts(), QStringList{q("Adatállományok újraindexelése megtörtént !")});
    // The other process still holds the files at this point, so the tables must have come back in
    // shared mode beside it.
    for (const ReindexCase& c : kReindexCases)
        expectOpenShared(table(c.table));
}

// Records past the header's count: the file opens read-only with its damage, its row gets the error
// line and the rows after it run. A file that cannot be opened at all ends the run at the error
// handler, which names it.
TEST_F(TableCare, ReindexOfDamagedFiles) {
    dbase::Table& gyarto = table("tbl_T_Gyarto");
    fill(gyarto, 2);
    const fs::path file = path(gyarto);
    {
        // Opened for both reading and writing, which keeps the content; output mode alone would
        // empty the file before its header could be read.
        std::fstream io(file, std::ios::in | std::ios::out | std::ios::binary);
        char head[12];
        io.read(head, sizeof head);
        // The dBASE header stores its own length in bytes 8 and 9 and the record length in bytes
        // 10 and 11, low byte first. Bytes 0x41 and 0x01, for example, give 0x41 + 0x100 = 321.
        // The casts keep bytes above 127 from turning negative.
        const auto headerLen = std::uint8_t(head[8]) | std::uint8_t(head[9]) << 8;
        const auto recLen = std::uint8_t(head[10]) | std::uint8_t(head[11]) << 8;
        // Goes to the end of the two counted records and writes a blank third one and a new end
        // mark (0x1A) there. The count in the header is left alone, so it still says 2 while the
        // file holds 3. The seek is also what lets the stream change from reading to writing.
        io.seekp(headerLen + 2 * recLen);
        io << std::string(recLen, ' ') << '\x1A';
    }
    auto& f = showForm<QDialog>(q(form::Reindex));
    testsupport::press(f, "BitBtn2");
    const QStringList lines = memoLines(f);
    EXPECT_TRUE(lines.contains(q("Hiba történt a gyártó törzs adatainak indexelése közben !")));
    // The last of the 35 rows still succeeds although the fifth failed, so one damaged file does
    // not end the run.
    EXPECT_TRUE(lines.contains(q("Egyéb adattáblák adatainak indexelése rendben megtörtént (8) !")));
    EXPECT_EQ(lines.back(), q("Fellépett hibák száma: 1"));
    expectOpenShared(gyarto);
    // The header's count still rules: the extra record was neither taken in nor cause for changing
    // the count.
    EXPECT_EQ(gyarto.rawRecordCount(), 2u);

    // Clears the closing message of the first run, so that the count of 1 below speaks of the
    // second run alone.
    fakeServices().reset();
    // The temporary stream is closed at the end of the statement, so the seven bytes are in the
    // file before the next run starts.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << "garbage";
    testsupport::press(f, "BitBtn3");
    testsupport::press(f, "BitBtn2");
    ASSERT_EQ(fakeServices().messages.size(), 1u);
    EXPECT_TRUE(fakeServices().messages[0].text.contains(q("Gyarto.DBF")))
        << fakeServices().messages[0].text.toStdString();
    // The log stops at the start line of the failing row: no error line, no later rows and no
    // total, as the failure left the run itself.
    EXPECT_EQ(memoLines(f).back(), q("Gyártó törzs adatainak indexelése..."));
    // This table comes right after the failing one in the list, so the broken run must have left
    // it open.
    EXPECT_TRUE(table("tbl_T_Szall").active());
}

// --- Purge

TEST_F(TableCare, PurgeAsksWithTheRealNumberAndRemovesTheMarkedRecords) {
    // Ten records with three marked: the question must name 3, the table's label must show 3, and
    // 7 raw records must remain.
    dbase::Table& gyarto = table("tbl_T_Gyarto");
    fill(gyarto, 10, {2, 5, 9});
    auto& f = showForm<QDialog>(q(form::Purge));
    // The answer is set before the button is pressed, because the question is asked and answered
    // inside that call.
    fakeServices().answer({ui::Button::Yes});
    testsupport::press(f, "BitBtn2");
    ASSERT_EQ(fakeServices().messages.size(), 2u);
    const auto& question = fakeServices().messages[0];
    EXPECT_EQ(question.text,
              q("A kijelölt adattáblákban 3 törölt rekord van, ezek végleg törlődnek. Biztosan folytatja ?"));
    EXPECT_EQ(question.caption, q("Törlés véglegesítés:"));
    EXPECT_EQ(question.buttons, ui::Buttons(ui::Button::Yes) | ui::Button::No);
    EXPECT_EQ(fakeServices().messages[1].text, q("Törlés véglegesítés megtörtént !"));
    EXPECT_EQ(fakeServices().messages[1].caption, q("Eljárás:"));
    EXPECT_EQ(text(f, "Label22"), q("3"));
    EXPECT_EQ(text(f, "Label52"), q("0")) << "the postal codes lost nothing";
    EXPECT_EQ(gyarto.rawRecordCount(), 7u);
    expectOpenShared(gyarto);
    // The loop covers both sides: the three purged names are no longer found, and the other seven
    // still are through the index left by the pack.
    for (int i = 1; i <= 10; ++i)
        EXPECT_EQ(gyarto.findKey("N" + std::to_string(i)), i != 2 && i != 5 && i != 9) << i;

    QProcess py;
    // Reads the file with a separate dBASE reader, so that the result does not rest on the
    // engine's own view. It prints live and deleted records, "7 0" here, and needs python3 with
    // the dbfread module.
    py.start(QStringLiteral("/usr/bin/python3"),
             {QStringLiteral("-c"),
              QStringLiteral("import dbfread,sys; t=dbfread.DBF(sys.argv[1], encoding='cp1250'); "
                             "print(len(list(t)), len(list(t.deleted)))"),
              QString::fromStdString(path(gyarto).string())});
    ASSERT_TRUE(py.waitForFinished(60000));
    EXPECT_EQ(py.readAllStandardOutput().trimmed(), QByteArray("7 0"))
        << py.readAllStandardError().toStdString();

    // Nothing is marked now: no question, every label 0, the closing message.
    fakeServices().reset();
    // Pressed again without a reset, unlike in the reindex form. The label must go from 3 back to
    // 0 and not keep the earlier result.
    testsupport::press(f, "BitBtn2");
    EXPECT_EQ(fakeServices().messageTexts(), QStringList{q("Törlés véglegesítés megtörtént !")});
    EXPECT_EQ(text(f, "Label22"), q("0"));
    EXPECT_EQ(gyarto.rawRecordCount(), 7u);
}

// A detail table shows the items of its master's current record again; a filtered table keeps its filter.
TEST_F(TableCare, PurgeOfLinkedAndFilteredTables) {
    invoicesWithMarkedItems();
    dbase::Table& items = table("tbl_Szla_Tet");
    dbase::Table& gyarto = table("tbl_T_Gyarto");
    fill(gyarto, 6, {1, 2});
    gyarto.setFilter("GYART<>'N3'");
    gyarto.setFiltered(true);
    auto& f = showForm<QDialog>(q(form::Purge));
    fakeServices().answer({ui::Button::Yes});
    testsupport::press(f, "BitBtn2");
    // Both invoices' marked items are counted, although the heads stand on A-1 and the link shows
    // just that invoice's items.
    EXPECT_EQ(text(f, "Label44"), q("4"));
    EXPECT_EQ(text(f, "Label22"), q("2"));
    EXPECT_EQ(items.rawRecordCount(), 2u);
    EXPECT_EQ(items.masterSource(), &table("tbl_Szla"));
    // The link works again: of the 2 items left in the file, the one belonging to A-1 is visible.
    EXPECT_EQ(items.recordCount(), 1u);
    EXPECT_EQ(items.asString("SZLASZ"), "A-1");
    EXPECT_EQ(gyarto.filter(), "GYART<>'N3'");
    EXPECT_TRUE(gyarto.filtered());
    // Of six records N1 and N2 were purged and N3 is filtered out, which leaves N4, N5 and N6 with
    // the table standing on N4.
    EXPECT_EQ(gyarto.recordCount(), 3u);
    EXPECT_EQ(gyarto.asString("GYART"), "N4");
}

// Refusing must leave the files byte for byte as they were, for both forms. The number asked about
// adds up over the tables: 3 + 1 = 4.
TEST_F(TableCare, NoToTheQuestionChangesNothing) {
    fill(table("tbl_T_Gyarto"), 10, {2, 5, 9});
    fill(table("tbl_T_Szall"), 4, {1});
    // Taken after the tables are filled and before a form is shown, so opening the form is covered
    // as well.
    const auto before = files();
    for (const char* name : {form::Purge, form::Undelete}) {
        SCOPED_TRACE(name);
        fakeServices().reset();
        auto& f = showForm<QDialog>(q(name));
        fakeServices().answer({ui::Button::No});
        testsupport::press(f, "BitBtn2");
        ASSERT_EQ(fakeServices().messages.size(), 1u);
        EXPECT_TRUE(
            fakeServices().messages[0].text.startsWith(q("A kijelölt adattáblákban 4 törölt rekord van")));
        // No is the default button, so pressing Enter without reading does not start the run.
        EXPECT_EQ(fakeServices().messages[0].defaultButton, ui::Button::No);
        EXPECT_EQ(files(), before);
        EXPECT_EQ(text(f, "Label22"), q("0"));
        f.hide();
    }
}

// A marked record exists, but its table is not ticked, so no question comes up. The two forms then
// differ: purge gives its closing message, undelete reports that there are no records.
TEST_F(TableCare, NoBoxTickedTouchesNothing) {
    fill(table("tbl_T_Gyarto"), 3, {1});
    const auto before = files();
    const std::pair<const char*, const char*> cases[] = {
        {form::Purge, "Törlés véglegesítés megtörtént !"},
        {form::Undelete, "Nincsenek rekordok az adatállományokban !!!"}};
    for (const auto& [name, message] : cases) {
        SCOPED_TRACE(name);
        fakeServices().reset();
        auto& f = showForm<QDialog>(q(name));
        tickOnly(f, {});
        testsupport::press(f, "BitBtn2");
        EXPECT_EQ(fakeServices().messageTexts(), QStringList{q(message)});
        EXPECT_EQ(files(), before);
        f.hide();
    }
}

// A table another program holds: its pack is refused with the engine's name, the run goes on with the
// others, and the table is open and shared afterwards.
TEST_F(TableCare, PurgeOfATableAnotherProgramHoldsGoesOnWithTheOthers) {
    dbase::Table& gyarto = table("tbl_T_Gyarto");
    dbase::Table& szall = table("tbl_T_Szall");
    fill(gyarto, 4, {1});
    // This table comes after the held one in the list, so its result of 2 proves that the run went
    // on past the refusal.
    fill(szall, 4, {1, 2});
    OtherProcessHolds other(path(gyarto));
    ASSERT_TRUE(other.holding());
    auto& f = showForm<QDialog>(q(form::Purge));
    fakeServices().answer({ui::Button::Yes});
    testsupport::press(f, "BitBtn2");
    const QStringList texts = fakeServices().messageTexts();
    // Three messages in order: the question, the engine's error for the held table, and the
    // closing message.
    ASSERT_EQ(texts.size(), 3) << texts.join('\n').toStdString();
    EXPECT_EQ(texts[1], q("Hiba: DBIERR_NEEDEXCLACCESS !!!"));
    EXPECT_EQ(fakeServices().messages[1].caption, q("Törlés véglegesítés:"));
    EXPECT_EQ(texts[2], q("Törlés véglegesítés megtörtént !"));
    EXPECT_EQ(text(f, "Label22"), q("0"));
    EXPECT_EQ(text(f, "Label23"), q("2"));
    expectOpenShared(gyarto);
    // Nothing was packed: all 4 records are still in the file, one of them still marked, so 3 are
    // visible.
    EXPECT_EQ(gyarto.rawRecordCount(), 4u);
    EXPECT_EQ(gyarto.recordCount(), 3u);
}

// --- Undelete

TEST_F(TableCare, UndeleteBringsBackOnlyTheMarkedRecords) {
    // The counterpart of the purge test with the same data: the three marked records come back, so
    // 10 are visible and 10 raw.
    dbase::Table& gyarto = table("tbl_T_Gyarto");
    fill(gyarto, 10, {2, 5, 9});
    auto& f = showForm<QDialog>(q(form::Undelete));
    fakeServices().answer({ui::Button::Yes});
    testsupport::press(f, "BitBtn2");
    ASSERT_EQ(fakeServices().messages.size(), 1u) << "no message closes the run";
    EXPECT_EQ(fakeServices().messages[0].text, q("A kijelölt adattáblákban 3 törölt rekord van, ezek "
                                                 "visszaállításra kerülnek. Biztosan folytatja ?"));
    EXPECT_EQ(fakeServices().messages[0].caption, q("Törlés visszaállítás:"));
    EXPECT_EQ(text(f, "Label22"), q("3"));
    EXPECT_EQ(text(f, "Label52"), q("0")) << "live postal codes are not counted";
    EXPECT_EQ(gyarto.recordCount(), 10u);
    EXPECT_EQ(gyarto.rawRecordCount(), 10u);
    EXPECT_EQ(markedRecords(gyarto), 0u);
    // The table does not stay where the walk ended but returns to its first record.
    EXPECT_EQ(gyarto.asString("GYART"), "N1") << "on the first record";
    EXPECT_EQ(child<QProgressBar>(f, "ProgressBar1")->value(), 100);

    fakeServices().reset();
    // With nothing marked, undelete stays silent: neither a question nor a closing message. The
    // message about missing records does not appear either, as the tables do hold records now.
    testsupport::press(f, "BitBtn2");
    EXPECT_TRUE(fakeServices().messages.empty());
    EXPECT_EQ(text(f, "Label22"), q("0"));
}

// Items of two invoices marked: all come back, not only those of the invoice the head table stands on;
// the link is back afterwards. A filtered table keeps its filter; an empty table keeps its label.
TEST_F(TableCare, UndeleteOfLinkedFilteredAndEmptyTables) {
    dbase::Table& heads = table("tbl_Szla");
    dbase::Table& items = table("tbl_Szla_Tet");
    invoicesWithMarkedItems();

    dbase::Table& gyarto = table("tbl_T_Gyarto");
    fill(gyarto, 6, {1, 2});
    gyarto.setFilter("GYART<>'N3'");
    gyarto.setFiltered(true);

    auto& f = showForm<QDialog>(q(form::Undelete));
    // A value no run here could produce, so a label left alone can be told from one written as 0.
    child<QLabel>(f, "Label23")->setText(q("7")); // as an earlier run left it
    fakeServices().answer({ui::Button::Yes});
    testsupport::press(f, "BitBtn2");
    // The question counts 4 items over both invoices and 2 manufacturers, 6 in all, without regard
    // to link or filter.
    EXPECT_TRUE(fakeServices().messageTexts()[0].contains(q(" 6 törölt rekord")));
    EXPECT_EQ(text(f, "Label44"), q("4"));
    EXPECT_EQ(text(f, "Label22"), q("2"));
    EXPECT_EQ(text(f, "Label23"), q("7")) << "the empty supplier table is not walked";

    EXPECT_EQ(items.rawRecordCount(), 6u);
    EXPECT_EQ(markedRecords(items), 0u);
    // Both halves of the link are checked, the master table and the linking field, because it must
    // be out of the way for the items of B-2 to be reached.
    EXPECT_EQ(items.masterSource(), &heads);
    EXPECT_EQ(items.masterFields(), "SZLASZ");
    EXPECT_EQ(items.recordCount(), 3u) << "the items of the current invoice";
    EXPECT_EQ(items.asString("SZLASZ"), "A-1");
    EXPECT_EQ(gyarto.filter(), "GYART<>'N3'");
    EXPECT_TRUE(gyarto.filtered());
    // All six records are live again and the filter hides N3, so 5 are visible, now starting with
    // N1, which had been marked.
    EXPECT_EQ(gyarto.recordCount(), 5u);
    EXPECT_EQ(gyarto.asString("GYART"), "N1");
}

TEST_F(TableCare, ProgressRunsOnAcrossTheTables) {
    // 30 + 70 makes 100 records, marked ones included, so one visited record is one percent and
    // the expected values are simply 1 to 100.
    fill(table("tbl_T_Eszktip"), 30, {3});
    fill(table("tbl_T_Gyarto"), 70, {8, 9});
    auto& f = showForm<QDialog>(q(form::Undelete));
    // The remaining tables are left out, since their records would enter the total and one record
    // would no longer be one percent.
    tickOnly(f, {"CheckBox1", "CheckBox10"});
    QList<int> values;
    QList<QString> firstLabel;
    auto* bar = child<QProgressBar>(f, "ProgressBar1");
    // Notes the first table's label at every step of the bar, which shows when the label is
    // written relative to the progress.
    QObject::connect(bar, &QProgressBar::valueChanged, &f, [&](int v) {
        values << v;
        firstLabel << text(f, "Label15");
    });
    fakeServices().answer({ui::Button::Yes});
    testsupport::press(f, "BitBtn2");
    QList<int> expected;
    for (int v = 1; v <= 100; ++v)
        expected << v;
    EXPECT_EQ(values, expected) << "each percent once";
    // 30 is reached within the first table; its label is written after it.
    EXPECT_EQ(firstLabel[29], q("0"));
    // Index 30 is the step to 31 percent, made by the first record of the second table; by then
    // the first table's count of 1 must be on the label.
    EXPECT_EQ(firstLabel[30], q("1"));
    EXPECT_EQ(text(f, "Label22"), q("2"));
}

// Another program holds the table's write lock: the undelete is refused once for the table, the table
// is rolled back whole, and the run goes on.
TEST_F(TableCare, ARefusedUndeleteIsShownOnceAndRollsTheTableBack) {
    dbase::Table& gyarto = table("tbl_T_Gyarto");
    dbase::Table& szall = table("tbl_T_Szall");
    fill(gyarto, 5, {1, 2, 3});
    fill(szall, 3, {2});
    // A short lock wait, so that the refused write gives up soon and does not hold up the test.
    dm->database().setLockWait(50);
    // Unlike the purge test, the holder also takes the write lock here, as undelete changes
    // records without needing the table exclusively.
    OtherProcessHolds other(path(gyarto), OtherProcessHolds::Hold::OpenAndWriteLock);
    ASSERT_TRUE(other.holding());
    auto& f = showForm<QDialog>(q(form::Undelete));
    fakeServices().answer({ui::Button::Yes});
    testsupport::press(f, "BitBtn2");
    const QStringList texts = fakeServices().messageTexts();
    // The question and one refusal, though three records were marked: the first failure ends the
    // work on that table. Undelete adds no closing message.
    ASSERT_EQ(texts.size(), 2);
    EXPECT_EQ(texts[1], q("DBIERR_FILELOCKED !!!"));
    EXPECT_EQ(fakeServices().messages[1].caption, q("Törlés visszaállítás:"));
    EXPECT_EQ(text(f, "Label22"), q("0"));
    EXPECT_EQ(text(f, "Label23"), q("1"));
    EXPECT_EQ(markedRecords(gyarto), 3u);
    EXPECT_EQ(markedRecords(szall), 0u);
    // The refused table does not keep the bar from reaching its end.
    EXPECT_EQ(child<QProgressBar>(f, "ProgressBar1")->value(), 100);
}

// A failure in the middle of a table's walk leaves every record of it as it was.
TEST_F(TableCare, AFailureInTheMiddleOfAnUndeleteLeavesTheTableAsItWas) {
    dbase::Table& gyarto = table("tbl_T_Gyarto");
    fill(gyarto, 10, {2, 5, 9});
    // The filter must survive the failure too, and hiding N1 makes the cursor check below tell
    // more.
    gyarto.setFilter("GYART<>'N1'");
    gyarto.setFiltered(true);
    const auto before = files();
    int visited = 0;
    // The callback runs once for each visited record and throws on the sixth of ten. By then the
    // walk has passed at least the marked N2, in file order as in key order, so the throw falls in
    // the middle of the work. The exception must also reach the caller.
    EXPECT_THROW(undeleteTable(gyarto,
                               [&] {
                                   if (++visited == 6) throw std::runtime_error("injected");
                               }),
                 std::runtime_error);
    EXPECT_EQ(files(), before);
    EXPECT_EQ(markedRecords(gyarto), 3u);
    // Ten records less the three still marked and the filtered N1 leave 6.
    EXPECT_EQ(gyarto.recordCount(), 6u);
    EXPECT_TRUE(gyarto.filtered());
    // Keys are ordered as text, so with N1 hidden N10 comes first, before N3. In file order N3
    // would come first, so this also shows the index in use again.
    EXPECT_EQ(gyarto.asString("GYART"), "N10");
    // The same call without the callback now succeeds and returns the number of records brought
    // back, so the failed attempt left nothing behind that would block another.
    EXPECT_EQ(undeleteTable(gyarto), 3u);
    EXPECT_EQ(markedRecords(gyarto), 0u);
}

} // namespace
