#include "assets/formats/tmp_file.h"

#include <gtest/gtest.h>

#include "testsupport/asset_writers.h"

namespace zarnik::assets::formats {
namespace {

using testsupport::Bytes;
using testsupport::TmpCellDef;
using testsupport::TmpExtraDef;

// Diamond bytes numbered 1, 2, 3... (wrapping past 255 to 1).
Bytes numbered_diamond(std::uint32_t w, std::uint32_t h, std::uint8_t first = 1) {
    Bytes d(testsupport::diamond_byte_count(w, h));
    std::uint8_t v = first;
    for (auto& b : d) {
        b = v;
        v = v == 255 ? 1 : static_cast<std::uint8_t>(v + 1);
    }
    return d;
}

TmpCellDef plain_cell(std::uint32_t w = 60, std::uint32_t h = 30) {
    TmpCellDef cell;
    cell.diamond_color = numbered_diamond(w, h);
    return cell;
}

TEST(TmpFile, DecodesTheDiamondIntoItsPlanes) {
    TmpCellDef cell = plain_cell();
    cell.diamond_depth = Bytes(900, 77);
    cell.flag_bit2 = true;
    cell.height_level = 4;
    cell.land_type = 5;
    cell.ramp_type = 6;
    cell.radar_left = {1, 2, 3};
    cell.radar_right = {4, 5, 6};
    const auto tmp = TmpFile::from_bytes(testsupport::write_tmp(2, 1, 60, 30, {cell, std::nullopt}));
    ASSERT_TRUE(tmp) << tmp.error().display();
    EXPECT_EQ(tmp->template_width, 2u);
    EXPECT_EQ(tmp->template_height, 1u);
    ASSERT_EQ(tmp->tiles.size(), 2u);
    EXPECT_FALSE(tmp->tiles[1]);
    const TmpTile& tile = *tmp->tiles[0];
    ASSERT_EQ(tile.width, 60u);
    ASSERT_EQ(tile.height, 30u);
    EXPECT_EQ(tile.origin_x, 0);
    EXPECT_EQ(tile.origin_y, 0);
    EXPECT_TRUE(tile.flag_bit2);
    EXPECT_EQ(tile.height_level, 4);
    EXPECT_EQ(tile.land_type, 5);
    EXPECT_EQ(tile.ramp_type, 6);
    EXPECT_EQ(tile.radar_left, (std::array<std::uint8_t, 3>{1, 2, 3}));
    EXPECT_EQ(tile.radar_right, (std::array<std::uint8_t, 3>{4, 5, 6}));

    // Rebuild the expected planes row by row: 4, 8, ..., 60, 56, ..., 4, 0, centred.
    Bytes color(60 * 30, 0), depth(60 * 30, 0);
    const Bytes diamond = numbered_diamond(60, 30);
    std::size_t src = 0;
    for (std::size_t row = 0; row < 30; ++row) {
        const std::size_t w = row < 15 ? 4 * (row + 1) : (row < 29 ? 4 * (29 - row) : 0);
        for (std::size_t k = 0; k < w; ++k) {
            color[row * 60 + (60 - w) / 2 + k] = diamond[src++];
            depth[row * 60 + (60 - w) / 2 + k] = 77;
        }
    }
    EXPECT_EQ(src, 900u);
    EXPECT_EQ(tile.color, color);
    EXPECT_EQ(tile.depth, depth);
    EXPECT_EQ(tile.color[14 * 60], diamond[420]);  // row 14 (after 4 + 8 + ... + 56 bytes) starts at column 0
    EXPECT_EQ(tile.color[28], 1);                                          // row 0 starts at column 28
    for (std::size_t c = 0; c < 60; ++c) EXPECT_EQ(tile.color[29 * 60 + c], 0);  // row 29 is empty
}

TEST(TmpFile, ExtraImageWidensTheDecodedImage) {
    TmpCellDef cell = plain_cell();
    cell.x = 100;
    cell.y = 200;
    cell.diamond_depth = Bytes(900, 50);
    TmpExtraDef extra;
    extra.x = 90;  // dx = -10
    extra.y = 180;  // dy = -20
    extra.width = 20;
    extra.height = 25;
    extra.color.assign(20 * 25, 0);
    extra.depth = Bytes(20 * 25, 99);
    cell.diamond_color[420] = 0;        // diamond row 14, column 0: plane (10, 34)
    extra.color[0] = 7;                 // plane (0, 0)
    extra.color[24 * 20 + 19] = 8;      // plane (19, 24): over the diamond
    cell.extra = extra;
    const auto tmp = TmpFile::from_bytes(testsupport::write_tmp(1, 1, 60, 30, {cell}));
    ASSERT_TRUE(tmp) << tmp.error().display();
    const TmpTile& tile = *tmp->tiles[0];
    EXPECT_EQ(tile.width, 70u);
    EXPECT_EQ(tile.height, 50u);
    EXPECT_EQ(tile.origin_x, -10);
    EXPECT_EQ(tile.origin_y, -20);
    EXPECT_EQ(tile.extra_offset_y, -20);
    // The diamond starts at row 20, its first row at column 10 + 28.
    EXPECT_EQ(tile.color[20 * 70 + 38], 1);
    EXPECT_EQ(tile.depth[20 * 70 + 38], 50);
    EXPECT_EQ(tile.color[0], 7);
    EXPECT_EQ(tile.depth[0], 99);
    // Transparent extra pixels leave the diamond untouched; opaque ones overwrite it.
    const std::size_t under = 24 * 70 + 19;  // diamond row 4 (width 20, columns 20..39) -> column 19 is outside
    EXPECT_EQ(tile.color[under], 8);
    EXPECT_EQ(tile.depth[under], 99);
    const std::size_t kept = 29 * 70 + 38;  // diamond row 9, inside; extra there is 0
    EXPECT_NE(tile.color[kept], 0);
    EXPECT_EQ(tile.depth[kept], 50);

    // Index 0 is opaque inside the diamond, wherever the diamond sits.
    const auto rgba = tmp->tile_to_rgba(0, Palette{});
    ASSERT_TRUE(rgba);
    const auto alpha = [&](std::size_t x, std::size_t y) { return (*rgba)[4 * (y * 70 + x) + 3]; };
    EXPECT_EQ(tile.color[34 * 70 + 10], 0);
    EXPECT_EQ(alpha(10, 34), 255);
    EXPECT_EQ(alpha(9, 34), 0);
    EXPECT_EQ(alpha(69, 34), 255);  // diamond row 14, column 59
    EXPECT_EQ(alpha(0, 0), 255);    // extra colour 7
    EXPECT_EQ(alpha(1, 0), 0);

    // Draw heights from the headers alone.
    const auto fields = TmpFile::pristine_header_fields_from_bytes(testsupport::write_tmp(1, 2, 60, 30, {cell, std::nullopt}));
    ASSERT_TRUE(fields);
    EXPECT_EQ(*fields, (std::vector<std::pair<std::int32_t, bool>>{{50, false}, {30, false}}));
}

TEST(TmpFile, RgbaOpaqueInsideTheDiamondOnly) {
    TmpCellDef cell = plain_cell();
    cell.diamond_color.assign(900, 0);
    cell.diamond_color[0] = 3;
    std::vector<testsupport::Rgb> entries(256);
    entries[0] = {1, 1, 1};
    entries[3] = {2, 2, 2};
    const auto palette = Palette::from_bytes(testsupport::write_pal(entries));
    const auto tmp = TmpFile::from_bytes(testsupport::write_tmp(2, 1, 60, 30, {cell, std::nullopt}));
    ASSERT_TRUE(tmp && palette);
    const auto rgba = tmp->tile_to_rgba(0, *palette);
    ASSERT_TRUE(rgba);
    ASSERT_EQ(rgba->size(), 60u * 30 * 4);
    const auto pixel = [&](std::size_t x, std::size_t y) {
        const std::size_t at = 4 * (y * 60 + x);
        return Bytes(rgba->begin() + static_cast<std::ptrdiff_t>(at), rgba->begin() + static_cast<std::ptrdiff_t>(at + 4));
    };
    EXPECT_EQ(pixel(28, 0), (Bytes{8, 8, 8, 255}));  // index 3
    EXPECT_EQ(pixel(30, 14), (Bytes{4, 4, 4, 255}));  // index 0 in the middle of the diamond
    EXPECT_EQ(pixel(0, 0), (Bytes{4, 4, 4, 0}));      // index 0 in a corner
    EXPECT_EQ(pixel(27, 0), (Bytes{4, 4, 4, 0}));     // just left of row 0
    EXPECT_EQ(pixel(30, 29), (Bytes{4, 4, 4, 0}));    // the empty last row

    EXPECT_EQ(tmp->tile_to_rgba(1, *palette).error().display(), "Invalid TMP file: Tile 1 is an empty cell");
    EXPECT_EQ(tmp->tile_to_rgba(2, *palette).error().display(),
              "TMP tile index 2 out of range (template has 2 cells)");
}

TEST(TmpFile, HeaderErrors) {
    const auto header = [](std::uint32_t w, std::uint32_t h, std::uint32_t tw, std::uint32_t th, std::size_t extra) {
        Bytes b;
        testsupport::put_u32(b, w);
        testsupport::put_u32(b, h);
        testsupport::put_u32(b, tw);
        testsupport::put_u32(b, th);
        b.resize(b.size() + extra, 0);
        return b;
    };
    struct Case {
        Bytes bytes;
        std::string reason;
    };
    const Case cases[] = {
        {Bytes(15, 0), "File too small for header: 15 bytes (need 16)"},
        {header(257, 1, 60, 30, 4),
         "Raw template cell count 257 disagrees with low-byte count 1 (raw dimensions 257x1, decoded 1x1)"},
        {header(256, 0, 60, 30, 4), "Template dimensions contain nonzero high bytes: 256x0"},
        {header(0, 3, 60, 30, 4), "Template dimensions are zero: 0x3"},
        {header(1, 1, 3, 30, 4), "Tile dimensions too small: 3x30 (min 4x2)"},
        {header(1, 1, 60, 1, 4), "Tile dimensions too small: 60x1 (min 4x2)"},
        {header(2, 2, 60, 30, 15), "File too small for offset table: 31 bytes (need 32 for 4 cells)"},
    };
    for (const Case& c : cases) {
        const auto tmp = TmpFile::from_bytes(c.bytes);
        ASSERT_FALSE(tmp) << c.reason;
        EXPECT_EQ(tmp.error().kind(), store::AssetError::Kind::InvalidTmpFile);
        EXPECT_EQ(tmp.error().display(), "Invalid TMP file: " + c.reason);
    }
    // An empty cell only.
    const auto empty = TmpFile::from_bytes(header(1, 1, 60, 30, 4));
    ASSERT_TRUE(empty);
    ASSERT_EQ(empty->tiles.size(), 1u);
    EXPECT_FALSE(empty->tiles[0]);
}

TEST(TmpFile, CellErrors) {
    const Bytes good = testsupport::write_tmp(1, 1, 60, 30, {plain_cell()});
    const auto with_cell_offset = [&](std::uint32_t offset, std::size_t length) {
        Bytes b(good.begin(), good.begin() + 20);
        b.resize(length, 0);
        testsupport::set_u32(b, 16, offset);
        return b;
    };
    const auto patched = [&](std::size_t at, std::uint32_t v) {
        Bytes b = good;
        testsupport::set_u32(b, 20 + at, v);
        return b;
    };
    TmpCellDef narrow = plain_cell(8, 30);
    TmpCellDef big_extra = plain_cell();
    big_extra.extra = TmpExtraDef{0, 0, 1, 1, {1}, {}};
    Bytes far_extra = testsupport::write_tmp(1, 1, 60, 30, {big_extra});
    testsupport::set_u32(far_extra, 20 + 20, 5000);  // extra x

    struct Case {
        Bytes bytes;
        std::string reason;
    };
    const Case cases[] = {
        {with_cell_offset(30, 40), "Tile cell at offset 30 extends past file end (40)"},
        {with_cell_offset(500, 40), "Tile cell at offset 500 extends past file end (40)"},
        {Bytes(good.begin(), good.end() - 1), "Stored diamond color range 72..972 extends past file end 971"},
        {[&] {
             Bytes b = patched(36, 2);
             testsupport::set_u32(b, 20 + 12, 100);
             return b;
         }(),
         "Stored diamond depth range 120..1020 extends past file end 972"},
        {patched(36, 1), "Stored extra color range 20..20 extends past file end 972"},  // 0 x 0 extra at 0 fits
        {testsupport::write_tmp(1, 1, 8, 30, {narrow}), "Diamond row 2 width 12 exceeds tile width 8"},
        {testsupport::write_tmp(1, 1, 100000, 20000, {TmpCellDef{}}),
         "Tile 100000x20000 exceeds the 67108864-byte tile budget"},
        {far_extra, "Decoded tile dimensions 5001x30 exceed 2048 px a side: the extra image's origin is nowhere near its tile"},
        {[&] {
             Bytes b = far_extra;
             testsupport::set_u32(b, 20 + 0, 0x80000000u);  // x
             testsupport::set_u32(b, 20 + 20, 1);            // extra x
             return b;
         }(),
         "Extra X origin 1 cannot be represented relative to stored tile X -2147483648"},
        {[&] {
             Bytes b = far_extra;
             testsupport::set_u32(b, 20 + 20, 0);
             testsupport::set_u32(b, 20 + 4, 0x7FFFFFFFu);  // y
             testsupport::set_u32(b, 20 + 24, 0xFFFFFFF0u);  // extra y
             return b;
         }(),
         "Extra Y origin -16 cannot be represented relative to stored tile Y 2147483647"},
    };
    for (const Case& c : cases) {
        const auto tmp = TmpFile::from_bytes(c.bytes);
        if (c.reason.starts_with("Stored extra color range 20..20")) {
            // A zero-sized extra image is harmless.
            EXPECT_TRUE(tmp);
            continue;
        }
        ASSERT_FALSE(tmp) << c.reason;
        EXPECT_EQ(tmp.error().display(), "Invalid TMP file: " + c.reason);
    }
    EXPECT_EQ(TmpFile::pristine_header_fields_from_bytes(with_cell_offset(30, 40)).error().display(),
              "Invalid TMP file: Invalid TMP header/offset table for native draw dimensions");
}

TEST(TmpFile, SharedCellsStayWithinTheTemplateBudget) {
    // One 2048 x 2048 cell shared by every one of 255 x 255 cells: a file of a
    // few hundred kilobytes would decode to terabytes without a total.
    TmpCellDef cell = plain_cell(4, 2);
    cell.extra = TmpExtraDef{0, 0, 2048, 2048, Bytes(2048 * 2048, 0), {}};
    std::vector<std::optional<TmpCellDef>> cells(255 * 255);
    cells[0] = cell;
    TmpCellDef shared;
    shared.share_of = 0;
    for (std::size_t j = 1; j < cells.size(); ++j) cells[j] = shared;
    const Bytes bytes = testsupport::write_tmp(255, 255, 4, 2, cells);
    const auto tmp = TmpFile::from_bytes(bytes);
    ASSERT_FALSE(tmp);
    EXPECT_EQ(tmp.error().display(), "Invalid TMP file: Decoded tiles total 272734617600 pixels, past the 67108864-pixel template budget");
    // The header-only query still answers.
    const auto fields = TmpFile::pristine_header_fields_from_bytes(bytes);
    ASSERT_TRUE(fields);
    EXPECT_EQ(fields->size(), 255u * 255);
}

TEST(TmpFile, DrawHeightsFromHeaders) {
    TmpCellDef raised = plain_cell();
    raised.y = 40;
    raised.flag_bit2 = true;
    raised.extra = TmpExtraDef{0, 20, 1, 1, {1}, {}};
    const auto fields = TmpFile::pristine_header_fields_from_bytes(
        testsupport::write_tmp(3, 1, 60, 30, {std::nullopt, raised, plain_cell()}));
    ASSERT_TRUE(fields);
    EXPECT_EQ(*fields, (std::vector<std::pair<std::int32_t, bool>>{{30, false}, {50, true}, {30, false}}));
    for (const auto& bad : {Bytes(15, 0), testsupport::write_tmp(0, 1, 60, 30, {})}) {
        EXPECT_FALSE(TmpFile::pristine_header_fields_from_bytes(bad));
    }
}

TEST(TmpFile, DiamondRowWidths) {
    struct Case {
        std::uint32_t height;
        std::vector<std::uint32_t> widths;
    };
    const Case cases[] = {
        {2, {4, 0}},
        {3, {4, 0, 0}},
        {4, {4, 8, 4, 0}},
        {5, {4, 8, 4, 0, 0}},
        {6, {4, 8, 12, 8, 4, 0}},
    };
    for (const Case& c : cases) {
        std::vector<std::uint32_t> widths;
        for (std::uint32_t i = 0; i < c.height; ++i) widths.push_back(formats::tmp_decode::diamond_row_width(i, c.height));
        EXPECT_EQ(widths, c.widths) << c.height;
    }
    EXPECT_EQ(testsupport::diamond_byte_count(60, 30), 900u);
    EXPECT_EQ(testsupport::diamond_byte_count(48, 24), 576u);
}

}  // namespace
}  // namespace zarnik::assets::formats
