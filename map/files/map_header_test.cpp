#include "map/files/map_header.h"

#include <gtest/gtest.h>

#include "util/save/save_codec.h"
#include "util/save/saved_json.h"

namespace zarnik::map::files {
namespace {

constexpr auto kClassic = rules::ini::IniDialect::Classic;

rules::ini::IniFile ini(std::string_view text) { return rules::ini::IniFile::from_str(text, kClassic); }

TEST(MapHeaderTest, ReadsSizeLocalSizeTheaterAndFill) {
    struct Case {
        const char* text;
        std::int32_t width, height;
        LocalSize local;
        const char* theater;
        const char* fill;
    };
    const Case cases[] = {
        {"[Map]\nSize=0,0,64,80\nLocalSize=2,4,60,70\nTheater=snow\n", 64, 80, {2, 4, 60, 70}, "SNOW", "Clear"},
        {"[Map]\nSize=0,0,x\n", 50, 50, {0, 0, 0, 0}, "TEMPERATE", "Clear"},
        {"[Map]\nFill=\nLevel=3\n", 0, 0, {0, 0, 0, 0}, "TEMPERATE", "Clear"},  // the reader drops empty values
        {"[Map]\nSize=1,1,30\nLocalSize=3\nFill=  Water  \n", 30, 50, {3, 0, 30, 50}, "TEMPERATE", "Water"},
    };
    for (const auto& c : cases) {
        auto h = parse_header(ini(c.text));
        ASSERT_TRUE(h) << c.text;
        EXPECT_EQ(h->width, c.width) << c.text;
        EXPECT_EQ(h->height, c.height) << c.text;
        EXPECT_EQ(h->local_size, c.local) << c.text;
        EXPECT_EQ(h->theater, c.theater) << c.text;
        EXPECT_EQ(h->fill, c.fill) << c.text;
    }
    auto missing = parse_header(ini("[Basic]\nName=x\n"));
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().display(), "Missing [Map] section in map");
}

TEST(PlayfieldBoundsTest, ClassicMarginsAndEmptyRectangles) {
    struct Case {
        std::int32_t w, h;
        LocalSize rect;
        PlayfieldBounds expect;
    };
    const Case cases[] = {
        {64, 80, {-5, 3, 30, 30}, {64, 2, 3, 25, 30}},
        {64, 80, {64, 3, 30, 30}, {64, 2, 2, 0, 0}},  // left edge at the width: empty
        {64, 80, {0, 0, 0, 0}, {64, 2, 2, 0, 0}},
        {64, 80, {10, 10, 100, 100}, {64, 10, 10, 52, 64}},
        {0, 80, {1, 1, 5, 5}, {0, 2, 2, -4, 0}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PlayfieldBounds::from_raw_local_size(c.w, c.h, c.rect), c.expect) << c.rect.x << "," << c.rect.y;
    }
}

TEST(PlayfieldBoundsTest, ContainmentFollowsTheIsometricDiamond) {
    const auto b = PlayfieldBounds::from_raw_local_size(64, 64, {2, 4, 60, 50});
    // Brute force over the four inequalities, written out independently.
    for (int x = -10; x < 140; x += 3) {
        for (int y = -10; y < 140; y += 5) {
            const int sum = x + y, diff = x - y;
            const bool inside = 64 + 2 * b.off_100 < sum && sum <= 64 + 2 * (b.off_100 + b.off_108) + 2 &&
                                diff < 2 * (b.off_fc + b.off_104) - 64 && y - x < 64 - 2 * b.off_fc;
            ASSERT_EQ(b.contains_geometry_packed(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)), inside);
        }
    }
    // A raised cell just under the top edge counts one lower.
    const int top = 64 + 2 * b.off_100;  // sum must exceed this
    EXPECT_TRUE(b.contains_height_aware_packed(static_cast<std::int16_t>(top - 30), 31, 0, false));
    EXPECT_FALSE(b.contains_height_aware_packed(static_cast<std::int16_t>(top - 30), 31, 0, true));
    EXPECT_FALSE(b.contains_height_aware_packed(static_cast<std::int16_t>(top - 30), 31, 1, false));
}

