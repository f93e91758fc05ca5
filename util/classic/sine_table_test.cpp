#include "util/classic/sine_table.h"

#include <gtest/gtest.h>
#include <mpfr.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "testsupport/x87_hardware.h"
#include "util/fatal.h"
#include "util/classic/tangent_table.h"

namespace zarnik::util::classic {
namespace {

namespace hw = testsupport::x87hw;

std::uint32_t bits_of(float f) { return std::bit_cast<std::uint32_t>(f); }

// sin(2 pi i / 8192) or tan(2 pi i / 4096), truncated to f32, from MPFR's
// correctly rounded "u" functions (exact angle, no rounded pi involved).
std::uint32_t mpfr_sinu_chop(long i, unsigned long per_turn) {
    mpfr_t x, y;
    mpfr_init2(x, 64);
    mpfr_init2(y, 24);
    mpfr_set_si(x, i, MPFR_RNDN);
    mpfr_sinu(y, x, per_turn, MPFR_RNDZ);
    const std::uint32_t b = bits_of(mpfr_get_flt(y, MPFR_RNDZ));
    mpfr_clears(x, y, static_cast<mpfr_ptr>(nullptr));
    return b;
}

std::uint32_t mpfr_tanu_chop(long i, unsigned long per_turn) {
    mpfr_t x, y;
    mpfr_init2(x, 64);
    mpfr_init2(y, 24);
    mpfr_set_si(x, i, MPFR_RNDN);
    mpfr_tanu(y, x, per_turn, MPFR_RNDZ);
    const std::uint32_t b = bits_of(mpfr_get_flt(y, MPFR_RNDZ));
    mpfr_clears(x, y, static_cast<mpfr_ptr>(nullptr));
    return b;
}

// Entry i of the classic sine table from MPFR, with its two special entries.
std::uint32_t sine_entry(long i) {
    if (i == 4096) return 0x250D3000;
    if (i == 8192) return 0xA58D3000;
    return mpfr_sinu_chop(i, 8192);
}

double as_double(const X87Value& v) {
    auto bits = X87Chop53::store_f64(v);
    EXPECT_TRUE(bits.has_value());
    return std::bit_cast<double>(bits.value_or(0));
}

X87Value f64(double d) { return *X87Chop53::load_f64(std::bit_cast<std::uint64_t>(d)); }

TEST(TrigTable, EveryEntryIsTheTruncatedSineExceptTheTwoZeroCrossings) {
    const TrigTable& table = TrigTable::embedded();
    for (long i = 0; i < static_cast<long>(TrigTable::kEntries); ++i) {
        if (i == 4096 || i == 8192) continue;
        ASSERT_EQ(table.bits()[static_cast<std::size_t>(i)], mpfr_sinu_chop(i, 8192)) << "entry " << i;
    }
    EXPECT_EQ(table.bits()[4096], 0x250D3000u);
    EXPECT_EQ(table.bits()[8192], 0xA58D3000u);
    // Telling rows.
    EXPECT_EQ(table.bits()[0], 0u);
    EXPECT_EQ(table.entry(2048), 1.0f);
    EXPECT_EQ(table.entry(10240), 1.0f);
    EXPECT_EQ(table.entry(6144), -1.0f);
    EXPECT_EQ(table.bits()[1], 0x3A490FD9u);
    EXPECT_EQ(table.bits()[1024], 0x3F3504F3u);
    for (std::size_t i : {2047u, 2049u, 10239u}) EXPECT_EQ(table.bits()[i], 0x3F7FFFFBu) << i;
    EXPECT_EQ(table.bits()[4095], 0x3A490FD9u);
    EXPECT_EQ(table.bits()[4097], 0xBA490FD9u);
    EXPECT_EQ(table.bits()[8191], 0xBA490FD9u);
}

TEST(TrigTable, StepLookupsHalveAndRoundOddSteps) {
    const TrigTable& t = TrigTable::embedded();
    struct Case {
        std::int32_t step;
        std::size_t sin_index;
        std::size_t cos_index;
    };
    const Case cases[] = {
        {0, 0, 2048},          {1, 1, 2049},
        {2, 1, 2049},          {-1, 1, 2049},  // the odd-step increment applies to h = 0
        {-2, 8191, 10239},     {-3, 8191, 10239},  // odd, but on the last position
        {16383, 8191, 10239},  {16384, 0, 2048},
        {3, 2, 2050},          {-4, 8190, 10238},
        {32769, 1, 2049},      {-16384, 0, 2048},
        {2147483647, 8191, 10239},
        {-2147483647 - 1, 0, 2048},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TrigTable::sin_index(c.step), c.sin_index) << c.step;
        EXPECT_EQ(TrigTable::cos_index(c.step), c.cos_index) << c.step;
        EXPECT_EQ(bits_of(t.sin(c.step)), t.bits()[c.sin_index]) << c.step;
        EXPECT_EQ(bits_of(t.cos(c.step)), t.bits()[c.cos_index]) << c.step;
    }
    EXPECT_EQ(t.cos(0), 1.0f);
}

// The classic chain of an angle lookup on the x87 itself: the angle times 8192/pi
// as an f32, stored as a 64-bit integer whose low half is the step.
std::int32_t hardware_step(const X87Value& angle) {
    const auto product = hw::fmul(testsupport::to_x87_reg(angle), hw::fld_f32(0x4522F983));
    const std::int64_t n = hw::fistp_i64(product);
    // The x87 gives the integer indefinite for out-of-range values; the classic
    // routine keeps its low half, 0.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(n)));
}

TEST(TrigTable, AngleLookupsMatchTheHardwareChain) {
    if (!testsupport::x87_hardware_available()) GTEST_SKIP() << "no x87 oracle here";
    const TrigTable& t = TrigTable::embedded();
    std::vector<double> angles = {0.0, -0.0, 1.0, -1.0, 3.141592653589793, -3.141592653589793,
                                  1.5707963267948966, 6.283185307179586, 1e-300, 1e9, -1e9, 1e300};
    std::mt19937_64 rng(104);
    std::uniform_real_distribution<double> wide(-50.0, 50.0);
    for (int i = 0; i < 20000; ++i) angles.push_back(wide(rng));
    // Angles whose scaled value sits right at an integer step.
    for (int k = -20000; k <= 20000; k += 7) {
        const double a = k / 2607.594482421875;
        angles.push_back(a);
        angles.push_back(std::nextafter(a, 1e9));
        angles.push_back(std::nextafter(a, -1e9));
    }
    for (double a : angles) {
        const X87Value angle = f64(a);
        const std::int32_t step = hardware_step(angle);
        ASSERT_EQ(t.sin_from_table(angle), table_value(t.sin(step))) << a;
        ASSERT_EQ(t.cos_from_table(angle), table_value(t.cos(step))) << a;
    }
}

// The map generator's own value type of the same layout works too.
struct TruncatingValue {
    std::uint64_t mantissa = 0;
    std::int32_t exponent = 0;
    bool sign = false;
};

TEST(TrigTable, LookupsAreGenericOverTheValueLayout) {
    const TrigTable& t = TrigTable::embedded();
    const X87Value angle = f64(0.5);
    const TruncatingValue own{angle.mantissa(), angle.exponent(), angle.sign()};
    const TruncatingValue s = t.sin_from_table(own);
    const X87Value expected = t.sin_from_table(angle);
    EXPECT_EQ(s.mantissa, expected.mantissa());
    EXPECT_EQ(s.exponent, expected.exponent());
    EXPECT_EQ(s.sign, expected.sign());
    // 0.5 * 2607.59 = 1303.79 -> step 1303 -> entry 652 (odd step rounds up).
    EXPECT_EQ(expected, table_value(t.entry(652)));
}

TEST(TrigTable, TableValueIsExactAndZeroForNonFinite) {
    EXPECT_EQ(table_value(0.5f), f64(0.5));
    EXPECT_EQ(table_value(std::bit_cast<float>(0x00000001u)), *X87Chop53::load_f32(1));
    EXPECT_EQ(table_value(std::bit_cast<float>(0x7F800000u)), X87Value{});
    EXPECT_EQ(table_value(std::bit_cast<float>(0xFFC00000u)), X87Value{});
}

TEST(AcosTable, EveryEntryIsTheTruncatedArcsine) {
    const AcosTable& table = AcosTable::retail();
    mpfr_t x, y;
    mpfr_init2(x, 64);
    mpfr_init2(y, 24);
    for (long i = 0; i < static_cast<long>(AcosTable::kEntries); ++i) {
        mpfr_set_si(x, i - 2048, MPFR_RNDN);
        mpfr_div_2ui(x, x, 11, MPFR_RNDN);  // exact
        mpfr_asin(y, x, MPFR_RNDZ);
        ASSERT_EQ(table.bits()[static_cast<std::size_t>(i)], bits_of(mpfr_get_flt(y, MPFR_RNDZ))) << i;
    }
    mpfr_clears(x, y, static_cast<mpfr_ptr>(nullptr));
    const std::pair<std::size_t, std::uint32_t> rows[] = {
        {0, 0xBFC90FDA}, {1024, 0xBF060A91}, {2047, 0xBA000000}, {2048, 0},
        {2049, 0x3A000000}, {3072, 0x3F060A91}, {4096, 0x3FC90FDA},
    };
    for (auto [i, bits] : rows) EXPECT_EQ(table.bits()[i], bits) << i;
}

TEST(AcosTable, LookupsGiveTheClassicIndicesAndAngles) {
    const AcosTable& t = AcosTable::retail();
    struct Case {
        double x;
        std::int64_t index;
        double acos;
    };
    const Case cases[] = {
        {1.0, 4096, std::bit_cast<double>(0x3E74442D18000000ull)},
        {0.0, 2048, 1.5707963267948966},
        {-1.0, 0, std::bit_cast<double>(0x400921FB4A22168Cull)},
        {0.5, 3072, 1.0471975962307791},
        // Just below 1 + 1/2048 still reads the last entry.
        {1.0 + 1.0 / 2048 - 0x1p-40, 4096, std::bit_cast<double>(0x3E74442D18000000ull)},
        // A slightly smaller p truncates toward zero: index 0 just below -1.
        {-1.0 - 0x1p-20, 0, std::bit_cast<double>(0x400921FB4A22168Cull)},
    };
    for (const auto& c : cases) {
        const auto a = t.asin_lookup(f64(c.x));
        const auto b = t.acos_lookup(f64(c.x));
        EXPECT_EQ(a.index, c.index) << c.x;
        EXPECT_EQ(b.index, c.index) << c.x;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(as_double(b.angle)), std::bit_cast<std::uint64_t>(c.acos)) << c.x;
    }
    EXPECT_EQ(as_double(t.asin_lookup(f64(1.0)).angle), 1.570796251296997);
    EXPECT_EQ(t.asin_lookup(f64(0.0)).angle, X87Value{});
    EXPECT_EQ(t.asin_lookup(f64(-1.0)).angle, table_value(t.entry(0)));
    EXPECT_EQ(std::bit_cast<std::uint64_t>(as_double(t.acos_lookup_nan())), 0x400921FB4A22168Cu);
    // An argument beyond the table is a broken invariant, not a stray read.
    EXPECT_THROW(t.asin_lookup(f64(1.0 + 1.0 / 2048)), FatalError);
    EXPECT_THROW(t.acos_lookup(f64(-1.0 - 1.0 / 1024)), FatalError);
    EXPECT_THROW(t.asin_lookup(X87Value{std::uint64_t{1} << 52, 1024, false}), FatalError);
}

