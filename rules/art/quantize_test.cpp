#include "rules/art/quantize.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace zarnik::rules::art {
namespace {

TEST(Quantize, OzzarFacingBuckets) {
    EXPECT_EQ(quantize::ozzar_facing_bucket(8, 0), 1u);
    EXPECT_EQ(quantize::ozzar_facing_bucket(32, 0), 4u);
    EXPECT_EQ(quantize::ozzar_facing_bucket(65536, 65535), 73727u);
    EXPECT_EQ(quantize::ozzar_facing_bucket(0xFFFFFFFF, 0), 8192u);
    for (std::uint32_t count : {0u, 1u, 4u, 7u})
        for (std::uint32_t f = 0; f < 65536; f += 97)
            EXPECT_EQ(quantize::ozzar_facing_bucket(count, static_cast<std::uint16_t>(f)), 0u) << count;

    // The facing turned by an eighth and rounded to the closest of 2^b buckets,
    // halves upward, against a floating-point rounding of the same quantity.
    for (int b = 3; b <= 15; ++b) {
        const std::uint32_t count = 1u << b;
        for (std::uint32_t f = 0; f < 65536; ++f) {
            const double position = (f + 8192.0) * count / 65536.0;
            const auto expected = static_cast<std::uint32_t>(std::floor(position + 0.5)) & (count - 1);
            ASSERT_EQ(quantize::ozzar_facing_bucket(count, static_cast<std::uint16_t>(f)), expected) << b << " " << f;
            // Only the largest power of two not above the count matters.
            ASSERT_EQ(quantize::ozzar_facing_bucket(count + count / 2, static_cast<std::uint16_t>(f)), expected);
        }
    }
}

}  // namespace
}  // namespace zarnik::rules::art
