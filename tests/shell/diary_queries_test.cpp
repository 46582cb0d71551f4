// The diary's period queries: the day ranges over the calendar's edges as pure functions, and the
// query against a diary table (heading or message, done entries left out, an earlier filter back).
#include "shell/diary_queries.h"

#include "shell_fixture.h"

#include "dbase/table.h"

#include <QDialog>
#include <QLabel>

#include <gtest/gtest.h>

namespace {

using namespace shelltest;
using shell::DiaryPeriod;
using testsupport::q;

// Pins the exact filter text for a period and a given day, with no table involved. Week, Month and
// Year start at today, not at the start of the period, and end on Sunday, the last day of the
// month or 31 December: Thursday 2026.12.31 gives a week up to 2027.01.03. Overdue runs the other
// way, from 1 January of the same year up to and including today. Dates are written year first and
// zero-padded, so comparing them as text follows the calendar.
TEST(DiaryPeriods, FilterTextsOverTheCalendarsEdges) {
    struct Case {
        DiaryPeriod period;
        QDate today;
        const char* filter;
    } cases[] = {
        {DiaryPeriod::Today, {2026, 3, 5}, "DAT='2026.03.05' and OK<>'true'"},
        {DiaryPeriod::Week, {2026, 3, 5}, "DAT>='2026.03.05' and DAT<='2026.03.08' and OK<>'true'"},
        {DiaryPeriod::Week,
         {2026, 3, 8},
         "DAT>='2026.03.08' and DAT<='2026.03.08' and OK<>'true'"}, // a Sunday
        {DiaryPeriod::Week, {2026, 12, 31}, "DAT>='2026.12.31' and DAT<='2027.01.03' and OK<>'true'"},
        {DiaryPeriod::Week, {2024, 2, 29}, "DAT>='2024.02.29' and DAT<='2024.03.03' and OK<>'true'"},
        {DiaryPeriod::Month, {2026, 3, 5}, "DAT>='2026.03.05' and DAT<='2026.03.31' and OK<>'true'"},
        {DiaryPeriod::Month, {2026, 4, 30}, "DAT>='2026.04.30' and DAT<='2026.04.30' and OK<>'true'"},
        {DiaryPeriod::Month, {2024, 2, 10}, "DAT>='2024.02.10' and DAT<='2024.02.29' and OK<>'true'"},
        {DiaryPeriod::Month, {2024, 2, 29}, "DAT>='2024.02.29' and DAT<='2024.02.29' and OK<>'true'"},
        {DiaryPeriod::Year, {2026, 12, 31}, "DAT>='2026.12.31' and DAT<='2026.12.31' and OK<>'true'"},
        {DiaryPeriod::Year, {2024, 2, 29}, "DAT>='2024.02.29' and DAT<='2024.12.31' and OK<>'true'"},
        {DiaryPeriod::Year, {2027, 1, 1}, "DAT>='2027.01.01' and DAT<='2027.12.31' and OK<>'true'"},
        {DiaryPeriod::Overdue, {2027, 1, 1}, "DAT>='2027.01.01' and DAT<='2027.01.01' and OK<>'true'"},
        {DiaryPeriod::Overdue, {2024, 2, 29}, "DAT>='2024.01.01' and DAT<='2024.02.29' and OK<>'true'"},
        {DiaryPeriod::Overdue, {2026, 12, 31}, "DAT>='2026.01.01' and DAT<='2026.12.31' and OK<>'true'"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shell::diaryFilter(c.period, c.today), c.filter) << c.today.toString().toStdString();
}

// The list form: records what the diary looked like while it was up.
class ListForm : public QDialog {
public:
    // The label starts with the heading of the Today period. A heading that was never set would
    // still pass for Today on the first round, but not on the second, where Today follows Overdue.
    explicit ListForm(dbase::Table& diary) : diary_(diary) {
        auto* heading = new QLabel(QStringLiteral("Mai napra szóló határidő napló bejegyzések száma"), this);
        heading->setObjectName(QStringLiteral("Label1"));
    }
    std::string filterWhileShown;
    std::vector<std::string> datesShown;

protected:
    // Reads the diary inside the show event, because the query's filter is in force only while the
    // form is up. The dates are cleared first so that they belong to the latest showing, and the
    // form hides itself so that no user is needed to close it.
    void showEvent(QShowEvent* e) override {
        QDialog::showEvent(e);
        filterWhileShown = diary_.filter();
        datesShown.clear();
        for (diary_.first(); !diary_.eof(); diary_.next())
            datesShown.push_back(diary_.asString("DAT"));
        hide();
    }

private:
    // Borrowed from the data module, which has to outlive the form.
    dbase::Table& diary_;
};

class DiaryQuery : public ShellTest {
protected:
    // The data module comes first because the form takes its diary table, and the form host before
    // the form that is added to it.
    void SetUp() override {
        ShellTest::SetUp();
        openDataModule();
        openFormHost();
        // The host takes ownership of the form; list is a plain pointer to it. The cast holds
        // because the object added here is a ListForm.
        list = static_cast<ListForm*>(
            &host->add(q(shell::DiaryListForm), std::make_unique<ListForm>(dm->tbl_HInaplo)));
        // Dates sit on both sides of the periods' edges around 2024.02.29. The 28th and the 29th
        // each have a done and an open entry, so the date alone can't decide what is listed.
        for (const auto& [date, done] :
             std::initializer_list<std::pair<const char*, bool>>{{"2023.12.31", false},
                                                                 {"2024.01.01", false},
                                                                 {"2024.02.28", true},
                                                                 {"2024.02.28", false},
                                                                 {"2024.02.29", false},
                                                                 {"2024.02.29", true},
                                                                 {"2024.03.03", false},
                                                                 {"2024.03.04", false},
                                                                 {"2024.12.31", false},
                                                                 {"2025.01.01", false}})
            addRecord(dm->tbl_HInaplo,
                      {{"DAT", date}, {"TIME", "08:00"}, {"SZOV", "Teendő"}, {"OK", done ? "T" : "F"}});
    }
    QString heading() const { return list->findChild<QLabel*>(QStringLiteral("Label1"))->text(); }
    ListForm* list = nullptr;
};

// The leap day is a Thursday. Its week ends on 2024.03.03, leaving out the 4th; its month ends the
// same day; its year stops before 2025.01.01; and Overdue starts at 2024.01.01, leaving out
// 2023.12.31.
TEST_F(DiaryQuery, ListsTheOpenEntriesOfEachPeriodUnderItsHeading) {
    const QDate leapDay(2024, 2, 29);
    struct Case {
        DiaryPeriod period;
        const char* heading;
        std::vector<std::string> dates;
    } cases[] = {
        {DiaryPeriod::Today, "Mai napra szóló határidő napló bejegyzések száma", {"2024.02.29"}},
        {DiaryPeriod::Week,
         "Erre a hétre szóló határidő napló bejegyzések száma",
         {"2024.02.29", "2024.03.03"}},
        {DiaryPeriod::Month, "Erre a hónapra szóló határidő napló bejegyzések száma", {"2024.02.29"}},
        {DiaryPeriod::Year,
         "Erre az évre szóló határidő napló bejegyzések száma",
         {"2024.02.29", "2024.03.03", "2024.03.04", "2024.12.31"}},
        {DiaryPeriod::Overdue,
         "Lejárt határidő napló bejegyzések száma",
         {"2024.01.01", "2024.02.28", "2024.02.29"}},
    };
    // Runs with the earlier filter switched on and then off, since its text and its switch must
    // both come back. No record has that SZOV value, so a query that let the earlier filter stay
    // in force would list nothing.
    for (bool earlierOn : {true, false}) {
        dm->tbl_HInaplo.setFilter("SZOV='Más'");
        dm->tbl_HInaplo.setFiltered(earlierOn);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.heading);
            fake().reset();
            // The return value is the number of entries listed.
            EXPECT_EQ(shell::runDiaryQuery(c.period, *dm, *host, fake(), leapDay), (long long)c.dates.size());
            EXPECT_TRUE(fake().messages.empty());
            EXPECT_EQ(heading(), q(c.heading));
            EXPECT_EQ(list->filterWhileShown, shell::diaryFilter(c.period, leapDay));
            EXPECT_EQ(list->datesShown, c.dates);
            EXPECT_EQ(dm->tbl_HInaplo.filter(), "SZOV='Más'");
            EXPECT_EQ(dm->tbl_HInaplo.filtered(), earlierOn);
        }
    }
}

