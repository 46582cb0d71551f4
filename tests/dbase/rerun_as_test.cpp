// rerunAs (tests/support/other_account.h) starts this test program again to run one test's part as
// another account. The part must run whatever run its caller is in: under gtest's sharding (ctest or a
// CI runner splitting a program's tests over processes) a caller in shard 1 of 3 that handed its shard
// on would start a run of the one test, which lies in shard 0, and so ran nothing. CMakeLists.txt runs
// this suite once more as shard 1 of 3, the shard holding the second test.
#include <gtest/gtest.h>

#include "tests/support/other_account.h"

#include <cstdlib>
#include <string>

namespace {

// What the account's part of `test` reported, run through rerunAs as the suite's own account (which
// needs no root), with `arg` handed on.
std::string partOf(const std::string& test, const std::string& arg) {
    return testsupport::rerunAs(testsupport::sameAccount(), "RerunAs." + test, arg);
}

// The part learns its argument from the environment.
TEST(RerunAs, HandsThePartItsArgument) {
    if (const char* arg = testsupport::accountPart()) {
        testsupport::reportToParent(arg);
        return;
    }
    EXPECT_EQ(partOf("HandsThePartItsArgument", "the part's argument"), "the part's argument");
}

// Second in the suite, so in shard 1 of 3 where CMakeLists.txt runs it so: the part still runs, and
// none of the caller's gtest variables reaches it.
TEST(RerunAs, RunsThePartInTheShardOfItsCaller) {
    if (testsupport::accountPart()) {
        std::string said = "ran";
        for (const char* name : {"GTEST_SHARD_INDEX", "GTEST_TOTAL_SHARDS", "GTEST_SHARD_STATUS_FILE"})
            if (std::getenv(name)) said.append(" with ").append(name);
        testsupport::reportToParent(said);
        return;
    }
    EXPECT_EQ(partOf("RunsThePartInTheShardOfItsCaller", ""), "ran");
}

} // namespace
