#include "util/classic/angle.h"

#include <gtest/gtest.h>
#include <mpfr.h>
#include <openssl/evp.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "testsupport/x87_hardware.h"
#include "util/fatal.h"
#include "testsupport/test_env.h"

namespace zarnik::util::classic::angle {
namespace {

namespace hw = testsupport::x87hw;
using testsupport::X87Reg;

constexpr std::uint32_t kAtanStepBits = 0x3CC7FE84;
constexpr std::uint32_t kHalfPiF32Bits = 0x3FC90FDB;

std::uint32_t f32_bits(float f) { return std::bit_cast<std::uint32_t>(f); }
X87Value f64(double d) { return *X87Chop53::load_f64(std::bit_cast<std::uint64_t>(d)); }
std::uint64_t f64_bits_of(const X87Value& v) { return *X87Chop53::store_f64(v); }

using testsupport::sanitized;

TEST(AtanTable, TellingRowsAndStoredFormShape) {
    const auto& t = atan_bits();
    const std::pair<std::size_t, std::uint32_t> rows[] = {
        {0, 0x00000000},  {1, 0x3CC7F458},    {2, 0x3D47D5E3},    {3, 0x3D95BA72},  {40, 0x3F4605D2},
        {41, 0x3F492EE0}, {64, 0x3F803029},   {65, 0x3F811613},   {100, 0x3F974CCD}, {1000, 0x3FC3D25B},
        {2048, 0x3FC68085}, {4095, 0x3FC7C80B}, {4096, 0x3FC7C820},
    };
    for (auto [i, bits] : rows) EXPECT_EQ(t[i], bits) << i;

    std::uint32_t smallest = 0xFFFFFFFF;
    for (std::size_t i = 1; i < t.size(); ++i) {
        ASSERT_LT(t[i - 1], t[i]) << "strictly increasing at " << i;
        if (i >= 65) {
            const std::uint32_t inc = t[i] - t[i - 1];
            ASSERT_LT(inc, 65536u) << "increment fits 16 bits at " << i;
            smallest = std::min(smallest, inc);
        }
    }
    EXPECT_EQ(t[65] - t[64], 58858u);
    EXPECT_EQ(smallest, 20u);
    EXPECT_EQ(t[4096] - t[4095], 21u);
}

TEST(AtanTable, Sha256OfTheEntries) {
    std::vector<unsigned char> bytes;
    for (std::uint32_t w : atan_bits())
        for (int b = 0; b < 4; ++b) bytes.push_back(static_cast<unsigned char>(w >> (8 * b)));
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    ASSERT_EQ(EVP_Digest(bytes.data(), bytes.size(), md, &len, EVP_sha256(), nullptr), 1);
    std::string hex;
    for (unsigned int i = 0; i < len; ++i) {
        static const char* digits = "0123456789abcdef";
        hex += digits[md[i] >> 4];
        hex += digits[md[i] & 15];
    }
    EXPECT_EQ(hex, "dc485753ccce5ba28ac1e4f51d75a89dd6e1cdae8e69d439a7698f195b4b22f3");
}

// The table rebuilt from its definition: x steps by C in chopped single
// precision (the software x87 model), each angle the arctangent of x from MPFR
// truncated to an f32. Also checks the stated 0..14 ulp distance below the
// correctly rounded arctangent of the exact i * C.
TEST(AtanTable, RebuildsFromTheSteppedRatiosAndStaysWithin14UlpBelow) {
    const auto& t = atan_bits();
    mpfr_t x, chop, nearest, exact_ratio;
    mpfr_init2(x, 64);
    mpfr_init2(chop, 24);
    mpfr_init2(nearest, 24);
    mpfr_init2(exact_ratio, 64);
    const X87Value step = *X87Chop53::load_f32(kAtanStepBits);
    std::uint32_t x_bits = 0;
    for (std::size_t i = 1; i < t.size(); ++i) {
        x_bits = *X87Chop53::store_f32(X87Chop53::add(*X87Chop53::load_f32(x_bits), step));
        mpfr_set_flt(x, std::bit_cast<float>(x_bits), MPFR_RNDN);
        mpfr_atan(chop, x, MPFR_RNDZ);
        ASSERT_EQ(t[i], f32_bits(mpfr_get_flt(chop, MPFR_RNDZ))) << i;

        mpfr_set_ui(exact_ratio, static_cast<unsigned long>(i) * 3276705ul, MPFR_RNDN);
        mpfr_div_2ui(exact_ratio, exact_ratio, 27, MPFR_RNDN);  // exact i * C
        mpfr_atan(nearest, exact_ratio, MPFR_RNDN);
        const std::uint32_t rounded = f32_bits(mpfr_get_flt(nearest, MPFR_RNDN));
        ASSERT_LE(t[i], rounded) << i;
        ASSERT_LE(rounded - t[i], 14u) << i;
    }
    mpfr_clears(x, chop, nearest, exact_ratio, static_cast<mpfr_ptr>(nullptr));
}

// --- The classic chains on the x87 itself -----------------------------------

X87Reg negated(X87Reg r) {
    r.sign_exponent ^= 0x8000;
    return r;
}

// The classic atan2 for finite, non-zero y and x.
X87Reg hardware_atan2(std::uint32_t y_bits, std::uint32_t x_bits) {
    const X87Reg y = hw::fld_f32(y_bits);
    const X87Reg x = hw::fld_f32(x_bits);
    const X87Reg q = hw::fdiv(hw::fdiv(y, x), hw::fld_f32(kAtanStepBits));
    const auto low = static_cast<std::uint32_t>(static_cast<std::uint64_t>(hw::fistp_i64(q)));
    const std::uint32_t k = (low >> 31) != 0 ? 0u - low : low;
    X87Reg a = hw::fld_f32(k <= 4096 ? atan_bits()[k] : kHalfPiF32Bits);
    if ((x_bits >> 31) != 0) a = hw::fsub(hw::fld_f64(0x400921FB54442D18), a);
    if ((y_bits >> 31) != 0) a = negated(a);
    return a;
}

std::uint16_t hardware_facing(X87Reg angle) {
    const X87Reg t = hw::fadd(angle, hw::fld_f64(0xBFF921FB54442D18));
    const X87Reg p = hw::fmul(t, hw::fld_f64(0xC0C45F07AF68ECEF));
    return static_cast<std::uint16_t>(static_cast<std::uint64_t>(hw::fistp_i64(p)));
}

// A 64-bit difference converted to an f32 the classic way: loaded as an
// integer, stored as a single with chop rounding.
std::uint32_t hardware_f32(std::int64_t v) { return hw::fstp_f32(hw::fild_i64(v)); }

std::uint16_t hardware_facing_between(Position from, Position to) {
    const std::uint32_t y = hardware_f32(std::int64_t{from.y} - to.y);
    const std::uint32_t x = hardware_f32(std::int64_t{to.x} - from.x);
    if ((x & 0x7FFFFFFF) == 0) return (y & 0x7FFFFFFF) == 0 ? 0x3FFF : ((y >> 31) ? 0x7FFF : 0);
    if ((y & 0x7FFFFFFF) == 0) return (x >> 31) ? 0xC001 : 0x3FFF;
    return hardware_facing(hardware_atan2(y, x));
}

TEST(FacingChains, EveryFacingToRadiansAndBackMatchesTheHardware) {
    if (!testsupport::x87_hardware_available()) GTEST_SKIP() << "no x87 oracle here";
    const X87Reg to_radians = hw::fld_f64(0xBF19222D989F5E57);  // -pi/32767
    for (std::uint32_t f = 0; f < 65536; ++f) {
        const auto facing = static_cast<std::uint16_t>(f);
        const double radians = radians_from_facing16(facing);
        const std::int32_t s = static_cast<std::int16_t>(facing);
        const X87Reg r = hw::fmul(hw::fild_i32(s - 16383), to_radians);
        ASSERT_EQ(std::bit_cast<std::uint64_t>(radians), hw::fstp_f64(r)) << f;
        const std::uint16_t back = facing16_from_angle(f64(radians));
        ASSERT_EQ(back, hardware_facing(hw::fld_f64(std::bit_cast<std::uint64_t>(radians)))) << f;
        // The unrounded register product goes through the same conversion.
        ASSERT_EQ(facing16_from_angle(*testsupport::finite_from_x87_reg(r)), hardware_facing(r)) << f;
    }
}

TEST(FacingChains, EveryDeltaOfA256SquareMatchesTheHardware) {
    if (!testsupport::x87_hardware_available()) GTEST_SKIP() << "no x87 oracle here";
    for (std::int32_t dy = -128; dy < 128; ++dy)
        for (std::int32_t dx = -128; dx < 128; ++dx) {
            const Position from{1000, -2000};
            const Position to{1000 + dx, -2000 + dy};
            const std::uint16_t got = facing16_between(from, to);
            ASSERT_EQ(got, hardware_facing_between(from, to)) << dx << "," << dy;
            ASSERT_EQ(got, detail::facing16_from_f32_pair_exact(f32_bits(static_cast<float>(-dy)),
                                                                 f32_bits(static_cast<float>(dx))))
                << dx << "," << dy;
            ASSERT_EQ(facing8_from_delta(dx, dy), got >> 8) << dx << "," << dy;
            if (dx != 0 && dy != 0) {
                const X87Reg hw_angle = hardware_atan2(f32_bits(static_cast<float>(-dy)), f32_bits(static_cast<float>(dx)));
                ASSERT_EQ(testsupport::to_x87_reg(native_atan2_f32_x87(f32_bits(static_cast<float>(-dy)),
                                                                       f32_bits(static_cast<float>(dx)))),
                          hw_angle)
                    << dx << "," << dy;
            }
        }
}

TEST(FacingChains, WideAndTruncatedDeltasMatchTheHardware) {
    if (!testsupport::x87_hardware_available()) GTEST_SKIP() << "no x87 oracle here";
    std::mt19937_64 rng(105);
    const int rounds = sanitized() ? 20000 : 200000;
    for (int i = 0; i < rounds; ++i) {
        // Magnitudes from a few leptons to the whole i32 range, so that both the
        // exact and the truncating conversions and the wrapped index occur.
        auto coord = [&] {
            const int bits = static_cast<int>(rng() % 32);
            return static_cast<std::int32_t>(static_cast<std::uint32_t>(rng()) >> (31 - bits)) *
                   ((rng() & 1) ? 1 : -1);
        };
        const Position from{coord(), coord()};
        const Position to{coord(), coord()};
        ASSERT_EQ(facing16_between(from, to), hardware_facing_between(from, to))
            << from.x << "," << from.y << " -> " << to.x << "," << to.y;
    }
}

// The host fast path must give the exact chain's facing for every finite pair.
TEST(FacingChains, FastPathAgreesWithTheExactChain) {
    std::mt19937_64 rng(1105);
    const int rounds = sanitized() ? 50000 : 500000;
    auto check = [](float y, float x) {
        const std::uint32_t yb = f32_bits(y), xb = f32_bits(x);
        ASSERT_EQ(facing16_from_f32_pair(yb, xb), detail::facing16_from_f32_pair_exact(yb, xb)) << y << "," << x;
    };
    for (int i = 0; i < rounds; ++i) {
        // Random finite floats across a wide exponent range.
        auto any = [&] {
            // Ratios stay far inside the classic conversion's i64 range.
            const auto e = static_cast<std::uint32_t>(127 - 24 + rng() % 48);
            return std::bit_cast<float>((static_cast<std::uint32_t>(rng() & 1) << 31) | (e << 23) |
                                        static_cast<std::uint32_t>(rng() & 0x7FFFFF));
        };
        const float x = any();
        check(any(), x);
        // Ratios right at a table index, and the neighbours of such a y.
        const auto k = static_cast<float>(rng() % 4200);
        const float y = static_cast<float>(static_cast<double>(x) * 0.024413354694843292 * k);
        if (std::isfinite(y) && y != 0) {
            check(y, x);
            check(std::nextafter(y, 0.0f), x);
            check(std::nextafter(y, y * 2), x);
        }
    }
    // Pairs whose angle lands right at a facing boundary.
    for (std::uint32_t f = 0; f < 65536; f += 3) {
        const double a = std::bit_cast<double>(0x3FF921FB54442D18ull) - f * 9.587672516830327e-05;
        const float y = static_cast<float>(std::sin(a));
        const float x = static_cast<float>(std::cos(a));
        if (y != 0 && x != 0) check(y, x);
    }
}

// --- Edge cases ---------------------------------------------------------------

TEST(NativeAngle, Atan2ZeroOperandsAndQuadrants) {
    const std::uint32_t pos0 = 0, neg0 = 0x80000000;
    EXPECT_EQ(native_atan2_f32_x87(neg0, f32_bits(-1.0f)), f64(3.141592653589793));
    EXPECT_FALSE(native_atan2_f32_x87(neg0, f32_bits(-1.0f)).sign());
    EXPECT_EQ(native_atan2_f32_x87(pos0, f32_bits(2.0f)), X87Value{});
    EXPECT_EQ(native_atan2_f32_x87(neg0, f32_bits(2.0f)), X87Value{});
    EXPECT_EQ(native_atan2_f32_x87(f32_bits(5.0f), pos0), (X87Value{0x1921FB60000000, 0, false}));
    EXPECT_EQ(native_atan2_f32_x87(f32_bits(-5.0f), neg0), (X87Value{0x1921FB60000000, 0, true}));
    EXPECT_EQ(native_atan2_f32_x87(pos0, pos0), X87Value{});
    EXPECT_EQ(native_atan2_f32_x87(neg0, neg0), X87Value{});

    // A ratio of 4097 * C or more gives pi/2 as an f32; an index of exactly
    // 4096 reads the last entry.
    const X87Value half_pi_f32 = load_f32(kHalfPiF32Bits);
    EXPECT_EQ(native_atan2_f32_x87(f32_bits(102.0f), f32_bits(1.0f)), half_pi_f32);
    EXPECT_EQ(native_atan2_f32_x87(f32_bits(100.01f), f32_bits(1.0f)), load_f32(0x3FC7C820));
    // Quadrants: a, -a, pi - a, -(pi - a).
    const X87Value a = load_f32(atan_bits()[40]);
    const X87Value pi = f64(3.141592653589793);
    const X87Value minus_a = a.with_sign(true);
    const X87Value pi_minus_a = X87Chop53::sub(pi, a);
    const X87Value minus_pi_minus_a = pi_minus_a.with_sign(true);
    EXPECT_EQ(native_atan2_f32_x87(f32_bits(1.0f), f32_bits(1.0f)), a);
    EXPECT_EQ(native_atan2_f32_x87(f32_bits(-1.0f), f32_bits(1.0f)), minus_a);
    EXPECT_EQ(native_atan2_f32_x87(f32_bits(1.0f), f32_bits(-1.0f)), pi_minus_a);
    EXPECT_EQ(native_atan2_f32_x87(f32_bits(-1.0f), f32_bits(-1.0f)), minus_pi_minus_a);
}

TEST(NativeAngle, AtanOfARatio) {
    const X87Value entry40 = load_f32(atan_bits()[40]);
    const X87Value minus40 = entry40.with_sign(true);
    EXPECT_EQ(native_atan_from_table(X87Chop53::load_i32(-1)), minus40);
    EXPECT_EQ(native_atan_from_table(f64(1e18)), X87Value{});
    // A negative huge ratio still stores as a negative f32: the +0 angle takes its sign.
    EXPECT_EQ(native_atan_from_table(f64(-1e18)), (X87Value{0, 0, true}));
    EXPECT_EQ(native_atan_from_table(f64(1e300)), X87Value{});   // beyond f32: stays positive
    EXPECT_EQ(native_atan_from_table(f64(-1e-50)), X87Value{});  // rounds to -0: stays positive
    EXPECT_EQ(native_atan_from_table(X87Value{}), X87Value{});
    EXPECT_EQ(native_atan_from_table(f64(200.0)), load_f32(kHalfPiF32Bits));
    const X87Value minus_half_pi = load_f32(kHalfPiF32Bits).with_sign(true);
    EXPECT_EQ(native_atan_from_table(f64(-200.0)), minus_half_pi);

    // A scaled quotient that truncates to 2^32 + 5 keeps its low 32 bits: entry 5,
    // in both arctangents.
    const X87Value step = load_f32(kAtanStepBits);
    const X87Value ratio = X87Chop53::mul(f64(4294967301.5), step);
    ASSERT_EQ(*X87Chop53::ftol_i64(*X87Chop53::div(ratio, step)), 4294967301);
    EXPECT_EQ(native_atan_from_table(ratio), load_f32(atan_bits()[5]));
    const std::uint32_t y = *X87Chop53::store_f32(ratio);
    const std::uint32_t x = f32_bits(1.0f);
    const std::int64_t n = *X87Chop53::ftol_i64(*X87Chop53::div(*X87Chop53::div(load_f32(y), load_f32(x)), step));
    EXPECT_EQ(native_atan2_f32_x87(y, x),
              load_f32(atan_bits()[static_cast<std::size_t>(static_cast<std::uint32_t>(n))]));
    EXPECT_LE(static_cast<std::uint32_t>(n), 4096u);
}

TEST(NativeAngle, AtanOfARatioMatchesTheHardwareChain) {
    if (!testsupport::x87_hardware_available()) GTEST_SKIP() << "no x87 oracle here";
    std::mt19937_64 rng(2105);
    std::uniform_real_distribution<double> exponent(-30.0, 60.0);
    for (int i = 0; i < 50000; ++i) {
        const double r = std::exp2(exponent(rng)) * ((rng() & 1) ? 1 : -1);
        const X87Value ratio = f64(r);
        const X87Reg q = hw::fdiv(testsupport::to_x87_reg(ratio), hw::fld_f32(kAtanStepBits));
        const auto low = static_cast<std::uint32_t>(static_cast<std::uint64_t>(hw::fistp_i64(q)));
        const std::uint32_t k = (low >> 31) != 0 ? 0u - low : low;
        X87Reg a = hw::fld_f32(k <= 4096 ? atan_bits()[k] : kHalfPiF32Bits);
        if ((hw::fstp_f32(testsupport::to_x87_reg(ratio)) & 0x7FFFFFFF) != 0 && r < 0) a = negated(a);
        ASSERT_EQ(testsupport::to_x87_reg(native_atan_from_table(ratio)), a) << r;
    }
}

TEST(NativeAngle, FacingOfAnAngle) {
    EXPECT_EQ(facing16_from_angle(X87Value{}), 16383);
    EXPECT_EQ(facing16_from_angle(f64(3.141592653589793)), 49153);
    EXPECT_EQ(facing16_from_angle(f64(-3.141592653589793)), 49150);
    EXPECT_EQ(facing16_from_angle(f64(1.5707963267948966)), 0);
    // The f32 pi/2 (a little above the f64 one) reaches the full quarter turn;
    // the f64 -pi/2 stops just short of it.
    const X87Value minus_half_pi_f32 = load_f32(kHalfPiF32Bits).with_sign(true);
    EXPECT_EQ(facing16_from_angle(minus_half_pi_f32), 32767);
    EXPECT_EQ(facing16_from_angle(f64(-1.5707963267948966)), 32766);
    if (testsupport::x87_hardware_available()) {
        EXPECT_EQ(hardware_facing(hw::fld_f64(std::bit_cast<std::uint64_t>(-1.5707963267948966))), 32766);
    }
    EXPECT_THROW(facing16_from_angle(f64(1e15)), FatalError);
}

TEST(NativeAngle, FacingOfAnF32PairShortcutsAndFailures) {
    struct Case {
        std::uint32_t y, x;
        std::uint16_t facing;
    };
    const Case cases[] = {
        {0x00000000, f32_bits(-3.0f), 0xC001}, {0x80000000, f32_bits(5.0f), 0x3FFF},
        {f32_bits(1.0f), 0x80000000, 0},       {f32_bits(-1.0f), 0x00000000, 0x7FFF},
        {0x00000000, 0x00000000, 0x3FFF},      {0x80000000, 0x80000000, 0x3FFF},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(facing16_from_f32_pair(c.y, c.x), c.facing) << std::hex << c.y << " " << c.x;
        EXPECT_EQ(detail::facing16_from_f32_pair_exact(c.y, c.x), c.facing) << std::hex << c.y << " " << c.x;
    }
    const std::uint32_t inf = 0x7F800000, nan = 0x7FC00000;
    for (auto [y, x] : {std::pair{inf, f32_bits(1.0f)}, std::pair{f32_bits(1.0f), nan},
                        std::pair{nan, 0u}, std::pair{0u, inf}, std::pair{inf, inf}}) {
        try {
            facing16_from_f32_pair(y, x);
            ADD_FAILURE() << std::hex << y << " " << x;
        } catch (const FatalError& e) {
            EXPECT_EQ(e.invariant(), "active-retail angle constants are finite normal f32");
        }
    }
}

TEST(NativeAngle, FacingBetweenPositionsAndEightBitFacings) {
    const Position at{100, 100};
    EXPECT_EQ(facing16_between(at, {100, 40}), 0);
    EXPECT_EQ(facing16_between(at, {140, 100}), 16383);
    EXPECT_EQ(facing16_between(at, {100, 180}), 32767);
    EXPECT_EQ(facing16_between(at, {60, 100}), 49153);
    EXPECT_EQ(facing16_between(at, at), 16383);
    // Differences beyond i32 are formed exactly in 64 bits.
    EXPECT_EQ(facing16_between({-2147483647 - 1, 0}, {2147483647, 0}), 16383);
    EXPECT_EQ(facing16_between({0, 2147483647}, {0, -2147483647 - 1}), 0);

    EXPECT_EQ(facing8_from_delta(0, -1), 0);
    EXPECT_EQ(facing8_from_delta(1, 0), 63);
    EXPECT_EQ(facing8_from_delta(0, 1), 127);
    EXPECT_EQ(facing8_from_delta(-1, 0), 192);
    EXPECT_EQ(facing8_from_delta(0, 0), 63);
    // The classic 32-bit negation of the most negative dy wraps to itself.
    EXPECT_EQ(facing8_from_delta(0, -2147483647 - 1), 127);
    // A difference of 2^24 + 1 truncates to 2^24 on its way to an f32.
    EXPECT_EQ(facing8_from_delta(16777217, -16777216), facing8_from_delta(16777216, -16777216));
}

TEST(NativeAngle, RadiansOfAFacing) {
    const std::pair<std::uint16_t, std::uint64_t> cases[] = {
        {16383, 0x8000000000000000}, {16382, 0x3F19222D989F5E57}, {0, 0x3FF921C90FE8FBD9},
        {49152, 0x400921FB54442D18}, {32767, 0xBFF9222D989F5E57}, {32768, 0x4012D9891049EE21},
    };
    for (auto [facing, bits] : cases)
        EXPECT_EQ(std::bit_cast<std::uint64_t>(radians_from_facing16(facing)), bits) << facing;
}

TEST(NativeAngle, ConstantLoadsRefuseNonFiniteBits) {
    EXPECT_EQ(load_f32(0x3FC90FDB), (X87Value{0x1921FB60000000, 0, false}));
    EXPECT_EQ(load_f64(0xC0C45F07AF68ECEF), (X87Value{0x145F07AF68ECEF, 13, true}));
    EXPECT_EQ(load_f32(kAtanStepBits), (X87Value{0x18FFD080000000, -6, false}));
    EXPECT_EQ(f64_bits_of(load_f64(0x3F19222D989F5E57)), 0x3F19222D989F5E57u);
    EXPECT_THROW(load_f32(0xFF800000), FatalError);
    EXPECT_THROW(load_f64(0x7FF8000000000000), FatalError);
}

}  // namespace
}  // namespace zarnik::util::classic::angle
