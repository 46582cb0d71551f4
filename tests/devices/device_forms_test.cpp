// The device register's forms driven as the user drives them: the cascade delete, the modify form's
// date checks, details and photo, the view's print and the single current value, and the lists.
#include "devices/form_names.h"
#include "devices/forms.h"
#include "devices/photo_box.h"
#include "devices/photo_popup.h"

#include "masterdata/browse_form.h"
#include "masterdata/record_delete_form.h"
#include "masterdata/record_modify_form.h"

#include "dbase/table.h"
#include "imaging/picture_loader.h"
#include "store/report_registry.h"
#include "tests/support/data_module_fixture.h"
#include "tests/support/fake_services.h"
#include "tests/support/typing.h"
#include "ui/report/layout.h"
#include "ui/report/preview.h"
#include "ui/table_events.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QImageWriter>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>

using testsupport::addRecord;
using testsupport::fakeServices;
using testsupport::q;
using namespace devices::form_name;

namespace {

// Opens the register's forms on a real data module and works them through their controls:
// deleting, modifying, viewing, printing and valuing a device, and the printed lists. Forms act on
// the current record of the shared tbl_Hardver, so a test places that table with goToDevice before
// it shows a form or presses a button. Detail rows are written and counted through separate
// cursors, which leaves the shared position alone. Printed documents are caught by a preview sink
// and collected in docs, and messages and answers go through the fake services, where an answer
// has to be queued before the press that asks for it.
class DeviceForms : public testsupport::DataModuleTest {
protected:
    // The fixed clock makes 2024.03.01 the valuation day, on which the expected current value
    // depends.
    void SetUp() override {
        DataModuleTest::SetUp();
        openDataModule();
        devices::createForms(openFormHost(true));
        ui::report::setPreviewSink([this](const ui::report::Document& d) { docs.push_back(d); });
        fakeServices().clock = QDateTime(QDate(2024, 3, 1), QTime(9, 0));
    }
    // The sink holds a pointer to this fixture, so it has to be removed before the fixture goes
    // away.
    void TearDown() override {
        ui::report::setPreviewSink({});
        DataModuleTest::TearDown();
    }
    dbase::Table& devicesTable() { return table("tbl_Hardver"); }
    // The extra fields are appended to the three basic ones, so a test names just what matters to
    // it.
    void addDevice(int serial, const char* name, testsupport::FieldValues more = {}) {
        testsupport::FieldValues v = {{"SORSZ", std::to_string(serial)}, {"MEGNEV", name}, {"ESZKTIP", "PC"}};
        v.insert(v.end(), more.begin(), more.end());
        addRecord(devicesTable(), v);
    }
    void addDetail(const char* component, int serial, testsupport::FieldValues more) {
        // Written through a cursor of its own: the data module's detail follows the current device.
        dbase::Table& shared = table(component);
        // Dropping the master link on the separate cursor allows rows to be added for a device
        // that is not current, and the shared detail table stays linked.
        const std::unique_ptr<dbase::Table> own = dbase::Table::cursorOf(shared);
        own->setMasterSource(nullptr);
        more.insert(more.begin(), {"SORSZ", std::to_string(serial)});
        addRecord(*own, more);
    }
    // Rows of a detail table for a serial number, deleted ones left out, whatever device is current.
    int detailRows(const char* component, int serial) {
        // Unlinks its own cursor as well, so the serial comparison alone decides what is counted.
        const std::unique_ptr<dbase::Table> own = dbase::Table::cursorOf(table(component));
        own->setMasterSource(nullptr);
        int n = 0;
        for (own->first(); !own->eof(); own->next())
            n += own->asInt("SORSZ") == serial;
        return n;
    }
    // Switches the shared table to the SORSZ order and leaves it so. A test that needs another
    // order has to set it again after this call.
    void goToDevice(int serial) {
        auto& t = devicesTable();
        t.setIndexName("SORSZ");
        ASSERT_TRUE(t.findKey(double(serial)));
    }
    // Returns an empty text when no message was shown, so a comparison fails cleanly instead of
    // reading from an empty list.
    QString lastMessage() const {
        return fakeServices().messages.empty() ? QString() : fakeServices().messages.back().text;
    }
    std::vector<ui::report::Document> docs;
};

// Forms and reports are looked up by name at run time, so a missing registration would not stop
// the build; it would show up when a user picks the command.
TEST_F(DeviceForms, EveryCommandOfTheRegisterFindsItsFormOrReport) {
    for (const char* form : {"Form30", "Form31", "Form32", "Form87", "Form88", "Form90", "Form91", "Form92",
                             "Form93", "Form94", "Form95", "Form115", "Form134", "Form138", "Form140"})
        EXPECT_NE(host->form(q(form)), nullptr) << form;
    for (const char* report : {"QuickReport116", "QuickReport117", "QuickReport118", "QuickReport142"})
        EXPECT_TRUE(store::hasReport(q(report))) << report;
    EXPECT_FALSE(store::hasReport(q("QuickReport89"))) << "the data sheet prints from the view only";
}

// --- Delete ------------------------------------------------------------------------------------------

TEST_F(DeviceForms, DeleteRemovesTheDeviceWithItsUsersAndCharacteristicsOnly) {
    addDevice(1, "Szerver");
    addDevice(2, "Nyomtató");
    // Several rows per detail table matter here: a delete loop that steps on after each removal
    // would leave some behind.
    for (int i = 0; i < 5; ++i)
        addDetail("tbl_Hardver_tet", 1, {{"TIP", "RAM"}, {"ERT", std::to_string(i)}});
    addDetail("tbl_Hardver_fh", 1, {{"NEV", "Kiss Anna"}});
    addDetail("tbl_Hardver_fh", 1, {{"NEV", "Nagy Béla"}});
    addDetail("tbl_Hardver_tet", 2, {{"TIP", "Típus"}, {"ERT", "lézer"}});
    // Device 2 has a user of the same name as device 1, which shows that the cascade goes by
    // serial number and not by name.
    addDetail("tbl_Hardver_fh", 2, {{"NEV", "Kiss Anna"}});
    goToDevice(1);

    auto& form = showForm<masterdata::RecordDeleteForm>(q(DeviceDelete));
    // A No must leave both devices in place; the same button is then pressed again with a Yes.
    fakeServices().answer({ui::Button::No});
    testsupport::press(form, "BitBtn2");
    EXPECT_EQ(devicesTable().recordCount(), 2u);
    EXPECT_EQ(fakeServices().messages.back().caption, q("Figyelem"));

    fakeServices().answer({ui::Button::Yes});
    testsupport::press(form, "BitBtn2");
    EXPECT_EQ(lastMessage(), q("Biztosan törli az adatokat ?"));
    EXPECT_EQ(devicesTable().recordCount(), 1u);
    // The details of device 1 go with it while those of device 2 stay.
    EXPECT_EQ(detailRows("tbl_Hardver_tet", 1), 0);
    EXPECT_EQ(detailRows("tbl_Hardver_fh", 1), 0);
    EXPECT_EQ(detailRows("tbl_Hardver_tet", 2), 1);
    EXPECT_EQ(detailRows("tbl_Hardver_fh", 2), 1);
    EXPECT_EQ(testsupport::child<QLabel>(form, "Label2")->text(), "1");

    // After the first delete the remaining device is the current one, so a second Yes removes it
    // without a move in between.
    fakeServices().answer({ui::Button::Yes});
    testsupport::press(form, "BitBtn2");
    EXPECT_EQ(devicesTable().recordCount(), 0u);
    // No answer is queued for this press: with an empty table the form has to report that and not
    // ask for confirmation.
    testsupport::press(form, "BitBtn2");
    EXPECT_EQ(lastMessage(), q("Üres a hardver eszköz adattábla !!!"));
    form.reject();
}

// --- Modify -----------------------------------------------------------------------------------------

class DeviceModifyForm : public DeviceForms {
protected:
    // The form edits the record that is current when it opens, so device 1 must have been added
    // before this is called.
    masterdata::RecordModifyForm& open() {
        goToDevice(1);
        return showForm<masterdata::RecordModifyForm>(q(DeviceModify));
    }
    void type(QWidget& form, const char* control, const QString& text) {
        testsupport::typeOver(testsupport::child<QWidget>(form, control), text);
    }
};

TEST_F(DeviceModifyForm, EveryGivenDateMustBeACalendarDateAndTheOrderIsCheckedWhenBothAreGiven) {
    struct Case {
        const char* purchase;
        const char* inUse;
        const char* message; // nullptr: posted
    };
    // The order check needs both dates, so either one may be given alone, and equal dates pass.
    // The calendar check applies to a single date too: 2024.02.30 is refused even with the other
    // field empty.
    const Case cases[] = {
        {"", "2024.01.05", nullptr},
        {".  .", "", nullptr},
        {"2024.01.05", "2024.01.05", nullptr},
        {"2024.01.06", "2024.01.05",
         "A használatba vétel dátuma nem lehet kisebb, mint a beszerzés dátuma !!!"},
        {"2024.02.30", "", "Hibás a beszerzés dátuma adat !!!"},
        {"", "2023.13.01", "Hibás a használatba vétel dátuma adat !!!"},
    };
    addDevice(1, "Laptop", {{"BESZDAT", "2020.01.01"}, {"HVETDAT", "2020.01.02"}});
    auto& form = open();
    for (const Case& c : cases) {
        fakeServices().messages.clear();
        type(form, "DBEdit5", q(c.purchase));
        type(form, "DBEdit9", q(c.inUse));
        testsupport::press(form, "BitBtn2");
        auto& t = devicesTable();
        if (!c.message) {
            EXPECT_EQ(lastMessage(), q("Az adatrekord módosítása megtörtént !!!"))
                << c.purchase << "|" << c.inUse;
            // Browse means the record was posted. After a refusal the table is still being edited
            // and the user can correct the input.
            EXPECT_EQ(t.state(), dbase::State::Browse);
        } else {
            ASSERT_FALSE(fakeServices().messages.empty()) << c.purchase << "|" << c.inUse;
            EXPECT_EQ(fakeServices().messages.front().text, q(c.message)) << c.purchase << "|" << c.inUse;
            EXPECT_NE(t.state(), dbase::State::Browse);
            // Without this the refused dates would stay in the open edit and carry over into the
            // next case.
            ui::TableEvents::of(t).cancel();
        }
    }
    form.reject();
}

// The number inputs take the add form's places (year 4, prices 9 digits) and its refusals: ten digits,
// a minus, a gap, a comma or a letter show as typed and are refused with the input's message.
TEST_F(DeviceModifyForm, ANumberTypedPastItsPlacesOrWithAStrayCharacterIsRefused) {
    struct Case {
        const char* input;
        const char* field;
        const char* keys;
        const char* message; // nullptr: stored as typed
    };
    // Prices take nine digits and the year four, so 1234567890 and 20245 are each one digit too
    // long. The last two rows fill those places exactly and are stored.
    const Case cases[] = {
        {"DBEdit7", "BAR", "1234567890", "Hibás a beszerzési ár adat !!!"},
        {"DBEdit7", "BAR", "-1", "Hibás a beszerzési ár adat !!!"},
        {"DBEdit7", "BAR", "1 5", "Hibás a beszerzési ár adat !!!"},
        {"DBEdit4", "GYARTEV", "20245", "Hibás a gyártás éve adat !!!"},
        {"DBEdit4", "GYARTEV", "2,24", "Hibás a gyártás éve adat !!!"},
        {"DBEdit10", "TERVEL", "-1", "Hibás a tervezett élettartam adat !!!"},
        {"DBEdit13", "SZERT", "1a", "Hibás a számviteli érték adat !!!"},
        {"DBEdit7", "BAR", "123456789", nullptr},
        {"DBEdit4", "GYARTEV", "2024", nullptr},
    };
    addDevice(1, "Laptop");
    auto& form = open();
    auto& t = devicesTable();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.input) + " " + c.keys);
        fakeServices().messages.clear();
        // Taken before typing, so that after a refusal and a cancel the field can be compared with
        // what it held.
        const std::string before = t.asString(c.field);
        type(form, c.input, q(c.keys));
        // The box must show the excess or stray characters and not drop them quietly; otherwise
        // the user would be refused for something that cannot be seen.
        EXPECT_EQ(testsupport::child<QLineEdit>(form, c.input)->text(), q(c.keys));
        testsupport::press(form, "BitBtn2");
        ASSERT_FALSE(fakeServices().messages.empty());
        if (!c.message) {
            EXPECT_EQ(lastMessage(), q("Az adatrekord módosítása megtörtént !!!"));
            EXPECT_EQ(t.asString(c.field), c.keys);
            continue;
        }
        // First and last message are both compared, so a refusal may not be followed by a
        // different message, such as the one for success.
        EXPECT_EQ(fakeServices().messages.front().text, q(c.message));
        EXPECT_EQ(lastMessage(), q(c.message));
        ui::TableEvents::of(t).cancel();
        EXPECT_EQ(t.asString(c.field), before);
    }
    form.reject();
}

