#include "util/big_int.h"
#include "util/fatal.h"

#include <gtest/gtest.h>

#include <random>

namespace zarnik::util {
namespace {

__extension__ typedef unsigned __int128 u128;

BigInt from_u128(u128 v) {
    return (BigInt(static_cast<std::uint64_t>(v >> 64)) << 64) + BigInt(static_cast<std::uint64_t>(v));
}

std::string u128_decimal(u128 v) {
    if (v == 0) return "0";
    std::string s;
    while (v != 0) {
        s.insert(s.begin(), static_cast<char>('0' + static_cast<int>(v % 10)));
        v /= 10;
    }
    return s;
}

// Native 128-bit arithmetic is the oracle for operands that fit in it.
TEST(BigInt, ArithmeticAgreesWithNative128BitValues) {
    std::mt19937_64 rng(12345);
    for (int i = 0; i < 2000; ++i) {
        std::uint64_t a = rng() >> (rng() % 64);
        std::uint64_t b = (rng() >> (rng() % 64)) | 1;
        BigInt ba(a), bb(b);
        EXPECT_EQ((ba + bb).to_decimal(), u128_decimal(u128(a) + b));
        EXPECT_EQ((ba * bb).to_decimal(), u128_decimal(u128(a) * b));
        auto [q, r] = ba.divmod(bb);
        EXPECT_EQ(q.to_u64(), a / b);
        EXPECT_EQ(r.to_u64(), a % b);
        unsigned s = static_cast<unsigned>(rng() % 64);
        EXPECT_EQ((ba << s).to_decimal(), u128_decimal(u128(a) << s));
        EXPECT_EQ((ba >> s).to_u64(), a >> s);
        EXPECT_EQ(ba <=> bb, a <=> b);
        EXPECT_EQ(ba.bit_length(), a == 0 ? 0u : 64u - static_cast<unsigned>(__builtin_clzll(a)));
        if (a >= b) {
            EXPECT_EQ((ba - bb).to_u64(), a - b);
        } else {
            EXPECT_EQ((bb - ba).to_u64(), b - a);
            EXPECT_EQ((ba - bb).sign(), -1);
        }
    }
}

TEST(BigInt, SignedDivisionTruncatesLikeC) {
    const std::int64_t cases[][2] = {{7, 2}, {-7, 2}, {7, -2}, {-7, -2}, {0, 5}, {-1, 3}};
    for (auto [n, d] : cases) {
        auto [q, r] = BigInt::from_i64(n).divmod(BigInt::from_i64(d));
        EXPECT_EQ(q, BigInt::from_i64(n / d)) << n << "/" << d;
        EXPECT_EQ(r, BigInt::from_i64(n % d)) << n << "%" << d;
    }
    EXPECT_EQ(BigInt::from_i64(-5) >> 1, BigInt::from_i64(-3));
    EXPECT_THROW((void)BigInt(1).divmod(BigInt()), FatalError);
}

TEST(BigInt, LargeValuesKeepDivisionIdentity) {
    BigInt n = *BigInt::from_decimal("123456789012345678901234567890123456789012345678901234567890");
    BigInt d = *BigInt::from_decimal("987654321098765432109876543");
    auto [q, r] = n.divmod(d);
    EXPECT_EQ(q * d + r, n);
    EXPECT_LT(r, d);
    EXPECT_EQ((n * d).divmod(d).first, n);
    EXPECT_EQ(n.to_decimal(), "123456789012345678901234567890123456789012345678901234567890");
    EXPECT_EQ(BigInt::pow(10, 30).to_decimal(), "1" + std::string(30, '0'));
    EXPECT_EQ(BigInt::pow2(100), BigInt(1) << 100);
    EXPECT_EQ(BigInt::pow2(100).bit_length(), 101u);
    EXPECT_FALSE(BigInt::pow2(64).to_u64().has_value());
    EXPECT_EQ((BigInt::pow2(64) - BigInt(1)).to_u64(), UINT64_MAX);
}

TEST(BigInt, DecimalTextIsStrict) {
    for (const char* bad : {"", "-", "+1", " 1", "1 ", "1e5", "0x10", "12a"}) {
        EXPECT_FALSE(BigInt::from_decimal(bad).has_value()) << bad;
    }
    EXPECT_EQ(BigInt::from_decimal("-0042")->to_decimal(), "-42");
    EXPECT_EQ(BigInt::from_decimal("0")->sign(), 0);
}

TEST(BigInt, ByteFormsRoundTripInBothOrders) {
    const std::vector<std::uint8_t> be = {0x00, 0x01, 0x02, 0x03, 0xFE, 0xFF};
    BigInt v = BigInt::from_be_bytes(be);
    EXPECT_EQ(v.to_u64(), 0x010203FEFFull);
    EXPECT_EQ(v.to_be_bytes(), (std::vector<std::uint8_t>{0x01, 0x02, 0x03, 0xFE, 0xFF}));
    EXPECT_EQ(v.to_be_bytes(8), (std::vector<std::uint8_t>{0, 0, 0, 0x01, 0x02, 0x03, 0xFE, 0xFF}));
    EXPECT_EQ(v.to_le_bytes(), (std::vector<std::uint8_t>{0xFF, 0xFE, 0x03, 0x02, 0x01}));
    EXPECT_EQ(v.to_le_bytes(7), (std::vector<std::uint8_t>{0xFF, 0xFE, 0x03, 0x02, 0x01, 0, 0}));
    EXPECT_EQ(BigInt::from_le_bytes(v.to_le_bytes()), v);
    EXPECT_TRUE(BigInt().to_be_bytes().empty());
    EXPECT_EQ(BigInt().to_be_bytes(2), (std::vector<std::uint8_t>{0, 0}));
    EXPECT_TRUE(BigInt::from_be_bytes({}).is_zero());
    EXPECT_THROW((void)BigInt::from_i64(-1).to_be_bytes(), FatalError);

    std::mt19937 rng(7);
    std::vector<std::uint8_t> big(300);
    for (auto& b : big) b = static_cast<std::uint8_t>(rng());
    big[0] = 0x80;
    EXPECT_EQ(BigInt::from_be_bytes(big).to_be_bytes(), big);
    EXPECT_EQ(BigInt::from_be_bytes(big).bit_length(), 300u * 8);
}

TEST(BigInt, ModularPower) {
    // Textbook RSA: n = 61 * 53, e = 17, d = 2753.
    BigInt n(3233), e(17), d(2753);
    BigInt c = BigInt(65).pow_mod(e, n);
    EXPECT_EQ(c, BigInt(2790));
    EXPECT_EQ(c.pow_mod(d, n), BigInt(65));
    // Fermat over the Mersenne prime 2^127 - 1.
    BigInt p = BigInt::pow2(127) - BigInt(1);
    EXPECT_EQ(BigInt(3).pow_mod(p - BigInt(1), p), BigInt(1));
    // Square-and-multiply in 128-bit arithmetic for 64-bit moduli.
    std::mt19937_64 rng(99);
    for (int i = 0; i < 200; ++i) {
        std::uint64_t base = rng(), exp = rng() % 100000, mod = rng() | 1;
        u128 acc = 1, b = base % mod;
        for (std::uint64_t k = exp; k != 0; k >>= 1) {
            if (k & 1) acc = acc * b % mod;
            b = b * b % mod;
        }
        EXPECT_EQ(BigInt(base).pow_mod(BigInt(exp), BigInt(mod)).to_u64(), static_cast<std::uint64_t>(acc));
    }
    EXPECT_EQ(BigInt(5).pow_mod(BigInt(0), BigInt(1)), BigInt(0));
    EXPECT_THROW((void)BigInt(5).pow_mod(BigInt(1), BigInt()), FatalError);
}

TEST(BigInt, CopiesAreIndependentAndMovesLeaveAValue) {
    BigInt a = from_u128(u128(1) << 100);
    BigInt b = a;
    b += BigInt(1);
    EXPECT_NE(a, b);
    BigInt c = std::move(b);
    EXPECT_EQ(c, a + BigInt(1));
    b = a;  // a moved-from value can be assigned again
    EXPECT_EQ(b, a);
    c = std::move(a);
    EXPECT_EQ(c, b);
}

}  // namespace
}  // namespace zarnik::util
