#include "map/terrain/dynamic_cells.h"

#include <gtest/gtest.h>

#include <functional>

#include "util/save/save_codec.h"
#include "util/save/save_codec_impl.h"

namespace zarnik::map::terrain {
namespace {

using files::MapCell;

ResolvedTerrainGrid grid_of(std::uint16_t w, std::uint16_t h) {
    std::vector<MapCell> cells;
    for (std::uint16_t y = 0; y < h; ++y)
        for (std::uint16_t x = 0; x < w; ++x) cells.push_back(MapCell{3, x, y, 0, 1, 0});
    TerrainBuildInputs in;
    in.cells = cells;
    return *ResolvedTerrainGrid::build(in);
}

std::uint64_t digest(const DynamicTerrainCells& d) {
    util::save::StateHasher h;
    d.hash_simulation(h);
    return h.finish();
}

TEST(DynamicTerrainCells, RecordsReplaceAndApplyInKeyOrder) {
    auto grid = grid_of(6, 8);
    ResolvedTerrainCell changed = grid.cells.index(1 * 6 + 5);
    changed.final_tile_index = 40;
    changed.level = 9;
    changed.land_type = 2;
    DynamicTerrainCells d;
    d.record(changed);
    changed.level = 10;
    d.record(changed);
    ResolvedTerrainCell other = grid.cells.index(7 * 6 + 2);
    other.slope_type = 4;
    d.record(other);
    ASSERT_EQ(d.cells.size(), 2u);
    EXPECT_EQ(d.cells.begin()->first, (DynamicCellKey{2, 7}));
    EXPECT_EQ(d.cells.at({5, 1}).level, 10);

    namespace sc = util::save::save_codec;
    EXPECT_EQ(*sc::deserialize<DynamicTerrainCells>(*sc::serialize(d)), d);

    grid.radar_color_valid.get_mut().assign(grid.cell_count(), false);
    EXPECT_EQ(d.apply_to(grid), std::nullopt);
    EXPECT_EQ(grid.cells.hot_cell(1 * 6 + 5).level, 10);
    EXPECT_EQ(grid.cells.hot_cell(1 * 6 + 5).land_type, 2);
    EXPECT_EQ(grid.level_span.max, 10);
    EXPECT_TRUE(grid.radar_color_valid.get()[1 * 6 + 5]);   // new final tile
    EXPECT_FALSE(grid.radar_color_valid.get()[7 * 6 + 2]);  // same tile: presentation untouched
    EXPECT_EQ(grid.cells.index(7 * 6 + 2).slope_type, 4);
}

TEST(DynamicTerrainCells, OutsideCellsAndBadCodesStopTheApplyUntouched) {
    struct Case {
        const char* name;
        DynamicCellKey key;
        std::function<void(DynamicTerrainCellState&)> damage;
    };
    const std::vector<Case> cases{
        {"column past the grid", {6, 0}, [](auto&) {}},
        {"row past the grid", {0, 8}, [](auto&) {}},
        {"land", {0, 0}, [](auto& s) { s.land_type = 12; }},
        {"base land", {0, 0}, [](auto& s) { s.base_land_type = 99; }},
        {"zone", {0, 0}, [](auto& s) { s.zone_type = 8; }},
        {"overlay zone", {0, 0}, [](auto& s) { s.overlay_zone_type = 9; }},
        {"slope", {0, 0}, [](auto& s) { s.slope_type = 21; }},
        {"bridge anchor", {0, 0}, [](auto& s) { s.bridge_facts.native_anchor = real_cell(48); }},
    };
    for (const auto& c : cases) {
        auto grid = grid_of(6, 8);
        const auto before = grid.cells.committed().to_vec();
        DynamicTerrainCells d;
        auto s = DynamicTerrainCellState::of(grid.cells.index(0));
        s.level = 30;
        c.damage(s);
        d.cells[c.key] = s;
        if (c.key < DynamicCellKey{5, 7}) {  // a later entry stays unapplied
            d.cells[{5, 7}] = DynamicTerrainCellState::of(grid.cells.index(47));
            d.cells.at({5, 7}).level = 20;
        }
        EXPECT_EQ(d.apply_to(grid), c.key) << c.name;
        EXPECT_TRUE(grid.cells.committed().to_vec() == before) << c.name;
    }
    auto masked = grid_of(6, 8);
    masked.native_allocated = std::vector<bool>(48, true);
    (*masked.native_allocated)[3] = false;
    EXPECT_FALSE(apply_dynamic_cell_state(masked, 3, 0, DynamicTerrainCellState{}));
}

TEST(DynamicTerrainCells, HashSeesSimulationFieldsOnly) {
    DynamicTerrainCells base;
    base.cells[{5, 1}] = DynamicTerrainCellState{};
    base.cells[{2, 7}] = DynamicTerrainCellState{};
    const auto h0 = digest(base);
    const std::vector<std::pair<const char*, std::function<void(DynamicTerrainCellState&)>>> presentation{
        {"variant", [](auto& s) { s.variant = 3; }},
        {"offset x", [](auto& s) { s.render_offset_x = 7; }},
        {"offset y", [](auto& s) { s.render_offset_y = -7; }},
        {"radar", [](auto& s) { s.radar_left = {1, 2, 3}, s.radar_right = {4, 5, 6}; }},
    };
    for (const auto& [name, change] : presentation) {
        auto d = base;
        change(d.cells.at({2, 7}));
        EXPECT_EQ(digest(d), h0) << name;
    }
    const std::vector<std::pair<const char*, std::function<void(DynamicTerrainCellState&)>>> simulation{
        {"filled clear", [](auto& s) { s.filled_clear = true; }},
        {"damaged data", [](auto& s) { s.has_damaged_data = true; }},
        {"tile", [](auto& s) { s.final_tile_index = -1; }},
        {"ramp", [](auto& s) { s.canonical_ramp = RampDirection::West; }},
        {"anchor", [](auto& s) { s.bridge_facts.native_anchor = dummy_cell(); }},
        {"layer", [](auto& s) { s.bridge_layer = BridgeLayer{0, BridgeDirection::EastWest}; }},
    };
    for (const auto& [name, change] : simulation) {
        auto d = base;
        change(d.cells.at({2, 7}));
        EXPECT_NE(digest(d), h0) << name;
    }
    util::save::StateHasher empty;
    empty.write_word(std::uint64_t{0});
    EXPECT_EQ(digest(DynamicTerrainCells{}), empty.finish());
}

}  // namespace
}  // namespace zarnik::map::terrain
