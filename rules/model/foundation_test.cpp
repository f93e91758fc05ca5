#include "rules/model/foundation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "util/fatal.h"
#include "util/save/save_codec.h"
#include "util/save/save_codec_impl.h"
#include "util/save/saved_json.h"

namespace zarnik::rules::model {
namespace {

std::vector<CellOffset> cells_of(const Foundation& f) {
    auto c = f.cell_offsets();
    return {c.begin(), c.end()};
}

CustomFoundation square_custom() {
    CustomFoundation c;
    c.width = 2;
    c.height = 2;
    c.cells = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
    c.outline.assign(11, kFoundationEndMarker);
    return c;
}

TEST(Foundation, StockShapesWalkRowByRowAndMatchTheirSize) {
    for (std::uint8_t row = 0; row < kStockShapeCount; ++row) {
        const Foundation f = Foundation::stock(row);
        auto [w, h] = f.dimensions();
        EXPECT_EQ(w, kStockShapes[row].width);
        EXPECT_EQ(h, kStockShapes[row].height);
        const auto cells = cells_of(f);
        if (row == kRefineryRow) {
            EXPECT_EQ(cells, std::vector<CellOffset>(kRefineryCells.begin(), kRefineryCells.end()));
            continue;
        }
        std::vector<CellOffset> expect;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) expect.emplace_back(x, y);
        EXPECT_EQ(cells, expect) << kStockShapes[row].name;
        EXPECT_EQ(f.cell_offsets().size(), expect.size());
        for (auto [x, y] : expect) EXPECT_TRUE(f.contains_cell_offset(x, y));
        EXPECT_FALSE(f.contains_cell_offset(static_cast<std::int16_t>(w), 0));
        EXPECT_FALSE(f.contains_cell_offset(0, static_cast<std::int16_t>(h)));
        EXPECT_FALSE(f.contains_cell_offset(-1, 0));
    }
}

TEST(Foundation, NameLookupFoldsCaseAndRefusesLongNames) {
    EXPECT_EQ(stock_row_by_name("3X3REFINERY"), 9);
    EXPECT_EQ(stock_row_by_name("3x3refinery"), 9);
    EXPECT_EQ(stock_row_by_name("6x4"), 20);
    EXPECT_EQ(stock_row_by_name("0X0"), 21);
    EXPECT_EQ(stock_row_by_name("3x3Refinery     "), 0);  // 16 bytes
    EXPECT_EQ(stock_row_by_name("Custom"), 0);
    EXPECT_EQ(stock_row_by_name(""), 0);
    EXPECT_EQ(foundation_cell_offsets("3x2"), (std::vector<CellOffset>{{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}}));
    EXPECT_TRUE(foundation_cell_offsets("0x0").empty());
}

TEST(Foundation, RefineryBoundsAndMembership) {
    const Foundation f = Foundation::stock(9);
    EXPECT_FALSE(f.contains_cell_offset(2, 1));
    EXPECT_TRUE(f.contains_cell_offset(2, 2));
    EXPECT_EQ(f.cell_bounds(), (CellBounds{0, 0, 2, 2}));
    EXPECT_EQ(f.text(), "3x3Refinery");
}

TEST(Foundation, EmptyShapesHaveZeroBoundsAndKeepTheCursor) {
    const Foundation zero = Foundation::stock(21);
    EXPECT_EQ(zero.dimensions(), (std::pair<std::uint16_t, std::uint16_t>{0, 0}));
    EXPECT_TRUE(cells_of(zero).empty());
    EXPECT_EQ(zero.cell_bounds(), CellBounds{});
    EXPECT_FALSE(zero.contains_cell_offset(0, 0));
    EXPECT_EQ(zero.placement_origin_at_cursor(7, 9), (std::pair<std::uint16_t, std::uint16_t>{7, 9}));

    CustomFoundation c = square_custom();
    c.width = 0;
    c.cells.clear();
    const Foundation empty_custom = Foundation::custom(c);
    EXPECT_TRUE(empty_custom.valid());
    EXPECT_EQ(empty_custom.dimensions(), (std::pair<std::uint16_t, std::uint16_t>{0, 2}));
    EXPECT_EQ(empty_custom.cell_bounds(), CellBounds{});
    EXPECT_FALSE(empty_custom.contains_cell_offset(0, 0));
}

TEST(Foundation, PlacementOriginCentresBySpanWithWrap) {
    struct Case {
        std::uint8_t row;
        std::uint16_t cx, cy, ox, oy;
    };
    const Case cases[] = {
        {0, 5, 5, 5, 5}, {3, 5, 5, 5, 5}, {6, 5, 5, 4, 4}, {18, 5, 5, 4, 4},
        {20, 5, 5, 3, 4}, {6, 0, 0, 65535, 65535}, {3, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Foundation::stock(c.row).placement_origin_at_cursor(c.cx, c.cy),
                  (std::pair<std::uint16_t, std::uint16_t>{c.ox, c.oy}))
            << kStockShapes[c.row].name;
    }
}

TEST(Foundation, CustomShapesWalkStoredCellsAndSearchThem) {
    CustomFoundation c = square_custom();
    c.cells = {{512, 0}, {513, 4}};
    const Foundation f = Foundation::custom(c);
    EXPECT_EQ(f.cell_bounds(), (CellBounds{512, 0, 513, 4}));
    EXPECT_TRUE(f.contains_cell_offset(513, 4));
    EXPECT_FALSE(f.contains_cell_offset(513, 0));
    EXPECT_EQ(f.text(), "Custom");
    EXPECT_EQ(f.dimensions_leptons(), (std::pair<std::int32_t, std::int32_t>{512, 512}));
    EXPECT_EQ(f.height_with_bib(true, true), 3);
    EXPECT_EQ(f.height_with_bib(true, false), 2);
}

TEST(Foundation, ValidityOfEachVariant) {
    EXPECT_TRUE(Foundation::stock(21).valid());
    EXPECT_FALSE(Foundation::stock(22).valid());
    EXPECT_FALSE(Foundation::invalid_custom().valid());
    EXPECT_TRUE(Foundation::custom(square_custom()).valid());
    auto broken = [](auto edit) {
        CustomFoundation c = square_custom();
        edit(c);
        return Foundation::custom(c).valid();
    };
    EXPECT_FALSE(broken([](CustomFoundation& c) { c.width = 65536; }));
    EXPECT_FALSE(broken([](CustomFoundation& c) { c.height = -1; }));
    EXPECT_FALSE(broken([](CustomFoundation& c) { c.width = c.height = 65535; }));  // product overflows i32
    EXPECT_FALSE(broken([](CustomFoundation& c) { c.outline.pop_back(); }));
    EXPECT_FALSE(broken([](CustomFoundation& c) { c.outline.back() = {0, 0}; }));
    EXPECT_FALSE(broken([](CustomFoundation& c) { std::swap(c.cells[0], c.cells[1]); }));
    EXPECT_FALSE(broken([](CustomFoundation& c) { c.cells[1] = c.cells[0]; }));
    EXPECT_FALSE(broken([](CustomFoundation& c) { c.cells.push_back(kFoundationEndMarker); }));
}

TEST(Foundation, InvalidCustomQueriesAreFatal) {
    const Foundation f = Foundation::invalid_custom();
    EXPECT_THROW((void)f.dimensions(), util::FatalError);
    EXPECT_THROW((void)f.cell_offsets(), util::FatalError);
    EXPECT_THROW((void)f.contains_cell_offset(0, 0), util::FatalError);
    try {
        (void)f.cell_bounds();
        FAIL();
    } catch (const util::FatalError& e) {
        EXPECT_EQ(e.invariant(), "internal error: entered unreachable code: invalid foundation rejected before projection");
    }
    EXPECT_EQ(f.text(), "Custom");
}

TEST(Foundation, HashContribution) {
    auto hash = [](const Foundation& f) {
        util::save::StateHasher h;
        f.hash_into(h);
        return h.state();
    };
    util::save::StateHasher three;
    three.write_word(std::uint64_t{3});
    EXPECT_EQ(hash(Foundation::stock(3)), three.state());
    EXPECT_EQ(hash(Foundation::stock(2)), hash(Foundation::invalid_custom()));

    util::save::StateHasher custom;
    for (std::uint64_t v : {1, 2, 2, 4, 0, 0, 0, 1, 1, 0, 1, 1}) custom.write_word(v);
    custom.write_word(std::uint64_t{11});
    for (int i = 0; i < 11; ++i) {
        custom.write_word(std::uint64_t{32767});
        custom.write_word(std::uint64_t{32767});
    }
    EXPECT_EQ(hash(Foundation::custom(square_custom())), custom.state());

    CustomFoundation negative = square_custom();
    negative.cells = {{-1, -2}};
    util::save::StateHasher neg;
    for (std::uint64_t v : {1ull, 2ull, 2ull, 1ull, 0xFFFFull, 0xFFFEull, 11ull}) neg.write_word(v);
    for (int i = 0; i < 22; ++i) neg.write_word(std::uint64_t{32767});
    EXPECT_EQ(hash(Foundation::custom(negative)), neg.state());
}

// Expected bytes from Python's struct module:
//   struct.pack('<IB', 0, 9); struct.pack('<Iii', 1, 2, 1) + struct.pack('<Q', 2) + ...; struct.pack('<I', 2)
std::vector<std::uint8_t> unhex(std::string_view s) {
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i + 1 < s.size(); i += 2)
        out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(s.substr(i, 2)), nullptr, 16)));
    return out;
}

