// The master data's search dialogs over a real data module: what each member searches, accented
// names, the postal-code and country dialogs switching their index and putting the old one back,
// the record form opened from the grid, and a filter of the filter builder in force in the search.
#include "masterdata/filter_builder.h"
#include "masterdata/filter_builder_members.h"
#include "masterdata/search_dialog_members.h"

#include "tests/support/data_module_fixture.h"
#include "tests/support/fake_services.h"
#include "tests/support/filter_rows.h"
#include "tests/support/typing.h"
#include "ui/db_grid.h"
#include "ui/form_host.h"
#include "ui/navigator_bar.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

using masterdata::SearchDialog;
using masterdata::SearchDialogDef;
using testsupport::child;
using testsupport::q;

// The tests work the search dialogs through their child widgets and read the result from the
// shared tables, since a search shows itself as a move of the table's current record. SetUp fills
// the tables, then creates the form host and the dialogs; form() fetches a dialog by name, and
// host->show starts a search afresh. Index, filter and current record belong to the table and not
// to the dialog, so the tests also check what is left behind after reject().
class MasterSearch : public testsupport::DataModuleTest {
protected:
    void SetUp() override {
        DataModuleTest::SetUp();
        openDataModule();
        add(dm->tbl_T_Felhaszn, "NEV",
            {"Nagy Éva", "Kovács Béla", "Ördög Ottó", "Kóbor Péter", "Oláh Gábor", "Kozma Ödön",
             "Kiss Anna"});
        add(dm->tbl_T_Gyarto, "GYART", {"Canon", "HP", "Sony"});
        // The first and last manufacturers in order, Canon and Sony, get the country, while HP
        // stays without one. The filter test depends on this: its condition leaves two of the
        // three.
        dm->tbl_T_Gyarto.first();
        dm->tbl_T_Gyarto.edit();
        dm->tbl_T_Gyarto.setString("ORSZ", "Japán");
        dm->tbl_T_Gyarto.post();
        dm->tbl_T_Gyarto.last();
        dm->tbl_T_Gyarto.edit();
        dm->tbl_T_Gyarto.setString("ORSZ", "Japán");
        dm->tbl_T_Gyarto.post();
        add(dm->tbl_Cimtar, "NEV", {"Őri Ügyvédi Iroda", "Alfa Bt.", "Öveges Kft."});
        openFormHost();
        // Plain dialogs stand under the names of the forms the searches open, so a test can see
        // that the right one is showing without needing its contents.
        for (const char* name : {"Form76", "Form79", "Form81", "Form192"})
            host->add(q(name), std::make_unique<QDialog>());
        masterdata::createSearchSortForms(*host);
    }
    // Leaves the table on the first record in index order, which need not be the first one added.
    static void add(dbase::Table& t, const char* field, std::initializer_list<const char*> values) {
        for (const char* v : values)
            testsupport::addRecord(t, {{field, v}});
        t.first();
    }
    SearchDialog& form(const char* name) { return hostForm<SearchDialog>(q(name)); }
    // The most characters the search box searches for, found by typing: one more is refused with a
    // message. The box gets its text back afterwards.
    int widthOf(SearchDialog& f) {
        // The box gets 1, 2, 3 and so on nines until a message appears: with a limit of 25, the
        // text of 26 is refused and 25 is returned. With no refusal up to 60 the result is 60, so
        // a limit above that could not be measured.
        auto* box = child<QLineEdit>(f, "Edit1");
        const QString before = box->text();
        int width = 0;
        // Messages left from earlier steps would stop the loop before its first round and give a
        // width of 0.
        fake.reset();
        for (int n = 1; n <= 60 && fake.messages.empty(); ++n) {
            box->setText(QString(n, u'9'));
            if (fake.messages.empty()) width = n;
        }
        // The refusal was provoked on purpose and must not be counted by the caller's own message
        // checks; this also drops all other messages collected so far.
        fake.reset();
        box->setText(before);
        return width;
    }

    testsupport::FakeServices& fake = testsupport::fakeServices();
};

