#include "map/terrain/cells.h"

#include <gtest/gtest.h>

#include "util/fatal.h"

namespace zarnik::map::terrain {
namespace {

TerrainCells storage(std::size_t n) {
    std::vector<ResolvedTerrainCell> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i].level = static_cast<std::uint8_t>(i % 7);
    return TerrainCells(std::move(v));
}

TEST(TerrainCells, DirtyListCapsAtSixteenThenEverythingIsDirty) {
    auto cells = storage(600);
    for (std::uint64_t i = 0; i < 16; ++i) {
        if (i > 0) cells.get_mut(0);  // a repeat adds nothing
        cells.index_mut(i * 30).level = 9;
    }
    EXPECT_FALSE(cells.hot_all_dirty());
    EXPECT_EQ(cells.hot_dirty_indices().size(), 16u);
    cells.index_mut(599).slope_type = 2;
    EXPECT_TRUE(cells.hot_all_dirty());
    EXPECT_TRUE(cells.hot_dirty_indices().empty());
    for (std::uint64_t i = 0; i < 16; ++i) EXPECT_EQ(cells.hot_cell(i * 30).level, 9);
    EXPECT_EQ(cells.hot_cell(599).slope_type, 2);
    cells.refresh_hot();
    EXPECT_FALSE(cells.hot_all_dirty());
    EXPECT_EQ(cells.hot_cell(599).slope_type, 2);
    EXPECT_EQ(cells.hot_cell(1).level, 1);
}

TEST(TerrainCells, OutOfRangeAccessIsListedButAnswersNone) {
    auto cells = storage(10);
    EXPECT_EQ(cells.get_mut(10), nullptr);
    EXPECT_EQ(cells.get(10), nullptr);
    EXPECT_EQ(cells.hot_dirty_indices(), std::vector<std::uint64_t>{10});
    cells.refresh_hot();
    EXPECT_TRUE(cells.hot_dirty_indices().empty());
    EXPECT_THROW(cells.index(10), util::FatalError);
    try {
        cells.index_mut(11);
    } catch (const util::FatalError& e) {
        EXPECT_EQ(e.invariant(), "terrain cell index in range");
    }
}

TEST(TerrainCells, ShadowCommitsOnlyRecalculatedChanges) {
    auto cells = storage(300);
    cells.begin_shadow(257);
    cells.index_mut(257).level = 12;
    EXPECT_EQ(cells.before_recalc(257)->level, 257 % 7);
    EXPECT_EQ(cells.hot_cell(257).level, 12);
    cells.end_shadow();
    EXPECT_EQ(cells.index(257).level, 12);
    EXPECT_EQ(cells.hot_cell(257).level, 12);
    EXPECT_TRUE(cells.hot_dirty_indices().empty());
    EXPECT_FALSE(cells.shadow_index().has_value());

    // A change to fields a recalculation does not derive is dropped.
    cells.begin_shadow(5);
    cells.index_mut(5).terrain_object_blocks = true;
    cells.index_mut(5).variant = 3;
    cells.end_shadow();
    EXPECT_FALSE(cells.index(5).terrain_object_blocks);
    EXPECT_EQ(cells.index(5).variant, 0);

    cells.begin_shadow(300);
    EXPECT_FALSE(cells.shadow_index().has_value());
    cells.end_shadow();
}

TEST(TerrainCells, RecalcComparisonCoversDerivedFieldsOnly) {
    ResolvedTerrainCell a;
    auto b = a;
    b.radar_left = {9, 9, 9};
    b.bridge_facts.raw_flags = 0x100;
    b.source_tile_index = 44;
    EXPECT_TRUE(recalc_fields_eq(a, b));
    b.base_speed_costs.hover = 0.5f;
    EXPECT_FALSE(recalc_fields_eq(a, b));
    auto c = a;
    c.bridge_layer = BridgeLayer{0, BridgeDirection::Low};
    EXPECT_FALSE(recalc_fields_eq(a, c));
}

}  // namespace
}  // namespace zarnik::map::terrain
