// The repair category chains driven as a user drives them: bounds typed into the repair-date and
// further-examination definition forms, "Elkészít" pressed, the result form's counts of repairs,
// maintenances and planned maintenances read. Refusals come in each form's own order: the
// further-examination form checks everything before it empties the scratch table, the repair-date
// form empties it before it looks for blanks and impossible days.

#include "shell/commands.h"
#include "statistics/category_members.h"
#include "statistics/category_names.h"
#include "statistics/forms.h"
#include "statistics/repair_categories.h"
#include "statistics/share_forms.h"

#include "tests/support/data_module_fixture.h"
#include "tests/support/fake_services.h"
#include "tests/support/other_process.h"
#include "ui/db_grid.h"

#include "dbase/table.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

namespace {

using namespace statistics;
using testsupport::child;
using testsupport::fakeServices;
using testsupport::q;

std::string fileBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A repair record: its date, days to a further examination, and the three flags.
struct Repair {
    const char* dat;
    const char* days;
    bool jav, karb, tkarb;
    const char* place = "A";
};

class RepairCategories : public testsupport::DataModuleTest {
protected:
    void SetUp() override {
        DataModuleTest::SetUp();
        openDataModule();
        openFormHost(true);
        createForms(*host);
    }
    void TearDown() override {
        for (const QString& n : host->names())
            if (QDialog* f = host->made(n)) f->hide(); // a form never made has nothing to hide
        DataModuleTest::TearDown();
    }
    void add(const std::vector<Repair>& repairs) {
        dbase::Table& t = table("tbl_Jav_karb");
        for (const Repair& r : repairs) {
            testsupport::FieldValues v{{"DAT", r.dat}, {"HELYSZ", r.place}};
            if (*r.days) v.emplace_back("TVIZSGSZ", r.days);
            for (const auto& [name, on] : {std::pair{"JAV", r.jav}, {"KARB", r.karb}, {"TKARB", r.tkarb}})
                v.emplace_back(name, on ? "T" : "F");
            testsupport::addRecord(t, v);
        }
    }
    CategoryDefinitionForm& open(const char* name) { return showForm<CategoryDefinitionForm>(q(name)); }
    void type(QDialog& f, int edit, const QString& keys, int at = 0) {
        auto* e = child<QLineEdit>(f, QStringLiteral("MaskEdit%1").arg(edit));
        e->setFocus();
        QTest::keyClick(e, Qt::Key_Home);
        e->setCursorPosition(at);
        QTest::keyClicks(e, keys);
    }
    void make(QDialog& f) { QTest::mouseClick(child<QPushButton>(f, "BitBtn2"), Qt::LeftButton); }
    CategoryDistributionForm& result(const char* name) { return hostForm<CategoryDistributionForm>(q(name)); }
    QStringList column(QDialog& f, int c) {
        QStringList out;
        auto* m = child<ui::DbGrid>(f, "DBGrid1")->model();
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->index(r, c).data().toString().trimmed();
        return out;
    }
    QStringList titles(QDialog& f) {
        QStringList out;
        auto* m = child<ui::DbGrid>(f, "DBGrid1")->model();
        for (int c = 0; c < m->columnCount(); ++c)
            out << m->headerData(c, Qt::Horizontal).toString();
        return out;
    }
    // This copy's own scratch table file.
    std::filesystem::path tmpFile() { return dm->database().resolve(dm->tbl_tmp.fileName()); }
};

// Repair dates: bounds inclusive, overlapping ranges count a repair twice, one record can raise
// several counts of a row, a stored date that names no day and a deleted record lie in no range,
// rows stand in label order; the repair log's filter is honoured and its cursor stays where it was.
TEST_F(RepairCategories, RepairDateRangesCountTheThreeKindsOfWork) {
    add({{"2005.06.15", "", true, true, false},
         {"2005.03.01", "", false, false, true},
         {"2005.03.01", "", true, false, false, "B"},
         {"2004.12.31", "", true, false, false},
         {"2005.02.30", "", true, true, true}, // no day of the calendar
         {"", "", true, true, true},
         {"2005.01.01", "", true, false, false},
         {"2005.04.04", "", true, true, true}});
    dbase::Table& repairs = table("tbl_Jav_karb");
    repairs.setIndexName(""); // the last one added
    repairs.last();
    repairs.remove();
    repairs.setIndexName("DAT");
    repairs.first();
    repairs.next();
    const std::uint32_t at = repairs.recNo();
    dbase::Table& tmp = table("tbl_tmp");
    tmp.setIndexName("CARB");

    auto& f = open(names::RepairDateRanges);
    EXPECT_EQ(f.windowTitle(), q(" Dátumkategóriák megadása:"));
    EXPECT_EQ(child<QLineEdit>(f, "MaskEdit1")->displayText(), q("    .  .  "));
    type(f, 1, "20050601");
    type(f, 2, "20051231");
    type(f, 3, "20050101");
    type(f, 4, "20050630");
    type(f, 7, "20050301");
    type(f, 8, "20050301");
    make(f);
    ASSERT_TRUE(fakeServices().messages.empty()) << fakeServices().messages[0].text.toStdString();

    auto& r = result(names::RepairDateResult);
    ASSERT_TRUE(r.isVisible());
    EXPECT_EQ(r.windowTitle(),
              q("Javítás / karbantartás adatok megoszlása  /Javítás dátuma kategóriák szerint szerint/:"));
    EXPECT_EQ(child<QLabel>(r, "Label1")->text(), q("Tárolt javítás / karbantartás adatrekordok száma"));
    EXPECT_EQ(child<QLabel>(r, "Label2")->text(), "7");
    EXPECT_EQ(titles(r), (QStringList{q("Javítás dátuma - dátumkategória"), q("Javítások száma"),
                                      q("Karbantart.-ok száma"), q("Terv. karb.-ok száma")}));
    EXPECT_EQ(column(r, 0),
              (QStringList{"2005.01.01 - 2005.06.30", "2005.03.01 - 2005.03.01", "2005.06.01 - 2005.12.31"}));
    EXPECT_EQ(column(r, 1), (QStringList{"3", "1", "1"}));
    EXPECT_EQ(column(r, 2), (QStringList{"1", "0", "1"}));
    EXPECT_EQ(column(r, 3), (QStringList{"1", "1", "0"}));
    EXPECT_EQ(tmp.indexName(), "CARA");
    for (tmp.first(); !tmp.eof(); tmp.next())
        EXPECT_TRUE(tmp.isBlank("NUMA"));
    EXPECT_EQ(r.findChild<QPushButton*>("BitBtn2"), nullptr); // no chart
    EXPECT_EQ(repairs.recNo(), at);

    // No share of the whole: a double click does nothing.
    auto* grid = child<ui::DbGrid>(r, "DBGrid1");
    const QRect cell = grid->visualRect(grid->model()->index(0, 0));
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_TRUE(fakeServices().messages.empty());
    EXPECT_FALSE(hostForm<ShareForm>(q(ShareFormName)).isVisible());

    // Closed: the scratch table's index as it was; the grid no longer shows it.
    r.hide();
    EXPECT_EQ(tmp.indexName(), "CARB");
    EXPECT_EQ(grid->model()->rowCount(), 0);

    // The repair log filtered: only the records it shows count, and Label2 is its count.
    repairs.setFilter("HELYSZ = 'B'");
    repairs.setFiltered(true);
    make(f);
    ASSERT_TRUE(r.isVisible());
    EXPECT_EQ(child<QLabel>(r, "Label2")->text(), "1");
    EXPECT_EQ(column(r, 1), (QStringList{"1", "1", "0"}));
    EXPECT_EQ(column(r, 3), (QStringList{"0", "0", "0"}));
}

// Days until a further examination: an empty value lies in no range, 0 lies in a range from 0, the
// bounds are trimmed wherever they were typed in the three positions, "10 - 20" stands before
// "5 - 30"; two categories with the same bounds count into the first of their rows.
TEST_F(RepairCategories, FurtherExaminationRangesCompareWholeNumbers) {
    add({{"2005.01.01", "0", true, false, false},
         {"2005.01.01", "5", false, true, false},
         {"2005.01.01", "30", false, false, true},
         {"2005.01.01", "", true, true, true},
         {"2005.01.01", "15", true, false, false},
         {"2005.01.01", "31", true, false, false}});
    auto& f = open(names::RepairDaysRanges);
    EXPECT_EQ(f.windowTitle(), q(" Kategóriák megadása:"));
    type(f, 1, "0");
    type(f, 2, "5", 2);
    type(f, 3, "5", 1);
    type(f, 4, "30");
    type(f, 5, "10");
    type(f, 6, "20");
    type(f, 9, "10");
    type(f, 10, "20");
    make(f);
    ASSERT_TRUE(fakeServices().messages.empty()) << fakeServices().messages[0].text.toStdString();
    auto& r = result(names::RepairDaysResult);
    ASSERT_TRUE(r.isVisible());
    EXPECT_EQ(r.windowTitle(), q("Javítás / karbantartás adatok megoszlása  /További vizsgálat szükségessége "
                                 "szerint szerint/:"));
    EXPECT_EQ(titles(r).front(), q("További vizsgálat szükséges [nap]"));
    EXPECT_EQ(column(r, 0), (QStringList{"0 - 5", "10 - 20", "10 - 20", "5 - 30"}));
    EXPECT_EQ(column(r, 1), (QStringList{"1", "2", "0", "1"}));
    EXPECT_EQ(column(r, 2), (QStringList{"1", "0", "0", "1"}));
    EXPECT_EQ(column(r, 3), (QStringList{"0", "0", "0", "1"}));
    EXPECT_EQ(r.CategoryBounds[2], "5");
    EXPECT_EQ(r.CategoryBounds[3], "30");
}

// Every refusal: its message in the form's order, no result form; the further-examination form and
// the repair-date form's first checks leave the scratch table as it was, the repair-date form's later
// checks leave it emptied.
TEST_F(RepairCategories, RefusedBoundsInEachFormsOrder) {
    add({{"2005.01.01", "5", true, false, false}});
    dbase::Table& tmp = table("tbl_tmp");
    struct Key {
        int edit;
        const char* keys;
        int at = 0; // the position typing starts at
    };
    struct Case {
        const char* form;
        std::vector<Key> keys;
        const char* message; // shown under "Hiba:", or the error handler's text
        bool emptied;        // the scratch table emptied before the refusal
    };
    const char* const Date = names::RepairDateRanges;
    const char* const Days = names::RepairDaysRanges;
    const Case cases[] = {
        {Date, {}, "Nincs megadva dátum kategória !!!", false},
        {Date, {{1, "03", 5}, {2, "04", 5}}, "Nincs megadva dátum kategória !!!", false},
        {Date, {{3, "20050101", 0}}, "A dátum kategória alsó és felső értékét is meg kell adni !!!", false},
        {Date,
         {{1, "03", 5}, {2, "20050101", 0}},
         "A dátum kategória alsó és felső értékét is meg kell adni !!!",
         false},
        {Date,
         {{9, "20051231", 0}, {10, "20050101", 0}},
         "A dátum kategória alsó értéke nem lehet nagyobb mint a felső érték !!!",
         false},
        {Date,
         {{1, "200501", 0}, {2, "200502", 0}},
         "A dátum kategória csak numerikus karaktereket tartalmazhat (0 - 9) !!!",
         true},
        {Date,
         {{1, "20050101", 0}, {2, "20050201", 0}, {3, "03", 5}, {4, "04", 5}},
         "A dátum kategória csak numerikus karaktereket tartalmazhat (0 - 9) !!!",
         true},
        {Date, {{1, "20050230", 0}, {2, "20050301", 0}}, "'2005.02.30' nem érvényes dátum !", true},
        {Days, {}, "Nincs megadva kategória !!!", false},
        {Days, {{5, "7", 0}}, "A kategória alsó és felső értékét is meg kell adni !!!", false},
        {Days,
         {{1, "1", 0}, {2, "2", 2}, {3, "1", 0}},
         "A kategória alsó és felső értékét is meg kell adni !!!",
         false},
        {Days,
         {{1, "1", 0}, {2, "1", 0}, {3, "1 3", 0}, {4, "30", 0}},
         "A kategória csak numerikus karaktereket tartalmazhat (0 - 9) !!!",
         false},
        // A digit past the three places, a comma or a minus is refused, not read as 12, 15 or 20.
        {Days,
         {{1, "12 5", 0}, {2, "20", 0}},
         "A kategória csak numerikus karaktereket tartalmazhat (0 - 9) !!!",
         false},
        {Days,
         {{1, "1,5", 0}, {2, "20", 0}},
         "A kategória csak numerikus karaktereket tartalmazhat (0 - 9) !!!",
         false},
        {Days,
         {{1, "5", 0}, {2, "-20", 0}},
         "A kategória csak numerikus karaktereket tartalmazhat (0 - 9) !!!",
         false},
        {Days,
         {{1, "5", 0}, {2, "1000", 0}},
         "A kategória csak numerikus karaktereket tartalmazhat (0 - 9) !!!",
         false},
        {Days,
         {{3, "30", 0}, {4, "5", 0}},
         "A kategória alsó értéke nem lehet nagyobb mint a felső érték !!!",
         false},
        {Days,
         {{1, "100", 0}, {2, "99", 0}},
         "A kategória alsó értéke nem lehet nagyobb mint a felső érték !!!",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.form) + " " + c.message);
        fakeServices().messages.clear();
        if (tmp.recordCount() == 0) { // the earlier run's row back
            tmp.append();
            tmp.setString("CARA", "an earlier run");
            tmp.post();
        }
        const std::string before = fileBytes(tmpFile());
        auto& f = open(c.form);
        for (const Key& k : c.keys)
            type(f, k.edit, k.keys, k.at);
        make(f);
        ASSERT_EQ(fakeServices().messages.size(), 1u);
        EXPECT_EQ(fakeServices().messages[0].text, q(c.message));
        EXPECT_FALSE(result(names::RepairDateResult).isVisible());
        EXPECT_FALSE(result(names::RepairDaysResult).isVisible());
        if (c.emptied)
            EXPECT_EQ(tmp.recordCount(), 0u);
        else
            EXPECT_EQ(fileBytes(tmpFile()), before);
        f.hide();
    }
}

