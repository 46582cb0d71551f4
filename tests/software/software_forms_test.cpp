// The software register's browse, search, sort, filter, list and current value forms driven as the
// user drives them.
#include "software/form_names.h"
#include "software/forms.h"

#include "devices/forms.h"

#include "masterdata/browse_form.h"
#include "masterdata/filter_builder.h"
#include "masterdata/grid_browse_form.h"

#include "dbase/table.h"
#include "masterdata/search_dialog.h"
#include "masterdata/sort_dialog.h"
#include "store/report_registry.h"
#include "tests/support/data_module_fixture.h"
#include "tests/support/fake_services.h"
#include "tests/support/filter_rows.h"
#include "tests/support/modal_driver.h"
#include "tests/support/typing.h"
#include "ui/db_grid.h"
#include "ui/report/preview.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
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

#include <string>

using testsupport::addRecord;
using testsupport::child;
using testsupport::fakeServices;
using testsupport::q;
using namespace software::form_name;

namespace {

// Each test seeds tbl_Szoftver, shows a form by its name on the shared host, works its controls
// and then reads labels, messages and the table itself. The forms and the tests use the same table
// object, so an index, filter or current record set on one side is what the other side sees.
// Printed reports never reach a preview window here: the sink collects them in docs, where page
// counts and texts can be checked. Messages go to the fake services, and the clock stands still,
// so computed values and stamped dates are the same on every run.
class SoftwareForms : public testsupport::DataModuleTest {
protected:
    // The data module has to be open before the form host, and the host has to exist before the
    // device and software forms can be created on it.
    void SetUp() override {
        DataModuleTest::SetUp();
        openDataModule();
        ui::FormHost& h = openFormHost(true);
        devices::createForms(h);
        software::createForms(h);
        // The sink holds a pointer to this fixture, so it is valid only while the test object
        // lives; TearDown takes it out again.
        ui::report::setPreviewSink([this](const ui::report::Document& d) { docs.push_back(d); });
        // The worked values below hang on this day: 2023.03.02 lies 365 days before it, half of a
        // two year life of 730 days, and 2023.11.22 lies 100 days before it.
        fakeServices().clock = QDateTime(QDate(2024, 3, 1), QTime(9, 0));
    }
    // The sink goes first, because its lambda would otherwise outlive the fixture and push later
    // documents into a vector that no longer exists.
    void TearDown() override {
        ui::report::setPreviewSink({});
        DataModuleTest::TearDown();
    }
    dbase::Table& software() { return table("tbl_Szoftver"); }
    // Fields not named in the extra list are not passed to the record at all, so a test lists only
    // what it depends on beyond serial and name.
    void addSoftware(int serial, const std::string& name, testsupport::FieldValues more = {}) {
        testsupport::FieldValues v = {{"SORSZ", std::to_string(serial)}, {"MEGNEV", name}};
        v.insert(v.end(), more.begin(), more.end());
        addRecord(software(), v);
    }
    // Moves the shared table to a serial under the SORSZ index, then puts the caller's index back
    // so that a test on sort orders is not disturbed. An unknown serial fails the test, but the
    // assertion leaves only this helper: the caller runs on, and the index stays on SORSZ.
    void goTo(int serial) {
        auto& t = software();
        const std::string index = t.indexName();
        t.setIndexName("SORSZ");
        // The serial index is searched by number, hence the conversion to double; text keys go in
        // as strings.
        ASSERT_TRUE(t.findKey(double(serial)));
        t.setIndexName(index);
    }
    QString label(const QWidget& form, const char* name) { return child<QLabel>(form, name)->text(); }
    // With no message yet this gives an empty string, so a comparison fails with a readable
    // difference where back() on an empty list would be undefined.
    QString lastMessage() const {
        return fakeServices().messages.empty() ? QString() : fakeServices().messages.back().text;
    }
    // Documents in the order they were printed; tests that print several either clear it first or
    // count on the index.
    std::vector<ui::report::Document> docs;
};

// Forms are looked up on the host and reports in the registry, both by name. Expectations are
// used, not assertions, so one run names every entry that is missing.
TEST_F(SoftwareForms, EveryCommandOfTheViewsFindsItsFormOrReport) {
    for (const char* form : {SoftwareSerialSearch, SoftwareView, SoftwareFilter, SoftwareMakerSearch,
                             SoftwareNameSearch, SoftwarePurchaseDateSearch, SoftwareInvoiceSearch,
                             SoftwareSupplierSearch, SoftwareGrid, SoftwareByManufacturer, ManufacturerDetail,
                             SoftwareByDevice, SoftwareSort, SoftwareValueOne, SoftwareValueAll})
        EXPECT_NE(host->form(q(form)), nullptr) << form;
    for (const char* report : {SoftwareFullList, SoftwareMiddleList, SoftwareSimpleList, SoftwareValueList})
        EXPECT_TRUE(store::hasReport(q(report))) << report;
}

// --- Current value ------------------------------------------------------------------------------

TEST_F(SoftwareForms, ValuePassUnderAFilterOnTheValueReachesEveryRecordAndLogsTheBadOnes) {
    // 5 - 2.5 gives 2 (halves to even); a life of 0 and a date that is no date are skipped.
    addSoftware(1, "Fél", {{"BAR", "5"}, {"HVETDAT", "2023.03.02"}, {"TERVEL", "2"}, {"AKTERT", "0"}});
    addSoftware(2, "Rossz nap",
                {{"BAR", "100"}, {"HVETDAT", "2023.02.30"}, {"TERVEL", "2"}, {"AKTERT", "0"}});
    addSoftware(3, "Nulla élet",
                {{"BAR", "100"}, {"HVETDAT", "2023.03.02"}, {"TERVEL", "0"}, {"AKTERT", "0"}});
    // These five have used up 100 of 730 days: 7300 * 100 / 730 = 1000 is written off and 6300
    // remains. Five equal records in a row make a skipped neighbour show up in the count and in
    // the sum.
    for (int i = 4; i <= 8; ++i)
        addSoftware(i, "Szoftver " + std::to_string(i),
                    {{"BAR", "7300"}, {"HVETDAT", "2023.11.22"}, {"TERVEL", "2"}, {"AKTERT", "0"}});
    auto& t = software();
    // The filter stands on the very field the pass writes. A record that receives 6300 stops
    // matching AKTERT = 0 and drops out of the view while the pass is still under way, so a plain
    // walk through the filtered rows could lose its place and miss the next ones.
    t.setFilter("AKTERT = 0");
    t.setFiltered(true);
    auto& form = showForm<QDialog>(q(SoftwareValueAll));
    EXPECT_EQ(child<QToolButton>(form, "SpeedButton2")->statusTip(), q("Hardver eszköz adatsorok szűrése !"));
    // All eight records start with a value of 0, so the filter hides none of them before the pass.
    EXPECT_EQ(label(form, "Label2"), "8");
    testsupport::press(form, "BitBtn2");
    // Six computed and two refused add up to the eight counted above; the sum is 2 + 5 * 6300 =
    // 31502, to which the refused records add nothing.
    EXPECT_EQ(label(form, "Label7"), "6");
    EXPECT_EQ(label(form, "Label11"), "2");
    EXPECT_EQ(label(form, "Label10"), QString::number(2 + 5 * 6300));
    EXPECT_EQ(label(form, "Label5"), "100%");
    // One line per refused record, in serial order. The size is asserted because the two lines are
    // then read by index.
    const QStringList log = child<QPlainTextEdit>(form, "Memo1")->toPlainText().split(u'\n');
    ASSERT_EQ(log.size(), 2);
    EXPECT_EQ(log[0],
              q("Sorszám: 2   Megnevezés: Rossz nap   --->   Hibás a használatba vétel dátuma adat !!!"));
    EXPECT_EQ(log[1],
              q("Sorszám: 3   Megnevezés: Nulla élet   --->   A tervezett használati élettartam nincs "
                "megadva !!!"));
    // The records that now hold a value no longer match the filter, so it has to go off before
    // they can be found by key.
    t.setFiltered(false);
    t.setIndexName("SORSZ");
    // Indexed by serial minus one. The zeros of 2 and 3 are the values they were seeded with, not
    // results.
    const long long expected[] = {2, 0, 0, 6300, 6300, 6300, 6300, 6300};
    for (int i = 1; i <= 8; ++i) {
        ASSERT_TRUE(t.findKey(double(i)));
        EXPECT_EQ(t.asInt("AKTERT"), expected[i - 1]) << i;
        // A computed record is stamped with the day of the fake clock; a refused one keeps an
        // empty date, which tells it apart from a record whose value was really worked out.
        EXPECT_EQ(t.asString("AKTERTD"), (i == 2 || i == 3) ? "" : "2024.03.01") << i;
    }
    form.close();
}

// The same three kinds of record as in the pass over all, but here a refusal is a message to the
// user, not a line in a log.
TEST_F(SoftwareForms, SingleValueRefusesWhatItCannotComputeAndStoresTheRest) {
    addSoftware(1, "Nulla élet", {{"BAR", "1000"}, {"HVETDAT", "2023.03.01"}, {"TERVEL", "0"}});
    addSoftware(2, "Rossz nap", {{"BAR", "1000"}, {"HVETDAT", "2023.02.30"}, {"TERVEL", "2"}});
    addSoftware(3, "Fél", {{"BAR", "5"}, {"HVETDAT", "2023.03.02"}, {"TERVEL", "2"}});
    // Each record has just one thing wrong: serial 1 has a good date and no life, serial 2 a good
    // life and an impossible date. The message therefore shows which check refused it.
    const std::pair<int, const char*> refused[] = {
        {1,
         "A tervezett használati élettartam nincs megadva ! Aktulis érték számítás nem hajtható végre !!!"},
        {2, "Hibás a használatba vétel dátuma adat !!!"}};
    auto& form = showForm<masterdata::BrowseForm>(q(SoftwareValueOne));
    // The date to compute for is offered as today, taken from the fake clock.
    EXPECT_EQ(child<QDateEdit>(form, "DateTimePicker1")->date(), QDate(2024, 3, 1));
    for (const auto& [serial, message] : refused) {
        // The table is moved while the form is open; the button works on whichever record is
        // current at that moment.
        goTo(serial);
        testsupport::press(form, "BitBtn2");
        EXPECT_EQ(lastMessage(), q(message));
        // An empty date proves that the refusal came before anything was stored.
        EXPECT_EQ(software().asString("AKTERTD"), "");
    }
    // Half of the life is gone, so 5 - 2.5 = 2.5, which rounds to the even 2; rounding half up
    // would give 3 and fail here.
    goTo(3);
    testsupport::press(form, "BitBtn2");
    EXPECT_EQ(lastMessage(), q("Aktuális érték számítása és rögzítése megtörtént !!!"));
    EXPECT_EQ(software().asInt("AKTERT"), 2);
    // The open form has to show the stored value at once, without being closed and shown again.
    EXPECT_EQ(child<QLineEdit>(form, "DBEdit14")->text(), q("2"));
    form.close();
}

// --- Filter builder -----------------------------------------------------------------------------

TEST_F(SoftwareForms, FilterRowsBecomeQuotedLinesAndARefusedTextKeepsTheFilter) {
    // One row of the builder as the user types it, and the line the memo must show for it.
    struct Case {
        const char* field;
        const char* op;
        const char* value;
        const char* connector;
        const char* line;
    };
    // The field title turns into the column name, and the value is quoted whatever the type of the
    // field, numbers and dates included. An apostrophe inside the value is doubled, so O'Brien
    // becomes 'O''Brien Kft.'. With no connector the line still ends in the space that would come
    // before it.
    const Case cases[] = {
        {"Megnevezés", "=", "Office", "And", "MEGNEV = 'Office' And"},
        {"Sorszám", ">", "10", "", "SORSZ > '10' "},
        {"Gyártó", "=", "O'Brien Kft.", "", "GYARTO = 'O''Brien Kft.' "},
        {"Teljes / Frissítés", "=", "T", "", "TPF = 'T' "},
        {"Beszerzés dátuma", ">=", "2005.01.01", "Or", "BESZDAT >= '2005.01.01' Or"},
        {"Licencek száma", "<", "3", "", "LICSZ < '3' "},
    };
    // Serials on both sides of 10, so that SORSZ > '10' lets exactly one of the two through.
    addSoftware(1, "Office");
    addSoftware(12, "Office");
    auto& form = showForm<masterdata::FilterBuilderForm>(q(SoftwareFilter));
    // Qt gives keyboard focus only within an active window, and the typing below relies on focus
    // moving from field to field.
    ASSERT_TRUE(testsupport::activate(&form));
    const auto row = testsupport::filterRow(form, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The row's controls are of different classes, so they are cast to QWidget to share one
        // list, and the casts inside pick the right way to empty each. What the previous case
        // typed would otherwise run into the new text.
        for (QWidget* w : {static_cast<QWidget*>(row.field), static_cast<QWidget*>(row.op),
                           static_cast<QWidget*>(row.value), static_cast<QWidget*>(row.connector)}) {
            w->setFocus();
            if (auto* combo = qobject_cast<QComboBox*>(w)) combo->setEditText(QString());
            if (auto* edit = qobject_cast<QLineEdit*>(w)) edit->clear();
        }
        row.field->setFocus();
        testsupport::typeText(row.field, q(c.field));
        row.op->setFocus();
        testsupport::typeText(row.op, q(c.op));
        row.value->setFocus();
        testsupport::typeText(row.value, q(c.value));
        row.connector->setFocus();
        testsupport::typeText(row.connector, q(c.connector));
        // Moving the focus to the memo leaves the connector as a user would, so the row's last
        // entry is finished before the text is read.
        child<QPlainTextEdit>(form, "Memo1")->setFocus();
        EXPECT_EQ(child<QPlainTextEdit>(form, "Memo1")->toPlainText(), q(c.line));
    }

    // A good filter, shown by the tabular view's count; then junk, which keeps it and still rewrites.
    auto& grid = showForm<masterdata::GridBrowseForm>(q(SoftwareGrid));
    // The line is put straight into the memo, replacing what the rows built, so this part tests
    // the applying of a filter apart from the building of it.
    child<QPlainTextEdit>(form, "Memo1")->setPlainText(q("SORSZ > '10'"));
    child<QRadioButton>(form, "RadioButton1")->setChecked(true);
    child<QPushButton>(form, "BitBtn2")->click();
    EXPECT_EQ(software().filter(), "SORSZ > '10'");
    // Only serial 12 passes; the count comes from the tabular view, which is open at the same time
    // on the same table.
    EXPECT_EQ(label(grid, "Label2"), "1");
    // A marker in place of the count. When "1" is found again later, it must have been written
    // anew and cannot be left over from the good filter.
    grid.findChild<QLabel*>(QStringLiteral("Label2"))->setText(q("x"));
    // A doubled operator and a quote that is never closed, so the text cannot be read as a
    // condition.
    child<QPlainTextEdit>(form, "Memo1")->setPlainText(q("MEGNEV = = 'Office"));
    child<QPushButton>(form, "BitBtn2")->click();
    EXPECT_EQ(lastMessage(), q("Hibás a szűrési feltétel !!!"));
    EXPECT_EQ(fakeServices().messages.back().caption, q("Szűrő beállítása:"));
    // The refused text must leave the earlier filter in force, both its text and its switch;
    // losing either would show the user rows that had been filtered out.
    EXPECT_EQ(software().filter(), "SORSZ > '10'");
    EXPECT_TRUE(software().filtered());
    EXPECT_EQ(label(grid, "Label2"), "1");
    grid.close();
    form.close();
}

// --- Searches and the sort order ----------------------------------------------------------------

TEST_F(SoftwareForms, SearchesPutTheSortOrderBackAndTheSerialSearchTakesDigitsOnly) {
    // Sorted by manufacturer the serials run 2, 1, 3, by name 3, 2, 1. The orders differ, so a
    // wrong index cannot pass unnoticed.
    addSoftware(1, "Zeta", {{"GYARTO", "Beta"}});
    addSoftware(2, "Microsoft Office", {{"GYARTO", "Alfa"}});
    addSoftware(3, "Adobe", {{"GYARTO", "Gamma"}});
    auto& sort = showForm<masterdata::SortDialog>(q(SoftwareSort));
    // The space key selects the radio button as a keyboard user would; the index is checked only
    // after the button has been pressed.
    QTest::keyClick(child<QRadioButton>(sort, "RadioButton3"), Qt::Key_Space);
    testsupport::press(sort, "BitBtn2");
    EXPECT_EQ(software().indexName(), "GYARTO");
    EXPECT_EQ(child<QLabel>(sort, "Label2")->text(), q("Gyártó"));
    EXPECT_EQ(child<QRadioButton>(sort, "RadioButton4")->text(), q("Bezserzés dátuma"));
    sort.close();

    struct Case {
        const char* form;
        const char* typed;
        int serial;
    };
    // Each search needs an order of its own, by name, manufacturer or serial, and two of them
    // differ from the GYARTO order chosen above.
    const Case cases[] = {
        {SoftwareNameSearch, "Mic", 2}, {SoftwareMakerSearch, "Gam", 3}, {SoftwareSerialSearch, "1", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        auto& d = showForm<masterdata::SearchDialog>(q(c.form));
        EXPECT_EQ(child<QLabel>(d, "Label2")->text(), q("3"));
        // Typing alone moves the shared table; no button is pressed. "Mic" is enough to land on
        // Microsoft Office, serial 2.
        testsupport::typeText(child<QLineEdit>(d, "Edit1"), q(c.typed));
        EXPECT_EQ(software().asInt("SORSZ"), c.serial);
        d.close();
        // Closing gives back the order the user had chosen, not a default one, and it must do so
        // after every search or the next one would start from a wrong order.
        EXPECT_EQ(software().indexName(), "GYARTO");
    }

    auto& serial = showForm<masterdata::SearchDialog>(q(SoftwareSerialSearch));
    // Emptied so that the message checked below can only come from this typing.
    fakeServices().messages.clear();
    // The digit is accepted and the letter refused with a message, leaving "1" in the field.
    QTest::keyClicks(child<QLineEdit>(serial, "Edit1"), q("1a"));
    EXPECT_EQ(child<QLineEdit>(serial, "Edit1")->text(), q("1"));
    EXPECT_EQ(lastMessage(), q("Hibás a karakter (csak numerikus karakter adható meg) !!!"));
    serial.close();

    // The dialog is shown and closed once directly and then opened through the host; the choice of
    // GYARTO has to survive both.
    sort.show();
    sort.close();
    host->show(sort);
    EXPECT_TRUE(child<QRadioButton>(sort, "RadioButton3")->isChecked());
    sort.close();
}

// --- Tabular view ----------------------------------------------------------------------------

TEST_F(SoftwareForms, GridPopupItemsGovernTheirColumnsAcrossSeparators) {
    addSoftware(1, "Office");
    auto& grid = showForm<masterdata::GridBrowseForm>(q(SoftwareGrid));
    // The menu holds 27 column items and 4 separators. The column an item governs is its position
    // less the separators above it: item 4 has one above it and governs column 3, item 30 has four
    // and governs column 26.
    const QList<QAction*> items = grid.popupItems();
    ASSERT_EQ(items.size(), 31);
    for (int separator : {3, 8, 17, 28})
        EXPECT_TRUE(items[separator]->isSeparator()) << separator;
    EXPECT_EQ(items[4]->text(), q("Gyártó"));
    items[4]->trigger();
    EXPECT_FALSE(grid.model()->isColumnVisible(3));
    EXPECT_EQ(grid.model()->columns()[3].field, "GYARTO");
    items[30]->trigger();
    EXPECT_FALSE(grid.model()->isColumnVisible(26));
    EXPECT_EQ(grid.model()->columns()[26].field, "EB");
    grid.close();
    // Shown again through the host, the view keeps the column hidden; a second trigger of the same
    // item brings it back.
    host->show(grid);
    EXPECT_FALSE(grid.model()->isColumnVisible(3));
    items[4]->trigger();
    EXPECT_TRUE(grid.model()->isColumnVisible(3));
    grid.close();
}

// The tabular view starts with its columns fitted to their titles and values, no wider than their own
// widths where the values are shorter; centred columns centre their cells and titles,
// the others keep texts to the left and leave their titles to the header.
TEST_F(SoftwareForms, GridColumnsStartWithTheirWidthsAndCentring) {
    addSoftware(1, "Office", {{"BAR", "12500"}});
    auto& grid = showForm<masterdata::GridBrowseForm>(q(SoftwareGrid));
    ui::TableModel* model = grid.model();
    QHeaderView* header = grid.grid()->horizontalHeader();
    const struct {
        int column;
        const char* field;
        int width; // 0: not given
        bool centred;
    } cases[] = {{0, "SORSZ", 55, true}, {1, "MEGNEV", 0, false}, {4, "VERZIO", 120, false},
                 {6, "NYELV", 0, true},  {18, "BAR", 90, true},   {26, "EB", 200, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        // Guards the table of cases: if the columns were ever reordered, the checks would
        // otherwise run against the wrong one.
        ASSERT_EQ(model->columns()[std::size_t(c.column)].field, c.field);
        // The needed width is the larger of the title's and the cells' size hints. The cast is
        // there because QTableView makes sizeHintForColumn protected while its base class leaves
        // it public.
        if (c.width) {
            // The given width is the most a column takes where its title and values need less.
            const int need = std::max(header->sectionSizeHint(c.column),
                                      static_cast<QAbstractItemView*>(grid.grid())->sizeHintForColumn(c.column));
            // A column is never narrower than its contents need, up to 320 pixels; contents
            // needing 400 only have to get 320.
            EXPECT_GE(header->sectionSize(c.column), std::min(need, 320));
            // Where the contents need less than the given width, the column must stay below it:
            // VERZIO needing 60 may be anything from 60 to 119. A wider need is left to the lower
            // bound alone.
            if (need < c.width) {
                EXPECT_LT(header->sectionSize(c.column), c.width);
            }
        }
        const QVariant cell = model->data(model->index(0, c.column), Qt::TextAlignmentRole);
        const QVariant title = model->headerData(c.column, Qt::Horizontal, Qt::TextAlignmentRole);
        if (c.centred) {
            EXPECT_EQ(cell.value<Qt::Alignment>(), Qt::AlignHCenter | Qt::AlignVCenter);
            EXPECT_EQ(title.value<Qt::Alignment>(), Qt::AlignHCenter | Qt::AlignVCenter);
        } else {
            EXPECT_EQ(cell.value<Qt::Alignment>(), Qt::AlignLeft | Qt::AlignVCenter);
            EXPECT_FALSE(title.isValid());
        }
    }
    // A width the user drags stays until the program ends, like a hidden column.
    header->resizeSection(4, 300);
    grid.close();
    host->show(grid);
    EXPECT_EQ(header->sectionSize(4), 300);
    grid.close();
}

// --- Lists and the data sheet ---------------------------------------------------------------------

TEST_F(SoftwareForms, FullAndMiddleListsStartEachSoftwareOnAPageTheSimpleOneRunsOn) {
    for (int i = 1; i <= 3; ++i)
        addSoftware(i, "Szoftver " + std::to_string(i), {{"GYARTO", "Alfa"}});
    struct Case {
        const char* report;
        int pages;
        bool headings;
    };
    // Three software give three pages where each starts its own, and one page where the list runs
    // on.
    const Case cases[] = {{SoftwareFullList, 3, true},
                          {SoftwareMiddleList, 3, true},
                          {SoftwareSimpleList, 1, false},
                          {SoftwareValueList, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.report);
        // Emptied for each report, so that a size of one means this report printed exactly once.
        docs.clear();
        ASSERT_TRUE(store::openReport(q(c.report)));
        ASSERT_EQ(docs.size(), 1u);
        EXPECT_EQ(docs[0].pageCount(), c.pages);
        // The last software must stand on the last page, which a report padded with blank pages
        // would fail.
        EXPECT_NE(docs[0].pages.back().find(q("Szoftver 3")), nullptr);
        // With no associations, both headings still print with their column heads.
        const QStringList texts = docs[0].pages[0].texts();
        // Compared with the flag and not just expected true, so the two short lists must also be
        // without the headings.
        EXPECT_EQ(texts.contains(q("Társított hardver eszközök")), c.headings);
        EXPECT_EQ(texts.contains(q("Társított hardver elemek")), c.headings);
        EXPECT_EQ(texts.contains(q("Elem megnevezése")), c.headings);
        // Converted to std::string because comparing two character pointers would compare
        // addresses and not the names.
        if (c.report != std::string(SoftwareValueList)) {
            EXPECT_TRUE(texts.contains(q("Gyártó::")));
            EXPECT_TRUE(texts.contains(q("Frissítés erről::")));
        }
    }
}

// Printing has to walk the table to find its software, and the user must not notice: the filter,
// the order and the current record are checked afterwards.
TEST_F(SoftwareForms, ViewPrintsTheSoftwareUnderAFilterAndAnOrderAndStaysOnIt) {
    addSoftware(1, "Zeta");
    addSoftware(2, "Alfa");
    addSoftware(3, "Béta");
    {
        // A cursor of its own, released from the link to the software table, so the row can be
        // written for serial 2 whichever software is current.
        const std::unique_ptr<dbase::Table> own = dbase::Table::cursorOf(table("tbl_Szoftver_szg"));
        own->setMasterSource(nullptr);
        addRecord(*own, {{"SZGSORSZ", "10"}, {"SZGMEGN", "Szerver"}, {"SZVSORSZ", "2"}});
    }
    auto& t = software();
    t.setIndexName("MEGNEV");
    // Hides Béta only. Two records stay in view, so a single printed page shows that the current
    // software is printed and not the filtered set.
    t.setFilter("SORSZ <> 3");
    t.setFiltered(true);
    goTo(2);
    // Taken after goTo, as the record the form must still stand on once the print is done.
    const auto rec = t.recNo();
    auto& form = showForm<masterdata::BrowseForm>(q(SoftwareView));
    EXPECT_EQ(label(form, "Label2"), "2");
    QTest::mouseClick(child<QWidget>(form, "SpeedButton1"), Qt::LeftButton);
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_EQ(docs[0].pageCount(), 1);
    const QStringList texts = docs[0].pages[0].texts();
    EXPECT_TRUE(texts.contains(q("Tárolt Szoftver Adatai")));
    EXPECT_TRUE(texts.contains(q("Alfa")));
    EXPECT_FALSE(texts.contains(q("Zeta")));
    EXPECT_TRUE(texts.contains(q("Szerver")));
    // The device heading stands above its row, the element heading below it.
    EXPECT_LT(texts.indexOf(q("Társított hardver eszközök")), texts.indexOf(q("Szerver")));
    EXPECT_LT(texts.indexOf(q("Szerver")), texts.indexOf(q("Társított hardver elemek")));
    // The record number is compared and not the serial, so the table must be on the same physical
    // record under the same index and filter.
    EXPECT_EQ(t.recNo(), rec);
    EXPECT_EQ(t.indexName(), "MEGNEV");
    EXPECT_EQ(t.filter(), "SORSZ <> 3");
    EXPECT_TRUE(t.filtered());
    form.close();
}

} // namespace
