// The element views and the movement views driven as the user drives them: the movement view's routing
// of an item to its view, its date range over the elements the navigator reaches, the movement table's
// index and filter back after close; the list dialog; the inventory form; the element sheet printed by
// key with an apostrophe in the name; the tabular view putting the index back; the printouts' texts.
#include "elements/form_names.h"
#include "elements/forms.h"
#include "elements/movement_views.h"

#include "masterdata/browse_form.h"
#include "masterdata/grid_browse_form.h"

#include "masterdata/search_dialog.h"
#include "masterdata/sort_dialog.h"

#include "dbase/table.h"
#include "store/report_registry.h"
#include "tests/support/accessibility.h"
#include "tests/support/data_module_fixture.h"
#include "tests/support/fake_services.h"
#include "tests/support/typing.h"
#include "ui/db_grid.h"
#include "ui/navigator_bar.h"
#include "ui/report/document.h"
#include "ui/report/preview.h"
#include "ui/table_events.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>
#include <string>

using testsupport::addRecord;
using testsupport::fakeServices;
using testsupport::q;
using namespace elements::form_name;

namespace {

// Printouts are caught rather than shown: the preview sink appends each document to docs, where
// the tests look at its pages and texts. Forms and tests work on the same element and movement
// tables, so a test steers an open view by moving the shared cursor, and reads the index and
// filter afterwards to see what the view left behind.
class ElementViews : public testsupport::DataModuleTest {
protected:
    void SetUp() override {
        DataModuleTest::SetUp();
        openDataModule();
        elements::createForms(openFormHost(true));
        // The sink holds a pointer to this fixture, so it must not outlive the test.
        ui::report::setPreviewSink([this](const ui::report::Document& d) { docs.push_back(d); });
    }
    void TearDown() override {
        // The sink is reset before the base class takes the rest down. googletest makes a new
        // fixture object for each test, and a sink left in place would point to one already
        // destroyed.
        ui::report::setPreviewSink({});
        DataModuleTest::TearDown();
    }
    dbase::Table& elementsTable() { return table("tbl_Hardver_elem"); }
    dbase::Table& movements() { return table("tbl_Rakt_mozg"); }
    void addElement(const char* name, testsupport::FieldValues more = {}) {
        // `more` is appended to the name and the fixed type. All elements therefore share the type
        // "Memória", which the sheet's filter test relies on.
        testsupport::FieldValues v = {{"MEGNEV", name}, {"ELEMTIP", "Memória"}};
        v.insert(v.end(), more.begin(), more.end());
        addRecord(elementsTable(), v);
    }
    void addItem(testsupport::FieldValues values) {
        // The separate cursor has neither link nor filter, so an item can be added for an element
        // that is not current. The shared movement table is refreshed afterwards because the row
        // did not pass through it.
        const std::unique_ptr<dbase::Table> own = dbase::Table::cursorOf(movements());
        own->setMasterSource(nullptr);
        own->setFiltered(false);
        addRecord(*own, values);
        ui::TableEvents::of(movements()).refresh();
    }
    void goToElement(const char* name) {
        auto& t = elementsTable();
        // findKey searches the active index, so MEGNEV is set first and stays set. Tests that
        // start from another index choose it after this call.
        t.setIndexName("MEGNEV");
        ASSERT_TRUE(t.findKey(std::string(name)));
    }
    QString label(QWidget& form, const char* name) { return testsupport::child<QLabel>(form, name)->text(); }
    void click(QWidget& form, const char* name) {
        QTest::mouseClick(testsupport::child<QWidget>(form, name), Qt::LeftButton);
    }
    void type(QWidget& form, const char* name, const QString& text) {
        testsupport::typeOver(testsupport::child<QWidget>(form, name), text);
    }
    QString lastMessage() const {
        return fakeServices().messages.empty() ? QString() : fakeServices().messages.back().text;
    }
    // The texts of all pages go into one list. contains() on it compares whole entries, so a check
    // for "PCI" is met by a text that is exactly "PCI", not by a longer one with "PCI" in it.
    QStringList allTexts(const ui::report::Document& d) const {
        QStringList out;
        for (const auto& p : d.pages)
            out << p.texts();
        return out;
    }
    // Grows by one with each previewed document. A test that prints several times in a loop has to
    // clear it before each print if it wants to look at docs[0].
    std::vector<ui::report::Document> docs;
};

TEST_F(ElementViews, EveryViewAndReportOfTheRegisterIsThere) {
    for (const char* form :
         {ElementNameSearch, ElementMakerSearch, ElementView, ElementFilter, ElementGrid, ElementInventory,
          ElementSort, MovementView, ReceiptItemView, IssueItemView, MovementList})
        EXPECT_NE(host->form(q(form)), nullptr) << form;
    // Reports are looked up in the store's registry, not in the form host, hence the second loop.
    for (const char* report : {ElementMiddleList, ElementFullList, ElementSimpleList})
        EXPECT_TRUE(store::hasReport(q(report))) << report;
}

// --- TForm165 ---------------------------------------------------------------------------------------

struct Route {
    const char* what;
    // A number made of blanks counts as no number, so "  " together with an issue number still
    // leads to the issue view.
    const char* receipt;
    const char* issue;
    const char* opens; // nullptr: the message
};

// An item is routed by which one of its two document numbers is filled in. With both or neither
// the kind cannot be told, and a message comes in place of a view.
TEST_F(ElementViews, AnItemOpensTheViewItsDocumentNumbersName) {
    const Route routes[] = {
        {"receipt", "B-0000041", "", ReceiptItemView},
        {"issue", "", "K-0000007", IssueItemView},
        {"reversal of a receipt carries the issue number", "  ", "K-0000008", IssueItemView},
        {"both numbers", "B-1", "K-1", nullptr},
        {"neither", " ", "", nullptr},
    };
    addElement("Alaplap", {{"AKTK", "3"}});
    int n = 0;
    for (const Route& r : routes)
        addItem({{"MEGN", "Alaplap"},
                 {"TTSZ", std::to_string(++n)},
                 {"BEVBIZ", r.receipt},
                 {"KIVBIZ", r.issue},
                 {"KIVOK", "Beépítés"},
                 {"SZALL", "Alfa Kft."},
                 {"BEVET", "2"},
                 {"KIVET", "1"}});
    goToElement("Alaplap");
    auto& view = showForm<elements::MovementView>(q(MovementView));
    EXPECT_EQ(label(view, "Label5"), "5");
    // The view opens the item the shared movement cursor stands on, so the test picks the item by
    // moving that cursor. This puts it on the item of the first route.
    movements().first();
    for (const Route& r : routes) {
        SCOPED_TRACE(r.what);
        // Cleared for each route, so that a message from an earlier one cannot pass for this
        // one's.
        fakeServices().messages.clear();
        testsupport::press(view, "BitBtn2");
        if (!r.opens) {
            EXPECT_EQ(lastMessage(), q("A bizonylatok alapján nem állapítható meg a mozgás típusa !!!"));
            EXPECT_EQ(fakeServices().messages.back().caption, q("Hiba történt:"));
        } else {
            ASSERT_TRUE(fakeServices().messages.empty());
            auto* item = host->form<elements::MovementItemView>(q(r.opens));
            ASSERT_TRUE(item->isVisible());
            EXPECT_EQ(item->edit("MEGNEV")->text(), "Alaplap");
            EXPECT_EQ(item->edit("AKTK")->text(), "3"); // shown, not the stored 3.00
            // The number ties the opened view to the row under the cursor, which matters because
            // the five items have the same element and quantities.
            EXPECT_EQ(item->edit("TTSZ")->text(), QString::number(movements().asInt("TTSZ")));
            item->reject();
        }
        // Keeps the cursor on the item that belongs to the next route; without it every press
        // would open the first item again.
        movements().next();
    }
    view.reject();
}

TEST_F(ElementViews, AnElementWithoutItemsShowsNoneAndOpensNothing) {
    addElement("Alaplap");
    addElement("Kábel");
    addItem({{"MEGN", "Alaplap"}, {"TTSZ", "1"}, {"BEVBIZ", "B-1"}});
    addItem({{"MEGN", "Alaplap"}, {"TTSZ", "2"}, {"KIVBIZ", "K-1"}});
    goToElement("Kábel");
    auto& view = showForm<elements::MovementView>(q(MovementView));
    EXPECT_EQ(label(view, "Label5"), "0");
    EXPECT_EQ(label(view, "Label2"), "2") << "every element's items";
    // With no item under the cursor there are no document numbers either, and the same message
    // comes as for an item that has neither.
    testsupport::press(view, "BitBtn2");
    EXPECT_EQ(lastMessage(), q("A bizonylatok alapján nem állapítható meg a mozgás típusa !!!"));
    view.reject();
}

// The filter belongs to the view: it is set on the shared movement table while the view is open,
// holds as the navigator goes from element to element, and must give way to the earlier filter at
// close.
TEST_F(ElementViews, TheDateRangeFollowsTheNavigatorAndGoesWithTheViewsClose) {
    addElement("Alaplap");
    addElement("Kábel");
    for (const char* date : {"2024.01.10", "2024.02.15", "2024.03.20"}) {
        addItem({{"MEGN", "Alaplap"}, {"DAT", date}, {"BEVBIZ", "B"}});
        addItem({{"MEGN", "Kábel"}, {"DAT", date}, {"BEVBIZ", "B"}});
    }
    // This item lies exactly on the first day of the range used below. "Kábel" thus has two items
    // in the range, 2024.02.01 and 2024.02.15, while "Alaplap" has one.
    addItem({{"MEGN", "Kábel"}, {"DAT", "2024.02.01"}, {"BEVBIZ", "B"}});
    // A filter set before the view opened is in force again after it closes.
    movements().setFilter("BEVBIZ = 'B'");
    // The filter text and its on/off state are separate. A text that is set but switched off shows
    // whether the close restores both.
    movements().setFiltered(false);
    goToElement("Alaplap");

    auto& view = showForm<elements::MovementView>(q(MovementView));
    EXPECT_FALSE(testsupport::child<QLineEdit>(view, "MaskEdit1")->isEnabled());
    click(view, "CheckBox1");
    ASSERT_TRUE(testsupport::child<QLineEdit>(view, "MaskEdit1")->isEnabled());
    // The dates are still empty here, so the range is refused with a message before any filter is
    // set.
    click(view, "SpeedButton2");
    EXPECT_EQ(lastMessage(), q("A kezdő és a záró időszak megadása kötelező !!!"));
    // Just the digits are typed; the field supplies the dots that appear in the filter text below.
    type(view, "MaskEdit1", q("20240201"));
    type(view, "MaskEdit2", q("20240301"));
    click(view, "SpeedButton2");
    EXPECT_EQ(movements().filter(), "DAT >= '2024.02.01' and DAT <= '2024.03.01'");
    EXPECT_EQ(label(view, "Label5"), "1");
    view.navigator()->run(ui::NavigatorBar::Next);
    EXPECT_EQ(elementsTable().asString("MEGNEV"), "Kábel");
    EXPECT_EQ(label(view, "Label5"), "2") << "the range holds for the next element";
    // Unticking takes the range off at once, without another press of SpeedButton2. The 4 are the
    // three dated items and the one added on the boundary.
    click(view, "CheckBox1"); // unticked: every item again
    EXPECT_EQ(label(view, "Label5"), "4");
    testsupport::press(view, "BitBtn1");

    EXPECT_EQ(movements().filter(), "BEVBIZ = 'B'");
    EXPECT_FALSE(movements().filtered());
    // The test itself sets no index on the movement table, so MEGN is the order the table is in
    // once the view has closed.
    EXPECT_EQ(movements().indexName(), "MEGN");
}

TEST_F(ElementViews, ThePrintShowsTheViewsItemsUnderItsOwnTitle) {
    addElement("Alaplap");
    addElement("Kábel");
    // Both items have TTSZ 1 and differ in their receipt number, so that number tells whose item
    // was printed.
    addItem({{"MEGN", "Alaplap"}, {"TTSZ", "1"}, {"BEVBIZ", "B-0000001"}});
    addItem({{"MEGN", "Kábel"}, {"TTSZ", "1"}, {"BEVBIZ", "B-0000002"}});
    goToElement("Kábel");
    auto& view = showForm<elements::MovementView>(q(MovementView));
    click(view, "SpeedButton1");
    ASSERT_EQ(docs.size(), 1u);
    const QStringList texts = allTexts(docs[0]);
    EXPECT_TRUE(texts.contains(q("Raktári Mozgás Adatok")));
    EXPECT_TRUE(texts.contains(q("B-0000002")));
    EXPECT_FALSE(texts.contains(q("B-0000001"))) << "only the current element's items";
    view.reject();
}

// --- TForm132 ---------------------------------------------------------------------------------------

TEST_F(ElementViews, TheListPrintsEveryElementAndPutsTheFilterBack) {
    addElement("Alaplap");
    addElement("Kábel");
    // This element has no movement item at all, yet it must get its page.
    addElement("Zéró");
    addItem({{"MEGN", "Alaplap"}, {"DAT", "2024.01.10"}, {"BEVBIZ", "B-0000001"}});
    addItem({{"MEGN", "Kábel"}, {"DAT", "2024.05.10"}, {"BEVBIZ", "B-0000002"}});
    // The earlier filter admits just B-0000002, while the date range below admits just B-0000001.
    // If the old filter still applied during printing, the expected item would be missing.
    movements().setFilter("BEVBIZ = 'B-0000002'");
    movements().setFiltered(true);
    auto& list = showForm<QDialog>(q(MovementList));
    click(list, "CheckBox1");
    type(list, "MaskEdit1", q("20240101"));
    type(list, "MaskEdit2", q("20240131"));
    testsupport::press(list, "BitBtn2");
    ASSERT_EQ(docs.size(), 1u);
    // Three elements make three pages, although just "Alaplap" has an item within January.
    EXPECT_EQ(docs[0].pageCount(), 3) << "each element on a page of its own, also one without items";
    const QStringList texts = allTexts(docs[0]);
    EXPECT_TRUE(texts.contains(q("B-0000001")));
    EXPECT_FALSE(texts.contains(q("B-0000002"))) << "outside the range";
    // The filter is checked after the dialog is closed, with its text and its switched-on state
    // each compared.
    testsupport::press(list, "BitBtn1");
    EXPECT_EQ(movements().filter(), "BEVBIZ = 'B-0000002'");
    EXPECT_TRUE(movements().filtered());
}

// --- TForm133 ---------------------------------------------------------------------------------------

TEST_F(ElementViews, InventoryOpensTheMovementsOnlyOfAnElementThatHasSome) {
    addElement("Alaplap", {{"AKTK", "2"}});
    addElement("Kábel");
    addItem({{"MEGN", "Alaplap"}, {"TTSZ", "1"}, {"BEVBIZ", "B-1"}});
    // "Kábel" is made current first because it has no items, so the refusal is tried before the
    // case that opens the view.
    goToElement("Kábel");
    auto& inventory = showForm<QDialog>(q(ElementInventory));
    EXPECT_EQ(label(inventory, "Label2"), "2");
    // The stock reads as every warehouse form shows it: 2, not the stored 2.00; the model, the painted
    // cell and a screen reader alike.
    auto* grid = testsupport::child<ui::DbGrid>(inventory, "DBGrid1");
    // The row is confirmed to be "Alaplap" before its stock cell is read, since a different order
    // would put the other element there.
    ASSERT_EQ(grid->model()->index(0, 0).data().toString(), q("Alaplap"));
    const QModelIndex stock = grid->model()->index(0, 1);
    EXPECT_EQ(stock.data().toString(), q("2"));
    EXPECT_EQ(testsupport::paintedCellText(grid, stock), q("2"));
    EXPECT_EQ(testsupport::accessibleCellText(grid, 0, 1), q("2"));
    testsupport::press(inventory, "BitBtn4");
    EXPECT_EQ(lastMessage(), q("Nincs az aktuális hardver elemnek raktári mozgás tétele !!!"));
    EXPECT_FALSE(host->isShowing(q(MovementView)));
    // The current element changes while the inventory form is open; the button must go by the
    // element current at the press, not by the one at opening.
    goToElement("Alaplap");
    testsupport::press(inventory, "BitBtn4");
    EXPECT_TRUE(host->isShowing(q(MovementView)));
    // The movement view is closed again so that the next press goes to the inventory form alone.
    host->form(q(MovementView))->reject();
    testsupport::press(inventory, "BitBtn2");
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_TRUE(allTexts(docs[0]).contains(q("Kábel"))) << "zero stock is listed too";
    inventory.reject();
}

// --- TForm98, TForm122 ------------------------------------------------------------------------------

TEST_F(ElementViews, TheSheetPrintsTheOneElementWithAnApostropheAndTouchesNothing) {
    addElement("Alaplap");
    // An apostrophe ends a quoted text in a filter: MEGNEV = 'O'Brien kártya' would break off
    // after the O. Selecting the record by key has to work without that.
    addElement("O'Brien kártya");
    addRecord(table("tbl_Hardver_elem_tet"), {{"MEGNEV", "O'Brien kártya"}, {"TIP", "Busz"}, {"ERT", "PCI"}});
    // Both elements are of this type, so the filter lets both through. That "Alaplap" is missing
    // from the sheet is then due to the print's own selection, not to this filter.
    elementsTable().setFilter("ELEMTIP = 'Memória'");
    elementsTable().setFiltered(true);
    goToElement("O'Brien kártya");
    // Set after goToElement, which leaves the table on MEGNEV.
    elementsTable().setIndexName("GYARTO");
    auto& view = showForm<masterdata::BrowseForm>(q(ElementView));
    view.printRecord();
    ASSERT_EQ(docs.size(), 1u);
    const QStringList texts = allTexts(docs[0]);
    EXPECT_TRUE(texts.contains(q("O'Brien kártya")));
    EXPECT_FALSE(texts.contains(q("Alaplap")));
    EXPECT_TRUE(texts.contains(q("PCI")));
    EXPECT_TRUE(texts.contains(q("Tárolt Hardver Elem Adatai")));
    // Position, index and filter text are compared after the print, since the sheet must leave the
    // shared table as the user had it.
    EXPECT_EQ(elementsTable().asString("MEGNEV"), "O'Brien kártya");
    EXPECT_EQ(elementsTable().indexName(), "GYARTO");
    EXPECT_EQ(elementsTable().filter(), "ELEMTIP = 'Memória'");
    view.reject();
}

TEST_F(ElementViews, TheTabularViewPutsTheIndexBackAtClose) {
    addElement("Alaplap", {{"GYARTO", "Zeta"}});
    addElement("Kábel", {{"GYARTO", "Alfa"}});
    // The index has to be set before the view is shown, because the one in force at opening is
    // what the close brings back.
    elementsTable().setIndexName("GYARTO");
    auto& grid = showForm<masterdata::GridBrowseForm>(q(ElementGrid));
    elementsTable().setIndexName("MEGNEV"); // as a search from the view would
    grid.reject();
    EXPECT_EQ(elementsTable().indexName(), "GYARTO");
}

// --- Printouts ----------------------------------------------------------------------------------------

TEST_F(ElementViews, TheItemPrintoutTakesTheViewsTexts) {
    addElement("Alaplap", {{"AKTK", "5"}});
    addItem({{"MEGN", "Alaplap"},
             {"TTSZ", "3"},
             {"KIVBIZ", "K-0000009"},
             {"KIVET", "2"},
             {"KIVOK", "Selejtezés"}});
    goToElement("Alaplap");
    auto& view = showForm<elements::MovementView>(q(MovementView));
    // The item view is opened through the movement view, as the user would, so that its fields are
    // filled from the current item before it prints.
    testsupport::press(view, "BitBtn2");
    auto* item = host->form<elements::MovementItemView>(q(IssueItemView));
    // Both the pointer and the visibility are checked, as the view is dereferenced right after.
    ASSERT_TRUE(item && item->isVisible());
    testsupport::press(*item, "BitBtn2");
    ASSERT_EQ(docs.size(), 1u);
    const auto& page = docs[0].pages.at(0);
    // find gives a null pointer when the page has no such text, so the comparisons with nullptr
    // below stand for present and absent.
    EXPECT_NE(page.find(q("Tárolt Raktári Kivételezési Tétel")), nullptr);
    EXPECT_NE(page.find(q("Selejtezés")), nullptr);
    EXPECT_NE(page.find(q("Alaplap")), nullptr);
    EXPECT_EQ(page.find(q("K-0000009")), nullptr) << "the issue printout has no issue document line";
    item->reject();
    view.reject();
}

TEST_F(ElementViews, TheListsDifferInDepth) {
    // Just this element has a description and a characteristic, so each of the two texts shows
    // whether a list goes that deep.
    addElement("Alaplap", {{"LEIRAS", "Tartalék darab"}});
    addElement("Kábel");
    addRecord(table("tbl_Hardver_elem_tet"), {{"MEGNEV", "Alaplap"}, {"TIP", "Méret"}, {"ERT", "ATX"}});
    struct Case {
        const char* report;
        bool characteristics;
        bool description;
        // A lower limit, not an exact count: the check below accepts more pages.
        int pages;
    };
    for (const Case c : {Case{ElementSimpleList, false, false, 1}, Case{ElementMiddleList, true, false, 2},
                         Case{ElementFullList, true, true, 1}}) {
        SCOPED_TRACE(c.report);
        // Each report must leave exactly one document, so the previous one is dropped first.
        docs.clear();
        ASSERT_TRUE(store::openReport(q(c.report)));
        ASSERT_EQ(docs.size(), 1u);
        const QStringList texts = allTexts(docs[0]);
        EXPECT_EQ(texts.contains(q("ATX")), c.characteristics);
        EXPECT_EQ(texts.contains(q("Egyéb jellemzők")), c.characteristics);
        EXPECT_EQ(texts.contains(q("Tartalék darab")), c.description);
        EXPECT_GE(docs[0].pageCount(), c.pages);
    }
}

// --- TForm96, TForm135 -------------------------------------------------------------------------------

TEST_F(ElementViews, TheNameSearchFindsAsTypedAndPutsTheSortOrderBack) {
    for (const char* name : {"Alaplap", "Kábel", "Memória modul", "Tápegység"})
        addElement(name, {{"GYARTO", name[0] == 'K' ? "Alfa" : "Zeta"}});
    // The sort dialog sets the manufacturers' order for the rest of the run.
    auto& sort = showForm<masterdata::SortDialog>(q(ElementSort));
    QTest::mouseClick(testsupport::child<QRadioButton>(sort, "RadioButton2"), Qt::LeftButton);
    testsupport::press(sort, "BitBtn2");
    // The index set by the sort dialog is the state the search has to return to when it closes.
    EXPECT_EQ(elementsTable().indexName(), "GYARTO");
    sort.reject();

    auto& search = showForm<masterdata::SearchDialog>(q(ElementNameSearch));
    EXPECT_EQ(label(search, "Label2"), "4");
    // Three small letters are enough to reach "Memória modul", so the search goes by the beginning
    // of the name and ignores letter case.
    testsupport::typeText(testsupport::child<QWidget>(search, "Edit1"), q("mem"));
    EXPECT_EQ(elementsTable().asString("MEGNEV"), "Memória modul");
    testsupport::typeText(testsupport::child<QWidget>(search, "Edit1"), q("zz"));
    EXPECT_EQ(elementsTable().asString("MEGNEV"), "Tápegység") << "past every name: the last one";
    search.reject();
    // Closing puts back the order but not the position: the index is GYARTO again, while the
    // cursor stays on the element the search reached.
    EXPECT_EQ(elementsTable().indexName(), "GYARTO");
    EXPECT_EQ(elementsTable().asString("MEGNEV"), "Tápegység") << "the element found stays current";
}

} // namespace
