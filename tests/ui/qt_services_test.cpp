// The Qt services: message box buttons in Hungarian, system information from /proc.
#include "ui/qt_services.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Presses the button with this caption on the message box once it is up; records the captions.
void pressWhenShown(const QString& caption, QStringList& captions) {
    // The press is queued, because message() gives no answer until a button is pressed. The zero
    // timer fires once an event loop runs; if no message box is the active modal widget by then,
    // the function queues itself again. The caption is copied into the lambda, but captions is
    // held by reference, so the caller's list must live until the press has happened.
    QTimer::singleShot(0, [caption, &captions] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            pressWhenShown(caption, captions);
            return;
        }
        for (QAbstractButton* b : box->buttons())
            captions << b->text();
        // A loop of its own, so that the captions of all buttons are recorded before a click can
        // end the box.
        for (QAbstractButton* b : box->buttons())
            if (b->text() == caption) b->click();
    });
}

// Checks both directions of the mapping: the Hungarian caption each button carries, and the
// ui::Button that comes back when it is pressed. Yes and No are tried with both answers, so a
// fixed return value could not pass.
TEST(QtServices, MessageBoxesAnswerWithTheButtonPressed) {
    ui::QtServices services;
    struct Case {
        ui::Buttons buttons;
        const char* press;
        ui::Button expected;
        QStringList captions;
    };
    const Case cases[] = {
        {ui::Buttons(ui::Button::Yes) | ui::Button::No, "Nem", ui::Button::No, {"Igen", "Nem"}},
        {ui::Buttons(ui::Button::Yes) | ui::Button::No, "Igen", ui::Button::Yes, {"Igen", "Nem"}},
        {ui::Button::Ok, "OK", ui::Button::Ok, {"OK"}},
        {ui::Buttons(ui::Button::Ok) | ui::Button::Cancel, "Mégse", ui::Button::Cancel, {"OK", "Mégse"}},
    };
    for (const Case& c : cases) {
        QStringList captions;
        // Must come before message(): queued afterwards, the press would never be reached, as the
        // box would still be waiting for it.
        pressWhenShown(QString::fromUtf8(c.press), captions);
        EXPECT_EQ(services.message(QStringLiteral("Biztosan be kívánja fejezni a program használatát ?"),
                                   QStringLiteral("Figyelem:"), c.buttons, ui::Icon::Question),
                  c.expected)
            << c.press;
        // Both lists are sorted because a style may lay the buttons out in its own order; the test
        // fixes which captions appear, not where.
        captions.sort();
        QStringList expected = c.captions;
        expected.sort();
        EXPECT_EQ(captions, expected);
    }
}

// Sends a key to the message box once it is up.
void keyWhenShown(Qt::Key key) {
    // Waits in the same way as pressWhenShown, but sends the key to the box and not to a button,
    // so the box itself decides which button the key means.
    QTimer::singleShot(0, [key] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            keyWhenShown(key);
            return;
        }
        QTest::keyClick(box, key);
    });
}

TEST(QtServices, EnterPressesTheDefaultButtonAndEscapeAnswersNo) {
    ui::QtServices services;
    const ui::Buttons yesNo = ui::Buttons(ui::Button::Yes) | ui::Button::No;
    struct Case {
        Qt::Key key;
        ui::Button defaultButton;
        ui::Button expected;
    };
    // Return follows the default button and falls to Yes when none is named. Escape gives No in
    // both cases, so it does not depend on the default.
    const Case cases[] = {
        {Qt::Key_Return, ui::Button::No, ui::Button::No},
        {Qt::Key_Escape, ui::Button::No, ui::Button::No},
        {Qt::Key_Return, ui::Button::None, ui::Button::Yes}, // the first button, as before
        {Qt::Key_Escape, ui::Button::None, ui::Button::No},
    };
    for (const Case& c : cases) {
        keyWhenShown(c.key);
        EXPECT_EQ(services.message(QStringLiteral("Biztosan törölhető ?"),
                                   QStringLiteral("Törlés jóváhagyás:"), yesNo, ui::Icon::Question,
                                   c.defaultButton),
                  c.expected)
            << c.key << " " << int(c.defaultButton);
    }
    // Return alone must not delete. As the table above shows, Return would answer Yes without a
    // default button, so a false here means that askToDelete makes No the default.
    keyWhenShown(Qt::Key_Return);
    EXPECT_FALSE(
        services.askToDelete(QStringLiteral("Biztosan törölhető ?"), QStringLiteral("Törlés jóváhagyás:")));
}

TEST(QtServices, MemoryFromProcMeminfo) {
    ui::SystemInfo info;
    // 524288 of 2097152 kB is a quarter, so the load is 75 percent. It is reckoned from
    // MemAvailable; MemFree, at 100000 kB, would give about 95. Sizes come out in bytes, hence the
    // factor 1024.
    ui::parseMemInfo(
        "MemTotal:        2097152 kB\nMemFree:          100000 kB\nMemAvailable:     524288 kB\n", info);
    EXPECT_EQ(info.totalMemory, qint64(2097152) * 1024);
    EXPECT_EQ(info.availableMemory, qint64(524288) * 1024);
    EXPECT_EQ(info.memoryLoad, 75);

    // Text with none of the expected lines leaves the zeros in place, and the load stays 0 where a
    // share of a zero total could not be computed.
    ui::SystemInfo broken;
    ui::parseMemInfo("garbage\n", broken);
    EXPECT_EQ(broken.totalMemory, 0);
    EXPECT_EQ(broken.memoryLoad, 0);
}

TEST(QtServices, ProcessorFromProcCpuinfo) {
    ui::SystemInfo info;
    // The keys "model" and "model name" begin alike and must be told apart. The second processor's
    // name must not replace the first one's.
    ui::parseCpuInfo("processor\t: 0\ncpu family\t: 6\nmodel\t\t: 142\nmodel name\t: Test CPU @ 1.60GHz\n"
                     "stepping\t: 10\ncpu MHz\t\t: 1800.000\n\nprocessor\t: 1\nmodel name\t: Other\n",
                     info);
    EXPECT_EQ(info.cpuName, QStringLiteral("Test CPU @ 1.60GHz"));
    EXPECT_EQ(info.cpuFamily, 6);
    // The revision packs model and stepping into one number: 142 * 256 + 10 = 36362.
    EXPECT_EQ(info.cpuRevision, 142 * 256 + 10);
    EXPECT_DOUBLE_EQ(info.cpuMHz, 1800.0);
}

TEST(QtServices, StartsNoProgramWithoutAName) {
    ui::QtServices services;
    EXPECT_FALSE(services.startProgram(QString(), {}));
    int told = 0;
    // The callback reports the failure and must come exactly once. Events are processed before the
    // count is read, so a callback delivered through the event loop is counted too.
    services.openUrl(QUrl(), [&] { ++told; });
    QCoreApplication::processEvents();
    EXPECT_EQ(told, 1) << "no address is nothing opened";
}

} // namespace
