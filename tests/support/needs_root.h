// A test that only root can run: one that takes on other accounts (asAccount with another uid), gives
// a file or folder another owner, or plants another account's files. Run by an ordinary account, such
// a test is skipped with a message saying what it needs root for and how to include it; every other
// test runs as any account. Run as root, none may skip so: scripts/test lists the skips of its run and
// fails a root run where a message opens with "needs root" (scripts/skipped-tests keys on that).
#pragma once

#include <gtest/gtest.h>

#include "tests/support/other_account.h"

// Skips the running test unless it runs as root. `what` says what root is needed for ("to take on
// another account"). A statement of the test's body (GTEST_SKIP returns from it).
#define KELVARO_SKIP_UNLESS_ROOT(what)                                                                       \
    if (!testsupport::canChangeAccount())                                                                    \
    GTEST_SKIP() << "needs root " << (what) << "; run the tests as root to include it"
