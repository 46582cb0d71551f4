// An engine failure in the middle of the element register's multi-table writes: the element's post
// fails after the rename has already renamed its characteristics and software rows, or after the add
// has copied its staged characteristics. Everything is rolled back: no table keeps a part of it.
#include "elements/form_names.h"
#include "elements/forms.h"

#include "masterdata/key_rename_dialog.h"
#include "masterdata/record_add_form.h"

#include "dbase/error.h"
#include "dbase/table.h"
#include "tests/support/data_module_fixture.h"
#include "tests/support/fake_services.h"
#include "tests/support/typing.h"
#include "ui/table_events.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>

using testsupport::addRecord;
using testsupport::fakeServices;
using testsupport::q;
using namespace elements::form_name;

namespace {

// Each test arms one failure on the element table's post, presses the storing button, and compares
// the stored rows with those before. It then presses again with nothing retyped, which shows that
// the failed try left both the tables and the form fit for another. Rows are counted through
// separate cursors, so the forms' own filters and master links cannot hide a leftover.
class ElementWriteFailure : public testsupport::DataModuleTest {
protected:
    void SetUp() override {
        DataModuleTest::SetUp();
        openDataModule();
        // The forms' pickers select by text, and findText() returns -1 for a missing item, so
        // these two types must exist.
        addRecord(table("tbl_T_Elemtip"), {{"ELEMTIP", "Memória"}});
        addRecord(table("tbl_T_Heljtip"), {{"HELJTIP", "Méret"}});
        elements::createForms(openFormHost(true));
    }
    void TearDown() override {
        // The hook belongs to the module's table, so it is removed before the base class tears the
        // fixture down. 0 means that no failure was armed.
        if (writer) ui::TableEvents::of(table("tbl_Hardver_elem")).removeWriter(writer);
        DataModuleTest::TearDown();
    }
    // The element table's next post fails as a locked record would.
    void failNextElementPost() {
        // The counter is shared so that copies of the callback use the same count. The first post
        // sees 1 and throws; the next sees 0 and goes through, which is what lets the retry
        // succeed while the hook is still installed.
        auto failures = std::make_shared<int>(1);
        writer = ui::TableEvents::of(table("tbl_Hardver_elem")).addWriter([failures] {
            if ((*failures)-- > 0) throw dbase::Error(dbase::ErrorCode::Locked, "record locked");
        });
    }
    void addRow(const char* component, testsupport::FieldValues values) {
        // A cursor of its own, cut off from the master table, adds rows for any element without
        // moving the module's table or being bound to its current element.
        const std::unique_ptr<dbase::Table> own = dbase::Table::cursorOf(table(component));
        own->setMasterSource(nullptr);
        addRecord(*own, values);
    }
    int rows(const char* component, const char* field, const std::string& value) {
        const std::unique_ptr<dbase::Table> own = dbase::Table::cursorOf(table(component));
        own->setMasterSource(nullptr);
        // Master link and filter are both off, so the count covers the whole table; a row left
        // under the wrong name would otherwise go unseen.
        own->setFiltered(false);
        int n = 0;
        for (own->first(); !own->eof(); own->next())
            n += own->asString(field) == value;
        return n;
    }
    int writer = 0;
};

TEST_F(ElementWriteFailure, AFailedRenameLeavesTheElementAndItsRowsUnderTheOldName) {
    addRecord(table("tbl_Hardver_elem"), {{"MEGNEV", "Alaplap"}, {"ELEMTIP", "Memória"}});
    for (const char* v : {"ATX", "4 slot"})
        addRow("tbl_Hardver_elem_tet", {{"MEGNEV", "Alaplap"}, {"TIP", "Méret"}, {"ERT", v}});
    addRow("tbl_Szoftver_elem", {{"SZVSORSZ", "7"}, {"ELEMMEGN", "Alaplap"}});
    // The rename works on the current element, so the cursor is placed on it before the dialog
    // opens.
    table("tbl_Hardver_elem").first();

    auto& dialog = showForm<masterdata::KeyRenameDialog>(q(ElementRename));
    testsupport::typeOver(testsupport::child<QWidget>(dialog, "Edit1"), q("Főalaplap"));
    failNextElementPost();
    testsupport::press(dialog, "BitBtn2");

    ASSERT_FALSE(fakeServices().messages.empty()) << "the failure reaches the error handler";
    EXPECT_EQ(rows("tbl_Hardver_elem", "MEGNEV", "Alaplap"), 1);
    EXPECT_EQ(rows("tbl_Hardver_elem", "MEGNEV", "Főalaplap"), 0);
    EXPECT_EQ(rows("tbl_Hardver_elem_tet", "MEGNEV", "Alaplap"), 2);
    EXPECT_EQ(rows("tbl_Szoftver_elem", "ELEMMEGN", "Alaplap"), 1);
    // The failed post must not leave the element table in edit state, or the next action would
    // start on a half-changed record.
    EXPECT_EQ(table("tbl_Hardver_elem").state(), dbase::State::Browse);
    EXPECT_EQ(table("tbl_Hardver_elem_tet").recordCount(), 2u) << "the detail shows the element's rows again";

    // Once the record can be written the same rename goes through whole.
    fakeServices().messages.clear();
    // The dialog still holds the new name and the armed failure is used up, so pressing the button
    // again is enough.
    testsupport::press(dialog, "BitBtn2");
    EXPECT_TRUE(fakeServices().messages.empty()) << fakeServices().messageTexts().join('\n').toStdString();
    EXPECT_EQ(rows("tbl_Hardver_elem_tet", "MEGNEV", "Főalaplap"), 2);
    EXPECT_EQ(rows("tbl_Szoftver_elem", "ELEMMEGN", "Főalaplap"), 1);
    dialog.reject();
}

TEST_F(ElementWriteFailure, AFailedAddKeepsTheCharacteristicsStagedAndStoresNothing) {
    auto& form = showForm<masterdata::RecordAddForm>(q(ElementAdd));
    auto* picker = testsupport::child<QComboBox>(form, "DBLookupComboBox5");
    picker->setCurrentIndex(picker->findText(q("Méret")));
    testsupport::typeOver(testsupport::child<QWidget>(form, "Edit9"), q("8 GB"));
    // This puts the characteristic in the staging table only; it reaches the real one when the
    // element is stored.
    QTest::mouseClick(testsupport::child<QWidget>(form, "SpeedButton3"), Qt::LeftButton);
    testsupport::typeOver(testsupport::child<QWidget>(form, "Edit2"), q("DDR4 modul"));
    auto* type = testsupport::child<QComboBox>(form, "DBLookupComboBox1");
    type->setCurrentIndex(type->findText(q("Memória")));
    // Armed only after the inputs are complete, so that the single failure falls on the post
    // started by "BitBtn2".
    failNextElementPost();
    testsupport::press(form, "BitBtn2");

    EXPECT_EQ(rows("tbl_Hardver_elem", "MEGNEV", "DDR4 modul"), 0);
    EXPECT_EQ(rows("tbl_Hardver_elem_tet", "ERT", "8 GB"), 0);
    EXPECT_EQ(table("tbl_Hardver_elem_tet_tmp").recordCount(), 1u) << "still staged for the next try";
    EXPECT_EQ(testsupport::child<QLineEdit>(form, "Edit2")->text(), "DDR4 modul")
        << "the form keeps its inputs";

    // Nothing is entered again: the second try has to work from the staged row and the kept
    // inputs. Exactly one element and one characteristic show that the first try left no
    // duplicate.
    testsupport::press(form, "BitBtn2");
    EXPECT_EQ(rows("tbl_Hardver_elem", "MEGNEV", "DDR4 modul"), 1);
    EXPECT_EQ(rows("tbl_Hardver_elem_tet", "MEGNEV", "DDR4 modul"), 1);
    form.reject();
}

} // namespace
