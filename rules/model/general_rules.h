#pragma once
// The general rules: the global tunables of [General], [AudioVisual],
// [CombatDamage], [AI], [IQ], [JumpjetControls] and
// [MultiplayerDialogSettings], with the keys the Pellux, Moltar and Ozzar rule
// sets add there. `GeneralRules{}` holds the built-in values; the reader in
// rules/readers builds the record from the projected rules.
//
// Minute values stay minutes here and become frames on use, in the classic
// 53-bit chop arithmetic. Values that the simulation uses as floats are kept
// as the narrowed floats or as 16.16 fixed-point numbers.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zarnik::rules::model {

// The single sound names of the record, in the order in which the sound-name
// table collects them. `FurtherN` are places that no key fills.
enum class GeneralSound : std::uint8_t {
    CloakSound, LeaveBioReactorSound, EnterBioReactorSound, EnterGrinderSound, UpgradeVeteranSound,
    UpgradeEliteSound, SlavesFreeSound, CrateMoneySound, CrateRevealSound, CrateFireSound, CrateArmourSound,
    CrateSpeedSound, CrateUnitSound, CratePromoteSound, AirstrikeAbortSound, AirstrikeAttackVoice,
    BuildingGarrisonedSound, BuildingAbandonedSound, SellSound, BaseUnderAttackSound, BuildingDieSound,
    BuildingDamageSound, CreateUnitSound, CreateInfantrySound, CreateAircraftSound, DiskLaserChargeUp, StormSound,
    DigSound, PsychicDominatorActivateSound, GeneticMutatorActivateSound, Further31, SpyPlaneCamera, ChuteSound,
    GUIMainButtonSound, GUIMoveInSound, GUIMoveOutSound, ShellButtonSlideSound, GenericClick, GuardSound,
    StopSound, RadarOn, RadarOff, SpySatActivationSound, SpySatDeactivationSound, VoiceIFVRepair,
    StartPlanningModeSound, EndPlanningModeSound, AddPlanningModeCommandSound, PlaceBeaconSound, ScatterSound,
    ScoldSound, GenericBeep, GUICheckboxSound, Further54, Further55, BuildingDrop, Further57, IncomingMessage,
    MessageCharTyped, SystemError, OptionsChanged, PlayerLeft, PlayerJoined, GameForming, GameClosed,
    GUIComboOpenSound, GUIComboCloseSound, GUIOpenSound, GUICloseSound, BunkerWallsDownSound, BunkerWallsUpSound,
    ChronoInSound, ChronoOutSound, LetsDoTheTimeWarpOutAgain, LetsDoTheTimeWarpInAgain, CheerSound,
    ImpactWaterSound, ImpactLandSound, SinkingSound, ScoreAnimSound, Construction, BuildingRepairedSound,
    Further83, Further84,
};
inline constexpr std::size_t kGeneralSoundCount = 84;

struct IceRules {
    std::vector<std::string> crack_sounds;  // "IceCrackSounds"
    double growth_rate = 1.0;
    std::int32_t solidify_frame_time = 500;
    std::int32_t cracking_weight = 131072;  // 16.16
    std::int32_t breaking_weight = 262144;  // 16.16
};

struct ParadropList {
    std::vector<std::string> types;
    std::vector<std::int32_t> counts;
};

struct AiIonCannonValues {
    static constexpr std::array<std::string_view, 13> kKeys{
        "AIIonCannonConYardValue", "AIIonCannonWarFactoryValue", "AIIonCannonPowerValue",
        "AIIonCannonTechCenterValue", "AIIonCannonEngineerValue", "AIIonCannonThiefValue",
        "AIIonCannonHarvesterValue", "AIIonCannonMCVValue", "AIIonCannonAPCValue", "AIIonCannonBaseDefenseValue",
        "AIIonCannonPlugValue", "AIIonCannonHelipadValue", "AIIonCannonTempleValue"};
    std::array<std::vector<std::int32_t>, 13> values;  // in key order
};

struct AmbientChangeTerms {
    std::int32_t rate_frames = 180;
    bool enabled = true;
    std::int32_t step_percent = 10;
    friend bool operator==(const AmbientChangeTerms&, const AmbientChangeTerms&) = default;
};

struct Rgb8 {
    std::uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb8&, const Rgb8&) = default;
};
using IntPair = std::array<std::int32_t, 2>;

struct GeneralRules {
    // [JumpjetControls]
    std::int32_t cruise_height = 400;
    bool smooth_facing = false;
    std::int32_t land_nearby = 0;

    // Switches and extension switches of [General]
    bool ai_nearest_enemy = false;
    bool ai_mass_team_phase = false;
    bool zarn_ai = true;
    std::optional<bool> moltar, ozzar, thrane, pellux;