// Another program holding the scratch table: the refusal is shown and the run stops there, for
// both repair forms; with an empty repair log the menu command opens nothing.
TEST_F(RepairCategories, AHeldScratchTableOrAnEmptyLogOpensNothing) {
    EXPECT_FALSE(shell::passesGuard(dm.get(), q("javítás / karbantartás"), false, fakeServices()));
    ASSERT_EQ(fakeServices().messages.size(), 1u);
    EXPECT_EQ(fakeServices().messages[0].text, q("Üres a javítás / karbantartás adattábla !!!"));
    for (const char* handler : {"Dtum2Click", "ovvizsgszks1Click"}) {
        const shell::Command* command = shell::findCommand(q(handler));
        ASSERT_NE(command, nullptr);
        EXPECT_NE(host->form(command->target), nullptr) << handler;
    }

    add({{"2005.01.01", "5", true, false, false}});
    testsupport::OtherProcessHolds other(tmpFile());
    ASSERT_TRUE(other.holding());
    const std::pair<const char*, const char*> forms[] = {{names::RepairDateRanges, names::RepairDateResult},
                                                         {names::RepairDaysRanges, names::RepairDaysResult}};
    for (const auto& [form, res] : forms) {
        SCOPED_TRACE(form);
        fakeServices().messages.clear();
        auto& f = open(form);
        type(f, 1, form == names::RepairDateRanges ? "20050101" : "1");
        type(f, 2, form == names::RepairDateRanges ? "20051231" : "9");
        make(f);
        ASSERT_EQ(fakeServices().messages.size(), 1u);
        EXPECT_EQ(fakeServices().messages[0].text, q("Hiba: DBIERR_NEEDEXCLACCESS !!!"));
        EXPECT_EQ(fakeServices().messages[0].caption, q("Tmp_STAT:"));
        EXPECT_FALSE(result(res).isVisible());
        f.hide();
    }
}

