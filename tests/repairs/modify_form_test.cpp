// The repair modify form and the device move dialog driven as the user drives them: "Módosít"
// re-keys the operations with the record, a date change or a move that would give a device a
// second record on one day is refused, dates must be calendar days, the condition follows the
// operations, a loaded operation stored again with its element is not offered for issue again, and
// the fields start at the top of their page.
#include "repair_fixture.h"

#include "repairs/device_move_dialog.h"
#include "repairs/device_search_panel.h"
#include "repairs/record_members.h"

#include "masterdata/record_modify_form.h"

#include "tests/support/typing.h"
#include "ui/db_grid.h"
#include "ui/navigator_bar.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace repairtest;
using namespace repairs::form_name;

namespace {

// Edits stored repair records through the modify form and compares the tables with what the form
// shows. A test writes records with addRepair, calls open, which sets the form pointer the other
// helpers depend on, then types into fields and clicks. Field changes stay pending in the shared
// repairs table until "Módosít" posts them or the navigator cancels them, while operations are
// written at once. Row counts go through separate cursors, so they see stored rows and not the
// pending edit. The move dialog's tests build on the same helpers and open the dialog from the
// modify form.
class ModifyForm : public RepairTest {
protected:
    void SetUp() override {
        RepairTest::SetUp();
        addDevice(5, "Szerver");
        // Device 6 differs from the default device in year, FHE and FHI, so a move to it shows
        // whose values the record took. Its empty year covers the blank case.
        addDevice(6, "Laptop", {{"GYARTEV", ""}, {"FHE", "Jog"}, {"FHI", "3"}});
        addRecord(table("tbl_T_Jav_muv"), {{"MUVELET", "Tisztítás"}});
        addRecord(table("tbl_Hardver_elem"), {{"MEGNEV", "RAM 8GB"}, {"AKTK", "4"}});
    }
    // Must run before w, type, modify or popupItem, which all look inside the form stored here.
    masterdata::RecordModifyForm& open() {
        auto& f = showForm<masterdata::RecordModifyForm>(q(RepairModify));
        form = &f;
        return f;
    }
    template <class W> W* w(const char* name) { return testsupport::child<W>(*form, name); }
    repairs::OperationEditor& editor() { return *form->findChild<repairs::OperationEditor*>(); }
    void type(const char* name, const QString& text) { testsupport::typeOver(w<QWidget>(name), text); }
    void modify() { QTest::mouseClick(w<QPushButton>("BitBtn2"), Qt::LeftButton); }
    QAction* popupItem(const char* name) { return w<QMenu>("PopupMenu1")->findChild<QAction*>(q(name)); }

