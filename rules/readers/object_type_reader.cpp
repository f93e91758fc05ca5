#include "rules/readers/object_type_reader.h"

#include <algorithm>
#include <string>
#include <vector>

#include "rules/ini/classic_float.h"
#include "rules/ini/ini_value.h"
#include "rules/rules_log.h"
#include "util/platform/iv2_launch.h"
#include "util/classic/string_routines.h"

namespace zarnik::rules::readers {

namespace {

using namespace model;
using Section = ini_read::Reader;
using general_conversions::to_fixed_16_16;

void read_name_into(Section s, std::string_view key, std::size_t size, std::optional<std::string>& into) {
    if (auto v = ini_read::read_name(s, key, size)) into = std::string(*v);
}

std::vector<std::string> name_list(Section s, std::string_view key, std::size_t size) {
    auto v = ini_read::read_name(s, key, size);
    if (!v) return {};
    return ini::ini_value::strtok(*v, ",").collect_owned();
}

std::vector<std::string> house_list(Section s, std::string_view key, bool ozzar) {
    return name_list(s, key, ozzar ? 2048 : 128);
}

std::array<bool, kVeteranAbilityCount> ability_list(Section s, std::string_view key) {
    std::array<bool, kVeteranAbilityCount> flags{};
    for (const auto& piece : name_list(s, key, 128)) {
        if (piece.size() > 15) continue;
        for (std::size_t i = 0; i < kVeteranAbilityNames.size(); ++i) {
            if (util::classic::eq_ignore_ascii_case(kVeteranAbilityNames[i], piece)) flags[i] = true;
        }
    }
    return flags;
}

std::vector<std::string> trimmed_name_list(Section s, std::string_view key, std::size_t size) {
    std::vector<std::string> out;
    auto v = ini_read::read_name(s, key, size);
    if (!v) return out;
    for (auto piece : ini::ini_value::strtok(*v, ",").collect()) {
        while (!piece.empty() && ini::ini_value::is_classic_blank(piece.front())) piece.remove_prefix(1);
        while (!piece.empty() && ini::ini_value::is_classic_blank(piece.back())) piece.remove_suffix(1);
        out.emplace_back(piece);
    }
    return out;
}

std::optional<std::string> upper_name(Section s, std::string_view key, std::size_t size) {
    auto v = ini_read::read_name(s, key, size);
    if (!v) return std::nullopt;
    std::string out(*v);
    util::classic::detail::ascii_uppercase_in_place(out.data(), out.size());
    return out;
}

std::optional<SelfHealGainType> read_self_heal_gain_type(Section s, std::optional<SelfHealGainType> current) {
    return ini_read::read_string_with(
        s, "SelfHealGainType", 255, current,
        [&](std::size_t, std::optional<SelfHealGainType> cur, std::string_view v) -> std::optional<SelfHealGainType> {
            if (util::classic::eq_ignore_ascii_case(v, "<default>") || ini_read::is_none_name(v)) return std::nullopt;
            if (util::classic::eq_ignore_ascii_case(v, "noheal")) return SelfHealGainType::NoHeal;
            if (util::classic::eq_ignore_ascii_case(v, "infantry")) return SelfHealGainType::Infantry;
            if (util::classic::eq_ignore_ascii_case(v, "units")) return SelfHealGainType::Units;
            std::string message = "[";
            message += ini_read::section_name(s);
            message += "] SelfHealGainType=";
            message += v;
            message += ": expected noheal, infantry or units";
            rules_log::warn(rules_log::kObjectTypeTarget, message);
            return cur;
        });
}

TargetZoneScanType read_target_zone_scan_type(Section s) {
    auto v = ini_read::read_name(s, "TargetZoneScanType", 2048);
    if (!v) return TargetZoneScanType::Same;
    if (util::classic::eq_ignore_ascii_case(*v, "any")) return TargetZoneScanType::Any;
    if (util::classic::eq_ignore_ascii_case(*v, "inrange")) return TargetZoneScanType::InRange;
    return TargetZoneScanType::Same;
}

VhpScan read_vhp_scan(Section s, VhpScan current) {
    auto v = ini_read::read_name(s, "VHPScan", 128);
    if (!v) return current;
    auto first = ini::ini_value::strtok(*v, ",").next();
    if (!first) return current;
    if (util::classic::eq_ignore_ascii_case(*first, "none")) return VhpScan::None;
    if (util::classic::eq_ignore_ascii_case(*first, "normal")) return VhpScan::Normal;
    if (util::classic::eq_ignore_ascii_case(*first, "strong")) return VhpScan::Strong;
    return current;
}

std::optional<std::int32_t> optional_range(Section s, std::string_view key) {
    if (!ini_read::get(s, key)) return std::nullopt;
    const std::int32_t leptons = ini_read::read_range(s, key, 0);
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(leptons) << 8);
}

// minutes × 900 in the chop arithmetic, truncated; 0 when not finite or
// outside the 32-bit range.
std::int32_t minutes_to_frames_or_zero(double minutes) {
    const double product = ini::classic_float::chop_mul_f64(minutes, 900.0);
    if (!(product > -2147483649.0 && product < 2147483648.0)) return 0;
    return static_cast<std::int32_t>(product);
}

std::optional<Coord3> read_exit_coord(Section s) {
    auto v = ini_read::read_name(s, "ExitCoord", 64);
    if (!v) return std::nullopt;
    Coord3 fields{};
    if (ini::ini_value::scan_int_fields(*v, fields) != 3) return std::nullopt;
    return fields;
}

std::int32_t gap_radius(Section s, std::string_view key, bool ozzar) {
    if (ozzar) return ini_read::not_ozzar_read(s, [&] { return ini_read::read_ozzar_int(s, key, 0); });
    return static_cast<std::int8_t>(static_cast<std::uint8_t>(static_cast<std::uint32_t>(ini_read::read_int(s, key, 0))));
}

}  // namespace

JumpjetParams jumpjet_params_from_ini_section(Section s) {
    JumpjetParams p;
    p.turn_rate = ini_read::read_int(s, "JumpjetTurnRate", p.turn_rate);
    p.speed = jumpjet_speed_fixed(ini_read::read_int(s, "JumpjetSpeed", 14));
    p.climb = ini_read::read_double_to_float(s, "JumpjetClimb", p.climb);
    p.crash = ini_read::read_double_to_float(s, "JumpjetCrash", p.crash);
    p.height = ini_read::read_int(s, "JumpjetHeight", p.height);
    p.accel = ini_read::read_double_to_float(s, "JumpjetAccel", p.accel);
    p.wobbles = ini_read::read_double_to_float(s, "JumpjetWobbles", p.wobbles);
    p.deviation = ini_read::read_int(s, "JumpjetDeviation", p.deviation);
    p.no_wobbles = ini_read::read_bool(s, "JumpjetNoWobbles", p.no_wobbles);
    return p;
}

