#include "util/codecs/read_helpers.h"

#include <gtest/gtest.h>

#include <limits>

namespace zarnik::util::codecs {
namespace {

TEST(ReadHelpersTest, ReadsOnlyWholeValuesInsideTheSlice) {
    const std::uint8_t five[] = {0x01, 0x02, 0x03, 0x04, 0x05};
    EXPECT_EQ(read_u16_le(five, 0), 0x0201);
    EXPECT_EQ(read_u16_le(five, 3), 0x0504);
    EXPECT_EQ(read_u16_le(five, 4), std::nullopt);
    EXPECT_EQ(read_u16_le(five, 5), std::nullopt);
    EXPECT_EQ(read_u16_le(five, 9), std::nullopt);
    EXPECT_EQ(read_u32_le(five, 1), 0x05040302u);
    EXPECT_EQ(read_u32_le(five, 2), std::nullopt);
    EXPECT_EQ(read_u32_le(five, std::numeric_limits<std::size_t>::max()), std::nullopt);
    EXPECT_EQ(read_u16_le({}, 0), std::nullopt);
}

TEST(ReadHelpersTest, FloatIsReinterpretedNotConverted) {
    const std::uint8_t one[] = {0x00, 0x00, 0x80, 0x3F};
    EXPECT_EQ(read_f32_le(one, 0), 1.0f);
    const std::uint8_t nan[] = {0x01, 0x00, 0xC0, 0x7F};  // a signalling-free NaN payload survives
    auto v = read_f32_le(nan, 0);
    ASSERT_TRUE(v.has_value());
    EXPECT_EQ(std::bit_cast<std::uint32_t>(*v), 0x7FC00001u);
    EXPECT_EQ(read_f32_le(one, 1), std::nullopt);
}

}  // namespace
}  // namespace zarnik::util::codecs