// The counting on its own: every category counts, a category left out stays at 0, a bound that
// is no date is refused before anything is counted, a row the scratch table does not hold is
// reported once per category that has records.
TEST_F(RepairCategories, CountingAndRowsWithoutTheForms) {
    add({{"2024.02.29", "3", true, true, false}, {"2023.02.28", "", false, false, true}});
    dbase::Table& repairs = table("tbl_Jav_karb");
    BoundTexts bounds;
    bounds[0] = "2024.02.29";
    bounds[1] = "2024.02.29";
    bounds[4] = "2023.01.01";
    bounds[5] = "2024.12.31";
    const std::array<RepairCount, 5> counts = countRepairCategories(repairs, RepairScan::Date, bounds);
    EXPECT_EQ(counts[0], (RepairCount{1, 1, 1, 0}));
    EXPECT_EQ(counts[1], RepairCount{});
    EXPECT_EQ(counts[2], (RepairCount{2, 1, 1, 1}));

    BoundTexts bad = bounds;
    bad[5] = "2023.02.29";
    EXPECT_ANY_THROW(countRepairCategories(repairs, RepairScan::Date, bad));

    dbase::Table& tmp = table("tbl_tmp");
    tmp.append();
    tmp.setString("CARA", repairCategoryLabel(bounds[4], bounds[5]).toStdString());
    tmp.post();
    int missing = 0, failed = 0;
    addRepairCounts(
        tmp, bounds, counts, [&] { ++missing; }, [&] { ++failed; });
    EXPECT_EQ(missing, 1);
    EXPECT_EQ(failed, 0);
    tmp.first();
    EXPECT_EQ(tmp.asInt("NUMB"), 1);
    EXPECT_EQ(tmp.asInt("NUMC"), 1);
    EXPECT_EQ(tmp.asInt("NUMD"), 1);
}

} // namespace
