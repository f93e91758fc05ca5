#pragma once
// Small combat-side rule records: the scalar values of [CombatDamage], the
// gattling stage block of a techno type and the web settings of a warhead.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "util/save/saved.h"

namespace zarnik::rules::model {

struct CombatDamageDefaults {
    std::int32_t max_damage = 1000;
    std::int32_t collapse_chance = 100;
    bool terrain_deformation = false;
    std::int32_t deform_lowest_level = -4;  // -128..127
    bool auto_death_allow_limboed = true;
    bool auto_death_technos_exist_allow_limboed = false;
    bool auto_death_technos_dont_exist_allow_limboed = false;
    bool auto_death_on_owner_change_ignore_revert_on_exit = false;
    std::int32_t railgun_damage_radius = 128;
    std::int32_t ballistic_scatter = 256;  // leptons
    std::int32_t crush = 384;              // leptons
    std::int32_t fire_supress = 256;       // leptons
    std::int32_t max_xy_vel = 0;           // 0..255
    std::int32_t open_topped_warp_distance = 5;
    float falling_damage_multiplier = 1.0f;
    bool current_strength_damage = true;
    bool amberite_explosive = false;
    std::int32_t rure_damage = 100;
    std::int32_t rure_timed_delay = 450;
    std::int32_t rure_icon_flicker_rate = 8;
    bool can_detonate_time_bomb = false;
    bool can_detonate_death_bomb = false;
    // Filled outside this reader (weapon, warhead and animation names).
    std::array<std::optional<std::string>, 14> names;
    std::vector<std::string> name_list;
    std::int32_t percent_a = 100;
    std::int32_t percent_b = 100;
};

// The classic gattling block: stages, six thresholds, six elite thresholds,
// spin-up and spin-down rates.
struct GattlingStages {
    std::array<std::int32_t, 15> block{};
    friend bool operator==(const GattlingStages&, const GattlingStages&) = default;
    ZARNIK_SAVED(GattlingStages, block)
};

struct WarheadWeb {
    bool webby = false;
    std::int32_t duration = 300;
    std::int32_t duration_variation = 25;
    std::int32_t radius = 2;
    friend bool operator==(const WarheadWeb&, const WarheadWeb&) = default;
    ZARNIK_SAVED(WarheadWeb, webby, duration, duration_variation, radius)
};

}  // namespace zarnik::rules::model
