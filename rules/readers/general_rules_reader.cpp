#include "rules/readers/general_rules_reader.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "rules/ini/ini_value.h"

namespace zarnik::rules::readers {

namespace {

using model::GeneralRules;
using model::GeneralSound;
namespace conv = model::general_conversions;
using Section = ini_read::Reader;

// The classic list of integers: a 512-byte buffer split at commas, each piece by atoi.
std::vector<std::int32_t> classic_int_list(Section s, std::string_view key) {
    auto name = ini_read::read_name(s, key, 512);
    if (!name) return {};
    return ini::ini_value::strtok(*name, ",").collect_atoi();
}

// A list of names: a 128-byte buffer split at commas, pieces kept as they are.
std::vector<std::string> name_list(Section s, std::string_view key) {
    auto name = ini_read::read_name(s, key, 128);
    if (!name) return {};
    return ini::ini_value::strtok(*name, ",").collect_owned();
}

// Integer lists whose syntax follows the Ozzar reading mode.
std::vector<std::int32_t> mode_int_list(Section s, std::string_view key, bool ozzar) {
    if (ozzar) {
        return ini_read::not_ozzar_read(s, [&] { return ini_read::read_ozzar_int_list(s, key); })
            .value_or(std::vector<std::int32_t>{});
    }
    return classic_int_list(s, key);
}

void read_sound(Section s, std::string_view key, std::optional<std::string>& into) {
    if (auto name = ini_read::read_name(s, key, 128)) into = std::string(*name);
}

void read_sound(Section s, GeneralRules& g, GeneralSound which, std::string_view key) {
    read_sound(s, key, g.sound(which));
}

std::int32_t fixed_of_real(Section s, std::string_view key, double def) {
    return conv::real_to_fixed_16_16(ini_read::read_double(s, key, def));
}

float float_of_real(Section s, std::string_view key, float current) {
    return static_cast<float>(ini_read::read_double(s, key, static_cast<double>(current)));
}

void chance(Section s, std::string_view key, double& probability, std::int32_t& threshold) {
    probability = ini_read::read_double(s, key, probability);
    threshold = conv::chance_threshold(probability);
}

template <typename F>
decltype(auto) pellux(Section s, F&& f) {
    return ini_read::pellux_read(s, std::forward<F>(f));
}

model::IntPair pellux_pair(Section s, std::string_view key, model::IntPair def) {
    return pellux(s, [&] { return ini_read::read_pellux_int_pair(s, key, def); });
}

}  // namespace

std::int32_t read_cliff_back_impassability(const ini_read::Reader* section) {
    return section ? ini_read::read_int(*section, "CliffBackImpassability", 0) : 0;
}

model::GeneralRules general_rules_from_ini(const ini_read::File& ini, const ini_read::Context& context) {
    GeneralRules g;
    const bool ozzar = context.dialect == ini_read::Dialect::Ozzar;
    const Section jj = ini_read::section_of(ini, "JumpjetControls", context);
    const Section gen = ini_read::section_of(ini, "General", context);
    const Section iq = ini_read::section_of(ini, "IQ", context);
    const Section av = ini_read::section_of(ini, "AudioVisual", context);
    const Section cd = ini_read::section_of(ini, "CombatDamage", context);
    const Section ai = ini_read::section_of(ini, "AI", context);
    const Section mp = ini_read::section_of(ini, "MultiplayerDialogSettings", context);

    // ---- Phase 1 ----
    g.cruise_height = ini_read::read_int(jj, "CruiseHeight", g.cruise_height);                     // 1
    g.smooth_facing = ini_read::read_bool(jj, "SmoothFacing", g.smooth_facing);                    // 2
    g.land_nearby = std::clamp(ini_read::read_int(jj, "LandNearby", g.land_nearby), 0, 8);         // 3
    g.ai_nearest_enemy = ini_read::read_bool(gen, "AINearestEnemy", g.ai_nearest_enemy);           // 4
    g.ai_mass_team_phase = ini_read::read_bool(gen, "AIMassTeamPhase", g.ai_mass_team_phase);      // 5
    g.zarn_ai = ini_read::read_bool(gen, "ZarnAI", g.zarn_ai);                                     // 6
    g.moltar = ini_read::read_bool_value(gen, "Moltar");                                           // 7
    g.ozzar = ini_read::read_bool_value(gen, "Ozzar");                                             // 8
    g.thrane = ini_read::read_bool_value(gen, "Thrane");                                           // 9
    g.pellux = ini_read::read_bool_value(gen, "Pellux");                                           // 10
    g.iq_production = ini_read::read_int(iq, "Production", g.iq_production);                      // 11
    g.iq_harvester = ini_read::read_int(iq, "Harvester", g.iq_harvester);                          // 12
    g.iq_super_weapons = ini_read::read_int(iq, "SuperWeapons", g.iq_super_weapons);               // 13
    g.message_delay = ini_read::read_double(av, "MessageDelay", g.message_delay);                  // 14
    g.savour_delay = ini_read::read_double(av, "SavourDelay", g.savour_delay);                     // 15
    g.pose_dir = ini_read::read_int(av, "PoseDir", g.pose_dir);                                    // 16
    g.deploy_dir = static_cast<std::int32_t>(                                                      // 17
        static_cast<std::uint32_t>(ini_read::read_int(av, "DeployDir", g.deploy_dir >> 5)) << 5);
    g.condition_yellow = ini_read::read_double(av, "ConditionYellow", g.condition_yellow);         // 18
    g.condition_red = ini_read::read_double(av, "ConditionRed", g.condition_red);                  // 19
    g.ally_reveal = ini_read::read_bool(av, "AllyReveal", g.ally_reveal);                          // 20
    g.psychic_reveal_radius = ini_read::read_int(cd, "PsychicRevealRadius", g.psychic_reveal_radius);  // 21
    g.paranoid = ini_read::read_bool(ai, "Paranoid", g.paranoid);                                  // 22
    g.allies_allowed = ini_read::read_bool(mp, "AlliesAllowed", g.allies_allowed);                 // 23
    g.ally_change_allowed = ini_read::read_bool(mp, "AllyChangeAllowed", g.ally_change_allowed);   // 24
    g.attack_delay = ini_read::read_double(ai, "AttackDelay", g.attack_delay);                     // 25
    g.path_delay = ini_read::read_double(ai, "PathDelay", g.path_delay);                           // 26
    g.blockage_path_delay = ini_read::read_int(ai, "BlockagePathDelay", g.blockage_path_delay);    // 27
    g.power_surplus = ini_read::read_int(ai, "PowerSurplus", g.power_surplus);                     // 28
    g.enable_power_surplus =                                                                       // 29
        pellux(ai, [&] { return ini_read::read_bool(ai, "EnablePowerSurplus", g.enable_power_surplus); });
    g.power_surplus_scale_to_drain_amount = pellux(ai, [&] {                                           // 30
        return ini_read::read_pellux_int(ai, "PowerSurplus.ScaleToDrainAmount", g.power_surplus_scale_to_drain_amount);
    });
    g.color_add_use_8bit_rgb =                                                                     // 31
        pellux(av, [&] { return ini_read::read_bool(av, "ColorAddUse8BitRGB", g.color_add_use_8bit_rgb); });
    g.aircraft_level_light_multiplier = pellux(av, [&] {                                               // 32
        return ini_read::read_pellux_double(av, "AircraftLevelLightMultiplier", g.aircraft_level_light_multiplier);
    });
    g.jumpjet_level_light_multiplier = pellux(av, [&] {                                                // 33
        return ini_read::read_pellux_double(av, "JumpjetLevelLightMultiplier", g.jumpjet_level_light_multiplier);
    });
    {                                                                                              // 34
        const auto& c = g.airstrike_line_color;
        const auto rgb = pellux(av, [&] { return ini_read::read_pellux_color(av, "AirstrikeLineColor", {c.r, c.g, c.b}); });
        g.airstrike_line_color = {rgb.r, rgb.g, rgb.b};
    }
    g.airstrike_line_z_adjust = pellux(av, [&] {                                                       // 35
        return ini_read::read_ozzar_int(av, "AirstrikeLineZAdjust", g.airstrike_line_z_adjust);
    });
    g.ice.growth_rate = ini_read::read_double(av, "IceGrowthRate", g.ice.growth_rate);             // 36
    g.ice.solidify_frame_time = ini_read::read_int(av, "IceSolidifyFrameTime", g.ice.solidify_frame_time);  // 37

    if (!ini_read::has_section(ini, "General")) return g;

    // ---- Phase 2 ----
    {                                                                                              // 38
        const auto entries = ini_read::registry_ids(ini_read::section_of(ini, "Animations", context));
        if (entries.size() >= 2 && !entries[1].empty()) g.electric_animation = std::string(entries[1]);
    }
    chance(gen, "ConditionRedSparkingProbability", g.condition_red_sparking_probability,           // 39
           g.condition_red_sparking_threshold);
    chance(gen, "ConditionYellowSparkingProbability", g.condition_yellow_sparking_probability,     // 40
           g.condition_yellow_sparking_threshold);
    g.ice.cracking_weight = fixed_of_real(gen, "IceCrackingWeight", 2.0);                          // 41
    g.ice.breaking_weight = fixed_of_real(gen, "IceBreakingWeight", 4.0);                          // 42
    g.max_waypoint_path_length = ini_read::read_int(gen, "MaxWaypointPathLength", g.max_waypoint_path_length);  // 43
    g.flash_frame_time = ini_read::read_int(gen, "FlashFrameTime", g.flash_frame_time);            // 44
    g.weed_capacity = ini_read::read_int(gen, "WeedCapacity", g.weed_capacity);                    // 45
    g.radar_combat_flash_time = ini_read::read_int(gen, "RadarCombatFlashTime", g.radar_combat_flash_time);  // 46
    g.crater_level = ini_read::read_int(gen, "CraterLevel", g.crater_level);                       // 47
    g.scroll_multiplier = ini_read::read_double(av, "ScrollMultiplier", g.scroll_multiplier);      // 48
    g.dumb_my_effectiveness_coefficient =                                                          // 49
        ini_read::read_double(gen, "DumbMyEffectivenessCoefficient", g.dumb_my_effectiveness_coefficient);
    g.dumb_target_effectiveness_coefficient =                                                      // 50
        ini_read::read_double(gen, "DumbTargetEffectivenessCoefficient", g.dumb_target_effectiveness_coefficient);
    g.dumb_target_special_threat_coefficient = ini_read::read_double(                              // 51
        gen, "DumbTargetSpecialThreatCoefficient", g.dumb_target_special_threat_coefficient);
    g.dumb_target_strength_coefficient =                                                           // 52
        ini_read::read_double(gen, "DumbTargetStrengthCoefficient", g.dumb_target_strength_coefficient);
    g.dumb_target_distance_coefficient =                                                           // 53
        ini_read::read_double(gen, "DumbTargetDistanceCoefficient", g.dumb_target_distance_coefficient);
    g.enemy_house_threat_bonus = ini_read::read_double(gen, "EnemyHouseThreatBonus", g.enemy_house_threat_bonus);  // 54
    g.threat_per_occupant = ini_read::read_int(gen, "ThreatPerOccupant", g.threat_per_occupant);   // 55
    g.normal_targeting_delay = ini_read::read_int(gen, "NormalTargetingDelay", g.normal_targeting_delay);  // 56
    g.guard_area_targeting_delay =                                                                 // 57
        ini_read::read_int(gen, "GuardAreaTargetingDelay", g.guard_area_targeting_delay);
    g.veteran_sight = ini_read::read_double(gen, "VeteranSight", g.veteran_sight);                 // 58
    g.veteran_combat = ini_read::read_double(gen, "VeteranCombat", g.veteran_combat);              // 59
    g.veteran_speed = ini_read::read_double(gen, "VeteranSpeed", g.veteran_speed);                 // 60
    g.veteran_rof = ini_read::read_double(gen, "VeteranROF", g.veteran_rof);                       // 61
    g.game_speed_bias = ini_read::read_double(gen, "GameSpeedBias", g.game_speed_bias);            // 62
    g.veteran_armor = ini_read::read_double(gen, "VeteranArmor", g.veteran_armor);                 // 63
    g.curley_shuffle = ini_read::read_bool(gen, "CurleyShuffle", g.curley_shuffle);                // 64
    g.enable_ai_build_limitation = ini_read::moltar_read(gen,                                          // 65
        [&] { return ini_read::read_bool(gen, "EnableAIBuildLimitation", g.enable_ai_build_limitation); });
    g.disable_parallel_ai_queues = ini_read::moltar_read(gen, [&] {                                     // 66
        const auto older = ini_read::read_bool_value(gen, "DisableAIParallelProduction");
        return ini_read::read_bool(gen, "DisableParallelAIQueues", older.value_or(g.disable_parallel_ai_queues));
    });
    g.repair_rate = ini_read::read_double(gen, "RepairRate", g.repair_rate);                       // 67
    g.self_heal_infantry_frames = ini_read::read_int(gen, "SelfHealInfantryFrames", g.self_heal_infantry_frames);  // 68
    g.self_heal_infantry_amount = ini_read::read_int(gen, "SelfHealInfantryAmount", g.self_heal_infantry_amount);  // 69
    g.self_heal_unit_frames = ini_read::read_int(gen, "SelfHealUnitFrames", g.self_heal_unit_frames);  // 70
    g.self_heal_unit_amount = ini_read::read_int(gen, "SelfHealUnitAmount", g.self_heal_unit_amount);  // 71
    g.infantry_gain_self_heal_cap = pellux(gen, [&] {                                                   // 72
        return ini_read::read_pellux_nullable_int(gen, "InfantryGainSelfHealCap", g.infantry_gain_self_heal_cap);
    });
    g.units_gain_self_heal_cap = pellux(gen, [&] {                                                      // 73
        return ini_read::read_pellux_nullable_int(gen, "UnitsGainSelfHealCap", g.units_gain_self_heal_cap);
    });
    g.gain_self_heal_allow_multiplay_passive = pellux(gen, [&] {                                        // 74
        return ini_read::read_bool(gen, "GainSelfHealAllowMultiplayPassive", g.gain_self_heal_allow_multiplay_passive);
    });
    g.gain_self_heal_from_player_control = pellux(gen, [&] {                                            // 75
        return ini_read::read_bool(gen, "GainSelfHealFromPlayerControl", g.gain_self_heal_from_player_control);
    });
    g.gain_self_heal_from_allies = pellux(gen,                                                         // 76
        [&] { return ini_read::read_bool(gen, "GainSelfHealFromAllies", g.gain_self_heal_from_allies); });
    g.pips_self_heal_infantry = pellux_pair(av, "Pips.SelfHeal.Infantry", g.pips_self_heal_infantry);  // 77
    g.pips_self_heal_units = pellux_pair(av, "Pips.SelfHeal.Units", g.pips_self_heal_units);      // 78
    g.pips_self_heal_buildings = pellux_pair(av, "Pips.SelfHeal.Buildings", g.pips_self_heal_buildings);  // 79
    g.pips_self_heal_infantry_offset =                                                             // 80
        pellux_pair(av, "Pips.SelfHeal.Infantry.Offset", g.pips_self_heal_infantry_offset);
    g.pips_self_heal_units_offset = pellux_pair(av, "Pips.SelfHeal.Units.Offset", g.pips_self_heal_units_offset);  // 81
    g.pips_self_heal_buildings_offset =                                                            // 82
        pellux_pair(av, "Pips.SelfHeal.Buildings.Offset", g.pips_self_heal_buildings_offset);
    g.veteran_ratio = ini_read::read_double(gen, "VeteranRatio", g.veteran_ratio);                 // 83
    g.veteran_cap = ini_read::read_double(gen, "VeteranCap", g.veteran_cap);                       // 84
    g.computer_base_defense_response =                                                             // 85
        ini_read::read_int(ai, "ComputerBaseDefenseResponse", g.computer_base_defense_response);
    g.maximum_building_placement_failures =                                                        // 86
        ini_read::read_int(gen, "MaximumBuildingPlacementFailures", g.maximum_building_placement_failures);
    g.placement_delay = ini_read::read_double(gen, "PlacementDelay", g.placement_delay);           // 87
    g.campaign_money_delta_easy = ini_read::read_int(gen, "CampaignMoneyDeltaEasy", g.campaign_money_delta_easy);  // 88
    g.campaign_money_delta_hard = ini_read::read_int(gen, "CampaignMoneyDeltaHard", g.campaign_money_delta_hard);  // 89
    g.ai_alternate_production_credit_cutoff = ini_read::read_int(                                  // 90
        gen, "AIAlternateProductionCreditCutoff", g.ai_alternate_production_credit_cutoff);
    g.ai_restrict_replace_time = ini_read::read_int(gen, "AIRestrictReplaceTime", g.ai_restrict_replace_time);  // 91
    g.team_delays = classic_int_list(gen, "TeamDelays");                                           // 92
    g.total_ai_team_cap = classic_int_list(gen, "TotalAITeamCap");                                 // 93
    g.minimum_ai_defensive_teams = classic_int_list(gen, "MinimumAIDefensiveTeams");               // 94
    g.maximum_ai_defensive_teams = classic_int_list(gen, "MaximumAIDefensiveTeams");               // 95
    g.use_min_defense_rule = ini_read::read_bool(gen, "UseMinDefenseRule", g.use_min_defense_rule);  // 96
    g.fill_earliest_team_probability = classic_int_list(gen, "FillEarliestTeamProbability");       // 97
    g.dissolve_unfilled_team_delay =                                                               // 98
        ini_read::read_int(gen, "DissolveUnfilledTeamDelay", g.dissolve_unfilled_team_delay);
    g.ai_safe_distance = ini_read::read_int(gen, "AISafeDistance", g.ai_safe_distance);            // 99
    g.ai_trigger_success_weight_delta =                                                            // 100
        ini_read::read_double(gen, "AITriggerSuccessWeightDelta", g.ai_trigger_success_weight_delta);
    g.ai_trigger_failure_weight_delta =                                                            // 101
        ini_read::read_double(gen, "AITriggerFailureWeightDelta", g.ai_trigger_failure_weight_delta);
    g.ai_trigger_track_record_coefficient =                                                        // 102
        ini_read::read_double(gen, "AITriggerTrackRecordCoefficient", g.ai_trigger_track_record_coefficient);
    g.harvesters_per_refinery = classic_int_list(gen, "HarvestersPerRefinery");                   // 103
    g.ai_minor_super_ready_percent =                                                               // 104
        ini_read::read_double_to_float(gen, "AIMinorSuperReadyPercent", g.ai_minor_super_ready_percent);
    g.base_defense_delay = ini_read::read_double(gen, "BaseDefenseDelay", g.base_defense_delay);   // 105
    g.suspend_priority = ini_read::read_int(gen, "SuspendPriority", g.suspend_priority);           // 106
    g.suspend_delay = ini_read::read_double(gen, "SuspendDelay", g.suspend_delay);                 // 107
    g.leptons_per_sight_increase =                                                                 // 108
        ini_read::read_int(gen, "LeptonsPerSightIncrease", g.leptons_per_sight_increase);
    g.gap_radius = ini_read::read_int(gen, "GapRadius", g.gap_radius);                             // 109
    g.reveal_by_height = ini_read::read_bool(gen, "RevealByHeight", g.reveal_by_height);           // 110
    g.tunnel_speed = fixed_of_real(gen, "TunnelSpeed", 1.0);                                       // 111
    g.flight_level = ini_read::read_int(gen, "FlightLevel", g.flight_level);                       // 112
    g.attacking_aircraft_sight_range =                                                             // 113
        ini_read::read_int(gen, "AttackingAircraftSightRange", g.attacking_aircraft_sight_range);
    g.hover_height = ini_read::read_int(gen, "HoverHeight", g.hover_height);                       // 114
    g.hover_bob = ini_read::read_double(gen, "HoverBob", g.hover_bob);                             // 115
    g.hover_boost = ini_read::read_double(gen, "HoverBoost", g.hover_boost);                       // 116
    g.hover_acceleration = ini_read::read_double(gen, "HoverAcceleration", g.hover_acceleration);  // 117
    g.hover_brake = ini_read::read_double(gen, "HoverBrake", g.hover_brake);                       // 118
    g.hover_dampen = ini_read::read_double(gen, "HoverDampen", g.hover_dampen);                    // 119
    g.paradrop_radius = ini_read::read_int(gen, "ParadropRadius", g.paradrop_radius);              // 120
    g.paradrops[0].counts = mode_int_list(gen, "AmerParaDropNum", ozzar);                          // 121
    g.paradrops[1].counts = mode_int_list(gen, "AllyParaDropNum", ozzar);                          // 122
    g.paradrops[2].counts = mode_int_list(gen, "SovParaDropNum", ozzar);                           // 123
    g.paradrops[3].counts = mode_int_list(gen, "VashkoParaDropNum", ozzar);                        // 124
    g.multiplayer_ai_cm = classic_int_list(gen, "MultiplayerAICM");                                // 125
    g.separate_aircraft = ini_read::read_bool(gen, "SeparateAircraft", g.separate_aircraft);       // 126
    g.growth_rate = float_of_real(gen, "GrowthRate", g.growth_rate);                               // 127
    g.infantry_blink_disguise_time =                                                               // 128
        ini_read::read_int(gen, "InfantryBlinkDisguiseTime", g.infantry_blink_disguise_time);
    g.tree_targeting = ini_read::read_bool(cd, "TreeTargeting", g.tree_targeting);                 // 129
    g.cloaking_stages = ini_read::read_int(gen, "CloakingStages", g.cloaking_stages);              // 130
    g.cloak_delay = conv::cloak_delay_frames(ini_read::read_double(gen, "CloakDelay", 0.0));      // 131
    read_sound(av, g, GeneralSound::CloakSound, "CloakSound");                                     // 132
    read_sound(av, g, GeneralSound::SlavesFreeSound, "SlavesFreeSound");                           // 133
    read_sound(av, g, GeneralSound::CrateMoneySound, "CrateMoneySound");                           // 134
    read_sound(av, g, GeneralSound::CrateRevealSound, "CrateRevealSound");                         // 135
    read_sound(av, g, GeneralSound::CrateFireSound, "CrateFireSound");                             // 136
    read_sound(av, g, GeneralSound::CrateArmourSound, "CrateArmourSound");                         // 137
    read_sound(av, g, GeneralSound::CrateSpeedSound, "CrateSpeedSound");                           // 138
    read_sound(av, g, GeneralSound::CrateUnitSound, "CrateUnitSound");                             // 139
    read_sound(av, g, GeneralSound::CratePromoteSound, "CratePromoteSound");                       // 140
    g.elite_flash_timer = ini_read::read_int(av, "EliteFlashTimer", g.elite_flash_timer);          // 141
    g.idle_action_frequency = ini_read::read_double(av, "IdleActionFrequency", g.idle_action_frequency);  // 142
    read_sound(av, g, GeneralSound::BuildingGarrisonedSound, "BuildingGarrisonedSound");           // 143
    read_sound(av, g, GeneralSound::SellSound, "SellSound");                                       // 144
    read_sound(av, g, GeneralSound::BaseUnderAttackSound, "BaseUnderAttackSound");                 // 145
    read_sound(av, g, GeneralSound::BuildingDieSound, "BuildingDieSound");                         // 146
    g.lightning_sounds = name_list(av, "LightningSounds");                                         // 147
    g.credit_ticks = name_list(av, "CreditTicks");                                                 // 148
    read_sound(av, g, GeneralSound::StormSound, "StormSound");                                     // 149
    g.lightning_print_text = ini_read::read_bool(gen, "LightningPrintText", g.lightning_print_text);  // 150
    read_sound(av, g, GeneralSound::DigSound, "DigSound");                                         // 151
    g.ai_super_defense_probability = classic_int_list(gen, "AISuperDefenseProbability");           // 152
    g.ai_super_defense_distance =                                                                  // 153
        ini_read::read_range(gen, "AISuperDefenseDistance", g.ai_super_defense_distance);
    g.ai_super_defense_frames = ini_read::read_int(gen, "AISuperDefenseFrames", g.ai_super_defense_frames);  // 154
    for (std::size_t i = 0; i < model::AiIonCannonValues::kKeys.size(); ++i) {                     // 155
        g.ai_ion_cannon_values.values[i] = classic_int_list(gen, model::AiIonCannonValues::kKeys[i]);
    }
    read_sound(av, g, GeneralSound::PsychicDominatorActivateSound, "PsychicDominatorActivateSound");  // 156
    read_sound(av, g, GeneralSound::GeneticMutatorActivateSound, "GeneticMutatorActivateSound");   // 157
    g.spy_plane_camera_frames = ini_read::read_int(av, "SpyPlaneCameraFrames", g.spy_plane_camera_frames);  // 158
    read_sound(av, g, GeneralSound::ChuteSound, "ChuteSound");                                     // 159
    read_sound(av, g, GeneralSound::BunkerWallsDownSound, "BunkerWallsDownSound");                 // 160
    read_sound(av, g, GeneralSound::BunkerWallsUpSound, "BunkerWallsUpSound");                     // 161
    read_sound(av, g, GeneralSound::GUIMainButtonSound, "GUIMainButtonSound");                     // 162
    read_sound(av, g, GeneralSound::GUIMoveInSound, "GUIMoveInSound");                             // 163
    read_sound(av, g, GeneralSound::GUIMoveOutSound, "GUIMoveOutSound");                           // 164
    read_sound(av, g, GeneralSound::ShellButtonSlideSound, "ShellButtonSlideSound");               // 165
    read_sound(av, g, GeneralSound::GenericBeep, "GenericBeep");                                   // 166
    read_sound(av, g, GeneralSound::GUICheckboxSound, "GUICheckboxSound");                         // 167
    g.ore_twinkle_chance = ini_read::read_int(av, "OreTwinkleChance", g.ore_twinkle_chance);       // 168
    g.speak_delay = ini_read::read_double(av, "SpeakDelay", g.speak_delay);                        // 169
    read_sound(av, g, GeneralSound::GUIComboOpenSound, "GUIComboOpenSound");                       // 170
    read_sound(av, g, GeneralSound::GUIComboCloseSound, "GUIComboCloseSound");                     // 171
    g.direct_rocking_coefficient =                                                                 // 172
        conv::to_fixed_16_16(ini_read::read_double_to_float(av, "DirectRockingCoefficient", 1.5f));
    g.fall_back_coefficient =                                                                      // 173
        conv::to_fixed_16_16(ini_read::read_double_to_float(av, "FallBackCoefficient", 0.1f));
    read_sound(av, g, GeneralSound::ChronoInSound, "ChronoInSound");                               // 174
    read_sound(av, g, GeneralSound::ChronoOutSound, "ChronoOutSound");                             // 175
    read_sound(av, g, GeneralSound::ImpactWaterSound, "ImpactWaterSound");                         // 176
    read_sound(av, g, GeneralSound::ImpactLandSound, "ImpactLandSound");                           // 177
    g.damage_delay = float_of_real(gen, "DamageDelay", g.damage_delay);                            // 178
    g.spy_power_blackout = ini_read::read_int(gen, "SpyPowerBlackout", g.spy_power_blackout);      // 179
    g.spy_money_steal_percent =                                                                    // 180
        ini_read::read_double_to_float(gen, "SpyMoneyStealPercent", g.spy_money_steal_percent);
    g.amberite_short_scan = ini_read::read_range(gen, "AmberiteShortScan", g.amberite_short_scan);  // 181
    g.amberite_long_scan = ini_read::read_range(gen, "AmberiteLongScan", g.amberite_long_scan);    // 182
    g.buildup_time = ini_read::read_double(gen, "BuildupTime", g.buildup_time);                    // 183
    g.slave_miner_short_scan = ini_read::read_range(gen, "SlaveMinerShortScan", g.slave_miner_short_scan);  // 184
    g.slave_miner_slave_scan = ini_read::read_range(gen, "SlaveMinerSlaveScan", g.slave_miner_slave_scan);  // 185
    g.slave_miner_long_scan = ini_read::read_range(gen, "SlaveMinerLongScan", g.slave_miner_long_scan);  // 186
    g.slave_miner_scan_correction =                                                                // 187
        ini_read::read_range(gen, "SlaveMinerScanCorrection", g.slave_miner_scan_correction);
    g.slave_miner_kick_frame_delay =                                                               // 188
        ini_read::read_int(gen, "SlaveMinerKickFrameDelay", g.slave_miner_kick_frame_delay);
    g.maximum_queued_objects = ini_read::read_int(gen, "MaximumQueuedObjects", g.maximum_queued_objects);  // 189
    g.building_production_queue =                                                                  // 190
        ini_read::read_bool(gen, "BuildingProductionQueue", g.building_production_queue);
    g.collapse_isolated_fences = ini_read::read_bool(gen, "CollapseIsolatedFences", g.collapse_isolated_fences);  // 191
    g.collapse_detached_bridges =                                                                  // 192
        ini_read::read_bool(gen, "CollapseDetachedBridges", g.collapse_detached_bridges);
    g.pause_uncaptured_tech_anims =                                                                // 193
        ini_read::read_bool(gen, "PauseUncapturedTechAnims", g.pause_uncaptured_tech_anims);
    g.stop_sold_gattling_sound = ini_read::read_bool(gen, "StopSoldGattlingSound", g.stop_sold_gattling_sound);  // 194
    g.alternate_single_burst_unit_sides =                                                          // 195
        ini_read::read_bool(gen, "AlternateSingleBurstUnitSides", g.alternate_single_burst_unit_sides);
    g.unselectable_spawned_aircraft =                                                              // 196
        ini_read::read_bool(gen, "UnselectableSpawnedAircraft", g.unselectable_spawned_aircraft);
    g.reset_scenario_screen_shake =                                                                // 197
        ini_read::read_bool(gen, "ResetScenarioScreenShake", g.reset_scenario_screen_shake);
    g.clear_held_scroll_keys_on_pause =                                                            // 198
        ini_read::read_bool(gen, "ClearHeldScrollKeysOnPause", g.clear_held_scroll_keys_on_pause);
    g.ai_fire_sale = pellux(gen, [&] { return ini_read::read_bool(gen, "AIFireSale", g.ai_fire_sale); });  // 199
    g.ai_fire_sale_delay =                                                                         // 200
        pellux(gen, [&] { return ini_read::read_int(gen, "AIFireSaleDelay", g.ai_fire_sale_delay); });
    g.ai_all_to_hunt = pellux(gen, [&] { return ini_read::read_bool(gen, "AIAllToHunt", g.ai_all_to_hunt); });  // 201
    g.gather_when_mcv_deploy =                                                                     // 202
        pellux(gen, [&] { return ini_read::read_bool(gen, "GatherWhenMCVDeploy", g.gather_when_mcv_deploy); });
    g.art_image_swap = pellux(gen, [&] { return ini_read::read_bool(gen, "ArtImageSwap", g.art_image_swap); });  // 203
    g.alternate_flh_on_turret =                                                                    // 204
        pellux(gen, [&] { return ini_read::read_bool(gen, "AlternateFLH.OnTurret", g.alternate_flh_on_turret); });
    g.alternate_flh_apply_vehicle = pellux(gen,                                                        // 205
        [&] { return ini_read::read_bool(gen, "AlternateFLH.ApplyVehicle", g.alternate_flh_apply_vehicle); });
    g.harvester_too_far_distance =                                                                 // 206
        ini_read::read_int(gen, "HarvesterTooFarDistance", g.harvester_too_far_distance);
    g.approach_target_reset_multiplier =                                                           // 207
        ini_read::read_int(gen, "ApproachTargetResetMultiplier", g.approach_target_reset_multiplier);
    g.chrono_harv_too_far_distance =                                                               // 208
        ini_read::read_int(gen, "ChronoHarvTooFarDistance", g.chrono_harv_too_far_distance);
    g.harvester_load_rate = ini_read::read_int(gen, "HarvesterLoadRate", g.harvester_load_rate);   // 209
    g.harvester_dump_rate =                                                                        // 210
        conv::dump_rate_frames(ini_read::read_double(gen, "HarvesterDumpRate", 0.016));
    g.chrono_delay = ini_read::read_int(gen, "ChronoDelay", g.chrono_delay);                       // 211
    g.chrono_reinf_delay = ini_read::read_int(gen, "ChronoReinfDelay", g.chrono_reinf_delay);      // 212
    g.chrono_distance_factor = ini_read::read_int(gen, "ChronoDistanceFactor", g.chrono_distance_factor);  // 213
    g.chrono_trigger = ini_read::read_bool(gen, "ChronoTrigger", g.chrono_trigger);                // 214
    g.chrono_minimum_delay = ini_read::read_int(gen, "ChronoMinimumDelay", g.chrono_minimum_delay);  // 215
    g.chrono_range_minimum = ini_read::read_int(gen, "ChronoRangeMinimum", g.chrono_range_minimum);  // 216
    g.purifier_bonus = ini_read::read_double_to_float(gen, "PurifierBonus", g.purifier_bonus);     // 217
    g.ai_virtual_purifiers = classic_int_list(gen, "AIVirtualPurifiers");                          // 218
    g.disabled_disguise_detection_percent = classic_int_list(gen, "DisabledDisguiseDetectionPercent");  // 219
    g.engineer_capture_level =                                                                     // 220
        ini_read::read_double_to_float(gen, "EngineerCaptureLevel", g.engineer_capture_level);
    g.crew_escape = ini_read::read_double(gen, "CrewEscape", g.crew_escape);                       // 221
    g.refund_percent = ini_read::read_double(gen, "RefundPercent", g.refund_percent);              // 222
    g.ship_sinking_weight =                                                                        // 223
        fixed_of_real(gen, "ShipSinkingWeight", static_cast<double>(g.ship_sinking_weight) / 65536.0);
    g.tracked_uphill = ini_read::read_double(gen, "TrackedUphill", g.tracked_uphill);              // 224
    g.tracked_downhill = ini_read::read_double(gen, "TrackedDownhill", g.tracked_downhill);        // 225
    g.wheeled_uphill = ini_read::read_double(gen, "WheeledUphill", g.wheeled_uphill);              // 226
    g.wheeled_downhill = ini_read::read_double(gen, "WheeledDownhill", g.wheeled_downhill);        // 227
    g.close_enough = ini_read::read_range(gen, "CloseEnough", g.close_enough);                     // 228
    g.stray = ini_read::read_range(gen, "Stray", g.stray);                                         // 229
    g.relaxed_stray = ini_read::read_range(gen, "RelaxedStray", g.relaxed_stray);                  // 230
    g.guard_mode_stray = ini_read::read_range(gen, "GuardModeStray", g.guard_mode_stray);          // 231
    g.repair_percent = ini_read::read_double(gen, "RepairPercent", g.repair_percent);              // 232
    g.repair_step = ini_read::read_int(gen, "RepairStep", g.repair_step);                          // 233
    g.reload_rate = ini_read::read_double(gen, "ReloadRate", g.reload_rate);                       // 234
    if (ozzar) {
        g.amberite_heal = ini_read::read_double(gen, "AmberiteHeal", g.amberite_heal);             // 235
        g.amberite_transmogrify = ini_read::read_int(gen, "AmberiteTransmogrify", g.amberite_transmogrify);  // 236
    }
    g.ai_auto_deploy_frame_delay = classic_int_list(gen, "AIAutoDeployFrameDelay");                // 237
    g.decloak_damaged_targets = pellux(gen,                                                            // 238
        [&] { return ini_read::read_bool(gen, "DecloakDamagedTargets", g.decloak_damaged_targets); });
    g.ai_force_prediction_fudge = mode_int_list(ai, "AIForcePredictionFudge", ozzar);              // 239
    g.ai_pick_wall_defense_percent = classic_int_list(gen, "AIPickWallDefensePercent");            // 240
    g.player_scatter = ini_read::read_bool(cd, "PlayerScatter", g.player_scatter);                 // 241
    g.player_return_fire = ini_read::read_bool(cd, "PlayerReturnFire", g.player_return_fire);      // 242
    g.iq_scatter = ini_read::read_int(iq, "Scatter", g.iq_scatter);                                // 243
    g.iq_max_levels = ini_read::read_int(iq, "MaxIQLevels", g.iq_max_levels);                      // 244
    g.iq_guard_area = ini_read::read_int(iq, "GuardArea", g.iq_guard_area);                        // 245
    g.iq_repair_sell = ini_read::read_int(iq, "RepairSell", g.iq_repair_sell);                     // 246
    g.iq_auto_crush = ini_read::read_int(iq, "AutoCrush", g.iq_auto_crush);                        // 247
    g.iq_sell_back = ini_read::read_int(iq, "SellBack", g.iq_sell_back);                           // 248
    g.credit_reserve = ini_read::read_int(ai, "CreditReserve", g.credit_reserve);                  // 249
    g.cliff_back_impassability =                                                                   // 250
        static_cast<std::uint8_t>(static_cast<std::uint32_t>(read_cliff_back_impassability(&gen)) & 0xFF);
    g.lightning_storm_duration = ini_read::read_int(gen, "LightningStormDuration", g.lightning_storm_duration);  // 251
    g.lightning_damage = ini_read::read_int(gen, "LightningDamage", g.lightning_damage);           // 252
    g.lightning_deferment = ini_read::read_int(gen, "LightningDeferment", g.lightning_deferment);  // 253
    g.lightning_hit_delay = ini_read::read_int(gen, "LightningHitDelay", g.lightning_hit_delay);   // 254
    g.lightning_scatter_delay = ini_read::read_int(gen, "LightningScatterDelay", g.lightning_scatter_delay);  // 255
    g.lightning_cell_spread = ini_read::read_int(gen, "LightningCellSpread", g.lightning_cell_spread);  // 256
    g.lightning_separation = ini_read::read_int(gen, "LightningSeparation", g.lightning_separation);  // 257
    g.lightning_storm_max_concurrent = std::clamp(                                                 // 258
        ini_read::read_int(gen, "LightningStormMaxConcurrent", g.lightning_storm_max_concurrent), 1, 20);
    g.iron_curtain_duration = ini_read::read_int(cd, "IronCurtainDuration", g.iron_curtain_duration);  // 259
    g.dominator_fire_at_percentage =                                                               // 260
        ini_read::read_int(gen, "DominatorFireAtPercentage", g.dominator_fire_at_percentage);
    g.dominator_capture_range = ini_read::read_int(gen, "DominatorCaptureRange", g.dominator_capture_range);  // 261
    g.dominator_damage = ini_read::read_int(gen, "DominatorDamage", g.dominator_damage);           // 262
    g.force_shield_radius = ini_read::read_int(gen, "ForceShieldRadius", g.force_shield_radius);   // 263
    g.force_shield_duration = ini_read::read_int(gen, "ForceShieldDuration", g.force_shield_duration);  // 264
    g.force_shield_blackout_duration =                                                             // 265
        ini_read::read_int(gen, "ForceShieldBlackoutDuration", g.force_shield_blackout_duration);
    g.force_shield_play_fade_sound_time =                                                          // 266
        ini_read::read_int(gen, "ForceShieldPlayFadeSoundTime", g.force_shield_play_fade_sound_time);
    g.mutate_explosion = ini_read::read_bool(gen, "MutateExplosion", g.mutate_explosion);          // 267
    return g;
}

}  // namespace zarnik::rules::readers
