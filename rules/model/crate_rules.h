#pragma once
// How crates behave: the [CrateRules] settings and the [Powerups] table.
// Power-ups are positions in a fixed list of nineteen names; the same
// positions index the table's columns and are the crate kinds' values. The
// field orders are save formats.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "util/save/saved.h"

namespace zarnik::rules::model {

inline constexpr std::size_t kPowerupCount = 19;
inline constexpr std::array<std::string_view, kPowerupCount> kPowerupNames = {
    "Money",  "Unit",      "HealBase", "Cloak", "Explosion",       "Napalm",  "Squad",   "Darkness", "Reveal", "Armor",
    "Speed",  "Firepower", "ICBM",     "Invulnerability", "Veteran", "IonStorm", "Gas", "Amberite", "Pod",
};

struct PowerupTable {
    std::array<std::int32_t, kPowerupCount> weights{50, 20, 1, 3, 5, 5, 20, 1, 1, 10, 10, 10, 1, 3, 1, 1, 1, 1, 1};
    std::array<std::int32_t, kPowerupCount> anim_indices{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                                         -1, -1, -1, -1, -1, -1, -1, -1, -1};
    std::array<bool, kPowerupCount> over_water{};
    std::array<std::uint64_t, kPowerupCount> magnitudes{};  // f64 bits
    friend bool operator==(const PowerupTable&, const PowerupTable&) = default;
    ZARNIK_SAVED(PowerupTable, weights, anim_indices, over_water, magnitudes)
};

struct CrateRules {
    bool free_mcv = false;
    std::optional<std::string> wood_crate_img, crate_img, water_crate_img;
    std::optional<std::string> heal_crate_sound_binding;
    std::int32_t minimum = 1;
    std::int32_t maximum = 255;
    std::int32_t radius = 640;                              // leptons
    std::uint64_t regen = 0x4024000000000000ull;            // f64 bits of 10.0
    std::optional<std::string> unit_crate_type;
    std::int32_t solo_crate_money = 2000;
    std::uint64_t silver_crate = 2;  // HealBase
    std::uint64_t wood_crate = 0;    // Money
    std::uint64_t water_crate = 0;   // Money
    friend bool operator==(const CrateRules&, const CrateRules&) = default;
    ZARNIK_SAVED(CrateRules, free_mcv, wood_crate_img, crate_img, water_crate_img, heal_crate_sound_binding, minimum,
                 maximum, radius, regen, unit_crate_type, solo_crate_money, silver_crate, wood_crate, water_crate)

    // A copy without the overlay images and the unit crate type (a fresh
    // load starts with no type names); every other field is kept.
    static CrateRules without_type_references(CrateRules rules) {
        rules.wood_crate_img.reset();
        rules.crate_img.reset();
        rules.water_crate_img.reset();
        rules.unit_crate_type.reset();
        return rules;
    }
};

}  // namespace zarnik::rules::model
