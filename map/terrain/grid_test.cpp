#include "map/terrain/grid.h"

#include <gtest/gtest.h>

namespace zarnik::map::terrain {
namespace {

using files::MapCell;

TEST(TerrainGridBuild, GapsOfTheBoundingRectangleAreFilledWithClear) {
    const std::vector<MapCell> cells{{5, 0, 0, 1, 2, 0}, {65535, 2, 1, 0, 3, 9}};
    TerrainBuildInputs in;
    in.cells = cells;
    const auto grid = ResolvedTerrainGrid::build(in);
    ASSERT_TRUE(grid.has_value());
    EXPECT_EQ(grid->width, 3);
    EXPECT_EQ(grid->height, 2);
    ASSERT_EQ(grid->cell_count(), 6u);
    const auto& gap = *grid->cell(1, 0);
    EXPECT_EQ(gap.source_tile_index, -1);
    EXPECT_EQ(gap.final_tile_index, 0);
    EXPECT_TRUE(gap.filled_clear);
    const auto& none = *grid->cell(2, 1);
    EXPECT_EQ(none.final_tile_index, 65535);
    EXPECT_FALSE(none.filled_clear);
    EXPECT_EQ(none.legacy_ice_byte, 9);
    const auto& authored = *grid->cell(0, 0);
    EXPECT_EQ(authored.final_tile_index, 5);
    EXPECT_EQ(authored.final_sub_tile, 1);
    EXPECT_EQ(grid->level_span, (LevelSpan{0, 3}));
    for (std::uint64_t i = 0; i < 6; ++i) {
        EXPECT_EQ(grid->cells.index(i).rx, i % 3);
        EXPECT_EQ(grid->cells.index(i).ry, i / 3);
    }
    EXPECT_EQ(grid->native_tube_indices.size(), 6u);

    const auto empty = ResolvedTerrainGrid::build(TerrainBuildInputs{});
    EXPECT_EQ(empty->width, 0);
    EXPECT_EQ(empty->cell_count(), 0u);
}

TEST(TerrainGridBuild, CellsPastTheNativeTableAreRefusedBeforeAnyAllocation) {
    for (const auto& [x, y] : std::vector<std::pair<std::uint16_t, std::uint16_t>>{{65534, 65534}, {1024, 0}, {0, 1024}}) {
        const std::vector<MapCell> cells{{0, 0, 0, 0, 0, 0}, {0, x, y, 0, 0, 0}};
        TerrainBuildInputs in;
        in.cells = cells;
        const auto grid = ResolvedTerrainGrid::build(in);
        ASSERT_FALSE(grid.has_value());
        EXPECT_EQ(grid.error(), (TerrainError{TerrainError::Kind::Dimensions, x, y, 0}));
    }
    const std::vector<MapCell> edge{{0, 1023, 1023, 0, 0, 0}};
    TerrainBuildInputs in;
    in.cells = edge;
    EXPECT_EQ(ResolvedTerrainGrid::build(in)->width, 1024);
    EXPECT_EQ(TerrainError(TerrainError::Kind::Dimensions, 65534, 65534, 0).display(),
              "ResolvedTerrain: cell (65534, 65534) lies past the 1024 by 1024 native cell table");
}

TEST(TerrainGridBuild, SlopesPastTheSlopeTablesAreRefusedNamingTheCell) {
    const std::vector<MapCell> cells{{1, 0, 0, 0, 0, 0}, {2, 1, 0, 0, 0, 0}, {3, 0, 1, 0, 0, 0}};
    const TileMetadataSource tiles = [](std::uint16_t tile, std::uint8_t) {
        TileMetadata m;
        m.slope_type = tile == 3 ? 21 : 20;
        return m;
    };
    TerrainBuildInputs in;
    in.cells = cells;
    in.tiles = &tiles;
    const auto grid = ResolvedTerrainGrid::build(in);
    ASSERT_FALSE(grid.has_value());
    EXPECT_EQ(grid.error().display(), "ResolvedTerrain: cell (0, 1) has slope type 21, past the slope tables");
}

TEST(TerrainGridBuild, TileFactsGiveLandRampsAndZones) {
    // tile 1: ramp west on blocked ground; 2: water; 3: beach; 4: rock whose wheels cannot move;
    // 5: a tile whose file lacks the sub-tile.
    const std::vector<MapCell> cells{{1, 0, 0, 0, 2, 0}, {2, 1, 0, 0, 0, 0}, {3, 2, 0, 0, 0, 0},
                                     {4, 3, 0, 0, 0, 0}, {5, 4, 0, 2, 0, 0}};
    const TileMetadataSource tiles = [](std::uint16_t tile, std::uint8_t) {
        TileMetadata m;
        m.subtile_entry_valid = tile != 5;
        m.tileset_index = tile;
        switch (tile) {
            case 1: m.slope_type = 1, m.has_ramp = true, m.ground_blocked = true; break;
            case 2: m.land_type = 2; break;
            case 3: m.land_type = 6; break;
            case 4: m.land_type = 3, m.speed_costs.wheel = 0.0f, m.ground_blocked = true; break;
            default: m.land_type = 7; break;
        }
        return m;
    };
    TerrainBuildInputs in;
    in.cells = cells;
    in.tiles = &tiles;
    const auto grid = ResolvedTerrainGrid::build(in);
    ASSERT_TRUE(grid.has_value());
    const auto& ramp = *grid->cell(0, 0);
    EXPECT_EQ(ramp.canonical_ramp, RampDirection::West);
    EXPECT_FALSE(ramp.base_ground_walk_blocked);
    EXPECT_TRUE(ramp.base_build_blocked);
    EXPECT_FALSE(ramp.ground_walk_blocked);
    EXPECT_EQ(grid->cell(1, 0)->zone_type, 4);
    EXPECT_EQ(grid->cell(2, 0)->zone_type, 3);
    EXPECT_EQ(grid->cell(3, 0)->zone_type, 6);
    EXPECT_TRUE(grid->cell(3, 0)->ground_walk_blocked);
    const auto& missing = *grid->cell(4, 0);
    EXPECT_EQ(missing.final_tile_index, 65535);
    EXPECT_EQ(missing.slope_type, 0);
    EXPECT_EQ(missing.tileset_index, std::nullopt);
    EXPECT_EQ(missing.land_type, 7);
    EXPECT_EQ(grid->radar_color_valid.get(), (std::vector<bool>{true, true, true, true, false}));
    EXPECT_EQ(grid->cells.hot_cell(1).land_type, 2);
}

}  // namespace
}  // namespace zarnik::map::terrain

