// The scanner form driven as a user does, over the recording fake scanner: listing, the settings
// dialog, scans that succeed, fail, are cancelled or are too large, the reset of the effect
// controls, effects that never stack, "Elvet", the custom filter's input checks and "Tárol" into the
// form that opened the scanner.
#include "imaging/effect_operations.h"
#include "imaging/form_names.h"
#include "imaging/forms.h"
#include "imaging/photo_fit.h"
#include "imaging/scan_target.h"
#include "imaging/scanner_form.h"

#include "tests/support/fake_services.h"
#include "tests/support/modal_driver.h"

#include "ui/form_host.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace {

using imaging::TForm900;
using testsupport::fakeServices;

// Returns a reference into the shared fake services, so what a test scripts here (results,
// options, openError, duringScan) is what the form meets, and what the fake records (opened,
// scans, cancels) can be read back afterwards.
testsupport::FakeScanner& fake() {
    return fakeServices().fakeScanner;
}

// Compares sizes first, then the colour of each pixel. Converting both to RGB32 makes pictures of
// different storage formats comparable, and the mask leaves the top byte out, so 0xff102030 and
// 0x00102030 count as equal. Two null pictures also compare equal: their sizes match and there is
// no row to look at.
bool sameColours(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return false;
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col)
            if ((x.pixel(col, row) & 0xffffff) != (y.pixel(col, row) & 0xffffff)) return false;
    return true;
}

// A form that receives the stored picture.
struct RecordingTarget : imaging::ScanTarget {
    // One entry for each call, in order, so the size of the list tells how often a picture was
    // handed over.
    std::vector<QImage> received;
    void receiveScan(const QImage& picture) override { received.push_back(picture); }
};

// GoogleTest builds a new fixture for each test, so host, form and target start afresh every time.
// Tests call open() first, since the forms are only created in SetUp, not shown.
class ScannerForm : public testing::Test {
protected:
    void SetUp() override {
        // Showing a form has to return to the test while the form is still up; open() and the
        // clicks that follow it depend on that.
        host.setBlocking(false);
        imaging::createForms(host);
        form = host.form<TForm900>(QString::fromLatin1(imaging::names::Scanner));
        ASSERT_NE(form, nullptr);
    }
    void TearDown() override {
        // Closes a form the test left open while host and target still exist.
        if (form->isVisible()) form->reject();
    }

    // Uses EXPECT because ASSERT macros work only in functions that return void. The name is added
    // to the failure so that it says which widget was not found.
    template <class W> W* child(const char* name) const {
        W* w = form->findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QPushButton* button(const char* name) const { return child<QPushButton>(name); }
    QScrollBar* bar(int number) const {
        // bar(5) looks up "ScrollBar5". The text behind qPrintable lives until the end of this
        // whole expression, so the pointer stays valid during the lookup.
        return child<QScrollBar>(qPrintable(QStringLiteral("ScrollBar%1").arg(number)));
    }

    void open() { imaging::showScanner(host, target); }
    void click(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton); }

    // "Beolvas", then "Beolvasás" in the settings dialog (after `inDialog`, if given).
    void scan(const std::function<void(QWidget*)>& inDialog = nullptr) {
        // The driver has to exist before the click below: the dialog is modal, so the click does
        // not return until something has answered it.
        testsupport::ModalDriver settings(QStringLiteral("ScanSettings"), [&](QWidget* dialog) {
            if (inDialog) inDialog(dialog);
            // inDialog may have closed the dialog itself, so the scan button is clicked only while
            // the dialog is still showing.
            if (dialog->isVisible()) click(dialog->findChild<QPushButton*>(QStringLiteral("ButtonScan")));
        });
        click(button("BitBtn1"));
    }
    void scanPicture(int width, int height) {
        // The result is queued before the scan starts, because scan() returns only after the form
        // has dealt with it.
        fake().results.push_back(testsupport::goodScan(width, height));
        scan();
    }

