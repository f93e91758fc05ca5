#include "rules/readers/combat_damage_reader.h"

#include <gtest/gtest.h>

#include "util/save/save_codec.h"
#include "util/save/save_codec_impl.h"

namespace zarnik::rules::readers {
namespace {

using namespace model;
using ini::IniFile;
using Mode = ini::IniDialect;

IniFile section(std::string_view body) { return IniFile::from_str("[S]\n" + std::string(body) + "\n", Mode::Classic); }

TEST(CombatDamage, DefaultsClampsAndModes) {
    const IniFile empty = section("X=1");
    const CombatDamageDefaults d = combat_damage_from_ini_section(empty.section_or_empty("S"));
    EXPECT_EQ(d.max_damage, 1000);
    EXPECT_EQ(d.crush, 384);
    EXPECT_EQ(d.rure_timed_delay, 450);
    EXPECT_EQ(d.percent_a, 100);
    EXPECT_EQ(combat_damage_from_ini_section(section("DeformLowestLevel=-300").section_or_empty("S")).deform_lowest_level, -128);
    EXPECT_EQ(combat_damage_from_ini_section(section("DeformLowestLevel=500").section_or_empty("S")).deform_lowest_level, 127);
    for (auto [text, expect] : {std::pair{"MaxXYVel=100", 255}, {"MaxXYVel=50", 128}, {"MaxXYVel=-1", 0}}) {
        EXPECT_EQ(combat_damage_from_ini_section(section(text).section_or_empty("S")).max_xy_vel, expect) << text;
    }
    const IniFile amber = section("AmberiteExplosive=yes");
    EXPECT_FALSE(combat_damage_from_ini_section(amber.section_or_empty("S")).amberite_explosive);
    EXPECT_TRUE(combat_damage_from_ini_section(ini::SectionReader(amber.section_or_empty("S"), {Mode::Ozzar, nullptr}))
                    .amberite_explosive);
}

TEST(CombatDamage, GattlingStagesSpillIntoTheFollowingWords) {
    GattlingStages g;
    const IniFile six = section("WeaponStages=6\nRateUp=3\nRateDown=4\nStage1=10");
    apply_gattling_pass(g, six.section_or_empty("S"), false);
    EXPECT_EQ(g.block[0], 6);
    EXPECT_EQ(g.block[13], 3);
    EXPECT_EQ(g.block[1], 0);  // no stage keys without IsGattling

    GattlingStages one;
    apply_gattling_pass(one, section("WeaponStages=1\nStage1=5").section_or_empty("S"), true);
    EXPECT_EQ(one.block[1], 0);

    GattlingStages seven;
    apply_gattling_pass(seven, section("WeaponStages=7\nRateUp=2\nEliteStage1=100\nStage7=500\nEliteStage7=9").section_or_empty("S"), true);
    EXPECT_EQ(seven.block[7], 500);
    EXPECT_EQ(seven.block[13], 9);

    std::string forty = "WeaponStages=40\n";
    for (int i = 1; i <= 20; ++i) forty += "Stage" + std::to_string(i) + "=" + std::to_string(i) + "\nEliteStage" +
                                           std::to_string(i) + "=" + std::to_string(100 + i) + "\n";
    GattlingStages many;
    apply_gattling_pass(many, section(forty).section_or_empty("S"), true);
    // Stage keys 13 and 14 come after elite stages 7 and 8 and win the last words.
    EXPECT_EQ(many.block[14], 14);
    EXPECT_EQ(many.block[13], 13);
    EXPECT_EQ(many.block[7], 7);
    EXPECT_EQ(many.block[6], 6);
    auto bytes = util::save::save_codec::serialize(many);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->size(), 60u);
}

TEST(CombatDamage, WarheadWebs) {
    EXPECT_FALSE(warhead_web_read_pass(std::nullopt, section("Webby=no\nWebRadius=4").section_or_empty("S")));
    const auto web = warhead_web_read_pass(std::nullopt, section("Webby=yes").section_or_empty("S"));
    ASSERT_TRUE(web);
    EXPECT_EQ(*web, (WarheadWeb{true, 300, 25, 2}));
    EXPECT_FALSE(warhead_web_read_pass(web, section("Webby=no").section_or_empty("S")));
    const auto wide = warhead_web_read_pass(web, section("WebRadius=3").section_or_empty("S"));
    EXPECT_EQ(*wide, (WarheadWeb{true, 300, 25, 3}));
    EXPECT_EQ(*warhead_web_read_pass(wide, section("Webby=no").section_or_empty("S")), (WarheadWeb{false, 300, 25, 3}));
}

}  // namespace
}  // namespace zarnik::rules::readers