    // [IQ]
    std::int32_t iq_production = 5, iq_harvester = 3, iq_super_weapons = 4, iq_scatter = 3, iq_max_levels = 5,
                 iq_guard_area = 4, iq_repair_sell = 3, iq_auto_crush = 2, iq_sell_back = 2;

    // [AudioVisual] timings and facings
    double message_delay = 0.6;
    double savour_delay = 0.03;
    std::int32_t pose_dir = 0;
    std::int32_t deploy_dir = 0;  // 256-step facing (eight-step value × 32)
    double condition_yellow = 0.5;
    double condition_red = 0.5;
    bool ally_reveal = true;
    double scroll_multiplier = 0.07;
    std::int32_t elite_flash_timer = 0;
    double idle_action_frequency = 0.083;
    std::int32_t spy_plane_camera_frames = 16;
    std::int32_t ore_twinkle_chance = 50;
    double speak_delay = 0.0;
    std::int32_t direct_rocking_coefficient = 98304;  // 16.16
    std::int32_t fall_back_coefficient = 6554;        // 16.16
    std::int32_t flash_frame_time = 7;
    std::int32_t radar_combat_flash_time = 21;

    // Pellux audio-visual keys
    bool color_add_use_8bit_rgb = false;
    double aircraft_level_light_multiplier = 1.0;
    double jumpjet_level_light_multiplier = 0.0;
    Rgb8 airstrike_line_color{255, 0, 0};
    std::int32_t airstrike_line_z_adjust = 0;
    IntPair pips_self_heal_infantry{13, 20}, pips_self_heal_units{13, 20}, pips_self_heal_buildings{13, 20};
    IntPair pips_self_heal_infantry_offset{25, -35}, pips_self_heal_units_offset{33, -32},
        pips_self_heal_buildings_offset{15, 10};

    // [CombatDamage]
    std::int32_t psychic_reveal_radius = 3;
    bool tree_targeting = false;
    bool player_scatter = false;
    bool player_return_fire = false;
    std::int32_t iron_curtain_duration = 0;

    // [AI]
    bool paranoid = true;
    double attack_delay = 5.0;
    double path_delay = 0.016;  // minutes
    std::int32_t blockage_path_delay = 60;
    std::int32_t power_surplus = 50;
    bool enable_power_surplus = false;
    std::int32_t power_surplus_scale_to_drain_amount = 0;
    std::int32_t computer_base_defense_response = 3;
    std::vector<std::int32_t> ai_force_prediction_fudge;
    std::int32_t credit_reserve = 1000;

    // [MultiplayerDialogSettings]
    bool allies_allowed = false;
    bool ally_change_allowed = true;

    // [General] AI and teams
    double dumb_my_effectiveness_coefficient = 200.0;
    double dumb_target_effectiveness_coefficient = 200.0;
    double dumb_target_special_threat_coefficient = 200.0;
    double dumb_target_strength_coefficient = 200.0;
    double dumb_target_distance_coefficient = -1.0;
    double enemy_house_threat_bonus = 0.0;
    std::int32_t threat_per_occupant = 5;
    bool enable_ai_build_limitation = false;
    bool disable_parallel_ai_queues = false;
    std::int32_t maximum_building_placement_failures = 5;
    std::int32_t campaign_money_delta_easy = 5000;
    std::int32_t campaign_money_delta_hard = -5000;
    std::int32_t ai_alternate_production_credit_cutoff = 1000;
    std::int32_t ai_restrict_replace_time = 500;
    std::vector<std::int32_t> team_delays, total_ai_team_cap, minimum_ai_defensive_teams,
        maximum_ai_defensive_teams;
    bool use_min_defense_rule = true;
    std::vector<std::int32_t> fill_earliest_team_probability;
    std::int32_t dissolve_unfilled_team_delay = 5000;
    std::int32_t ai_safe_distance = 8;
    double ai_trigger_success_weight_delta = 1.0;
    double ai_trigger_failure_weight_delta = -1.0;
    double ai_trigger_track_record_coefficient = 1.0;
    std::vector<std::int32_t> harvesters_per_refinery;
    float ai_minor_super_ready_percent = 0.8f;
    double base_defense_delay = 0.25;
    std::int32_t suspend_priority = 20;
    double suspend_delay = 2.0;
    std::vector<std::int32_t> multiplayer_ai_cm;
    std::vector<std::int32_t> ai_super_defense_probability;
    std::int32_t ai_super_defense_distance = 10;  // leptons
    std::int32_t ai_super_defense_frames = 25;
    AiIonCannonValues ai_ion_cannon_values;
    bool ai_fire_sale = true;
    std::int32_t ai_fire_sale_delay = 0;
    bool ai_all_to_hunt = true;
    bool gather_when_mcv_deploy = true;
    float purifier_bonus = 0.25f;
    std::vector<std::int32_t> ai_virtual_purifiers, disabled_disguise_detection_percent, ai_auto_deploy_frame_delay,
        ai_pick_wall_defense_percent;

