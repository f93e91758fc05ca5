#include "util/classic/coord.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>
#include <random>
#include <string_view>

#include "testsupport/x87_hardware.h"
#include "util/fatal.h"
#include "testsupport/test_env.h"

namespace zarnik::util::classic::coord {
namespace {

X87Value f64(double d) { return *X87Chop53::load_f64(std::bit_cast<std::uint64_t>(d)); }

TEST(NativeCoord, InterpolateEndsAndMiddle) {
    const std::array<std::int32_t, 3> a{100, -200, 7}, b{300, 200, -7};
    EXPECT_EQ(interpolate(a, b, f64(0.0)), a);
    EXPECT_EQ(interpolate(a, b, f64(1.0)), b);
    EXPECT_EQ(interpolate(a, b, f64(0.5)), (std::array<std::int32_t, 3>{200, 0, 0}));
    // Truncation toward zero of sums that are not whole.
    EXPECT_EQ(interpolate<2>({0, 0}, {-3, 3}, f64(0.5)), (std::array<std::int32_t, 2>{-1, 1}));
    // 1 − 1/3 chops, so 3 × (1 − t) + 0 × t falls just short of 2.
    const X87Value third = *X87Chop53::div(X87Chop53::load_i32(1), X87Chop53::load_i32(3));
    EXPECT_EQ(interpolate<2>({3, 0}, {0, 0}, third), (std::array<std::int32_t, 2>{1, 0}));
    // Beyond the signed 64-bit range is a broken invariant.
    EXPECT_THROW(interpolate<2>({0, 0}, {INT32_MAX, 0}, f64(1e20)), FatalError);
    // Within 64 bits, only the low 32 are kept.
    EXPECT_EQ(interpolate<2>({0, 0}, {1 << 30, 0}, f64(8.0))[0], 0);
}

TEST(NativeCoord, InterpolateMatchesTheX87Unit) {
    REQUIRE_X87_HARDWARE();
    namespace hw = testsupport::x87hw;
    const int n = testsupport::sanitized() ? 5000 : 100000;
    std::mt19937_64 rng(1111);
    std::uniform_real_distribution<double> unit(-0.5, 1.5);
    for (int round = 0; round < n; ++round) {
        const double t = round % 4 == 0 ? static_cast<double>(rng() % 17) / 16 : unit(rng);
        const std::array<std::int32_t, 3> a{static_cast<std::int32_t>(rng()), static_cast<std::int32_t>(rng() % 20000),
                                            -static_cast<std::int32_t>(rng() % 4096)};
        const std::array<std::int32_t, 3> b{static_cast<std::int32_t>(rng()), static_cast<std::int32_t>(rng() % 20000),
                                            static_cast<std::int32_t>(rng() % 4096)};
        const auto got = interpolate(a, b, f64(t));
        const auto tr = hw::fld_f64(std::bit_cast<std::uint64_t>(t));
        const auto w = hw::fsub(hw::fild_i32(1), tr);
        for (std::size_t i = 0; i < 3; ++i) {
            const auto sum = hw::fadd(hw::fmul(hw::fild_i32(a[i]), w), hw::fmul(hw::fild_i32(b[i]), tr));
            ASSERT_EQ(got[i], static_cast<std::int32_t>(static_cast<std::uint32_t>(hw::fistp_i64(sum))))
                << a[i] << " " << b[i] << " " << t;
        }
    }
}

TEST(NativeCoord, SquaredDistanceForms) {
    const XY o{0, 0}, far{50000, 0};
    EXPECT_EQ(squared_xy_distance_for_map(o, far, false, true), 2500000000);
    EXPECT_EQ(squared_xy_distance_for_map(o, far, true, false), 2147483647);
    EXPECT_EQ(squared_xy_distance_for_map(o, far, false, false), -1794967296);
    EXPECT_EQ(squared_xy_distance_for_map({3, 4}, {0, 0}, false, false), 25);
    // Extremes stay defined: differences wrap in 32 bits unless wide.
    const XY lo{INT32_MIN, INT32_MIN}, hi{INT32_MAX, INT32_MAX};
    EXPECT_EQ(squared_xy_distance_for_map(lo, {0, 0}, true, false), 2147483647);
    EXPECT_EQ(squared_xy_distance_for_map(lo, hi, true, false), 2);  // −2^31 − (2^31 − 1) wraps to 1
    EXPECT_EQ(squared_xy_distance_for_map(lo, {0, 0}, false, false), 0);
    EXPECT_EQ(squared_xy_distance_for_map({0, 0}, {INT32_MIN, 0}, false, true), std::int64_t{1} << 62);

    std::mt19937_64 rng(5);
    for (int round = 0; round < 20000; ++round) {
        const XY a{static_cast<std::int32_t>(rng()), static_cast<std::int32_t>(rng())};
        const XY b{static_cast<std::int32_t>(rng() % 300000), static_cast<std::int32_t>(rng() % 300000)};
        const XY c{a.x >> (rng() % 32), a.y >> (rng() % 32)};
        __extension__ typedef __int128 I128;
        const I128 exact = (I128{c.x} - b.x) * (I128{c.x} - b.x) + (I128{c.y} - b.y) * (I128{c.y} - b.y);
        if (exact < (I128{1} << 63)) {
            ASSERT_EQ(squared_xy_distance_for_map(c, b, false, true), static_cast<std::int64_t>(exact));
        }
        const std::int32_t dx = static_cast<std::int32_t>(static_cast<std::uint32_t>(c.x - I128{b.x}));
        const std::int32_t dy = static_cast<std::int32_t>(static_cast<std::uint32_t>(c.y - I128{b.y}));
        const I128 sum32 = I128{dx} * dx + I128{dy} * dy;
        ASSERT_EQ(squared_xy_distance_for_map(c, b, true, false),
                  sum32 > 2147483647 ? 2147483647 : static_cast<std::int64_t>(sum32));
        ASSERT_EQ(squared_xy_distance_for_map(c, b, false, false),
                  static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(sum32))));
    }
}

}  // namespace
}  // namespace zarnik::util::classic::coord
