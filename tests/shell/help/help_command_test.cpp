// Help from the menu and the tool button, with the manual where the program finds it and a stand-in
// for the desktop's opener on PATH: an opener that finds no viewer (xdg-open's exit 3) or fails (4)
// brings the message naming the manual's path once it has ended; one that stays, as it does while the
// viewer it opened is open, or ends well brings none, and the window answers the user meanwhile. A
// viewer that fails long after it showed the manual (4 once the opener has run for a while, by the
// test's clock) brings none either.
#include "shell/help_update.h"
#include "tests/shell/shell_fixture.h"
#include "tests/support/stand_in_opener.h"
#include "ui/desktop_opener.h"

#include <QCoreApplication>
#include <QDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

namespace {

using namespace shelltest;
using testsupport::q;
using testsupport::StandInOpener;

class HelpCommand : public ShellCommandsTest {
protected:
    void SetUp() override {
        ShellCommandsTest::SetUp();
        manual = shell::findManual(QCoreApplication::applicationDirPath());
        ASSERT_FALSE(manual.isEmpty()) << "the build puts a manual beside the test program";
        use();
    }
    void TearDown() override {
        fake().desktop = nullptr;
        ShellCommandsTest::TearDown();
    }
    // A fresh record, the addresses going on to the opener.
    void use() {
        fake().reset();
        fake().desktop = &opener;
    }
    // The two ways the user asks for help.
    void fromMenu() { window->menuItem(QStringLiteral("Segtsg1"))->trigger(); }
    void fromToolButton() {
        QToolButton* b = window->toolButton(QStringLiteral("SpeedButton19"));
        ASSERT_NE(b, nullptr);
        QTest::mouseClick(b, Qt::LeftButton);
    }

    // The message of a manual no viewer opened.
    QString noViewer() const {
        return q("Leírás.pdf állomány nem található vagy nincs telepítve Acrobat olvasó program !!!\n\n"
                 "A leírás helye: ") +
               QDir::toNativeSeparators(manual) + q("\nEgy PDF olvasó programmal ez megnyitható.");
    }

    std::chrono::steady_clock::time_point now{}; // the opener's clock
    ui::DesktopOpener opener{[this] { return now; }};
    QString manual;
};

TEST_F(HelpCommand, AnOpenerThatFailsBringsTheMessageWithTheManualsPath) {
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"menu", [this] { fromMenu(); }},
        {"tool button", [this] { fromToolButton(); }},
    };
    for (const int exitCode : {3, 4, 0}) {
        for (const auto& [way, ask] : ways) {
            SCOPED_TRACE(testing::Message() << way << ", exit " << exitCode);
            StandInOpener stand(exitCode);
            use();
            ask();
            ASSERT_TRUE(testsupport::settle(opener));
            EXPECT_EQ(stand.arguments(), QStringList{manual});
            EXPECT_EQ(fake().openedUrls, std::vector<QUrl>{QUrl::fromLocalFile(manual)});
            if (exitCode == 0) {
                EXPECT_TRUE(fake().messages.empty()) << fake().messageTexts().join(u'|').toStdString();
                continue;
            }
            ASSERT_EQ(fake().messages.size(), 1u);
            EXPECT_EQ(fake().messages[0].text, noViewer());
            EXPECT_EQ(fake().messages[0].caption, q("Hiba történt:"));
        }
    }
}

// Without a desktop environment xdg-open waits on the viewer and ends with 4 when the viewer ends with
// a failure: killed 10 s after it showed the manual, no message; failing at once (it could not open the
// manual), the message.
TEST_F(HelpCommand, AViewerThatFailsLongAfterItShowedTheManualBringsNoMessage) {
    using namespace std::chrono_literals;
    for (const auto& [ran, message] : {std::pair{10s, false}, std::pair{0s, true}}) {
        SCOPED_TRACE(testing::Message() << "exit 4 after " << ran.count() << " s");
        StandInOpener stand(4, StandInOpener::Ends::WhenLetGo);
        use();
        fromMenu();
        ASSERT_NE(stand.started(), 0);
        now += ran;
        stand.letGo();
        ASSERT_TRUE(testsupport::settle(opener));
        ASSERT_EQ(fake().messages.size(), message ? 1u : 0u)
            << fake().messageTexts().join(u'|').toStdString();
        if (message) {
            EXPECT_EQ(fake().messages[0].text, noViewer());
        }
    }
}

// The viewer stays open: the help command has returned and the window takes the next click (a second
// help from the tool button) while the first opener still runs; no message then, nor when both end.
TEST_F(HelpCommand, AnOpenerThatStaysBringsNoMessageAndTheWindowAnswers) {
    StandInOpener stand(StandInOpener::Stays);
    fromMenu();
    ASSERT_NE(stand.started(), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(opener.running(), 1);

    fromToolButton();
    ASSERT_NE(stand.started(), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(opener.running(), 2) << "the click was answered while the first opener ran";
    EXPECT_TRUE(fake().messages.empty());

    stand.letGo();
    ASSERT_TRUE(testsupport::settle(opener));
    EXPECT_TRUE(fake().messages.empty()) << fake().messageTexts().join(u'|').toStdString();
    EXPECT_EQ(stand.arguments(), (QStringList{manual, manual}));
}

// No opener on PATH at all: the same message.
TEST_F(HelpCommand, WithoutAnOpenerTheMessageNamesTheManual) {
    StandInOpener stand(StandInOpener::Missing);
    fromMenu();
    EXPECT_TRUE(fake().messages.empty()) << "told once the command has returned";
    ASSERT_TRUE(testsupport::settle(opener));
    ASSERT_EQ(fake().messages.size(), 1u);
    EXPECT_TRUE(fake().messages[0].text.contains(QDir::toNativeSeparators(manual)));
}

} // namespace