    // Moves a scroll bar with the arrow keys, one step at a time. (A scroll bar's controls are
    // inverted: which arrow raises it is found by trying.)
    void moveTo(QScrollBar* b, int value) {
        // The first key press is a probe and counts as a step, possibly away from the target. From
        // 20 to 25 it lands on 21 if Right raises, leaving four presses up, or on 19 if it lowers,
        // leaving six. At most one of the two loops then runs. The target must lie inside the
        // bar's range, or its loop would not end.
        const int before = b->value();
        QTest::keyClick(b, Qt::Key_Right);
        // A bar that ignores the key, for instance a disabled one, would keep the loops below
        // running forever. The assertion leaves moveTo before that.
        ASSERT_NE(b->value(), before);
        const bool rightRaises = b->value() > before;
        const Qt::Key up = rightRaises ? Qt::Key_Right : Qt::Key_Left;
        const Qt::Key down = rightRaises ? Qt::Key_Left : Qt::Key_Right;
        while (b->value() < value)
            QTest::keyClick(b, up);
        while (b->value() > value)
            QTest::keyClick(b, down);
    }

    // Clears and fills the box through key events, so the form sees the same edit signals as from
    // a user, which setText would not give. An empty text leaves the box empty.
    void typeInto(QLineEdit* edit, const QString& text) {
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }
    void setCell(int row, int column, const QString& text) {
        auto* grid = child<QTableWidget>("StringGrid1");
        grid->setCurrentCell(row, column);
        // The cell editor is created by the grid and has no known name. It is found as the line
        // edit that exists after editItem but not before.
        const QList<QLineEdit*> earlier = grid->findChildren<QLineEdit*>();
        grid->editItem(grid->item(row, column));
        QLineEdit* editor = nullptr;
        for (QLineEdit* e : grid->findChildren<QLineEdit*>())
            if (!earlier.contains(e)) editor = e;
        ASSERT_NE(editor, nullptr);
        typeInto(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents(); // the view takes the edit on its next turn
        // Makes sure the edit has reached the cell; otherwise the test would go on with the old
        // weight and judge the wrong input.
        ASSERT_EQ(grid->item(row, column)->text(), text);
    }

    ui::FormHost host;
    TForm900* form = nullptr;
    RecordingTarget target;
};

TEST_F(ScannerForm, ShowingListsTheDevicesAndWaitsForAScan) {
    open();
    auto* sources = child<QComboBox>("ComboBox5");
    ASSERT_EQ(sources->count(), 2);
    EXPECT_EQ(sources->itemText(0), QStringLiteral("Acme Flatbed (fake:0)"));
    EXPECT_EQ(sources->itemText(1), QStringLiteral("Acme Flatbed (fake:1)"));
    EXPECT_TRUE(button("BitBtn1")->isEnabled());
    // Without a scan there is nothing to store or to edit, so "Tárol" and the effect panel stay
    // disabled until a picture arrives.
    EXPECT_FALSE(button("BitBtn2")->isEnabled());
    EXPECT_FALSE(child<QWidget>("Panel")->isEnabled());
    EXPECT_TRUE(fakeServices().messages.empty());
}

TEST_F(ScannerForm, WithoutAScannerServiceNothingCanBeScanned) {
    // Set before open(), because the form looks for scanners when it is shown.
    fake().available = false;
    open();
    ASSERT_EQ(fakeServices().messages.size(), 1u);
    EXPECT_EQ(fakeServices().messages[0].text, QStringLiteral("TWAIN meghajtó nem elérhető!!!"));
    EXPECT_EQ(fakeServices().messages[0].caption, QStringLiteral("Hiba történt:"));
    EXPECT_FALSE(button("BitBtn1")->isEnabled());
    EXPECT_FALSE(button("BitBtn2")->isEnabled());
    // "Új" asks again.
    fake().available = true;
    click(button("BitBtn3"));
    EXPECT_TRUE(button("BitBtn1")->isEnabled());
}

TEST_F(ScannerForm, ResetPutsEveryEffectControlToItsStartValue) {
    open();
    scanPicture(40, 30);
    // Two bars are first moved off their start values, 0 and 20, so that the checks below see a
    // real reset and not untouched controls.
    moveTo(bar(1), 5);
    moveTo(bar(27), 25);
    click(button("BitBtn5")); // "Elvet" resets
    // The 28 pairs cover ScrollBar1 to ScrollBar28 once each, grouped by start value rather than
    // by number.
    const struct {
        int bar;
        int value;
    } values[] = {{1, 0},   {2, 0},   {3, 0},    {4, 0},    {5, 0},    {6, 0},    {14, 0},
                  {15, 0},  {12, 0},  {13, 0},   {16, 0},   {17, 0},   {7, 1},    {8, 1},
                  {9, 1},   {20, 1},  {24, 1},   {25, 1},   {10, 50},  {11, 50},  {23, 50},
                  {26, 50}, {28, 50}, {18, 255}, {21, 255}, {22, 255}, {19, 150}, {27, 20}};
    for (const auto& v : values)
        EXPECT_EQ(bar(v.bar)->value(), v.value) << "ScrollBar" << v.bar;
    EXPECT_EQ(child<QToolButton>("Panel6")->property("colour").value<QColor>(), QColor(0, 128, 192));
    for (const char* white : {"Panel7", "Panel8", "Panel12"})
        EXPECT_EQ(child<QToolButton>(white)->property("colour").value<QColor>(), QColor(Qt::white)) << white;
    for (const char* black : {"Panel9", "Panel10", "Panel11"})
        EXPECT_EQ(child<QToolButton>(black)->property("colour").value<QColor>(), QColor(Qt::black)) << black;
    EXPECT_EQ(child<QComboBox>("ComboBox1")->currentText(), QStringLiteral("Left"));
    EXPECT_EQ(child<QComboBox>("ComboBox2")->currentText(), QStringLiteral("gsRoundRect"));
    EXPECT_EQ(child<QComboBox>("ComboBox4")->currentText(), QStringLiteral("ftAsphalt"));
    EXPECT_EQ(child<QLineEdit>("Edit1")->text(), QStringLiteral("1"));
    auto* grid = child<QTableWidget>("StringGrid1");
    // Weight 1 in the centre, 0 around it and the divisor 1 in Edit1 make a filter that leaves the
    // picture as it is.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(grid->item(r, c)->text(), r == 1 && c == 1 ? QStringLiteral("1") : QStringLiteral("0"));
    // The reset ran no effect: the fitted scan is shown as it is.
    EXPECT_TRUE(sameColours(form->shownPicture(), form->fittedScan()));
}

TEST_F(ScannerForm, AScanIsFittedAndEnablesTheEffects) {
    open();
    scanPicture(700, 350);
    EXPECT_EQ(fake().opened, QStringList{QStringLiteral("fake:0")});
    EXPECT_EQ(fake().lastSet(QStringLiteral("resolution")).toDouble(), 100.0);
    EXPECT_EQ(fake().lastSet(QStringLiteral("mode")).toString(), QStringLiteral("Color"));
    EXPECT_EQ(form->scan().size(), QSize(700, 350));
    // The longer side is brought down to 350: 700 × 350 is scaled by 350/700, giving 350 × 175.
    // The scan itself keeps its full size.
    EXPECT_EQ(form->fittedScan().size(), QSize(350, 175));
    EXPECT_TRUE(sameColours(form->shownPicture(), imaging::fitPhoto(form->scan())));
    EXPECT_FALSE(button("BitBtn1")->isEnabled());
    EXPECT_TRUE(button("BitBtn2")->isEnabled());
    EXPECT_TRUE(child<QWidget>("Panel")->isEnabled());
    // The device must have been closed after the scan; how many times is left open.
    EXPECT_GE(fake().closes, 1);
}

TEST_F(ScannerForm, TheScanIsFittedToThePhotoBox) {
    open();
    // The factor is 350 divided by the longer side, so 350 × 700 gives 175 × 350 and 1000 × 1000
    // gives 350 × 350. A scan that already fits, such as 300 × 200, is not enlarged.
    const struct {
        QSize scan, fitted;
    } cases[] = {{{700, 350}, {350, 175}},
                 {{350, 700}, {175, 350}},
                 {{1000, 1000}, {350, 350}},
                 {{300, 200}, {300, 200}}};
    // The scan button is disabled while a scan is held, so each round has to end with "Új" before
    // the next picture can be scanned.
    for (const auto& c : cases) {
        scanPicture(c.scan.width(), c.scan.height());
        EXPECT_EQ(form->fittedScan().size(), c.fitted);
        EXPECT_EQ(form->shownPicture().size(), c.fitted);
        click(button("BitBtn3")); // "Új" for the next one
    }
}

TEST_F(ScannerForm, EffectsNeverStackAndElvetBringsBackTheFittedScan) {
    open();
    scanPicture(60, 40);
    moveTo(bar(1), 100);
    EXPECT_EQ(child<QLabel>("Label11")->text(), QStringLiteral("[100]"));
    moveTo(bar(4), 50);
    // The expected picture is made from the fitted scan with contrast alone, so anything left from
    // ScrollBar1 would show as a difference. ScrollBar4 also passes through the values up to 50
    // one key at a time, so equality with a single call shows that the steps do not add up either.
    // The effect works in place on this copy.
    QImage expected = form->fittedScan();
    imaging::ai_Contrast(expected, 50);
    EXPECT_TRUE(sameColours(form->shownPicture(), expected));
    EXPECT_EQ(child<QLabel>("Label14")->text(), QStringLiteral("[50]"));

    click(button("BitBtn5"));
    EXPECT_TRUE(sameColours(form->shownPicture(), form->fittedScan()));
    // "Elvet" drops the effects but not the scan, so it can still be stored.
    EXPECT_TRUE(button("BitBtn2")->isEnabled());
    click(child<QToolButton>("SpeedButton4")); // "Invert" starts from the fitted scan again
    QImage inverted = form->fittedScan();
    imaging::ai_Invert(inverted);
    EXPECT_TRUE(sameColours(form->shownPicture(), inverted));
}

TEST_F(ScannerForm, CustomFilterReadsTheGridColumnByColumn) {
    open();
    scanPicture(12, 9);
    // The centre starts at 1 and has to be cleared, or index 4 of the expected weights would not
    // be 0.
    setCell(1, 1, QStringLiteral("0"));
    setCell(1, 0, QStringLiteral("1")); // grid column 0, row 1: weight 1, the pixel above
    click(child<QToolButton>("SpeedButton13"));
    QImage expected = form->fittedScan();
    // A cell's place in the list is column × 3 + row, so row 1, column 0 gives index 1. Read row
    // by row it would be index 3, and the picture would shift sideways instead.
    imaging::ai_CustomFilter(expected, {0, 1, 0, 0, 0, 0, 0, 0, 0}, 1);
    EXPECT_TRUE(sameColours(form->shownPicture(), expected));
    EXPECT_TRUE(fakeServices().messages.empty());
}

TEST_F(ScannerForm, CustomFilterRefusesWhatIsNotAWholeNumber) {
    open();
    scanPicture(12, 9);
    // Besides a word and a fraction, two whole numbers that do not fit a 32-bit int: 2147483648 is
    // one above the largest, and 4294967296 is 2 to the 32nd, which would become 0 if cut to 32
    // bits.
    for (const char* bad : {"abc", "1.5", "4294967296", "2147483648"}) {
        // Emptied in each round, so the count of one below belongs to this input alone.
        fakeServices().messages.clear();
        setCell(0, 2, QString::fromLatin1(bad));
        click(child<QToolButton>("SpeedButton13"));
        ASSERT_EQ(fakeServices().messages.size(), 1u) << bad;
        EXPECT_EQ(fakeServices().messages[0].text, QStringLiteral("Please use only integers!"));
        EXPECT_TRUE(sameColours(form->shownPicture(), form->fittedScan())) << bad;
    }
    // The cell is made valid again, so the refusal that follows can only come from the divisor.
    setCell(0, 2, QStringLiteral("0"));
    typeInto(child<QLineEdit>("Edit1"), QStringLiteral("x"));
    fakeServices().messages.clear();
    click(child<QToolButton>("SpeedButton13"));
    EXPECT_EQ(fakeServices().messageTexts(), QStringList{QStringLiteral("Please use only integers!")});
}

TEST_F(ScannerForm, CustomFilterDivisorZeroCountsAsOneAndExtremeCellsDoNotOverflow) {
    open();
    scanPicture(12, 9);
    // Three spellings of zero. Each is replaced by 1 in the box, and with the grid still at its
    // start weights the picture stays the fitted scan.
    for (const char* zero : {"0", "00", "-0"}) {
        typeInto(child<QLineEdit>("Edit1"), QString::fromLatin1(zero));
        click(child<QToolButton>("SpeedButton13"));
        EXPECT_EQ(child<QLineEdit>("Edit1")->text(), QStringLiteral("1")) << zero;
        EXPECT_TRUE(sameColours(form->shownPicture(), form->fittedScan())) << zero;
    }
    // These weights lie at the edge of the int range: 2147483647 times a colour value of 255 is
    // 547608329985, far beyond 32 bits.
    setCell(0, 0, QStringLiteral("2147483647"));
    setCell(2, 2, QStringLiteral("-2147483647"));
    typeInto(child<QLineEdit>("Edit1"), QStringLiteral("2147483647"));
    click(child<QToolButton>("SpeedButton13"));
    QImage expected = form->fittedScan();
    // Cells (0, 0) and (2, 2) are indexes 0 and 8, and the 1 at index 4 is the centre's start
    // value. Equality shows that the form hands on the weights and the divisor unchanged.
    imaging::ai_CustomFilter(expected, {2147483647, 0, 0, 0, 1, 0, 0, 0, -2147483647}, 2147483647);
    EXPECT_TRUE(sameColours(form->shownPicture(), expected));
    EXPECT_TRUE(fakeServices().messages.empty());
}

TEST_F(ScannerForm, FailedScansChangeNothing) {
    open();
    // A cancelled scan is silent, a failed one shows the text that came with the result, and a too
    // large one carries no text, so the form supplies its own.
    const struct {
        ui::ScanResult result;
        QString message; // empty: none
    } cases[] = {
        {{ui::ScanStatus::Cancelled, {}, {}}, {}},
        {{ui::ScanStatus::Failed, {}, QStringLiteral("Document feeder jammed")},
         QStringLiteral("Document feeder jammed")},
        {{ui::ScanStatus::TooLarge, {}, {}}, QStringLiteral("A beolvasott kép túl nagy !!!")},
    };
    for (const auto& c : cases) {
        fakeServices().messages.clear();
        fake().results.push_back(c.result);
        scan();
        if (c.message.isEmpty()) {
            EXPECT_TRUE(fakeServices().messages.empty());
        } else {
            ASSERT_EQ(fakeServices().messages.size(), 1u);
            EXPECT_EQ(fakeServices().messages[0].text, c.message);
            EXPECT_EQ(fakeServices().messages[0].caption, QStringLiteral("Hiba történt:"));
        }
        EXPECT_TRUE(form->scan().isNull());
        // No "Új" is needed between the rounds: nothing was kept, so the scan button must still
        // work for the next case.
        EXPECT_TRUE(button("BitBtn1")->isEnabled());
        EXPECT_FALSE(button("BitBtn2")->isEnabled());
        EXPECT_FALSE(child<QWidget>("Panel")->isEnabled());
    }
    // With a scan present a failure keeps it, and the edits shown.
    scanPicture(30, 20);
    moveTo(bar(5), 10);
    const QImage shown = form->shownPicture();
    // Called directly, because the scan button is disabled while a scan is held and no click could
    // bring this result.
    form->Twain1PostScan({ui::ScanStatus::Failed, {}, QStringLiteral("Error during device I/O")});
    EXPECT_EQ(form->scan().size(), QSize(30, 20));
    EXPECT_TRUE(sameColours(form->shownPicture(), shown));
    EXPECT_TRUE(button("BitBtn2")->isEnabled());
}

TEST_F(ScannerForm, ChoosingNoDeviceOrOneThatFailsToOpen) {
    open();
    auto* sources = child<QComboBox>("ComboBox5");
    sources->setFocus();
    sources->lineEdit()->selectAll();
    // The typed text matches no listed device, so the form must refuse before it opens anything.
    // Neither click in this test should get as far as the settings dialog, so no ModalDriver is
    // set up.
    QTest::keyClicks(sources->lineEdit(), QStringLiteral("nincs ilyen"));
    click(button("BitBtn1"));
    EXPECT_EQ(fakeServices().messageTexts(),
              QStringList{QStringLiteral("Nincs kiválasztva TWAIN meghajtó !!!")});
    EXPECT_TRUE(fake().opened.isEmpty());

    fakeServices().messages.clear();
    sources->setCurrentIndex(1);
    fake().openError = QStringLiteral("Device busy");
    click(button("BitBtn1"));
    // The fake records the attempt even though opening fails; index 1 of the list stands for
    // fake:1.
    EXPECT_EQ(fake().opened, QStringList{QStringLiteral("fake:1")});
    EXPECT_EQ(fakeServices().messageTexts(), QStringList{QStringLiteral("Device busy")});
    EXPECT_EQ(fake().scans, 0);
    EXPECT_TRUE(button("BitBtn1")->isEnabled());
}

TEST_F(ScannerForm, CancellingTheSettingsScansNothing) {
    open();
    // A good picture is waiting, so a scan started by mistake would leave one in the form and the
    // null check below would catch it.
    fake().results.push_back(testsupport::goodScan(10, 10));
    testsupport::ModalDriver settings(QStringLiteral("ScanSettings"), [&](QWidget* dialog) {
        click(dialog->findChild<QPushButton*>(QStringLiteral("ButtonCancel")));
    });
    click(button("BitBtn1"));
    // Shows that the dialog really came up and was cancelled, and that the scan was not stopped
    // earlier for another reason.
    EXPECT_EQ(settings.runs(), 1);
    EXPECT_EQ(fake().scans, 0);
    EXPECT_TRUE(fakeServices().messages.empty());
    EXPECT_TRUE(form->scan().isNull());
}

TEST_F(ScannerForm, PreviewScansTheWholeAreaCoarselyAndADragChoosesTheArea) {
    // A device whose resolution is a list and whose area runs 0..200 mm both ways, set to 0..100.
    auto& options = fake().scriptedOptions;
    options[1].range.reset();
    options[1].numbers = {25, 75, 150, 300};
    for (const char* name : {"tl-x", "tl-y", "br-x", "br-y"}) {
        ui::ScanOption o;
        o.name = QString::fromLatin1(name);
        o.kind = ui::ScanOptionKind::Number;
        o.range = ui::ScanOptionRange{0, 200, 0};
        // The corners named br start at 100 and those named tl at 0, so the area set at first is
        // only a quarter of what the device offers.
        o.value = name[0] == 'b' ? 100.0 : 0.0;
        options.push_back(o);
    }
    open();
    // The queue is used in order: the preview takes the first picture and the real scan the
    // second.
    fake().results.push_back(testsupport::goodScan(100, 100)); // the preview
    fake().results.push_back(testsupport::goodScan(60, 40));
    scan([&](QWidget* dialog) {
        click(dialog->findChild<QPushButton*>(QStringLiteral("ButtonPreview")));
        EXPECT_EQ(fake().lastSet(QStringLiteral("resolution")).toDouble(), 75.0); // lowest of at least 50
        QWidget* preview = dialog->findChild<QWidget*>(QStringLiteral("Preview"));
        ASSERT_NE(preview, nullptr);
        // The 100 × 100 preview fills the 300 × 300 area; drag over its middle half.
        QTest::mousePress(preview, Qt::LeftButton, {}, QPoint(75, 75));
        QTest::mouseMove(preview, QPoint(150, 150));
        QTest::mouseRelease(preview, Qt::LeftButton, {}, QPoint(225, 225));
    });
    EXPECT_EQ(fake().scans, 2);
    // The 300 pixels stand for 200 mm, or 1.5 pixels per mm, so 75 becomes 50 mm and 225 becomes
    // 150 mm. Had the preview covered only the area set at first, 0 to 100, the drag would give 25
    // and 75. The tolerance of 1 mm allows for rounding to pixels.
    EXPECT_NEAR(fake().lastSet(QStringLiteral("tl-x")).toDouble(), 50.0, 1.0);
    EXPECT_NEAR(fake().lastSet(QStringLiteral("br-y")).toDouble(), 150.0, 1.0);
    EXPECT_EQ(fake().lastSet(QStringLiteral("resolution")).toDouble(), 75.0); // 100 is not offered
    // The form keeps the second picture; the preview does not become the scan.
    EXPECT_EQ(form->scan().size(), QSize(60, 40));
}

TEST_F(ScannerForm, MegseOnTheProgressCancelsTheRunningScan) {
    open();
    // Atomic because the wait below and the click that ends it cannot share a thread: while
    // duringScan sleeps, the event loop must still run the timer.
    std::atomic<bool> cancelled = false;
    fake().duringScan = [&] {
        // The limit of ten seconds turns a cancel that does not arrive into a failed check on the
        // flag instead of a test that hangs.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (fake().cancels == 0 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        cancelled = fake().cancels > 0;
    };
    fake().results.push_back({ui::ScanStatus::Cancelled, {}, {}});
    // Started before scan(), which returns only when the scan is over. The timer fires inside that
    // call, finds the visible progress dialog among the top-level windows and clicks its cancel
    // button.
    QTimer::singleShot(50, [this] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* progress = qobject_cast<QProgressDialog*>(w); progress && progress->isVisible()) {
                EXPECT_EQ(progress->labelText(), QStringLiteral("Beolvasás folyamatban ..."));
                click(progress->findChild<QPushButton*>(QStringLiteral("ScanCancel")));
            }
    });
    scan();
    EXPECT_TRUE(cancelled);
    EXPECT_TRUE(fakeServices().messages.empty());
    EXPECT_TRUE(form->scan().isNull());
}