    // Damage states, threat and veterancy
    double condition_red_sparking_probability = 0.02;
    std::int32_t condition_red_sparking_threshold = 42949673;
    double condition_yellow_sparking_probability = 0.01;
    std::int32_t condition_yellow_sparking_threshold = 21474837;
    std::int32_t crater_level = 4;
    std::int32_t normal_targeting_delay = 27;
    std::int32_t guard_area_targeting_delay = 36;
    double veteran_sight = 0.0, veteran_combat = 1.0, veteran_speed = 1.0, veteran_rof = 1.0, game_speed_bias = 1.0,
           veteran_armor = 1.0, veteran_ratio = 3.0, veteran_cap = 2.0;

    // Repair and self-healing
    double repair_rate = 0.016;
    std::int32_t self_heal_infantry_frames = 1000, self_heal_infantry_amount = 1, self_heal_unit_frames = 1000,
                 self_heal_unit_amount = 1;
    std::optional<std::int32_t> infantry_gain_self_heal_cap, units_gain_self_heal_cap;
    bool gain_self_heal_allow_multiplay_passive = true;
    bool gain_self_heal_from_player_control = false;
    bool gain_self_heal_from_allies = false;
    double repair_percent = 0.25;
    std::int32_t repair_step = 5;
    double reload_rate = 0.05;
    double amberite_heal = 0.016666666666666666;
    std::int32_t amberite_transmogrify = 0;

    // Cloaking, disguise, spies, engineers and crews
    std::int32_t infantry_blink_disguise_time = 0;
    std::int32_t cloaking_stages = 9;
    std::int32_t cloak_delay = 0;  // frames
    float damage_delay = 1.0f;
    std::int32_t spy_power_blackout = 0;
    float spy_money_steal_percent = 0.5f;
    float engineer_capture_level = 1.0f;
    double crew_escape = 0.5;
    double refund_percent = 0.5;
    std::int32_t ship_sinking_weight = 196608;  // 16.16
    bool decloak_damaged_targets = true;

    // Superweapons and weather
    bool lightning_print_text = true;
    std::int32_t lightning_storm_duration = 900, lightning_damage = 200, lightning_deferment = 250,
                 lightning_hit_delay = 90, lightning_scatter_delay = 10, lightning_cell_spread = 10,
                 lightning_separation = 3, lightning_storm_max_concurrent = 1;
    std::int32_t dominator_fire_at_percentage = 50, dominator_capture_range = 2, dominator_damage = 50;
    std::int32_t force_shield_radius = 10, force_shield_duration = 400, force_shield_blackout_duration = 800,
                 force_shield_play_fade_sound_time = 50;
    bool mutate_explosion = false;

    // Movement, aircraft and paradrops
    IceRules ice;
    std::int32_t max_waypoint_path_length = 15;
    bool curley_shuffle = false;
    std::int32_t tunnel_speed = 65536;  // 16.16
    std::int32_t flight_level = 500;
    std::int32_t attacking_aircraft_sight_range = 5;
    std::int32_t hover_height = 120;
    double hover_bob = 30.0, hover_boost = 1.3, hover_acceleration = 0.03, hover_brake = 0.03, hover_dampen = 0.8;
    std::int32_t paradrop_radius = 1024;
    std::array<ParadropList, 4> paradrops;  // Amer, Ally, Sov, Vashko
    bool separate_aircraft = false;
    double tracked_uphill = 1.0, tracked_downhill = 1.0, wheeled_uphill = 1.0, wheeled_downhill = 1.0;
    std::int32_t close_enough = 640, stray = 512, relaxed_stray = 512, guard_mode_stray = 0;  // leptons
    std::uint8_t cliff_back_impassability = 0;

    // Vision
    std::int32_t leptons_per_sight_increase = 0;
    std::int32_t gap_radius = 10;
    bool reveal_by_height = true;

    // Economy, ore, miners and harvesters
    std::int32_t weed_capacity = 0;
    float growth_rate = 2.0f;
    std::int32_t amberite_short_scan = 1536, amberite_long_scan = 8192, slave_miner_short_scan = 1280,
                 slave_miner_slave_scan = 4096, slave_miner_long_scan = 20480, slave_miner_scan_correction = 768;
    std::int32_t slave_miner_kick_frame_delay = 2147483647;
    std::int32_t harvester_too_far_distance = 5, approach_target_reset_multiplier = 1,
                 chrono_harv_too_far_distance = 50, harvester_load_rate = 2;
    std::uint16_t harvester_dump_rate = 15;  // frames