TEST(AcosTable, LookupsMatchTheHardwareChain) {
    if (!testsupport::x87_hardware_available()) GTEST_SKIP() << "no x87 oracle here";
    const AcosTable& t = AcosTable::retail();
    std::mt19937_64 rng(1104);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    const auto one = hw::fld_f64(std::bit_cast<std::uint64_t>(1.0));
    const auto scale = hw::fld_f64(std::bit_cast<std::uint64_t>(2048.0));
    const auto half_pi = hw::fld_f64(0x3FF921FB54442D18);
    for (int i = 0; i < 20000; ++i) {
        double x = unit(rng);
        if (i < 4097) x = i / 2048.0 - 1.0;  // every exact sample point
        const auto p = hw::fmul(hw::fadd(hw::fld_f64(std::bit_cast<std::uint64_t>(x)), one), scale);
        const std::int64_t index = hw::fistp_i64(p);
        const auto acos = hw::fsub(half_pi, hw::fld_f32(t.bits()[static_cast<std::size_t>(index)]));
        const auto got = t.acos_lookup(f64(x));
        ASSERT_EQ(got.index, index) << x;
        ASSERT_EQ(testsupport::to_x87_reg(got.angle), acos) << x;
    }
}

TEST(TangentTable, EntriesAreTheTruncatedTangentExceptTheMultiplesOf512) {
    const std::pair<std::int64_t, std::uint32_t> specials[] = {
        {0, 0x00000000}, {512, 0x3F7FFFFF}, {1024, 0x5A6816AA}, {1536, 0xBF800000},
        {2048, 0xA50D3000}, {2560, 0x3F7FFFFF}, {3072, 0x599AB9C6}, {3584, 0xBF800000},
    };
    // Read entry i through the lookup: an angle whose scaled value truncates to i.
    auto entry = [](std::int64_t i) {
        const X87Value angle = X87Chop53::mul(X87Chop53::load_i32(static_cast<std::int32_t>(2 * i + 1)),
                                              f64(3.141592653589793 / 4096));
        auto bits = X87Chop53::store_f32(classic::tangent_table::native_tan_from_table(angle));
        return bits.value_or(0xFFFFFFFF);
    };
    for (std::int64_t i = 0; i < 4096; ++i) {
        bool special = false;
        for (auto [index, bits] : specials)
            if (index == i) {
                EXPECT_EQ(entry(i), bits) << i;
                special = true;
            }
        if (!special) {
            ASSERT_EQ(entry(i), mpfr_tanu_chop(static_cast<long>(i), 4096)) << i;
        }
    }
}

