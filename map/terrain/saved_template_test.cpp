#include "map/terrain/saved_template.h"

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
        for (std::uint16_t x = 0; x < w; ++x)
            cells.push_back(MapCell{0, x, y, 0, static_cast<std::uint8_t>(x + y), 0});
    TerrainBuildInputs in;
    in.cells = cells;
    return *ResolvedTerrainGrid::build(in);
}

SavedTerrainTemplate template_of(std::uint16_t w, std::uint16_t h) {
    return *SavedTerrainTemplate::capture(grid_of(w, h));
}

TEST(SavedTerrainTemplate, CapturedGridsRoundTripThroughTheCodecAndRestore) {
    auto grid = grid_of(3, 2);
    grid.cells.index_mut(4).bridge_facts.fixed_deck_level = 1;  // art base -3
    grid.tile_animations.push_back(TerrainTileAnimation{2, 1, "SMOKE", 1, 2, 3, 4});
    auto t = SavedTerrainTemplate::capture(grid);
    ASSERT_TRUE(t.has_value());
    namespace sc = util::save::save_codec;
    const auto back = sc::deserialize<SavedTerrainTemplate>(*sc::serialize(*t));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, *t);
    SharedCellDummy dummy;
    auto restored = SavedTerrainTemplate::restore_values(*back, dummy);
    ASSERT_TRUE(restored.has_value());
    EXPECT_EQ(restored->width, 3);
    EXPECT_EQ(restored->cells.committed().to_vec(), grid.cells.committed().to_vec());
    EXPECT_EQ(restored->level_span, (LevelSpan{-3, 3}));
    EXPECT_TRUE(restored->shared_cell_dummy.same_as(dummy));
    EXPECT_EQ(restored->cells.hot_cell(5).level, 3);
}

TEST(SavedTerrainTemplate, ValidationNamesTheFirstFault) {
    struct Case {
        const char* name;
        std::function<void(SavedTerrainTemplate&)> damage;
        std::string message;
    };
    const std::vector<Case> cases{
        {"one side zero", [](auto& t) { t.width = 5, t.height = 0; }, "saved terrain dimensions 5x0 exceed the native cell table"},
        {"too wide", [](auto& t) { t.width = 1025; }, "saved terrain dimensions 1025x2 exceed the native cell table"},
        {"cells first", [](auto& t) { t.cells.pop_back(), t.radar_color_valid.pop_back(); },
         "saved terrain cells storage has 5 entries, expected 6"},
        {"radar", [](auto& t) { t.radar_color_valid.pop_back(); },
         "saved terrain radar validity storage has 5 entries, expected 6"},
        {"mask", [](auto& t) { t.native_allocated = std::vector<bool>(7, true); },
         "saved terrain allocation storage has 7 entries, expected 6"},
        {"tube ids", [](auto& t) { t.tube_facts.emplace_back(); },
         "saved terrain Tube native identities storage has 0 entries, expected 1"},
        {"coordinate", [](auto& t) { t.cells[4].rx = 2; }, "saved terrain cell 4 has coordinate (2, 1), expected (1, 1)"},
        {"tube", [](auto& t) { t.cells[2].tube_index = 0; }, "saved terrain cell 2 references missing Tube 0"},
        {"slope", [](auto& t) { t.cells[3].slope_type = 21; }, "saved terrain cell 3 has slope 21, past the slope tables"},
        {"land", [](auto& t) { t.cells[1].land_type = 12; }, "saved terrain cell 1 has invalid LandType 12"},
        {"base land", [](auto& t) { t.cells[1].base_land_type = 200; }, "saved terrain cell 1 has invalid LandType 200"},
        {"zone", [](auto& t) { t.cells[0].zone_type = 8; }, "saved terrain cell 0 has invalid zone type 8"},
        {"overlay zone", [](auto& t) { t.cells[0].overlay_zone_type = 255; },
         "saved terrain cell 0 has invalid zone type 255"},
        {"bridge anchor", [](auto& t) { t.cells[5].bridge_facts.native_anchor = real_cell(6); },
         "saved terrain cell 5 has a bridge anchor at missing cell 6"},
        {"animation outside", [](auto& t) { t.tile_animations.push_back({3, 0, "A", 0, 0, 0, 0}); },
         "saved terrain animation 0 has no allocated cell at (3, 0)"},
        {"animation unallocated",
         [](auto& t) {
             t.native_allocated = std::vector<bool>{true, false, true, true, true, true};
             t.tile_animations.push_back({1, 0, "A", 0, 0, 0, 0});
         },
         "saved terrain animation 0 has no allocated cell at (1, 0)"},
        {"permissions", [](auto& t) { t.tile_burrowing_permissions = std::vector<bool>(65536); },
         "saved terrain has 65536 tile permissions, beyond the physical tile registry limit"},
        {"tube count",
         [](auto& t) {
             t.tube_facts.resize(0x8000);
             t.tube_native_ids.resize(0x8000);
         },
         "saved terrain has 32768 Tubes, beyond the native Tube index range"},
    };
    for (const auto& c : cases) {
        auto t = template_of(3, 2);
        c.damage(t);
        const auto v = t.validate();
        ASSERT_FALSE(v.has_value()) << c.name;
        EXPECT_EQ(v.error().display(), c.message) << c.name;
        EXPECT_FALSE(SavedTerrainTemplate::restore_values(t, SharedCellDummy{}).has_value()) << c.name;
    }
    EXPECT_TRUE(template_of(0, 0).validate().has_value());
}

TEST(SavedTerrainTemplate, LiveLandTravelsIntoAUserLoad) {
    auto t = template_of(3, 2);
    EXPECT_EQ(t.user_load_land_values().error().kind, SavedTerrainError::Kind::BaselineOnlyLand);
    auto live = grid_of(3, 2);
    live.cells.index_mut(2).land_type = 12;
    EXPECT_EQ(t.capture_live_cell_land(live).error().display(), "saved terrain cell 2 has invalid LandType 12");
    EXPECT_EQ(t.land_role, SavedLandRole::Baseline);
    live.cells.index_mut(2).land_type = 2;
    live.cells.index_mut(3).land_type = 7;
    EXPECT_EQ(grid_of(2, 3).width, 2);
    EXPECT_EQ(t.capture_live_cell_land(grid_of(2, 3)).error().kind, SavedTerrainError::Kind::LiveLandShape);
    ASSERT_TRUE(t.capture_live_cell_land(live).has_value());
    EXPECT_EQ(t.land_role, SavedLandRole::LiveEffective);

    const auto values = t.user_load_land_values();
    ASSERT_TRUE(values.has_value());
    auto fresh = grid_of(3, 2);
    fresh.cells.index_mut(3).overlay_blocks = true;
    fresh.cells.index_mut(0).zone_type = 5;
    ASSERT_TRUE(restore_user_loaded_land(fresh, *values).has_value());
    EXPECT_EQ(fresh.cells.hot_cell(2).land_type, 2);
    EXPECT_TRUE(fresh.cells.index(2).ground_walk_blocked);
    EXPECT_TRUE(fresh.cells.index(3).ground_walk_blocked);
    EXPECT_FALSE(fresh.cells.index(1).ground_walk_blocked);
    EXPECT_EQ(fresh.cells.index(0).zone_type, 0);
    EXPECT_TRUE(fresh.zone_types_cleared_by_user_load);

    fresh.native_allocated = std::vector<bool>{true, true, true, true, true, false};
    EXPECT_EQ(restore_user_loaded_land(fresh, *values).error().kind, SavedTerrainError::Kind::LiveLandShape);
}

}  // namespace
}  // namespace zarnik::map::terrain
