// The repair add form driven as the user drives it: the device chosen from the search panel, the
// operations staged with the proposed condition, the one record per device and day, the
// follow-up task, the work sheet after the store, a failed store that writes nothing and keeps
// every input, and the user's repair filter left alone.
#include "repair_fixture.h"

#include "repairs/device_search_panel.h"
#include "repairs/repair_add_form.h"

#include "tests/support/typing.h"
#include "ui/db_grid.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace repairtest;
using namespace repairs::form_name;

namespace {

// Fixture for the add form: SetUp fills the lists a user picks from, open() shows the form, and
// the helpers below find its widgets by object name and drive them with keys and clicks. A test
// opens the form, chooses a device, stages operations and saves, then reads the tables and the
// recorded messages, and ends with form->reject().
class AddForm : public RepairTest {
protected:
    // Tests count repairs, operations and staged rows from zero, so this adds only what can be
    // picked: two devices, three operations and one element. A test that needs an earlier repair
    // adds it itself.
    void SetUp() override {
        RepairTest::SetUp();
        addDevice(17, "Szerver");
        addDevice(18, "Laptop");
        for (const char* op : {"Tisztítás", "Memória csere", "Tápegység csere"})
            addRecord(table("tbl_T_Jav_muv"), {{"MUVELET", op}});
        addRecord(table("tbl_Hardver_elem"), {{"MEGNEV", "RAM 8GB"}, {"AKTK", "4"}, {"RTTSZ", "41"}});
    }
    // Has to run before any other helper, since they all reach the form through the pointer set
    // here. A test that opens the form again after reject() must come through here again.
    repairs::RepairAddForm& open() {
        auto& f = showForm<repairs::RepairAddForm>(q(RepairAdd));
        form = &f;
        return f;
    }
    template <class W> W* w(const char* name) { return testsupport::child<W>(*form, name); }
    // Types the serial into the search box, then presses BitBtn4, which takes the device the grid
    // stands on. The same button reads "Visszavon" and releases the device once one is chosen, so
    // call this only while none is.
    void chooseDevice(int serial) {
        auto* box = w<QLineEdit>("MaskEdit1");
        box->setFocus();
        box->setCursorPosition(0);
        QTest::keyClicks(box, QString::number(serial));
        QTest::mouseClick(w<QPushButton>("BitBtn4"), Qt::LeftButton);
        // Edit4 shows the serial of the device taken. A failed ASSERT inside a helper leaves only
        // the helper, so the test goes on and its later checks fail as well.
        ASSERT_EQ(w<QLineEdit>("Edit4")->text(), QString::number(serial));
    }
    void type(const char* name, const QString& text) { testsupport::typeOver(w<QWidget>(name), text); }
    // Sets a combo box by its kind: an editable one is typed into, as a user could enter text
    // outside the list, and a fixed one takes only an entry it already holds.
    void pick(const char* combo, const QString& text) {
        auto* c = w<QComboBox>(combo);
        if (c->isEditable()) {
            c->setFocus();
            c->lineEdit()->selectAll();
            // Typing an empty string sends no key and would leave the selected text standing, so
            // an empty value is entered with Delete.
            if (text.isEmpty())
                QTest::keyClick(c->lineEdit(), Qt::Key_Delete);
            else
                QTest::keyClicks(c->lineEdit(), text);
            return;
        }
        const int i = c->findText(text);
        // findText gives -1 for a missing entry, and setCurrentIndex(-1) would quietly clear the
        // box instead of failing the test.
        ASSERT_GE(i, 0) << text.toStdString();
        c->setCurrentIndex(i);
    }
    // Fills the operation, the result and the element, then presses the button that stages them as
    // a row of tbl_Jav_karb_muv_tmp. An empty argument leaves its box untouched rather than
    // clearing it, so staging without a result relies on the form having emptied that box after
    // the row before.
    void stageOperation(const QString& op, const QString& result = {}, const QString& element = {}) {
        pick("DBLookupComboBox1", op);
        if (!result.isEmpty()) pick("ComboBox1", result);
        if (!element.isEmpty()) pick("DBLookupComboBox2", element);
        QTest::mouseClick(w<QToolButton>("SpeedButton1"), Qt::LeftButton);
    }
    // Types from the first place of the box without clearing it. Digits from an earlier entry can
    // stay behind, so a test that fills the same box repeatedly clears it first.
    void typeCount(const char* mask, const QString& text) {
        auto* e = w<QLineEdit>(mask);
        e->setFocus();
        e->setCursorPosition(0);
        QTest::keyClicks(e, text);
    }
    // The questions of a save are asked and answered within this click, so queue the answers with
    // fakeServices().answer() beforehand.
    void save() { QTest::mouseClick(w<QPushButton>("BitBtn2"), Qt::LeftButton); }
    void setDate(const QDate& d) { w<QDateEdit>("DateTimePicker1")->setDate(d); }

