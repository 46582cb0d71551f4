// The invoice delete form and the invoice searches: the delete asks first and takes the head with
// its items or nothing; the searches that pick an invoice refuse on an empty table; every search puts
// the order chosen in the sort-order dialog back when it closes.
#include "invoices/record_delete_members.h"
#include "masterdata/search_dialog.h"
#include "masterdata/sort_dialog.h"

#include "tests/invoices/invoice_fixture.h"

#include <QLineEdit>
#include <QRadioButton>

namespace {

using invoicetest::Row;
using testsupport::addRecord;
using testsupport::child;
using testsupport::fakeServices;
using testsupport::press;
using testsupport::q;
using Strings = std::vector<std::string>;

// Both helpers go round the forms: store() writes straight into the shared tables, and state()
// reads through the separate cursor of rows(), so a check does not move the record the forms stand
// on.
class InvoiceDeleteSearch : public invoicetest::InvoiceFormsTest {
protected:
    // The items are tied to their head by SZLASZ alone and numbered from 1. With items at 0 the
    // invoice is a head without items.
    void store(const char* number, const char* order, int items) {
        addRecord(table("tbl_Szla"), {{"SZLASZ", number}, {"SZALL", "Alfa Kft."}, {"RENDSZAM", order}});
        for (int n = 1; n <= items; ++n)
            addRecord(table("tbl_Szla_Tet"),
                      {{"SZLASZ", number}, {"TETSZ", std::to_string(n)}, {"MEGNEV", "x"}});
    }
    std::vector<Strings> state(const char* component) {
        std::vector<Strings> out;
        // rows() shows deleted records too, so a soft-deleted row stays in the list as "deleted",
        // while a row physically gone would make the list shorter.
        for (const Row& r : rows(component, {"SZLASZ"}))
            out.push_back({r.values[0], r.deleted ? "deleted" : "live"});
        return out;
    }
};

TEST_F(InvoiceDeleteSearch, DeleteAsksAndTakesTheHeadWithItsItems) {
    store("A-1", "R-2", 1);
    // The invoice to delete has three items and the other has one, so a delete that stops after
    // the first item, or takes an item of A-1, shows in the state.
    store("B-2", "R-1", 3);
    // The form works on the current record of the shared table, so the cursor must stand on B-2
    // before the form opens.
    ASSERT_TRUE(table("tbl_Szla").findKey(dbase::KeyValue(std::string("B-2"))));
    auto& form = open<masterdata::RecordDeleteForm>("Form29");
    EXPECT_EQ(child<QLineEdit>(form, "Edit8")->text(), "B-2");
    EXPECT_EQ(form.findChild<QWidget*>(QStringLiteral("DBNavigator1"))->isVisibleTo(&form), false);
    EXPECT_EQ(child<QLabel>(form, "Label2")->text(), "2");

    // The answer is queued before the press because the question comes up while the click is being
    // handled.
    fakeServices().answer({ui::Button::No});
    press(form, "BitBtn2");
    EXPECT_EQ(fakeServices().lastMessage()->text, q("Biztosan törli az adatokat ?"));
    EXPECT_EQ(fakeServices().lastMessage()->caption, q("Számla adatok törlése:"));
    EXPECT_EQ(state("tbl_Szla_Tet"),
              (std::vector<Strings>{{"A-1", "live"}, {"B-2", "live"}, {"B-2", "live"}, {"B-2", "live"}}));
    EXPECT_TRUE(form.isVisible());

    fakeServices().answer({ui::Button::Yes});
    press(form, "BitBtn2");
    EXPECT_EQ(fakeServices().lastMessage()->text, q("A számla adatainak törlése megtörtént !!!"));
    EXPECT_EQ(state("tbl_Szla"), (std::vector<Strings>{{"A-1", "live"}, {"B-2", "deleted"}}));
    EXPECT_EQ(
        state("tbl_Szla_Tet"),
        (std::vector<Strings>{{"A-1", "live"}, {"B-2", "deleted"}, {"B-2", "deleted"}, {"B-2", "deleted"}}));
    EXPECT_FALSE(form.isVisible());
}

TEST_F(InvoiceDeleteSearch, PickingSearchesRefuseOnAnEmptyTable) {
    for (const char* name : {"Form26", "Form28"}) {
        auto& search = open<masterdata::SearchDialog>(name);
        // Reset after the form has opened, so that the message checked below can only come from
        // the press.
        fakeServices().reset();
        press(search, "BitBtn2");
        ASSERT_NE(fakeServices().lastMessage(), nullptr) << name;
        EXPECT_EQ(fakeServices().lastMessage()->text, q("Üres a számla adatbázis !!!"));
        // Form26 leads to the modify form Form27 and Form28 to the delete form Form29; with no
        // invoice to pick, neither may open.
        EXPECT_FALSE(host->isShowing(q(name == std::string("Form26") ? "Form27" : "Form29")));
        press(search, "BitBtn1");
    }
    // Standing after the loop, this sees the message of the last round, the one for Form28.
    EXPECT_EQ(fakeServices().lastMessage()->caption, q("Számla törlés:"));
}

TEST_F(InvoiceDeleteSearch, SearchesPutTheChosenOrderBack) {
    store("A-1", "R-2", 1);
    store("B-2", "R-1", 1);
    auto& sort = open<masterdata::SortDialog>("Form137");
    child<QRadioButton>(sort, "RadioButton2")->click();
    press(sort, "BitBtn2");
    press(sort, "BitBtn1");
    // A precondition for the loop: unless the dialog really set RENDSZAM, finding that order
    // afterwards would prove nothing.
    ASSERT_EQ(table("tbl_Szla").indexName(), "RENDSZAM");
    // The searches share one table and run in turn, so each starts from the order the one before
    // it left. Text is typed before closing so that a search is really made.
    for (const char* name : {"Form71", "Form73", "Form74", "Form75", "Form26", "Form28"}) {
        auto& search = open<masterdata::SearchDialog>(name);
        testsupport::typeText(child<QLineEdit>(search, "Edit1"), q("B"));
        press(search, "BitBtn1");
        EXPECT_EQ(table("tbl_Szla").indexName(), "RENDSZAM") << name;
    }
}

// Every invoice search takes what its key holds, the width of the searched field: the supplier's 25
// characters, not the 40 of an older box, and a number's 20. A text that long is searched without a
// word; typed on past it, it is refused with one message.
TEST_F(InvoiceDeleteSearch, EverySearchTakesWhatItsKeyHolds) {
    store("A-1", "R-2", 1);
    const struct {
        const char* form;
        const char* field;
        int width;
    } cases[] = {{"Form71", "SZALL", 25},   {"Form73", "SZLASZ", 20}, {"Form74", "RENDSZAM", 20},
                 {"Form75", "SZLEVSZ", 20}, {"Form26", "SZLASZ", 20}, {"Form28", "SZLASZ", 20}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form);
        auto& search = open<masterdata::SearchDialog>(c.form);
        // The width in the list is first held against the table's own field, so the numbers here
        // cannot drift from the table structure unnoticed.
        ASSERT_EQ(table("tbl_Szla").field(c.field).length, c.width);
        EXPECT_EQ(search.keyWidth(), c.width);
        auto* box = child<QLineEdit>(search, "Edit1");
        fakeServices().reset();
        // Fills the key exactly: 25 letters for Form71, 20 for the others.
        testsupport::typeText(box, QString(c.width, u'Z'));
        EXPECT_TRUE(fakeServices().messages.empty());
        testsupport::typeText(box, q("ZZZZZ"));
        // Five keys were typed past the limit, yet the whole list of messages must be this single
        // one; for Form71 it names 25.
        EXPECT_EQ(fakeServices().messageTexts(),
                  QStringList{q("A keresési feltétel legfeljebb %1 karakter lehet !!!").arg(c.width)});
        press(search, "BitBtn1");
    }
}

TEST_F(InvoiceDeleteSearch, TheModifySearchOpensTheModifyFormOnTheFoundInvoice) {
    store("A-1", "R-2", 1);
    store("B-2", "R-1", 2);
    auto& search = open<masterdata::SearchDialog>("Form26");
    // A lower-case "b" must find "B-2". A-1 was stored first, so a form that merely opened on the
    // first invoice would fail the number check below.
    testsupport::typeText(child<QLineEdit>(search, "Edit1"), q("b"));
    press(search, "BitBtn2");
    ASSERT_TRUE(host->isShowing(q("Form27")));
    auto& modify = hostForm<invoices::InvoiceForm>(q("Form27"));
    EXPECT_EQ(child<QLineEdit>(modify, "Edit7")->text(), "B-2");
    // B-2 has two items and A-1 one, so a count of 2 means that only the items of the found
    // invoice were staged.
    EXPECT_EQ(live("tbl_Szla_Tet_tmp", {"SZLASZ"}).size(), 2u);
    modify.close();
    press(search, "BitBtn1");
}

} // namespace