TEST_F(MasterSearch, Members) {
    // What the user meets in each dialog: the index is the one the dialog starts with, and the
    // width is the number of characters it accepts in that first search.
    struct Expected {
        const char* form;
        const char* caption;
        const char* table;
        const char* index;
        int width;
        const char* label;
        const char* opens;
        const char* error;
    };
    const Expected members[] = {
        {"Form68", "Gyártó adatok keresése:", "tbl_T_Gyarto", "GYART", 25, "Keresendő gyártó:", "Form76",
         "Gyártó keresés:"},
        {"Form69", "Szállító adatok keresése:", "tbl_T_Szall", "SZALL", 25, "Keresendő szállító:", "Form79",
         "Szállító keresés:"},
        {"Form70", "Felhasználó adatok keresése:", "tbl_T_Felhaszn", "NEV", 25,
         "Keresendő felhasználó:", "Form81", "Felhasználó keresés:"},
        {"Form195", " Címtár adat keresés:", "tbl_Cimtar", "NEV", 40, "Keresendő név:", "Form192",
         "Címtár keresés:"},
        {"Form196", "Település adatok keresése:", "tbl_Irsz", "TELEP", 38, "Keresendő település", "",
         "Település keresés:"},
        {"Form197", "Ország adatok keresése:", "tbl_Orsz", "MEGNEV", 31, "Keresendő ország", "",
         "Ország keresés:"},
    };
    // A new search dialog needs a row here, or the test stops at this line.
    ASSERT_EQ(masterdata::searchDialogMembers().size(), std::size(members));
    for (const Expected& e : members) {
        SCOPED_TRACE(e.form);
        SearchDialog& f = form(e.form);
        const SearchDialogDef& m = f.member();
        EXPECT_EQ(f.windowTitle(), q(e.caption));
        EXPECT_EQ(&f.table(), dm->table(e.table));
        EXPECT_EQ(m.choices.front().index, e.index);
        EXPECT_EQ(widthOf(f), e.width);
        // The label is looked up without the failing helper, so a dialog that lacks it shows up as
        // a text mismatch instead of a null access.
        const auto* label3 = f.findChild<QLabel*>("Label3");
        EXPECT_EQ(label3 ? label3->text() : QString(), q(e.label));
        EXPECT_EQ(m.viewForm, q(e.opens));
        EXPECT_EQ(m.errorCaption, q(e.error));
        // Every index and grid column names what the table has; the key column comes first.
        for (const auto& c : m.choices) {
            // Index names are plain strings in the member table, so a mistyped one would only show
            // when the dialog is used; here every one is looked for among the table's own
            // definitions.
            bool known = false;
            for (const auto& def : f.table().indexDefs())
                known = known || def.name == c.index;
            EXPECT_TRUE(known) << c.index;
        }
        for (const auto& col : m.columns)
            EXPECT_GE(f.table().fieldIndex(col.field), 0) << col.field;
        // Dialogs that can switch between two indexes are left out, as one fixed first column
        // cannot match both keys.
        if (m.choices.size() == 1) {
            EXPECT_EQ(m.columns.front().field, m.choices.front().index);
        }
    }
    EXPECT_EQ(child<ui::DbGrid>(form("Form68"), "DBGrid1")->toolTip(),
              q("Dupla klikk: Gyártó adatok megtekintése"));
    EXPECT_EQ(child<ui::DbGrid>(form("Form68"), "DBGrid1")->statusTip(),
              q("Dupla klikk: Gyártó adatok megtekintése !"));
    EXPECT_EQ(child<QPushButton>(form("Form195"), "BitBtn2")->text(), q("Megtekint"));
    EXPECT_EQ(form("Form70").findChild<QPushButton*>("BitBtn2"), nullptr);
    EXPECT_EQ(form("Form195").findChild<ui::NavigatorBar*>("DBNavigator1"), nullptr);
    ASSERT_NE(form("Form70").findChild<ui::NavigatorBar*>("DBNavigator1"), nullptr);
    auto* navigator = child<ui::NavigatorBar>(form("Form70"), "DBNavigator1");
    // The form has not been shown, so isVisible() would be false for every button. isVisibleTo
    // asks whether the button would appear if the navigator did, which tells a hidden button from
    // one merely not shown yet.
    EXPECT_FALSE(navigator->button(ui::NavigatorBar::Insert)->isVisibleTo(navigator));
    EXPECT_TRUE(navigator->button(ui::NavigatorBar::Last)->isVisibleTo(navigator));
}