    // Not owned here, and null until open() is called.
    repairs::RepairAddForm* form = nullptr;
};

// Results of the staged operations propose the condition; only empty results, and deleting the
// last staged row, leave the box as it is.
TEST_F(AddForm, StagedResultsProposeTheCondition) {
    // The proposal is the mean of the staged results, an empty one counting as 0 and a half going
    // to the even neighbour: 2 and 3 give 2.5 and so "2", 3 and 4 give 3.5 and so "4", 5 and empty
    // give 2.5 and so "2". With empty results alone there is no proposal, and the "7" set by hand
    // stays.
    const struct {
        std::vector<const char*> results;
        const char* before;
        const char* proposed;
    } cases[] = {
        {{"2", "3"}, "", "2"},
        {{"3", "4"}, "", "4"},
        {{"5", ""}, "", "2"},
        {{""}, "7", "7"},
    };
    open();
    chooseDevice(17);
    type("Edit12", q("Iroda"));
    for (const auto& c : cases) {
        // Discarding drops the staged rows and the device of the case before, which is why the
        // device is chosen again and the row count below starts from zero.
        QTest::mouseClick(w<QPushButton>("BitBtn3"), Qt::LeftButton); // "Elvet"
        chooseDevice(17);
        type("Edit12", q("Iroda"));
        pick("ComboBox2", q(c.before));
        for (const char* r : c.results)
            stageOperation(q("Tisztítás"), q(r));
        EXPECT_EQ(w<QComboBox>("ComboBox2")->currentText(), q(c.proposed)) << c.proposed;
        // Every operation gets its own row, although the same one is staged each time.
        EXPECT_EQ(rows("tbl_Jav_karb_muv_tmp"), int(c.results.size()));
    }
    // Deleting the staged rows one by one: the last deletion leaves the proposal.
    const QString kept = w<QComboBox>("ComboBox2")->currentText();
    auto* remove = w<QMenu>("PopupMenu1")->findChild<QAction*>(q("rls1"));
    ASSERT_NE(remove, nullptr);
    // The last case staged a single row, so this first trigger already empties the table, and the
    // second one below finds nothing to delete.
    remove->trigger();
    EXPECT_EQ(rows("tbl_Jav_karb_muv_tmp"), 0);
    EXPECT_EQ(w<QComboBox>("ComboBox2")->currentText(), kept);
    remove->trigger();
    EXPECT_EQ(lastMessage(), q("Nincs mit törölni !!!"));
    form->reject();
}

// Follows one save through everything it writes: the repair record, its operations, the follow-up
// task in tbl_HInaplo, and then the printed sheet and the reset form.
TEST_F(AddForm, SaveWritesRecordOperationsAndTaskTogetherAndPrintsTheSheetAfterwards) {
    open();
    setDate(QDate(2024, 2, 27));
    chooseDevice(17);
    type("Edit12", q("Szerverterem"));
    QTest::mouseClick(w<QCheckBox>("CheckBox1"), Qt::LeftButton);
    typeCount("MaskEdit2", q("12"));
    // The apostrophe must reach the EA field exactly as typed.
    type("Edit14", q("O'Brien"));
    stageOperation(q("Tisztítás"), q("4"));
    stageOperation(q("Tápegység csere"));
    typeCount("MaskEdit3", q("10"));
    type("Edit19", q("Kovács"));
    // The memos are typed on the work page, lines ended with Enter.
    auto* pages = w<QTabWidget>("PageControl1");
    QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {}, pages->tabBar()->tabRect(1).center());
    // The memos lie on the second page, so the page must really have changed before they are given
    // the focus.
    ASSERT_EQ(pages->currentIndex(), 1);
    for (const char* memo : {"Memo1", "Memo2"}) {
        auto* box = w<QPlainTextEdit>(memo);
        box->setFocus();
        testsupport::typeText(box, q("első sor"));
        QTest::keyClick(box, Qt::Key_Return);
        testsupport::typeText(box, q("második"));
    }
    // The first Yes answers the question about the task, the second the one about the work sheet;
    // the order of the answers is the order of the questions.
    fakeServices().answer({ui::Button::Yes, ui::Button::Yes});
    save();
    ASSERT_EQ(fakeServices().messages.size(), 2u) << lastMessage().toStdString();
    // The day of the repair counts as the first of the 10 days, so the due date is nine days after
    // 2024.02.27: two days to the 29th, as 2024 is a leap year, and seven more to 2024.03.07.
    EXPECT_EQ(fakeServices().messages[0].text,
              q("További vizsgálat / karbantartás szükséges 10 napon belül. A határidő naplóba ütemezzük "
                "feladatként erre a dátumra: 2024.03.07 09:00 ?"));
    EXPECT_EQ(fakeServices().messages[1].text,
              q("Kíván a javításról / karbantartásról munkalapot nyomtatni ?"));
    EXPECT_EQ(fakeServices().messages[1].caption, QString());

