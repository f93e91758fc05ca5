#include "assets/formats/shp_file.h"

#include <gtest/gtest.h>

#include "testsupport/asset_writers.h"

namespace zarnik::assets::formats {
namespace {

using testsupport::Bytes;
using testsupport::ShpFrameDef;

ShpFrameDef frame(std::uint16_t w, std::uint16_t h, std::uint8_t flags, Bytes pixels) {
    ShpFrameDef f;
    f.width = w;
    f.height = h;
    f.flags = flags;
    f.pixels = std::move(pixels);
    return f;
}

TEST(ShpFile, ReadsRawAndRunLengthFrames) {
    ShpFrameDef raw = frame(3, 2, 0, {1, 2, 3, 4, 5, 6});
    raw.x = 10;
    raw.y = 20;
    raw.radar = {9, 8, 7};
    const auto bytes = testsupport::write_shp(64, 48,
                                              {raw, frame(4, 2, 2, {0, 0, 5, 6, 7, 0, 0, 0}),
                                               frame(2, 1, 3, {9, 0}), frame(2, 1, 1, {4, 4}),
                                               frame(0, 5, 2, {})});
    const auto shp = ShpFile::from_bytes(bytes);
    ASSERT_TRUE(shp) << shp.error().display();
    EXPECT_EQ(shp->width, 64);
    EXPECT_EQ(shp->height, 48);
    ASSERT_EQ(shp->frames.size(), 5u);
    EXPECT_EQ(shp->frames[0].pixels, (Bytes{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(shp->frames[0].x, 10);
    EXPECT_EQ(shp->frames[0].y, 20);
    EXPECT_EQ(shp->frames[0].radar_color, (std::array<std::uint8_t, 3>{9, 8, 7}));
    EXPECT_EQ(shp->frames[1].pixels, (Bytes{0, 0, 5, 6, 7, 0, 0, 0}));
    EXPECT_EQ(shp->frames[2].pixels, (Bytes{9, 0}));  // flags 3 selects run-length too
    EXPECT_EQ(shp->frames[2].flags, 3);
    EXPECT_EQ(shp->frames[3].pixels, (Bytes{4, 4}));  // flags 1 is raw
    EXPECT_TRUE(shp->frames[4].pixels.empty());       // empty frame, data offset 0
    EXPECT_EQ(shp->frames[4].height, 5);

    // The single-frame paths agree with the whole read.
    for (std::size_t i = 0; i < 5; ++i) {
        const auto pixels = ShpFile::decode_frame(bytes, i);
        ASSERT_TRUE(pixels);
        EXPECT_EQ(*pixels, shp->frames[i].pixels);
    }
    const auto data = ShpFile::encoded_frame_data(bytes, 3);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->size(), 2u);  // the last frame's data runs to the end of the file
    EXPECT_EQ(ShpFile::decode_frame(bytes, 5).error().display(), "SHP frame index 5 out of range (file has 5 frames)");
    EXPECT_EQ(ShpFile::encoded_frame_data(bytes, 9).error().kind(), store::AssetError::Kind::ShpFrameOutOfRange);

    const auto empty = ShpFile::from_bytes(testsupport::write_shp(7, 9, {}));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->frames.empty());
    EXPECT_EQ(empty->width, 7);
    EXPECT_EQ(empty->height, 9);
}

TEST(ShpFile, HeaderAndFrameErrors) {
    ShpFrameDef short_raw = frame(4, 4, 0, {});
    short_raw.raw_data = Bytes(15, 1);
    ShpFrameDef exact_raw = frame(4, 4, 0, {});
    exact_raw.raw_data = Bytes(16, 1);
    ShpFrameDef zero_offset = frame(2, 2, 0, {1, 1, 1, 1});
    zero_offset.data_offset = 0;
    ShpFrameDef past_end = frame(2, 2, 0, {1, 1, 1, 1});
    past_end.data_offset = 36;  // the file is 8 + 24 + 4 bytes
    Bytes bad_zero = testsupport::write_shp(1, 1, {});
    bad_zero[0] = 1;

    struct Case {
        Bytes bytes;
        std::string text;
    };
    const Case cases[] = {
        {Bytes(7, 0), "Invalid SHP file header: File too small for header: 7 bytes (need at least 8)"},
        {bad_zero, "Invalid SHP file header: First two bytes should be 0 for SHP(KV) format, got 1"},
        {[] {
             Bytes b = testsupport::write_shp(1, 1, {});
             b[6] = 2;
             b.resize(31, 0);
             return b;
         }(),
         "Invalid SHP file header: File too small for 2 frame headers: 31 bytes (need 56)"},
        {testsupport::write_shp(1, 1, {short_raw}),
         "Parse error in SHP file: Frame 0 raw data extends past end of file (15 of 16 bytes)"},
        {testsupport::write_shp(1, 1, {frame(1, 1, 0, {1}), zero_offset}),
         "Parse error in SHP file: Frame 1 is nonempty but has a zero data offset"},
        {testsupport::write_shp(1, 1, {past_end}),
         "Parse error in SHP file: Frame 0 data offset 36 is past end of file (36)"},
        {[] {
             ShpFrameDef no_data = frame(2, 1, 2, {});
             no_data.raw_data = Bytes{};  // runs on into the next frame's single byte
             return testsupport::write_shp(1, 1, {no_data, frame(1, 1, 0, {1})});
         }(),
         "Parse error in SHP file: RLE frame needs 2 pixels but 1 frame bytes cannot produce past 0"},
    };
    for (const Case& c : cases) {
        const auto shp = ShpFile::from_bytes(c.bytes);
        ASSERT_FALSE(shp) << c.text;
        EXPECT_EQ(shp.error().display(), c.text);
    }
    EXPECT_TRUE(ShpFile::from_bytes(testsupport::write_shp(1, 1, {exact_raw})));
}

TEST(ShpFile, PixelBudgets) {
    const auto bytes = testsupport::write_shp(
        10, 10, {frame(10, 10, 0, Bytes(100, 1)), frame(10, 10, 0, Bytes(100, 2))});
    const auto over = ShpFile::from_bytes_bounded(bytes, 199);
    ASSERT_FALSE(over);
    EXPECT_EQ(over.error().display(), "Parse error in SHP file: Decoded frames exceed the presentation pixel budget");
    EXPECT_FALSE(ShpFile::from_bytes_bounded(bytes, 100));
    EXPECT_TRUE(ShpFile::from_bytes_bounded(bytes, 200));  // equal to the remaining budget is accepted
    EXPECT_TRUE(ShpFile::from_bytes_with_budget(bytes, false, 0));  // the flag clear ignores the budget

    // Many frames sharing one frame's data cannot multiply a small file into a
    // huge decode: the whole read stays within the file budget.
    std::vector<ShpFrameDef> frames;
    const std::uint16_t side = 4096;
    Bytes pixels(std::size_t{side} * side, 0);
    frames.push_back(frame(side, side, 2, pixels));
    for (int i = 0; i < 200; ++i) {
        ShpFrameDef shared = frame(side, side, 2, {});
        shared.share_data_of = 0;
        frames.push_back(shared);
    }
    const auto amplified = testsupport::write_shp(side, side, frames);
    EXPECT_LT(amplified.size(), 200'000u);
    const auto refused = ShpFile::from_bytes(amplified);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().display(),
              "Parse error in SHP file: Frames total 3372220416 pixels, past the 268435456-pixel file budget");
}

TEST(ShpFile, RgbaKeepsPaletteColourOfTransparentIndex) {
    std::vector<testsupport::Rgb> entries(256);
    entries[0] = {1, 2, 3};
    entries[5] = {10, 20, 30};
    const auto palette = Palette::from_bytes(testsupport::write_pal(entries));
    ASSERT_TRUE(palette);
    const auto shp = ShpFile::from_bytes(testsupport::write_shp(2, 1, {frame(2, 1, 0, {0, 5})}));
    ASSERT_TRUE(shp);
    const auto rgba = shp->frame_to_rgba(0, *palette);
    ASSERT_TRUE(rgba);
    EXPECT_EQ(*rgba, (Bytes{4, 8, 12, 0, 40, 80, 120, 255}));
    EXPECT_EQ(shp->frame_to_rgba(1, *palette).error().display(), "SHP frame index 1 out of range (file has 1 frames)");
}

TEST(ShpFile, HeaderOnlyQueries) {
    ShpFrameDef a = frame(4, 4, 0, Bytes(16, 1));
    a.x = 65535;
    a.y = 3;
    a.radar = {1, 2, 3};
    ShpFrameDef b = frame(8, 2, 0, Bytes(16, 1));
    b.radar = {4, 5, 6};
    const auto bytes = testsupport::write_shp(30, 40, {a, b, frame(2, 2, 0, Bytes(4, 1))});
    EXPECT_EQ(*ShpFile::canvas_size_from_bytes(bytes), (std::pair<std::uint16_t, std::uint16_t>{30, 40}));
    EXPECT_EQ(*ShpFile::frame_count_from_bytes(bytes), 3);
    EXPECT_EQ(*ShpFile::frame_bounds_from_bytes(bytes, 0), (ShpFrameBounds{-1, 3, 4, 4}));
    EXPECT_EQ(*ShpFile::frame_bounds_from_bytes(bytes, 3), ShpFrameBounds{});
    EXPECT_EQ(*ShpFile::frame_radar_color_from_bytes(bytes, 1), (std::array<std::uint8_t, 3>{4, 5, 6}));
    EXPECT_EQ(*ShpFile::frame_radar_color_from_bytes(bytes, 3), (std::array<std::uint8_t, 3>{}));
    EXPECT_EQ(ShpFile::largest_frame_from_bytes(bytes), 0u);  // 16, 16, 4: the tie keeps the first
    EXPECT_FALSE(ShpFile::frame_count_from_bytes(Bytes(3, 0)));
    EXPECT_EQ(ShpFile::largest_frame_from_bytes(Bytes(3, 0)), 0u);

    struct Case {
        std::vector<std::pair<std::uint16_t, std::uint16_t>> sizes;
        std::uint32_t largest;
    };
    const Case cases[] = {
        {{{2, 2}, {3, 3}, {9, 1}}, 1},
        {{{0, 0}, {0, 5}}, 0},
        {{{1, 1}, {65535, 65535}, {2, 1}}, 2},  // -1 x -1 = 1 does not beat 1; 2 does
        {{{1, 1}, {65535, 2}}, 0},              // negative areas never win
    };
    for (const Case& c : cases) {
        std::vector<ShpFrameDef> frames;
        for (auto [w, h] : c.sizes) {
            ShpFrameDef f = frame(w, h, 0, {});
            f.raw_data = Bytes{1};
            frames.push_back(f);
        }
        EXPECT_EQ(ShpFile::largest_frame_from_bytes(testsupport::write_shp(1, 1, frames)), c.largest);
    }
    // 32768 or more frames read as a negative count.
    Bytes many = testsupport::write_shp(1, 1, {});
    many[7] = 0x80;
    many.resize(8 + 24 * 32768, 0);
    EXPECT_EQ(ShpFile::largest_frame_from_bytes(many), 0u);
}

}  // namespace
}  // namespace zarnik::assets::formats
