#include "util/classic/color.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>

#include "testsupport/x87_hardware.h"

namespace zarnik::util::classic::color {
namespace {

namespace hw = testsupport::x87hw;

std::uint32_t f32(float f) { return std::bit_cast<std::uint32_t>(f); }

TEST(NativeColor, ScaleClassicCases) {
    struct Case {
        Rgb8 colour;
        std::uint32_t factor;
        Rgb8 expected;
    };
    const Case cases[] = {
        {{200, 100, 0}, f32(1.5f), {255, 150, 0}},
        {{200, 100, 0}, f32(0.5f), {100, 50, 0}},
        {{100, 100, 100}, 0x3F333333, {69, 69, 69}},  // the f32 0.7 is slightly below 0.7
        {{100, 100, 100}, 0x00000000, {0, 0, 0}},
        {{100, 100, 100}, 0x80000000, {0, 0, 0}},
        {{100, 100, 100}, f32(-1.0f), {0, 0, 0}},
        {{255, 1, 0}, f32(1.0f), {255, 1, 0}},
        {{255, 255, 255}, 0x00000001, {0, 0, 0}},  // the smallest denormal
        {{255, 128, 2}, 0x7F7FFFFF, {255, 255, 255}},
    };
    for (const auto& c : cases) {
        auto got = scale_rgb8(c.colour, c.factor);
        ASSERT_TRUE(got.has_value()) << std::hex << c.factor;
        EXPECT_EQ(*got, c.expected) << std::hex << c.factor;
    }
    for (std::uint32_t bad : {0x7F800000u, 0xFF800000u, 0x7FC00000u, 0x7F800001u}) {
        auto got = scale_rgb8({1, 2, 3}, bad);
        ASSERT_FALSE(got.has_value()) << std::hex << bad;
        EXPECT_EQ(got.error(), NativeX87Error::non_finite_input(X87Format::F32));
        EXPECT_EQ(got.error().display(), "f32 NaN or infinity is outside the verified x87 domain");
    }
}

TEST(NativeColor, InterpolateClassicCases) {
    struct Case {
        Rgb8 from, to;
        std::uint32_t t;
        Rgb8 expected;
    };
    const Case cases[] = {
        {{0, 0, 0}, {255, 255, 255}, f32(0.5f), {127, 127, 127}},
        {{0, 0, 0}, {255, 255, 255}, f32(0.7f), {178, 178, 178}},
        {{100, 100, 100}, {200, 200, 200}, f32(0.1f), {110, 110, 110}},
        {{100, 50, 200}, {50, 100, 50}, f32(2.0f), {0, 150, 0}},  // blue, -100, clamps to 0
        {{100, 50, 200}, {50, 100, 50}, f32(-1.0f), {150, 0, 255}},
        {{12, 34, 56}, {78, 90, 123}, f32(0.0f), {12, 34, 56}},
        {{12, 34, 56}, {78, 90, 123}, 0x80000000, {12, 34, 56}},
        {{12, 34, 56}, {78, 90, 123}, f32(1.0f), {78, 90, 123}},
    };
    for (const auto& c : cases) {
        auto got = interpolate_rgb8(c.from, c.to, c.t);
        ASSERT_TRUE(got.has_value()) << std::hex << c.t;
        EXPECT_EQ(*got, c.expected) << std::hex << c.t;
    }
    auto nan = interpolate_rgb8({1, 2, 3}, {4, 5, 6}, 0xFFC00000);
    ASSERT_FALSE(nan.has_value());
    EXPECT_EQ(nan.error(), NativeX87Error::non_finite_input(X87Format::F32));
}

// The byte conversion on the x87: below zero 0, above 255 255, else fistp qword.
std::uint8_t hardware_byte(testsupport::X87Reg x) {
    const auto zero = hw::fild_i32(0);
    if (hw::fcompare(x, zero) == X87Ordering::Less) return 0;
    if (hw::fcompare(x, hw::fild_i32(255)) == X87Ordering::Greater) return 255;
    return static_cast<std::uint8_t>(hw::fistp_i64(x));
}

TEST(NativeColor, MatchesTheHardwareChain) {
    if (!testsupport::x87_hardware_available()) GTEST_SKIP() << "no x87 oracle here";
    std::mt19937 rng(112);
    std::uniform_real_distribution<float> spread(-1.5f, 2.5f);
    for (int i = 0; i < 20000; ++i) {
        const Rgb8 a{static_cast<std::uint8_t>(rng()), static_cast<std::uint8_t>(rng()), static_cast<std::uint8_t>(rng())};
        const Rgb8 b{static_cast<std::uint8_t>(rng()), static_cast<std::uint8_t>(rng()), static_cast<std::uint8_t>(rng())};
        const std::uint32_t t = i % 4 == 0 ? static_cast<std::uint32_t>(rng() % 256) * 0x00800000u / 256u + 0x3B800000u
                                           : f32(spread(rng));
        const auto w = hw::fld_f32(t);
        const auto u = hw::fsub(hw::fild_i32(1), w);
        const auto scaled = *scale_rgb8(a, t);
        const auto blended = *interpolate_rgb8(a, b, t);
        const std::uint8_t ac[] = {a.r, a.g, a.b}, bc[] = {b.r, b.g, b.b};
        const std::uint8_t sc[] = {scaled.r, scaled.g, scaled.b}, ic[] = {blended.r, blended.g, blended.b};
        const bool positive = (t >> 31) == 0 && (t & 0x7FFFFFFF) != 0;
        for (int ch = 0; ch < 3; ++ch) {
            const std::uint8_t want_scaled =
                positive && ac[ch] != 0 ? hardware_byte(hw::fmul(hw::fild_i32(ac[ch]), w)) : 0;
            ASSERT_EQ(sc[ch], want_scaled) << std::hex << t;
            const auto sum = hw::fadd(hw::fmul(hw::fild_i32(ac[ch]), u), hw::fmul(hw::fild_i32(bc[ch]), w));
            ASSERT_EQ(ic[ch], hardware_byte(sum)) << std::hex << t;
        }
    }
}

}  // namespace
}  // namespace zarnik::util::classic::color