// Unlike the add form, this form writes a characteristic straight to tbl_Hardver_tet, because the
// device already exists. Cancelling the edit of the device therefore brings back the name but does
// not take the new row away.
TEST_F(DeviceModifyForm, ACharacteristicAddedStaysWhenTheRecordsChangesAreCancelled) {
    addDevice(1, "Laptop");
    // The lookup row is added before the form opens, so the picker has it to offer.
    addRecord(table("tbl_T_Heszkjtip"), {{"HESZKJTIP", "Processzor"}});
    auto& form = open();
    type(form, "DBEdit2", q("Más név"));
    auto* picker = testsupport::child<QComboBox>(form, "DBLookupComboBox5");
    picker->setCurrentIndex(picker->findText(q("Processzor")));
    type(form, "Edit9", q("i7"));
    QTest::mouseClick(testsupport::child<QWidget>(form, "SpeedButton3"), Qt::LeftButton);
    EXPECT_EQ(detailRows("tbl_Hardver_tet", 1), 1);
    ui::TableEvents::of(devicesTable()).cancel();
    EXPECT_EQ(devicesTable().asString("MEGNEV"), "Laptop");
    EXPECT_EQ(detailRows("tbl_Hardver_tet", 1), 1);
    EXPECT_TRUE(testsupport::child<QLineEdit>(form, "Edit9")->text().isEmpty());
    form.reject();
}

