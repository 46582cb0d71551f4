// The deadline diary driven as a user does: the calendar day with its name days, the entry forms with
// their checks, marking an entry done, deleting it, the filter a period query left in force back after
// the maintenance form, the view's print and the search by text.
#include "diary/entry_form.h"
#include "diary/entry_views.h"
#include "diary/form_names.h"
#include "diary/forms.h"
#include "diary/maintenance_form.h"
#include "diary/name_days.h"
#include "masterdata/search_dialog.h"
#include "shell/diary_queries.h"
#include "tests/support/data_module_fixture.h"
#include "tests/support/fake_services.h"
#include "tests/support/typing.h"
#include "ui/report/document.h"
#include "ui/db_grid.h"
#include "ui/report/preview.h"

#include "dbase/table.h"

#include <QAccessible>
#include <QCalendarWidget>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using testsupport::child;
using testsupport::press;
using testsupport::q;

// The fake services are shared by all the tests here and collect the messages the program shows,
// so a test that expects an exact list calls reset() just before the action it checks.
testsupport::FakeServices& fake() {
    return testsupport::fakeServices();
}

// In a leap year 24 February has no row, and 25 to 29 February look up the row of the day before:
// 2028.02.25 reads "02.24" and 2028.02.29 reads "02.28". From 1 March the key is the date's own
// again. 2100 is no leap year, so its 25 February keeps "02.25".
TEST(NameDays, KeysAroundTheLeapDay) {
    struct Case {
        QDate day;
        const char* key; // nullptr: no row
    } cases[] = {
        {{2027, 2, 24}, "02.24"}, {{2028, 2, 24}, nullptr}, {{2028, 2, 25}, "02.24"},
        {{2028, 2, 29}, "02.28"}, {{2100, 2, 25}, "02.25"}, {{2028, 3, 1}, "03.01"},
        {{2028, 2, 23}, "02.23"},
    };
    for (const Case& c : cases) {
        const std::optional<QString> key = diary::nameDayKey(c.day);
        // A null key in the table expects an empty optional, which is different from a key that
        // merely has no match in the name day table.
        if (c.key)
            EXPECT_EQ(key, q(c.key)) << c.day.toString().toStdString();
        else
            EXPECT_FALSE(key.has_value()) << c.day.toString().toStdString();
    }
}