    ASSERT_EQ(rows("tbl_Jav_karb"), 1);
    // The key of a repair is its date followed directly by the device's serial, here "2024.02.27"
    // and "17".
    goToRepair("2024.02.2717");
    dbase::Table& r = repairsTable();
    EXPECT_EQ(r.asString("MEGNEV"), "Szerver");
    EXPECT_EQ(r.asString("HELYSZ"), "Szerverterem");
    EXPECT_EQ(r.asInt("FMUNKO"), 12);
    EXPECT_EQ(r.asInt("ALLJU"), 2); // (4 + empty) / 2
    EXPECT_EQ(r.asInt("TVIZSGSZ"), 10);
    EXPECT_TRUE(r.asBool("JAV"));
    EXPECT_FALSE(r.asBool("KARB"));
    EXPECT_EQ(r.asString("EA"), "O'Brien");
    // Nothing in this test types the year, so the form has to fill it in by itself.
    EXPECT_EQ(r.asInt("GYARTEV"), 2019);
    // Memo lines end in CR LF, as every other form stores them.
    EXPECT_EQ(r.memo("HIBAJ"), "első sor\r\nmásodik");
    EXPECT_EQ(r.memo("LEIRAS"), "első sor\r\nmásodik");
    // Both staged rows must have moved to the stored operations under the repair's key; the check
    // on the temporary table below shows that they were moved, not copied.
    EXPECT_EQ(operationsOfKey("2024.02.2717"), 2);
    EXPECT_EQ(countRows("tbl_Jav_karb_muv",
                        [](dbase::Table& o) {
                            return o.asString("DAT") == "2024.02.27" &&
                                   o.asString("HELYSZ") == "Szerverterem" && o.asInt("SORSZ") == 17;
                        }),
              2);
    EXPECT_EQ(rows("tbl_Jav_karb_muv_tmp"), 0);
    ASSERT_EQ(rows("tbl_HInaplo"), 1);
    EXPECT_EQ(countRows("tbl_HInaplo",
                        [](dbase::Table& d) {
                            // The task carries the device's serial in its text and starts with OK
                            // blank and no memo.
                            return d.asString("DAT") == "2024.03.07" && d.asString("TIME") == "09:00" &&
                                   d.asString("SZOV") == "Vizsg. / karbant. szüks.: 17 s.sz. hardv. eszk." &&
                                   d.isBlank("OK") && d.memo("LEIR").empty();
                        }),
              1);

    // One Yes to the sheet question gives one document. It still lists the operations although the
    // staged rows are gone by the time it is checked here.
    ASSERT_EQ(docs.size(), 1u);
    const ui::report::Page& sheet = docs[0].pages[0];
    EXPECT_NE(sheet.find(q("Javítási / Karbantartási Munkalap")), nullptr);
    EXPECT_NE(sheet.find(q("Tápegység csere")), nullptr) << "the staged operations print as its lines";
    EXPECT_NE(sheet.find(q("Szerverterem")), nullptr);
    EXPECT_NE(sheet.find(q("True")), nullptr);

