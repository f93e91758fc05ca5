#include "util/classic/x87.h"

#include <gtest/gtest.h>

#include "util/save/save_codec.h"
#include "util/save/saved_json.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string_view>
#include <vector>

#include <xmmintrin.h>

#include "testsupport/x87_hardware.h"
#include "testsupport/test_env.h"
#include "util/fatal.h"

namespace zarnik::util::classic {
namespace {

using testsupport::to_x87_reg;
namespace hw = testsupport::x87hw;

using testsupport::iterations;

X87Value f64(double d) { return *X87Chop53::load_f64(std::bit_cast<std::uint64_t>(d)); }
X87Value pow2(std::int32_t e, bool sign = false) { return X87Value{std::uint64_t(1) << 52, e, sign}; }
std::uint64_t bits64(double d) { return std::bit_cast<std::uint64_t>(d); }

X87Value hw_value(testsupport::X87Reg r) {
    const auto v = testsupport::finite_from_x87_reg(r);
    EXPECT_TRUE(v.has_value()) << "hardware gave a value the model cannot hold: " << std::hex << r.significand
                               << " " << r.sign_exponent;
    return v.value_or(X87Value{});
}

// ---------------------------------------------------------------------------
// Values where the chop arithmetic differs from ordinary rounding, and the
// boundaries of each operation.

TEST(X87Chop53, ChopRoundingDiffersFromNearest) {
    const X87Value one = X87Chop53::load_i32(1);
    EXPECT_EQ(X87Chop53::store_f64(*X87Chop53::div(one, X87Chop53::load_i32(10))).value(), 0x3FB9999999999999u);
    EXPECT_EQ(X87Chop53::store_f32(*X87Chop53::div(one, X87Chop53::load_i32(3))).value(), 0x3EAAAAAAu);
    const X87Value tenth32 = *X87Chop53::load_f32(0x3DCCCCCD);
    EXPECT_EQ(X87Chop53::store_f32(X87Chop53::mul(X87Chop53::load_i32(3), tenth32)).value(), 0x3E999999u);

    EXPECT_EQ(X87Chop53::add(one, pow2(-60)), one);
    EXPECT_EQ(X87Chop53::store_f64(X87Chop53::sub(one, pow2(-60))).value(), 0x3FEFFFFFFFFFFFFFu);
}

TEST(X87Chop53, SignedZeros) {
    const X87Value pz{0, 0, false};
    const X87Value nz{0, 0, true};
    const X87Value x = f64(-3.25);
    EXPECT_EQ(X87Chop53::add(nz, nz), nz);
    EXPECT_EQ(X87Chop53::add(nz, pz), pz);
    EXPECT_EQ(X87Chop53::add(pz, nz), pz);
    EXPECT_EQ(X87Chop53::add(x, f64(3.25)), pz);
    EXPECT_EQ(X87Chop53::sub(x, x), pz);
    EXPECT_EQ(X87Chop53::sub(pz, pz), pz);
    EXPECT_EQ(X87Chop53::sub(nz, pz), nz);
    EXPECT_EQ(X87Chop53::sub(x, pz), x);
    EXPECT_EQ(X87Chop53::compare(pz, nz), X87Ordering::Equal);
    EXPECT_EQ(X87Chop53::compare(nz, x), X87Ordering::Greater);
    EXPECT_EQ(X87Chop53::compare(x, pz), X87Ordering::Less);
    EXPECT_EQ(X87Chop53::mul(x, pz), nz);

    EXPECT_EQ(X87Chop53::div(pz, X87Chop53::load_i32(5)).value(), pz);
    EXPECT_EQ(X87Chop53::div(pz, X87Chop53::load_i32(-5)).value(), nz);
    EXPECT_EQ(X87Chop53::div(X87Chop53::load_i32(5), pz).error(), NativeX87Error::division_by_zero());
    EXPECT_EQ(X87Chop53::div(pz, nz).error(), NativeX87Error::division_by_zero());
}

TEST(X87Chop53, LoadsAndStoresAtTheFormatLimits) {
    const X87Value tiny = *X87Chop53::load_f32(0x00000001);
    EXPECT_EQ(tiny, pow2(-149));
    EXPECT_EQ(X87Chop53::store_f32(tiny).value(), 0x00000001u);
    EXPECT_EQ(X87Chop53::store_f32(pow2(-150)).value(), 0u);
    EXPECT_EQ(X87Chop53::store_f32(pow2(-150, true)).value(), 0x80000000u);
    EXPECT_EQ(*X87Chop53::load_f64(1), pow2(-1074));
    EXPECT_EQ(X87Chop53::store_f64(pow2(-1075, true)).value(), 0x8000000000000000u);
    EXPECT_EQ(X87Chop53::load_i32(std::numeric_limits<std::int32_t>::min()), pow2(31, true));

    const X87Value huge = X87Chop53::mul(pow2(100), f64(1.5 * 0x1p100));
    EXPECT_EQ(huge.exponent(), 200);
    EXPECT_EQ(X87Chop53::store_f32(huge).error(), NativeX87Error::store_overflow(X87Format::F32));
    EXPECT_EQ(X87Chop53::store_f32_masked_chop(huge), 0x7F7FFFFFu);
    EXPECT_EQ(X87Chop53::store_f32_masked_chop(X87Chop53::sub(X87Value{}, huge)), 0xFF7FFFFFu);
    EXPECT_EQ(X87Chop53::store_f64(huge).value(), bits64(1.5 * 0x1p200));
    EXPECT_EQ(X87Chop53::store_f64(pow2(1024)).error(), NativeX87Error::store_overflow(X87Format::F64));
    EXPECT_EQ(X87Chop53::store_f64(X87Chop53::mul(pow2(1023), f64(2.0))).error().format(), "f64");

    EXPECT_EQ(X87Chop53::load_f32(0x7F800000).error(), NativeX87Error::non_finite_input(X87Format::F32));
    EXPECT_EQ(X87Chop53::load_f32(0xFFC00001).error(), NativeX87Error::non_finite_input(X87Format::F32));
    EXPECT_EQ(X87Chop53::load_f64(0x7FF8000000000000).error(), NativeX87Error::non_finite_input(X87Format::F64));
    EXPECT_EQ(X87Chop53::load_f64(0xFFF0000000000000).error(), NativeX87Error::non_finite_input(X87Format::F64));

    EXPECT_EQ(X87Chop53::store_positive_u32_as_f32_bits(16777217), 0x4B800000u);
    EXPECT_EQ(X87Chop53::store_positive_u32_as_f32_bits(0xFFFFFFFF), 0x4F7FFFFFu);
    EXPECT_EQ(X87Chop53::store_positive_u32_as_f32_bits(0), 0u);
    EXPECT_EQ(X87Chop53::store_positive_u32_as_f32_bits(1), 0x3F800000u);
}

TEST(X87Chop53, IntegerConversions) {
    EXPECT_EQ(X87Chop53::ftol_i64(f64(-1.9)).value(), -1);
    EXPECT_EQ(X87Chop53::ftol_i64(f64(-0.9)).value(), 0);
    EXPECT_EQ(X87Chop53::ftol_i64(pow2(63, true)).value(), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(X87Chop53::ftol_i64(pow2(63)).error(), NativeX87Error::integer_conversion());
    EXPECT_EQ(X87Chop53::ftol_i64(f64(-0x1.0000000000001p63)).error(), NativeX87Error::integer_conversion());
    EXPECT_EQ(X87Chop53::ftol_i64(pow2(5000)).error(), NativeX87Error::integer_conversion());
    EXPECT_EQ(X87Chop53::ftol_i64(f64(0x1.fffffffffffffp62)).value(), 0x7FFFFFFFFFFFFC00);

    EXPECT_EQ(X87Chop53::ftol_i32_low_masked(f64(4294967301.0)), 5);
    EXPECT_EQ(X87Chop53::ftol_i32_low_masked(pow2(63)), 0);
    EXPECT_EQ(X87Chop53::ftol_i32_low_masked(f64(-2147483649.0)), 2147483647);
    EXPECT_EQ(X87Chop53::ftol_f64_low_masked(0x7FF8000000000000), 0);
    EXPECT_EQ(X87Chop53::ftol_f64_low_masked(0xFFF0000000000000), 0);
    EXPECT_EQ(X87Chop53::ftol_f64_low_masked(bits64(-4294967301.7)), -5);
    EXPECT_EQ(X87Chop53::ftol_f64_low_masked(1), 0);
}

TEST(NativeX87Error, DisplayAndDebugForms) {
    struct Case {
        NativeX87Error error;
        std::string_view display;
        std::string_view debug;
    };
    const Case cases[] = {
        {NativeX87Error::non_finite_input(X87Format::F32), "f32 NaN or infinity is outside the verified x87 domain",
         R"(NonFiniteInput { format: "f32" })"},
        {NativeX87Error::non_finite_input(X87Format::F64), "f64 NaN or infinity is outside the verified x87 domain",
         R"(NonFiniteInput { format: "f64" })"},
        {NativeX87Error::store_overflow(X87Format::F32), "f32 overflow is outside the verified x87 domain",
         R"(StoreOverflow { format: "f32" })"},
        {NativeX87Error::division_by_zero(), "x87 division by zero is outside the verified finite domain",
         "DivisionByZero"},
        {NativeX87Error::integer_conversion(),
         "x87 integer conversion is outside the verified signed 64-bit domain", "IntegerConversion"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.error.display(), c.display);
        EXPECT_EQ(c.error.debug(), c.debug);
    }
    EXPECT_NE(NativeX87Error::store_overflow(X87Format::F32), NativeX87Error::store_overflow(X87Format::F64));
    EXPECT_NE(NativeX87Error::store_overflow(X87Format::F32), NativeX87Error::non_finite_input(X87Format::F32));
}

TEST(NativeFloatBits, CarryTheExactPattern) {
    EXPECT_EQ(NativeF32Bits::from_f32(-0.0f).bits, 0x80000000u);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(NativeF32Bits{0x7FC00001}.to_f32()), 0x7FC00001u);
    EXPECT_EQ(NativeF64Bits::from_f64(0.1).bits, 0x3FB999999999999Au);
    // Equality is of the bit pattern, not of the value: a NaN with its payload
    // equals itself, and the two zeros differ.
    const double nan = std::bit_cast<double>(std::uint64_t{0x7FF8000000000001});
    EXPECT_EQ(NativeF64Bits::from_f64(nan), NativeF64Bits{0x7FF8000000000001});
    EXPECT_NE(NativeF64Bits::from_f64(nan), NativeF64Bits{0x7FF8000000000002});
    EXPECT_NE(NativeF64Bits::from_f64(0.0), NativeF64Bits::from_f64(-0.0));
}

// The arithmetic is usable in constant expressions (tables built at compile time).
static_assert(X87Chop53::store_f64(*X87Chop53::div(X87Chop53::load_i32(1), X87Chop53::load_i32(10))).value() ==
              0x3FB9999999999999u);

// ---------------------------------------------------------------------------
// The machine's x87 unit as the oracle.

class OperandSource {
public:
    explicit OperandSource(std::uint64_t seed) : rng_(seed) {}

