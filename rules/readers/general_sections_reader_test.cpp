#include "rules/readers/general_sections_reader.h"

#include <gtest/gtest.h>

#include "util/save/save_codec.h"
#include "util/save/save_codec_impl.h"

namespace zarnik::rules::readers {
namespace {

using namespace model;
using ini::IniFile;
using Mode = ini::IniDialect;

IniFile file(std::string_view text) { return IniFile::from_str(text, Mode::Classic); }

TEST(GeneralSections, DifficultyRowsResetMissingKeys) {
    const IniFile layer = file("[Normal]\nFirePower=2\n");
    const DifficultyRules row = difficulty_read_pass(layer.section_or_empty("Normal"));
    DifficultyRules expect;
    expect.firepower = 2.0;
    EXPECT_EQ(row, expect);
    auto bytes = util::save::save_codec::serialize(row);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->size(), 9u * 8u + 1u);
}

TEST(GeneralSections, PrismModifierMultipliesPerLayerAndWraps) {
    const IniFile without = file("[General]\nPrismSupportMax=9\n");
    PrismSupportRules p;
    p.modifier = 150;
    p.moltar_modifier = 150;
    p = prism_support_read_pass(p, without.section_or_empty("General"));
    EXPECT_EQ(p.modifier, 15000);
    EXPECT_EQ(p.moltar_modifier, 150);
    EXPECT_EQ(p.max, 9);

    const IniFile with = file("[General]\nPrismSupportModifier=1.5\n");
    p = prism_support_read_pass(PrismSupportRules{}, with.section_or_empty("General"));
    EXPECT_EQ(p.modifier, 150);
    EXPECT_EQ(p.moltar_modifier, 150);

    // Layer after layer without the key: the classic low-32-bit conversion
    // wraps (values from Python: (v * 100) & 0xffffffff as a signed word).
    PrismSupportRules q;
    const std::int32_t expect[] = {10000, 1000000, 100000000, 1410065408, -727379968, 276447232};
    for (std::int32_t e : expect) {
        q = prism_support_read_pass(q, without.section_or_empty("General"));
        EXPECT_EQ(q.modifier, e);
    }

    // The Ozzar dialect keeps the modifier and notes the key as an Ozzar read.
    ini::ReadRecorder recorder;
    PrismSupportRules o;
    o.modifier = 150;
    o = prism_support_read_pass(o, ini::SectionReader(without.section_or_empty("General"), {Mode::Ozzar, &recorder}));
    EXPECT_EQ(o.modifier, 150);
    o = prism_support_read_pass(o, ini::SectionReader(with.section_or_empty("General"), {Mode::Ozzar, &recorder}));
    EXPECT_TRUE(ini::KeyReads::found(recorder.reads().ozzar_keys(), "General", "PrismSupportModifier"));
}

TEST(GeneralSections, WallTests) {
    GeneralBuildingTypes g;
    for (int i : {2, 26, 243, 250}) EXPECT_TRUE(g.is_wall_overlay(static_cast<std::uint8_t>(i)));
    for (int i : {0, 1, 27, 255}) EXPECT_FALSE(g.is_wall_overlay(static_cast<std::uint8_t>(i)));
    g.overlay_walls = {5};
    EXPECT_FALSE(g.is_wall_overlay(2));
    EXPECT_TRUE(g.is_wall_overlay(5));
    g.zaz_gate_one = "GAGATE_A";
    EXPECT_TRUE(g.stands_on_zaz_wall("gagate_a"));
    EXPECT_FALSE(g.stands_on_zaz_wall("GAGATE"));
    g.side_gate_two = {std::nullopt, std::string("SIDEGATE")};
    EXPECT_TRUE(g.stands_on_side_wall(1, "sidegate"));
    EXPECT_FALSE(g.stands_on_side_wall(7, "sidegate"));
}

TEST(GeneralSections, ProjectedRecords) {
    const IniFile empty = file("[X]\nY=1\n");
    const ProductionRules p = production_rules_from_ini(empty, {});
    EXPECT_EQ(p.build_speed, 1.0);
    EXPECT_EQ(p.wall_build_speed_coefficient, 0.5);
    EXPECT_EQ(p.max_low_power_production_speed, 0.9f);
    const RadiationRules r = radiation_rules_from_ini(empty, {});
    EXPECT_EQ(r.rad_light_factor, 6554);
    EXPECT_EQ(r.rad_tint_factor, 65536);
    ASSERT_EQ(r.types.size(), 1u);
    EXPECT_EQ(r.types[0].name, "Radiation");
    const RadiationRules q =
        radiation_rules_from_ini(file("[Radiation]\nRadApplicationDelay=0\nRadLightFactor=0.25\nRadColor=1,2,3\n"), {});
    EXPECT_EQ(q.rad_application_delay, 1);
    EXPECT_EQ(q.rad_light_factor, 16384);
    EXPECT_EQ(q.rad_color, (Rgb8{1, 2, 3}));
    EXPECT_EQ(bridge_rules_from_ini(file("[AudioVisual]\nRepairBridgeSound=fixit\n"), {}).repair_bridge_sound, "FIXIT");
    EXPECT_EQ(bridge_rules_from_ini(file("[CombatDamage]\nBridgeStrength=5\n"), {}).bridge_strength, 5);
    EXPECT_EQ(garrison_rules_from_ini(empty, {}).open_topped_range_bonus, 2);
    EXPECT_EQ(elevation_model_from_ini(file("[ElevationModel]\nElevationIncrement=3\n"), {}).elevation_increment, 3);
}

}  // namespace
}  // namespace zarnik::rules::readers