    // Reset for the next record, which starts on the first page.
    EXPECT_EQ(pages->currentIndex(), 0);
    EXPECT_EQ(pages->tabText(0), q("Általános adatok"));
    // The caption is back to "Kiválaszt", which means that no device is chosen any more.
    EXPECT_EQ(w<QPushButton>("BitBtn4")->text(), q("Kiválaszt"));
    EXPECT_TRUE(w<QLineEdit>("Edit12")->text().isEmpty());
    EXPECT_EQ(testsupport::child<QLabel>(*form, "Label4")->text(), q("1"));
    form->reject();
}

// Emptying the box must not count as a search for nothing, which could move the device table off
// the record it stands on.
TEST_F(AddForm, AnEmptiedSerialBoxSearchesNothing) {
    open();
    dbase::Table& devices = table("tbl_Hardver");
    auto* serial = w<QLineEdit>("MaskEdit1");
    auto typeSerial = [serial](const QString& digits) {
        serial->setFocus();
        serial->selectAll();
        QTest::keyClick(serial, Qt::Key_Delete); // emptied first
        serial->setCursorPosition(0);
        QTest::keyClicks(serial, digits);
    };
    // Both ends are tried: with devices 17 and 18, a jump to the first record would show only from
    // 18 and a jump to the last only from 17.
    for (int start : {18, 17}) {
        typeSerial(QString::number(start));
        ASSERT_EQ(devices.asInt("SORSZ"), start);
        serial->selectAll();
        QTest::keyClick(serial, Qt::Key_Delete);
        EXPECT_TRUE(serial->displayText().trimmed().isEmpty());
        EXPECT_EQ(devices.asInt("SORSZ"), start) << "the emptied serial box moves nowhere";
    }

    form->reject();
}

// The serial box searches the number typed; a gap, a sign, a comma or point, or a digit past its eight
// places shows in the box as typed and is refused with the box's own message, never searched as the
// digits left.
TEST_F(AddForm, TheSerialBoxRefusesWhatIsNoWholeNumber) {
    open();
    dbase::Table& devices = table("tbl_Hardver");
    auto* serial = w<QLineEdit>("MaskEdit1");
    const struct {
        const char* keys;
        const char* refused; // the text the message names; nullptr: found, no message
    } cases[] = {
        {"18", nullptr},
        {"1 7", "1 7"},
        {"1,7", "1,7"},
        {"17.", "17."},
        {"-17", "-17"},
        {"17a", "17a"},
        {"123456789", "123456789"},
        {"17", nullptr},
    };
    // The closing "17" comes after six refusals, so it also shows that a refused text does not
    // keep the next good one from being found.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        serial->setFocus();
        serial->selectAll();
        QTest::keyClick(serial, Qt::Key_Delete);
        serial->setCursorPosition(0);
        // Messages of the case before, or of emptying the box, must not be taken for this one's.
        fakeServices().messages.clear();
        QTest::keyClicks(serial, q(c.keys));
        QApplication::processEvents();
        if (!c.refused) {
            EXPECT_TRUE(fakeServices().messages.empty());
            EXPECT_EQ(devices.asInt("SORSZ"), QString::fromLatin1(c.keys).toInt());
            continue;
        }
        // The number of messages is left open, since a text may be refused at more than one
        // keystroke; only the last message is compared.
        ASSERT_FALSE(fakeServices().messages.empty());
        EXPECT_EQ(lastMessage(), QStringLiteral("Hibás a karakter (csak numerikus karakter adható meg) !!!"));
        EXPECT_EQ(serial->text(), q(c.refused));
    }
    form->reject();
}