TEST_F(DeviceModifyForm, APictureThatCannotBeReadChangesNothingAndAGoodOneIsFitted) {
    QImage stored(10, 10, QImage::Format_RGB32);
    stored.fill(Qt::green);
    const QByteArray bytes = imaging::storedPhoto(stored);
    addDevice(1, "Laptop");
    goToDevice(1);
    devicesTable().edit();
    // The length is passed explicitly because picture data may contain zero bytes, and a string
    // built from the pointer alone would end at the first one.
    devicesTable().setMemo("FOTO", std::string(bytes.constData(), std::size_t(bytes.size())));
    devicesTable().post();

    QTemporaryDir dir;
    const QString bad = dir.filePath(q("bad.jpg"));
    {
        // The inner block closes the file, and so flushes it, before the form tries to read it.
        // The name ends in .jpg but the content is plain text, so the loader has to fail on the
        // content.
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("no picture here");
    }
    const QString good = dir.filePath(q("wide.bmp"));
    // Fitting keeps the proportions: 700 by 140 is halved to a width of 350, which gives 350 by
    // 70.
    QImage wide(700, 140, QImage::Format_RGB32);
    wide.fill(Qt::red);
    ASSERT_TRUE(QImageWriter(good, "bmp").write(wide));

    auto& form = open();
    auto* photo = testsupport::child<devices::PhotoBox>(form, "DBImage1");
    auto* popup = form.findChild<devices::PhotoPopup*>();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(photo->picture().size(), QSize(10, 10));
    EXPECT_FALSE(popup->item("Beolvassszkennerrl1")->isEnabled());

    fakeServices().openFileAnswers.push_back(bad);
    popup->item("Betltsfjlbl1")->trigger();
    EXPECT_EQ(lastMessage(), q("A kép nem tölthető be !!!"));
    EXPECT_EQ(fakeServices().messages.back().caption, q("Hiba történt:"));
    // Still in Browse: the picture is read before the record is touched, so a failed load leaves
    // neither an open edit nor a changed photo.
    EXPECT_EQ(devicesTable().state(), dbase::State::Browse);
    EXPECT_EQ(photo->picture().size(), QSize(10, 10));

    // This file was never created, and choosing it must not put the record into edit either.
    fakeServices().openFileAnswers.push_back(dir.filePath(q("other.tiff")));
    popup->item("Betltsfjlbl1")->trigger();
    EXPECT_EQ(devicesTable().state(), dbase::State::Browse);

    fakeServices().openFileAnswers.push_back(good);
    popup->item("Betltsfjlbl1")->trigger();
    // Loading opens an edit and shows the new picture but posts nothing, so the cancel below
    // brings back the stored 10 by 10 photo.
    EXPECT_EQ(devicesTable().state(), dbase::State::Edit);
    EXPECT_EQ(photo->picture().size(), QSize(350, 70));
    ui::TableEvents::of(devicesTable()).cancel();
    EXPECT_EQ(photo->picture().size(), QSize(10, 10));

    // A scan handed over by the scanner form goes in the same way.
    QImage scan(350, 200, QImage::Format_RGB32);
    scan.fill(Qt::blue);
    popup->receiveScan(scan);
    EXPECT_EQ(devicesTable().state(), dbase::State::Edit);
    EXPECT_EQ(photo->picture().size(), QSize(350, 200));
    ui::TableEvents::of(devicesTable()).cancel();

    // Clearing empties the box at once; the memo in the table becomes empty when the record is
    // stored.
    popup->item("rls3")->trigger();
    EXPECT_TRUE(photo->picture().isNull());
    testsupport::press(form, "BitBtn2");
    EXPECT_TRUE(devicesTable().memo("FOTO").empty());
    form.reject();
}

