#include "util/wrapping.h"

#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

namespace zarnik::util {
namespace {

// The results are checked against the unsigned arithmetic of a wider type,
// reduced modulo the width: an oracle that cannot itself overflow.
TEST(Wrapping, SumsDifferencesAndProductsWrapAtTheirWidth) {
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    const std::int32_t values[] = {0, 1, -1, 2, 7, -7, 65536, -65536, kMax, kMin, kMax - 1, kMin + 1};
    for (std::int32_t a : values) {
        for (std::int32_t b : values) {
            const auto ua = static_cast<std::uint64_t>(static_cast<std::int64_t>(a));
            const auto ub = static_cast<std::uint64_t>(static_cast<std::int64_t>(b));
            EXPECT_EQ(static_cast<std::uint32_t>(wrapping_add(a, b)), static_cast<std::uint32_t>(ua + ub)) << a << "+" << b;
            EXPECT_EQ(static_cast<std::uint32_t>(wrapping_sub(a, b)), static_cast<std::uint32_t>(ua - ub)) << a << "-" << b;
            EXPECT_EQ(static_cast<std::uint32_t>(wrapping_mul(a, b)), static_cast<std::uint32_t>(ua * ub)) << a << "*" << b;
        }
    }
    EXPECT_EQ(wrapping_neg(kMin), kMin);
}

TEST(Wrapping, NarrowTypesDoNotPromoteIntoSignedOverflow) {
    // 0xFFFF * 0xFFFF overflows int after promotion; the helper must not.
    EXPECT_EQ(wrapping_mul<std::uint16_t>(0xFFFF, 0xFFFF), 1);
    EXPECT_EQ(wrapping_add<std::int16_t>(32767, 1), -32768);
    EXPECT_EQ(wrapping_sub<std::uint8_t>(0, 1), 255);
    EXPECT_EQ(wrapping_add<std::uint64_t>(~0ULL, 2), 1ULL);
}

TEST(Wrapping, SaturatingCastClampsToTheTargetRange) {
    EXPECT_EQ(saturating_cast<std::int32_t>(std::int64_t{1} << 40), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(saturating_cast<std::int32_t>(-(std::int64_t{1} << 40)), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(saturating_cast<std::uint16_t>(-5), 0);
    EXPECT_EQ(saturating_cast<std::uint32_t>(std::uint64_t{~0ULL}), std::numeric_limits<std::uint32_t>::max());
    EXPECT_EQ(saturating_cast<std::int8_t>(-128), -128);
    EXPECT_EQ(saturating_cast<std::int64_t>(std::uint64_t{~0ULL}), std::numeric_limits<std::int64_t>::max());
}

}  // namespace
}  // namespace zarnik::util
