#pragma once
// The speed of each movement class on the twelve land types, and whether
// buildings may stand there; plus the comparisons the terrain and path code
// ask of those speeds.

#include <array>
#include <cstdint>
#include <optional>

#include "util/save/saved.h"
#include "util/save/state_hasher.h"

namespace zarnik::rules::model {

inline constexpr std::array<std::string_view, 12> kLandTypeSections{
    "Clear", "Road", "Water", "Rock", "Wall", "Amberite", "Beach", "Rough", "Ice", "Railroad", "Tunnel", "Weeds"};

struct SpeedCostProfile {
    std::optional<float> foot, track, wheel, float_, amphibious, float_beach, hover, winged;
    friend bool operator==(const SpeedCostProfile&, const SpeedCostProfile&) = default;
    ZARNIK_SAVED_AS(SpeedCostProfile, "SpeedCostProfile", foot, track, wheel, float_, amphibious, float_beach, hover,
                    winged)

    // The speed factor of a speed type (0 Foot ... 7 FloatBeach): 1.0 for an
    // unknown type or an absent field, and never above 1.0.
    double native_speed_multiplier_for(std::uint8_t speed_type) const;
    void hash_into(util::save::StateHasher& h) const;
};

struct LandTypeSemantics {
    bool buildable = false;
    bool ground_blocked = false;
    SpeedCostProfile speed_costs;
    friend bool operator==(const LandTypeSemantics&, const LandTypeSemantics&) = default;
    ZARNIK_SAVED(LandTypeSemantics, buildable, ground_blocked, speed_costs)
};

struct TerrainRules {
    std::array<LandTypeSemantics, 12> rows = default_rows();
    friend bool operator==(const TerrainRules&, const TerrainRules&) = default;
    ZARNIK_SAVED(TerrainRules, rows)

    static std::array<LandTypeSemantics, 12> default_rows();
    // Every row blocks the ground exactly for Water, Rock and Wall, and has all eight speeds.
    bool valid_saved_state() const;
};

// The ordering of a speed against the 64-bit 0.01 in the classic arithmetic:
// 0 less, 1 equal, 2 greater, 3 unordered.
std::uint8_t compare_speed_to_one_percent(float speed);

}  // namespace zarnik::rules::model
