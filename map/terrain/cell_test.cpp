#include "map/terrain/cell.h"

#include <gtest/gtest.h>

#include "util/save/save_codec.h"
#include "util/save/save_codec_impl.h"

namespace zarnik::map::terrain {
namespace {

namespace sc = util::save::save_codec;

ResolvedTerrainCell busy_cell() {
    ResolvedTerrainCell c;
    c.rx = 7;
    c.ry = 300;
    c.source_tile_index = -1;
    c.final_tile_index = 65535;
    c.final_sub_tile = 9;
    c.level = 4;
    c.legacy_ice_byte = 2;
    c.tileset_index = 12;
    c.land_type = 5;
    c.slope_type = 3;
    c.height_in_pixels = -15;
    c.render_offset_x = -30;
    c.speed_costs.foot = 0.75f;
    c.speed_costs.winged = 1.0f;
    c.canonical_ramp = RampDirection::East;
    c.terrain_object_occupation = 7;
    c.overlay_zone_type = 6;
    c.zone_type = 2;
    c.bridge_layer = BridgeLayer{8, BridgeDirection::NorthSouth};
    c.bridge_facts.raw_flags = 0x1180;
    c.bridge_facts.family = BridgeStampFamily::Nwse;
    c.bridge_facts.anchor = BridgeAnchorRelation{{3, 4}, BridgeStampSlot::Opposite, BridgeStampFamily::Nwse, 6};
    c.bridge_facts.native_anchor = dummy_cell();
    c.bridge_facts.fixed_deck_level = -2;
    c.tube_index = 1;
    c.radar_left = {1, 2, 3};
    c.radar_right = {250, 251, 252};
    c.has_damaged_data = true;
    return c;
}

TEST(TerrainCell, RecordsRoundTripThroughTheCodecWithAndWithoutOptionals) {
    for (const auto& c : {ResolvedTerrainCell{}, busy_cell()}) {
        auto bytes = sc::serialize(c);
        ASSERT_TRUE(bytes.has_value());
        auto back = sc::deserialize<ResolvedTerrainCell>(*bytes);
        ASSERT_TRUE(back.has_value()) << back.error().display();
        EXPECT_EQ(*back, c);
    }
    const TerrainTileAnimation anim{3, 4, "FIRE01", 1000, -20, 416, -5};
    EXPECT_EQ(*sc::deserialize<TerrainTileAnimation>(*sc::serialize(anim)), anim);
}

TEST(TerrainCell, DirectionIndicesPastTheirVariantsAreRefused) {
    const std::vector<std::uint8_t> four{4, 0, 0, 0};
    const std::vector<std::uint8_t> three{3, 0, 0, 0};
    EXPECT_EQ(sc::deserialize<RampDirection>(four).error().display(),
              "invalid value: integer `4`, expected variant index 0 <= i < 4");
    EXPECT_EQ(sc::deserialize<BridgeDirection>(three).error().display(),
              "invalid value: integer `3`, expected variant index 0 <= i < 3");
    EXPECT_EQ(*sc::deserialize<RampDirection>(three), RampDirection::South);
}

TEST(TerrainCell, TileSentinelsAndRampDirections) {
    ResolvedTerrainCell c;
    c.final_tile_index = 65535;
    c.final_sub_tile = 7;
    EXPECT_FALSE(c.has_final_tile());
    c.final_tile_index = -1;
    EXPECT_FALSE(c.has_final_tile());
    c.final_tile_index = 0;
    EXPECT_TRUE(c.has_final_tile());
    EXPECT_EQ(canonical_ramp_of(0), std::nullopt);
    EXPECT_EQ(canonical_ramp_of(1), RampDirection::West);
    EXPECT_EQ(canonical_ramp_of(4), RampDirection::South);
    EXPECT_EQ(canonical_ramp_of(5), std::nullopt);
}

}  // namespace
}  // namespace zarnik::map::terrain
