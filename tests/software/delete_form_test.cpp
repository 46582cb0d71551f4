// The software delete form: the record view in sheet mode follows the record, and "Törlés" takes
// the software with exactly its own association rows, or nothing.
#include "tests/software/software_fixture.h"

#include "software/form_names.h"
#include "software/record_view.h"

#include "masterdata/record_delete_form.h"

#include "ui/db_grid.h"
#include "ui/navigator_bar.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using namespace softwaretest;

// Shows the delete form on software 2 and compares the association tables before and after
// "Törlés", with the answer to its question queued in the fake beforehand. Software 1 shares a
// device and an element with software 2, so a delete that matched on either of those alone would
// take the neighbour's rows too. The tests cover the sheet following the navigator, a confirmed
// delete, a refused one, and one that fails part way and must leave every table as it was.
class SoftwareDelete : public SoftwareTest {
protected:
    void SetUp() override {
        SoftwareTest::SetUp();
        addSoftware(1, "Első");
        addSoftware(2, "Második", "Per user");
        for (int d : {10, 11, 12})
            linkDevice(2, d);
        linkElement(2, "Hálókártya");
        linkElement(2, "Memória");
        linkDevice(1, 10);
        linkElement(1, "Hálókártya");
        // Adding rows can leave the table elsewhere, and the form shows whichever software is
        // current.
        goToSoftware(2);
    }
    masterdata::RecordDeleteForm& open() {
        return showForm<masterdata::RecordDeleteForm>(q(software::form_name::SoftwareDelete));
    }
};

TEST_F(SoftwareDelete, TheSheetShowsTheRecordAndItsAssociations) {
    auto& form = open();
    EXPECT_EQ(testsupport::child<QLineEdit>(form, "DBEdit1")->text(), "Második");
    EXPECT_EQ(testsupport::child<QComboBox>(form, "DBLookupComboBox7")->currentText(), "Per user");
    EXPECT_TRUE(testsupport::child<QLineEdit>(form, "DBEdit1")->isReadOnly());
    EXPECT_EQ(testsupport::child<ui::DbGrid>(form, "DBGrid2")->model()->rowCount(), 3);
    EXPECT_EQ(testsupport::child<ui::DbGrid>(form, "DBGrid1")->model()->rowCount(), 2);
    // On the association form this button opens the device picker; in sheet mode it must not exist
    // at all, rather than be switched off.
    EXPECT_EQ(form.findChild<QWidget*>("BitBtn4"), nullptr);
    // Moving to the other software shows its associations.
    QTest::mouseClick(form.navigator()->button(ui::NavigatorBar::First), Qt::LeftButton);
    EXPECT_EQ(testsupport::child<QLineEdit>(form, "DBEdit1")->text(), "Első");
    EXPECT_EQ(testsupport::child<ui::DbGrid>(form, "DBGrid2")->model()->rowCount(), 1);
    EXPECT_EQ(testsupport::child<ui::DbGrid>(form, "DBGrid1")->model()->rowCount(), 1);
    form.reject();
}

TEST_F(SoftwareDelete, DeletesExactlyItsFiveAssociationsAndTheRecord) {
    // A row holding the serial of the record about to go. It must still read 2 afterwards, so
    // deleting does not turn it back.
    addRecord(table("tbl_Config"), {{"A", "SZVSSZ"}, {"C", "2"}});
    auto& form = open();
    // Queued before the press, because the question is asked and answered while the press is still
    // running.
    fake().answer({ui::Button::Yes});
    testsupport::press(form, "BitBtn2");
    EXPECT_EQ(fake().lastMessage()->text, q("Biztosan törli az adatokat ?"));
    EXPECT_EQ(fake().lastMessage()->caption, q("Figyelem"));
    EXPECT_EQ(rows("tbl_Szoftver"), 1);
    // Three device rows and two element rows go with software 2, and the one row of each kind
    // under software 1 stays.
    EXPECT_EQ(rows("tbl_Szoftver_szg", 2), 0);
    EXPECT_EQ(rows("tbl_Szoftver_elem", 2), 0);
    EXPECT_EQ(rows("tbl_Szoftver_szg", 1), 1);
    EXPECT_EQ(rows("tbl_Szoftver_elem", 1), 1);
    EXPECT_EQ(testsupport::child<QLabel>(form, "Label2")->text(), "1");
    auto& config = table("tbl_Config");
    // The key search runs on the active index, so the index on A has to be chosen first.
    config.setIndexName("A");
    ASSERT_TRUE(config.findKey(std::string("SZVSSZ")));
    EXPECT_EQ(config.asInt("C"), 2);
    form.reject();
}

TEST_F(SoftwareDelete, NoChangesNothing) {
    auto& form = open();
    fake().answer({ui::Button::No});
    testsupport::press(form, "BitBtn2");
    EXPECT_EQ(rows("tbl_Szoftver"), 2);
    // Both software together: 3 + 1 device rows here, and 2 + 1 element rows on the next line.
    EXPECT_EQ(rows("tbl_Szoftver_szg"), 4);
    EXPECT_EQ(rows("tbl_Szoftver_elem"), 3);
    form.reject();
}

TEST_F(SoftwareDelete, AClosedElementTableStopsTheWholeDelete) {
    auto& form = open();
    // Closed after the form is up, so the failure falls inside the delete and not in the opening
    // of the form.
    table("tbl_Szoftver_elem").close();
    fake().answer({ui::Button::Yes});
    testsupport::press(form, "BitBtn2");
    // Opened again before the rows are counted. The device rows must still number three, even
    // though their own table was open throughout the delete.
    table("tbl_Szoftver_elem").open();
    EXPECT_EQ(rows("tbl_Szoftver"), 2);
    EXPECT_EQ(rows("tbl_Szoftver_szg", 2), 3);
    EXPECT_EQ(rows("tbl_Szoftver_elem", 2), 2);
    form.reject();
}

} // namespace
