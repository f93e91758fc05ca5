#include "rules/readers/object_type_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rules/rules_log.h"

namespace zarnik::rules::readers {
namespace {

using ini::IniFile;
using ini::IniSection;

using namespace model;
using C = ObjectCategory;
using Mode = ini::IniDialect;

ObjectType read(std::string_view keys, C category = C::Vehicle, Mode mode = Mode::Classic,
                std::string_view id = "TYPE") {
    const IniFile ini = IniFile::from_str("[TYPE]\n" + std::string(keys) + "\n", Mode::Classic);
    return object_type_from_ini_section(id, ini::SectionReader(ini.section_or_empty("TYPE"), {mode, nullptr}), category);
}

TEST(ObjectTypeReader, EmptyBuildingSection) {
    const ObjectType t = read("", C::Building);
    EXPECT_EQ(t.armor, "none");
    EXPECT_EQ(t.armor_index, 0);
    EXPECT_FALSE(t.trainable);
    EXPECT_TRUE(t.immune_to_psionics);
    EXPECT_TRUE(t.immune_to_psionic_weapons);
    EXPECT_TRUE(t.can_c4);
    EXPECT_TRUE(t.toggle_power);
    EXPECT_FALSE(t.crushable);
    EXPECT_EQ(t.speed_type, SpeedType::Foot);
    EXPECT_EQ(t.locomotor, LocomotorKind::Teleport);
    EXPECT_EQ(t.movement_zone, MovementZone::Normal);
    EXPECT_EQ(t.build_limit, 2147483647);
    EXPECT_EQ(t.adjacent, 3);
    EXPECT_EQ(t.leadership_rating, 5);
    EXPECT_EQ(t.weight, 65536);
    EXPECT_EQ(t.roll_angle, 0.5235987755982988);
    EXPECT_EQ(t.pitch_angle, 22876);
    EXPECT_EQ(t.veteran_abilities, (std::array<bool, kVeteranAbilityCount>{}));
    EXPECT_TRUE(t.has_stupid_guard_mode);
    EXPECT_EQ(t.deploy_facing, 128);
    EXPECT_EQ(t.build_cat, BuildCategory::Absent);
    EXPECT_TRUE(t.passengers_by_size);
    EXPECT_EQ(t.burst_delay, (std::array<std::int32_t, 4>{-1, -1, -1, -1}));
    EXPECT_EQ(t.jumpjet, JumpjetParams{});
    const HouseMasks m = t.derive_house_masks([](std::string_view) { return std::optional<std::int32_t>(0); });
    EXPECT_EQ(m, (HouseMasks{0, 0xFFFFFFFFu, 0}));
}

TEST(ObjectTypeReader, CategoryDefaultsAndGates) {
    const ObjectType infantry = read("", C::Infantry);
    EXPECT_TRUE(infantry.organic);
    EXPECT_TRUE(infantry.crushable);
    EXPECT_EQ(infantry.speed_type, SpeedType::Foot);
    EXPECT_EQ(read("", C::Aircraft).speed_type, SpeedType::Winged);
    EXPECT_TRUE(read("", C::Aircraft).considered_aircraft);
    EXPECT_FALSE(read("", C::Aircraft).move_to_shroud);
    EXPECT_TRUE(read("", C::Vehicle).bunkerable);

    const ObjectType vehicle = read("Hospital=yes\nFactory=UnitType\nHasStupidGuardMode=yes\nSpeedType=Track\n"
                                    "BurstDelay2=7\nRure=yes");
    EXPECT_FALSE(vehicle.hospital);
    EXPECT_EQ(vehicle.factory, 0);
    EXPECT_FALSE(vehicle.has_stupid_guard_mode);
    EXPECT_EQ(vehicle.speed_type, SpeedType::Invalid);
    EXPECT_EQ(vehicle.burst_delay, (std::array<std::int32_t, 4>{-1, -1, 7, -1}));
    EXPECT_FALSE(vehicle.rure);

    EXPECT_EQ(read("Factory=unittype", C::Building).factory, 40);
    EXPECT_EQ(read("Factory=UnitTyp", C::Building).factory, 0);
    EXPECT_EQ(read("BurstDelay0=1\nBurstDelay3=2", C::Building).burst_delay,
              (std::array<std::int32_t, 4>{-1, -1, -1, -1}));
    EXPECT_FALSE(read("CarriesCrate=yes", C::Aircraft).carries_crate);
    EXPECT_TRUE(read("CarriesCrate=yes", C::Vehicle).carries_crate);
    const ObjectType spy = read("Engineer=yes\nC4=yes", C::Infantry);
    EXPECT_FALSE(spy.engineer);
    EXPECT_FALSE(spy.c4);
    EXPECT_TRUE(read("Engineer=yes", C::Vehicle).engineer);
}

TEST(ObjectTypeReader, ConversionsAfterReading) {
    struct Case {
        const char* keys;
        std::int32_t ObjectType::*field;
        std::int32_t expect;
    } cases[] = {
        {"Speed=150", &ObjectType::speed, 100},
        {"Speed=-5", &ObjectType::speed, 0},
        {"Speed=-1", &ObjectType::speed, 0},
        {"Cost=1,200", &ObjectType::cost, 1},
        {"Cost=$4B0", &ObjectType::cost, 1200},
        {"MaxNumberOccupants=-5", &ObjectType::max_number_occupants, 0},
        {"GateCloseDelay=0.5", &ObjectType::gate_close_delay, 450},
        {"DeployTime=0.044", &ObjectType::deploy_time, 39},
        {"DeployTime=1e20", &ObjectType::deploy_time, 0},
        {"SensorsSight=300", &ObjectType::sensors_sight, 255},
        {"SensorsSight=-1", &ObjectType::sensors_sight, 0},
        {"SpawnsNumber=500", &ObjectType::spawns_number, 128},
        {"SpawnsNumber=-4", &ObjectType::spawns_number, -4},
        {"SpawnRegenRate=-4", &ObjectType::spawn_regen_rate, 0},
        {"MinDebris=4", &ObjectType::max_debris, 4},
        {"MinDebris=300\nMaxDebris=5", &ObjectType::max_debris, 256},
        {"MinDebris=300\nMaxDebris=5", &ObjectType::min_debris, 256},
        {"PitchAngle=-1", &ObjectType::pitch_angle, 22876},
        {"GapRadiusInCells=200", &ObjectType::gap_radius_in_cells, -56},
        {"Category=afv", &ObjectType::techno_category, 4},
        {"Category=Armored Fighting Vehicle", &ObjectType::techno_category, 4},
        {"Category=Tank", &ObjectType::techno_category, -1},
        {"Weight=2.5", &ObjectType::weight, 163840},
        {"Armor=HEAVY", &ObjectType::armor_index, 5},
    };
    for (const auto& c : cases) EXPECT_EQ(read(c.keys).*(c.field), c.expect) << c.keys;

    EXPECT_EQ(read("DeployFacing=9").deploy_facing, 224);
    EXPECT_EQ(read("DeployFacing=-1").deploy_facing, 0);
    EXPECT_EQ(read("RollAngle=45").roll_angle, 0.7853981633974483);
    EXPECT_EQ(read("InfantryCostBonus=50%").infantry_cost_bonus, 0.5f);
    EXPECT_EQ(read("GuardRange=2.5").guard_range, 163840);
    EXPECT_EQ(read("GuardRange=-1").guard_range, 0);
    EXPECT_FALSE(read("").guard_range.has_value());
    EXPECT_EQ(read("AIPlanningCount=300", C::Building).ai_planning_count, 44);
    EXPECT_EQ(read("AIPlanningCount=300", C::Vehicle).ai_planning_count, 0);
    EXPECT_EQ(read("GapRadiusInCells=200", C::Vehicle, Mode::Ozzar).gap_radius_in_cells, 200);
}

TEST(ObjectTypeReader, MovementNames) {
    const std::string clsid = "4a582746-9839-11d1-b709-00a024ddafd1";
    EXPECT_EQ(read("Locomotor=" + clsid).locomotor, LocomotorKind::Fly);
    EXPECT_EQ(read("Locomotor={92612C46-F71F-11D1-AC9F-006008055BB5}").locomotor, LocomotorKind::Jumpjet);
    EXPECT_EQ(read("Locomotor={nonsense}").locomotor, LocomotorKind::Teleport);
    EXPECT_EQ(read("MovementRestrictedTo=water").movement_restricted_to, 2);
    EXPECT_EQ(read("MovementRestrictedTo=Water,Beach").movement_restricted_to, 255);
    EXPECT_TRUE(read("SpeedType=float ").water_bound);
    EXPECT_FALSE(read("SpeedType=FloatBeach").water_bound);
    EXPECT_FALSE(read("SpeedType=Float\nWaterBound=no").water_bound);
    EXPECT_EQ(read("SpeedType=hover", C::Infantry).speed_type, SpeedType::Hover);
    EXPECT_EQ(read("MovementZone=Subterannean").movement_zone, MovementZone::Subterranean);
    EXPECT_EQ(read("MovementZone=crusherall").movement_zone, MovementZone::CrusherAll);

    std::vector<std::string> warnings;
    auto previous = rules_log::set_thread_sink([&](std::string_view, std::string_view m) { warnings.emplace_back(m); });
    EXPECT_EQ(read("MovementZone=Sideways").movement_zone, MovementZone::Invalid);
    rules_log::set_thread_sink(std::move(previous));
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("[TYPE] MovementZone=Sideways"), std::string::npos);
}

TEST(ObjectTypeReader, ListsAbilitiesAndNames) {
    const ObjectType t = read(
        "Owner=Alpha,,Beta\nRequiredHouses=,,,\nVeteranAbilities=faster, SIGHT,STRONGERSTRONGERX,crusher\n"
        "Name=" + std::string(60, 'N') + "\nTurretAnim=mgtur" + std::string(15, 'x') + "\nExitCoord=1,2\n"
        "NaturalParticleLocation=1,,2\nDebrisMaximums=,,\nNoSpawnAlt=yes\nVHPScan=,Strong,none\n",
        C::Vehicle, Mode::Classic, "mtnk");
    EXPECT_EQ(t.owner, (std::vector<std::string>{"Alpha", "Beta"}));
    EXPECT_TRUE(t.required_houses_given_empty);
    EXPECT_TRUE(t.veteran_abilities[0]);
    EXPECT_FALSE(t.veteran_abilities[5]);  // a leading blank matches nothing
    EXPECT_FALSE(t.veteran_abilities[1]);  // longer than 15 bytes
    EXPECT_TRUE(t.veteran_abilities[17]);
    EXPECT_EQ(t.name, std::string(48, 'N'));
    EXPECT_EQ(t.turret_anim, "MGTURXXXXXXXXXX");
    EXPECT_EQ(t.turret_anim_damaged, t.turret_anim);
    EXPECT_FALSE(t.exit_coord);
    EXPECT_EQ(t.natural_particle_location, (Coord3{1, 2, 0}));
    EXPECT_EQ(t.debris_maximums, std::vector<std::int32_t>{});
    EXPECT_EQ(t.alternate_image, "mtnkWO");
    EXPECT_EQ(t.vhp_scan, VhpScan::Strong);
    const HouseMasks m = t.derive_house_masks([](std::string_view n) -> std::optional<std::int32_t> {
        if (n == "Alpha") return 3;
        if (n == "Beta") return -2;  // the "<random>" marker of the house lookup
        return std::nullopt;
    });
    EXPECT_EQ(m.owner_mask, (1u << 3) | (1u << 30));
    EXPECT_EQ(m.required_mask, 0u);

    EXPECT_EQ(read("ExitCoord=1,2,3,4").exit_coord, (Coord3{1, 2, 3}));
    EXPECT_FALSE(read("ExitCoord=1 ,2,3").exit_coord);
    EXPECT_FALSE(read("").debris_maximums.has_value());
    EXPECT_EQ(read("TurretAnim=a\nTurretAnimDamaged=b").turret_anim_damaged, "B");
    EXPECT_EQ(read("TurretAnim=a\nTurretAnimDamaged=  ").turret_anim_damaged, "A");
    EXPECT_EQ(read("BuildCat=resoure").build_cat, BuildCategory::Resource);
    EXPECT_EQ(read("BuildCat=INFRASTRUCTURE").build_cat, BuildCategory::Infrastructure);
    EXPECT_EQ(read("BuildCat=walls").build_cat, BuildCategory::Absent);
    EXPECT_EQ(read("PipScale=MindControl").pip_scale, PipScale::MindControl);

    // A value longer than a file line (set by an overlay) is read whole in Ozzar mode.
    IniSection long_section("TYPE");
    long_section.set("Owner", std::string(1500, 'O'));
    EXPECT_EQ(object_type_from_ini_section("TYPE", ini::SectionReader(long_section, {Mode::Ozzar, nullptr}), C::Vehicle)
                  .owner.front()
                  .size(),
              1500u);
    EXPECT_EQ(object_type_from_ini_section("TYPE", long_section, C::Vehicle).owner.front().size(), 127u);
}

TEST(ObjectTypeReader, ExtensionKeys) {
    const ObjectType off = read("NoManualFire=yes\nIgnoresFirestorm=yes\nKeepAlive=yes\nAmberiteHeal=yes\n"
                                "ImmuneToAbduction=yes\nSaboteur=yes");
    EXPECT_FALSE(off.no_manual_fire);
    EXPECT_FALSE(off.ignores_firestorm);
    EXPECT_FALSE(off.keep_alive);
    EXPECT_FALSE(off.amberite_heal);
    EXPECT_TRUE(off.immune_to_abduction);
    EXPECT_TRUE(off.saboteur);
    const ObjectType on = read("NoManualFire=yes\nIgnoresFirestorm=yes\nKeepAlive=yes\nAmberiteHeal=yes",
                               C::Vehicle, Mode::Ozzar);
    EXPECT_TRUE(on.no_manual_fire);
    EXPECT_TRUE(on.ignores_firestorm);
    EXPECT_EQ(on.keep_alive, true);
    EXPECT_TRUE(on.amberite_heal);

    EXPECT_FALSE(read("ShieldType=NONE").shield_type);
    EXPECT_EQ(read("ShieldType=Barrier").shield_type, "Barrier");
    EXPECT_EQ(read("DigitalDisplayTypes= A , B ").digital_display_types, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(read("TargetZoneScanType=InRange").target_zone_scan_type, TargetZoneScanType::InRange);
    EXPECT_EQ(read("AllowAirstrike=nope").allow_airstrike, false);
    EXPECT_FALSE(read("AllowAirstrike=maybe").allow_airstrike.has_value());

    std::vector<std::string> warnings;
    auto previous = rules_log::set_thread_sink([&](std::string_view, std::string_view m) { warnings.emplace_back(m); });
    EXPECT_EQ(read("SelfHealGainType=Units").self_heal_gain_type, SelfHealGainType::Units);
    EXPECT_FALSE(read("SelfHealGainType=<default>").self_heal_gain_type);
    EXPECT_FALSE(read("SelfHealGainType=Vehicles").self_heal_gain_type);
    rules_log::set_thread_sink(std::move(previous));
    EXPECT_EQ(warnings, std::vector<std::string>{"[TYPE] SelfHealGainType=Vehicles: expected noheal, infantry or units"});

    // Extension reads are attributed to their extension.
    const IniFile ini = IniFile::from_str("[TYPE]\nWreck=yes\nAIBuildLimit=3\nHealthBar.Hide=yes\nCost=5\n", Mode::Classic);
    ini::ReadRecorder recorder;
    const ObjectType t = object_type_from_ini_section(
        "TYPE", ini::SectionReader(ini.section_or_empty("TYPE"), {Mode::Classic, &recorder}), C::Vehicle);
    const ini::KeyReads& reads = recorder.reads();
    EXPECT_TRUE(t.wreck);
    EXPECT_EQ(t.ai_build_limit, 3);
    EXPECT_TRUE(ini::KeyReads::found(reads.thrane_keys(), "TYPE", "Wreck"));
    EXPECT_TRUE(ini::KeyReads::found(reads.moltar_keys(), "TYPE", "AIBuildLimit"));
    EXPECT_TRUE(ini::KeyReads::found(reads.pellux_keys(), "TYPE", "HealthBar.Hide"));
    EXPECT_TRUE(ini::KeyReads::found(reads.outside_keys(), "TYPE", "Cost"));
}

TEST(ObjectTypeReader, JumpjetParameters) {
    const ObjectType t = read("JumpJet=yes\nJumpjetSpeed=40000\nJumpjetClimb=2.5\nJumpjetNoWobbles=yes");
    EXPECT_TRUE(t.jump_jet);
    EXPECT_EQ(t.jumpjet.speed, 2147483647);
    EXPECT_EQ(t.jumpjet.climb, 2.5f);
    EXPECT_TRUE(t.jumpjet.no_wobbles);
    EXPECT_EQ(read("JumpjetSpeed=-1").jumpjet.speed, -65536);
    EXPECT_EQ(jumpjet_speed_fixed(-40000), -2147483647 - 1);
}

}  // namespace
}  // namespace zarnik::rules::readers