// Each day is chosen so that its period falls into a gap between the open entries. From Tuesday
// 2024.03.05 the week reaches the 10th and the month the 31st, while the nearest entries are on
// 03.04 and 12.31; 2025.01.02 starts one day after the last entry.
TEST_F(DiaryQuery, APeriodWithoutOpenEntriesSaysSo) {
    struct Case {
        DiaryPeriod period;
        QDate today;
        const char* message;
    } cases[] = {
        {DiaryPeriod::Today,
         {2024, 3, 1},
         "Mai napra nincs a határidő naplóba bejegyzett és el nem végzett feladat !!!"},
        {DiaryPeriod::Week,
         {2024, 3, 5},
         "Erre a hétre nincs a határidő naplóba bejegyzett és el nem végzett feladat !!!"},
        {DiaryPeriod::Month,
         {2024, 3, 5},
         "Erre a hónapra nincs a határidő naplóba bejegyzett és el nem végzett feladat !!!"},
        {DiaryPeriod::Year,
         {2025, 1, 2},
         "Erre az évre nincs a határidő naplóba bejegyzett és el nem végzett feladat !!!"},
        {DiaryPeriod::Overdue,
         {2026, 6, 1},
         "Nincs erre az évre bejegyzett, és a mai napig el nem végzett (lejárt) határidő !!!"},
    };
    // Any showing of the form would write a filter text here, so the check after the loop can tell
    // that it never came up.
    list->filterWhileShown.clear();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        fake().reset();
        // The opposite of the query's own condition on OK, so a query filter left behind can't
        // pass for this one.
        dm->tbl_HInaplo.setFilter("OK='true'");
        dm->tbl_HInaplo.setFiltered(true);
        EXPECT_EQ(shell::runDiaryQuery(c.period, *dm, *host, fake(), c.today), 0);
        ASSERT_EQ(fake().messages.size(), 1u);
        EXPECT_EQ(fake().messages[0].text, q(c.message));
        EXPECT_EQ(fake().messages[0].caption, q("Figyelem:"));
        EXPECT_EQ(fake().messages[0].buttons, ui::Buttons(ui::Button::Ok));
        EXPECT_EQ(dm->tbl_HInaplo.filter(), "OK='true'");
        EXPECT_TRUE(dm->tbl_HInaplo.filtered());
        // The two done entries, of 02.28 and 02.29: the restored filter is really in force again,
        // not just its text.
        EXPECT_EQ(dm->tbl_HInaplo.recordCount(), 2u);
    }
    EXPECT_TRUE(list->filterWhileShown.empty()) << "no list without entries";
}

} // namespace
