// The table square root, vector lengths and height adjustment, checked against
// exact integer roots and against the same chains run on the x87 unit.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <span>
#include <string_view>
#include <thread>
#include <vector>

#include "testsupport/x87_hardware.h"
#include "util/fatal.h"
#include "util/classic/x87.h"
#include "testsupport/test_env.h"

namespace zarnik::util::classic {
namespace {

namespace hw = testsupport::x87hw;
using x87::adjust_for_z_standard;
using x87::adjust_for_z_standard_evaluated;
using x87::adjust_for_z_with_multiplier;
using x87::distance_3d_leptons;
using x87::sqrt_approx_f32;
using x87::sqrt_approx_length;

using testsupport::iterations;

X87Value f32(std::uint32_t bits) { return *X87Chop53::load_f32(bits); }
X87Value f64(double d) { return *X87Chop53::load_f64(std::bit_cast<std::uint64_t>(d)); }

TEST(SqrtApproxTable, EveryEntryIsTheTruncatedRootFromHostDoubles) {
    // The host-double construction: the correctly rounded double root of a,
    // minus 1, times 2^23, truncated.
    const auto& t = x87::sqrt_approx_table();
    for (std::size_t i = 0; i < t.size(); ++i) {
        const double a = i < 8192 ? 1.0 + double(i) / 8192.0 : 2.0 * (1.0 + double(i - 8192) / 8192.0);
        ASSERT_EQ(t[i], std::uint32_t((std::sqrt(a) - 1.0) * 8388608.0)) << "row " << i;
    }
    EXPECT_EQ(t[0], 0u);
    EXPECT_EQ(t[1], 511u);
    EXPECT_EQ(t[4096], 1885296u);
    EXPECT_EQ(t[8191], 3474313u);
    EXPECT_EQ(t[8192], 3474675u);
    EXPECT_EQ(t[12288], 6140887u);
    EXPECT_EQ(t[16383], 8388095u);
}

TEST(SqrtApproxF32, KnownRoots) {
    struct Case {
        X87Value x;
        std::uint32_t want;
    };
    const Case cases[] = {
        {f64(2.0), 0x3FB504F3}, {f64(3.0), 0x3FDDB3D7},       {f64(4.0), 0x40000000},
        {f64(0.5), 0x3F3504F3}, {f64(-4.0), 0x40000000},      {X87Value{0, 0, false}, 0},
        {X87Value{0, 0, true}, 0}, {f32(0x000116C2), 0x1FB5C7B3},  // a denormal read with exponent −127
    };
    for (const auto& c : cases) EXPECT_EQ(sqrt_approx_f32(c.x).value(), c.want) << ::testing::PrintToString(c.x);
    EXPECT_EQ(sqrt_approx_f32(X87Value{std::uint64_t(1) << 52, 128, false}).error(),
              NativeX87Error::store_overflow(X87Format::F32));
    EXPECT_EQ(sqrt_approx_f32(X87Value{std::uint64_t(1) << 52, -150, false}).value(), 0u);  // stores as +0
}

// The table root of a normal f32 is its chop square root after the fraction is
// cut to 13 bits: the x87's fsqrt under chop, then an f32 store, gives exactly that.
TEST(SqrtApproxF32Hardware, EveryExponentAndTableRowMatchesTheTruncatedRoot) {
    REQUIRE_X87_HARDWARE();
    std::mt19937 rng(0x5eed0201);
    const std::uint32_t step = iterations(50) == 50 ? 1 : 37;
    for (std::uint32_t e = 1; e < 255; ++e) {
        for (std::uint32_t top = 0; top < 8192; top += step) {
            const std::uint32_t f = (rng() & 0x80000000u) | (e << 23) | (top << 10) | (rng() & 0x3FFu);
            const std::uint32_t cut = f & 0x7FFFFC00u;
            const std::uint32_t want = hw::fstp_f32(hw::fsqrt(hw::fld_f32(cut)));
            ASSERT_EQ(sqrt_approx_f32(f32(f)).value(), want) << std::hex << f;
        }
    }
}

TEST(SqrtApproxLength, KnownLengths) {
    EXPECT_EQ(sqrt_approx_length(3, 4), 5);
    EXPECT_EQ(sqrt_approx_length(1, 1), 1);
    EXPECT_EQ(sqrt_approx_length(256, 256), 362);
    EXPECT_EQ(sqrt_approx_length(1000, 1000, 1000), 1731);
    EXPECT_EQ(sqrt_approx_length(46341, 46341), 65536);
    EXPECT_EQ(sqrt_approx_length(0, 0), 0);
    EXPECT_EQ(sqrt_approx_length(std::array<std::int32_t, 3>{-3, 0, 4}), 5);
    EXPECT_EQ(sqrt_approx_length(std::array<std::int32_t, 2>{-3, -4}), 5);
    // Extreme components: the root passes 2^31 and keeps the low half.
    const std::int32_t lo = std::numeric_limits<std::int32_t>::min();
    EXPECT_NO_THROW(sqrt_approx_length(lo, lo, lo));
}

// The whole chain on the x87 unit: integer loads, squares, sums, the f32
// store, the root (fsqrt of the fraction cut to 13 bits) and the classic
// float-to-integer routine.
std::int32_t hardware_length(std::span<const std::int32_t> c) {
    testsupport::X87Reg sum = hw::fild_i32(0);
    for (std::size_t i = 0; i < c.size(); ++i) {
        const auto v = hw::fild_i32(c[i]);
        const auto sq = hw::fmul(v, v);
        sum = i == 0 ? sq : hw::fadd(sum, sq);
    }
    const std::uint32_t f = hw::fstp_f32(sum);
    if (f == 0) return 0;
    const std::uint32_t root = hw::fstp_f32(hw::fsqrt(hw::fld_f32(f & 0x7FFFFC00u)));
    return std::int32_t(std::uint32_t(std::uint64_t(hw::fistp_i64(hw::fld_f32(root)))));
}

TEST(SqrtApproxLengthHardware, RandomVectorsMatchTheChain) {
    REQUIRE_X87_HARDWARE();
    std::mt19937_64 rng(0x5eed0202);
    const std::uint64_t n = iterations(300'000);
    for (std::uint64_t i = 0; i < n; ++i) {
        const int shift = int(rng() % 32);
        std::array<std::int32_t, 3> c{};
        for (auto& x : c) x = std::int32_t(std::uint32_t(rng())) >> shift;
        ASSERT_EQ(sqrt_approx_length(c[0], c[1]), hardware_length(std::span(c).first(2)))
            << c[0] << " " << c[1];
        ASSERT_EQ(sqrt_approx_length(c[0], c[1], c[2]), hardware_length(c)) << c[0] << " " << c[1] << " " << c[2];
    }
}

TEST(Distance3dLeptons, ShortcutEqualsTheGeneralPath) {
    std::mt19937_64 rng(0x5eed0203);
    const std::uint64_t n = iterations(1'000'000);
    for (std::uint64_t i = 0; i < n; ++i) {
        std::array<std::int32_t, 3> p{}, q{};
        const int shift = int(rng() % 32);  // differences from tiny to past 2^25, wrapping at shift 0
        for (std::size_t k = 0; k < 3; ++k) {
            p[k] = std::int32_t(std::uint32_t(rng()));
            const std::int32_t diff = std::int32_t(std::uint32_t(rng())) >> shift;
            q[k] = std::int32_t(std::uint32_t(p[k]) - std::uint32_t(diff));
        }
        const std::array<std::int32_t, 3> d{std::int32_t(std::uint32_t(p[0]) - std::uint32_t(q[0])),
                                            std::int32_t(std::uint32_t(p[1]) - std::uint32_t(q[1])),
                                            std::int32_t(std::uint32_t(p[2]) - std::uint32_t(q[2]))};
        ASSERT_EQ(distance_3d_leptons(p, q), sqrt_approx_length(d)) << d[0] << " " << d[1] << " " << d[2];
    }
    // Every component on both sides of the 2^25 boundary.
    for (const std::int32_t big : {33554431, 33554432, -33554431, -33554432}) {
        for (const std::int32_t small : {0, 1, -7, 33554431}) {
            const std::array<std::int32_t, 3> p{big, small, -small};
            EXPECT_EQ(distance_3d_leptons(p, {0, 0, 0}), sqrt_approx_length(big, small, -small));
            EXPECT_EQ(distance_3d_leptons({0, 0, 0}, {small, small, big}), sqrt_approx_length(-small, -small, -big));
        }
    }
    EXPECT_EQ(distance_3d_leptons({5, 5, 5}, {5, 5, 5}), 0);
    EXPECT_EQ(distance_3d_leptons({0, 0, 0}, {3, 0, 4}), 5);
}

TEST(AdjustForZ, StandardValues) {
    const std::pair<std::int32_t, std::int32_t> cases[] = {
        {0, 0},      {1, 0},      {3, 0},       {4, 1},     {7, 1},      {10, 1},       {100, 14},
        {104, 15},   {208, 30},   {700, 100},   {727, 104}, {728, 105},  {1000, 145},   {2000, 288},
        {16383, 2352}, {-4, 0},   {-100, -13},  {-1000, -143},
    };
    for (const auto& [z, want] : cases) {
        EXPECT_EQ(adjust_for_z_standard(z), want) << z;
        EXPECT_EQ(adjust_for_z_standard_evaluated(z), want) << z;
        EXPECT_EQ(adjust_for_z_with_multiplier(z, x87::kStandardZMultiplierBits).value(), want) << z;
    }
    for (const std::int32_t z : {16384, 16385, 1 << 20, std::numeric_limits<std::int32_t>::max(),
                                 std::numeric_limits<std::int32_t>::min()})
        EXPECT_EQ(adjust_for_z_standard(z), adjust_for_z_standard_evaluated(z)) << z;
}

// The tables are built by their first user; users arriving meanwhile wait and
// then read the finished tables. (ctest runs every test in a process of its
// own, so this one meets the tables unbuilt.)
TEST(NativeX87Tables, ConcurrentFirstUsersSeeFinishedTables) {
    std::vector<std::array<std::int32_t, 3>> results(8);
    {
        std::vector<std::jthread> users;
        for (std::size_t t = 0; t < results.size(); ++t) {
            users.emplace_back([&results, t] {
                results[t] = {distance_3d_leptons({0, 0, 0}, {1000, 1000, 1000}), adjust_for_z_standard(16383),
                              std::int32_t(x87::sqrt_approx_table()[16383])};
            });
        }
    }
    for (const auto& r : results) EXPECT_EQ(r, (std::array<std::int32_t, 3>{1731, 2352, 8388095}));
}

TEST(AdjustForZ, Failures) {
    EXPECT_EQ(adjust_for_z_with_multiplier(5, 0x7FF0000000000000).error(),
              NativeX87Error::non_finite_input(X87Format::F64));
    EXPECT_EQ(adjust_for_z_with_multiplier(5, 0x7FF8000000000000).error(),
              NativeX87Error::non_finite_input(X87Format::F64));
    EXPECT_EQ(adjust_for_z_with_multiplier(1000, std::bit_cast<std::uint64_t>(1e300)).error(),
              NativeX87Error::integer_conversion());
    // In range of i64 but not of i32: the low half.
    EXPECT_EQ(adjust_for_z_with_multiplier(1, std::bit_cast<std::uint64_t>(4294967301.25)).value(), 5);
}

// z × m, + 1.0 from 728 up, + 0.5, fistp to 64 bits: the chain on the x87 unit.
std::int64_t hardware_adjust(std::int32_t z, std::uint64_t m) {
    auto v = hw::fmul(hw::fild_i32(z), hw::fld_f64(m));
    if (z >= 728) v = hw::fadd(v, hw::fild_i32(1));
    v = hw::fadd(v, hw::fld_f64(std::bit_cast<std::uint64_t>(0.5)));
    return hw::fistp_i64(v);
}

void expect_adjust_matches_hardware(std::int32_t z, std::uint64_t m) {
    const auto got = adjust_for_z_with_multiplier(z, m);
    const std::int64_t want = hardware_adjust(z, m);
    if (want == std::numeric_limits<std::int64_t>::min()) {  // the integer indefinite (or exactly −2^63)
        if (got) {
            EXPECT_EQ(*got, 0) << z << " " << std::hex << m;
        }
        return;
    }
    ASSERT_TRUE(got.has_value()) << z << " " << std::hex << m;
    ASSERT_EQ(*got, std::int32_t(std::uint32_t(std::uint64_t(want)))) << z << " " << std::hex << m;
}

TEST(AdjustForZHardware, StandardMultiplierOverAWideRange) {
    REQUIRE_X87_HARDWARE();
    const std::int32_t reach = std::int32_t(iterations(1 << 19));
    for (std::int32_t z = -reach; z <= reach; ++z) {
        const std::int64_t want = hardware_adjust(z, x87::kStandardZMultiplierBits);
        ASSERT_EQ(adjust_for_z_standard(z), std::int32_t(want)) << z;
    }
    std::mt19937 rng(0x5eed0204);
    for (std::uint64_t i = 0; i < iterations(200'000); ++i) {
        const auto z = std::int32_t(rng());
        ASSERT_EQ(adjust_for_z_standard(z), std::int32_t(hardware_adjust(z, x87::kStandardZMultiplierBits)))
            << z;
    }
}

TEST(AdjustForZHardware, RandomMultipliers) {
    REQUIRE_X87_HARDWARE();
    std::mt19937_64 rng(0x5eed0205);
    for (std::uint64_t i = 0; i < iterations(300'000); ++i) {
        const auto z = std::int32_t(std::uint32_t(rng())) >> (rng() % 32);
        // Finite multipliers from tiny to far past the i64 range.
        const std::uint64_t m = (rng() & 0x800FFFFFFFFFFFFFull) | (std::uint64_t(900 + rng() % 200) << 52);
        expect_adjust_matches_hardware(z, m);
    }
}

}  // namespace
}  // namespace zarnik::util::classic
