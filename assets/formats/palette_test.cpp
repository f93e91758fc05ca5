#include "assets/formats/palette.h"

#include <gtest/gtest.h>

#include "testsupport/asset_writers.h"

namespace zarnik::assets::formats {
namespace {

using testsupport::Bytes;

TEST(Palette, WidensSixBitComponentsWithoutCarryingHighBits) {
    struct Case {
        std::uint8_t stored;
        std::uint8_t widened;
    };
    for (const Case c : {Case{0, 0}, {1, 4}, {63, 252}, {64, 0}, {65, 4}, {255, 252}}) {
        SCOPED_TRACE(int{c.stored});
        const auto palette = Palette::from_bytes(Bytes(768, c.stored));
        ASSERT_TRUE(palette);
        for (const Color& color : palette->colors) ASSERT_EQ(color, (Color{c.widened, c.widened, c.widened, 255}));
    }
    // Channels stay in their places.
    const auto palette = Palette::from_bytes(testsupport::write_pal({{1, 2, 3}, {4, 5, 6}}));
    ASSERT_TRUE(palette);
    EXPECT_EQ((*palette)[0], (Color{4, 8, 12, 255}));
    EXPECT_EQ((*palette)[1], (Color{16, 20, 24, 255}));
    EXPECT_EQ((*palette)[2], (Color{0, 0, 0, 255}));
}

TEST(Palette, RefusesAnyLengthButSevenHundredSixtyEight) {
    for (const std::size_t length : {0u, 767u, 769u, 1024u}) {
        const auto palette = Palette::from_bytes(Bytes(length, 0));
        ASSERT_FALSE(palette);
        EXPECT_EQ(palette.error().kind(), store::AssetError::Kind::InvalidPalSize);
        EXPECT_EQ(palette.error().display(), "Invalid PAL file: expected 768 bytes, got " + std::to_string(length));
    }
}

TEST(Palette, RgbaBytesAndHouseColours) {
    Bytes pal(768);
    for (std::size_t i = 0; i < 768; ++i) pal[i] = static_cast<std::uint8_t>(i % 64);
    const auto palette = Palette::from_bytes(pal);
    ASSERT_TRUE(palette);
    const auto rgba = palette->to_rgba_bytes();
    ASSERT_EQ(rgba.size(), 1024u);
    for (std::size_t i = 0; i < 256; ++i) {
        EXPECT_EQ(rgba[4 * i], palette->colors[i].r);
        EXPECT_EQ(rgba[4 * i + 1], palette->colors[i].g);
        EXPECT_EQ(rgba[4 * i + 2], palette->colors[i].b);
        EXPECT_EQ(rgba[4 * i + 3], 255);
    }

    HouseRamp ramp;
    for (std::size_t k = 0; k < 16; ++k) ramp[k] = Color{static_cast<std::uint8_t>(k), 100, 200, 0};
    const Palette house = palette->with_house_colors(ramp);
    for (std::size_t i = 0; i < 256; ++i) {
        if (i >= 16 && i < 32) {
            EXPECT_EQ(house[i], (Color{static_cast<std::uint8_t>(i - 16), 100, 200, 255}));
        } else {
            EXPECT_EQ(house[i], (*palette)[i]) << i;
        }
    }
    EXPECT_NE(house, *palette);  // the input is a copy, not changed
}

TEST(Vpl, ReadsTablesAndRefusesShortFiles) {
    Bytes tables(3 * 256);
    for (std::size_t i = 0; i < tables.size(); ++i) tables[i] = static_cast<std::uint8_t>(i * 7);
    auto bytes = testsupport::write_vpl(16, 31, tables);
    bytes.resize(bytes.size() + 100, 0xEE);  // trailing bytes are ignored
    const auto vpl = VplFile::from_bytes(bytes);
    ASSERT_TRUE(vpl);
    EXPECT_EQ(vpl->remap_start, 16u);
    EXPECT_EQ(vpl->remap_end, 31u);
    EXPECT_EQ(vpl->section_count, 3u);
    EXPECT_EQ(vpl->tables, tables);

    const auto empty = VplFile::from_bytes(testsupport::write_vpl(0, 0, {}));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->tables.empty());

    struct Case {
        Bytes bytes;
        std::string text;
    };
    auto one_short = testsupport::write_vpl(0, 0, Bytes(255), 1);  // 1039 bytes
    auto huge = testsupport::write_vpl(0, 0, Bytes(256), 0xFFFFFFFF);
    const Case cases[] = {
        {Bytes(783, 0), "Parse error in VPL file: File too small: 783 bytes (need at least 784)"},
        {Bytes(8, 0), "Parse error in VPL file: File too small: 8 bytes (need at least 784)"},
        {one_short, "Parse error in VPL file: File too small for 1 sections: 1039 bytes hold 0"},
        {huge, "Parse error in VPL file: File too small for 4294967295 sections: 1040 bytes hold 1"},
    };
    for (const Case& c : cases) {
        const auto result = VplFile::from_bytes(c.bytes);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().display(), c.text);
    }
}

}  // namespace
}  // namespace zarnik::assets::formats
