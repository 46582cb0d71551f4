// The desktop's opener run as a watched process: which ends count as nothing opened (a viewer's failing
// end only while it cannot have shown the document, by the test's clock), what it is given, and that
// one still running is neither waited on nor stopped, not even when the program ends.
#include "ui/desktop_opener.h"

#include "tests/support/stand_in_opener.h"

#include <QCoreApplication>
#include <QDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <memory>
#include <sys/wait.h>

namespace {

using testsupport::StandInOpener;

const QString kManual = QStringLiteral("/usr/share/kelvaro/Leírás.pdf");
// A clock for openers that end at once, however slowly the machine starts them.
const ui::DesktopOpener::Clock kNoTimePasses = [] { return std::chrono::steady_clock::time_point{}; };

TEST(DesktopOpener, AnOpenerThatEndsWithAFailureIsToldOnceAndOnlyThen) {
    struct Case {
        int exitCode;
        bool failed;
    } const cases[] = {{0, false}, {1, true}, {2, true}, {3, true}, {4, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exitCode);
        StandInOpener stand(c.exitCode);
        ui::DesktopOpener opener(kNoTimePasses);
        int told = 0;
        opener.open(QUrl::fromLocalFile(kManual), [&] { ++told; });
        EXPECT_EQ(told, 0) << "told from the event loop, never from inside open";
        ASSERT_TRUE(testsupport::settle(opener));
        EXPECT_EQ(told, c.failed ? 1 : 0);
        EXPECT_EQ(stand.arguments(), QStringList{kManual});
    }
}

// xdg-open waits on the viewer where no desktop environment takes the document, and passes on the
// viewer's failing end as 4 ("the action failed"): one that ran for DesktopOpener::kViewerShown showed
// the document (the user read it, and the viewer was killed or failed later), so nothing is told; one
// that failed sooner could not open it. The opener's own failures (1 to 3) are told however long it
// ran. The opener reads the test's clock at its start and at its end, which the FIFO puts after the
// time has moved on.
TEST(DesktopOpener, AViewersFailingEndIsToldOnlyBeforeItCanHaveShownTheDocument) {
    using namespace std::chrono_literals;
    constexpr std::chrono::milliseconds shown = ui::DesktopOpener::kViewerShown;
    struct Case {
        int exitCode;
        std::chrono::milliseconds ran;
        bool told;
    } const cases[] = {
        {4, 0ms, true}, {4, shown - 1ms, true}, {4, shown, false}, {4, 10s, false}, {3, 10s, true},
        {2, 10s, true}, {1, 10s, true},         {0, 0ms, false},   {0, 10s, false},
        // A slow desktop's opener (twice the 4 s seen on a quiet one) whose viewer failed at once.
        {4, 8s, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "exit " << c.exitCode << " after " << c.ran.count() << " ms");
        std::chrono::steady_clock::time_point now{};
        ui::DesktopOpener opener([&] { return now; });
        StandInOpener stand(c.exitCode, StandInOpener::Ends::WhenLetGo);
        int told = 0;
        opener.open(QUrl::fromLocalFile(kManual), [&] { ++told; });
        ASSERT_NE(stand.started(), 0);
        now += c.ran;
        stand.letGo();
        ASSERT_TRUE(testsupport::settle(opener));
        EXPECT_EQ(told, c.told ? 1 : 0);
    }
}

// A local file is given as its path, an address as its encoded text; no opener to start, or no valid
// address, is nothing opened.
TEST(DesktopOpener, GivesPathsAndAddressesAndTellsWhatCannotStart) {
    {
        StandInOpener stand(0);
        ui::DesktopOpener opener;
        for (const char* address : {"mailto:kovács@példa.hu", "http://www.gyarto.hu/a b?c=d", "mailto:"}) {
            opener.open(QUrl(QString::fromUtf8(address)), [] { ADD_FAILURE() << "told"; });
            ASSERT_TRUE(testsupport::settle(opener)); // one after the other: the runs record in turn
        }
        EXPECT_EQ(stand.arguments(),
                  (QStringList{QStringLiteral("mailto:kov%C3%A1cs@p%C3%A9lda.hu"),
                               QStringLiteral("http://www.gyarto.hu/a%20b?c=d"), QStringLiteral("mailto:")}));
    }
    for (const bool missing : {true, false}) {
        SCOPED_TRACE(missing ? "no opener on PATH" : "no valid address");
        StandInOpener stand(missing ? StandInOpener::Missing : 0);
        ui::DesktopOpener opener;
        int told = 0;
        opener.open(missing ? QUrl::fromLocalFile(kManual) : QUrl(), [&] { ++told; });
        EXPECT_EQ(told, 0);
        ASSERT_TRUE(testsupport::settle(opener));
        EXPECT_EQ(told, 1);
        EXPECT_TRUE(stand.arguments().isEmpty());
    }
}

// An opener that stays (it waits on the viewer it opened) is a document opened: nothing is told while
// it runs, nor when it ends well.
TEST(DesktopOpener, AnOpenerThatStaysIsNotWaitedOn) {
    StandInOpener stand(StandInOpener::Stays);
    ui::DesktopOpener opener;
    int told = 0;
    opener.open(QUrl::fromLocalFile(kManual), [&] { ++told; });
    ASSERT_NE(stand.started(), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(opener.running(), 1);
    EXPECT_EQ(told, 0);
    stand.letGo();
    ASSERT_TRUE(testsupport::settle(opener));
    EXPECT_EQ(told, 0);
}

// The program ends while an opener still runs: it is let go, never killed with the user's viewer,
// and ends on its own as it would have.
TEST(DesktopOpener, AnOpenerStillRunningAtTheEndIsLetGo) {
    StandInOpener stand(StandInOpener::Stays);
    auto opener = std::make_unique<ui::DesktopOpener>();
    opener->open(QUrl::fromLocalFile(kManual), [] { ADD_FAILURE() << "told after its opener was gone"; });
    const pid_t pid = stand.started();
    ASSERT_GT(pid, 0);
    opener.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(::kill(pid, 0), 0) << "still running";
    stand.letGo();
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, __WALL), pid);
    EXPECT_TRUE(WIFEXITED(status)) << "killed by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    QCoreApplication::processEvents();
}

} // namespace
