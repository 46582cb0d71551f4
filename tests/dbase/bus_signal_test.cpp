// A SIGBUS that a process sends (kill, sigqueue, tgkill) is no fault on a mapped table header: the
// engine's handler passes it at once to the handler that was there before, or, where that was the
// default, the signal ends the process as it would have without the engine.
#include "dbase/database.h"
#include "dbase/table.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

using namespace dbase;

namespace {

void previousHandler(int, siginfo_t* info, void*) {
    char text[64];
    const int n = std::snprintf(text, sizeof text, "previous handler, code %d\n", info->si_code);
    (void)!::write(2, text, static_cast<std::size_t>(n));
    _exit(7);
}

void setBusHandler(bool previous) {
    struct sigaction a {};
    sigemptyset(&a.sa_mask);
    if (previous) {
        a.sa_sigaction = previousHandler;
        a.sa_flags = SA_SIGINFO;
    } else {
        a.sa_handler = SIG_DFL; // also in place of a sanitizer's own
    }
    sigaction(SIGBUS, &a, nullptr);
}

TEST(SentBusSignal, GoesToThePreviousHandlerAtOnce) {
    GTEST_FLAG_SET(death_test_style, "threadsafe"); // a fresh process: the engine's handler comes last
    testsupport::TempDir dir;
    {
        Database db(dir.path());
        db.createTable("Tabla.dbf", {{"NEV", 'C', 10, 0}});
    }
    // With the table open its header is mapped, and the engine's handler is in place.
    auto openAndSend = [&](const std::function<void()>& send) {
        Database db(dir.path());
        Table t(db, "Tabla.dbf");
        t.open();
        send();
        _exit(0); // the signal was kept
    };
    struct Send {
        const char* what;
        int code;
        std::function<void()> send;
    };
    const std::vector<Send> sends = {
        {"kill", SI_USER, [] { kill(getpid(), SIGBUS); }},
        {"sigqueue", SI_QUEUE, [] { sigqueue(getpid(), SIGBUS, sigval{}); }},
        {"tgkill", SI_TKILL,
         [] { syscall(SYS_tgkill, static_cast<long>(getpid()), static_cast<long>(gettid()), SIGBUS); }},
    };
    for (const Send& s : sends) {
        SCOPED_TRACE(s.what);
        EXPECT_EXIT(
            {
                setBusHandler(true);
                openAndSend(s.send);
            },
            ::testing::ExitedWithCode(7), "previous handler, code " + std::to_string(s.code));
        EXPECT_EXIT(
            {
                setBusHandler(false);
                openAndSend(s.send);
            },
            ::testing::KilledBySignal(SIGBUS), "");
    }
}

} // namespace
