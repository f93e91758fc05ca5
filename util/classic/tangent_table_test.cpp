#include "util/classic/tangent_table.h"

#include <gmp.h>
#include <gtest/gtest.h>
#include <mpfr.h>

#include <bit>
#include <cstdint>
#include <random>

#include "util/fatal.h"
#include "util/classic/sine_table.h"

namespace zarnik::util::classic::tangent_table {
namespace {

TEST(FacingStep, ClassicPointsAtDistance100And256) {
    struct Case {
        std::int16_t facing;
        std::int32_t distance;
        WorldXY expected;
    };
    const Case cases[] = {
        {16384, 100, {100, 0}},  {0, 100, {0, -100}},   {-32768, 100, {0, 100}},
        {8192, 100, {70, -70}},  {-16384, 100, {-100, 0}}, {4096, 100, {38, -92}},
        {8192, 256, {181, -181}}, {8192, 0, {0, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(facing_step_world_xy({0, 0}, c.facing, c.distance), c.expected) << c.facing << " " << c.distance;
    // The origin is carried through; a negative distance steps backwards.
    EXPECT_EQ(facing_step_world_xy({1000, -500}, 16384, 100), (WorldXY{1100, -500}));
    EXPECT_EQ(facing_step_world_xy({0, 0}, 16384, -100), (WorldXY{-100, 0}));
}

// The table step of a facing, from GMP: trunc((16383 - f) * M / 2^78).
std::int32_t gmp_step(std::int16_t facing) {
    mpz_t m, p;
    mpz_init_set_str(m, "10001FF56BA1CF5DE585", 16);
    mpz_init(p);
    mpz_mul_si(p, m, 16383L - facing);
    mpz_tdiv_q_2exp(p, p, 78);
    const auto step = static_cast<std::int32_t>(mpz_get_si(p));
    mpz_clears(m, p, static_cast<mpz_ptr>(nullptr));
    return step;
}

// trunc(origin + sign * value * d) exactly, in MPFR with enough bits.
std::int64_t mpfr_step(std::int32_t origin, float value, std::int32_t d, bool subtract) {
    mpfr_t acc, term;
    mpfr_inits2(256, acc, term, static_cast<mpfr_ptr>(nullptr));
    mpfr_set_flt(term, value, MPFR_RNDN);
    mpfr_mul_si(term, term, d, MPFR_RNDN);
    mpfr_set_si(acc, origin, MPFR_RNDN);
    if (subtract)
        mpfr_sub(acc, acc, term, MPFR_RNDN);
    else
        mpfr_add(acc, acc, term, MPFR_RNDN);
    mpfr_trunc(acc, acc);
    const std::int64_t r = mpfr_get_sj(acc, MPFR_RNDZ);
    mpfr_clears(acc, term, static_cast<mpfr_ptr>(nullptr));
    return r;
}

TEST(FacingStep, EveryFacingMatchesExactArithmetic) {
    const TrigTable& table = TrigTable::embedded();
    std::mt19937 rng(108);
    for (std::int32_t f = -32768; f <= 32767; ++f) {
        const auto facing = static_cast<std::int16_t>(f);
        const std::int32_t step = gmp_step(facing);
        // Origins and distances up to the classic map range, some at the extremes.
        const std::int32_t x = static_cast<std::int32_t>(rng() % 2000001) - 1000000;
        const std::int32_t y = static_cast<std::int32_t>(rng() % 2000001) - 1000000;
        const std::int32_t d = f % 3 == 0 ? static_cast<std::int32_t>(rng() % 100000) : static_cast<std::int32_t>(rng() % 3000);
        const WorldXY got = facing_step_world_xy({x, y}, facing, d);
        ASSERT_EQ(got.x, mpfr_step(x, table.cos(step), d, false)) << f;
        ASSERT_EQ(got.y, mpfr_step(y, table.sin(step), d, true)) << f;
    }
}

TEST(FacingStep, ResultBeyondI32IsABrokenInvariant) {
    EXPECT_THROW(facing_step_world_xy({2147483600, 0}, 16384, 100), FatalError);
    EXPECT_THROW(facing_step_world_xy({0, -2147483600}, 0, 100), FatalError);
    EXPECT_EQ(facing_step_world_xy({2147483547, 0}, 16384, 100), (WorldXY{2147483647, 0}));
}

}  // namespace
}  // namespace zarnik::util::classic::tangent_table
