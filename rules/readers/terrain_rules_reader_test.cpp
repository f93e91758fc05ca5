#include "rules/readers/terrain_rules_reader.h"

#include <gtest/gtest.h>

#include "util/save/save_codec.h"
#include "util/save/save_codec_impl.h"

namespace zarnik::rules::readers {
namespace {

using namespace model;
using ini::IniFile;

IniFile layer(std::string_view text) { return IniFile::from_str(text, ini::IniDialect::Classic); }

TEST(TerrainRules, LayersReplaceWholeRows) {
    TerrainRules rules = terrain_rules_from_ini(layer("[Road]\nTrack=150%\nFoot=0.5\n[Water]\nFloat=-2\n"), {});
    const auto& road = rules.rows[1].speed_costs;
    EXPECT_EQ(road.track, 1.0f);
    EXPECT_EQ(road.foot, 0.5f);
    EXPECT_EQ(road.wheel, 1.0f);
    EXPECT_EQ(road.winged, 1.0f);
    EXPECT_EQ(rules.rows[2].speed_costs.float_, -2.0f);  // negative speeds stay
    EXPECT_TRUE(rules.rows[2].ground_blocked);
    // No [Rock]: the default row.
    EXPECT_EQ(rules.rows[3], TerrainRules::default_rows()[3]);
    EXPECT_EQ(rules.rows[3].speed_costs.foot, 0.0f);

    apply_terrain_pass(rules, layer("[Road]\nBuildable=yes\n"), {});
    EXPECT_EQ(rules.rows[1].speed_costs.foot, 1.0f);
    EXPECT_TRUE(rules.rows[1].buildable);
    EXPECT_TRUE(rules.valid_saved_state());
    rules.rows[2].ground_blocked = false;
    EXPECT_FALSE(rules.valid_saved_state());
    rules.rows[2].ground_blocked = true;
    rules.rows[5].speed_costs.hover.reset();
    EXPECT_FALSE(rules.valid_saved_state());
}

TEST(TerrainRules, SpeedMultipliersAndTheOnePercentTest) {
    SpeedCostProfile p;
    p.hover = 0.25f;
    p.float_ = 0.75f;
    p.foot = 1.5f;
    EXPECT_EQ(p.native_speed_multiplier_for(3), 0.25);
    EXPECT_EQ(p.native_speed_multiplier_for(5), 0.75);
    EXPECT_EQ(p.native_speed_multiplier_for(0), 1.0);  // capped
    EXPECT_EQ(p.native_speed_multiplier_for(1), 1.0);  // absent
    EXPECT_EQ(p.native_speed_multiplier_for(9), 1.0);
    EXPECT_EQ(compare_speed_to_one_percent(0.01f), 0);  // the float 0.01 is below the double 0.01
    EXPECT_EQ(compare_speed_to_one_percent(0.5f), 2);
    EXPECT_EQ(compare_speed_to_one_percent(NAN), 3);
}

TEST(TerrainRules, SavedAndHashedForms) {
    SpeedCostProfile p;
    p.foot = 1.0f;
    auto bytes = util::save::save_codec::serialize(p);
    ASSERT_TRUE(bytes);
    // Python: b'\x01' + struct.pack('<f', 1.0) + b'\x00' * 7
    EXPECT_EQ(*bytes, (std::vector<std::uint8_t>{1, 0, 0, 0x80, 0x3f, 0, 0, 0, 0, 0, 0, 0}));
    util::save::StateHasher a, b;
    p.hash_into(a);
    b.write_word(std::uint32_t{1});
    b.write_word(std::uint32_t{0x3f800000});
    for (int i = 0; i < 7; ++i) b.write_word(std::uint32_t{0});
    EXPECT_EQ(a.state(), b.state());
}

}  // namespace
}  // namespace zarnik::rules::readers