// The cases also fix the order of the checks: a blank time is reported before a blank text, and a
// malformed time before an empty text, so one problem is named at a time. "  :  " is what the time
// field holds when nothing has been typed. An empty result means the entry may be stored; "99:99"
// passes because only the form of the time is checked, and leading blanks in the text are
// accepted.
TEST(DiaryEntry, TimeAndTextChecks) {
    const QString required = q("Az időpont megadása kötelező !!!");
    const QString format = q("Hibás az időpont formátuma (helyes formátum: oo:pp) !!!");
    const QString noText = q("A bejegyzéshez szöveg megadása kötelező !!!");
    struct Case {
        const char* time;
        const char* text;
        QString problem;
    } cases[] = {
        {"  :  ", "Teendő", required}, {"  :  ", "   ", required}, {" 9:30", "Teendő", format},
        {"09: 5", "Teendő", format},   {"0 :30", "", format},      {"09:30", "   ", noText},
        {"09:30", "", noText},         {"99:99", "Teendő", {}},    {"09:30", "  Teendő", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(diary::entryProblem(q(c.time), q(c.text)), c.problem) << c.time << "|" << c.text;
}

class Diary : public testsupport::DataModuleTest {
protected:
    void SetUp() override {
        DataModuleTest::SetUp();
        fake().reset();
        // The fixed day lies after 24 February in a leap year, so the calendar opens on a date
        // whose name day key differs from the date itself.
        fake().clock = QDateTime(QDate(2028, 2, 25), QTime(9, 0));
        openDataModule();
        openFormHost(true);
        diary::createForms(*host);
    }
    void TearDown() override {
        // The print test installs a sink that refers to its own local counter. Clearing it here,
        // even after a failed assertion, keeps a later preview from calling into a finished test.
        ui::report::setPreviewSink({});
        DataModuleTest::TearDown();
    }
    dbase::Table& diaryTable() { return dm->tbl_HInaplo; }
    void addEntry(const char* date, const char* time, const char* text, bool done = false) {
        // The settled flag is stored as the letter "T" or "F"; the grid and the print show it as
        // "True" or "False".
        testsupport::addRecord(diaryTable(),
                               {{"DAT", date}, {"TIME", time}, {"SZOV", text}, {"OK", done ? "T" : "F"}});
    }
    QString text(QWidget& form, const char* label) { return child<QLabel>(form, label)->text(); }
    diary::TForm176& maintenance() { return showForm<diary::TForm176>(q(diary::form_name::Maintenance)); }
    // Used after a button press or a query to get the form it should have opened; the test itself
    // checks whether that form is visible.
    diary::DiaryEntryForm& entryForm(const char* name) { return hostForm<diary::DiaryEntryForm>(q(name)); }
    // Types into the add or modify form and presses "Tárol".
    void typeAndStore(diary::DiaryEntryForm& form, const char* time, const char* shortText) {
        auto* mask = child<QLineEdit>(form, "MaskEdit1");
        // The field has an input mask, so its colon stays when the rest is deleted. Going home
        // puts the first key in the first hour place: "0930" becomes "09:30", and an empty string
        // leaves "  :  ".
        mask->selectAll();
        mask->del();
        mask->home(false);
        QTest::keyClicks(mask, QString::fromUtf8(time));
        auto* edit = child<QLineEdit>(form, "Edit3");
        edit->clear();
        testsupport::typeText(edit, QString::fromUtf8(shortText));
        press(form, "BitBtn2");
    }
};

// Follows one calendar selection into both of its results, the name day labels and the diary
// table's filter, then does so for a day without names and for a failed lookup.
TEST_F(Diary, TheCalendarDayShowsItsNameDaysAndEntries) {
    addEntry("2028.02.25", "10:00", "Szerver csere");
    addEntry("2028.02.24", "08:00", "Tegnapi");
    diary::TForm176& form = maintenance();
    EXPECT_EQ(form.windowTitle(), q("Határidő napló karbantartás:"));
    EXPECT_EQ(text(form, "Label2"), "2028.02.25");
    // The expected names are read from the table itself under the shifted key "02.24", so the test
    // depends on the rule for the key and not on the names stored there.
    dm->tbl_Nevnap.setIndexName("DAT");
    ASSERT_TRUE(dm->tbl_Nevnap.findKey(std::string("02.24")));
    EXPECT_EQ(text(form, "Label5"), QString::fromStdString(dm->tbl_Nevnap.asString("NEV")));
    // Rules out a match in which the label shows only the text for unknown names.
    EXPECT_NE(text(form, "Label5"), q("Nem ismert"));
    EXPECT_EQ(diaryTable().filter(), "DAT='2028.02.25'");
    EXPECT_EQ(diaryTable().recordCount(), 1u);

    // The leap year's 24 February has no names.
    child<QCalendarWidget>(form, "MonthCalendar1")->setSelectedDate(QDate(2028, 2, 24));
    EXPECT_EQ(text(form, "Label5"), q("Nem ismert"));
    EXPECT_EQ(text(form, "Label7"), q("Nem ismert"));
    // Only the name day key is shifted in a leap year. The entries are still filtered by the
    // selected date, so the one stored on the 24th is listed.
    EXPECT_EQ(diaryTable().recordCount(), 1u);
    EXPECT_EQ(diaryTable().asString("SZOV"), "Tegnapi");

    // A lookup the engine refuses: reported once, and the day has no names.
    dm->tbl_Nevnap.close();
    // 1 March has a key of its own, so the lookup is really tried on the closed table; a day
    // without a key, such as 24 February 2028, would not show the failure.
    child<QCalendarWidget>(form, "MonthCalendar1")->setSelectedDate(QDate(2028, 3, 1));
    EXPECT_EQ(fake().messageTexts(), QStringList{q("Hiba történt !!!")});
    EXPECT_EQ(fake().messages[0].caption, q("Névnap keresés:"));
    EXPECT_EQ(text(form, "Label5"), q("Nem ismert"));
    dm->tbl_Nevnap.open();
    form.close();
}

// The day's grid: time, text and an untitled settled column that reads "True" or "False" as the
// program writes logical values; what a screen reader reads of a cell is what the grid paints, and
// marking an entry done with "OK" shows at once.
TEST_F(Diary, TheDayGridShowsWhetherEachEntryIsSettled) {
    addEntry("2028.02.25", "08:00", "Mentés", true);
    addEntry("2028.02.25", "10:00", "Szerver csere");
    diary::TForm176& form = maintenance();
    // Lets pending events run before the model and the column widths are read.
    QCoreApplication::processEvents();
    auto* grid = child<ui::DbGrid>(form, "DBGrid1");
    QAbstractItemModel* model = grid->model();
    ASSERT_EQ(model->rowCount(), 2);
    ASSERT_EQ(model->columnCount(), 3);
    QStringList titles;
    for (int c = 0; c < 3; ++c)
        titles << model->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(titles, (QStringList{q("Időp."), q("Szöveg"), QString()}));
    EXPECT_TRUE(grid->horizontalHeader()->isVisible());

    // The text is taken from the delegate because the model's raw data need not be the words
    // painted. The cast relies on the grid using a QStyledItemDelegate, whose displayText() is
    // public.
    auto* painter = static_cast<QStyledItemDelegate*>(grid->itemDelegateForIndex(model->index(0, 2)));
    auto cell = [&](int row) {
        const QModelIndex index = model->index(row, 2);
        const QString painted = painter->displayText(index.data(), grid->locale());
        // Read afresh, as a screen reader hears of every change of the grid.
        QAccessibleInterface* table = QAccessible::queryAccessibleInterface(grid);
        QAccessibleInterface* read = table && table->tableInterface() ? table->tableInterface()->cellAt(row, 2)
                                                                      : nullptr;
        // An EXPECT is used since the lambda returns a value, and gtest's ASSERT macros work only
        // in functions returning void. The null checks around it let the test go on to a plain
        // mismatch.
        EXPECT_NE(read, nullptr);
        EXPECT_EQ(read ? read->text(QAccessible::Name) : QString(), painted) << row;
        // Qt caches accessible interfaces per object. Deleting this one makes the next call build
        // a new one, so a change made by "OK" cannot be hidden behind an old reading.
        if (table) QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(table));
        // The column is wide enough for either word.
        EXPECT_GE(grid->columnWidth(2), grid->fontMetrics().horizontalAdvance(painted)) << row;
        return painted;
    };
    EXPECT_EQ(cell(0), "True");
    EXPECT_EQ(cell(1), "False");

    // "OK" on the second entry, chosen with a click in its row.
    const QRect second = grid->visualRect(model->index(1, 1));
    // visualRect() gives viewport coordinates, so the click has to go to the viewport and not to
    // the grid widget.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, second.center());
    // The button works on the table's current record, so the click must have moved the cursor
    // there first; without that the checks below would say nothing about this entry.
    ASSERT_EQ(diaryTable().asString("SZOV"), "Szerver csere");
    press(form, "BitBtn5");
    EXPECT_EQ(fake().messageTexts(), QStringList{q("Kiválasztott bejegyzés elintézettként megjelölve !")});
    EXPECT_EQ(cell(1), "True");
    EXPECT_EQ(diaryTable().asString("OK"), "T"); // stored as the letter
    form.close();
}

// The steps build on each other: the entry added at 09:30 is marked done, modified and deleted,
// while the one at 99:99 stays to the end to be counted under the restored filter.
TEST_F(Diary, EntriesAreAddedCheckedMarkedDoneModifiedAndDeleted) {
    // A period query's filter in force before the maintenance form.
    diaryTable().setFilter(shell::diaryFilter(shell::DiaryPeriod::Today, QDate(2028, 2, 25)));
    // While the maintenance form is open the table follows the calendar day; this filter has to be
    // remembered meanwhile, as the last checks show.
    diaryTable().setFiltered(true);
    diary::TForm176& form = maintenance();

    // An empty day: nothing to modify, delete or mark.
    for (const char* b : {"BitBtn2", "BitBtn3", "BitBtn5"}) {
        // Starting each pass with an empty list makes the comparison prove that this button gave
        // exactly one message.
        fake().reset();
        press(form, b);
        EXPECT_EQ(fake().messageTexts(),
                  QStringList{q("Eljárás nem hajtható végre (nincs bejegyzés az aktuális napra) !!!")})
            << b;
    }

    press(form, "BitBtn1");
    diary::DiaryEntryForm& add = entryForm(diary::form_name::Add);
    ASSERT_TRUE(add.isVisible());
    EXPECT_EQ(child<QLineEdit>(add, "Edit1")->text(), "2028.02.25");
    // The times are keystrokes, not field texts: " 930" puts a blank in the first place and gives
    // " 9:30", which fails on its form, while "0930" is a good time, so the blank text is what
    // gets reported.
    struct Bad {
        const char* time;
        const char* text;
        const char* message;
    } bad[] = {
        {"", "Teendő", "Az időpont megadása kötelező !!!"},
        {" 930", "Teendő", "Hibás az időpont formátuma (helyes formátum: oo:pp) !!!"},
        {"0930", "   ", "A bejegyzéshez szöveg megadása kötelező !!!"},
    };
    for (const Bad& b : bad) {
        fake().reset();
        typeAndStore(add, b.time, b.text);
        EXPECT_EQ(fake().messageTexts(), QStringList{q(b.message)}) << b.time;
        // A refused entry must leave no record behind, not even an empty one.
        EXPECT_EQ(diaryTable().recordCount(), 0u);
    }
    fake().reset();
    child<QPlainTextEdit>(add, "Memo1")->setPlainText(QStringLiteral("Részletek"));
    typeAndStore(add, "0930", "  Mentés ellenőrzése");
    // A successful add is silent, unlike modify and delete, which each confirm with a message.
    EXPECT_TRUE(fake().messages.empty());
    ASSERT_EQ(diaryTable().recordCount(), 1u);
    EXPECT_EQ(diaryTable().asString("DAT"), "2028.02.25");
    EXPECT_EQ(diaryTable().asString("TIME"), "09:30");
    EXPECT_EQ(diaryTable().asString("SZOV"), "  Mentés ellenőrzése");
    EXPECT_EQ(diaryTable().memo("LEIR"), "Részletek");
    EXPECT_FALSE(diaryTable().asBool("OK"));
    EXPECT_EQ(child<QLineEdit>(add, "MaskEdit1")->displayText(), "  :  ") << "ready for the next entry";
    EXPECT_TRUE(child<QLineEdit>(add, "Edit3")->text().isEmpty());
    // The add form stays open after storing, so a second entry goes in without pressing "BitBtn1"
    // again.
    typeAndStore(add, "9999", "Késő este");
    EXPECT_EQ(diaryTable().recordCount(), 2u) << "hours and minutes are not range-checked";
    add.close();

    // "OK" twice.
    diaryTable().first();
    fake().reset();
    press(form, "BitBtn5");
    // The second press finds the flag already set, so it gives the other message and leaves the
    // flag as it is.
    press(form, "BitBtn5");
    EXPECT_EQ(fake().messageTexts(),
              (QStringList{q("Kiválasztott bejegyzés elintézettként megjelölve !"),
                           q("A kiválasztott bejegyzés már meg van jelölve elintézettként !!!")}));
    EXPECT_EQ(fake().messages[0].caption, q("Eljárás:"));
    EXPECT_TRUE(diaryTable().asBool("OK"));

    // Modify the current entry.
    fake().reset();
    press(form, "BitBtn2");
    diary::DiaryEntryForm& modify = entryForm(diary::form_name::Modify);
    EXPECT_EQ(child<QLineEdit>(modify, "Edit3")->text(), "  Mentés ellenőrzése");
    typeAndStore(modify, "1015", "Mentés kész");
    EXPECT_EQ(fake().messageTexts(), QStringList{q("Adatok módosítása rendben megtörtént !!!")});
    EXPECT_EQ(diaryTable().asString("TIME"), "10:15");
    EXPECT_EQ(diaryTable().asString("SZOV"), "Mentés kész");
    EXPECT_TRUE(diaryTable().asBool("OK")) << "the done flag stays";
    modify.close();

    // Delete it: no question.
    fake().reset();
    press(form, "BitBtn3");
    diary::DiaryEntryForm& remove = entryForm(diary::form_name::Delete);
    EXPECT_TRUE(child<QLineEdit>(remove, "Edit3")->isReadOnly());
    EXPECT_EQ(child<QLineEdit>(remove, "Edit3")->text(), "Mentés kész");
    // The same button that stores in the add and modify forms deletes here, then closes the form.
    press(remove, "BitBtn2");
    EXPECT_EQ(fake().messageTexts(), QStringList{q("A napló bejegyzés törlése megtörtént !")});
    EXPECT_EQ(fake().messages[0].caption, q("Eljárás:"));
    EXPECT_FALSE(remove.isVisible());
    EXPECT_EQ(diaryTable().recordCount(), 1u);

    // Closing puts the period query's filter back.
    press(form, "BitBtn4");
    // The restored filter also leaves out settled entries. The remaining 99:99 entry was never
    // marked done, so it still passes and the count is 1.
    EXPECT_EQ(diaryTable().filter(), "DAT='2028.02.25' and OK<>'true'");
    EXPECT_TRUE(diaryTable().filtered());
    EXPECT_EQ(diaryTable().recordCount(), 1u);
    EXPECT_EQ(diaryTable().asString("TIME"), "99:99");
}

TEST_F(Diary, TheListOpensTheViewWhichPrintsTheEntryShown) {
    // The query opens the list by the shell's name for it while the form is created under the
    // diary's name, so the two constants must hold the same text.
    EXPECT_EQ(std::string(diary::form_name::List), std::string(shell::DiaryListForm));
    addEntry("2028.02.25", "08:00", "Első");
    addEntry("2028.02.25", "11:00", "Második", true);
    // The cursor still stands on the entry added last, "Második", so the memo belongs to the
    // record that is printed further down.
    diaryTable().edit();
    diaryTable().setMemo("LEIR", "Első sor\nMásodik sor");
    diaryTable().post();
    // The period query lists the open one under its heading.
    EXPECT_EQ(shell::runDiaryQuery(shell::DiaryPeriod::Year, *dm, *host, fake(), QDate(2028, 2, 25)), 1);
    QDialog& list = hostForm<QDialog>(q(diary::form_name::List));
    EXPECT_EQ(text(list, "Label1"), q("Erre az évre szóló határidő napló bejegyzések száma"));
    // Two entries fall in the year, but the settled one is left out, which gives 1.
    EXPECT_EQ(text(list, "Label2"), "1");
    list.close();
    // A plain day filter has no condition on the settled flag, so showing the list again counts
    // both entries.
    diaryTable().setFilter("DAT='2028.02.25'");
    diaryTable().setFiltered(true);
    showForm<QDialog>(q(diary::form_name::List));
    EXPECT_EQ(text(list, "Label2"), "2");
    list.close();

    diaryTable().last();
    QDialog& view = showForm<QDialog>(q(diary::form_name::View));
    EXPECT_EQ(text(view, "Label7"), "2");
    EXPECT_EQ(child<QLineEdit>(view, "DBEdit3")->text(), q("Második"));
    int printed = 0;
    ui::report::setPreviewSink([&](const ui::report::Document& doc) {
        // Counting the calls matters because the checks inside the sink would pass unnoticed if it
        // never ran. A failed ASSERT here leaves only the lambda, not the test.
        ++printed;
        ASSERT_EQ(doc.pageCount(), 1);
        const ui::report::Page& page = doc.pages[0];
        // The two memo lines are looked up separately, so the line break in the memo must come out
        // as separate texts on the page.
        for (const char* s : {"Tárolt határidő napló bejegyzés", "2028.02.25", "11:00", "True", "Második",
                              "Első sor", "Második sor"})
            EXPECT_NE(page.find(q(s)), nullptr) << s;
    });
    child<QToolButton>(view, "SpeedButton1")->click();
    EXPECT_EQ(printed, 1);
    // The report is shared between prints, so the values filled in for one entry must not remain
    // in it for the next.
    EXPECT_EQ(diary::entryReport().text("QRLabel8"), "") << "the labels are the design's again";
    view.close();
}

TEST_F(Diary, TheSearchFindsEveryEntryByTextAndPutsTheFilterBack) {
    addEntry("2028.01.10", "08:00", "Nyomtató javítás");
    addEntry("2028.02.25", "09:00", "Mentés");
    diaryTable().setFilter("DAT='2028.02.25'");
    // The January entry is hidden by this filter, so it can be found only if the search lifts the
    // filter while it is open.
    diaryTable().setFiltered(true);
    auto& search = showForm<masterdata::SearchDialog>(q(diary::form_name::Search));
    EXPECT_EQ(search.windowTitle(), q("Naplóbejegyzés keresés (szöveg szerint):"));
    testsupport::typeText(child<QLineEdit>(search, "Edit1"), QStringLiteral("Nyom"));
    EXPECT_EQ(diaryTable().asString("SZOV"), "Nyomtató javítás")
        << "entries outside the filter are found too";
    search.close();
    EXPECT_TRUE(diaryTable().filtered());
    // Besides the filter, the date and time order must be in force once the search by text has
    // closed.
    EXPECT_EQ(diaryTable().indexName(), "DATTIME");
}

} // namespace
