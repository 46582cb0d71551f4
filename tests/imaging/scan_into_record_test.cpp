// The scanner's picture handed to the record form that opened it: on the device modify form "Tárol"
// puts the device table into edit state and the picture into the photo; nothing is posted, so the
// stored photo changes only with the form's own save, and a cancel brings it back.
#include "devices/form_names.h"
#include "devices/forms.h"
#include "devices/photo_box.h"
#include "devices/photo_popup.h"
#include "imaging/form_names.h"
#include "imaging/forms.h"
#include "imaging/picture_loader.h"
#include "imaging/scanner_form.h"

#include "masterdata/record_modify_form.h"

#include "dbase/table.h"
#include "tests/support/data_module_fixture.h"
#include "tests/support/fake_services.h"
#include "tests/support/modal_driver.h"
#include "ui/table_events.h"

#include <QAction>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using testsupport::fakeServices;

class ScanIntoRecord : public testsupport::DataModuleTest {
protected:
    void SetUp() override {
        DataModuleTest::SetUp();
        openDataModule();
        ui::FormHost& forms = openFormHost(true);
        imaging::createForms(forms);
        devices::createForms(forms);
    }
    dbase::Table& devices() { return table("tbl_Hardver"); }
    // The photo as the file holds it, read through a cursor of its own.
    std::string storedPhoto() {
        const std::unique_ptr<dbase::Table> own = dbase::Table::cursorOf(devices());
        own->setIndexName("SORSZ");
        return own->findKey(1.0) ? own->memo("FOTO") : std::string();
    }
    void click(QWidget& form, const char* name) {
        QTest::mouseClick(form.findChild<QPushButton*>(QString::fromLatin1(name)), Qt::LeftButton);
    }
};

TEST_F(ScanIntoRecord, TarolPutsTheModifyFormsTableIntoEditStateAndPostsNothing) {
    QImage stored(10, 10, QImage::Format_RGB32);
    stored.fill(Qt::green);
    const QByteArray bytes = imaging::storedPhoto(stored);
    testsupport::addRecord(devices(), {{"SORSZ", "1"}, {"MEGNEV", "Laptop"}, {"ESZKTIP", "PC"}});
    devices().setIndexName("SORSZ");
    ASSERT_TRUE(devices().findKey(1.0));
    devices().edit();
    devices().setMemo("FOTO", std::string(bytes.constData(), std::size_t(bytes.size())));
    devices().post();
    const std::string before = devices().memo("FOTO");

    auto& modify =
        showForm<masterdata::RecordModifyForm>(QString::fromLatin1(devices::form_name::DeviceModify));
    auto* photo = modify.findChild<devices::PhotoBox*>(QStringLiteral("DBImage1"));
    auto* popup = modify.findChild<devices::PhotoPopup*>();
    ASSERT_NE(photo, nullptr);
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(popup->item("Beolvassszkennerrl1")->isEnabled());
    popup->item("Beolvassszkennerrl1")->trigger();
    auto& scanner = hostForm<imaging::TForm900>(QString::fromLatin1(imaging::names::Scanner));
    ASSERT_TRUE(scanner.isVisible());

    fakeServices().fakeScanner.results.push_back(testsupport::goodScan(700, 350));
    testsupport::ModalDriver settings(QStringLiteral("ScanSettings"), [](QWidget* dialog) {
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("ButtonScan")), Qt::LeftButton);
    });
    click(scanner, "BitBtn1");
    EXPECT_EQ(devices().state(), dbase::State::Browse);
    click(scanner, "BitBtn2"); // "Tárol"
    EXPECT_EQ(devices().state(), dbase::State::Edit);
    EXPECT_EQ(photo->picture().size(), QSize(350, 175));
    EXPECT_TRUE(storedPhoto() == before) << "nothing is posted by the scanner";
    click(scanner, "BitBtn4");

    ui::TableEvents::of(devices()).cancel();
    EXPECT_EQ(photo->picture().size(), QSize(10, 10));
    EXPECT_TRUE(devices().memo("FOTO") == before);
    modify.reject();
}

} // namespace
