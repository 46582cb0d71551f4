// The repair log's view forms driven as the user drives them: the cascade delete with its button
// switched off at 0, the filter builder's rows and the count labels it rewrites, the tabular view's
// popup and columns, the browse form's one-record print and the search dialogs.
#include "repair_fixture.h"

#include "masterdata/browse_form.h"
#include "masterdata/filter_builder.h"
#include "masterdata/grid_browse_form.h"
#include "masterdata/record_delete_form.h"
#include "masterdata/search_dialog.h"

#include "store/report_registry.h"
#include "tests/support/data_module_fixture.h"
#include "tests/support/modal_driver.h"
#include "tests/support/typing.h"
#include "ui/db_grid.h"
#include "ui/table_model.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using testsupport::child;
using namespace repairtest;
using namespace repairs::form_name;

namespace {

// Drives the repair log's view forms through the form host, with mouse clicks, typed text and
// widgets looked up by object name, then checks the labels together with the tables behind them.
// Records go in with addRepair(), the current record, filter and index are set on the shared
// repairsTable(), and the form shown next works on that state. Questions and messages end up in
// fakeServices(), so an answer has to be queued before the click that asks for it. Printed
// documents collect in docs in the order they were made.
class RepairViews : public RepairTest {};

TEST_F(RepairViews, EveryCommandOfTheLogFindsItsFormOrReport) {
    // Forms and reports are found by name at run time, so a name that was never registered would
    // get past the compiler and show up only here.
    for (const char* form : {RepairDelete, RepairSerialSearch, RepairNameSearch, RepairDateSearch,
                             RepairPlaceSearch, RepairView, RepairGrid, RepairFilter})
        EXPECT_NE(host->form(q(form)), nullptr) << form;
    for (const char* report : {"QuickReport159", "QuickReport160"})
        EXPECT_TRUE(store::hasReport(q(report))) << report;
    EXPECT_FALSE(store::hasReport(q("QuickReport153"))) << "the work sheet prints from the add form only";
}

TEST_F(RepairViews, DeleteTakesTheRecordWithExactlyItsOperationsAndSwitchesOffAtZero) {
    // Both records have the same date, and their keys differ only in the last digit: 2024.03.011
    // with three operations and 2024.03.012 with one. A delete that matched operations by date
    // instead of by the whole key would take all four.
    addRepair("2024.03.01", 1, {2, 3, 4});
    addRepair("2024.03.01", 2, {5});
    goToRepair("2024.03.011");
    repairsTable().setIndexName("DAT");

    auto& form = showForm<masterdata::RecordDeleteForm>(q(RepairDelete));
    auto* remove = testsupport::child<QPushButton>(form, "BitBtn2");
    EXPECT_TRUE(remove->isEnabled());
    EXPECT_EQ(testsupport::child<QLabel>(form, "Label2")->text(), q("2"));

    // The answer is queued before the click because the question is asked while the click is being
    // handled.
    fakeServices().answer({ui::Button::No});
    QTest::mouseClick(remove, Qt::LeftButton);
    EXPECT_EQ(rows("tbl_Jav_karb"), 2);
    EXPECT_EQ(rows("tbl_Jav_karb_muv"), 4);
    EXPECT_EQ(fakeServices().messages.size(), 1u) << "No shows nothing more";

    // The form shows the first record at show: that of device 1.
    EXPECT_EQ(repairsTable().asString("DATSORSZ"), "2024.03.011");
    // The No above left exactly one message, at index 0. The question of this second click is
    // therefore messages[1], and the closing notice comes after it.
    fakeServices().answer({ui::Button::Yes});
    QTest::mouseClick(remove, Qt::LeftButton);
    EXPECT_EQ(fakeServices().messages[1].text, q("Biztosan töröljük a javítás / karbantartás adatait ?"));
    EXPECT_EQ(lastMessage(), q("Törlés végrehajtva !!!"));
    EXPECT_EQ(lastCaption(), q("Figyelem:"));
    EXPECT_EQ(rows("tbl_Jav_karb"), 1);
    EXPECT_EQ(operationsOfKey("2024.03.011"), 0);
    EXPECT_EQ(operationsOfKey("2024.03.012"), 1);
    // One record is left, so the button has to stay on; it goes off only with the delete that
    // brings the count to 0.
    EXPECT_TRUE(remove->isEnabled());

    fakeServices().answer({ui::Button::Yes});
    QTest::mouseClick(remove, Qt::LeftButton);
    EXPECT_EQ(rows("tbl_Jav_karb"), 0);
    EXPECT_EQ(rows("tbl_Jav_karb_muv"), 0);
    EXPECT_EQ(testsupport::child<QLabel>(form, "Label2")->text(), q("0"));
    EXPECT_FALSE(remove->isEnabled());
    form.reject();
    EXPECT_FALSE(form.isVisible());

    addRepair("2024.03.05", 3);
    // The same form object is shown a second time, so the button state has to be worked out at
    // each show and not once at construction.
    host->show(form);
    EXPECT_TRUE(remove->isEnabled()) << "enabled again at the next show";
    form.reject();
}

// Rows become memo lines (values quoted, numbers too: the engine compares a quoted number with a
// number field numerically); "Beállít" rewrites Label4 of the browse form and Label2 of the tabular
// view while they show, and only the dialog's own label otherwise.
TEST_F(RepairViews, FilterRowsBecomeLinesAndTheCountsOfTheOpenViewsFollow) {
    // For the condition used below, date from 2006.01.01 and serial 12, the second record fails on
    // the date and the third on the serial. Either half alone would leave two records, so a count
    // of 1 needs both halves.
    addRepair("2006.01.01", 12, {}, "Iroda", {{"JAV", "T"}, {"ALLJU", "3"}});
    addRepair("2005.05.05", 12, {}, "Raktár", {{"ALLJU", "3"}});
    addRepair("2007.01.01", 13, {}, "Iroda", {{"ALLJU", "8"}});

    auto& filter = hostForm<masterdata::FilterBuilderForm>(q(RepairFilter));
    const struct {
        const char* field;
        const char* op;
        const char* value;
        const char* connector;
        const char* line;
    } rows[] = {
        {"Dátum", ">=", "2006.01.01", "And", "DAT >= '2006.01.01' And"},
        {"Sorszám", "=", "12", "", "SORSZ = '12' "},
        {"Javítás", "=", "T", "Or", "JAV = 'T' Or"},
        {"Ált. áll. jav. után", "<", "5", "", "ALLJU < '5' "},
        {"Helyszín", "<>", "", "", "HELYSZ <> '' "},
    };
    std::vector<masterdata::FilterRow> typed;
    for (const auto& r : rows) {
        typed.push_back({q(r.field), q(r.op), q(r.value), q(r.connector)});
        // Both sides are trimmed because a row without a connector still ends in a blank, as in
        // "SORSZ = '12' ".
        const QString line = masterdata::conditionLine(filter.member(), typed.back());
        EXPECT_EQ(line.trimmed(), q(r.line).trimmed()) << r.field;
    }
    // Joining the lines puts one blank between them and drops the blank left at the end by the
    // empty connector, so the result can go into the table's filter as it stands.
    EXPECT_EQ(masterdata::filterText(masterdata::conditionLines(filter.member(), {typed[0], typed[1]})),
              q("DAT >= '2006.01.01' And SORSZ = '12'"));

    auto& view = showForm<masterdata::BrowseForm>(q(RepairView));
    auto& grid = showForm<masterdata::GridBrowseForm>(q(RepairGrid));
    EXPECT_EQ(testsupport::child<QLabel>(view, "Label4")->text(), q("3"));
    EXPECT_EQ(testsupport::child<QLabel>(grid, "Label2")->text(), q("3"));
    // The filter dialog opens while both views are showing, since their labels are rewritten only
    // then.
    host->show(filter);
    // Qt gives a widget the keyboard focus only inside the active window, so the dialog is
    // activated before the memo is focused.
    ASSERT_TRUE(testsupport::activate(&filter));
    child<QPlainTextEdit>(filter, "Memo1")->setFocus();
    // The line break in the memo has to turn into a blank in the table's filter, which is read
    // back after the click.
    child<QPlainTextEdit>(filter, "Memo1")->setPlainText(q("DAT >= '2006.01.01' And\nSORSZ = '12'"));
    child<QRadioButton>(filter, "RadioButton1")->setChecked(true);
    QTest::mouseClick(child<QPushButton>(filter, "BitBtn2"), Qt::LeftButton);
    EXPECT_EQ(repairsTable().filter(), "DAT >= '2006.01.01' And SORSZ = '12'");
    EXPECT_EQ(testsupport::child<QLabel>(view, "Label4")->text(), q("1"));
    EXPECT_EQ(testsupport::child<QLabel>(grid, "Label2")->text(), q("1"));
    // The second radio button switches the filter off, so the counts of both views go from 1 back
    // to 3.
    child<QRadioButton>(filter, "RadioButton2")->setChecked(true);
    QTest::mouseClick(child<QPushButton>(filter, "BitBtn2"), Qt::LeftButton);
    EXPECT_EQ(testsupport::child<QLabel>(view, "Label4")->text(), q("3"));
    EXPECT_EQ(testsupport::child<QLabel>(grid, "Label2")->text(), q("3"));
    filter.reject();
    grid.reject();
    view.reject();

    // With neither view showing only the dialog's state label changes.
    testsupport::child<QLabel>(view, "Label4")->setText(q("x"));
    host->show(filter);
    child<QRadioButton>(filter, "RadioButton1")->setChecked(true);
    QTest::mouseClick(child<QPushButton>(filter, "BitBtn2"), Qt::LeftButton);
    EXPECT_EQ(child<QLabel>(filter, "Label2")->text(), q("Bekapcsolva"));
    // The "x" put in before is no possible count, so finding it still there proves that the label
    // of the closed view was not touched.
    EXPECT_EQ(testsupport::child<QLabel>(view, "Label4")->text(), q("x"));
    filter.reject();
}

TEST_F(RepairViews, TabularPopupItemsGovernTheirColumns) {
    addRepair("2024.03.01", 1, {2});
    addRepair("2024.03.02", 2, {});
    // The table is left on its last record so that the check for 2024.03.011 below can pass only
    // if showing the form moved it to the first.
    repairsTable().last();
    auto& form = showForm<masterdata::GridBrowseForm>(q(RepairGrid));
    const QList<QAction*> items = form.popupItems();
    ASSERT_EQ(items.size(), 26);
    int separators = 0;
    for (QAction* a : items)
        separators += a->isSeparator() ? 1 : 0;
    EXPECT_EQ(separators, 5);
    EXPECT_EQ(repairsTable().asString("DATSORSZ"), "2024.03.011") << "each show starts at the first record";

    // The 26 items less 5 separators give 21 columns, 0 to 20, so an item's column is its index
    // less the separators above it: item 3 has one above and governs column 2, item 12 has two and
    // governs 10, item 25 has all five and governs 20.
    const struct {
        int item;
        int column;
        const char* field;
    } cases[] = {{3, 2, "SORSZ"}, {12, 10, "JAV"}, {0, 0, "DAT"}, {25, 20, "JAVVEGB"}};
    ui::TableModel* model = form.model();
    for (const auto& c : cases) {
        EXPECT_EQ(model->columns()[std::size_t(c.column)].field, c.field);
        items[c.item]->trigger(); // unticks
        EXPECT_FALSE(model->isColumnVisible(c.column)) << c.item;
        items[c.item]->trigger();
        EXPECT_TRUE(model->isColumnVisible(c.column)) << c.item;
    }
    // A column fits its title and values once the fit has followed the columns shown again: widened
    // past its given width where they need it (the date, given 66), narrower where they are shorter
    // (the closing remark, given 188).
    QApplication::processEvents();
    // The needed width is the larger of the title's hint and the widest value's hint. The cast is
    // there because sizeHintForColumn() is public in QAbstractItemView but protected in
    // QTableView.
    auto fits = [](ui::DbGrid* grid, int column) {
        return std::max(grid->horizontalHeader()->sectionSizeHint(column),
                        static_cast<QAbstractItemView*>(grid)->sizeHintForColumn(column));
    };
    EXPECT_GE(form.grid()->columnWidth(0), std::max(66, fits(form.grid(), 0)));
    EXPECT_GE(form.grid()->columnWidth(20), fits(form.grid(), 20));
    EXPECT_LT(form.grid()->columnWidth(20), 188);

    // The operations grid follows the record.
    auto* operations = testsupport::child<ui::DbGrid>(form, "DBGrid2");
    // The first record has one operation and the second none. Moving the main table is enough to
    // change the lower grid; nothing here asks it to refresh.
    EXPECT_EQ(operations->tableModel()->rowCount(), 1);
    EXPECT_GE(operations->columnWidth(0), fits(operations, 0));
    repairsTable().next();
    EXPECT_EQ(operations->tableModel()->rowCount(), 0);
    form.reject();
}

// The print of one record leaves the user's filter, index and record as they were, and the list
// printed afterwards has its own titles.
TEST_F(RepairViews, RecordPrintKeepsFilterIndexAndRecordAndTheListItsTitles) {
    // The filter on serial 3 hides Gamma, and the index on the name puts Béta after Alfa, so
    // last() lands on Béta and the view counts 2.
    addRepair("2024.03.01", 1, {2, 3}, "Iroda", {{"MEGNEV", "Alfa"}});
    addRepair("2024.03.02", 2, {}, "Iroda", {{"MEGNEV", "Béta"}});
    addRepair("2024.03.03", 3, {}, "Iroda", {{"MEGNEV", "Gamma"}});
    dbase::Table& t = repairsTable();
    t.setFilter("SORSZ <> 3");
    t.setFiltered(true);
    t.setIndexName("MEGNEV");
    t.last(); // Béta
    // The record number is taken before the form shows, so the comparison after printing covers
    // both the show and the print.
    const std::uint32_t record = t.recNo();

    auto& view = showForm<masterdata::BrowseForm>(q(RepairView));
    EXPECT_EQ(testsupport::child<QLabel>(view, "Label4")->text(), q("2"));
    QTest::mouseClick(testsupport::child<QWidget>(view, "SpeedButton1"), Qt::LeftButton);
    ASSERT_EQ(docs.size(), 1u);
    const ui::report::Page& page = docs[0].pages[0];
    EXPECT_NE(page.find(q("Tárolt Javítás / Karbantartás Adatai")), nullptr);
    EXPECT_NE(page.find(q("Béta")), nullptr);
    // Alfa passes the user's filter as well, so its absence shows that the print narrowed the
    // table to the current record.
    EXPECT_EQ(page.find(q("Alfa")), nullptr);
    EXPECT_NE(page.find(q("Elvégzett javítási / karbantartási művelet")), nullptr)
        << "a record without operations still has its operation titles";
    EXPECT_EQ(t.filter(), "SORSZ <> 3");
    EXPECT_TRUE(t.filtered());
    EXPECT_EQ(t.indexName(), "MEGNEV");
    EXPECT_EQ(t.recNo(), record);
    view.reject();

    store::openReport(q("QuickReport159"));
    ASSERT_EQ(docs.size(), 2u);
    EXPECT_NE(docs[1].pages[0].find(q("Javítás / Karbantartás Adatok Listája")), nullptr);
    EXPECT_NE(docs[1].pages[0].find(q("/Teljes lista/")), nullptr);
    EXPECT_NE(docs[1].pages[0].find(q("Művelet 2")), nullptr);
    EXPECT_EQ(docs[1].pages[0].find(q("Gamma")), nullptr) << "the list prints what passes the filter";
    store::openReport(q("QuickReport160"));
    ASSERT_EQ(docs.size(), 3u);
    EXPECT_NE(docs[2].pages[0].find(q("/Egyszerűsített lista/")), nullptr);
}

TEST_F(RepairViews, SearchDialogsFindNearestAndPutTheIndexBack) {
    addRepair("2023.06.01", 40, {}, "Raktár", {{"MEGNEV", "Nyomtató"}});
    addRepair("2024.01.15", 7, {}, "Iroda", {{"MEGNEV", "Laptop"}});
    addRepair("2024.02.01", 9, {}, "Műhely", {{"MEGNEV", "Szerver"}});
    repairsTable().setIndexName("HELYSZ");
    // Each text is looked up in its own field's order. "2024" is shorter than any stored date and
    // stops at the first one it leads to, 2024.01.15, not at 2024.02.01; "Lap" and "Rak" find
    // Laptop and Raktár in the same way.
    const struct {
        const char* form;
        const char* typed;
        const char* found; // DATSORSZ
    } cases[] = {{RepairSerialSearch, "9", "2024.02.019"},
                 {RepairNameSearch, "Lap", "2024.01.157"},
                 {RepairDateSearch, "2024", "2024.01.157"},
                 {RepairPlaceSearch, "Rak", "2023.06.0140"}};
    for (const auto& c : cases) {
        auto& d = showForm<masterdata::SearchDialog>(q(c.form));
        child<QLineEdit>(d, "Edit1")->setFocus();
        // No button is pressed after the typing, so the table has to move while the text is being
        // entered.
        testsupport::typeText(child<QLineEdit>(d, "Edit1"), q(c.typed));
        EXPECT_EQ(repairsTable().asString("DATSORSZ"), c.found) << c.form;
        d.reject();
        // The index is checked after the dialog has closed, because the search may need another
        // order while it is open. HELYSZ must be back even after the dialogs that search other
        // fields.
        EXPECT_EQ(repairsTable().indexName(), "HELYSZ") << c.form;
    }
    auto& serial = showForm<masterdata::SearchDialog>(q(RepairSerialSearch));
    child<QLineEdit>(serial, "Edit1")->setFocus();
    // A letter is refused as it is typed: the box stays empty and the user is told that only
    // digits are accepted.
    QTest::keyClick(child<QLineEdit>(serial, "Edit1"), Qt::Key_A);
    EXPECT_EQ(child<QLineEdit>(serial, "Edit1")->text(), QString());
    EXPECT_EQ(lastMessage(), q("Hibás a karakter (csak numerikus karakter adható meg) !!!"));
    serial.reject();
}

} // namespace
