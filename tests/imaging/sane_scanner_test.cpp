// The SANE scanner over SANE's own "test" backend, configured through a dll.conf of the test's own
// (SANE_CONFIG_DIR): its two devices, colour and grey scans at each depth, three-pass frames, the hand
// scanner, the statuses a device can answer with, the pixel limit, and the scanner form on top of it.
#include "imaging/photo_fit.h"
#include "imaging/sane_scanner.h"
#include "imaging/scanner_form.h"

#include "tests/support/fake_services.h"
#include "tests/support/modal_driver.h"
#include "tests/support/temp_dir.h"

#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <dlfcn.h>
#include <fstream>

namespace {

using imaging::SaneScanner;

class SaneTest : public testing::Test {
protected:
    // The unwinder a thread's cancel runs is loaded before any: loaded by the cancel itself, under
    // the loader's lock, the backend's reader thread dies holding that lock, and the backend's
    // unloading at the scanner's end waits on it for ever.
    static void SetUpTestSuite() { (void)dlopen("libgcc_s.so.1", RTLD_NOW | RTLD_NODELETE); }
    void SetUp() override { configure("test\n"); }
    void TearDown() override { unsetenv("SANE_CONFIG_DIR"); }

    // SANE keeps the configuration folder it first found for the whole process, so every test
    // writes its dll.conf into the same folder.
    static const testsupport::TempDir& configFolder() {
        static const testsupport::TempDir folder("kelvaro-sane");
        return folder;
    }
    void configure(const char* dllConf) {
        std::ofstream(configFolder().path() / "dll.conf") << dllConf;
        setenv("SANE_CONFIG_DIR", configFolder().path().c_str(), 1);
    }

    // Opens test:0 and sets the options in order.
    void openWith(std::initializer_list<std::pair<const char*, QVariant>> options) {
        QString error;
        ASSERT_TRUE(scanner.open(QStringLiteral("test:0"), error)) << error.toStdString();
        for (const auto& [name, value] : options) {
            ASSERT_TRUE(scanner.setOption(QString::fromLatin1(name), value, error))
                << name << ": " << error.toStdString();
        }
    }

    static bool allOf(const QImage& p, QRgb colour) {
        for (int y = 0; y < p.height(); ++y)
            for (int x = 0; x < p.width(); ++x)
                if ((p.pixel(x, y) & 0xffffff) != (colour & 0xffffff)) return false;
        return true;
    }

    SaneScanner scanner;
};

TEST_F(SaneTest, ListsTheTwoTestDevices) {
    std::vector<ui::ScannerDevice> devices;
    ASSERT_TRUE(scanner.listDevices(devices));
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[0].name, QStringLiteral("test:0"));
    EXPECT_EQ(devices[1].name, QStringLiteral("test:1"));
    EXPECT_EQ(devices[0].vendor, devices[1].vendor);
    EXPECT_EQ(devices[0].model, devices[1].model);
    EXPECT_EQ(ui::deviceLabel(devices[0]), devices[0].vendor + " " + devices[0].model + " (test:0)");
}

TEST_F(SaneTest, AnEmptyConfigurationFindsNoDevice) {
    configure("");
    std::vector<ui::ScannerDevice> devices;
    EXPECT_FALSE(scanner.listDevices(devices));
    EXPECT_TRUE(devices.empty());
}

TEST_F(SaneTest, OptionsCarryTheirListsAndRanges) {
    openWith({});
    bool sawMode = false, sawResolution = false;
    for (const ui::ScanOption& o : scanner.options()) {
        if (o.name == QStringLiteral("mode")) {
            sawMode = true;
            EXPECT_TRUE(o.texts.contains(QStringLiteral("Color")));
            EXPECT_TRUE(o.texts.contains(QStringLiteral("Gray")));
        }
        if (o.name == QStringLiteral("resolution")) {
            sawResolution = true;
            EXPECT_EQ(o.kind, ui::ScanOptionKind::Number);
            ASSERT_TRUE(o.range.has_value());
            EXPECT_LE(o.range->min, 50);
            EXPECT_GE(o.range->max, 100);
        }
    }
    EXPECT_TRUE(sawMode);
    EXPECT_TRUE(sawResolution);
}