TEST(Foundation, SavedAndJsonForms) {
    namespace sc = util::save::save_codec;
    CustomFoundation c;
    c.width = 2;
    c.height = 1;
    c.cells = {{0, 0}, {1, 0}};
    c.outline.assign(11, kFoundationEndMarker);
    const struct {
        Foundation f;
        std::string hex;
    } cases[] = {
        {Foundation::stock(9), "0000000009"},
        {Foundation::custom(c),
         "010000000200000001000000020000000000000000000000010000000b00000000000000" +
             [] {
                 std::string s;
                 for (int i = 0; i < 11; ++i) s += "ff7fff7f";
                 return s;
             }()},
        {Foundation::invalid_custom(), "02000000"},
    };
    for (const auto& k : cases) {
        auto bytes = sc::serialize(k.f);
        ASSERT_TRUE(bytes.has_value());
        EXPECT_EQ(*bytes, unhex(k.hex));
        auto back = sc::deserialize<Foundation>(*bytes);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(*back, k.f);
    }
    EXPECT_FALSE(sc::deserialize<Foundation>(unhex("03000000")).has_value());

    auto json = [](const Foundation& f) { return util::save::saved_json::to_json(f).value().dump(); };
    EXPECT_EQ(json(Foundation::stock(9)), R"({"Stock":9})");
    EXPECT_EQ(json(Foundation::invalid_custom()), R"("InvalidCustom")");
    CustomFoundation small = c;
    small.outline = {{1, 2}};
    EXPECT_EQ(json(Foundation::custom(small)),
              R"({"Custom":{"width":2,"height":1,"cells":[[0,0],[1,0]],"outline":[[1,2]]}})");
}

