#include "rules/art/building_anims.h"

#include <gtest/gtest.h>

#include "rules/art/art_registry.h"
#include "rules/model/object_type.h"

namespace zarnik::rules::art {
namespace {

using ini::IniDialect;
using ini::IniFile;

std::vector<BuildingAnimConfig> anims_of(std::string_view body, std::string_view extra = "") {
    const IniFile art = IniFile::from_str("[B]\n" + std::string(body) + "\n" + std::string(extra), IniDialect::Classic);
    return read_building_anims(art.section_or_empty("B"), art);
}

TEST(BuildingAnims, Timing) {
    const IniFile art = IniFile::from_str(
        "[R900]\nRate=900\n[R450]\nRate=450\n[R60]\nRate=60\n[R1]\nRate=1\n[R0]\nRate=0\n[RM2]\nRate=-2\n[R901]\nRate=901\n"
        "[LOOP]\nLoopStart=70000\nLoopEnd=3\nLoopCount=-1\nStart=2\nPingPong=yes\n",
        IniDialect::Classic);
    struct Case {
        const char* name;
        std::uint16_t delay;
    } cases[] = {{"R900", 66}, {"R450", 133}, {"R60", 1000}, {"R1", 60000}, {"R0", 0}, {"RM2", 0}, {"R901", 0}, {"NONE", 67}};
    for (const auto& c : cases) EXPECT_EQ(parse_building_anim_variant(c.name, art).frame_delay_ms, c.delay) << c.name;
    EXPECT_EQ(parse_building_anim_variant("LOOP", art), (BuildingAnimVariant{"LOOP", 4464, 3, -1, 67, 2, true}));
}

TEST(BuildingAnims, Families) {
    auto only_two = anims_of("ActiveAnimTwo=GAFLAG");
    ASSERT_EQ(only_two.size(), 4u);
    EXPECT_EQ(only_two[0].slot, 0);
    EXPECT_EQ(only_two[2].name, "");
    EXPECT_EQ(only_two[3].slot, 4);
    EXPECT_FALSE(only_two[3].base_variant);
    EXPECT_EQ(only_two[3].role, 0);

    auto damaged_only = anims_of("IdleAnimDamaged=IDLED");
    ASSERT_EQ(damaged_only.size(), 4u);
    EXPECT_EQ(damaged_only[3].slot, 18);
    EXPECT_EQ(damaged_only[3].name, "");
    ASSERT_TRUE(damaged_only[3].damaged);
    EXPECT_EQ(damaged_only[3].damaged->name, "IDLED");
    EXPECT_FALSE(damaged_only[3].garrisoned);

    auto special = anims_of("SpecialAnim=SPEC\nSpecialAnimX=3\nSpecialAnimZAdjust=-2", "[SPEC]\nRate=450\n");
    ASSERT_EQ(special.size(), 4u);
    EXPECT_EQ(special[3].frame_delay_ms, 133);
    EXPECT_EQ(special[3].damaged->frame_delay_ms, 133);
    EXPECT_EQ(special[3].garrisoned->name, "SPEC");
    EXPECT_EQ(special[3].x, 3);
    EXPECT_EQ(special[3].z_adjust, -2);

    auto low = anims_of("LowPower=LP\nSuperLowPower=SLP\nPowerUp1Anim=PU\nPowerUp1LocXX=5\nPowerUp1YSort=7");
    ASSERT_EQ(low.size(), 5u);
    EXPECT_EQ(low[0].name, "PU");
    EXPECT_EQ(low[0].x, 5);
    EXPECT_EQ(low[0].y_sort, 7);
    EXPECT_FALSE(low[0].damaged);
    EXPECT_EQ(low[3].slot, 19);
    EXPECT_EQ(low[4].slot, 20);
    EXPECT_EQ(anims_of("ProductionAnim=ABCDEFGHIJKLMNOPQR")[3].name, "ABCDEFGHIJKLMNO");
}

TEST(BuildingAnims, PowerFlags) {
    const IniFile art = IniFile::from_str(
        "[B]\nActiveAnimPowered=no\nPreProductionAnimPowered=no\nSuperLowPowerPoweredSpecial=yes\n", IniDialect::Classic);
    BuildingAnimPower power{};
    read_building_anim_power(art.section_or_empty("B"), power);
    EXPECT_FALSE(power[3].powered);
    EXPECT_TRUE(power[7].powered);
    EXPECT_TRUE(power[20].powered_special);
    BuildingAnimPower untouched{};
    read_building_anim_power(ini::IniSection::empty(), untouched);
    EXPECT_EQ(untouched, BuildingAnimPower{});
}

TEST(BuildingAnims, PowerUpAndTurretConfigs) {
    model::BuildingPowerUpArt pu;
    pu.normal_name = "X";
    pu.location = {1, 2, 3};
    const BuildingAnimConfig c = building_power_up_config(1, pu);
    EXPECT_EQ(c.slot, 1);
    EXPECT_FALSE(c.damaged);
    EXPECT_EQ(c.z_adjust, 3);
    EXPECT_EQ(c.frame_delay_ms, 67);
    EXPECT_EQ(building_power_up_config(0, {}).name, "");

    model::ObjectType t;
    t.category = model::ObjectCategory::Building;
    t.turret_anim = "GTGCAN";
    const BuildingAnimConfig turret = building_turret_anim_config(t);
    EXPECT_EQ(turret.slot, kTurretSlot);
    EXPECT_EQ(turret.damaged->name, "GTGCAN");
    EXPECT_EQ(turret.garrisoned->name, "GTGCAN");
    EXPECT_TRUE(shp_turret_anim_config(t));
    t.turret_anim_is_voxel = true;
    EXPECT_FALSE(shp_turret_anim_config(t));
    t.turret_anim_is_voxel = false;
    t.category = model::ObjectCategory::Vehicle;
    EXPECT_FALSE(shp_turret_anim_config(t));
}

TEST(BuildingAnims, RootsAndHash) {
    const ArtRegistry r = ArtRegistry::from_ini(IniFile::from_str(
        "[A]\nIdleAnim=flag\n[B]\nIdleAnim=flag\nSuperAnimDamaged=Boom\n[C]\nActiveAnim=FLAG\n", IniDialect::Classic));
    EXPECT_EQ(r.building_anim_roots(), (std::vector<std::string>{"BOOM", "FLAG"}));

    BuildingAnimConfig c;
    c.slot = 3;
    c.name = "N";
    c.damaged = BuildingAnimVariant{"D", 1, 2, -1, 4, 5, true};
    util::save::StateHasher expect;
    for (std::uint64_t w : {3}) expect.write_word(w);
    expect.write(std::string_view("N"));
    expect.write_word(255u);
    expect.write_word(1u);
    expect.write(std::string_view("D"));
    expect.write_word(255u);
    for (std::uint64_t w : {1ull, 2ull, 0xFFFFFFFFull, 4ull, 5ull, 1ull}) expect.write_word(w);
    expect.write_word(0u);  // no garrisoned
    for (std::uint64_t w : {3, 1, 0, 0, 0, 0, 0, 0, 0, 67, 0, 0}) expect.write_word(w);
    util::save::StateHasher got;
    c.hash(got);
    EXPECT_EQ(got.finish(), expect.finish());
}

}  // namespace
}  // namespace zarnik::rules::art
