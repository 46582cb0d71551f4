// Share percentages: rounding, wide sums and the wholes that give no share.
#include "store/share.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

// An empty percent means that no value is expected, which is not the same as a share of 0, as 0 of
// 5 gives.
struct ShareCase {
    std::int64_t part;
    std::int64_t whole;
    std::optional<int> percent;
};

constexpr std::int64_t Max = std::numeric_limits<std::int64_t>::max();

// A half goes to the even neighbour: 1 of 8 is 12.5 and gives 12, while 3 of 8 is 37.5 and gives
// 38.
TEST(SharePercent, RoundsHalvesToEvenInWideArithmetic) {
    const ShareCase cases[] = {
        {1, 8, 12}, // 12.5
        {3, 8, 38}, // 37.5
        {1, 3, 33},
        {2, 3, 67},
        {1, 200, 0}, // 0.5
        {3, 200, 2}, // 1.5
        {5, 200, 2}, // 2.5
        {30'000'000, 90'000'000, 33},
        {0, 5, 0},
        {5, 5, 100},
        {Max / 2, Max, 50}, // part × 100 is far beyond 64 bits
        {Max - 1, Max, 100},
        {Max / 8, Max, 12}, // just below 12.5
        {4'611'686'018'427'387'904, 9'223'372'036'854'775'807, 50},
    };
    for (const auto& c : cases)
        EXPECT_EQ(store::sharePercent(c.part, c.whole), c.percent) << c.part << " of " << c.whole;
}

// A zero whole, a negative part or a part above its whole gives no value; -1 of -8 is refused
// although the quotient is positive. Part equal to whole is still valid, as 5 of 5 above shows.
TEST(SharePercent, GivesNothingWithoutASoundWhole) {
    const ShareCase cases[] = {
        {0, 0, std::nullopt},  {1, 0, std::nullopt}, {-1, -8, std::nullopt},
        {-1, 8, std::nullopt}, {9, 8, std::nullopt}, {Max, Max - 1, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(store::sharePercent(c.part, c.whole), c.percent) << c.part << " of " << c.whole;
}

} // namespace