// --- View, print, current value ------------------------------------------------------------------------

TEST_F(DeviceForms, ViewPrintsTheDeviceUnderASortAndAFilterAndStaysOnIt) {
    addDevice(1, "Zeta gép");
    addDevice(2, "Alfa gép");
    addDevice(3, "Béta gép");
    addDetail("tbl_Hardver_tet", 2, {{"TIP", "RAM"}, {"ERT", "8 GB"}});
    auto& t = devicesTable();
    t.setIndexName("MEGNEV");
    // Device 3 is hidden by the filter and the order is by name. Printing one device has to work
    // under both settings and leave them as they were.
    t.setFilter("SORSZ <> 3");
    t.setFiltered(true);
    goToDevice(2);
    // goToDevice switched the order to SORSZ, so the name order is set again before the position
    // is noted.
    t.setIndexName("MEGNEV");
    const auto rec = t.recNo();
    auto& form = showForm<masterdata::BrowseForm>(q(DeviceView));
    QTest::mouseClick(testsupport::child<QWidget>(form, "SpeedButton1"), Qt::LeftButton);
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_EQ(docs[0].pageCount(), 1);
    EXPECT_NE(docs[0].pages[0].find(q("Alfa gép")), nullptr);
    // The document holds the current device and not the others that pass the filter.
    EXPECT_EQ(docs[0].pages[0].find(q("Zeta gép")), nullptr);
    EXPECT_NE(docs[0].pages[0].find(q("8 GB")), nullptr);
    // The users heading is printed although this device has no users.
    EXPECT_NE(docs[0].pages[0].find(q("Felhasználók")), nullptr);
    EXPECT_EQ(t.recNo(), rec);
    EXPECT_EQ(t.indexName(), "MEGNEV");
    EXPECT_EQ(t.filter(), "SORSZ <> 3");
    EXPECT_TRUE(t.filtered());
    form.reject();
}

