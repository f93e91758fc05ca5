#include "util/classic/direction.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "util/classic/angle.h"

namespace zarnik::util::classic {
namespace {

TEST(Direction, UnitStepsOnly) {
    for (std::int32_t dy = -2; dy <= 2; ++dy)
        for (std::int32_t dx = -2; dx <= 2; ++dx) {
            const auto d = classic::direction::direction_from_delta(dx, dy);
            const bool unit = dx >= -1 && dx <= 1 && dy >= -1 && dy <= 1 && (dx != 0 || dy != 0);
            ASSERT_EQ(d.has_value(), unit) << dx << "," << dy;
            // A unit step's direction is the high three bits of its facing, rounded.
            if (unit) {
                const std::uint16_t facing = classic::angle::facing16_between({0, 0}, {dx, dy});
                EXPECT_EQ(*d, ((facing + 4096) >> 13) & 7) << dx << "," << dy;
            }
        }
    EXPECT_EQ(classic::direction::direction_from_delta(-1, 1), 5);
    EXPECT_EQ(classic::direction::direction_from_delta(0, -1), 0);
    EXPECT_FALSE(classic::direction::direction_from_delta(-2147483647 - 1, 0).has_value());
}

__extension__ typedef __int128 Int128;

// The sector of |dyu| / |dx| by exact integer comparison with the 53-bit
// bounds: chop(a / b) >= T exactly when a / b >= T, and chop(a / b) > T
// exactly when a / b >= the next 53-bit value above T.
int oracle_direction(std::int64_t dx, std::int64_t dyu) {
    if (dx == 0) return dyu > 0 ? 0 : 4;
    if (dyu == 0) return dx > 0 ? 2 : 6;
    const Int128 a = dyu < 0 ? -dyu : dyu;
    const Int128 b = dx < 0 ? -dx : dx;
    constexpr Int128 m1 = 0x1A8279A061EB64;  // T1 = m1 * 2^-54
    constexpr Int128 m2 = 0x13504F2E96FC59;  // T2 = m2 * 2^-51
    const bool ge_t1 = (a << 54) >= m1 * b;
    const bool gt_t1 = (a << 54) >= (m1 + 1) * b;
    const bool ge_t2 = (a << 51) >= m2 * b;
    const bool gt_t2 = (a << 51) >= (m2 + 1) * b;
    const bool east = dx > 0;
    const bool up = dyu > 0;
    if (up == east) {  // positive slope
        if (!ge_t1) return east ? 2 : 6;
        if (!ge_t2) return east ? 1 : 5;
    } else {  // negative slope
        if (!gt_t1) return east ? 2 : 6;
        if (!gt_t2) return east ? 3 : 7;
    }
    return up ? 0 : 4;
}

TEST(Direction, ProjectedDeltasFollowTheClassicSlopeSectors) {
    EXPECT_EQ(classic::direction::direction_from_projected(5, 5, 5, 5), 4);
    EXPECT_EQ(classic::direction::direction_from_projected(0, 0, 0, -3), 0);
    EXPECT_EQ(classic::direction::direction_from_projected(0, 0, 3, 0), 2);
    EXPECT_EQ(classic::direction::direction_from_projected(0, 0, -3, 0), 6);
    EXPECT_EQ(classic::direction::direction_from_projected(0, 0, 10, -10), 1);
    EXPECT_EQ(classic::direction::direction_from_projected(0, 0, -10, 10), 5);
    EXPECT_EQ(classic::direction::direction_from_projected(0, 0, 10, 10), 3);
    EXPECT_EQ(classic::direction::direction_from_projected(0, 0, -10, -10), 7);

    // 12840725 / 31000252 truncates to exactly T1, and 31000252 / 12840725 to T2:
    // the sectors are closed below.
    struct Case {
        std::int32_t dx, dyu;
        std::uint8_t expected;
    };
    const Case at_bounds[] = {
        {31000252, 12840725, 1}, {-31000252, -12840725, 5},  // slope +T1
        {31000252, -12840725, 2}, {-31000252, 12840725, 6},  // slope -T1
        {12840725, 31000252, 0}, {-12840725, -31000252, 4},  // slope +T2
        {12840725, -31000252, 3}, {-12840725, 31000252, 7},  // slope -T2
    };
    for (const auto& c : at_bounds) {
        EXPECT_EQ(classic::direction::direction_from_projected(0, 0, c.dx, -c.dyu), c.expected) << c.dx << "," << c.dyu;
        EXPECT_EQ(oracle_direction(c.dx, c.dyu), c.expected) << c.dx << "," << c.dyu;
    }

    std::mt19937_64 rng(6);
    for (int i = 0; i < 200000; ++i) {
        const int bits = 1 + static_cast<int>(rng() % 29);
        auto coord = [&] {
            return static_cast<std::int32_t>(rng() % (std::uint64_t{1} << bits)) - (1 << (bits - 1));
        };
        const std::int32_t x0 = coord(), y0 = coord(), x1 = coord(), y1 = coord();
        ASSERT_EQ(classic::direction::direction_from_projected(x0, y0, x1, y1),
                  oracle_direction(std::int64_t{x1} - x0, std::int64_t{y0} - y1))
            << x0 << "," << y0 << " -> " << x1 << "," << y1;
    }
    // The 32-bit differences of the extremes wrap as the classic ones did.
    EXPECT_EQ(classic::direction::direction_from_projected(-2147483647 - 1, 0, 2147483647, 0), 6);
}

}  // namespace
}  // namespace zarnik::util::classic
