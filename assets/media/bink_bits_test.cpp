#include "assets/media/bink_bits.h"

#include <gtest/gtest.h>

#include "assets/media/bink_decode.h"
#include "testsupport/bink_writer.h"

namespace zarnik::assets::media {
namespace {

TEST(BinkBits, ReadsLeastSignificantBitFirstAcrossBytes) {
    const std::uint8_t one[] = {0b1011'0001};
    BitReader r(one);
    EXPECT_EQ(r.read_bit().value(), true);
    EXPECT_EQ(r.read_bits(3).value(), 0u);
    EXPECT_EQ(r.read_bits(4).value(), 0b1011u);

    // Values straddling bytes match what the test writer put there.
    testsupport::bink::BitWriter w;
    const std::pair<std::uint32_t, unsigned> fields[] = {{5, 3}, {0x1234, 13}, {0xFFFFFFFF, 32}, {0, 1}, {0xABCDE, 20}, {1, 1}};
    for (auto [v, n] : fields) w.put(v, n);
    const auto bytes = w.bytes();
    BitReader back(bytes);
    for (auto [v, n] : fields) EXPECT_EQ(back.read_bits(n).value(), v) << n;
}

TEST(BinkBits, ExhaustionFailsWithoutMoving) {
    const std::uint8_t one[] = {0xFF};
    BitReader r(one, 5, 8);
    auto e = r.read_bits(4);
    ASSERT_FALSE(e);
    EXPECT_EQ(e.error().display(), "Bink error: bitstream exhausted reading 4 bits");
    EXPECT_EQ(r.read_bits(3).value(), 7u);
    auto b = r.read_bit();
    ASSERT_FALSE(b);
    EXPECT_EQ(b.error().display(), "Bink error: bitstream exhausted");
}

TEST(BinkBits, VlcTableBuildAndErrors) {
    std::array<std::uint8_t, 16> codes{}, lengths{};
    for (std::uint8_t i = 0; i < 16; ++i) codes[i] = i, lengths[i] = 4;
    auto table = VlcTable::build(codes, lengths);
    ASSERT_TRUE(table);
    ASSERT_EQ(table->entries().size(), 16u);
    for (std::uint32_t i = 0; i < 16; ++i) EXPECT_EQ(table->entries()[i], i | (4u << 16));

    std::array<std::uint8_t, 16> only_first{};
    only_first[0] = 1;
    auto gaps = VlcTable::build(std::array<std::uint8_t, 16>{}, only_first);
    ASSERT_FALSE(gaps);
    EXPECT_EQ(gaps.error().display(), "Bink error: VLC table has gaps \u2014 codes do not tile the code space");
    auto none = VlcTable::build(codes, std::array<std::uint8_t, 16>{});
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error().display(), "Bink error: VLC max length 0 out of range");
    std::array<std::uint8_t, 16> too_long = lengths;
    too_long[3] = 14;
    EXPECT_EQ(VlcTable::build(codes, too_long).error().display(), "Bink error: VLC max length 14 out of range");
}

TEST(BinkBits, EveryVideoCodeTableDecodesEverySymbol) {
    for (int t = 0; t < 16; ++t) {
        std::array<std::uint8_t, 16> codes, lengths;
        for (int s = 0; s < 16; ++s) codes[s] = bink_code_bits[t][s], lengths[s] = bink_code_lengths[t][s];
        auto table = VlcTable::build(codes, lengths);
        ASSERT_TRUE(table) << t;
        testsupport::bink::BitWriter w;
        for (int s = 15; s >= 0; --s) w.put(codes[s], lengths[s]);
        const auto bytes = w.bytes();
        BitReader r(bytes, 0, w.bit_count());
        for (int s = 15; s >= 0; --s) EXPECT_EQ(table->decode_vlc(r), static_cast<std::uint32_t>(s)) << t;
        EXPECT_EQ(r.position(), w.bit_count());
    }
}

TEST(BinkBits, DecodeNearTheEndPadsWithZerosAndMayPassTheEnd) {
    // Table 13 has 7-bit codes; symbol 0 is the 1-bit code 0, symbol 8 a 7-bit code.
    std::array<std::uint8_t, 16> codes, lengths;
    for (int s = 0; s < 16; ++s) codes[s] = bink_code_bits[13][s], lengths[s] = bink_code_lengths[13][s];
    auto table = VlcTable::build(codes, lengths).value();
    const std::uint8_t data[] = {0b0000'0011};  // two bits left: 1, 1
    BitReader r(data, 0, 2);
    // The bits "11" padded with zeros read as code 0000011 = 3: symbol 3, length 3.
    EXPECT_EQ(table.decode_vlc(r), 3u);
    EXPECT_EQ(r.position(), 3u);
    EXPECT_LT(r.left(), 0);
    EXPECT_FALSE(r.read_bit());
    EXPECT_EQ(table.decode_vlc(r), 0u);  // no bits left: index 0
}

}  // namespace
}  // namespace zarnik::assets::media