    masterdata::RecordModifyForm* form = nullptr;
};

TEST_F(ModifyForm, DateAndPlaceChangeRekeysEveryOperation) {
    // The exact counts for 0, 1, 3 and 40 operations would show a row skipped or handled twice
    // while the keys are being changed.
    for (int count : {0, 1, 3, 40}) {
        SCOPED_TRACE(count);
        addRepair("2024.03.01", 5, std::vector<int>(std::size_t(count), 2));
        // Another device's record on another day, which must keep its operation under its own key.
        addRepair("2024.03.02", 6, {7});
        open();
        // The key is the date followed directly by the serial number: "2024.03.01" and 5 give
        // "2024.03.015". The new date below therefore gives "2024.05.205".
        EXPECT_EQ(repairsTable().asString("DATSORSZ"), "2024.03.015");
        type("DBEdit9", q("2024.05.20"));
        type("DBEdit10", q("Műhely"));
        modify();
        EXPECT_EQ(lastMessage(), q("Az adatok módosítása megtörtént !!!"));
        EXPECT_EQ(lastCaption(), q("Eljárás:"));
        EXPECT_EQ(countRows("tbl_Jav_karb",
                            [](dbase::Table& t) { return t.asString("DATSORSZ") == "2024.05.205"; }),
                  1);
        EXPECT_EQ(operationsOfKey("2024.05.205"), count);
        EXPECT_EQ(operationsOfKey("2024.03.015"), 0);
        EXPECT_EQ(countRows("tbl_Jav_karb_muv",
                            [](dbase::Table& o) {
                                return o.asString("DAT") == "2024.05.20" && o.asString("HELYSZ") == "Műhely";
                            }),
                  count);
        EXPECT_EQ(operationsOfKey("2024.03.026"), 1);
        // Read from the shared table, which lists only the current record's operations, so this
        // also checks that the listing follows the new key.
        EXPECT_EQ(operationsTable().recordCount(), std::uint32_t(count)) << "listed under the record";
        form->reject();
        // Both tables are emptied because the next round adds the same two records under the same
        // keys.
        dbase::Table::emptyTables({&repairsTable(), &operationsTable()});
    }
}

TEST_F(ModifyForm, DatesMustBeCalendarDaysAndOneRecordPerDeviceAndDay) {
    addRepair("2024.03.01", 5, {2});
    addRepair("2024.03.02", 5, {3});
    open();
    // The first date has the right shape but no such month, the next two lack the leading zeros,
    // and the last is a valid day already taken by device 5's second record.
    const struct {
        const char* date;
        const char* message;
    } cases[] = {
        {"2024.13.45", "Hibás a dátum formátuma (helyes formátum: 9999.99.99) !!!"},
        {"2024. 3.01", "Hibás a dátum formátuma (helyes formátum: 9999.99.99) !!!"},
        {"2024.3.1", "Hibás a dátum formátuma (helyes formátum: 9999.99.99) !!!"},
        {"2024.03.02",
         "Ennek a hardver eszköznek erre a napra már van rögzítve javítás / karbantartás adatrekordja "
         "(ugyanarra a hardver eszközre egy napra csak egy javítás / karbantartás tárolható) !!!"},
    };
    for (const auto& c : cases) {
        type("DBEdit9", q(c.date));
        modify();
        EXPECT_EQ(lastMessage(), q(c.message)) << c.date;
        // After each refusal the operation is still under the old key and the stored record still
        // has the old date; only the field holds the rejected one.
        EXPECT_EQ(operationsOfKey("2024.03.015"), 1) << c.date;
        EXPECT_EQ(
            countRows("tbl_Jav_karb", [](dbase::Table& t) { return t.asString("DAT") == "2024.03.01"; }), 1);
    }
    // Cancelling ends the pending edit left by the refused dates, so the next click finds nothing
    // to modify and says so.
    w<ui::NavigatorBar>("DBNavigator1")->run(ui::NavigatorBar::Cancel);
    modify();
    EXPECT_EQ(lastMessage(), q("Az adatrekord nem áll szerkesztés alatt (nincs mit módosítani) !!!"));
    form->reject();
}

// The work hours take the add form's three digits: what else is typed shows as typed and is refused
// with the add form's words, nothing stored.
TEST_F(ModifyForm, WorkHoursTakeThreeDigitsAsOnTheAddForm) {
    addRepair("2024.03.01", 5, {2});
    open();
    // One case for each way to go wrong: a fourth digit, a sign, a space, a decimal comma and a
    // letter. Input is not filtered while typing, so the check has to happen on modify.
    for (const char* keys : {"1000", "-1", "1 5", "1,5", "1a"}) {
        SCOPED_TRACE(keys);
        type("DBEdit11", q(keys));
        EXPECT_EQ(w<QLineEdit>("DBEdit11")->text(), q(keys));
        modify();
        EXPECT_EQ(lastMessage(), q("Hibás a felhasznált munkaóra adat !!!"));
        // A refusal leaves the record in edit. Cancelling drops the typed value, so the blank
        // check reads the stored field and the next round starts clean.
        w<ui::NavigatorBar>("DBNavigator1")->run(ui::NavigatorBar::Cancel);
        EXPECT_TRUE(repairsTable().isBlank("FMUNKO"));
    }
    type("DBEdit11", q("120"));
    modify();
    EXPECT_EQ(lastMessage(), q("Az adatok módosítása megtörtént !!!"));
    EXPECT_EQ(repairsTable().asInt("FMUNKO"), 120);
    form->reject();
}

TEST_F(ModifyForm, OperationsAreWrittenAtOnceAndTheConditionFollows) {
    addRepair("2024.03.01", 5, {2});
    open();
    ASSERT_EQ(operationsTable().recordCount(), 1u);
    // Change the date, store an operation, then cancel: the operation stays with the record.
    type("DBEdit9", q("2024.04.01"));
    // Stored while the new date is only pending, so the operation must get the record's stored
    // key, "2024.03.015", and not one made from 2024.04.01.
    auto* op = w<QComboBox>("DBLookupComboBox1");
    op->setCurrentIndex(op->findText(q("Tisztítás")));
    auto* result = w<QComboBox>("ComboBox1");
    result->setFocus();
    QTest::keyClicks(result, q("3"));
    QTest::mouseClick(w<QToolButton>("SpeedButton1"), Qt::LeftButton);
    EXPECT_EQ(operationsOfKey("2024.03.015"), 2);
    // The condition is the mean of the results, here 2.5. It is part of the pending edit, whereas
    // the operation itself is already written, so the cancel below undoes only the first.
    EXPECT_EQ(repairsTable().asInt("ALLJU"), 2) << "(2 + 3) / 2 rounds to the even 2";
    w<ui::NavigatorBar>("DBNavigator1")->run(ui::NavigatorBar::Cancel);
    EXPECT_EQ(operationsOfKey("2024.03.015"), 2);
    EXPECT_EQ(operationsTable().recordCount(), 2u);

    // Deleting one operation recomputes from the other; deleting the last leaves the condition alone.
    repairsTable().edit();
    // 9 matches neither a result nor a mean of them, so any recalculation is visible.
    repairsTable().setInt("ALLJU", 9);
    repairsTable().post();
    // Moves to the operation with result 2. Deleting it leaves the one with 3, and the condition
    // becomes 3.
    operationsTable().first();
    popupItem("rls1")->trigger();
    EXPECT_EQ(repairsTable().asInt("ALLJU"), 3);
    // The recalculated condition puts the record in edit without storing it, so cancelling brings
    // back 9 although the deletion stands.
    EXPECT_TRUE(form->editing());
    w<ui::NavigatorBar>("DBNavigator1")->run(ui::NavigatorBar::Cancel);
    EXPECT_EQ(repairsTable().asInt("ALLJU"), 9);
    // With no operation left there is no mean to take: the condition stays 9 and no edit is
    // started.
    popupItem("rls1")->trigger();
    EXPECT_EQ(operationsOfKey("2024.03.015"), 0);
    EXPECT_EQ(repairsTable().asInt("ALLJU"), 9);
    EXPECT_FALSE(form->editing());
    // On an empty list both menu items only give their message.
    popupItem("rls1")->trigger();
    EXPECT_EQ(lastMessage(), q("Nincs mit törölni !!!"));
    popupItem("Mdosts1")->trigger();
    EXPECT_EQ(lastMessage(), q("Nincs mit módosítani !!!"));
    form->reject();
}

// A loaded operation stored again with the element it had: its part has been issued already.
TEST_F(ModifyForm, RestoringALoadedOperationDoesNotOfferTheIssueAgain) {
    addRepair("2024.03.01", 5, {});
    {
        // Written by hand because addRepair's operations carry no FHELEM. The separate cursor has
        // its master link removed, so the row does not depend on the record the shared table
        // stands on. EREDM is left out on purpose, for the empty result checked below.
        std::unique_ptr<dbase::Table> ops = dbase::Table::cursorOf(operationsTable());
        ops->setMasterSource(nullptr);
        addRecord(*ops, {{"DATSORSZ", "2024.03.015"},
                         {"DAT", "2024.03.01"},
                         {"SORSZ", "5"},
                         {"HELYSZ", "Iroda"},
                         {"MUVELET", "Tisztítás"},
                         {"FHELEM", "RAM 8GB"}});
    }
    open();
    popupItem("Mdosts1")->trigger();
    EXPECT_TRUE(editor().operationEditMode());
    EXPECT_EQ(w<QComboBox>("ComboBox1")->currentText(), q("0")) << "an empty result loads as 0";
    // The grid is locked while an operation is loaded, so the current row cannot change under the
    // edit.
    EXPECT_FALSE(editor().grid()->isEnabled());
    // The record cannot be saved while an operation is open in the editor; the user has to finish
    // or drop it first.
    modify();
    EXPECT_EQ(lastMessage(),
              q("Az elvégzett javítási / karbantartási művelet szerkesztés alatt áll, előbb fejezze "
                "be azt (vagy elvet) !!!"));
    // Cleared so that the empty list after the store proves that no question was asked.
    fakeServices().messages.clear();
    QTest::mouseClick(w<QToolButton>("SpeedButton1"), Qt::LeftButton);
    EXPECT_TRUE(fakeServices().messages.empty()) << "no issue question";
    EXPECT_FALSE(editor().operationEditMode());
    // The blank test tells a written 0 from a field that was never filled in.
    EXPECT_EQ(countRows("tbl_Jav_karb_muv",
                        [](dbase::Table& o) { return o.asInt("EREDM") == 0 && !o.isBlank("EREDM"); }),
              1)
        << "storing the loaded 0 writes 0";
    form->reject();
}

// Adds the steps for the device move dialog. The modify form has to be open first, as the dialog
// is started from its SpeedButton3.
class MoveDialog : public ModifyForm {
protected:
    repairs::DeviceMoveDialog& openMove() {
        QTest::mouseClick(w<QToolButton>("SpeedButton3"), Qt::LeftButton);
        auto& d = hostForm<repairs::DeviceMoveDialog>(q(DeviceMove));
        EXPECT_TRUE(d.isVisible());
        return d;
    }
    // Types the serial number from the start of the box and confirms it with BitBtn4. The move
    // itself is a separate click on BitBtn1.
    void choose(repairs::DeviceMoveDialog& d, int serial) {
        auto* box = testsupport::child<QLineEdit>(d, "MaskEdit1");
        box->setFocus();
        box->setCursorPosition(0);
        QTest::keyClicks(box, QString::number(serial));
        QTest::mouseClick(testsupport::child<QPushButton>(d, "BitBtn4"), Qt::LeftButton);
    }
};

TEST_F(MoveDialog, MoveTakesTheOperationsAlongOnceEachWithDateAndPlace) {
    for (int count : {0, 1, 3, 40}) {
        SCOPED_TRACE(count);
        addRepair("2024.03.01", 5, std::vector<int>(std::size_t(count), 4));
        open();
        // Left pending when the dialog opens, so the move has to store this place with the record
        // and copy it to every operation.
        type("DBEdit10", q("Labor"));
        auto& d = openMove();
        EXPECT_EQ(d.recordDeviceSerial(), 5);
        choose(d, 6);
        QTest::mouseClick(testsupport::child<QPushButton>(d, "BitBtn1"), Qt::LeftButton);
        // The date stays and only the serial changes, so "2024.03.015" becomes "2024.03.016". All
        // operations must be under the new key and none under the old.
        EXPECT_EQ(operationsOfKey("2024.03.016"), count);
        EXPECT_EQ(operationsOfKey("2024.03.015"), 0);
        EXPECT_EQ(countRows("tbl_Jav_karb_muv",
                            [](dbase::Table& o) {
                                return o.asInt("SORSZ") == 6 && o.asString("HELYSZ") == "Labor";
                            }),
                  count);
        dbase::Table& r = repairsTable();
        EXPECT_EQ(r.asString("DATSORSZ"), "2024.03.016");
        EXPECT_EQ(r.asString("MEGNEV"), "Laptop");
        EXPECT_EQ(r.asInt("GYARTEV"), 0) << "no year of manufacture gives 0";
        EXPECT_EQ(r.asString("FHE"), "Jog");
        EXPECT_EQ(r.asString("HELYSZ"), "Labor") << "the modify form's pending place went with the record";
        // The dialog now takes device 6 as the record's own, so a second click with the same
        // choice is refused instead of moving again.
        EXPECT_EQ(d.recordDeviceSerial(), 6);
        QTest::mouseClick(testsupport::child<QPushButton>(d, "BitBtn1"), Qt::LeftButton);
        EXPECT_EQ(lastMessage(), q("Ugyanaz a hardver eszköz van kiválasztva, mint a módosítandó !!!"));
        d.reject();
        EXPECT_EQ(operationsTable().recordCount(), std::uint32_t(count));
        form->reject();
        dbase::Table::emptyTables({&repairsTable(), &operationsTable()});
    }
}

TEST_F(MoveDialog, ChecksStopTheMoveBeforeAnyWrite) {
    addRepair("2024.03.01", 5, {1, 2});
    // Gives device 6 a record on the same day, so moving device 5's record there would make a
    // second one under "2024.03.016".
    addRepair("2024.03.01", 6, {3});
    open();
    auto& d = openMove();
    QTest::mouseClick(testsupport::child<QPushButton>(d, "BitBtn1"), Qt::LeftButton);
    EXPECT_EQ(lastMessage(), q("Nincs választva hardver eszköz !!!"));
    choose(d, 6);
    QTest::mouseClick(testsupport::child<QPushButton>(d, "BitBtn1"), Qt::LeftButton);
    EXPECT_EQ(lastCaption(), q("Javítás / karbantartás keresés:")) << "device 6 has a record that day";
    d.reject();
    // Well formed but not a calendar day, since February 2024 has 29 days. The move checks the
    // pending date just as the modify button does.
    type("DBEdit9", q("2024.02.30"));
    auto& again = openMove();
    choose(again, 6);
    QTest::mouseClick(testsupport::child<QPushButton>(again, "BitBtn1"), Qt::LeftButton);
    EXPECT_EQ(lastMessage(), q("Hibás a dátum formátuma (helyes formátum: 9999.99.99) !!!"));
    again.reject();
    // Two operations and one, as set up: none of the refused moves wrote anything.
    EXPECT_EQ(operationsOfKey("2024.03.015"), 2);
    EXPECT_EQ(operationsOfKey("2024.03.016"), 1);
    w<ui::NavigatorBar>("DBNavigator1")->run(ui::NavigatorBar::Cancel);
    form->reject();
}

// The general page is shorter than the operations page the tabs are sized to: its fields start at
// the top, the spare height stays below them.
TEST_F(ModifyForm, FieldsStartAtTheTopOfTheirPage) {
    addRepair("2024.01.10", 5, {3});
    auto& f = open();
    // Positions are compared only once the page is visible, because its layout is not reliable
    // before that.
    QWidget* page = f.tabs()->widget(0);
    ASSERT_TRUE(page->isVisible());
    QWidget* first = w<QWidget>("DBEdit1");
    QLabel* label = nullptr;
    // The label is found through its buddy, so the test holds whether it stands above or beside
    // the field.
    for (QLabel* l : page->findChildren<QLabel*>())
        if (l->buddy() == first) label = l;
    ASSERT_NE(label, nullptr);
    const int top = page->layout()->contentsMargins().top();
    // spacing() can be negative when the layout has no single value, so it counts as 0 then. With
    // a field 22 high and a spacing of 6, a row is 28.
    const int row = first->height() + qMax(page->layout()->spacing(), 0);
    // Coordinates are mapped to the page because the widgets may sit in nested containers. With a
    // top margin of 9 and a row of 28, the field and its label must start at 37 or higher up.
    EXPECT_LE(first->mapTo(page, QPoint()).y(), top + row);
    EXPECT_LE(label->mapTo(page, QPoint()).y(), top + row);
    // The rest of the page follows the fields without a gap: the flag boxes end its content.
    QWidget* flags = w<QWidget>("DBCheckBox1");
    QWidget* last = w<QWidget>("DBEdit14");
    // Allows three rows between the last field and the flag boxes; spare height pushed between
    // them would exceed that.
    EXPECT_LE(flags->mapTo(page, QPoint()).y(), last->mapTo(page, QPoint()).y() + 3 * row);
}

} // namespace
