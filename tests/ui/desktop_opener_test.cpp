// The desktop's opener run as a watched process: which ends count as nothing opened, what it is given,
// and that one still running is neither waited on nor stopped, not even when the program ends.
#include "ui/desktop_opener.h"

#include "tests/support/stand_in_opener.h"

#include <QCoreApplication>
#include <QDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <sys/wait.h>

namespace {

using testsupport::StandInOpener;

const QString kManual = QStringLiteral("/usr/share/kelvaro/Leírás.pdf");

TEST(DesktopOpener, AnOpenerThatEndsWithAFailureIsToldOnceAndOnlyThen) {
    struct Case {
        int exitCode;
        bool failed;
    } const cases[] = {{0, false}, {1, true}, {2, true}, {3, true}, {4, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exitCode);
        StandInOpener stand(c.exitCode);
        ui::DesktopOpener opener;
        int told = 0;
        opener.open(QUrl::fromLocalFile(kManual), [&] { ++told; });
        EXPECT_EQ(told, 0) << "told from the event loop, never from inside open";
        ASSERT_TRUE(testsupport::settle(opener));
        EXPECT_EQ(told, c.failed ? 1 : 0);
        EXPECT_EQ(stand.arguments(), QStringList{kManual});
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
