#include "util/classic/random_seed.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>
#include <limits>
#include <random>
#include <string_view>

#include "testsupport/x87_hardware.h"
#include "testsupport/test_env.h"

namespace zarnik::util::classic::random_seed {
namespace {

std::uint64_t f64_bits(double d) { return std::bit_cast<std::uint64_t>(d); }

TEST(NativeRandom, SeededWordsOfKnownSeeds) {
    const auto zero = seeded_words(0);
    EXPECT_EQ(zero[0], 0xAD2EAA18u);
    EXPECT_EQ(zero[1], 0x667051BBu);
    EXPECT_EQ(zero[2], 0xBEB8385Du);
    EXPECT_EQ(zero[3], 0x1293A6D6u);
    const auto seeded = seeded_words(12345);
    EXPECT_EQ(seeded[0], 0xB5C0F4F8u);
    EXPECT_EQ(seeded[1], 0xAD33D610u);
    EXPECT_EQ(seeded[248], 0xE5346657u);
    EXPECT_EQ(seeded[249], 0x31ACAC4Du);
}

// The four-lane expansion against the scalar rounds, word by word.
TEST(NativeRandom, SeededWordsFollowTheScalarRounds) {
    std::mt19937 rng(250);
    for (int round = 0; round < 200; ++round) {
        const std::uint32_t seed = round < 3 ? std::uint32_t(round) * 0x7FFFFFFFu : static_cast<std::uint32_t>(rng());
        const auto words = seeded_words(seed);
        for (std::uint32_t i = 0; i < kSeededWords; ++i) {
            const std::uint32_t c1 = mix(i ^ 0xBAA96887u, 0x4B0F3B58u);
            const std::uint32_t c2 = mix(c1 ^ seed ^ 0x1E17D32Cu, 0xE874F0C3u);
            const std::uint32_t c3 = mix(c2 ^ i ^ 0x03BCDC3Cu, 0x6955C5A6u);
            const std::uint32_t c4 = mix(c3 ^ c1 ^ seed ^ 0x0F33D1B2u, 0x55A7CA46u);
            ASSERT_EQ(words[i], c4 ^ c2 ^ i) << "seed " << seed << " word " << i;
        }
    }
}

// The first round depends on the index alone; folded into the next rounds'
// constants it gives the published folded values.
TEST(NativeRandom, FirstRoundFoldsIntoTheConstants) {
    struct Case {
        std::uint32_t i, step2, step4;
    };
    for (const auto& c : {Case{248, 0x1A05BD72u, 0x0B21BFECu}, Case{249, 0xAB386098u, 0xBA1C6206u}}) {
        const std::uint32_t c1 = mix(c.i ^ 0xBAA96887u, 0x4B0F3B58u);
        EXPECT_EQ(c1 ^ 0x1E17D32Cu, c.step2) << c.i;
        EXPECT_EQ(c1 ^ 0x0F33D1B2u, c.step4) << c.i;
    }
}

// The sign fill matters: a negative t keeps ones in the top half.
TEST(NativeRandom, MixTakesTheHighHalfWithSignFill) {
    // v = 0x80000000: lo = 0, hi = −32768, hi² = 2^30, t = ~2^30 = 0xBFFFFFFF (negative).
    // u = 0xFFFF0000 | 0xFFFFBFFF = 0xFFFFBFFF; hi·lo = 0.
    EXPECT_EQ(mix(0x80000000u, 0), 0xFFFFBFFFu);
    // v = 0x00010000: lo = 0, hi = 1, t = ~1 = 0xFFFFFFFE; u = 0xFFFE0000 | 0xFFFFFFFF.
    EXPECT_EQ(mix(0x00010000u, 0x12345678u), 0xFFFFFFFFu ^ 0x12345678u);
    // v = 0xFFFF0002: lo = 2, hi = −1: t = 4 + ~1 = 2, u = 0x00020000, hi·lo = −2.
    EXPECT_EQ(mix(0xFFFF0002u, 0), 0x00020000u - 2u);
}

TEST(NativeRandom, MinutesTimerFrames) {
    struct Case {
        double minutes;
        std::int32_t r;
        std::int32_t frames;
        double bound;
    };
    const Case cases[] = {
        {1.0, 0, 450, 1800.0},
        {1.0, 2147483646, 1799, 1800.0},
        {1.0, 1073741823, 1124, 1800.0},
        {3.0, 100000000, 1538, 5400.0},
        {0.0, 12345, 0, 0.0},
    };
    for (const auto& c : cases) {
        const TimerFrames t = minutes_timer_frames(f64_bits(c.minutes), c.r);
        EXPECT_EQ(t.frames, c.frames) << c.minutes << " " << c.r;
        EXPECT_EQ(t.upper_bound_bits, f64_bits(c.bound)) << c.minutes;
    }
    EXPECT_EQ(minutes_timer_frames(f64_bits(1.0), 0).upper_bound_bits, 0x409C200000000000u);
    EXPECT_EQ(minutes_timer_frames(f64_bits(3.0), 0).upper_bound_bits, 0x40B5180000000000u);
}

// Rule values that are NaN or infinite go on as in the classic engine (the
// whole step is masked arithmetic): no stop, 0 frames.
TEST(NativeRandom, MinutesTimerFramesTakesNonFiniteMinutes) {
    const double inf = std::numeric_limits<double>::infinity();
    const TimerFrames nan = minutes_timer_frames(0x7FF8000000000001u, 5);
    EXPECT_EQ(nan.frames, 0);
    EXPECT_EQ(nan.upper_bound_bits, 0x7FF8000000000001u);  // the quieted NaN, payload kept
    const TimerFrames pos = minutes_timer_frames(f64_bits(inf), 5);
    EXPECT_EQ(pos.frames, 0);
    EXPECT_EQ(pos.upper_bound_bits, f64_bits(inf));
    EXPECT_EQ(minutes_timer_frames(f64_bits(-inf), 5).frames, 0);
    EXPECT_EQ(minutes_timer_frames(f64_bits(-0.0), 5).upper_bound_bits, f64_bits(-0.0));
    // Beyond the f64 range the bound is the largest finite f64.
    EXPECT_EQ(minutes_timer_frames(f64_bits(1e306), 5).upper_bound_bits, 0x7FEFFFFFFFFFFFFFu);
}

TEST(NativeRandom, MinutesTimerFramesMatchesTheX87Unit) {
    REQUIRE_X87_HARDWARE();
    namespace hw = testsupport::x87hw;
    const int n = testsupport::sanitized() ? 5000 : 100000;
    std::mt19937_64 rng(1110);
    std::uniform_real_distribution<double> minutes(0.0, 60.0);
    for (int round = 0; round < n; ++round) {
        std::uint64_t m;
        switch (round % 5) {
            case 0: m = rng(); break;  // any bits: NaNs, infinities, denormals, huge values
            case 1: m = f64_bits(static_cast<double>(rng() % 100) / 4); break;
            case 2: m = (rng() & 0x800FFFFFFFFFFFFFull) | ((1023 - 60 + rng() % 1100) << 52); break;
            default: m = f64_bits(minutes(rng)); break;
        }
        const std::int32_t r =
            round % 7 == 0 ? static_cast<std::int32_t>(rng()) : static_cast<std::int32_t>(rng() % 2147483647u);

        const auto p = hw::fmul(hw::fld_f64(m), hw::fild_i32(900));
        const std::uint64_t hi_bits = hw::fstp_f64(hw::fmul(p, hw::fld_f64(f64_bits(2.0))));
        const std::uint64_t lo_bits = hw::fstp_f64(hw::fmul(p, hw::fld_f64(f64_bits(0.5))));
        const auto hi = hw::fld_f64(hi_bits);
        const auto lo = hw::fld_f64(lo_bits);
        const auto q = hw::fmul(hw::fild_i32(r), hw::fld_f64(0x3E00000000400000u));
        const auto y = hw::fadd(hw::fmul(hw::fsub(hi, lo), q), lo);
        const auto frames = static_cast<std::int32_t>(static_cast<std::uint32_t>(hw::fistp_i64(y)));

        const TimerFrames t = minutes_timer_frames(m, r);
        ASSERT_EQ(t.frames, frames) << std::hex << m << " r " << std::dec << r;
        ASSERT_EQ(t.upper_bound_bits, hi_bits) << std::hex << m;
    }
}

}  // namespace
}  // namespace zarnik::util::classic::random_seed