TEST(CellGridTest, CanonicalCoordinatesFoldRows) {
    const CellGrid small{false}, large{true};
    EXPECT_EQ(small.canonical_coord(-1, 5), (CellXY{511, 4}));
    EXPECT_EQ(small.canonical_coord(600, 5), (CellXY{88, 6}));
    EXPECT_EQ(small.canonical_coord(0, -1), std::nullopt);
    EXPECT_EQ(small.canonical_coord(0, 512), std::nullopt);
    EXPECT_EQ(large.canonical_coord(-1, 0), std::nullopt);
    EXPECT_EQ(large.canonical_coord(1023, 1023), (CellXY{1023, 1023}));
    EXPECT_EQ(large.canonical_coord(1024, 0), (CellXY{0, 1}));
    EXPECT_EQ(small.coord_from_index(262144), std::nullopt);
    EXPECT_EQ(large.coord_from_index(262144), (CellXY{0, 256}));
    EXPECT_EQ(large.coord_from_index(~std::uint64_t{0}), std::nullopt);
    EXPECT_EQ(canonical_cell_coord(511, 511), (CellXY{511, 511}));
}

TEST(CellGridTest, SquareRingOrder) {
    std::vector<std::pair<int, int>> got;
    for (auto c : square_ring_cells(10, 20, 1)) got.push_back(c);
    const std::vector<std::pair<int, int>> want = {{9, 19},  {9, 21},  {10, 19}, {10, 21},
                                                   {11, 19}, {11, 21}, {9, 20},  {11, 20}};
    EXPECT_EQ(got, want);
    got.clear();
    for (auto c : square_ring_cells(3, 4, 0)) got.push_back(c);
    EXPECT_EQ(got, (std::vector<std::pair<int, int>>{{3, 4}, {3, 4}}));
    auto negative = square_ring_cells(0, 0, -1);
    EXPECT_EQ(negative.next(), std::nullopt);
    std::size_t n = 0;
    for ([[maybe_unused]] auto c : square_ring_cells(0, 0, 5)) ++n;
    EXPECT_EQ(n, 40u);  // 8 r
}

TEST(CellGridTest, EdgeCellMovesTowardTheNearerEdge) {
    const auto b = PlayfieldBounds::from_raw_local_size(100, 100, {10, 10, 60, 60});
    // A position far outside to one side lands on the rectangle's edge:
    // evaluate the classic formula independently.
    auto oracle = [&](int x, int y) {
        const int B = b.base, L = b.off_fc, T = b.off_100, W = b.off_104, H = b.off_108;
        int column = B / 2 + ((x - y + (B & 1)) >> 1) - L;
        int row = x + y - B - T;
        if (std::abs(column - W / 2) < std::abs(row - H / 2)) column = column >= W / 2 ? W - 1 : 1;
        else row = row >= H / 2 ? H - 1 : 1;
        const std::uint32_t rt = static_cast<std::uint32_t>(row + T);
        return std::pair<int, int>{static_cast<int>(static_cast<std::uint32_t>(column + L) + ((rt + 1) >> 1)),
                                   static_cast<int>(static_cast<std::uint32_t>(B) + (rt >> 1) -
                                                    static_cast<std::uint32_t>(column + L))};
    };
    for (auto [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {300, 20}, {120, 130}, {-40, 200}, {150, 60}}) {
        EXPECT_EQ(playfield_edge_cell(b, static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)), oracle(x, y));
    }
}

TEST(NativeCellIdentityTest, SavedFormsAndInvalidVariant) {
    const NativeCellIdentity real = native_cell::Real{77};
    const NativeCellIdentity dummy = native_cell::Dummy{};
    auto real_json = util::save::saved_json::to_json(real);
    ASSERT_TRUE(real_json);
    EXPECT_EQ(real_json->dump(), R"({"Real":77})");
    auto dummy_json = util::save::saved_json::to_json(dummy);
    ASSERT_TRUE(dummy_json);
    EXPECT_EQ(dummy_json->dump(), R"("Dummy")");

    auto bytes = util::save::save_codec::serialize(real);
    ASSERT_TRUE(bytes);
    auto back = util::save::save_codec::deserialize<NativeCellIdentity>(*bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, real);
    // Variant number 2 does not exist.
    auto broken = *bytes;
    broken[0] = 2;
    EXPECT_FALSE(util::save::save_codec::deserialize<NativeCellIdentity>(broken));
}

}  // namespace
}  // namespace zarnik::map::files