// After a refused serial text "Kiválaszt" takes no device, although the grid still stands where the
// digits before the refusal put it (device 17 for "1 7", the last device for a ninth digit): the box's
// message is given again and the focus goes to the box. A serial typed again is taken.
TEST_F(AddForm, AfterARefusedSerialKivalasztTakesNoDevice) {
    open();
    auto* serial = w<QLineEdit>("MaskEdit1");
    auto typeSerial = [serial](const char* keys) {
        serial->setFocus();
        serial->selectAll();
        QTest::keyClick(serial, Qt::Key_Delete);
        QTest::keyClicks(serial, q(keys));
        QApplication::processEvents();
    };
    for (const char* keys : {"1 7", "123456789"}) {
        SCOPED_TRACE(keys);
        typeSerial(keys);
        // Typing has already given the message once. Clearing it here makes the single message
        // checked below the button's own.
        fakeServices().messages.clear();
        QTest::mouseClick(w<QPushButton>("BitBtn4"), Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(fakeServices().messageTexts(),
                  QStringList{QStringLiteral("Hibás a karakter (csak numerikus karakter adható meg) !!!")});
        EXPECT_TRUE(w<QLineEdit>("Edit4")->text().isEmpty()) << "no device taken";
        EXPECT_EQ(w<QPushButton>("BitBtn4")->text(), q("Kiválaszt"));
        EXPECT_EQ(QApplication::focusWidget(), serial);
    }
    typeSerial("18");
    QTest::mouseClick(w<QPushButton>("BitBtn4"), Qt::LeftButton);
    EXPECT_EQ(w<QLineEdit>("Edit4")->text(), q("18"));
    form->reject();
}

// Checks how the number of days becomes a due date. The day of the repair is day one, so "1" falls
// on 2024.02.27 itself and "10" on 2024.03.07, while "0" gives the same day as "1". Answering No
// writes no task.
TEST_F(AddForm, FollowUpDueDatesAndNoWritesNoTask) {
    const struct {
        const char* days;
        ui::Button answer;
        const char* due;
    } cases[] = {{"1", ui::Button::Yes, "2024.02.27"},
                 {"10", ui::Button::Yes, "2024.03.07"},
                 {"0", ui::Button::Yes, "2024.02.27"},
                 {"5", ui::Button::No, nullptr}};
    open();
    int serial = 0;
    for (const auto& c : cases) {
        // All the records carry the same date and a device may have only one a day, so each case
        // gets a device of its own: 100, 101, 102 and 103.
        addDevice(100 + serial, "Gép");
        setDate(QDate(2024, 2, 27));
        chooseDevice(100 + serial);
        type("Edit12", q("Iroda"));
        pick("ComboBox2", q("5"));
        typeCount("MaskEdit3", q(c.days));
        // The second answer declines the work sheet.
        fakeServices().answer({c.answer, ui::Button::No});
        const int tasks = rows("tbl_HInaplo");
        // Tasks are counted before and after, because cases share a due date: "0" finds the task
        // of "1" already on 2024.02.27 and must bring the count from 1 to 2.
        const int onDue =
            c.due ? countRows("tbl_HInaplo", [&](dbase::Table& d) { return d.asString("DAT") == c.due; }) : 0;
        save();
        const std::string key = repairs::repairKey("2024.02.27", 100 + serial);
        EXPECT_EQ(countRows("tbl_Jav_karb",
                            [&](dbase::Table& t) {
                                // The days are stored with the repair whatever the answer was: the
                                // case answered No still expects 5 here.
                                return t.asString("DATSORSZ") == key &&
                                       t.asInt("TVIZSGSZ") == std::stoi(c.days);
                            }),
                  1)
            << c.days;
        if (c.due)
            EXPECT_EQ(countRows("tbl_HInaplo", [&](dbase::Table& d) { return d.asString("DAT") == c.due; }),
                      onDue + 1)
                << c.days;
        else
            EXPECT_EQ(rows("tbl_HInaplo"), tasks);
        ++serial;
    }
    form->reject();
}

// The second record of a device and day is refused, even when the user's filter hides the first,
// and nothing is written; another day is accepted.
TEST_F(AddForm, OneRecordPerDeviceAndDay) {
    // The test sets no date before the first save, so it relies on the form opening at 2024.03.01,
    // the date of this repair.
    addRepair("2024.03.01", 17, {3});
    dbase::Table& r = repairsTable();
    // The filter hides the repair of device 17 from the user's view of the table, so a check that
    // looked only through that view would miss it and let a second record in.
    r.setFilter("SORSZ = 18");
    r.setFiltered(true);
    open();
    chooseDevice(17);
    type("Edit12", q("Iroda"));
    stageOperation(q("Tisztítás"), q("6"));
    fakeServices().answer({ui::Button::No});
    save();
    EXPECT_EQ(lastMessage(),
              q("Ennek a hardver eszköznek erre a napra már van rögzítve javítás / karbantartás adatrekordja "
                "(ugyanarra a hardver eszközre egy napra csak egy javítás / karbantartás tárolható) !!!"));
    EXPECT_EQ(lastCaption(), q("Javítás / karbantartás keresés:"));
    // rows() counts the hidden record too: the filter admits only device 18, yet the result is 1.
    EXPECT_EQ(rows("tbl_Jav_karb"), 1);
    // This one operation belongs to the repair added at the top, not to the refused save.
    EXPECT_EQ(rows("tbl_Jav_karb_muv"), 1);
    EXPECT_EQ(rows("tbl_Jav_karb_muv_tmp"), 1) << "the staged operation stays";
    EXPECT_EQ(w<QLineEdit>("Edit12")->text(), q("Iroda"));

    // Only the date changes. The device, the place and the staged operation are those kept from
    // the refused save.
    setDate(QDate(2024, 3, 2));
    fakeServices().answer({ui::Button::No});
    save();
    EXPECT_EQ(rows("tbl_Jav_karb"), 2);
    EXPECT_EQ(operationsOfKey("2024.03.0217"), 1)
        << "staged under the first date, stored under the final one";
    EXPECT_EQ(r.filter(), "SORSZ = 18");
    EXPECT_TRUE(r.filtered()) << "the user's filter is left as it was";
    form->reject();
}

// Each case has a single wrong input, and the save must stop at it with one message and no record.
// The last two cases leave hours and days empty and still get as far as the condition, so these
// two may be left blank while the condition may not.
TEST_F(AddForm, RefusalsComeBeforeAnyWrite) {
    const struct {
        const char* hours;
        const char* days;
        const char* condition;
        const char* message;
    } cases[] = {
        {"1 2", "", "5", "Hibás a felhasznált munkaóra adat !!!"},
        {"", "1 0", "5", "Hibás a további vizsgálat adat !!!"},
        // What the three places have no room for, and a comma, point or minus, are refused too.
        {"12 5", "", "5", "Hibás a felhasznált munkaóra adat !!!"},
        {"1,5", "", "5", "Hibás a felhasznált munkaóra adat !!!"},
        {"1000", "", "5", "Hibás a felhasznált munkaóra adat !!!"},
        {"", "10.", "5", "Hibás a további vizsgálat adat !!!"},
        {"", "-7", "5", "Hibás a további vizsgálat adat !!!"},
        {"", "1234", "5", "Hibás a további vizsgálat adat !!!"},
        {"", "", "", "A javítás / karbantartás utáni általános állapot megadása kötelező !!!"},
        {"", "", "x",
         "A javítás / karbantartás utáni általános állapot csak numerikus adatot tartalmazhat (0 - 9) !!!"},
    };
    open();
    chooseDevice(17);
    type("Edit12", q("Iroda"));
    for (const auto& c : cases) {
        // typeCount does not clear, and an empty case types nothing, so without this the digits of
        // the case before would be checked again.
        w<QLineEdit>("MaskEdit2")->clear();
        w<QLineEdit>("MaskEdit3")->clear();
        typeCount("MaskEdit2", q(c.hours));
        typeCount("MaskEdit3", q(c.days));
        pick("ComboBox2", q(c.condition));
        // Cleared after the inputs are filled, so that just the messages of the save are counted.
        fakeServices().messages.clear();
        save();
        ASSERT_EQ(fakeServices().messages.size(), 1u) << c.message;
        EXPECT_EQ(lastMessage(), q(c.message));
        EXPECT_EQ(lastCaption(), q("Figyelem:"));
        EXPECT_EQ(rows("tbl_Jav_karb"), 0);
    }
    // Without a device, nothing is staged or stored.
    QTest::mouseClick(w<QPushButton>("BitBtn4"), Qt::LeftButton); // "Visszavon"
    stageOperation(q("Tisztítás"));
    EXPECT_EQ(lastMessage(), q("Nincs kiválasztva hardver eszköz !!!"));
    EXPECT_EQ(rows("tbl_Jav_karb_muv_tmp"), 0);
    form->reject();
}

// A table that cannot be written refuses the whole save: none of the three tables changes and the
// inputs and staged rows stay for another try.
TEST_F(AddForm, FailedStoreWritesNothingAndKeepsTheInputs) {
    for (const char* broken : {"tbl_HInaplo", "tbl_Jav_karb_muv"}) {
        SCOPED_TRACE(broken);
        open();
        chooseDevice(17);
        type("Edit12", q("Iroda"));
        stageOperation(q("Tisztítás"), q("3"));
        typeCount("MaskEdit3", q("5"));
        // Closed only after the inputs are filled, so that nothing but the save meets the closed
        // table.
        table(broken).close();
        // The Yes to the task matters: without it the save would have nothing to write to
        // tbl_HInaplo, and closing that table would test nothing.
        fakeServices().answer({ui::Button::Yes, ui::Button::No});
        save();
        // Opened again before the counts, which read this table too.
        table(broken).open();
        EXPECT_EQ(rows("tbl_Jav_karb"), 0);
        EXPECT_EQ(rows("tbl_Jav_karb_muv"), 0);
        EXPECT_EQ(rows("tbl_HInaplo"), 0);
        EXPECT_EQ(rows("tbl_Jav_karb_muv_tmp"), 1);
        EXPECT_EQ(w<QLineEdit>("Edit12")->text(), q("Iroda"));
        EXPECT_EQ(w<QLineEdit>("Edit4")->text(), q("17"));
        // Closing the form drops the staged row, so the second round can again expect exactly one.
        form->reject();
    }
}

// The history has views of its own on the repairs and operations, bound to the chosen device. The
// user's order and filter on the repair table itself must stay as they were.
TEST_F(AddForm, HistoryShowsTheChosenDevicesRecordsWithoutTouchingTheRepairTable) {
    addRepair("2024.01.01", 17, {1, 2});
    addRepair("2024.01.05", 18, {3});
    addRepair("2024.02.01", 17, {});
    dbase::Table& r = repairsTable();
    r.setIndexName("MEGNEV");
    open();
    EXPECT_EQ(form->historyRepairs().recordCount(), 0u) << "unbound while no device is chosen";
    chooseDevice(17);
    EXPECT_EQ(form->historyRepairs().recordCount(), 2u);
    form->historyRepairs().first();
    // Device 17 has one repair with two operations and one with none, so a count of 2 shows that
    // the operations follow the repair the history stands on.
    EXPECT_EQ(form->historyOperations().recordCount(), 2u);
    EXPECT_EQ(r.indexName(), "MEGNEV");
    EXPECT_FALSE(r.filtered());
    QTest::mouseClick(w<QPushButton>("BitBtn4"), Qt::LeftButton);
    EXPECT_EQ(form->historyRepairs().recordCount(), 0u);
    form->reject();
    EXPECT_EQ(table("tbl_Hardver").indexName(), "SORSZ");
}

// Staged rows follow a change of device: "Visszavon" and another device re-key them.
TEST_F(AddForm, ChoosingAnotherDeviceRekeysTheStagedRows) {
    open();
    setDate(QDate(2024, 3, 1));
    chooseDevice(17);
    type("Edit12", q("Iroda"));
    stageOperation(q("Tisztítás"), q("3"));
    // Releasing the device keeps the staged row, which still carries the key 2024.03.0117 until
    // device 18 is chosen and turns it into 2024.03.0118.
    QTest::mouseClick(w<QPushButton>("BitBtn4"), Qt::LeftButton);
    chooseDevice(18);
    EXPECT_EQ(countRows("tbl_Jav_karb_muv_tmp",
                        [](dbase::Table& s) {
                            return s.asString("DATSORSZ") == "2024.03.0118" && s.asInt("SORSZ") == 18;
                        }),
              1);
    form->reject();
    EXPECT_EQ(rows("tbl_Jav_karb_muv_tmp"), 0) << "closing drops the staged rows";
}

// A missing element opens no issue form; the operation is staged all the same.
TEST_F(AddForm, MissingElementIsReportedAndTheOperationStaged) {
    open();
    chooseDevice(17);
    type("Edit12", q("Iroda"));
    // The element is deleted after the list was filled.
    dbase::Table& elements = table("tbl_Hardver_elem");
    // RAM 8GB is the one element SetUp adds, so the first record is taken to be the one to delete.
    elements.first();
    elements.remove();
    fakeServices().answer({ui::Button::Yes});
    stageOperation(q("Memória csere"), q("8"), q("RAM 8GB"));
    EXPECT_EQ(lastMessage(), q("Nem találhatók a hardver elem adatai !!!"));
    // The staged row keeps the element's name as text in FHELEM, even though its record is gone.
    EXPECT_EQ(
        countRows("tbl_Jav_karb_muv_tmp", [](dbase::Table& s) { return s.asString("FHELEM") == "RAM 8GB"; }),
        1);
    form->reject();
}

} // namespace