    // Chrono moves
    std::int32_t chrono_delay = 60, chrono_reinf_delay = 180, chrono_distance_factor = 48;
    bool chrono_trigger = true;
    std::int32_t chrono_minimum_delay = 16, chrono_range_minimum = 0;

    // Production, placement and campaign
    double placement_delay = 0.05;  // minutes
    double buildup_time = 0.05;
    std::int32_t maximum_queued_objects = 5;
    bool building_production_queue = false;

    // Behaviour switches of the program and of the Pellux extension
    bool collapse_isolated_fences = true, collapse_detached_bridges = true, pause_uncaptured_tech_anims = true,
         stop_sold_gattling_sound = true, alternate_single_burst_unit_sides = true,
         unselectable_spawned_aircraft = true, reset_scenario_screen_shake = true,
         clear_held_scroll_keys_on_pause = true;
    bool art_image_swap = false;
    bool alternate_flh_on_turret = true;
    bool alternate_flh_apply_vehicle = false;

    // [Animations]
    std::string electric_animation = "ELECTRO";

    // Sound names.
    std::array<std::optional<std::string>, kGeneralSoundCount> sounds = default_sounds();
    std::array<std::optional<std::string>, 2> gate_sounds;  // GateDown, GateUp
    std::optional<std::string> decloak_sound;
    std::vector<std::string> lightning_sounds;
    std::vector<std::string> credit_ticks;
    std::optional<std::string> movie_on, movie_off;

    // Values no key of the reader names.
    double patrol_scan_interval = 0.016;   // minutes
    double shroud_growth_interval = 4.0;   // minutes
    double fog_regrowth_interval = 0.05;   // minutes
    AmbientChangeTerms ambient_change{};   // the terms of a 0.2-minute rate and a 0.1 step

    std::optional<std::string>& sound(GeneralSound s) { return sounds[static_cast<std::size_t>(s)]; }
    const std::optional<std::string>& sound(GeneralSound s) const { return sounds[static_cast<std::size_t>(s)]; }

    // Every sound name of the record in the table's order: the 84 single
    // names, the gate pair, the decloak sound, then the three lists.
    template <typename Visit>
    void visit_sound_names(Visit&& visit) const {
        for (const auto& s : sounds)
            if (s) visit(std::string_view(*s));
        for (const auto& s : gate_sounds)
            if (s) visit(std::string_view(*s));
        if (decloak_sound) visit(std::string_view(*decloak_sound));
        for (const auto& s : lightning_sounds) visit(std::string_view(s));
        for (const auto& s : credit_ticks) visit(std::string_view(s));
        for (const auto& s : ice.crack_sounds) visit(std::string_view(s));
    }

    // Minute-to-frame conversions (minutes × 900, masked chop arithmetic,
    // truncated toward zero).
    std::int32_t path_delay_ticks() const;
    std::int32_t patrol_scan_frames() const;
    std::int32_t placement_delay_frames() const;
    std::int32_t fog_regrowth_interval_frames() const;
    std::int32_t shroud_growth_interval_frames() const;

private:
    static std::array<std::optional<std::string>, kGeneralSoundCount> default_sounds();
};

// The lighting transition terms of a scenario's rate (minutes) and step.
AmbientChangeTerms ambient_change_terms(double rate, double step);

// minutes × 900 in the masked 53-bit chop arithmetic, truncated (low 32 bits;
// 0 for non-finite values and magnitudes of 2^63 or more).
std::int32_t minutes_to_frames(double minutes);

// Conversions of the reader, exposed for their own tests.
namespace general_conversions {
// The chance threshold of a probability: 0 for p <= 0, 2147483647 for p >= 1
// or NaN, else ceil(p × 2^61 / (2^30 + 1)) exactly, saturated.
std::int32_t chance_threshold(double p);
// A float as signed 16.16: nearest, ties to even; 0 below 2^-17; saturated.
std::int32_t to_fixed_16_16(float f);
// A real rounded to a float, then to 16.16 (ice weights, radiation factors);
// a NaN is a broken invariant ("NaN"): the rules parser never yields one.
std::int32_t real_to_fixed_16_16(double x);
// CloakDelay: minutes × 900.0, truncated, saturated; NaN gives 0.
std::int32_t cloak_delay_frames(double minutes);
// HarvesterDumpRate: ceiling of minutes × 900.0 clamped to 0..65535.
std::uint16_t dump_rate_frames(double minutes);
}  // namespace general_conversions

}  // namespace zarnik::rules::model
