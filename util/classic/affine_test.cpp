#include "util/classic/affine.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <random>
#include <string_view>

#include "testsupport/x87_hardware.h"
#include "testsupport/x87_hardware_chains.h"
#include "util/fatal.h"
#include "testsupport/test_env.h"

namespace zarnik::util::classic::affine {
namespace {

namespace hw = testsupport::hw_chain;

using testsupport::iterations;

float f32_bits(std::uint32_t bits) { return std::bit_cast<float>(bits); }
std::uint32_t bits_of(float f) { return std::bit_cast<std::uint32_t>(f); }

constexpr float kInf = std::numeric_limits<float>::infinity();
const float kTiny = std::ldexp(1.0f, -60);  // 2^-60

Matrix translation(float x, float y, float z) {
    Matrix m = identity();
    m[at(0, 3)] = x;
    m[at(1, 3)] = y;
    m[at(2, 3)] = z;
    return m;
}

Matrix scale(float k) {
    Matrix m = identity();
    m[at(0, 0)] = m[at(1, 1)] = m[at(2, 2)] = k;
    return m;
}

// Bitwise comparison (NaN-safe, keeps the sign of zero).
::testing::AssertionResult same_bits(const Matrix& a, const Matrix& b) {
    for (std::size_t i = 0; i < 16; ++i)
        if (bits_of(a[i]) != bits_of(b[i]))
            return ::testing::AssertionFailure() << "element " << i << ": " << std::hex << bits_of(a[i]) << " vs "
                                                 << bits_of(b[i]);
    return ::testing::AssertionSuccess();
}

std::string fatal_message(const std::function<void()>& f) {
    try {
        f();
    } catch (const FatalError& e) {
        return e.invariant();
    }
    return "<no fatal stop>";
}

TEST(NativeAffine, ProductsOfTranslationsAndScales) {
    const auto c = matrix_product(translation(5, 6, 7), translation(1, 2, 3));
    ASSERT_TRUE(c);
    EXPECT_TRUE(same_bits(*c, translation(6, 8, 10)));
    const auto ab = matrix_product(translation(5, 6, 7), scale(2));
    const auto ba = matrix_product(scale(2), translation(5, 6, 7));
    ASSERT_TRUE(ab && ba);
    EXPECT_EQ((std::array{(*ab)[12], (*ab)[13], (*ab)[14]}), (std::array{5.0f, 6.0f, 7.0f}));
    EXPECT_EQ((std::array{(*ba)[12], (*ba)[13], (*ba)[14]}), (std::array{10.0f, 12.0f, 14.0f}));
}

TEST(NativeAffine, OrderOfAdditionsDecidesTheBits) {
    Matrix b{};
    b[at(0, 0)] = b[at(1, 0)] = b[at(2, 0)] = 1;
    Matrix a{};
    a[at(0, 0)] = 1;
    a[at(0, 1)] = kTiny;
    a[at(0, 2)] = -kTiny;
    EXPECT_EQ(bits_of(matrix_product(a, b).value()[at(0, 0)]), 0x3F800000u);
    a[at(0, 0)] = kTiny;
    a[at(0, 1)] = 1;
    EXPECT_EQ(bits_of(matrix_product(a, b).value()[at(0, 0)]), 0x3F7FFFFFu);

    Matrix m{};
    m[at(0, 0)] = kTiny;
    m[at(0, 1)] = 1;
    m[at(0, 2)] = -kTiny;
    EXPECT_EQ(bits_of(transform_point(m, {1, 1, 1}).value()[0]), 0x3F7FFFFFu);
    m[at(0, 0)] = 1;
    m[at(0, 1)] = kTiny;
    EXPECT_EQ(transform_point(m, {1, 1, 1}).value()[0], 1.0f);
}

TEST(NativeAffine, ProductAndPointAreAbsentOnlyForWhatTheyRead) {
    Matrix row3_inf = translation(1, 2, 3);
    row3_inf[at(3, 0)] = kInf;
    row3_inf[at(3, 3)] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(matrix_product(row3_inf, translation(1, 1, 1)));
    EXPECT_TRUE(matrix_product(translation(1, 1, 1), row3_inf));
    EXPECT_TRUE(transform_point(row3_inf, {1, 2, 3}));

    Matrix basis_inf = identity();
    basis_inf[at(1, 2)] = kInf;
    EXPECT_FALSE(matrix_product(basis_inf, identity()));
    EXPECT_FALSE(matrix_product(identity(), basis_inf));
    EXPECT_FALSE(transform_point(basis_inf, {1, 2, 3}));
    EXPECT_FALSE(transform_point(identity(), {1, std::numeric_limits<float>::quiet_NaN(), 3}));

    const float big = std::ldexp(1.0f, 100);
    EXPECT_FALSE(matrix_product(scale(big), scale(big)));  // 2^200 does not fit f32
    EXPECT_FALSE(transform_point(scale(big), {big, 0, 0}));
}

TEST(NativeAffine, RotationsSwapColumnsAndKeepTheRest) {
    Matrix m{};
    for (std::size_t i = 0; i < 16; ++i) m[i] = static_cast<float>(i) + 0.5f;
    EXPECT_TRUE(same_bits(rotate_z(m, 0, 1), m));
    const Matrix r = rotate_z(m, 1, 0);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(r[at(i, 0)], m[at(i, 1)]);
        EXPECT_EQ(r[at(i, 1)], -m[at(i, 0)]);
        EXPECT_EQ(r[at(i, 2)], m[at(i, 2)]);
        EXPECT_EQ(r[at(i, 3)], m[at(i, 3)]);
    }
    EXPECT_EQ(r[at(3, 0)], m[at(3, 0)]);
    EXPECT_EQ(r[at(3, 1)], m[at(3, 1)]);
    // Rx and Ry move the columns the right-handed way.
    const Matrix rx = rotate_x(identity(), 1, 0);
    EXPECT_EQ((std::array{rx[at(0, 1)], rx[at(1, 1)], rx[at(2, 1)]}), (std::array{0.0f, 0.0f, 1.0f}));
    const Matrix ry = rotate_y(identity(), 1, 0);
    EXPECT_EQ((std::array{ry[at(0, 0)], ry[at(1, 0)], ry[at(2, 0)]}), (std::array{0.0f, 0.0f, -1.0f}));
}

TEST(NativeAffine, TranslateRoundsRowsZeroAndOneBetweenAdditions) {
    Matrix m = identity();
    m[at(0, 3)] = 1;
    m[at(0, 0)] = std::ldexp(1.0f, -30);
    m[at(0, 1)] = -std::ldexp(1.0f, -30);
    m[at(0, 2)] = 0;
    EXPECT_EQ(bits_of(translate(m, {1, 1, 1})[at(0, 3)]), 0x3F7FFFFFu);
    EXPECT_EQ(bits_of(translate_xyz(m, {1, 1, 1})[at(0, 3)]), 0x3F800000u);
    // Row 2 keeps its 53 bits in `translate`.
    Matrix r2 = identity();
    r2[at(2, 3)] = 1;
    r2[at(2, 0)] = std::ldexp(1.0f, -30);
    r2[at(2, 1)] = -std::ldexp(1.0f, -30);
    r2[at(2, 2)] = 0;
    EXPECT_EQ(bits_of(translate(r2, {1, 1, 1})[at(2, 3)]), 0x3F800000u);
    // An axis of 3 moves the translation by d times itself.
    EXPECT_EQ(translate_axis(translation(1, 2, 3), 3, 2)[at(1, 3)], 6.0f);
    EXPECT_EQ(translate_axis(scale(3), 1, 2)[at(1, 3)], 6.0f);
}

TEST(NativeAffine, Conversions) {
    struct FtolCase {
        double value;
        std::optional<std::int32_t> expected;
    };
    const FtolCase cases[] = {
        {2147483647.0, 2147483647}, {2147483648.0, std::nullopt}, {-2147483649.0, std::nullopt},
        {-2147483648.0, INT32_MIN}, {-7.9, -7},                   {1e30, std::nullopt},
        {0.99, 0},                  {-0.0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ftol(*X87Chop53::load_f64(std::bit_cast<std::uint64_t>(c.value))), c.expected) << c.value;

    const X87Value third = *X87Chop53::div(X87Chop53::load_i32(1), X87Chop53::load_i32(3));
    EXPECT_EQ(bits_of(store(third).value()), 0x3EAAAAAAu);
    EXPECT_FALSE(store(*X87Chop53::load_f64(std::bit_cast<std::uint64_t>(3.5e38))));
    EXPECT_EQ(bits_of(store(X87Value{std::uint64_t{1} << 52, -150, false}).value()), 0u);

    EXPECT_EQ(load(f32_bits(1)), (X87Value{std::uint64_t{1} << 52, -149, false}));
    EXPECT_FALSE(load(kInf));
    EXPECT_FALSE(load(std::numeric_limits<float>::quiet_NaN()));
}

TEST(NativeAffine, BrokenInvariantsStopWithTheirNames) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Matrix bad_basis = identity();
    bad_basis[at(1, 0)] = bad_basis[at(1, 1)] = bad_basis[at(1, 2)] = nan;
    Matrix bad_translation = identity();
    bad_translation[at(2, 3)] = kInf;
    const Matrix huge = scale(std::ldexp(1.0f, 120));
    const float big = std::ldexp(1.0f, 120);
    struct Case {
        const char* what;
        std::function<void()> run;
        std::string message;
    };
    const std::string overflow = "StoreOverflow { format: \"f32\" }";
    const std::string non_finite = "NonFiniteInput { format: \"f32\" }";
    const Case cases[] = {
        {"rotate_x basis", [&] { rotate_x(bad_basis, 0, 1); }, "finite voxel basis"},
        {"rotate_z entry", [&] { rotate_z(identity(), nan, 1); }, "finite table entry"},
        {"rotate_z overflow", [&] { rotate_z(huge, 1.0f, big); }, overflow},
        {"rotate_y basis", [&] { rotate_y(bad_basis, 0, 1); }, "voxel basis is finite: " + non_finite},
        {"rotate_y entry", [&] { rotate_y(identity(), 0, kInf); }, "voxel basis is finite: " + non_finite},
        {"rotate_y overflow", [&] { rotate_y(huge, 1.0f, big); }, "rotation fits a float: " + overflow},
        {"translate translation", [&] { translate(bad_translation, {1, 1, 1}); }, "finite voxel translation"},
        {"translate vector", [&] { translate(identity(), {nan, 1, 1}); }, non_finite},
        {"translate final store", [&] { translate(huge, {0, 0, big}); }, "translation fits float"},
        {"translate rounded store", [&] { translate(huge, {big, 0, 0}); }, overflow},
        {"translate_xyz vector", [&] { translate_xyz(identity(), {1, kInf, 1}); }, "finite native translation"},
        {"translate_xyz basis", [&] { translate_xyz(bad_basis, {1, 1, 1}); }, non_finite},
        {"translate_xyz store", [&] { translate_xyz(huge, {big, 0, 0}); }, "native translation fits float"},
        {"translate_axis d", [&] { translate_axis(identity(), 0, nan); }, "finite native translation"},
        {"translate_axis basis", [&] { translate_axis(bad_basis, 0, 1); }, "finite voxel basis"},
        {"translate_axis translation", [&] { translate_axis(bad_translation, 0, 1); }, "finite voxel translation"},
        {"translate_axis store", [&] { translate_axis(huge, 1, big); }, "native translation fits float"},
    };
    for (const auto& c : cases) EXPECT_EQ(fatal_message(c.run), c.message) << c.what;
    // Only what an operation reads must be finite.
    Matrix loose = identity();
    loose[at(3, 1)] = nan;
    loose[at(0, 3)] = kInf;
    EXPECT_NO_THROW(rotate_x(loose, 0, 1));
    EXPECT_NO_THROW(rotate_y(loose, 0, 1));
    EXPECT_NO_THROW(rotate_z(loose, 0, 1));
}

// Random finite f32 with moderate exponents, so no chain overflows; zeros,
// units and exact table-like values come up often.
float random_f32(std::mt19937_64& rng) {
    switch (rng() % 8) {
        case 0: return 0.0f;
        case 1: return (rng() & 1) ? 1.0f : -1.0f;
        case 2: return -0.0f;
        default: break;
    }
    const std::uint32_t exponent = 127 - 24 + static_cast<std::uint32_t>(rng() % 48);
    return f32_bits(static_cast<std::uint32_t>(rng() & 0x807FFFFFu) | (exponent << 23));
}

Matrix random_matrix(std::mt19937_64& rng) {
    Matrix m{};
    for (auto& e : m) e = random_f32(rng);
    return m;
}

TEST(NativeAffine, ChainsMatchTheX87Unit) {
    REQUIRE_X87_HARDWARE();
    std::mt19937_64 rng(1106);
    const std::uint64_t n = iterations(12000, 20);
    for (std::uint64_t round = 0; round < n; ++round) {
        const Matrix a = random_matrix(rng);
        const Matrix b = random_matrix(rng);
        const Point p{random_f32(rng), random_f32(rng), random_f32(rng)};
        const float s = random_f32(rng), c = random_f32(rng), d = random_f32(rng);
        const std::size_t axis = rng() % 4;

        ASSERT_TRUE(same_bits(matrix_product(a, b).value(), hw::product(a, b))) << round;
        const Point tp = transform_point(a, p).value();
        const Point hw_tp = hw::transform_point(a, p);
        for (std::size_t i = 0; i < 3; ++i) ASSERT_EQ(bits_of(tp[i]), bits_of(hw_tp[i])) << round;
        ASSERT_TRUE(same_bits(rotate_x(a, s, c), hw::rotate_x(a, s, c))) << round;
        ASSERT_TRUE(same_bits(rotate_y(a, s, c), hw::rotate_y(a, s, c))) << round;
        ASSERT_TRUE(same_bits(rotate_z(a, s, c), hw::rotate_z(a, s, c))) << round;
        ASSERT_TRUE(same_bits(translate(a, p), hw::translate(a, p))) << round;
        ASSERT_TRUE(same_bits(translate_xyz(a, p), hw::translate_xyz(a, p))) << round;
        ASSERT_TRUE(same_bits(translate_axis(a, axis, d), hw::translate_axis(a, axis, d))) << round;
    }
}

}  // namespace
}  // namespace zarnik::util::classic::affine