    std::uint64_t next() { return rng_(); }
    std::uint64_t below(std::uint64_t n) { return rng_() % n; }
    std::int32_t between(std::int32_t lo, std::int32_t hi) {
        return lo + std::int32_t(below(std::uint64_t(std::int64_t(hi) - lo + 1)));
    }

    // A normalised mantissa: uniform bits, sparse bits, dense ones, or runs.
    std::uint64_t mantissa() {
        constexpr std::uint64_t kLead = std::uint64_t(1) << 52;
        constexpr std::uint64_t kMask = kLead - 1;
        switch (below(5)) {
        case 0: {
            std::uint64_t m = kLead;
            for (int i = int(below(4)); i > 0; --i) m |= std::uint64_t(1) << below(52);
            return m;
        }
        case 1: {
            std::uint64_t m = kLead | kMask;
            for (int i = int(below(4)); i > 0; --i) m &= ~(std::uint64_t(1) << below(52));
            return m;
        }
        case 2: {  // a run of ones or zeros at the bottom
            const std::uint64_t run = (std::uint64_t(1) << below(53)) - 1;
            return below(2) ? kLead | run : (kLead | kMask) & ~run;
        }
        default:
            return kLead | (rng_() & kMask);
        }
    }

    X87Value value(std::int32_t emin, std::int32_t emax) {
        if (below(64) == 0) return X87Value{0, 0, below(2) == 1};
        return X87Value{mantissa(), between(emin, emax), below(2) == 1};
    }

