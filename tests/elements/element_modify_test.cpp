// The element modify form and the element filter: a characteristic added to the element on screen
// only, a year that is no number refused by the field with the register's own words, the name kept
// for the rename dialog; the filter builder rewriting the inventory form's count while it shows.
#include "elements/form_names.h"
#include "elements/forms.h"

#include "masterdata/filter_builder.h"
#include "masterdata/record_modify_form.h"

#include "dbase/table.h"
#include "tests/support/data_module_fixture.h"
#include "tests/support/fake_services.h"
#include "tests/support/modal_driver.h"
#include "tests/support/typing.h"
#include "ui/navigator_bar.h"
#include "ui/table_events.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>

using testsupport::addRecord;
using testsupport::fakeServices;
using testsupport::q;
using namespace elements::form_name;

namespace {

// The tests share two elements that differ where it matters: "Alaplap" has a stock of 4 and
// "Kábel" has none given. Neither has a characteristic or a year at the start, so whatever is
// found later came from the form under test.
class ElementModifyForm : public testsupport::DataModuleTest {
protected:
    void SetUp() override {
        DataModuleTest::SetUp();
        openDataModule();
        addRecord(table("tbl_T_Elemtip"), {{"ELEMTIP", "Memória"}});
        addRecord(table("tbl_T_Heljtip"), {{"HELJTIP", "Méret"}});
        elements::createForms(openFormHost(true));
        addRecord(table("tbl_Hardver_elem"), {{"MEGNEV", "Alaplap"}, {"ELEMTIP", "Memória"}, {"AKTK", "4"}});
        addRecord(table("tbl_Hardver_elem"), {{"MEGNEV", "Kábel"}, {"ELEMTIP", "Memória"}});
        // Ordered by name, "Alaplap" is the first record and "Kábel" the next, which the navigator
        // steps in the tests rely on.
        table("tbl_Hardver_elem").setIndexName("MEGNEV");
        table("tbl_Hardver_elem").first();
    }
    int rows(const char* field, const std::string& value) {
        const std::unique_ptr<dbase::Table> own = dbase::Table::cursorOf(table("tbl_Hardver_elem_tet"));
        // Without the master link the cursor sees the characteristics of both elements, so a row
        // stored under the wrong one is counted too.
        own->setMasterSource(nullptr);
        int n = 0;
        for (own->first(); !own->eof(); own->next())
            n += own->asString(field) == value;
        return n;
    }
};

TEST_F(ElementModifyForm, ACharacteristicGoesToTheElementOnScreenOnly) {
    auto& form = showForm<masterdata::RecordModifyForm>(q(ElementModify));
    EXPECT_TRUE(testsupport::child<QLineEdit>(form, "DBEdit1")->isReadOnly())
        << "renamed through its dialog only";
    EXPECT_TRUE(testsupport::child<QLineEdit>(form, "DBEdit5")->isReadOnly()) << "stock is the warehouse's";
    // Moves from "Alaplap" to "Kábel", so a characteristic stored under the element the form
    // opened on would be noticed.
    form.navigator()->run(ui::NavigatorBar::Next);
    auto* picker = testsupport::child<QComboBox>(form, "DBLookupComboBox5");
    picker->setCurrentIndex(picker->findText(q("Méret")));
    testsupport::typeOver(testsupport::child<QWidget>(form, "Edit9"), q("5 m"));
    QTest::mouseClick(testsupport::child<QWidget>(form, "SpeedButton3"), Qt::LeftButton);
    EXPECT_EQ(rows("MEGNEV", "Kábel"), 1);
    EXPECT_EQ(rows("MEGNEV", "Alaplap"), 0);
    // This count comes from the module's own linked table, so it shows that the form's list is up
    // to date, while the two before it show what is stored.
    EXPECT_EQ(table("tbl_Hardver_elem_tet").recordCount(), 1u);
    EXPECT_TRUE(testsupport::child<QLineEdit>(form, "Edit9")->text().isEmpty());

    // "Törlés" on an element without characteristics says so and deletes nothing.
    form.navigator()->run(ui::NavigatorBar::First);
    // The menu action is found by its object name and triggered directly, without opening the
    // menu.
    auto* remove = form.findChild<QAction*>(QStringLiteral("rls1"));
    ASSERT_NE(remove, nullptr);
    remove->trigger();
    EXPECT_EQ(fakeServices().messages.back().text, q("Nincs megadott jellemző !!!"));
    // "Alaplap" is on screen now, and the characteristic of the other element must survive the
    // refused delete.
    EXPECT_EQ(rows("MEGNEV", "Kábel"), 1);
    form.reject();
}

// The year takes the add form's four digits: a letter, a minus, a gap or a fifth digit shows as typed
// and is refused with the register's words, nothing stored.
TEST_F(ElementModifyForm, AYearThatIsNoNumberIsRefusedWithTheRegistersWords) {
    auto& form = showForm<masterdata::RecordModifyForm>(q(ElementModify));
    for (const char* keys : {"19x5", "-1", "19 5", "20245"}) {
        SCOPED_TRACE(keys);
        // Emptied on each pass, so a message from the previous value cannot satisfy the checks for
        // this one.
        fakeServices().messages.clear();
        testsupport::typeOver(testsupport::child<QWidget>(form, "DBEdit3"), q(keys));
        // The field does not drop or cut wrong keys while typing; the refusal comes only when the
        // record is posted.
        EXPECT_EQ(testsupport::child<QLineEdit>(form, "DBEdit3")->text(), q(keys));
        form.navigator()->run(ui::NavigatorBar::Post);
        // Stops the test here if nothing was reported, because back() on an empty list is
        // undefined.
        ASSERT_FALSE(fakeServices().messages.empty());
        EXPECT_EQ(fakeServices().messages.back().text, q("Hibás a gyártás éve adat !!!"));
        EXPECT_EQ(fakeServices().messages.back().caption, q("Hiba történt:"));
        // Cancelling drops the refused value and ends the edit, so the next value starts from the
        // stored record, whose year is still blank.
        form.navigator()->run(ui::NavigatorBar::Cancel);
        EXPECT_TRUE(table("tbl_Hardver_elem").isBlank("GYARTEV"));
    }
    form.reject();
}

TEST_F(ElementModifyForm, TheFilterRewritesTheInventorysCountWhileItShows) {
    auto& inventory = showForm<QDialog>(q(ElementInventory));
    EXPECT_EQ(testsupport::child<QLabel>(inventory, "Label2")->text(), "2");
    auto& filter = showForm<masterdata::FilterBuilderForm>(q(ElementFilter));
    // The window has to be active before the clicks and keystrokes that follow.
    ASSERT_TRUE(testsupport::activate(&filter));
    QTest::mouseClick(testsupport::child<QRadioButton>(filter, "RadioButton1"), Qt::LeftButton);
    // The three inputs make up one condition, current stock greater than 0. The 4 of "Alaplap"
    // meets it and the blank stock of "Kábel" does not, so one of the two records remains.
    testsupport::typeOver(testsupport::child<QWidget>(filter, "ComboBox1"), q("Aktuális készlet"));
    testsupport::typeOver(testsupport::child<QWidget>(filter, "ComboBox2"), q(">"));
    testsupport::typeOver(testsupport::child<QWidget>(filter, "Edit1"), q("0"));
    testsupport::press(filter, "BitBtn2");
    EXPECT_TRUE(table("tbl_Hardver_elem").filtered());
    EXPECT_EQ(table("tbl_Hardver_elem").recordCount(), 1u);
    // The inventory form was opened before the filter and is not shown again, so its label must
    // have been rewritten when the filter was applied.
    EXPECT_EQ(testsupport::child<QLabel>(inventory, "Label2")->text(), "1");
    filter.reject();
    inventory.reject();
}

} // namespace