TEST_F(DeviceForms, SingleCurrentValueRefusesWithTheReasonAndStoresOtherwise) {
    // Price and date are good here, so a life of 0 is the one reason left for the refusal.
    addDevice(1, "Nulla élet", {{"BAR", "1000"}, {"HVETDAT", "2023.03.01"}, {"TERVEL", "0"}});
    addDevice(2, "Rossz dátum", {{"BAR", "1000"}, {"HVETDAT", "2023.02.30"}, {"TERVEL", "2"}});
    // From 2023.03.02 to 2024.03.01 is 365 days, half of a two-year life, so 1000 becomes 500. One
    // day earlier would make 366 days and give 499.
    addDevice(3, "Jó", {{"BAR", "1000"}, {"HVETDAT", "2023.03.02"}, {"TERVEL", "2"}});
    const std::pair<int, const char*> refused[] = {
        {1,
         "A tervezett használati élettartam nincs megadva ! Aktulis érték számítás nem hajtható végre !!!"},
        {2, "Hibás a használatba vétel dátuma adat !!!"}};
    auto& form = showForm<masterdata::BrowseForm>(q(DeviceValueOne));
    EXPECT_EQ(testsupport::child<QDateEdit>(form, "DateTimePicker1")->date(), QDate(2024, 3, 1));
    // The form stays open while the table moves; each press values the device that is current at
    // that moment.
    for (const auto& [serial, message] : refused) {
        goToDevice(serial);
        testsupport::press(form, "BitBtn2");
        EXPECT_EQ(lastMessage(), q(message));
        EXPECT_EQ(fakeServices().messages.back().caption, q("Figyelem:"));
        // An empty valuation date shows that the refusal wrote nothing to the record.
        EXPECT_EQ(devicesTable().asString("AKTERTD"), "");
    }
    goToDevice(3);
    testsupport::press(form, "BitBtn2");
    EXPECT_EQ(lastMessage(), q("Aktuális érték számítása és rögzítése megtörtént !!!"));
    EXPECT_EQ(devicesTable().asInt("AKTERT"), 500);
    EXPECT_EQ(devicesTable().asString("AKTERTD"), "2024.03.01");
    form.reject();
}

// --- Lists --------------------------------------------------------------------------------------------

TEST_F(DeviceForms, FullAndMiddleListsStartEachDeviceOnAPageTheSimpleOneRunsOn) {
    for (int i = 1; i <= 3; ++i)
        addDevice(i, ("Gép " + std::to_string(i)).c_str());
    // Three devices make three pages where each one starts a page, and a single page where they
    // run on. The page counts hold only as long as three short records fit on one page.
    const std::pair<const char*, int> cases[] = {
        {"QuickReport116", 3}, {"QuickReport117", 3}, {"QuickReport118", 1}, {"QuickReport142", 1}};
    for (const auto& [report, pages] : cases) {
        // Emptied for each report, so the single document expected below is the one just opened.
        docs.clear();
        ASSERT_TRUE(store::openReport(q(report))) << report;
        ASSERT_EQ(docs.size(), 1u) << report;
        EXPECT_EQ(docs[0].pageCount(), pages) << report;
        EXPECT_NE(docs[0].pages.back().find(q("Gép 3")), nullptr) << report;
    }
    // docs still holds the last report of the loop, so this checks the orientation of
    // QuickReport142 alone.
    EXPECT_EQ(docs[0].orientation, ui::report::Orientation::Landscape);
}

} // namespace