ObjectType object_type_from_ini_section(std::string_view id, Section s, ObjectCategory c) {
    ObjectType t;
    t.id = std::string(id);
    t.image = t.id;
    t.category = c;
    const bool ozzar = ini_read::ozzar(s);
    const bool classic_mode = util::platform::iv2_launch::enabled();

    t.armor = ini_read::read_string(s, "Armor", "none", 128);  // 1
    t.armor_index = armor_index(t.armor);
    t.organic = ini_read::read_bool(s, "Organic", c == ObjectCategory::Infantry);  // 2
    t.self_heal_gain_type = ini_read::pellux_read(s, [&] { return read_self_heal_gain_type(s, t.self_heal_gain_type); });  // 3
    t.hospital = (c == ObjectCategory::Building) ? ini_read::read_bool(s, "Hospital", t.hospital) : false;  // 4
    t.armory = (c == ObjectCategory::Building) ? ini_read::read_bool(s, "Armory", t.armory) : false;  // 5
    t.zaz_barracks = (c == ObjectCategory::Building) ? ini_read::read_bool(s, "ZAZBarracks", t.zaz_barracks) : false;  // 6
    t.zid_barracks = (c == ObjectCategory::Building) ? ini_read::read_bool(s, "ZIDBarracks", t.zid_barracks) : false;  // 7
    t.vashko_barracks = (c == ObjectCategory::Building) ? ini_read::read_bool(s, "VashkoBarracks", t.vashko_barracks) : false;  // 8
    t.owner = house_list(s, "Owner", ozzar);  // 9
    t.required_houses = house_list(s, "RequiredHouses", ozzar);  // 10
    t.required_houses_given_empty = ini_read::get(s, "RequiredHouses").has_value() && t.required_houses.empty();
    t.forbidden_houses = house_list(s, "ForbiddenHouses", ozzar);  // 11
    t.veteran_abilities = ability_list(s, "VeteranAbilities");  // 12
    t.elite_abilities = ability_list(s, "EliteAbilities");  // 13
    t.max_debris = ini_read::read_int(s, "MaxDebris", t.max_debris);  // 14
    t.min_debris = ini_read::read_int(s, "MinDebris", t.min_debris);  // 15
    t.alpha_image = ini_read::read_object_alpha_image(s, t.alpha_image);  // 16
    t.techno_category = ini_read::read_techno_type_category(s, t.techno_category);  // 17
    read_name_into(s, "Name", 49, t.name);  // 18
    read_name_into(s, "UIName", 32, t.ui_name);  // 19
    t.cost = ini_read::read_int(s, "Cost", t.cost);  // 20
    t.soylent = ini_read::read_int(s, "Soylent", t.soylent);  // 21
    t.points = ini_read::read_int(s, "Points", t.points);  // 22
    t.factory_plant = ini_read::read_bool(s, "FactoryPlant", t.factory_plant);  // 23
    t.infantry_cost_bonus = ini_read::read_double_to_float(s, "InfantryCostBonus", t.infantry_cost_bonus);  // 24
    t.units_cost_bonus = ini_read::read_double_to_float(s, "UnitsCostBonus", t.units_cost_bonus);  // 25
    t.aircraft_cost_bonus = ini_read::read_double_to_float(s, "AircraftCostBonus", t.aircraft_cost_bonus);  // 26
    t.buildings_cost_bonus = ini_read::read_double_to_float(s, "BuildingsCostBonus", t.buildings_cost_bonus);  // 27
    t.defenses_cost_bonus = ini_read::read_double_to_float(s, "DefensesCostBonus", t.defenses_cost_bonus);  // 28
    t.trainable = ini_read::read_bool(s, "Trainable", c != ObjectCategory::Building);  // 29
    if (c == ObjectCategory::Vehicle) t.burst_delay[0] = ini_read::read_int(s, "BurstDelay0", -1);  // 30
    if (c == ObjectCategory::Vehicle) t.burst_delay[1] = ini_read::read_int(s, "BurstDelay1", -1);  // 31
    if (c == ObjectCategory::Vehicle) t.burst_delay[2] = ini_read::read_int(s, "BurstDelay2", -1);  // 32
    if (c == ObjectCategory::Vehicle) t.burst_delay[3] = ini_read::read_int(s, "BurstDelay3", -1);  // 33
    t.not_human = (c == ObjectCategory::Infantry) ? ini_read::read_bool(s, "NotHuman", t.not_human) : false;  // 34
    t.strength = ini_read::read_int(s, "Strength", t.strength);  // 35
    t.dont_score = ini_read::read_bool(s, "DontScore", t.dont_score);  // 36
    t.nominal = ini_read::read_bool(s, "Nominal", t.nominal);  // 37
    t.special_threat_value = ini_read::read_double(s, "SpecialThreatValue", t.special_threat_value);  // 38
    t.threat_posed = ini_read::read_int(s, "ThreatPosed", t.threat_posed);  // 39
    t.leadership_rating = ini_read::read_int(s, "LeadershipRating", t.leadership_rating);  // 40
    t.threat_avoidance_coefficient = ini_read::read_double(s, "ThreatAvoidanceCoefficient", t.threat_avoidance_coefficient);  // 41
    ini_read::pellux_read(s, [&] {  // 42
        read_name_into(s, "ShieldType", 128, t.shield_type);
        if (t.shield_type && ini_read::is_none_name(*t.shield_type)) t.shield_type.reset();
    });
    t.digital_display_types = ini_read::pellux_read(s, [&] { return trimmed_name_list(s, "DigitalDisplayTypes", 256); });  // 43
    t.health_bar_permanent = ini_read::pellux_read(s, [&] { return ini_read::read_bool(s, "HealthBar.Permanent", t.health_bar_permanent); });  // 44
    t.health_bar_hide = ini_read::pellux_read(s, [&] { return ini_read::read_bool(s, "HealthBar.Hide", t.health_bar_hide); });  // 45
    t.health_bar_hide_pips = ini_read::pellux_read(s, [&] { return ini_read::read_bool(s, "HealthBar.HidePips", t.health_bar_hide_pips); });  // 46
    t.health_bar_permanent_pip_scale = ini_read::pellux_read(s, [&] { return ini_read::read_bool(s, "HealthBar.Permanent.PipScale", t.health_bar_permanent_pip_scale); });  // 47
    t.digital_display_disable = ini_read::pellux_read(s, [&] { return ini_read::read_bool(s, "DigitalDisplay.Disable", t.digital_display_disable); });  // 48
    // 49: passenger deletion keys (the Pellux record readers)
    // 50: automatic death keys (the Pellux record readers)
    t.digital_display_health_fake_at_disguise = ini_read::pellux_read(s, [&] {  // 51
        return ini_read::read_pellux_nullable_bool(s, "DigitalDisplay.Health.FakeAtDisguise", std::nullopt);
    });
    t.speed = ini_read::read_techno_speed(s, "Speed", t.speed);  // 52
    t.walk_rate = ini_read::read_int(s, "WalkRate", t.walk_rate);  // 53
    t.idle_rate = ini_read::read_int(s, "IdleRate", t.idle_rate);  // 54
    t.weight = to_fixed_16_16(static_cast<float>(ini_read::read_double(s, "Weight", 1.0)));  // 55
    t.acceleration_factor = ini_read::read_double(s, "AccelerationFactor", t.acceleration_factor);  // 56
    t.deacceleration_factor = ini_read::read_double(s, "DeaccelerationFactor", t.deacceleration_factor);  // 57
    t.accelerates = ini_read::read_bool(s, "Accelerates", t.accelerates);  // 58
    t.passive = (c == ObjectCategory::Vehicle) ? ini_read::read_bool(s, "Passive", t.passive) : false;  // 59
    t.is_train = ini_read::read_bool(s, "IsTrain", t.is_train);  // 60
    t.slowdown_distance = ini_read::read_int(s, "SlowdownDistance", t.slowdown_distance);  // 61
    t.flight_level = ini_read::read_int(s, "FlightLevel", t.flight_level);  // 62
    t.is_dropship = ini_read::read_bool(s, "IsDropship", t.is_dropship);  // 63
    t.laser_target_color = ini_read::pellux_read(s, [&] { return ini_read::read_pellux_nullable_int(s, "LaserTargetColor", std::nullopt); });  // 64
    if (auto rgb = ini_read::pellux_read(s, [&] { return ini_read::read_pellux_nullable_color(s, "AirstrikeLineColor", std::nullopt); })) {  // 65
        t.airstrike_line_color = Rgb8{rgb->r, rgb->g, rgb->b};
    }
    t.pitch_speed = ini_read::read_double(s, "PitchSpeed", t.pitch_speed);  // 66
    t.roll_angle = ini_read::read_double_with(s, "RollAngle", t.roll_angle, [](double current, double degrees) {  // 67
        return degrees == -1.0 ? current : degrees * 0.017453292519943295;
    });
    t.pitch_angle = ini_read::read_double_with(s, "PitchAngle", t.pitch_angle, [](std::int32_t current, double degrees) {  // 68
        return degrees == -1.0 ? current : to_fixed_16_16(static_cast<float>(degrees) * 0.017453292f);
    });
    read_name_into(s, "AuxSound1", 128, t.aux_sound1);  // 69
    read_name_into(s, "AuxSound2", 128, t.aux_sound2);  // 70
    t.sight = ini_read::read_int(s, "Sight", t.sight);  // 71
    t.build_time_multiplier = ini_read::read_double_to_float(s, "BuildTimeMultiplier", t.build_time_multiplier);  // 72
    t.double_owned = ini_read::read_bool(s, "DoubleOwned", t.double_owned);  // 73
    t.ai_base_planning_side = ini_read::read_int(s, "AIBasePlanningSide", t.ai_base_planning_side);  // 74
    t.ai_build_this = ini_read::read_bool(s, "AIBuildThis", t.ai_build_this);  // 75
    t.allowed_to_start_in_multiplayer = ini_read::read_bool(s, "AllowedToStartInMultiplayer", t.allowed_to_start_in_multiplayer);  // 76
    t.build_limit = ini_read::read_int(s, "BuildLimit", t.build_limit);  // 77
    t.ai_build_limit = ini_read::moltar_read(s, [&] { return ini_read::read_int(s, "AIBuildLimit", t.ai_build_limit); });  // 78
    t.forbid_parallel_ai_queues = ini_read::pellux_read(s, [&] { return ini_read::read_bool(s, "ForbidParallelAIQueues", t.forbid_parallel_ai_queues); });  // 79
    t.target_zone_scan_type = ini_read::pellux_read(s, [&] { return read_target_zone_scan_type(s); });  // 80
    if (c == ObjectCategory::Building) {  // 81
        t.ai_planning_count = static_cast<std::uint8_t>(
            static_cast<std::uint32_t>(ini_read::moltar_read(s, [&] { return ini_read::read_int(s, "AIPlanningCount", 0); })) & 0xFFu);
    }
    t.requires_stolen_allied_tech = ini_read::read_bool(s, "RequiresStolenAlliedTech", t.requires_stolen_allied_tech);  // 82
    t.requires_stolen_ruvure_tech = ini_read::read_bool(s, "RequiresStolenRuvureTech", t.requires_stolen_ruvure_tech);  // 83
    t.requires_stolen_third_tech = ini_read::read_bool(s, "RequiresStolenThirdTech", t.requires_stolen_third_tech);  // 84
    t.power = ini_read::read_int(s, "Power", t.power);  // 85
    t.pixel_selection_bracket_delta = ini_read::read_int(s, "PixelSelectionBracketDelta", t.pixel_selection_bracket_delta);  // 86
    if (auto v = ini_read::read_name(s, "BuildCat", 32)) t.build_cat = build_category_from_ini(*v);  // 87
    t.adjacent = ini_read::read_int(s, "Adjacent", t.adjacent);  // 88
    t.protect_with_wall = ini_read::read_bool(s, "ProtectWithWall", t.protect_with_wall);  // 89
    t.wants_extra_space = ini_read::read_bool(s, "WantsExtraSpace", t.wants_extra_space);  // 90
    t.base_normal = ini_read::read_bool(s, "BaseNormal", t.base_normal);  // 91
    t.eligibile_for_ally_building = ini_read::read_bool(s, "EligibileForAllyBuilding", t.eligibile_for_ally_building);  // 92
    t.crewed = ini_read::read_bool(s, "Crewed", t.crewed);  // 93
    t.prevent_attack_move = ini_read::read_bool(s, "PreventAttackMove", t.prevent_attack_move);  // 94
    t.voice_die = name_list(s, "VoiceDie", 128);  // 95
    t.die_sound = name_list(s, "DieSound", 128);  // 96
    read_name_into(s, "CrashingSound", 128, t.crashing_sound);  // 97
    read_name_into(s, "VoiceCrashing", 128, t.voice_crashing);  // 98
    read_name_into(s, "ImpactWaterSound", 128, t.impact_water_sound);  // 99
    read_name_into(s, "ImpactLandSound", 128, t.impact_land_sound);  // 100
    read_name_into(s, "DeploySound", 128, t.deploy_sound);  // 101
    read_name_into(s, "UndeploySound", 128, t.undeploy_sound);  // 102
    read_name_into(s, "PackupSound", 128, t.packup_sound);  // 103
    read_name_into(s, "EnterTransportSound", 128, t.enter_transport_sound);  // 104
    read_name_into(s, "LeaveTransportSound", 128, t.leave_transport_sound);  // 105
    read_name_into(s, "ChronoInSound", 128, t.chrono_in_sound);  // 106
    read_name_into(s, "ChronoOutSound", 128, t.chrono_out_sound);  // 107
    t.manual_reload = ini_read::read_bool(s, "ManualReload", t.manual_reload);  // 108
    t.turret_spins = ini_read::read_bool(s, "TurretSpins", t.turret_spins);  // 109
    t.tilt_crash_jumpjet = ini_read::read_bool(s, "TiltCrashJumpjet", t.tilt_crash_jumpjet);  // 110
    t.turret = ini_read::read_bool(s, "Turret", t.turret);  // 111
    t.rot = ini_read::read_int(s, "ROT", t.rot);  // 112
    t.turret_anim = upper_name(s, "TurretAnim", 16);  // 113
    t.turret_anim_damaged = upper_name(s, "TurretAnimDamaged", 16);  // 114
    if (!t.turret_anim_damaged) t.turret_anim_damaged = upper_name(s, "TurretAnim", 16);  // 115
    t.turret_anim_is_voxel = ini_read::read_bool(s, "TurretAnimIsVoxel", t.turret_anim_is_voxel);  // 116
    t.turret_anim_x = ini_read::read_int(s, "TurretAnimX", t.turret_anim_x);  // 117
    t.turret_anim_y = ini_read::read_int(s, "TurretAnimY", t.turret_anim_y);  // 118
    t.turret_anim_z_adjust = ini_read::read_int(s, "TurretAnimZAdjust", t.turret_anim_z_adjust);  // 119
    t.turret_anim_y_sort = ini_read::read_int(s, "TurretAnimYSort", t.turret_anim_y_sort);  // 120
    t.barrel_anim_is_voxel = ini_read::read_bool(s, "BarrelAnimIsVoxel", t.barrel_anim_is_voxel);  // 121
    t.voxel_barrel_offset_to_pitch_pivot_point = ini_read::read_coord3_fold(s, "VoxelBarrelOffsetToPitchPivotPoint", t.voxel_barrel_offset_to_pitch_pivot_point);  // 122
    t.voxel_barrel_offset_to_rotate_pivot_point = ini_read::read_coord3_fold(s, "VoxelBarrelOffsetToRotatePivotPoint", t.voxel_barrel_offset_to_rotate_pivot_point);  // 123
    t.voxel_barrel_offset_to_building_pivot_point = ini_read::read_coord3_fold(s, "VoxelBarrelOffsetToBuildingPivotPoint", t.voxel_barrel_offset_to_building_pivot_point);  // 124
    t.guard_range = optional_range(s, "GuardRange");  // 125
    t.air_range_bonus = optional_range(s, "AirRangeBonus");  // 126
    t.opportunity_fire = ini_read::read_bool(s, "OpportunityFire", t.opportunity_fire);  // 127
    t.can_retaliate = ini_read::read_bool(s, "CanRetaliate", t.can_retaliate);  // 128
    if (ozzar) t.no_manual_fire = ini_read::read_ozzar_bool(s, "NoManualFire", false);  // 129
    t.immune_to_abduction = ini_read::read_ozzar_bool(s, "ImmuneToAbduction", false);  // 130
    if (ozzar) t.ignores_firestorm = ini_read::read_bool(s, "IgnoresFirestorm", false);  // 131
    t.passengers_by_size = ini_read::read_ozzar_bool(s, "Passengers.BySize", true);  // 132
    t.saboteur = ini_read::read_ozzar_bool(s, "Saboteur", false);  // 133
    if (ozzar) t.keep_alive = ini_read::read_ozzar_nullable_bool(s, "KeepAlive", std::nullopt);  // 134
    t.can_approach_target = ini_read::read_bool(s, "CanApproachTarget", t.can_approach_target);  // 135
    t.can_recalc_approach_target = ini_read::read_bool(s, "CanRecalcApproachTarget", t.can_recalc_approach_target);  // 136
    t.can_passive_aquire = ini_read::read_bool(s, "CanPassiveAquire", t.can_passive_aquire);  // 137
    t.spray_attack = ini_read::read_bool(s, "SprayAttack", t.spray_attack);  // 138
    t.distributed_fire = ini_read::read_bool(s, "DistributedFire", t.distributed_fire);  // 139
    t.vhp_scan = read_vhp_scan(s, t.vhp_scan);  // 140
    t.explodes = ini_read::read_bool(s, "Explodes", t.explodes);  // 141
    t.self_healing = ini_read::read_bool(s, "SelfHealing", t.self_healing);  // 142
    t.death_weapon_damage_modifier = ini_read::read_double_to_float(s, "DeathWeaponDamageModifier", t.death_weapon_damage_modifier);  // 143
    read_name_into(s, "SuperWeapon", 32, t.super_weapon);  // 144
    read_name_into(s, "SuperWeapon2", 32, t.super_weapon2);  // 145
    t.super_weapon_per_building = ini_read::read_bool(s, "SuperWeaponPerBuilding", t.super_weapon_per_building);  // 146
    t.nuke_silo = ini_read::read_bool(s, "NukeSilo", t.nuke_silo);  // 147
    t.charged_anim_time = ini_read::read_double_to_float(s, "ChargedAnimTime", t.charged_anim_time);  // 148
    t.spy_sat = ini_read::read_bool(s, "SpySat", t.spy_sat);  // 149
    t.gap_generator = ini_read::read_bool(s, "GapGenerator", t.gap_generator);  // 150
    t.radar = ini_read::read_bool(s, "Radar", t.radar);  // 151
    t.radar_invisible = ini_read::read_bool(s, "RadarInvisible", t.radar_invisible);  // 152
    t.radar_visible = ini_read::read_bool(s, "RadarVisible", t.radar_visible);  // 153
    t.insignificant = ini_read::read_bool(s, "Insignificant", t.insignificant);  // 154
    t.to_protect = ini_read::read_bool(s, "ToProtect", t.to_protect);  // 155
    t.harvester = ini_read::read_bool(s, "Harvester", t.harvester);  // 156
    t.crate_goodie = ini_read::read_bool(s, "CrateGoodie", t.crate_goodie);  // 157
    t.carries_crate = (c == ObjectCategory::Vehicle) ? ini_read::read_bool(s, "CarriesCrate", t.carries_crate) : false;  // 158
    t.spawned = ini_read::read_bool(s, "Spawned", t.spawned);  // 159
    t.refinery = ini_read::read_bool(s, "Refinery", t.refinery);  // 160
    t.weeder = ini_read::read_bool(s, "Weeder", t.weeder);  // 161
    t.dock_unload = ini_read::read_bool(s, "DockUnload", t.dock_unload);  // 162
    t.bib = ini_read::read_bool(s, "Bib", t.bib);  // 163
    t.gate = ini_read::read_bool(s, "Gate", t.gate);  // 164
    t.deploy_time = minutes_to_frames_or_zero(ini_read::read_double(s, "DeployTime", 0.0));  // 165
    t.gate_close_delay = minutes_to_frames_or_zero(ini_read::read_double(s, "GateCloseDelay", 0.0));  // 166
    t.storage = ini_read::read_int(s, "Storage", t.storage);  // 167
    t.ammo = ini_read::read_int(s, "Ammo", t.ammo);  // 168
    t.initial_ammo = ini_read::read_int(s, "InitialAmmo", t.initial_ammo);  // 169
    t.reload = ini_read::read_int(s, "Reload", t.reload);  // 170
    t.empty_reload = ini_read::read_int(s, "EmptyReload", t.empty_reload);  // 171
    t.reload_increment = ini_read::read_int(s, "ReloadIncrement", t.reload_increment);  // 172
    t.damage_reduces_readiness = ini_read::read_bool(s, "DamageReducesReadiness", t.damage_reduces_readiness);  // 173
    t.readiness_reduction_multiplier = ini_read::read_double_to_float(s, "ReadinessReductionMultiplier", t.readiness_reduction_multiplier);  // 174
    t.spawns_number = ini_read::read_int(s, "SpawnsNumber", t.spawns_number);  // 175
    t.spawn_regen_rate = ini_read::read_int(s, "SpawnRegenRate", t.spawn_regen_rate);  // 176
    t.spawn_reload_rate = ini_read::read_int(s, "SpawnReloadRate", t.spawn_reload_rate);  // 177
    t.missile_spawn = ini_read::read_bool(s, "MissileSpawn", t.missile_spawn);  // 178
    t.no_spawn_alt = ini_read::read_bool(s, "NoSpawnAlt", t.no_spawn_alt);  // 179
    t.slaves_number = ini_read::read_int(s, "SlavesNumber", t.slaves_number);  // 180
    t.slave_regen_rate = ini_read::read_int(s, "SlaveRegenRate", t.slave_regen_rate);  // 181
    t.slave_reload_rate = ini_read::read_int(s, "SlaveReloadRate", t.slave_reload_rate);  // 182
    t.slaved = ini_read::read_bool(s, "Slaved", t.slaved);  // 183
    t.fearless = ini_read::read_bool(s, "Fearless", t.fearless);  // 184
    t.fraidycat = ini_read::read_bool(s, "Fraidycat", t.fraidycat);  // 185
    t.harvest_rate = ini_read::read_int(s, "HarvestRate", t.harvest_rate);  // 186
    t.resource_gatherer = ini_read::read_bool(s, "ResourceGatherer", t.resource_gatherer);  // 187
    t.resource_destination = ini_read::read_bool(s, "ResourceDestination", t.resource_destination);  // 188
    t.ore_purifier = ini_read::read_bool(s, "OrePurifier", t.ore_purifier);  // 189
    if (auto v = ini_read::read_name(s, "Locomotor", 128)) {  // 190
        const auto kind = kind_from_clsid(*v);
        t.locomotor = kind ? *kind : LocomotorKind::Teleport;
    }
    if (c != ObjectCategory::Vehicle) {  // 191
        const auto def = c == ObjectCategory::Aircraft ? SpeedType::Winged : SpeedType::Foot;
        t.speed_type = static_cast<SpeedType>(ini_read::read_speed_type(s, "SpeedType", static_cast<std::int32_t>(def),
            [](std::string_view text) { return static_cast<std::uint8_t>(speed_type_from_ini(text)); }));
    }
    if (auto v = ini_read::read_name(s, "MovementZone", 32)) {  // 192
        t.movement_zone = classic_mode ? movement_zone_from_iv2_ini(*v, ini_read::section_name(s)) : movement_zone_from_ini(*v, ini_read::section_name(s));
    }
    if (auto v = ini_read::read_name(s, "MovementRestrictedTo", 128)) t.movement_restricted_to = land_type_from_name(*v);  // 193
    t.considered_aircraft = ini_read::read_bool(s, "ConsideredAircraft", c == ObjectCategory::Aircraft);  // 194
    t.z_fudge_cliff = ini_read::read_int(s, "ZFudgeCliff", t.z_fudge_cliff);  // 195
    t.z_fudge_column = ini_read::read_int(s, "ZFudgeColumn", t.z_fudge_column);  // 196
    t.z_fudge_tunnel = ini_read::read_int(s, "ZFudgeTunnel", t.z_fudge_tunnel);  // 197
    t.z_fudge_bridge = ini_read::read_int(s, "ZFudgeBridge", t.z_fudge_bridge);  // 198
    t.too_big_to_fit_under_bridge = ini_read::read_bool(s, "TooBigToFitUnderBridge", t.too_big_to_fit_under_bridge);  // 199
    t.crashable = ini_read::read_bool(s, "Crashable", t.crashable);  // 200
    t.teleporter = ini_read::read_bool(s, "Teleporter", t.teleporter);  // 201
    t.move_to_shroud = ini_read::read_bool(s, "MoveToShroud", c != ObjectCategory::Aircraft);  // 202
    t.hover_attack = ini_read::read_bool(s, "HoverAttack", t.hover_attack);  // 203
    t.balloon_hover = ini_read::read_bool(s, "BalloonHover", t.balloon_hover);  // 204
    t.target_laser = ini_read::read_bool(s, "TargetLaser", t.target_laser);  // 205
    t.is_simple_deployer = ini_read::read_bool(s, "IsSimpleDeployer", t.is_simple_deployer);  // 206
    t.is_limpet_mine = (c == ObjectCategory::Building) ? ini_read::read_bool(s, "IsLimpetMine", t.is_limpet_mine) : false;  // 207
    t.is_limpet_drone = (c == ObjectCategory::Vehicle) ? ini_read::read_bool(s, "IsLimpetDrone", t.is_limpet_drone) : false;  // 208
    t.small_visceroid = (c == ObjectCategory::Vehicle) ? ini_read::read_bool(s, "SmallVisceroid", t.small_visceroid) : false;  // 209
    t.large_visceroid = (c == ObjectCategory::Vehicle) ? ini_read::read_bool(s, "LargeVisceroid", t.large_visceroid) : false;  // 210
    if (ozzar) t.amberite_heal = ini_read::read_bool(s, "AmberiteHeal", false);  // 211
    t.deploy_to_land = ini_read::read_bool(s, "DeployToLand", t.deploy_to_land);  // 212
    t.airport_bound = ini_read::read_bool(s, "AirportBound", t.airport_bound);  // 213
    t.fighter = ini_read::read_bool(s, "Fighter", t.fighter);  // 214
    t.fly_by = ini_read::read_bool(s, "FlyBy", t.fly_by);  // 215
    t.fly_back = ini_read::read_bool(s, "FlyBack", t.fly_back);  // 216
    t.landable = ini_read::read_bool(s, "Landable", t.landable);  // 217
    t.carryall = ini_read::read_bool(s, "Carryall", t.carryall);  // 218
    t.jump_jet = ini_read::read_bool(s, "JumpJet", t.jump_jet);  // 219
    t.jumpjet = jumpjet_params_from_ini_section(s);  // 220
    t.crushable = ini_read::read_bool(s, "Crushable", c == ObjectCategory::Infantry);  // 221
    t.deployed_crushable = ini_read::read_bool(s, "DeployedCrushable", t.deployed_crushable);  // 222
    t.crusher = ini_read::read_bool(s, "Crusher", t.crusher);  // 223
    t.tilts_when_crushes = ini_read::read_bool(s, "TiltsWhenCrushes", t.tilts_when_crushes);  // 224
    t.omni_crusher = ini_read::read_bool(s, "OmniCrusher", t.omni_crusher);  // 225
    t.omni_crush_resistant = ini_read::read_bool(s, "OmniCrushResistant", t.omni_crush_resistant);  // 226
    t.immune_to_radiation = ini_read::read_bool(s, "ImmuneToRadiation", t.immune_to_radiation);  // 227
    t.damage_self = ini_read::read_bool(s, "DamageSelf", t.damage_self);  // 228
    t.immune = ini_read::read_bool(s, "Immune", t.immune);  // 229
    t.type_immune = ini_read::read_bool(s, "TypeImmune", t.type_immune);  // 230
    t.immune_to_psionics = ini_read::read_bool(s, "ImmuneToPsionics", c == ObjectCategory::Building);  // 231
    t.warpable = ini_read::read_bool(s, "Warpable", t.warpable);  // 232
    t.bombable = ini_read::read_bool(s, "Bombable", t.bombable);  // 233
    t.bomb_sight = ini_read::read_int(s, "BombSight", t.bomb_sight);  // 234
    t.mind_control_ring_offset = ini_read::read_int(s, "MindControlRingOffset", t.mind_control_ring_offset);  // 235
    t.immune_to_psionic_weapons = ini_read::read_bool(s, "ImmuneToPsionicWeapons", c == ObjectCategory::Building);  // 236
    t.immune_to_poison = ini_read::read_bool(s, "ImmuneToPoison", t.immune_to_poison);  // 237
    t.powered_unit = ini_read::read_bool(s, "PoweredUnit", t.powered_unit);  // 238
    const std::int32_t deploy_facing = ini_read::read_int(s, "DeployFacing", 4);  // 239
    t.construction_yard = ini_read::read_bool(s, "ConstructionYard", t.construction_yard);  // 240
    t.is_base_defense = ini_read::read_bool(s, "IsBaseDefense", t.is_base_defense);  // 241
    t.hover_pad = (c == ObjectCategory::Building) ? ini_read::read_bool(s, "HoverPad", t.hover_pad) : false;  // 242
    t.is_temple = (c == ObjectCategory::Building) ? ini_read::read_bool(s, "IsTemple", t.is_temple) : false;  // 243
    t.is_plug = (c == ObjectCategory::Building) ? ini_read::read_bool(s, "IsPlug", t.is_plug) : false;  // 244
    t.anti_air_value = (c == ObjectCategory::Building) ? ini_read::read_int(s, "AntiAirValue", t.anti_air_value) : 0;  // 245
    t.anti_armor_value = (c == ObjectCategory::Building) ? ini_read::read_int(s, "AntiArmorValue", t.anti_armor_value) : 0;  // 246
    t.anti_infantry_value = (c == ObjectCategory::Building) ? ini_read::read_int(s, "AntiInfantryValue", t.anti_infantry_value) : 0;  // 247
    t.factory = c == ObjectCategory::Building ? ini_read::read_factory(s, "Factory", 0) : 0;  // 248
    t.weapons_factory = (c == ObjectCategory::Building) ? ini_read::read_bool(s, "WeaponsFactory", t.weapons_factory) : false;  // 249
    t.cloning = ini_read::read_bool(s, "Cloning", t.cloning);  // 250
    t.exit_coord = read_exit_coord(s);  // 251
    t.engineer = (c != ObjectCategory::Infantry) ? ini_read::read_bool(s, "Engineer", t.engineer) : false;  // 252
    t.rure = (c == ObjectCategory::Infantry) ? ini_read::read_bool(s, "Rure", t.rure) : false;  // 253
    t.deployer = ini_read::read_bool(s, "Deployer", t.deployer);  // 254
    t.capturable = ini_read::read_bool(s, "Capturable", t.capturable);  // 255
    t.spyable = (c == ObjectCategory::Building) ? ini_read::read_bool(s, "Spyable", t.spyable) : false;  // 256
    t.needs_engineer = ini_read::read_bool(s, "NeedsEngineer", t.needs_engineer);  // 257
    read_name_into(s, "CaptureEvaEvent", 100, t.capture_eva_event);  // 258
    t.repairable = ini_read::read_bool(s, "Repairable", t.repairable);  // 259
    t.can_be_occupied = ini_read::read_bool(s, "CanBeOccupied", t.can_be_occupied);  // 260
    t.leave_rubble = (c == ObjectCategory::Building) ? ini_read::read_bool(s, "LeaveRubble", t.leave_rubble) : false;  // 261
    t.crate_beneath = (c == ObjectCategory::Building) ? ini_read::read_bool(s, "CrateBeneath", t.crate_beneath) : false;  // 262
    t.crate_beneath_is_money = (c == ObjectCategory::Building) ? ini_read::read_bool(s, "CrateBeneathIsMoney", t.crate_beneath_is_money) : false;  // 263
    t.can_occupy_fire = ini_read::read_bool(s, "CanOccupyFire", t.can_occupy_fire);  // 264
    t.show_occupant_pips = ini_read::read_bool(s, "ShowOccupantPips", t.show_occupant_pips);  // 265
    t.bridge_repair_hut = ini_read::read_bool(s, "BridgeRepairHut", t.bridge_repair_hut);  // 266
    t.laser_fence = ini_read::read_bool(s, "LaserFence", t.laser_fence);  // 267
    t.laser_fence_post = ini_read::read_bool(s, "LaserFencePost", t.laser_fence_post);  // 268
    t.firestorm_wall = ini_read::read_bool(s, "FirestormWall", t.firestorm_wall);  // 269
    t.passengers = ini_read::read_int(s, "Passengers", t.passengers);  // 270
    t.size = ini_read::read_double(s, "Size", t.size);  // 271
    t.size_limit = ini_read::read_double(s, "SizeLimit", t.size_limit);  // 272
    t.open_topped = ini_read::read_bool(s, "OpenTopped", t.open_topped);  // 273
    t.ifv_mode = ini_read::read_int(s, "IFVMode", t.ifv_mode);  // 274
    t.open_transport_weapon = ini_read::read_int(s, "OpenTransportWeapon", t.open_transport_weapon);  // 275
    t.deploy_fire = ini_read::read_bool(s, "DeployFire", t.deploy_fire);  // 276
    t.undeploy_delay = ini_read::read_int(s, "UndeployDelay", t.undeploy_delay);  // 277
    t.fire_angle = ini_read::read_int(s, "FireAngle", t.fire_angle);  // 278
    t.deploy_fire_weapon = ini_read::read_int(s, "DeployFireWeapon", t.deploy_fire_weapon);  // 279
    t.max_number_occupants = ini_read::read_int(s, "MaxNumberOccupants", t.max_number_occupants);  // 280
    t.occupier = ini_read::read_bool(s, "Occupier", t.occupier);  // 281
    t.assaulter = ini_read::read_bool(s, "Assaulter", t.assaulter);  // 282
    t.thief = (c == ObjectCategory::Infantry) ? ini_read::read_bool(s, "Thief", t.thief) : false;  // 283
    t.vehicle_thief = (c == ObjectCategory::Infantry) ? ini_read::read_bool(s, "VehicleThief", t.vehicle_thief) : false;  // 284
    t.pip_scale = pip_scale_from_ini(ini_read::read_name(s, "PipScale", 32).value_or(""));  // 285
    t.pips_draw_for_all = ini_read::read_bool(s, "PipsDrawForAll", t.pips_draw_for_all);  // 286
    t.pip_wrap = ini_read::read_int(s, "PipWrap", t.pip_wrap);  // 287
    t.unit_absorb = ini_read::read_bool(s, "UnitAbsorb", t.unit_absorb);  // 288
    t.infantry_absorb = ini_read::read_bool(s, "InfantryAbsorb", t.infantry_absorb);  // 289
    t.grinding = ini_read::read_bool(s, "Grinding", t.grinding);  // 290
    t.bunkerable = ini_read::read_bool(s, "Bunkerable", c == ObjectCategory::Vehicle);  // 291
    t.wreck = ini_read::thrane_read(s, [&] { return ini_read::read_bool(s, "Wreck", false); });  // 292
    t.naval_targeting = ini_read::read_int(s, "NavalTargeting", t.naval_targeting);  // 293
    t.land_targeting = ini_read::read_int(s, "LandTargeting", t.land_targeting);  // 294
    t.underwater = ini_read::read_bool(s, "Underwater", t.underwater);  // 295
    t.parasiteable = ini_read::read_bool(s, "Parasiteable", c != ObjectCategory::Building);  // 296
    t.suppression_threshold = ini_read::read_int(s, "SuppressionThreshold", t.suppression_threshold);  // 297
    t.reselect_if_limboed = ini_read::read_bool(s, "ReselectIfLimboed", t.reselect_if_limboed);  // 298
    t.rejoin_team_if_limboed = ini_read::read_bool(s, "RejoinTeamIfLimboed", t.rejoin_team_if_limboed);  // 299
    t.unnatural = ini_read::read_bool(s, "Unnatural", t.unnatural);  // 300
    t.natural = ini_read::read_bool(s, "Natural", t.natural);  // 301
    t.pushy = ini_read::read_bool(s, "Pushy", t.pushy);  // 302
    t.berserk_friendly = ini_read::read_bool(s, "BerserkFriendly", t.berserk_friendly);  // 303
    t.mobile_fire = ini_read::read_bool(s, "MobileFire", t.mobile_fire);  // 304
    t.hunter_seeker = ini_read::read_bool(s, "HunterSeeker", t.hunter_seeker);  // 305
    t.non_vehicle = (c == ObjectCategory::Vehicle) ? ini_read::read_bool(s, "NonVehicle", t.non_vehicle) : false;  // 306
    t.em_pulse_cannon = (c == ObjectCategory::Building) ? ini_read::read_bool(s, "EMPulseCannon", t.em_pulse_cannon) : false;  // 307
    t.has_stupid_guard_mode = c == ObjectCategory::Building && ini_read::read_bool(s, "HasStupidGuardMode", true);  // 308
    t.tick_tank = (c == ObjectCategory::Building) ? ini_read::read_bool(s, "TickTank", t.tick_tank) : false;  // 309
    t.artillary = (c == ObjectCategory::Building) ? ini_read::read_bool(s, "Artillary", t.artillary) : false;  // 310
    t.jump_jet_turn = (c == ObjectCategory::Infantry) ? ini_read::read_bool(s, "JumpJetTurn", t.jump_jet_turn) : false;  // 311
    t.has_turret_tooltips = ini_read::read_bool(s, "HasTurretTooltips", t.has_turret_tooltips);  // 312
    t.drainable = ini_read::read_bool(s, "Drainable", t.drainable);  // 313
    t.produce_cash_startup = ini_read::read_int(s, "ProduceCashStartup", t.produce_cash_startup);  // 314
    t.produce_cash_amount = ini_read::read_int(s, "ProduceCashAmount", t.produce_cash_amount);  // 315
    t.produce_cash_delay = ini_read::read_int(s, "ProduceCashDelay", t.produce_cash_delay);  // 316
    t.overpowerable = ini_read::read_bool(s, "Overpowerable", t.overpowerable);  // 317
    t.attack_friendlies = ini_read::read_bool(s, "AttackFriendlies", t.attack_friendlies);  // 318
    t.attack_cursor_on_friendlies = ini_read::read_bool(s, "AttackCursorOnFriendlies", t.attack_cursor_on_friendlies);  // 319
    t.sabotage_cursor = ini_read::read_bool(s, "SabotageCursor", t.sabotage_cursor);  // 320
    t.c4 = (c != ObjectCategory::Infantry) ? ini_read::read_bool(s, "C4", t.c4) : false;  // 321
    t.can_c4 = ini_read::read_bool(s, "CanC4", c == ObjectCategory::Building);  // 322
    t.allow_airstrike = ini_read::pellux_read(s, [&] { return ini_read::read_bool_value(s, "AllowAirstrike"); });  // 323
    t.eligible_for_delay_kill = ini_read::read_bool(s, "EligibleForDelayKill", t.eligible_for_delay_kill);  // 324
    t.invisible = ini_read::read_bool(s, "Invisible", t.invisible);  // 325
    t.legal_target = ini_read::read_bool(s, "LegalTarget", t.legal_target);  // 326
    t.invisible_in_game = ini_read::read_bool(s, "InvisibleInGame", t.invisible_in_game);  // 327
    t.place_anywhere = ini_read::read_bool(s, "PlaceAnywhere", t.place_anywhere);  // 328
    read_name_into(s, "ToTile", 60, t.to_tile);  // 329
    t.unit_repair = ini_read::read_bool(s, "UnitRepair", t.unit_repair);  // 330
    t.unit_reload = ini_read::read_bool(s, "UnitReload", t.unit_reload);  // 331
    t.bunker = ini_read::read_bool(s, "Bunker", t.bunker);  // 332
    t.helipad = ini_read::read_bool(s, "Helipad", t.helipad);  // 333
    t.number_of_docks = ini_read::read_int(s, "NumberOfDocks", t.number_of_docks);  // 334
    t.toggle_power = ini_read::read_bool(s, "TogglePower", c == ObjectCategory::Building);  // 335
    t.infantry_gain_self_heal = ini_read::read_int(s, "InfantryGainSelfHeal", t.infantry_gain_self_heal);  // 336
    t.units_gain_self_heal = ini_read::read_int(s, "UnitsGainSelfHeal", t.units_gain_self_heal);  // 337
    t.powered = ini_read::read_bool(s, "Powered", t.powered);  // 338
    t.powered_special = ini_read::read_bool(s, "PoweredSpecial", t.powered_special);  // 339
    t.can_disguise = ini_read::read_bool(s, "CanDisguise", t.can_disguise);  // 340
    t.perma_disguise = ini_read::read_bool(s, "PermaDisguise", t.perma_disguise);  // 341
    t.detect_disguise = ini_read::read_bool(s, "DetectDisguise", t.detect_disguise);  // 342
    t.disguise_when_still = ini_read::read_bool(s, "DisguiseWhenStill", t.disguise_when_still);  // 343
    t.wall = ini_read::read_bool(s, "Wall", t.wall);  // 344
    t.unsellable = ini_read::read_bool(s, "Unsellable", t.unsellable);  // 345
    t.click_repairable = ini_read::read_bool(s, "ClickRepairable", t.click_repairable);  // 346
    t.selectable = ini_read::read_bool(s, "Selectable", t.selectable);  // 347
    t.is_selectable_combatant = ini_read::read_bool(s, "IsSelectableCombatant", t.is_selectable_combatant);  // 348
    t.reveal_to_all = ini_read::read_bool(s, "RevealToAll", t.reveal_to_all);  // 349
    const bool water_default =  // 350
        util::classic::eq_ignore_ascii_case(ini_read::read_name(s, "SpeedType", 128).value_or(""), "Float");
    t.water_bound = ini_read::read_bool(s, "WaterBound", water_default);  // 351
    t.naval = ini_read::read_bool(s, "Naval", t.naval);  // 352
    t.number_impassable_rows = ini_read::read_int(s, "NumberImpassableRows", t.number_impassable_rows);  // 353
    t.has_spotlight = ini_read::read_bool(s, "HasSpotlight", t.has_spotlight);  // 354
    t.natural_particle_location = ini_read::read_coord_tokens(s, "NaturalParticleLocation", t.natural_particle_location);  // 355
    if (ozzar) {  // 356
        t.debris_maximums = ini_read::not_ozzar_read(s, [&] { return ini_read::read_ozzar_int_list(s, "DebrisMaximums"); });
    } else if (auto v = ini_read::read_name(s, "DebrisMaximums", 512)) {
        t.debris_maximums = ini::ini_value::strtok(*v, ",").collect_atoi();
    }
    t.close_range = ini_read::read_bool(s, "CloseRange", t.close_range);  // 357
    t.stupid_hunt = ini_read::read_bool(s, "StupidHunt", t.stupid_hunt);  // 358
    t.default_to_guard_area = ini_read::read_bool(s, "DefaultToGuardArea", t.default_to_guard_area);  // 359
    t.cyborg = ini_read::read_bool(s, "Cyborg", t.cyborg);  // 360
    t.is_web_immune = (c == ObjectCategory::Infantry) ? ini_read::read_bool(s, "IsWebImmune", t.is_web_immune) : false;  // 361
    t.use_own_name = (c == ObjectCategory::Infantry) ? ini_read::read_bool(s, "UseOwnName", t.use_own_name) : false;  // 362
    t.damage_smoke_offset = ini_read::read_coord_tokens(s, "DamageSmokeOffset", t.damage_smoke_offset);  // 363
    t.dam_smk_off_scrn_rel = ini_read::read_bool(s, "DamSmkOffScrnRel", t.dam_smk_off_scrn_rel);  // 364
    t.destroy_smoke_offset = ini_read::read_coord_tokens(s, "DestroySmokeOffset", t.destroy_smoke_offset);  // 365
    t.refinery_smoke_offset_one = ini_read::read_coord_tokens(s, "RefinerySmokeOffsetOne", t.refinery_smoke_offset_one);  // 366
    t.refinery_smoke_offset_two = ini_read::read_coord_tokens(s, "RefinerySmokeOffsetTwo", t.refinery_smoke_offset_two);  // 367
    t.refinery_smoke_offset_three = ini_read::read_coord_tokens(s, "RefinerySmokeOffsetThree", t.refinery_smoke_offset_three);  // 368
    t.refinery_smoke_offset_four = ini_read::read_coord_tokens(s, "RefinerySmokeOffsetFour", t.refinery_smoke_offset_four);  // 369
    t.refinery_smoke_frames = ini_read::read_int(s, "RefinerySmokeFrames", t.refinery_smoke_frames);  // 370
    t.has_radial_indicator = ini_read::read_bool(s, "HasRadialIndicator", t.has_radial_indicator);  // 371
    t.concentric_radial_indicator = (c == ObjectCategory::Building) ? ini_read::read_bool(s, "ConcentricRadialIndicator", t.concentric_radial_indicator) : false;  // 372
    t.gap_radius_in_cells = gap_radius(s, "GapRadiusInCells", ozzar);  // 373
    t.super_gap_radius_in_cells = gap_radius(s, "SuperGapRadiusInCells", ozzar);  // 374
    t.psychic_detection_radius = ini_read::read_int(s, "PsychicDetectionRadius", t.psychic_detection_radius);  // 375
    t.sensor_array = ini_read::read_bool(s, "SensorArray", t.sensor_array);  // 376
    t.sensors = ini_read::read_bool(s, "Sensors", t.sensors);  // 377
    t.sensors_sight = ini_read::read_int(s, "SensorsSight", t.sensors_sight);  // 378
    t.detect_disguise_range = ini_read::read_int(s, "DetectDisguiseRange", t.detect_disguise_range);  // 379
    t.no_shadow = ini_read::read_bool(s, "NoShadow", t.no_shadow);  // 380
    t.cloakable = ini_read::read_bool(s, "Cloakable", t.cloakable);  // 381
    t.cloaking_speed = ini_read::read_int(s, "CloakingSpeed", t.cloaking_speed);  // 382
    t.cloak_stop = ini_read::read_bool(s, "CloakStop", t.cloak_stop);  // 383
    t.cloak_radius_in_cells = ini_read::read_int(s, "CloakRadiusInCells", t.cloak_radius_in_cells);  // 384
    t.cloak_generator = ini_read::read_bool(s, "CloakGenerator", t.cloak_generator);  // 385

    // Conversions after reading.
    t.detect_disguise_range = std::clamp(t.detect_disguise_range, 0, 255);
    t.sensors_sight = std::clamp(t.sensors_sight, 0, 255);
    t.deploy_facing = static_cast<std::uint8_t>(std::clamp(deploy_facing, 0, 7) * 32);
    t.min_debris = std::clamp(t.min_debris, 0, 256);
    t.max_debris = std::max(std::min(t.max_debris, 256), t.min_debris);
    t.spawns_number = std::min(t.spawns_number, 128);
    t.slaves_number = std::min(t.slaves_number, 128);
    t.spawn_regen_rate = std::max(t.spawn_regen_rate, 0);
    t.spawn_reload_rate = std::max(t.spawn_reload_rate, 0);
    t.max_number_occupants = std::max(t.max_number_occupants, 0);
    if (t.no_spawn_alt) t.alternate_image = t.id + "WO";
    return t;
}

}  // namespace zarnik::rules::readers
