#pragma once
// The small records of the general sibling sections: difficulty rows, the
// general building types with their wall tests, detail levels, prism
// support, production speeds, the elevation model, garrison and bunker
// values, bridges and the radiation defaults.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rules/model/general_rules.h"
#include "util/save/saved.h"

namespace zarnik::rules::model {

struct DifficultyRules {
    double firepower = 1.0, ground_speed = 1.0, air_speed = 1.0, armor = 1.0, rof = 1.0, cost = 1.0,
           build_time = 1.0, repair_delay = 0.02, build_delay = 0.03;
    bool destroy_walls = true;
    friend bool operator==(const DifficultyRules&, const DifficultyRules&) = default;
    ZARNIK_SAVED(DifficultyRules, firepower, ground_speed, air_speed, armor, rof, cost, build_time, repair_delay,
                 build_delay, destroy_walls)
};

struct GeneralBuildingTypes {
    std::optional<std::string> zaz_gate_one, zaz_gate_two, zid_gate_one, zid_gate_two, wall_tower, zaz_power_plant,
        zid_regular_power, zid_advanced_power, third_power_plant;
    std::vector<std::optional<std::string>> side_gate_one, side_gate_two;
    std::vector<std::uint8_t> overlay_walls;
    std::optional<std::uint32_t> playable_countries;
    friend bool operator==(const GeneralBuildingTypes&, const GeneralBuildingTypes&) = default;
    ZARNIK_SAVED(GeneralBuildingTypes, zaz_gate_one, zaz_gate_two, zid_gate_one, zid_gate_two, wall_tower,
                 zaz_power_plant, zid_regular_power, zid_advanced_power, third_power_plant, side_gate_one,
                 side_gate_two, overlay_walls, playable_countries)

    bool is_wall_overlay(std::uint8_t overlay) const;
    bool stands_on_zaz_wall(std::string_view building) const;
    bool stands_on_zid_wall(std::string_view building) const;
    bool stands_on_side_wall(std::size_t side, std::string_view building) const;
};

struct DetailRules {
    std::int32_t min_frame_rate_normal = 15, min_frame_rate_movie = 20, buffer_zone_width = 5;
    friend bool operator==(const DetailRules&, const DetailRules&) = default;
    ZARNIK_SAVED(DetailRules, min_frame_rate_normal, min_frame_rate_movie, buffer_zone_width)
};

struct PrismSupportRules {
    std::int32_t modifier = 100, moltar_modifier = 100, max = 8, delay = 100, duration = 15;
    friend bool operator==(const PrismSupportRules&, const PrismSupportRules&) = default;
    ZARNIK_SAVED(PrismSupportRules, modifier, moltar_modifier, max, delay, duration)
};

struct ProductionRules {
    double build_speed = 1.0, wall_build_speed_coefficient = 0.5;
    float multiple_factory = 1.0f, low_power_penalty_modifier = 1.0f, min_low_power_production_speed = 0.5f,
          max_low_power_production_speed = 0.9f;
};

struct ElevationModel {
    std::int32_t elevation_increment = 0;
    double elevation_increment_bonus = 1.0;
    double elevation_bonus_cap = 0.0;
};

struct GarrisonRules {
    float occupy_damage_multiplier = 1.0f, occupy_rof_multiplier = 1.0f;
    std::int32_t occupy_weapon_range = 5;
    float bunker_damage_multiplier = 1.0f, bunker_rof_multiplier = 1.0f;
    std::int32_t bunker_weapon_range_bonus = 2;
    float open_topped_damage_multiplier = 1.0f;
    std::int32_t open_topped_range_bonus = 2;
};

struct BridgeRules {
    std::int32_t bridge_strength = 1000;
    std::optional<std::string> repair_bridge_sound;  // upper case
    std::vector<std::string> names;
};

struct RadiationType {
    std::string name;
};

struct RadiationRules {
    std::int32_t rad_duration_multiple = 1, rad_application_delay = 16, rad_level_max = 500, rad_level_delay = 90,
                 rad_light_delay = 90;
    double rad_level_factor = 0.2;
    std::int32_t rad_light_factor = 6554;  // 16.16
    std::int32_t rad_tint_factor = 65536;  // 16.16
    Rgb8 rad_color{};
    bool use_global_rad_application_delay = true;
    std::int32_t rad_application_delay_building = 0;
    std::int32_t rad_building_damage_max_count = -1;
    bool rad_site_warhead_detonate = false;
    bool rad_site_warhead_detonate_full = true;
    bool rad_has_owner = false;
    bool rad_has_invoker = false;
    std::vector<RadiationType> types{RadiationType{"Radiation"}};
};

}  // namespace zarnik::rules::model
