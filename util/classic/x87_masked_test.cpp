#include "util/classic/x87_masked.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <string_view>

#include "testsupport/x87_hardware.h"
#include "testsupport/test_env.h"

namespace zarnik::util::classic {
namespace {

using M = MaskedX87Chop53;
using V = MaskedX87Value;
using testsupport::to_x87_reg;
namespace hw = testsupport::x87hw;

using testsupport::iterations;

V d(double x) { return M::load_f64(std::bit_cast<std::uint64_t>(x)); }
const V kPosInf = V::infinity(false);
const V kNegInf = V::infinity(true);
const V kPosZero = X87Value{0, 0, false};
const V kNegZero = X87Value{0, 0, true};

V hw_value(testsupport::X87Reg r) {
    const auto v = testsupport::masked_from_x87_reg(r);
    EXPECT_TRUE(v.has_value()) << "hardware gave an image the model cannot hold: " << std::hex << r.significand
                               << " " << r.sign_exponent;
    return v.value_or(V{});
}

TEST(MaskedX87Chop53, NaNLoadsQuietAndKeepsPayload) {
    const V snan = M::load_f32(0x7F800001);
    ASSERT_TRUE(snan.is_nan());
    EXPECT_FALSE(snan.sign());
    EXPECT_EQ(snan.nan_significand(), 0x4000010000000000u);
    EXPECT_EQ(M::store_f32_masked_chop(snan), 0x7FC00001u);
    EXPECT_EQ(M::store_f64_masked_chop(snan), 0x7FF8000020000000u);

    const V n64 = M::load_f64(0xFFF0000000000001);
    ASSERT_TRUE(n64.is_nan());
    EXPECT_TRUE(n64.sign());
    EXPECT_EQ(n64.nan_significand(), 0x4000000000000800u);
    EXPECT_EQ(M::store_f64_masked_chop(n64), 0xFFF8000000000001u);
    EXPECT_EQ(M::store_f32_masked_chop(n64), 0xFFC00000u);  // low payload bits do not fit

    EXPECT_EQ(M::load_f32(0xFF800000), kNegInf);
    EXPECT_EQ(M::load_f64(0x7FF0000000000000), kPosInf);
    EXPECT_EQ(M::store_f32_masked_chop(kNegInf), 0xFF800000u);
    EXPECT_EQ(M::store_f64_masked_chop(kPosInf), 0x7FF0000000000000u);
    EXPECT_EQ(M::store_f32_masked_chop(V::default_nan()), 0xFFC00000u);
    EXPECT_EQ(M::store_f64_masked_chop(V::default_nan()), 0xFFF8000000000000u);
}

TEST(MaskedX87Chop53, SpecialValueArithmetic) {
    const V one = d(1.0);
    const V dflt = V::default_nan();
    struct Case {
        const char* what;
        V got;
        V want;
    };
    const Case cases[] = {
        {"+inf - +inf", M::sub(kPosInf, kPosInf), dflt},
        {"+inf + -inf", M::add(kPosInf, kNegInf), dflt},
        {"-inf + -inf", M::add(kNegInf, kNegInf), kNegInf},
        {"1 + -inf", M::add(one, kNegInf), kNegInf},
        {"+inf - 1", M::sub(kPosInf, one), kPosInf},
        {"1 - +inf", M::sub(one, kPosInf), kNegInf},
        {"1 / +0", M::div(one, kPosZero), kPosInf},
        {"-1 / +0", M::div(d(-1.0), kPosZero), kNegInf},
        {"1 / -0", M::div(one, kNegZero), kNegInf},
        {"0 / 0", M::div(kPosZero, kNegZero), dflt},
        {"0 / -inf", M::div(kPosZero, kNegInf), kNegZero},
        {"-3 / +inf", M::div(d(-3.0), kPosInf), kNegZero},
        {"inf / inf", M::div(kPosInf, kNegInf), dflt},
        {"-inf / 0", M::div(kNegInf, kPosZero), kNegInf},
        {"-inf / -2", M::div(kNegInf, d(-2.0)), kPosInf},
        {"inf * 0", M::mul(kPosInf, kNegZero), dflt},
        {"0 * inf", M::mul(kPosZero, kPosInf), dflt},
        {"-inf * 2", M::mul(kNegInf, d(2.0)), kNegInf},
        {"-inf * -inf", M::mul(kNegInf, kNegInf), kPosInf},
        {"finite", M::div(one, d(10.0)), M::load_f64(0x3FB9999999999999)},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

TEST(MaskedX87Chop53, NaNPropagation) {
    const V a = M::load_f64(0x7FF8000000000001);
    const V b = M::load_f64(0x7FF8000000000002);
    ASSERT_EQ(a.nan_significand(), 0x4000000000000800u);
    ASSERT_EQ(b.nan_significand(), 0x4000000000001000u);
    for (const auto op : {M::add, M::sub, M::mul, M::div}) {
        EXPECT_EQ(op(a, b), b);
        EXPECT_EQ(op(b, a), b);
        EXPECT_EQ(op(a, d(2.0)), a);
        EXPECT_EQ(op(kNegInf, a), a);
    }
    const V neg = V::nan(true, 0x4000000000000800u);
    EXPECT_EQ(M::add(neg, a), a);  // equal significands: the positive second operand
    EXPECT_EQ(M::add(a, neg), a);
    EXPECT_EQ(M::sub(d(1.0), neg), neg);  // a NaN second operand keeps its own sign
}

TEST(MaskedX87Chop53, StoresAndConversions) {
    const V big{X87Value{std::uint64_t(1) << 52, 200, false}};
    EXPECT_EQ(M::store_f32_masked_chop(big), 0x7F7FFFFFu);
    EXPECT_EQ(M::store_f64_masked_chop(big), std::bit_cast<std::uint64_t>(0x1p200));
    EXPECT_EQ(M::store_f64_masked_chop(V{X87Value{std::uint64_t(1) << 52, 1100, false}}), 0x7FEFFFFFFFFFFFFFu);
    EXPECT_EQ(M::store_f64_masked_chop(V{X87Value{std::uint64_t(1) << 52, 1100, true}}), 0xFFEFFFFFFFFFFFFFu);
    EXPECT_EQ(M::store_f64_masked_chop(kNegZero), 0x8000000000000000u);

    constexpr std::int32_t kIndefinite = std::numeric_limits<std::int32_t>::min();
    EXPECT_EQ(M::fistp_i32_masked(d(2147483648.0)), kIndefinite);
    EXPECT_EQ(M::fistp_i32_masked(d(-2147483648.0)), -2147483647 - 1);
    EXPECT_EQ(M::fistp_i32_masked(d(2147483647.9)), 2147483647);
    EXPECT_EQ(M::fistp_i32_masked(d(-0.9)), 0);
    EXPECT_EQ(M::fistp_i32_masked(V::default_nan()), kIndefinite);
    EXPECT_EQ(M::fistp_i32_masked(kPosInf), kIndefinite);
    EXPECT_EQ(M::fistp_i32_masked(d(0x1p70)), kIndefinite);

    EXPECT_EQ(M::ftol_i32_low_masked(d(4294967301.0)), 5);
    EXPECT_EQ(M::ftol_i32_low_masked(kPosInf), 0);
    EXPECT_EQ(M::ftol_i32_low_masked(V::default_nan()), 0);
    EXPECT_EQ(M::ftol_i32_low_masked(d(0x1p64)), 0);
}

TEST(MaskedX87Chop53, Comparisons) {
    const V nan = V::default_nan();
    const V lowest = d(std::numeric_limits<double>::lowest());
    EXPECT_EQ(M::compare(nan, nan), X87Ordering::Unordered);
    EXPECT_EQ(M::compare(d(1.0), nan), X87Ordering::Unordered);
    EXPECT_EQ(M::compare(kNegInf, lowest), X87Ordering::Less);
    EXPECT_EQ(M::compare(lowest, kNegInf), X87Ordering::Greater);
    EXPECT_EQ(M::compare(kPosInf, kPosInf), X87Ordering::Equal);
    EXPECT_EQ(M::compare(kNegInf, kPosInf), X87Ordering::Less);
    EXPECT_EQ(M::compare(d(1e300), kPosInf), X87Ordering::Less);
    EXPECT_EQ(M::compare(kPosZero, kNegZero), X87Ordering::Equal);
}

// ---------------------------------------------------------------------------
// The machine's x87 unit as the oracle, over every class of value.

class MaskedSource {
public:
    explicit MaskedSource(std::uint64_t seed) : rng_(seed) {}
    std::uint64_t below(std::uint64_t n) { return rng_() % n; }

    V value(std::int32_t exp_range) {
        const bool sign = below(2) == 1;
        switch (below(10)) {
        case 0: return V::infinity(sign);
        case 1: {
            // NaN payloads that often tie on their top bits.
            const std::uint64_t sig = below(2) ? rng_() : (std::uint64_t(1) << 62) | below(4) << 11;
            return V::nan(sign, sig);
        }
        case 2: return X87Value{0, 0, sign};
        default: {
            const std::uint64_t m = (std::uint64_t(1) << 52) | (rng_() & ((std::uint64_t(1) << 52) - 1));
            const std::int32_t e = std::int32_t(below(std::uint64_t(2 * exp_range + 1))) - exp_range;
            return X87Value{below(4) == 0 ? std::uint64_t(1) << 52 : m, e, sign};
        }
        }
    }

private:
    std::mt19937_64 rng_;
};

TEST(MaskedX87Chop53Hardware, ArithmeticAndComparison) {
    REQUIRE_X87_HARDWARE();
    MaskedSource src(0x5eed0101);
    const std::uint64_t n = iterations(1'000'000);
    for (std::uint64_t i = 0; i < n; ++i) {
        const V a = src.value(8000);
        V b = src.value(8000);
        if (src.below(16) == 0) b = a;
        const auto ra = to_x87_reg(a);
        const auto rb = to_x87_reg(b);
        const auto show = [&] { return ::testing::PrintToString(a) + " , " + ::testing::PrintToString(b); };
        ASSERT_EQ(M::add(a, b), hw_value(hw::fadd(ra, rb))) << "add " << show();
        ASSERT_EQ(M::sub(a, b), hw_value(hw::fsub(ra, rb))) << "sub " << show();
        ASSERT_EQ(M::mul(a, b), hw_value(hw::fmul(ra, rb))) << "mul " << show();
        ASSERT_EQ(M::div(a, b), hw_value(hw::fdiv(ra, rb))) << "div " << show();
        ASSERT_EQ(M::compare(a, b), hw::fcompare(ra, rb)) << "compare " << show();
    }
}

TEST(MaskedX87Chop53Hardware, LoadsStoresAndConversions) {
    REQUIRE_X87_HARDWARE();
    MaskedSource src(0x5eed0102);
    std::mt19937_64 bits(0x5eed0103);
    const std::uint64_t n = iterations(1'000'000);
    for (std::uint64_t i = 0; i < n; ++i) {
        // Loads of every class, non-finite patterns weighted up.
        std::uint32_t b32 = std::uint32_t(bits());
        std::uint64_t b64 = bits();
        if (i % 2 == 0) {
            b32 |= 0x7F800000u;
            b64 |= 0x7FF0000000000000ull;
            if (i % 8 == 0) {
                b32 &= 0xFF800000u;
                b64 &= 0xFFF0000000000000ull;
            }
        }
        ASSERT_EQ(M::load_f32(b32), hw_value(hw::fld_f32(b32))) << std::hex << b32;
        ASSERT_EQ(M::load_f64(b64), hw_value(hw::fld_f64(b64))) << std::hex << b64;

        // Stores and conversions: finite exponents spanning both formats' limits.
        V v = src.value(1100);
        if (v.is_finite() && src.below(2)) {
            const X87Value f = v.finite_value();
            v = X87Value{f.mantissa(), std::int32_t(src.below(200)) - 160, f.sign()};  // f32 limits and integer range
        }
        const auto r = to_x87_reg(v);
        ASSERT_EQ(M::store_f32_masked_chop(v), hw::fstp_f32(r)) << ::testing::PrintToString(v);
        ASSERT_EQ(M::store_f64_masked_chop(v), hw::fstp_f64(r)) << ::testing::PrintToString(v);
        ASSERT_EQ(M::fistp_i32_masked(v), hw::fistp_i32(r)) << ::testing::PrintToString(v);
        ASSERT_EQ(M::ftol_i32_low_masked(v), std::int32_t(std::uint32_t(std::uint64_t(hw::fistp_i64(r)))))
            << ::testing::PrintToString(v);
    }
}

}  // namespace
}  // namespace zarnik::util::classic
