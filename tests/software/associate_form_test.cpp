// The software association form: "Ellenőriz" reports the licence count of the record on screen and
// leaves the device table as it was; associations are added through the pickers (a duplicate
// refused) and removed from the grids at once; shown from the warehouse hand-over it changes
// neither filter nor scratch mark.
#include "tests/software/software_fixture.h"

#include "software/associate_form.h"
#include "software/form_names.h"
#include "software/picker_form.h"
#include "software/record_view.h"

#include "ui/db_grid.h"
#include "ui/navigator_bar.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using namespace softwaretest;

// Drives the association form as a user would: a test moves to a software record, shows the form,
// presses its buttons, then reads the last message the fake caught and the association rows left
// in the tables. SetUp links software 2 to two devices and leaves software 1 without associations.
// The device table is shared with the form, so SetUp ends by fixing its index and current row, and
// the licence check tests compare both afterwards. Adding goes through a picker opened from the
// form, removing through the form's own actions.
class SoftwareAssociate : public SoftwareTest {
protected:
    void SetUp() override {
        SoftwareTest::SetUp();
        addDevice(10, "Alfa gép");
        addDevice(11, "Béta gép");
        addDevice(12, "Cirmos gép");
        addRecord(table("tbl_Hardver_tet"), {{"SORSZ", "10"}, {"TIP", "Processzorok száma"}, {"ERT", "2"}});
        addRecord(table("tbl_Hardver_tet"), {{"SORSZ", "11"}, {"TIP", "Processzorok száma"}, {"ERT", "4"}});
        // The type differs from the row above in its first letter's case alone. The check on
        // software 2 expects 2 + 4 = 6, not 14, so this row must stay out of the sum.
        addRecord(table("tbl_Hardver_tet"), {{"SORSZ", "11"}, {"TIP", "processzorok száma"}, {"ERT", "8"}});
        addRecord(table("tbl_Hardver_elem"), {{"MEGNEV", "Hálókártya"}});
        addSoftware(1, "Üres");
        addSoftware(2, "Processzoros", "Per processor", "5");
        linkDevice(2, 10);
        linkDevice(2, 11);
        // By name the last of the three devices is "Cirmos gép", serial 12. A check that switched
        // the index or moved the row and did not put it back would show against this position.
        table("tbl_Hardver").setIndexName("MEGNEV");
        table("tbl_Hardver").last();
    }
    software::AssociateForm& open(int serial) {
        // The form works on the current software record, so the move has to come before the form
        // is shown.
        goToSoftware(serial);
        return showForm<software::AssociateForm>(q(software::form_name::SoftwareAssociate));
    }
    void expectDevicesUntouched() {
        EXPECT_EQ(table("tbl_Hardver").indexName(), "MEGNEV");
        EXPECT_EQ(table("tbl_Hardver").asInt("SORSZ"), 12);
    }
    QAction* item(QWidget& form, const char* name) { return testsupport::child<QAction>(form, name); }
};

TEST_F(SoftwareAssociate, CheckWithoutAssociationsHasNothingToCheck) {
    auto& form = open(1);
    testsupport::press(form, "BitBtn2");
    // An assert, because the next lines read through the pointer and a missing message would
    // otherwise crash the test.
    ASSERT_NE(fake().lastMessage(), nullptr);
    EXPECT_EQ(fake().lastMessage()->text,
              q("Nincs társítva hardver eszköz és hardver elem a szoftverhez (nincs mit ellenőrizni) !!!"));
    EXPECT_EQ(fake().lastMessage()->caption, q("Figyelem:"));
    expectDevicesUntouched();
    form.reject();
}

TEST_F(SoftwareAssociate, CheckCountsProcessorsAndLeavesTheDeviceTable) {
    auto& form = open(2);
    testsupport::press(form, "BitBtn2");
    ASSERT_NE(fake().lastMessage(), nullptr);
    // Software 2 has 5 licences and its devices hold 2 + 4 = 6 processors. That is over-use, yet
    // here the text ends after the count with no question, as nothing is about to be stored.
    EXPECT_EQ(
        fake().lastMessage()->text,
        q("A licencek száma: 5, a licenc mértékegység: Per processor.    Az ön által a szoftverhez társított "
          "hardver eszközök processzorainak a száma: 6."));
    EXPECT_EQ(fake().lastMessage()->caption, q("Figyelem:"));
    expectDevicesUntouched();
    form.reject();
}

TEST_F(SoftwareAssociate, AProcessorCountInWordsStopsWithItsMessage) {
    // Device 10 now has the readable row "2" and this one. One unreadable value has to stop the
    // whole count, with no partial sum reported.
    addRecord(table("tbl_Hardver_tet"), {{"SORSZ", "10"}, {"TIP", "Processzorok száma"}, {"ERT", "2 db"}});
    auto& form = open(2);
    testsupport::press(form, "BitBtn2");
    ASSERT_NE(fake().lastMessage(), nullptr);
    EXPECT_EQ(fake().lastMessage()->text, q("Hibás a processzorok száma adat !!!"));
    EXPECT_EQ(fake().lastMessage()->caption, q("Hiba történt:"));
    expectDevicesUntouched();
    form.reject();
}