TEST(TangentTable, LookupWrapsNegativeAndLargeIndices) {
    const double quarter = 3.141592653589793 / 4;
    EXPECT_EQ(*X87Chop53::store_f32(classic::tangent_table::native_tan_from_table(f64(quarter))), 0x3F7FFFFFu);
    EXPECT_EQ(classic::tangent_table::native_tan_from_table(f64(0.0)), X87Value{});
    if (!testsupport::x87_hardware_available()) GTEST_SKIP() << "no x87 oracle here";
    // The index chain on the hardware: angle times 2048/pi, fistp qword, low 12 bits.
    std::mt19937_64 rng(4);
    std::uniform_real_distribution<double> wide(-40.0, 40.0);
    const auto scale = hw::fld_f64(0x40845F306DC9C883);  // 2048/pi
    for (int i = 0; i < 20000; ++i) {
        double a = wide(rng);
        if (i == 0) a = 1e20;  // beyond i64: index 0
        const X87Value angle = f64(a);
        const std::int64_t n = hw::fistp_i64(hw::fmul(testsupport::to_x87_reg(angle), scale));
        const auto index = static_cast<long>(static_cast<std::uint64_t>(n) & 4095u);
        const X87Value got = classic::tangent_table::native_tan_from_table(angle);
        const X87Value via_index = classic::tangent_table::native_tan_from_table(
            X87Chop53::mul(X87Chop53::load_i32(static_cast<std::int32_t>(2 * index + 1)),
                           f64(3.141592653589793 / 4096)));
        ASSERT_EQ(got, via_index) << a;
    }
}