namespace zarnik::map::terrain {
namespace {

TEST(TerrainGridSync, CopiesOnlyWrittenChunksIntoTheSameCopy) {
    std::vector<MapCell> cells;
    for (std::uint16_t y = 0; y < 20; ++y)
        for (std::uint16_t x = 0; x < 40; ++x) cells.push_back(MapCell{1, x, y, 0, 0, 0});
    TerrainBuildInputs in;
    in.cells = cells;
    auto live = *ResolvedTerrainGrid::build(in);
    ResolvedTerrainGrid copy;
    live.sync_into(copy);
    EXPECT_EQ(copy.cells.committed().to_vec(), live.cells.committed().to_vec());
    EXPECT_FALSE(copy.shared_cell_dummy.same_as(live.shared_cell_dummy));

    // Nothing written: nothing copied, the copy keeps its version.
    const auto version = copy.cells.committed().version();
    live.sync_into(copy);
    EXPECT_EQ(copy.cells.committed().version(), version);

    // One write: only its chunk moves; a stray edit of another chunk in the
    // copy survives, which shows the rest was not copied.
    live.cells.index_mut(600).level = 9;
    copy.cells.committed_mut().index_mut(10).level = 77;
    live.sync_into(copy);
    EXPECT_EQ(copy.cells.index(600).level, 9);
    EXPECT_EQ(copy.cells.hot_cell(600).level, 9);
    EXPECT_EQ(copy.cells.index(10).level, 77);
    EXPECT_NE(copy.cells.committed().version(), version);

    // A fresh copy receives everything.
    ResolvedTerrainGrid other;
    live.sync_into(other);
    EXPECT_EQ(other.cells.index(10).level, 0);
    EXPECT_EQ(other.cells.hot_cell(600).level, 9);
}

}  // namespace
}  // namespace zarnik::map::terrain
