// The engine's suite takes the C library's locale from its environment, as the program does when it
// starts (the application object adopts LANG and LC_ALL). ctest runs the suite once as it is and once
// more under LC_ALL=hu_HU.UTF-8, a Hungarian desktop whose printf writes a decimal comma: every test
// then checks that what the engine stores does not follow it.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct DesktopLocale : ::testing::Environment {
    void SetUp() override { std::setlocale(LC_ALL, ""); }
};
const auto* const registered = ::testing::AddGlobalTestEnvironment(new DesktopLocale);

// A run that asks for the Hungarian locale gets it, and with it the comma the engine must not write.
TEST(DesktopLocale, TheSuiteRunsUnderTheLocaleItIsGiven) {
    const char* asked = std::getenv("LC_ALL");
    if (!asked || std::strncmp(asked, "hu_HU", 5) != 0)
        GTEST_SKIP() << "needs a Hungarian LC_ALL; set LC_ALL=hu_HU.UTF-8 to include it (ctest's hu_HU.* run "
                        "of the suite does; scripts/setup generates the locale)";
    const char* now = std::setlocale(LC_NUMERIC, nullptr);
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(std::string(now), asked) << asked << " is missing: scripts/setup generates it";
    EXPECT_STREQ(std::localeconv()->decimal_point, ",");
}

} // namespace