TEST(VoxelSteps, SineAndCosineOfEachPoseStep) {
    for (std::int32_t s = -31; s <= 31; ++s) {
        const auto pair = classic::tangent_table::native_sin_cos_by_step(s);
        ASSERT_TRUE(pair.has_value()) << s;
        // A whole number of 1/32 turns backwards, or two table steps short of
        // it forwards.
        const long index = s <= 0 ? (-256L * s) % 8192 : 8194L - 256L * s;
        EXPECT_EQ(bits_of(pair->first), sine_entry(index)) << s;
        EXPECT_EQ(bits_of(pair->second), sine_entry(index + 2048)) << s;
    }
    const auto minus8 = classic::tangent_table::native_sin_cos_by_step(-8);
    EXPECT_EQ(minus8->first, 1.0f);
    EXPECT_EQ(static_cast<double>(minus8->second), 1.2246063538223773e-16);
    const auto plus8 = classic::tangent_table::native_sin_cos_by_step(8);
    EXPECT_FLOAT_EQ(plus8->first, -0.9999988f);
    EXPECT_FLOAT_EQ(plus8->second, 0.0015339801f);
    for (std::int32_t s : {32, -32, 1000, -2147483647 - 1, 2147483647})
        EXPECT_FALSE(classic::tangent_table::native_sin_cos_by_step(s).has_value()) << s;
}

TEST(TrigTables, ConcurrentFirstUsersShareOneTable) {
    std::vector<std::thread> threads;
    std::vector<const void*> seen(8);
    for (std::size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&, i] {
            seen[i] = i % 2 ? static_cast<const void*>(&TrigTable::embedded())
                            : static_cast<const void*>(&AcosTable::retail());
        });
    for (auto& th : threads) th.join();
    for (std::size_t i = 2; i < seen.size(); ++i) EXPECT_EQ(seen[i], seen[i % 2]);
}

}  // namespace
}  // namespace zarnik::util::classic
