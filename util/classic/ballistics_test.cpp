#include "util/classic/ballistics.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>
#include <random>
#include <string_view>

#include "testsupport/x87_hardware.h"
#include "util/fatal.h"
#include "testsupport/test_env.h"

namespace zarnik::util::classic {
namespace {

const BallisticGravity kSix = BallisticGravity::from_rules(6);

BallisticGravity override_of(double g) { return BallisticGravity::from_override(NativeF64Bits::from_f64(g)); }

TEST(Ballistics, Gravity) {
    EXPECT_EQ(X87Chop53::store_f64(ballistic_gravity(BallisticGravity::from_rules(7), true)).value(),
              std::bit_cast<std::uint64_t>(3.5));
    EXPECT_EQ(X87Chop53::store_f64(ballistic_gravity(override_of(9.81), true)).value(),
              std::bit_cast<std::uint64_t>(9.81 / 2));
    EXPECT_EQ(X87Chop53::store_f64(ballistic_gravity(override_of(9.81), false)).value(),
              std::bit_cast<std::uint64_t>(9.81));
    const X87Value zero = ballistic_gravity(BallisticGravity::from_rules(0), false);
    EXPECT_EQ(zero, X87Value{});
    try {
        ballistic_gravity(BallisticGravity::from_override(NativeF64Bits{0x7FF8000000000000u}), false);
        FAIL() << "no stop";
    } catch (const FatalError& e) {
        EXPECT_EQ(e.invariant(), "the Pellux Gravity= reader drops a non-finite value");
    }
}

TEST(Ballistics, LaunchSpeed) {
    struct Case {
        std::int32_t range;
        BallisticGravity gravity;
        bool floater;
        std::int32_t speed;
    };
    const Case cases[] = {
        {1000, kSix, false, 84},
        {1000, kSix, true, 59},  // 1000 × 3 × 1.2 falls just short of 3600
        {0, kSix, false, 0},
        {1000, BallisticGravity::from_rules(0), false, 0},
        {-1000, kSix, false, 84},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ballistic_launch_speed(c.range, c.gravity, c.floater), c.speed) << c.range << " " << c.floater;
}

TEST(Ballistics, CanReach) {
    struct Case {
        std::int32_t speed, distance, height;
        BallisticGravity gravity;
        bool reach;
    };
    const BallisticGravity none = BallisticGravity::from_rules(0);
    const Case cases[] = {
        {84, 1176, 0, kSix, true},  // the discriminant is exactly 0: the flat-ground limit
        {84, 1177, 0, kSix, false},
        {84, 1000, 300, kSix, false},
        {84, 1000, -5000, kSix, true},
        {0, 0, 0, kSix, false},  // distance 0 counts as 0.001
        {10, 0, 0, kSix, true},
        {0, 5000, 100, none, true},
        {0, 0, 0, none, true},
        {-84, -1176, 0, kSix, true},
        {-84, 1177, 0, kSix, false},
        // The extremes of the integer inputs stay inside the f64 and the root's range.
        {INT32_MIN, INT32_MIN, INT32_MIN, BallisticGravity::from_rules(INT32_MIN), false},
        {INT32_MIN, INT32_MIN, INT32_MAX, BallisticGravity::from_rules(INT32_MIN), true},
        {INT32_MAX, 0, INT32_MIN, BallisticGravity::from_rules(INT32_MAX), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ballistic_can_reach(c.speed, c.distance, c.height, c.gravity, false), c.reach)
            << c.speed << " " << c.distance << " " << c.height;
    // A gravity beyond what f64 and the root can hold is unreachable, not a stop.
    EXPECT_FALSE(ballistic_can_reach(1000, 1000, -1000, override_of(1e300), false));
    EXPECT_FALSE(ballistic_can_reach(1000, 1000, 1000, override_of(-1e300), false));
}

// --- The chains on the x87 unit (the root is the classic table's) -----------

namespace hw = testsupport::x87hw;
using testsupport::X87Reg;

X87Reg hw_held(X87Reg v) { return hw::fld_f64(hw::fstp_f64(v)); }

X87Reg hw_gravity(const BallisticGravity& gravity, bool floater) {
    X87Reg g = gravity.kind == BallisticGravity::Kind::Override ? hw::fld_f64(gravity.override_bits.bits)
                                                                : hw::fild_i32(gravity.rules);
    if (floater) g = hw::fmul(g, hw::fld_f64(0x3FE0000000000000u));
    return hw_held(g);
}

X87Reg hw_root(X87Reg v) {
    const auto value = testsupport::finite_from_x87_reg(v);
    EXPECT_TRUE(value.has_value());
    return hw::fld_f32(x87::sqrt_approx_f32(value.value_or(X87Value{})).value());
}

bool negative(X87Reg v) { return hw::fcompare(v, hw::fild_i32(0)) == X87Ordering::Less; }

std::int32_t hw_launch_speed(std::int32_t range, const BallisticGravity& gravity, bool floater) {
    const X87Reg q = hw_held(hw::fmul(hw::fmul(hw::fild_i32(range), hw_gravity(gravity, floater)),
                                      hw::fld_f64(0x3FF3333333333333u)));
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(hw::fistp_i64(hw_root(q))));
}

bool hw_can_reach(std::int32_t speed, std::int32_t distance, std::int32_t height, const BallisticGravity& gravity,
                  bool floater) {
    const X87Reg g = hw_gravity(gravity, floater);
    const X87Reg s = hw::fild_i64(speed < 0 ? -std::int64_t{speed} : speed);
    const X87Reg s2 = hw::fmul(s, s);
    const X87Reg d = distance == 0 ? hw::fld_f64(0x3F50624DD2F1A9FCu)
                                   : hw::fild_i64(distance < 0 ? -std::int64_t{distance} : distance);
    const X87Reg d2 = hw::fmul(d, d);
    const X87Reg h = hw::fild_i32(height);
    const X87Reg s4 = hw::fmul(hw::fmul(s2, s), s);
    const X87Reg p = hw::fmul(hw::fmul(g, hw::fmul(s2, h)), hw::fild_i32(2));
    const X87Reg discriminant = hw::fsub(hw::fsub(s4, p), hw::fmul(hw::fmul(g, g), d2));
    if (negative(discriminant)) return false;
    const X87Reg held_d = hw_held(discriminant);
    const X87Reg b = hw_held(hw::fsub(s2, hw::fmul(g, h)));
    const X87Reg r = hw_root(held_d);
    if (!negative(hw::fadd(r, b))) return true;
    return !negative(hw::fsub(b, r));
}

TEST(Ballistics, MatchesTheX87Unit) {
    REQUIRE_X87_HARDWARE();
    const int n = testsupport::sanitized() ? 3000 : 60000;
    std::mt19937_64 rng(1109);
    std::uniform_real_distribution<double> real_gravity(0.0, 30.0);
    int reachable = 0;
    for (int round = 0; round < n; ++round) {
        const bool floater = rng() & 1;
        BallisticGravity gravity;
        switch (round % 4) {
            case 0: gravity = BallisticGravity::from_rules(static_cast<std::int32_t>(rng())); break;
            case 1: gravity = override_of(real_gravity(rng)); break;
            default: gravity = BallisticGravity::from_rules(static_cast<std::int32_t>(rng() % 13)); break;
        }
        const bool wide = round % 5 == 0;
        const auto pick = [&](std::int32_t range) {
            return wide ? static_cast<std::int32_t>(rng()) : static_cast<std::int32_t>(rng() % (2 * range)) - range;
        };
        const std::int32_t speed = pick(200), distance = pick(4000), height = pick(3000);
        const bool reach = ballistic_can_reach(speed, distance, height, gravity, floater);
        ASSERT_EQ(reach, hw_can_reach(speed, distance, height, gravity, floater))
            << speed << " " << distance << " " << height << " gravity " << gravity.rules;
        reachable += reach;
        const std::int32_t range = pick(8000);
        ASSERT_EQ(ballistic_launch_speed(range, gravity, floater), hw_launch_speed(range, gravity, floater))
            << range << " gravity " << gravity.rules;
    }
    // Both answers come up often.
    EXPECT_GT(reachable, n / 10);
    EXPECT_LT(reachable, n - n / 10);
}

}  // namespace
}  // namespace zarnik::util::classic
