#include "util/classic/quaternion.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>
#include <string_view>

#include "testsupport/x87_hardware.h"
#include "testsupport/x87_hardware_chains.h"
#include "testsupport/test_env.h"

namespace zarnik::util::classic::quaternion {
namespace {

namespace hw = testsupport::hw_chain;

std::uint32_t bits_of(float f) { return std::bit_cast<std::uint32_t>(f); }

Matrix3x4 rows(std::array<float, 3> r0, std::array<float, 3> r1, std::array<float, 3> r2) {
    return {{{r0[0], r0[1], r0[2], 0}, {r1[0], r1[1], r1[2], 0}, {r2[0], r2[1], r2[2], 0}}};
}

TEST(NativeQuaternion, AxisRotations) {
    struct Case {
        Quaternion q;
        Matrix3x4 m;
    };
    const Case cases[] = {
        {{0, 0, 0, 1}, rows({1, 0, 0}, {0, 1, 0}, {0, 0, 1})},
        {{1, 0, 0, 0}, rows({1, 0, 0}, {0, -1, 0}, {0, 0, -1})},
        {{0, 1, 0, 0}, rows({-1, 0, 0}, {0, 1, 0}, {0, 0, -1})},
        {{0, 0, 1, 0}, rows({-1, 0, 0}, {0, -1, 0}, {0, 0, 1})},
        {{0.5f, 0.5f, 0.5f, 0.5f}, rows({0, 0, 1}, {1, 0, 0}, {0, 1, 0})},
    };
    for (const auto& c : cases) {
        const auto m = quaternion_to_matrix(c.q);
        ASSERT_TRUE(m);
        EXPECT_EQ(*m, c.m) << c.q[0] << " " << c.q[1] << " " << c.q[2] << " " << c.q[3];
        for (const auto& row : *m) EXPECT_EQ(bits_of(row[3]), 0u);
    }
}

TEST(NativeQuaternion, SomeProductsAreRoundedToF32First) {
    const float tiny = std::ldexp(1.0f, -30);
    const auto a = quaternion_to_matrix({0, 0.5f, tiny, 0}).value();
    EXPECT_EQ(bits_of(a[0][0]), 0x3F000000u);  // 0.25 + 2^-60 truncates to 0.25 before doubling
    EXPECT_EQ(bits_of(a[1][1]), 0x3F7FFFFFu);  // 1 − 2^-59 truncated
    const auto b = quaternion_to_matrix({0.5f, tiny, 0, 0}).value();
    EXPECT_EQ(bits_of(b[2][2]), 0x3F000000u);
}

TEST(NativeQuaternion, FailuresAreReturned) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (const Quaternion& q : {Quaternion{inf, 0, 0, 1}, Quaternion{0, 0, 0, nan}, Quaternion{0, -inf, 0, 0}}) {
        const auto m = quaternion_to_matrix(q);
        ASSERT_FALSE(m);
        EXPECT_EQ(m.error(), NativeX87Error::non_finite_input(X87Format::F32));
    }
    const auto big = quaternion_to_matrix({1e30f, 0, 0, 0});
    ASSERT_FALSE(big);
    EXPECT_EQ(big.error(), NativeX87Error::store_overflow(X87Format::F32));
    // 1.5e19 squared still fits f32, but an element 2·(...) does not.
    const auto element = quaternion_to_matrix({0, 1.5e19f, 0, 0});
    ASSERT_FALSE(element);
    EXPECT_EQ(element.error(), NativeX87Error::store_overflow(X87Format::F32));

    const X87Value third = *X87Chop53::div(X87Chop53::load_i32(1), X87Chop53::load_i32(3));
    EXPECT_EQ(stored(third).value(), *X87Chop53::load_f32(0x3EAAAAAA));
    EXPECT_EQ(stored(X87Value{std::uint64_t{1} << 52, 128, false}).error(),
              NativeX87Error::store_overflow(X87Format::F32));
}

Matrix3x4 hardware_conversion(const Quaternion& q) {
    using namespace hw;
    const auto r = [](testsupport::X87Reg v) { return ld(st(v)); };
    const auto twice = [](testsupport::X87Reg v) { return add(v, v); };
    const testsupport::X87Reg one = ld(1.0f);
    const auto [x, y, z, w] = std::array{ld(q[0]), ld(q[1]), ld(q[2]), ld(q[3])};
    const auto xx = mul(x, x), yy = mul(y, y), zz = mul(z, z), xy = mul(x, y), xz = mul(x, z), xw = mul(x, w);
    const auto yz = mul(y, z), yw = mul(y, w), zw = mul(z, w);
    const testsupport::X87Reg e[3][3] = {
        {sub(one, twice(add(r(yy), zz))), twice(sub(xy, zw)), twice(add(xz, r(yw)))},
        {twice(add(xy, zw)), sub(one, twice(add(r(xx), zz))), twice(sub(yz, xw))},
        {twice(sub(r(xz), r(yw))), twice(add(yz, xw)), sub(one, twice(add(r(xx), r(yy))))},
    };
    Matrix3x4 m{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m[i][j] = st(e[i][j]);
    return m;
}

TEST(NativeQuaternion, MatchesTheX87Unit) {
    REQUIRE_X87_HARDWARE();
    const int n = testsupport::sanitized() ? 2000 : 40000;
    std::mt19937_64 rng(1107);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    for (int round = 0; round < n; ++round) {
        Quaternion q;
        if (round % 2 == 0) {  // unit quaternions, as the callers pass
            double c[4], len = 0;
            for (double& v : c) {
                v = unit(rng);
                len += v * v;
            }
            len = std::sqrt(len);
            for (int i = 0; i < 4; ++i) q[i] = static_cast<float>(c[i] / len);
        } else {
            for (float& v : q)
                v = std::bit_cast<float>(static_cast<std::uint32_t>(rng() & 0x807FFFFFu) |
                                         static_cast<std::uint32_t>(127 - 20 + rng() % 30) << 23);
        }
        const auto m = quaternion_to_matrix(q);
        ASSERT_TRUE(m);
        const Matrix3x4 expected = hardware_conversion(q);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 4; ++j) ASSERT_EQ(bits_of((*m)[i][j]), bits_of(expected[i][j])) << round;
    }
}

}  // namespace
}  // namespace zarnik::util::classic::quaternion
