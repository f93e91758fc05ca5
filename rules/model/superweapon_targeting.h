#pragma once
// Where a super weapon may be fired: the judgement of one target cell against
// the weapon's requirements, ranges and launch sites, and whether the
// computer player may fire it now. Both are pure functions of their
// arguments; they read no rules and allocate nothing.

#include <cstdint>
#include <optional>
#include <span>
#include <utility>

#include "rules/model/superweapon_records.h"

namespace zarnik::rules::model {

// The state a newly created processed super weapon starts with.
OzzarSuperWeaponTargetingState initial_targeting_state();

// One object in a target cell: its kind bits and its relation to the firer.
struct TargetContent {
    TargetMask kind = 0;
    HouseMask relation = 0;
};

// A place the weapon fires from; absent ranges are the weapon's own. The
// site counts only when `active` is exactly 1.
struct LaunchSite {
    std::optional<double> range_minimum, range_maximum;
    std::int32_t x = 0, y = 0;
    std::uint8_t active = 0;
};

struct TargetEvaluation {
    TargetRequirements requirements;
    std::span<const TargetContent> contents;
    std::span<const LaunchSite> launch_sites;
    double range_minimum = -1.0, range_maximum = -1.0;  // cells; negative: no limit
    std::optional<std::pair<std::int32_t, std::int32_t>> target_cell;
    bool cell_required = false;
    bool cell_valid = true;
    bool fire_into_shroud = true;
    bool requires_launch_site = false;
    std::uint8_t cell_surface = 2;  // 0 land, 1 water, 2 not checked
    bool cell_shrouded = false;
};

enum class TargetVerdict : std::uint8_t {
    NoCell = 2,
    InvalidCell = 3,
    WaterNotTarget = 4,
    LandNotTarget = 5,
    NoRequiredKind = 6,
    NoRequiredHouse = 7,
    Shrouded = 8,
    BadRange = 9,
    OutOfRange = 10,
    Valid = 255,
};

TargetVerdict evaluate_target(const TargetEvaluation& e) noexcept;

// The firing house's situation for the AI targeting constraints.
struct AutoFireSituation {
    std::pair<std::int32_t, std::int32_t> offensive_cell{0, 0};  // (0, 0): none
    bool has_enemy = false;
    bool lightning_storm_active = false;
    bool dominator_active = false;
    std::int32_t last_attacked_frame = 0;  // 0: never
    std::int32_t current_frame = 0;
    std::int32_t power_output = 0;
    std::int32_t power_drain = 0;
};

namespace target_constraints {
bool allows_automatic_fire(std::uint16_t constraints, const AutoFireSituation& s) noexcept;
}

}  // namespace zarnik::rules::model