TEST(Footprint, CellsAreSkippedAtTheMapEdge) {
    EXPECT_EQ(footprint_cells(Foundation::stock(3), {65535, 10}), (std::vector<MapCell>{{65535, 10}, {65535, 11}}));
    const auto big = footprint_cells(Foundation::stock(6), {20, 30});
    ASSERT_EQ(big.size(), 9u);
    EXPECT_EQ(big.front(), (MapCell{20, 30}));
    EXPECT_EQ(big[1], (MapCell{21, 30}));
    EXPECT_EQ(big.back(), (MapCell{22, 32}));
}

TEST(Footprint, BibFreesTheLastColumn) {
    auto blocking = [](std::uint8_t row, MapCell origin, bool bib) {
        std::vector<MapCell> out;
        walk_movement_blocking(Foundation::stock(row), origin, bib, [&](MapCell c) { out.push_back(c); });
        return out;
    };
    EXPECT_EQ(blocking(8, {10, 10}, true),
              (std::vector<MapCell>{{10, 10}, {11, 10}, {12, 10}, {10, 11}, {11, 11}, {12, 11}}));
    EXPECT_EQ(blocking(8, {10, 10}, false).size(), 8u);
    EXPECT_TRUE(blocking(0, {10, 10}, true).empty());
    // The refinery frees (2,0), (1,1) and (2,2).
    EXPECT_EQ(blocking(9, {0, 0}, true), (std::vector<MapCell>{{0, 0}, {1, 0}, {0, 1}, {0, 2}, {1, 2}}));
    // A walk stops at its first decisive cell.
    int visited = 0;
    EXPECT_TRUE(walk_footprint(Foundation::stock(6), {0, 0}, [&](MapCell c) {
        ++visited;
        return c == MapCell{1, 0};
    }));
    EXPECT_EQ(visited, 2);
}

TEST(Footprint, SameFoundationRule) {
    EXPECT_TRUE(Foundation::stock(6).same_footprint_as(Foundation::stock(6)));
    EXPECT_FALSE(Foundation::stock(6).same_footprint_as(Foundation::stock(9)));
    EXPECT_FALSE(Foundation::stock(3).same_footprint_as(Foundation::custom(square_custom())));
    CustomFoundation other = square_custom();
    other.outline.assign(12, kFoundationEndMarker);
    EXPECT_TRUE(Foundation::custom(square_custom()).same_footprint_as(Foundation::custom(other)));
    other.cells.pop_back();
    EXPECT_FALSE(Foundation::custom(square_custom()).same_footprint_as(Foundation::custom(other)));
}

}  // namespace
}  // namespace zarnik::rules::model