TEST_F(SaneTest, ColourAtOneHundredDpiOfTheDefaultArea) {
    openWith({{"mode", QStringLiteral("Color")},
              {"resolution", 100.0},
              {"test-picture", QStringLiteral("Solid white")}});
    const ui::ScanResult result = scanner.acquire();
    ASSERT_EQ(result.status, ui::ScanStatus::Good) << result.error.toStdString();
    EXPECT_EQ(result.picture.size(), QSize(314, 393));
    EXPECT_EQ(imaging::fitPhoto(result.picture).size(), QSize(280, 350));
    EXPECT_TRUE(allOf(result.picture, qRgb(255, 255, 255)));
}

TEST_F(SaneTest, DepthsAndFrames) {
    const struct {
        const char* name;
        const char* mode;
        int depth;
        bool threePass;
        const char* picture;
        QRgb colour;
    } cases[] = {
        {"grey 1 black", "Gray", 1, false, "Solid black", qRgb(0, 0, 0)},
        {"grey 1 white", "Gray", 1, false, "Solid white", qRgb(255, 255, 255)},
        {"grey 16", "Gray", 16, false, "Solid white", qRgb(255, 255, 255)},
        {"colour 16", "Color", 16, false, "Solid white", qRgb(255, 255, 255)},
        {"three-pass", "Color", 8, true, "Solid white", qRgb(255, 255, 255)},
        {"three-pass black", "Color", 8, true, "Solid black", qRgb(0, 0, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        openWith({{"mode", QString::fromLatin1(c.mode)},
                  {"depth", c.depth},
                  {"resolution", 50.0},
                  {"test-picture", QString::fromLatin1(c.picture)}});
        if (c.threePass) {
            QString error;
            ASSERT_TRUE(scanner.setOption(QStringLiteral("three-pass"), true, error)) << error.toStdString();
        }
        const ui::ScanResult result = scanner.acquire();
        ASSERT_EQ(result.status, ui::ScanStatus::Good) << result.error.toStdString();
        EXPECT_EQ(result.picture.height(), 196); // 100 mm at 50 dpi
        EXPECT_TRUE(allOf(result.picture, c.colour));
        scanner.close();
    }
}

TEST_F(SaneTest, HandScannerDeliversRowsUntilItsEnd) {
    openWith({{"mode", QStringLiteral("Gray")}, {"resolution", 50.0}, {"hand-scanner", true}});
    const ui::ScanResult result = scanner.acquire();
    ASSERT_EQ(result.status, ui::ScanStatus::Good) << result.error.toStdString();
    EXPECT_EQ(result.picture.width(), 216); // 11 cm at 50 dpi
    EXPECT_GT(result.picture.height(), 0);
}

// Tests that end a scan early run one such scan each, at their end: SANE's test backend stops its
// reader thread abruptly (an asynchronous cancel), which can leave the allocator locked, so that the
// cancel itself or later threads of the process hang (the loader's lock no longer: SetUpTestSuite). Their suites' names end in "EarlyEnd": each
// runs in a process of its own, run again if it hangs (tests/imaging/run_again_if_hung.cmake).
using SaneEarlyEnd = SaneTest;

TEST_F(SaneEarlyEnd, ScansOverTheLimitAreRefusedBeforeTheyStart) {
    // 200 × 200 mm at 1200 dpi is about 89 megapixels.
    openWith({{"mode", QStringLiteral("Gray")}, {"resolution", 1200.0}, {"br-x", 200.0}, {"br-y", 200.0}});
    EXPECT_EQ(scanner.acquire().status, ui::ScanStatus::TooLarge);
}

TEST_F(SaneEarlyEnd, AHandScannerIsStoppedAtTheLimit) {
    // It does not say its height; 200 mm at 1200 dpi and 11 cm wide pass the limit.
    openWith(
        {{"mode", QStringLiteral("Gray")}, {"resolution", 1200.0}, {"br-y", 200.0}, {"hand-scanner", true}});
    EXPECT_EQ(scanner.acquire().status, ui::ScanStatus::TooLarge);
}

TEST_F(SaneEarlyEnd, ACancelledReadGivesNoPictureAndNoText) {
    openWith({{"resolution", 50.0}, {"read-return-value", QStringLiteral("SANE_STATUS_CANCELLED")}});
    const ui::ScanResult cancelled = scanner.acquire();
    EXPECT_EQ(cancelled.status, ui::ScanStatus::Cancelled);
    EXPECT_TRUE(cancelled.picture.isNull());
    EXPECT_TRUE(cancelled.error.isEmpty());
}

TEST_F(SaneEarlyEnd, AFailedReadGivesTheStatusText) {
    openWith({{"resolution", 50.0}, {"read-return-value", QStringLiteral("SANE_STATUS_IO_ERROR")}});
    const ui::ScanResult failed = scanner.acquire();
    EXPECT_EQ(failed.status, ui::ScanStatus::Failed);
    EXPECT_EQ(failed.error, QStringLiteral("Error during device I/O"));
    EXPECT_TRUE(failed.picture.isNull());
}

TEST_F(SaneTest, OpeningAnUnknownDeviceGivesItsStatus) {
    QString error;
    EXPECT_FALSE(scanner.open(QStringLiteral("test:9"), error));
    EXPECT_FALSE(error.isEmpty());
}

// The scanner form over the test backend.
class SaneForm : public SaneTest {
protected:
    void SetUp() override {
        SaneTest::SetUp();
        testsupport::fakeServices().scannerInUse = &scanner;
    }
    void TearDown() override {
        if (form.isVisible()) form.reject();
        testsupport::fakeServices().scannerInUse = nullptr;
        SaneTest::TearDown();
    }
    QPushButton* button(const char* name) { return form.findChild<QPushButton*>(QString::fromLatin1(name)); }
    // "Beolvas", with the read status the device is to answer set in the settings dialog.
    void scan(const QString& readStatus = QStringLiteral("Default")) {
        testsupport::ModalDriver settings(QStringLiteral("ScanSettings"), [&](QWidget* dialog) {
            QString error;
            scanner.setOption(QStringLiteral("read-return-value"), readStatus, error);
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("ButtonScan")), Qt::LeftButton);
        });
        QTest::mouseClick(button("BitBtn1"), Qt::LeftButton);
    }
    imaging::TForm900 form;
};

