#include "core/sim/entity/emp.h"

#include <bit>
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "testsupport/x87_hardware.h"

namespace zarnik::sim::entity::emp {
namespace {

// The x87 unit under the classic control word (53-bit precision, chop) is
// the oracle of the added frames: fild, fld, fmul, fistp.
TEST(Emp, DurationDeltaMatchesTheX87Unit) {
    REQUIRE_X87_HARDWARE();
    namespace hw = testsupport::x87hw;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const std::int32_t durations[] = {0, 1, -1, 100, 300, -100, 7, 2147483647, -2147483647 - 1, 999999};
    const double modifiers[] = {0.5, 1.0, 0.0, -0.5, 1.4, 0.3333333333333333, 3e9, nan, inf, -inf, 1e-320};
    for (std::int32_t d : durations) {
        for (double m : modifiers) {
            const double factor = d > 0 ? m : 1.0;
            const std::int32_t want =
                hw::fistp_i32(hw::fmul(hw::fild_i32(d), hw::fld_f64(std::bit_cast<std::uint64_t>(factor))));
            EXPECT_EQ(duration_delta(d, m), want) << d << " x " << m;
        }
    }
    EXPECT_EQ(duration_delta(100, 0.5), 50);
    EXPECT_EQ(duration_delta(-100, 0.5), -100);
}

TEST(Emp, FramesCombineUnderTheCap) {
    struct Case { std::int32_t old, delta, cap, combined; };
    const Case cases[] = {
        {200, 300, 0, 500},    // unlimited stacking
        {200, 300, 400, 400},  // capped
        {450, 300, -1, 450},   // no stacking: the larger
        {100, 300, -1, 300},
        {500, 300, 400, 500},  // already above the cap: kept
        {200, -100, 50, 50},   // a negative delta under a cap
        {200, -300, -1, -100}, // below zero before clamping
        {std::numeric_limits<std::int32_t>::max(), 1, 0, std::numeric_limits<std::int32_t>::min()},  // wraps
    };
    for (const Case& c : cases) {
        EXPECT_EQ(combine_frames(c.old, c.delta, c.cap), c.combined) << c.old << " " << c.delta << " " << c.cap;
    }
    EXPECT_EQ(stored_frames(-100), 0);
    EXPECT_EQ(stored_frames(40), 40);
}

TEST(Emp, ThresholdDestroysOnlyPastItsMagnitude) {
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    struct Case { std::int32_t threshold, remaining; bool airborne, exceeded; };
    const Case cases[] = {
        {0, 100, true, false}, {1, 1, false, false}, {1, 2, false, true},
        {-1, 2, false, false},  // "inair" on a grounded object
        {-1, 2, true, true},
        {kMin, std::numeric_limits<std::int32_t>::max(), true, false},  // |kMin| in 64 bits
    };
    for (const Case& c : cases) {
        EXPECT_EQ(threshold_exceeded(c.threshold, c.remaining, c.airborne), c.exceeded) << c.threshold;
    }
}

}  // namespace
}  // namespace zarnik::sim::entity::emp