    // A partner for `a` in a sum: an exponent gap up to 70, or a near-cancelling value.
    X87Value partner(const X87Value& a) {
        if (a.mantissa() == 0 || below(64) == 0) return value(-16000, 16000);
        const bool sign = below(2) == 1;
        switch (below(3)) {
        case 0: {  // close to ±a: same exponent, mantissa nudged
            std::int64_t m = std::int64_t(a.mantissa()) + between(-40, 40);
            m = std::clamp<std::int64_t>(m, std::int64_t(1) << 52, (std::int64_t(1) << 53) - 1);
            return X87Value{std::uint64_t(m), a.exponent(), sign};
        }
        case 1: {  // exponent one below, near the top of its binade
            const std::uint64_t m = (std::uint64_t(1) << 53) - 1 - below(64);
            return X87Value{m, a.exponent() - 1, sign};
        }
        default: {
            const std::int32_t gap = between(-70, 70);
            return X87Value{mantissa(), std::clamp(a.exponent() + gap, -16000, 16000), sign};
        }
        }
    }

    // A random f32 or f64 pattern, weighted toward denormals, limits and small exponents.
    std::uint32_t f32_bits() {
        const std::uint32_t r = std::uint32_t(rng_());
        switch (below(4)) {
        case 0: return r & 0x807FFFFFu;                                      // zero or denormal
        case 1: return (r & 0x807FFFFFu) | (std::uint32_t(between(100, 160)) << 23);
        default: return r;
        }
    }
    std::uint64_t f64_bits() {
        const std::uint64_t r = rng_();
        switch (below(4)) {
        case 0: return r & 0x800FFFFFFFFFFFFFull;
        case 1: return (r & 0x800FFFFFFFFFFFFFull) | (std::uint64_t(between(1000, 1100)) << 52);
        default: return r;
        }
    }

private:
    std::mt19937_64 rng_;
};

TEST(X87Chop53Hardware, OracleRunsUnderTheClassicControlWordAndRestoresTheHost) {
    REQUIRE_X87_HARDWARE();
    const auto tenth = hw::fdiv(hw::fild_i32(1), hw::fild_i32(10));
    EXPECT_EQ(hw::fstp_f64(tenth), 0x3FB9999999999999u);  // chop, 53 bits
    EXPECT_EQ(tenth.significand & 0x7FF, 0u);
    // The host's own extended arithmetic still rounds to nearest with 64 bits.
    volatile long double one = 1.0L;
    const long double third = one / 3.0L;
    EXPECT_EQ(hw::fstp_f64(std::bit_cast<testsupport::X87Reg>(third)) , 0x3FD5555555555555u);
    std::uint64_t sig = 0;
    std::memcpy(&sig, &third, sizeof sig);
    EXPECT_EQ(sig, 0xAAAAAAAAAAAAAAABu);
}

TEST(X87Chop53Hardware, SumsAndDifferences) {
    REQUIRE_X87_HARDWARE();
    OperandSource src(0x5eed0001);
    const std::uint64_t n = iterations(1'500'000);
    for (std::uint64_t i = 0; i < n; ++i) {
        const X87Value a = src.value(-16000, 16000);
        const X87Value b = src.partner(a);
        const X87Value sum = X87Chop53::add(a, b);
        ASSERT_EQ(sum, hw_value(hw::fadd(to_x87_reg(a), to_x87_reg(b)))) << ::testing::PrintToString(a) << " + "
                                                                          << ::testing::PrintToString(b);
        const X87Value diff = X87Chop53::sub(a, b);
        ASSERT_EQ(diff, hw_value(hw::fsub(to_x87_reg(a), to_x87_reg(b)))) << ::testing::PrintToString(a) << " - "
                                                                           << ::testing::PrintToString(b);
    }
}

TEST(X87Chop53Hardware, ProductsAndQuotients) {
    REQUIRE_X87_HARDWARE();
    OperandSource src(0x5eed0002);
    const std::uint64_t n = iterations(1'500'000);
    for (std::uint64_t i = 0; i < n; ++i) {
        const X87Value a = src.value(-16000, 16000);
        // Keep the result inside the register's exponent range.
        const std::int32_t lo = std::max(-16000, -16000 - a.exponent());
        const std::int32_t hi = std::min(16000, 16000 - a.exponent());
        X87Value b = src.value(lo, hi);
        ASSERT_EQ(X87Chop53::mul(a, b), hw_value(hw::fmul(to_x87_reg(a), to_x87_reg(b))))
            << ::testing::PrintToString(a) << " * " << ::testing::PrintToString(b);
        b = X87Value{b.mantissa(), -b.exponent(), b.sign()};
        if (b.is_zero()) {
            EXPECT_EQ(X87Chop53::div(a, b).error(), NativeX87Error::division_by_zero());
            continue;
        }
        if (!a.is_zero() && src.below(8) == 0)  // quotients of nearly equal mantissas
            b = X87Value{std::min(a.mantissa() + src.below(3), (std::uint64_t(1) << 53) - 1), b.exponent(), b.sign()};
        ASSERT_EQ(X87Chop53::div(a, b).value(), hw_value(hw::fdiv(to_x87_reg(a), to_x87_reg(b))))
            << ::testing::PrintToString(a) << " / " << ::testing::PrintToString(b);
    }
}

TEST(X87Chop53Hardware, Comparisons) {
    REQUIRE_X87_HARDWARE();
    OperandSource src(0x5eed0003);
    const std::uint64_t n = iterations(500'000);
    for (std::uint64_t i = 0; i < n; ++i) {
        const X87Value a = src.value(-60, 60);
        const X87Value b = src.below(4) == 0 ? X87Value{a.mantissa(), a.exponent(), !a.sign()} : src.partner(a);
        ASSERT_EQ(X87Chop53::compare(a, b), hw::fcompare(to_x87_reg(a), to_x87_reg(b)))
            << ::testing::PrintToString(a) << " vs " << ::testing::PrintToString(b);
    }
}

TEST(X87Chop53Hardware, LoadsAreExact) {
    REQUIRE_X87_HARDWARE();
    OperandSource src(0x5eed0004);
    const std::uint64_t n = iterations(1'000'000);
    for (std::uint64_t i = 0; i < n; ++i) {
        const std::uint32_t b32 = src.f32_bits();
        if (const auto v = X87Chop53::load_f32(b32)) {
            ASSERT_EQ(*v, hw_value(hw::fld_f32(b32))) << std::hex << b32;
        } else {
            ASSERT_EQ((b32 >> 23) & 0xFF, 0xFFu) << std::hex << b32;
        }
        const std::uint64_t b64 = src.f64_bits();
        if (const auto v = X87Chop53::load_f64(b64)) {
            ASSERT_EQ(*v, hw_value(hw::fld_f64(b64))) << std::hex << b64;
        } else {
            ASSERT_EQ((b64 >> 52) & 0x7FF, 0x7FFu) << std::hex << b64;
        }
        const std::int32_t i32 = std::int32_t(std::uint32_t(src.next()) >> src.below(32));
        ASSERT_EQ(X87Chop53::load_i32(i32), hw_value(hw::fild_i32(i32))) << i32;
    }
    for (const std::int32_t i32 : {0, 1, -1, std::numeric_limits<std::int32_t>::min(),
                                   std::numeric_limits<std::int32_t>::max()})
        EXPECT_EQ(X87Chop53::load_i32(i32), hw_value(hw::fild_i32(i32))) << i32;
}

TEST(X87Chop53Hardware, StoresTruncate) {
    REQUIRE_X87_HARDWARE();
    OperandSource src(0x5eed0005);
    const std::uint64_t n = iterations(1'000'000);
    for (std::uint64_t i = 0; i < n; ++i) {
        // Exponents around both formats' normal, denormal and overflow limits.
        const std::int32_t e = src.below(2) ? src.between(-160, 140) : src.between(-1090, 1040);
        const X87Value v = src.value(e, e);
        const auto reg = to_x87_reg(v);

        const std::uint32_t hw32 = hw::fstp_f32(reg);
        ASSERT_EQ(X87Chop53::store_f32_masked_chop(v), hw32) << ::testing::PrintToString(v);
        const auto s32 = X87Chop53::store_f32(v);
        ASSERT_EQ(s32.has_value(), v.mantissa() == 0 || v.exponent() <= 127) << ::testing::PrintToString(v);
        if (s32) {
            ASSERT_EQ(*s32, hw32);
        }

        const std::uint64_t hw64 = hw::fstp_f64(reg);
        const auto s64 = X87Chop53::store_f64(v);
        ASSERT_EQ(s64.has_value(), v.mantissa() == 0 || v.exponent() <= 1023) << ::testing::PrintToString(v);
        if (s64) {
            ASSERT_EQ(*s64, hw64) << ::testing::PrintToString(v);
        } else {
            ASSERT_EQ(hw64 & 0x7FFFFFFFFFFFFFFFull, 0x7FEFFFFFFFFFFFFFull);  // masked overflow under chop
        }

        const std::uint32_t u = std::uint32_t(src.next()) >> src.below(32);
        ASSERT_EQ(X87Chop53::store_positive_u32_as_f32_bits(u), hw::fstp_f32(hw::fild_i64(u))) << u;
    }
}

TEST(X87Chop53Hardware, IntegerConversions) {
    REQUIRE_X87_HARDWARE();
    OperandSource src(0x5eed0006);
    const std::uint64_t n = iterations(1'000'000);
    constexpr std::int64_t kIndefinite = std::numeric_limits<std::int64_t>::min();
    for (std::uint64_t i = 0; i < n; ++i) {
        const X87Value v = src.value(-3, 66);
        const std::int64_t hw64 = hw::fistp_i64(to_x87_reg(v));
        const auto t = X87Chop53::ftol_i64(v);
        if (t) {
            ASSERT_EQ(*t, hw64) << ::testing::PrintToString(v);
        } else {
            ASSERT_EQ(hw64, kIndefinite) << ::testing::PrintToString(v);
        }
        ASSERT_EQ(X87Chop53::ftol_i32_low_masked(v), std::int32_t(std::uint32_t(std::uint64_t(hw64))));

        const std::uint64_t b = src.below(2) ? src.f64_bits()
                                             : (src.next() & 0x800FFFFFFFFFFFFFull) |
                                                   (std::uint64_t(src.between(1020, 1090)) << 52);
        ASSERT_EQ(X87Chop53::ftol_f64_low_masked(b),
                  std::int32_t(std::uint32_t(std::uint64_t(hw::fistp_i64(hw::fld_f64(b))))))
            << std::hex << b;
    }
}


// ---------------------------------------------------------------------------
// The host-window paths (sums on the host's double unit, quotients seeded by
// one host division) give the same bits whatever the host's SSE control is.

// Sets the SSE control and status word for one scope, then puts it back.
class HostMode {
public:
    explicit HostMode(unsigned csr) : saved_(_mm_getcsr()) { _mm_setcsr(csr); }
    ~HostMode() { _mm_setcsr(saved_); }
    HostMode(const HostMode&) = delete;
    HostMode& operator=(const HostMode&) = delete;

private:
    unsigned saved_;
};

struct NamedMode {
    const char* name;
    unsigned csr;
};

// Every rounding mode, with and without flush-to-zero and denormals-are-zero
// (all exceptions masked, as the host runs).
const std::vector<NamedMode>& host_modes() {
    static const std::vector<NamedMode> modes = {
        {"nearest", 0x1F80},           {"toward zero", 0x7F80},
        {"upward", 0x5F80},            {"downward", 0x3F80},
        {"nearest ftz daz", 0x9FC0},   {"toward zero ftz daz", 0xFFC0},
        {"upward ftz daz", 0xDFC0},
    };
    return modes;
}

// An exponent for the host-window tests: inside, at its edges (±960), or
// around the double's limits where the integer path takes over.
std::int32_t window_exponent(OperandSource& src) {
    switch (src.below(6)) {
    case 0: return src.between(-968, -952);
    case 1: return src.between(952, 968);
    case 2: return src.between(-1080, 1080);
    default: return src.between(-70, 70);
    }
}

TEST(X87Chop53Hardware, SumsAndQuotientsMatchUnderEveryHostMode) {
    REQUIRE_X87_HARDWARE();
    for (const NamedMode& mode : host_modes()) {
        SCOPED_TRACE(mode.name);
        OperandSource src(0x5eed0007);
        const std::uint64_t n = iterations(400'000);
        for (std::uint64_t i = 0; i < n; ++i) {
            const std::int32_t e = window_exponent(src);
            const X87Value a = src.value(e, e);
            const X87Value b = src.partner(a);
            const auto ra = to_x87_reg(a);
            const auto rb = to_x87_reg(b);
            // Quotients only where the register's exponent range holds them.
            const bool divide = b.mantissa() != 0 && std::abs(a.exponent() - b.exponent()) < 16000;
            X87Value sum, diff, quot;
            {
                HostMode host(mode.csr);
                sum = X87Chop53::add(a, b);
                diff = X87Chop53::sub(a, b);
                quot = divide ? *X87Chop53::div(a, b) : X87Value{};
            }
            ASSERT_EQ(sum, hw_value(hw::fadd(ra, rb))) << ::testing::PrintToString(a) << " + "
                                                        << ::testing::PrintToString(b);
            ASSERT_EQ(diff, hw_value(hw::fsub(ra, rb))) << ::testing::PrintToString(a) << " - "
                                                         << ::testing::PrintToString(b);
            if (divide) {
                ASSERT_EQ(quot, hw_value(hw::fdiv(ra, rb))) << ::testing::PrintToString(a) << " / "
                                                             << ::testing::PrintToString(b);
            }
        }
    }
}

// Exponents at the ends of the i32 range: outside what any caller reaches,
// but every operation stays defined (the sanitizer run checks for overflow).
TEST(X87Chop53, ExtremeExponentsStayDefined) {
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    const X87Value huge{(std::uint64_t(1) << 52) | 12345, kMax, false};
    const X87Value tiny{(std::uint64_t(1) << 52) | 777, kMin, true};
    const X87Value one = X87Chop53::load_i32(1);
    EXPECT_EQ(X87Chop53::add(huge, one), huge);
    EXPECT_EQ(X87Chop53::sub(one, tiny), one);
    EXPECT_EQ(X87Chop53::add(tiny, one), (X87Value{(std::uint64_t(1) << 53) - 1, -1, false}));  // just below 1
    EXPECT_EQ(X87Chop53::store_f64(huge).error(), NativeX87Error::store_overflow(X87Format::F64));
    EXPECT_EQ(X87Chop53::store_f64(tiny).value(), 0x8000000000000000u);
    EXPECT_EQ(X87Chop53::store_f32_masked_chop(huge), 0x7F7FFFFFu);
    EXPECT_EQ(X87Chop53::compare(huge, one), X87Ordering::Greater);
    EXPECT_EQ(X87Chop53::ftol_i32_low_masked(tiny), 0);
    // Products and quotients wrap the exponent; only their mantissas are fixed.
    EXPECT_EQ(X87Chop53::mul(huge, huge).mantissa(), X87Chop53::mul(X87Value{huge.mantissa(), 0, false},
                                                                  X87Value{huge.mantissa(), 0, false}).mantissa());
    EXPECT_EQ(X87Chop53::div(tiny, huge)->mantissa(), X87Chop53::div(X87Value{tiny.mantissa(), 0, true},
                                                                    X87Value{huge.mantissa(), 0, false})->mantissa());
}

// The host-window sums and the seeded quotients against the integer routes
// (the aligned integer sum, a plain 128-bit division). Needs no x87 unit, so
// it also runs where the unit is no oracle (valgrind) and in the sanitizer run.
TEST(X87Chop53, HostPathsEqualTheIntegerRoutes) {
    OperandSource src(0x5eed000a);
    const std::uint64_t n = iterations(300'000);
    for (const NamedMode& mode : host_modes()) {
        SCOPED_TRACE(mode.name);
        for (std::uint64_t i = 0; i < n / 8; ++i) {
            const std::int32_t e = window_exponent(src);
            const X87Value a = src.value(e, e);
            const X87Value b = src.partner(a);
            X87Value sum, quot;
            {
                HostMode host(mode.csr);
                sum = X87Chop53::add(a, b);
                quot = b.mantissa() != 0 ? *X87Chop53::div(a, b) : X87Value{};
            }
            ASSERT_EQ(sum, x87_detail::exact_add(a.parts(), b.parts())) << ::testing::PrintToString(a) << " + "
                                                         << ::testing::PrintToString(b);
            if (a.mantissa() == 0 || b.mantissa() == 0) continue;
            const std::uint32_t r = a.mantissa() < b.mantissa() ? 1 : 0;
            const X87Value expected{
                std::uint64_t((x87_detail::U128(a.mantissa()) << (52 + r)) / b.mantissa()),
                a.exponent() - b.exponent() - std::int32_t(r), a.sign() != b.sign()};
            ASSERT_EQ(quot, expected) << ::testing::PrintToString(a) << " / " << ::testing::PrintToString(b);
        }
    }
}

// Quotients of nearly equal mantissas, of mantissas one apart, of powers of
// two and of the extremes, where the seeded quotient sits closest to an
// integer.
TEST(X87Chop53Hardware, QuotientSeedsNextToIntegers) {
    REQUIRE_X87_HARDWARE();
    constexpr std::uint64_t kLead = std::uint64_t(1) << 52;
    constexpr std::uint64_t kTop = (std::uint64_t(1) << 53) - 1;
    OperandSource src(0x5eed0008);
    const std::uint64_t n = iterations(300'000);
    for (const NamedMode& mode : host_modes()) {
        SCOPED_TRACE(mode.name);
        for (std::uint64_t i = 0; i < n / 8; ++i) {
            std::uint64_t ma = src.mantissa();
            std::uint64_t mb = src.mantissa();
            switch (src.below(4)) {
            case 0: mb = std::clamp<std::uint64_t>(ma + src.below(5) - 2, kLead, kTop); break;
            case 1: ma = src.below(2) ? kLead : kTop; break;
            case 2: mb = src.below(2) ? kLead : kTop; break;
            default: break;
            }
            const X87Value a{ma, src.between(-5, 5), src.below(2) == 1};
            const X87Value b{mb, src.between(-5, 5), src.below(2) == 1};
            X87Value q;
            {
                HostMode host(mode.csr);
                q = *X87Chop53::div(a, b);
            }
            ASSERT_EQ(q, hw_value(hw::fdiv(to_x87_reg(a), to_x87_reg(b))))
                << ::testing::PrintToString(a) << " / " << ::testing::PrintToString(b);
        }
    }
}

// The simulation's usual shape: f64 operands loaded, one operation or a
// five-step formula, one f64 store; against the same instructions on the unit.
TEST(X87Chop53Hardware, F64ChainsMatchTheUnit) {
    REQUIRE_X87_HARDWARE();
    OperandSource src(0x5eed0009);
    const auto operand = [&] {
        const std::int32_t e = src.below(8) == 0 ? window_exponent(src) : src.between(-40, 40);
        const X87Value v = src.value(e, e);
        return *X87Chop53::store_f64(v.exponent() < -1022 ? X87Value{v.mantissa(), -1022, v.sign()} : v);
    };
    const auto soft_store = [](X87Value v) {
        const auto bits = X87Chop53::store_f64(v);
        return bits ? *bits : (std::uint64_t(v.sign()) << 63) | 0x7FEFFFFFFFFFFFFFull;  // the unit's masked store
    };
    const std::uint64_t n = iterations(500'000);
    for (std::uint64_t i = 0; i < n; ++i) {
        std::array<std::uint64_t, 6> f{};
        for (auto& x : f) x = operand();
        std::array<X87Value, 6> v{};
        for (std::size_t k = 0; k < 6; ++k) v[k] = *X87Chop53::load_f64(f[k]);
        std::array<testsupport::X87Reg, 6> r{};
        for (std::size_t k = 0; k < 6; ++k) r[k] = hw::fld_f64(f[k]);

        ASSERT_EQ(soft_store(X87Chop53::add(v[0], v[1])), hw::fstp_f64(hw::fadd(r[0], r[1])));
        ASSERT_EQ(soft_store(X87Chop53::sub(v[0], v[1])), hw::fstp_f64(hw::fsub(r[0], r[1])));
        ASSERT_EQ(soft_store(X87Chop53::mul(v[0], v[1])), hw::fstp_f64(hw::fmul(r[0], r[1])));
        if (v[1].mantissa() == 0 || v[3].mantissa() == 0) continue;
        ASSERT_EQ(soft_store(*X87Chop53::div(v[0], v[1])), hw::fstp_f64(hw::fdiv(r[0], r[1])));
        // ((a × b + c) ÷ d − e) × f
        const X87Value soft = X87Chop53::mul(
            X87Chop53::sub(*X87Chop53::div(X87Chop53::add(X87Chop53::mul(v[0], v[1]), v[2]), v[3]), v[4]), v[5]);
        const auto hard = hw::fmul(hw::fsub(hw::fdiv(hw::fadd(hw::fmul(r[0], r[1]), r[2]), r[3]), r[4]), r[5]);
        ASSERT_EQ(soft, hw_value(hard)) << std::hex << f[0] << " " << f[1] << " " << f[2] << " " << f[3] << " "
                                        << f[4] << " " << f[5];
        ASSERT_EQ(soft_store(soft), hw::fstp_f64(hard));
    }
}

// Operand pairs where the host routes are most likely to go wrong: sums and
// products next to the f64 overflow, results next to the smallest normal,
// sums that land exactly halfway between two values, and near cancellation.
std::array<std::uint64_t, 2> edge_pair(OperandSource& src) {
    constexpr std::uint64_t kLead = std::uint64_t(1) << 52;
    constexpr std::uint64_t kTop = (std::uint64_t(1) << 53) - 1;
    const auto pattern = [](std::uint64_t m, std::int32_t e, bool s) {
        return (std::uint64_t(s) << 63) | ((std::uint64_t(std::uint32_t(e + 1022)) << 52) + m);
    };
    const auto near_top = [&] { return kTop - src.below(4); };
    const bool sa = src.below(2) == 1;
    const bool sb = src.below(2) == 1;
    switch (src.below(6)) {
    case 0: {  // sums next to the overflow
        const std::int32_t e = src.between(1020, 1023);
        return {pattern(near_top(), 1023, sa), pattern(src.mantissa(), e, sa)};
    }
    case 1: {  // products and quotients next to the overflow or the smallest normal
        const std::int32_t ea = src.between(-1022, 1023);
        const std::int32_t target = src.below(2) ? src.between(1021, 1024) : src.between(-1024, -1020);
        const std::int32_t eb = std::clamp(target - ea, -1022, 1023);
        return {pattern(src.below(2) ? near_top() : src.mantissa(), ea, sa),
                pattern(src.below(2) ? kLead + src.below(4) : src.mantissa(), src.below(2) ? eb : std::clamp(-eb, -1022, 1023), sb)};
    }
    case 2: {  // sums next to the smallest normal, or cancelling into it
        const std::int32_t e = src.between(-1022, -1018);
        const std::uint64_t m = src.mantissa();
        const std::uint64_t n = std::clamp<std::uint64_t>(m + src.below(64) - 32, kLead, kTop);
        return {pattern(m, e, sa), pattern(n, src.below(2) ? e : src.between(-1022, -1000), !sa)};
    }
    case 3: {  // the partner worth exactly half a unit (or a quarter, or three) of the first
        const std::int32_t e = src.between(-900, 900);
        const std::int32_t gap = 53 + std::int32_t(src.below(3));
        return {pattern(src.mantissa(), e, sa), pattern(src.below(2) ? kLead : kLead | 1, e - gap, sb)};
    }
    case 4: {  // near cancellation
        const std::int32_t e = src.between(-1000, 1000);
        const std::uint64_t m = src.mantissa();
        const std::uint64_t n = std::clamp<std::uint64_t>(m + src.below(9) - 4, kLead, kTop);
        return {pattern(m, e, sa), pattern(n, src.below(4) ? e : e - 1, !sa)};
    }
    default: {  // ordinary magnitudes
        return {pattern(src.mantissa(), src.between(-60, 60), sa), pattern(src.mantissa(), src.between(-60, 60), sb)};
    }
    }
}

// Each host route (the portable one, and the embedded-rounding one where the
// host has it) against the exact integer routes, on edge pairs, under every
// host mode; then the whole arithmetic against the unit on the same pairs.
TEST(X87Chop53, HostRoutesEqualTheIntegerRoutesOnEdgeOperands) {
    using Route = bool (*)(std::uint64_t, std::uint64_t, std::uint64_t&);
    struct Routes {
        const char* name;
        Route add, sub, mul, div;
    };
    std::vector<Routes> routes = {{"portable", x87_detail::portable_add,
                                   [](std::uint64_t a, std::uint64_t b, std::uint64_t& o) {
                                       return x87_detail::portable_add(a, b ^ x87_detail::kSignBit, o);
                                   },
                                   x87_detail::portable_mul, x87_detail::portable_div}};
    if (x87_detail::kEmbeddedRounding)
        routes.push_back({"embedded rounding", x87_detail::rz_add, x87_detail::rz_sub, x87_detail::rz_mul,
                          x87_detail::rz_div});
    OperandSource src(0x5eed000b);
    const std::uint64_t n = iterations(400'000);
    for (const NamedMode& mode : host_modes()) {
        SCOPED_TRACE(mode.name);
        for (std::uint64_t i = 0; i < n / 8; ++i) {
            const auto [ua, ub] = edge_pair(src);
            const X87Value a = *X87Chop53::load_f64(ua);
            const X87Value b = *X87Chop53::load_f64(ub);
            const X87Value exact[4] = {x87_detail::exact_add(a.parts(), b.parts()),
                                       x87_detail::exact_add(a.parts(), b.negated().parts()),
                                       x87_detail::exact_multiply(a.parts(), b.parts()),
                                       x87_detail::exact_divide(a.parts(), b.parts())};
            for (const Routes& r : routes) {
                std::uint64_t out[4] = {};
                bool taken[4] = {};
                {
                    HostMode host(mode.csr);
                    taken[0] = r.add(ua, ub, out[0]);
                    taken[1] = r.sub(ua, ub, out[1]);
                    taken[2] = r.mul(ua, ub, out[2]);
                    taken[3] = r.div(ua, ub, out[3]);
                }
                for (int k = 0; k < 4; ++k) {
                    if (!taken[k]) continue;
                    ASSERT_EQ(X87Value::from_f64_bits(out[k]), exact[k])
                        << r.name << " op " << k << " " << std::hex << ua << " " << ub;
                }
            }
        }
    }
}

TEST(X87Chop53Hardware, EdgeOperandsMatchTheUnit) {
    REQUIRE_X87_HARDWARE();
    OperandSource src(0x5eed000c);
    const std::uint64_t n = iterations(500'000);
    for (std::uint64_t i = 0; i < n; ++i) {
        const auto [ua, ub] = edge_pair(src);
        const X87Value a = *X87Chop53::load_f64(ua);
        const X87Value b = *X87Chop53::load_f64(ub);
        const auto ra = hw::fld_f64(ua);
        const auto rb = hw::fld_f64(ub);
        ASSERT_EQ(X87Chop53::add(a, b), hw_value(hw::fadd(ra, rb))) << std::hex << ua << " + " << ub;
        ASSERT_EQ(X87Chop53::sub(a, b), hw_value(hw::fsub(ra, rb))) << std::hex << ua << " - " << ub;
        ASSERT_EQ(X87Chop53::mul(a, b), hw_value(hw::fmul(ra, rb))) << std::hex << ua << " * " << ub;
        ASSERT_EQ(*X87Chop53::div(a, b), hw_value(hw::fdiv(ra, rb))) << std::hex << ua << " / " << ub;
    }
}

// Values an f64 holds as normal numbers keep its pattern; the rest is wide,
// and both forms give back their parts.
TEST(X87Value, FormsAndParts) {
    const X87Value one = X87Chop53::load_i32(1);
    EXPECT_TRUE(one.f64_form());
    EXPECT_EQ(one.f64_bits(), 0x3FF0000000000000u);
    EXPECT_EQ(one.parts(), (X87Parts{std::uint64_t(1) << 52, 0, false}));
    const X87Value tiny{(std::uint64_t(1) << 52) | 5, -1030, true};
    EXPECT_FALSE(tiny.f64_form());
    EXPECT_EQ(tiny.parts(), (X87Parts{(std::uint64_t(1) << 52) | 5, -1030, true}));
    EXPECT_EQ(tiny.negated().parts(), (X87Parts{(std::uint64_t(1) << 52) | 5, -1030, false}));
    EXPECT_EQ(tiny.with_sign(true), tiny);
    EXPECT_EQ(X87Value::from_parts(tiny.parts()), tiny);
    EXPECT_TRUE((X87Value{0, 77, true}).is_zero());
    EXPECT_EQ((X87Value{0, 77, true}), X87Value{}.negated());  // a zero's exponent is not kept
    EXPECT_EQ((X87Value{std::uint64_t(1) << 52, 1023, false}).f64_bits(), 0x7FE0000000000000u);
    EXPECT_FALSE((X87Value{std::uint64_t(1) << 52, 1024, false}).f64_form());
    EXPECT_FALSE((X87Value{std::uint64_t(1) << 52, -1023, false}).f64_form());
    // A mantissa without its leading one at bit 52 is a broken invariant.
    EXPECT_THROW((X87Value{std::uint64_t(1) << 51, 0, false}), FatalError);
    EXPECT_THROW((X87Value{std::uint64_t(1) << 53, 0, false}), FatalError);
}

// Sums in the window come out the same when the compiler evaluates them
// (tables built at compile time).
static_assert(X87Chop53::store_f64(X87Chop53::sub(X87Chop53::load_i32(1), X87Value{std::uint64_t(1) << 52, -60, false}))
                  .value() == 0x3FEFFFFFFFFFFFFFu);
static_assert(X87Chop53::add(X87Chop53::load_i32(3), X87Chop53::load_i32(-3)) == X87Value{});


// Floating-point state saves as the integer of its bits, so that every
// pattern, NaN payloads and negative zero included, survives the codec and
// JSON exactly. The expected bytes are Python's struct.pack('<I', 0x7FC00001)
// and struct.pack('<Q', 0x3FB999999999999A).
struct FloatState {
    NativeF32Bits narrow;
    NativeF64Bits wide;
    ZARNIK_SAVED(FloatState, narrow, wide)
    bool operator==(const FloatState&) const = default;
};

TEST(NativeFloatBits, SaveAsTheIntegerOfTheirBits) {
    const FloatState state{NativeF32Bits{0x7FC00001}, NativeF64Bits{0x3FB999999999999A}};
    const std::vector<std::uint8_t> golden = {0x01, 0x00, 0xC0, 0x7F, 0x9A, 0x99, 0x99, 0x99,
                                              0x99, 0x99, 0xB9, 0x3F};
    const auto bytes = save::save_codec::serialize(state);
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(*bytes, golden);
    EXPECT_EQ(save::save_codec::deserialize<FloatState>(golden).value(), state);

    const auto json = save::saved_json::to_json(state);
    ASSERT_TRUE(json.has_value());
    EXPECT_EQ(json->dump(), R"({"narrow":2143289345,"wide":4591870180066957722})");
    EXPECT_EQ(save::saved_json::from_json<FloatState>(*json).value(), state);

    const FloatState negative_zero{NativeF32Bits::from_f32(-0.0f), NativeF64Bits::from_f64(-0.0)};
    EXPECT_EQ(save::saved_json::from_json<FloatState>(*save::saved_json::to_json(negative_zero)).value(),
              negative_zero);
}

}  // namespace
}  // namespace zarnik::util::classic