TEST_F(SaneForm, ScansAndFitsAPicture) {
    form.show();
    auto* sources = form.findChild<QComboBox*>(QStringLiteral("ComboBox5"));
    ASSERT_EQ(sources->count(), 2);
    EXPECT_TRUE(sources->itemText(0).endsWith(QStringLiteral("(test:0)")));
    scan();
    EXPECT_TRUE(testsupport::fakeServices().messages.empty());
    EXPECT_EQ(form.scan().size(), QSize(314, 393));
    EXPECT_EQ(form.fittedScan().size(), QSize(280, 350));
    EXPECT_TRUE(button("BitBtn2")->isEnabled());
}

using SaneFormEarlyEnd = SaneForm;

TEST_F(SaneFormEarlyEnd, ACancelledScanIsSilent) {
    form.show();
    scan(QStringLiteral("SANE_STATUS_CANCELLED"));
    EXPECT_TRUE(testsupport::fakeServices().messages.empty())
        << testsupport::fakeServices().messageTexts().join(QStringLiteral("; ")).toStdString();
    EXPECT_TRUE(form.scan().isNull());
    EXPECT_TRUE(button("BitBtn1")->isEnabled());
    EXPECT_FALSE(button("BitBtn2")->isEnabled());
}

TEST_F(SaneFormEarlyEnd, AFailedScanShowsTheStatusAndKeepsTheEarlierScan) {
    form.show();
    scan();
    ASSERT_EQ(form.scan().size(), QSize(314, 393));
    const QImage shown = form.shownPicture();
    // "Beolvas" is off while a scan is present; its handler is run directly.
    testsupport::ModalDriver settings(QStringLiteral("ScanSettings"), [&](QWidget* dialog) {
        QString error;
        scanner.setOption(QStringLiteral("read-return-value"), QStringLiteral("SANE_STATUS_IO_ERROR"), error);
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("ButtonScan")), Qt::LeftButton);
    });
    form.BitBtn1Click();
    ASSERT_EQ(testsupport::fakeServices().messages.size(), 1u);
    EXPECT_EQ(testsupport::fakeServices().messages[0].text, QStringLiteral("Error during device I/O"));
    EXPECT_EQ(testsupport::fakeServices().messages[0].caption, QStringLiteral("Hiba történt:"));
    EXPECT_EQ(form.scan().size(), QSize(314, 393));
    EXPECT_EQ(form.shownPicture(), shown);
    EXPECT_TRUE(button("BitBtn2")->isEnabled());
}

TEST_F(SaneForm, WithoutDevicesTheFormSaysSo) {
    configure("");
    form.show();
    EXPECT_EQ(testsupport::fakeServices().messageTexts(),
              QStringList{QStringLiteral("TWAIN meghajtó nem elérhető!!!")});
    EXPECT_FALSE(button("BitBtn1")->isEnabled());
    EXPECT_FALSE(button("BitBtn2")->isEnabled());
}

} // namespace