TEST_F(ScannerForm, TarolHandsTheShownPictureToTheOpeningForm) {
    open();
    scanPicture(500, 1000);
    moveTo(bar(5), 20);
    click(button("BitBtn2"));
    ASSERT_EQ(target.received.size(), 1u);
    // The target gets the picture at its fitted size: 500 × 1000 times 0.35 is 175 × 350.
    EXPECT_EQ(target.received[0].size(), QSize(175, 350));
    EXPECT_TRUE(sameColours(target.received[0], form->shownPicture()));
    EXPECT_TRUE(form->isVisible()); // "Tárol" leaves the form open
    click(button("BitBtn4"));
    EXPECT_FALSE(form->isVisible());
    // Shown again without a target, "Tárol" hands nothing.
    host.show(*form);
    EXPECT_TRUE(form->scan().isNull());
    scanPicture(20, 20);
    click(button("BitBtn2"));
    // Still the one picture from the first "Tárol".
    EXPECT_EQ(target.received.size(), 1u);
}

TEST_F(ScannerForm, UjDiscardsTheScanButKeepsTheSourceList) {
    open();
    scanPicture(20, 20);
    // Taken after the first listing, so the check below counts only what "Új" itself causes.
    const int listings = fake().listings;
    click(button("BitBtn3"));
    EXPECT_TRUE(form->scan().isNull());
    EXPECT_TRUE(form->shownPicture().isNull());
    EXPECT_TRUE(button("BitBtn1")->isEnabled());
    EXPECT_FALSE(button("BitBtn2")->isEnabled());
    EXPECT_FALSE(child<QWidget>("Panel")->isEnabled());
    EXPECT_EQ(fake().listings, listings + 1);
    // "Új" lists the devices once more, and the new list has to replace the old one; added to it,
    // the box would hold four entries.
    EXPECT_EQ(child<QComboBox>("ComboBox5")->count(), 2);
}

} // namespace