TEST_F(SoftwareAssociate, AssociationsAreAddedOnceAndRemovedAtOnce) {
    auto& form = open(1);
    testsupport::press(form, "BitBtn4");
    auto& picker = hostForm<software::PickerForm>(q(software::form_name::DevicePicker));
    ASSERT_TRUE(picker.isVisible());
    // The typed start of the name moves the shared device table itself, which is why the row is
    // read from the table and not from the picker.
    testsupport::typeOver(testsupport::child<QLineEdit>(picker, "Edit1"), q("Bé"));
    EXPECT_EQ(table("tbl_Hardver").asInt("SORSZ"), 11);
    testsupport::press(picker, "BitBtn2");
    EXPECT_EQ(rows("tbl_Szoftver_szg", 1), 1);
    // The row has not moved since the first press, so this asks for device 11 again. The refusal
    // must leave the single association row in place.
    testsupport::press(picker, "BitBtn2");
    EXPECT_EQ(fake().lastMessage()->text,
              q("Ezt a sorszámú hardver eszközt már társítottuk a módosítandó szoftverhez !!!"));
    EXPECT_EQ(fake().lastMessage()->caption, q("Hiba történt:"));
    EXPECT_EQ(rows("tbl_Szoftver_szg", 1), 1);
    testsupport::press(picker, "BitBtn1");
    EXPECT_EQ(testsupport::child<ui::DbGrid>(form, "DBGrid2")->model()->rowCount(), 1);

    item(form, "rls2")->trigger();
    EXPECT_EQ(rows("tbl_Szoftver_szg", 1), 0);
    // Software 2 is linked to device 11 as well, so its two rows show that the removal went by
    // software and not by device alone.
    EXPECT_EQ(rows("tbl_Szoftver_szg", 2), 2);
    item(form, "rls2")->trigger();
    EXPECT_EQ(fake().lastMessage()->text, q("Nincs társított hardver eszköz !!!"));
    item(form, "rls1")->trigger();
    EXPECT_EQ(fake().lastMessage()->text, q("Nincs társított hardver elem !!!"));
    form.reject();
}

TEST_F(SoftwareAssociate, AnElementDifferingOnlyInCaseIsAssociatedAlready) {
    // The element table holds "Hálókártya", so the duplicate test has to fold accented letters
    // too. The picker needs no typing here, since that is the one element added.
    linkElement(1, "HÁLÓKÁRTYA");
    auto& form = open(1);
    testsupport::press(form, "BitBtn5");
    auto& picker = hostForm<software::PickerForm>(q(software::form_name::ElementPicker));
    testsupport::press(picker, "BitBtn2");
    EXPECT_EQ(fake().lastMessage()->text,
              q("Ezt a megnevezésű hardver elemet már társítottuk a módosítandó szoftverhez !!!"));
    EXPECT_EQ(rows("tbl_Szoftver_elem", 1), 1);
    testsupport::press(picker, "BitBtn1");
    form.reject();
}

TEST_F(SoftwareAssociate, TheHandOverKeepsItsFiltersAndMarks) {
    // As the warehouse hand-over shows the form: marked software, the element associations of one
    // element, the element button off.
    auto& software = table("tbl_Szoftver");
    goToSoftware(2);
    software.edit();
    software.setString("CTMP", "XSA");
    // The mark is posted before the filter is set, so that record 2 is already stored with it when
    // the filter starts to choose rows.
    software.post();
    software.setFilter("CTMP = 'XSA'");
    software.setFiltered(true);
    linkElement(2, "Hálókártya");
    linkElement(2, "Memória");
    auto& elements = table("tbl_Szoftver_elem");
    // Software 2 has two element rows and this filter leaves one, which is the count the form's
    // grid must show below.
    elements.setFilter("ELEMMEGN = 'Hálókártya'");
    elements.setFiltered(true);
    auto& form = showForm<software::AssociateForm>(q(software::form_name::SoftwareAssociate));
    form.view()->elementButton()->setEnabled(false);
    EXPECT_EQ(testsupport::child<QLabel>(form, "Label2")->text(), "1");
    EXPECT_EQ(testsupport::child<ui::DbGrid>(form, "DBGrid1")->model()->rowCount(), 1);
    // With software 1 filtered out there is no other record to go to, so "Last" has to stay on 2.
    QTest::mouseClick(form.navigator()->button(ui::NavigatorBar::Last), Qt::LeftButton);
    EXPECT_EQ(software.asInt("SORSZ"), 2);
    testsupport::press(form, "BitBtn2");
    testsupport::press(form, "BitBtn1");
    // Checked after both the licence check and the closing press, since either could have reset a
    // filter or wiped the mark.
    EXPECT_EQ(software.filter(), "CTMP = 'XSA'");
    EXPECT_TRUE(software.filtered());
    EXPECT_EQ(elements.filter(), "ELEMMEGN = 'Hálókártya'");
    EXPECT_TRUE(elements.filtered());
    EXPECT_EQ(software.asString("CTMP"), "XSA");
    form.view()->elementButton()->setEnabled(true);
}

} // namespace