// A name as long as its key is typed key by key and found without a word: a supplier of 21
// characters, a manufacturer of 25 (the width of both keys). One character more is refused once.
TEST_F(MasterSearch, NamesAsLongAsTheKeyAreSearchedAndOneMoreIsRefusedOnce) {
    const struct {
        const char* form;
        dbase::Table* table;
        const char* field;
        const char* name;
    } cases[] = {
        {"Form69", &dm->tbl_T_Szall, "SZALL", "Alfa Számítástechnika"},
        {"Form68", &dm->tbl_T_Gyarto, "GYART", "Európai Irodagépgyártó Rt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form);
        // A shorter name is added before the wanted one in order, and add() leaves the table on
        // it, so the search really has to move to find the long name.
        add(*c.table, c.field, {"Alfa Bt.", c.name, "Zeta Kft."});
        SearchDialog& f = form(c.form);
        host->show(f);
        auto* box = child<QLineEdit>(f, "Edit1");
        fake.reset();
        testsupport::typeText(box, q(c.name));
        EXPECT_TRUE(fake.messages.empty()) << fake.messageTexts().join(u'/').toStdString();
        EXPECT_EQ(c.table->asString(c.field), c.name);
        // The typing goes on after the text already there. The supplier's 21 characters have room
        // for four more, so the fifth is the first one over 25; the manufacturer's 25 are exceeded
        // at once. In both cases further keys are refused too, yet only one message may appear.
        testsupport::typeText(box, q(" és fia"));
        EXPECT_EQ(fake.messageTexts(), QStringList{q("A keresési feltétel legfeljebb 25 karakter lehet !!!")})
            << "one message for the edit";
        // The dialog is closed before the next case shows another one.
        f.reject();
    }
}

TEST_F(MasterSearch, UserSearchWithAccentsAndTheBrowseFormOnTheFoundUser) {
    SearchDialog& f = form("Form70");
    dbase::Table& t = dm->tbl_T_Felhaszn;
    // The table is moved to its end and the box filled before showing, so the checks below prove
    // that showing clears the text and goes back to the first record.
    t.last();
    child<QLineEdit>(f, "Edit1")->setText(q("Nagy"));
    host->show(f);
    EXPECT_TRUE(child<QLineEdit>(f, "Edit1")->text().isEmpty());
    EXPECT_EQ(t.asString("NEV"), "Kiss Anna") << "shown: the first record";
    EXPECT_EQ(child<QLabel>(f, "Label2")->text(), q("7"));

    testsupport::typeText(child<QLineEdit>(f, "Edit1"), q("Kov"));
    EXPECT_EQ(t.asString("NEV"), "Kovács Béla");
    // One more letter is typed into the box that already holds "Kov", so this also covers an
    // accented key arriving in the middle of a search.
    testsupport::typeText(child<QLineEdit>(f, "Edit1"), q("á"));
    EXPECT_EQ(child<QLineEdit>(f, "Edit1")->text(), q("Ková"));
    EXPECT_EQ(t.asString("NEV"), "Kovács Béla");
    // Ö counts as a letter of its own here: a search that dropped the accent would stop at Oláh
    // Gábor, who comes earlier in the order.
    child<QLineEdit>(f, "Edit1")->setText(q("Ö"));
    EXPECT_EQ(t.asString("NEV"), "Ördög Ottó");
    child<QLineEdit>(f, "Edit1")->setText(q("Kó"));
    EXPECT_EQ(t.asString("NEV"), "Kóbor Péter");

    // Opening the browse form must not move the table, since that form is to show the user just
    // found.
    f.DBGrid1DblClick();
    EXPECT_TRUE(host->isShowing(QStringLiteral("Form81")));
    EXPECT_EQ(t.asString("NEV"), "Kóbor Péter");
    host->form(QStringLiteral("Form81"))->reject();
    f.reject();
    EXPECT_EQ(t.indexName(), "NEV");
    EXPECT_EQ(t.asString("NEV"), "Kóbor Péter") << "the found user stays current";
}

TEST_F(MasterSearch, DirectorySearchOpensTheDirectoryView) {
    SearchDialog& f = form("Form195");
    host->show(f);
    // This dialog shows no record count, unlike the user and manufacturer searches.
    EXPECT_EQ(f.findChild<QLabel*>("Label2"), nullptr);
    child<QLineEdit>(f, "Edit1")->setText(q("Ő"));
    EXPECT_EQ(dm->tbl_Cimtar.asString("NEV"), "Őri Ügyvédi Iroda");
    child<QLineEdit>(f, "Edit1")->setText(q("Öv"));
    EXPECT_EQ(dm->tbl_Cimtar.asString("NEV"), "Öveges Kft.");
    // The same kind of view that a double click opens is reached by the button here.
    child<QPushButton>(f, "BitBtn2")->click();
    EXPECT_TRUE(host->isShowing(QStringLiteral("Form192")));
    host->form(QStringLiteral("Form192"))->reject();
    f.reject();
}

TEST_F(MasterSearch, PostalCodesBySettlementOrCodeAndTheIndexPutBack) {
    SearchDialog& f = form("Form196");
    dbase::Table& t = dm->tbl_Irsz;
    // An index other than the dialog's own start index is set first; otherwise putting it back at
    // the end could not be told from leaving it alone.
    t.setIndexName("IRSZ"); // as another form might have left it while showing
    host->show(f);
    // findChildren returns the buttons in the order they were added to the form, so the settlement
    // choice comes first although its name has the higher number.
    const QList<QRadioButton*> radios = f.findChildren<QRadioButton*>();
    ASSERT_EQ(radios.size(), 2);
    EXPECT_EQ(radios[0]->objectName(), QStringLiteral("RadioButton2"));
    EXPECT_EQ(child<QRadioButton>(f, "RadioButton2")->text(), q("Település"));
    EXPECT_TRUE(child<QRadioButton>(f, "RadioButton2")->isChecked());
    EXPECT_EQ(t.indexName(), "TELEP");
    // The postal codes are not filled by this fixture, so the count is compared with the table's
    // own and not with a fixed number.
    EXPECT_EQ(child<QLabel>(f, "Label2")->text(), QString::number(t.recordCount()));

    struct Case {
        const char* typed;
        const char* settlement;
    };
    // Settlements beginning with accented letters must be found under their own letter, and
    // "magyarnán" shows that a part of the name in lower case is enough.
    for (const Case& c : {Case{"Győr", "Győr"},
                          {"Őr", "Őr"},
                          {"Ózd", "Ózd"},
                          {"Öttevény", "Öttevény"},
                          {"magyarnán", "Magyarnándor"}}) {
        child<QLineEdit>(f, "Edit1")->setText(q(c.typed));
        EXPECT_EQ(t.asString("TELEP"), c.settlement) << c.typed;
    }

    // A text is left in the box on purpose, so the check after the click proves that changing the
    // search empties it.
    child<QLineEdit>(f, "Edit1")->setText(q("Győr"));
    // Switching to the code changes four things together: the text is cleared, the width falls
    // from 38 to 4, the label changes and the table takes the other index.
    QTest::mouseClick(child<QRadioButton>(f, "RadioButton1"), Qt::LeftButton);
    EXPECT_TRUE(child<QLineEdit>(f, "Edit1")->text().isEmpty());
    EXPECT_EQ(widthOf(f), 4);
    EXPECT_EQ(child<QLabel>(f, "Label3")->text(), q("Keresendő irányítószám"));
    EXPECT_EQ(t.indexName(), "IRSZ");
    child<QLineEdit>(f, "Edit1")->setText(q("4336"));
    EXPECT_EQ(t.asString("TELEP"), "Őr");
    // An incomplete code goes to the first one that begins with it, here 9000.
    child<QLineEdit>(f, "Edit1")->setText(q("90"));
    EXPECT_EQ(t.asString("IRSZ"), "9000");

    // Back to the settlement before closing, so the index in use, TELEP, differs from the
    // remembered IRSZ when reject() has to restore it.
    child<QRadioButton>(f, "RadioButton2")->click();
    EXPECT_EQ(t.indexName(), "TELEP");
    f.reject();
    EXPECT_EQ(t.indexName(), "IRSZ") << "the index in force at show";

    t.setIndexName("TELEP");
    host->show(f);
    EXPECT_TRUE(child<QRadioButton>(f, "RadioButton2")->isChecked()) << "shown again: by settlement";
    // The second showing must bring the width of the settlement search as well as its radio
    // button.
    EXPECT_EQ(widthOf(f), 38);
    child<QLineEdit>(f, "Edit1")->setText(q("Győr"));
    f.reject();
    EXPECT_EQ(t.indexName(), "TELEP");
    // Restoring the index must not lose the found record: Győr is still current after the dialog
    // is closed.
    EXPECT_EQ(t.asString("TELEP"), "Győr");
}

TEST_F(MasterSearch, CountriesByNameOrCode) {
    SearchDialog& f = form("Form197");
    dbase::Table& t = dm->tbl_Orsz;
    host->show(f);
    child<QLineEdit>(f, "Edit1")->setText(q("Magy"));
    EXPECT_EQ(t.asString("MEGNEV"), "Magyarország");
    child<QLineEdit>(f, "Edit1")->setText(q("Omá"));
    EXPECT_EQ(t.asString("MEGNEV"), "Omán");
    // Choice 1 is the second one, the search by country code; it is called directly instead of
    // through its radio button.
    f.chooseSearch(1);
    EXPECT_EQ(child<QLabel>(f, "Label3")->text(), q("Keresendő ország kód"));
    EXPECT_EQ(widthOf(f), 3);
    child<QLineEdit>(f, "Edit1")->setText(q("HUN"));
    EXPECT_EQ(t.asString("MEGNEV"), "Magyarország");
    f.reject();
    // The code index was in use when the dialog closed, so MEGNEV here is the index put back and
    // not the last one chosen.
    EXPECT_EQ(t.indexName(), "MEGNEV");
}

// A filter set in the filter builder stays in force in the search, and the builder rewrites the
// count of the search dialog that is showing.
TEST_F(MasterSearch, FilterOfTheFilterBuilderAppliesToTheSearch) {
    masterdata::createFilterForms(*host);
    auto* filter = host->form<masterdata::FilterBuilderForm>(QStringLiteral("Form78"));
    ASSERT_NE(filter, nullptr);
    SearchDialog& search = form("Form68");
    host->show(search);
    EXPECT_EQ(child<QLabel>(search, "Label2")->text(), q("3"));

    // The builder is shown while the search dialog is still open, which is the case in which it
    // has to rewrite that dialog's count.
    host->show(*filter);
    // The condition asks for the country Japán, which SetUp gave to Canon and Sony.
    const auto row = testsupport::filterRow(filter, 0);
    row.field->setEditText(q("Ország"));
    row.op->setEditText(q("="));
    row.value->setText(q("Japán"));
    filter->RebuildFilterMemo();
    child<QRadioButton>(filter, "RadioButton1")->setChecked(true);
    child<QPushButton>(filter, "BitBtn2")->click();
    child<QPushButton>(filter, "BitBtn1")->click();
    EXPECT_EQ(child<QLabel>(search, "Label2")->text(), q("2"));

    // With HP hidden no record begins with H, and the search stops at the next one in order, Sony.
    child<QLineEdit>(search, "Edit1")->setText(q("H"));
    EXPECT_EQ(dm->tbl_T_Gyarto.asString("GYART"), "Sony") << "HP is filtered out";
    search.reject();
    // Closing the search must leave the filter on the table, and showing the dialog again must
    // count only the records it lets through.
    EXPECT_TRUE(dm->tbl_T_Gyarto.filtered());

    host->show(search);
    EXPECT_EQ(child<QLabel>(search, "Label2")->text(), q("2"));
    search.reject();
}

} // namespace
