#include "rules/model/superweapon_targeting.h"

#include <bit>
#include <cmath>

namespace zarnik::rules::model {

OzzarSuperWeaponTargetingState initial_targeting_state() {
    OzzarSuperWeaponTargetingState s;
    s.manual_fire = true;
    s.fire_into_shroud = true;
    s.affects_house = 7;
    s.affects_target = 255;
    s.range_minimum = std::bit_cast<std::uint64_t>(-1.0);
    s.range_maximum = std::bit_cast<std::uint64_t>(-1.0);
    return s;
}

namespace {

constexpr TargetMask kLand = 1, kWater = 2, kEmpty = 4, kObjectKinds = 60;

bool bad_range(double minimum, double maximum) {
    return !std::isfinite(minimum) || !std::isfinite(maximum) || (minimum >= 0.0 && maximum >= 0.0 && minimum > maximum);
}

TargetVerdict check_contents(const TargetEvaluation& e) {
    const TargetMask kinds = e.requirements.target & kObjectKinds;
    const HouseMask houses = e.requirements.house;
    if (kinds == 0 && houses == 0) return TargetVerdict::Valid;
    if (e.contents.empty())
        return (e.requirements.target & kEmpty) != 0 || kinds == 0 ? TargetVerdict::Valid : TargetVerdict::NoRequiredKind;
    bool kind_seen = false;
    for (const auto& c : e.contents) {
        const bool kind_ok = kinds == 0 || (c.kind & kinds) != 0;
        const bool house_ok = houses == 0 || (c.relation & houses) != 0;
        if (kind_ok && house_ok) return TargetVerdict::Valid;
        kind_seen = kind_seen || (kinds != 0 && kind_ok);
    }
    if (kinds == 0) return TargetVerdict::NoRequiredHouse;
    if (houses == 0) return TargetVerdict::NoRequiredKind;
    return kind_seen ? TargetVerdict::NoRequiredHouse : TargetVerdict::NoRequiredKind;
}

bool site_accepts(const LaunchSite& s, const TargetEvaluation& e, std::pair<std::int32_t, std::int32_t> cell) {
    if (s.active != 1) return false;
    const double f = s.range_minimum.value_or(e.range_minimum);
    const double g = s.range_maximum.value_or(e.range_maximum);
    if (bad_range(f, g)) return false;
    const double dx = static_cast<double>(static_cast<std::int64_t>(cell.first) - s.x);
    const double dy = static_cast<double>(static_cast<std::int64_t>(cell.second) - s.y);
    const double d2 = dx * dx + dy * dy;
    return (f < 0.0 || d2 >= f * f) && (g < 0.0 || d2 <= g * g);
}

}  // namespace

TargetVerdict evaluate_target(const TargetEvaluation& e) noexcept {
    bool needs_range = e.range_minimum >= 0.0 || e.range_maximum >= 0.0;
    if (!needs_range)
        for (const auto& s : e.launch_sites)
            if ((s.range_minimum && *s.range_minimum >= 0.0) || (s.range_maximum && *s.range_maximum >= 0.0)) {
                needs_range = true;
                break;
            }
    if (!e.target_cell) {
        const bool free = !needs_range && e.fire_into_shroud && e.requirements.target == 0 && !e.cell_required;
        return free ? TargetVerdict::Valid : TargetVerdict::NoCell;
    }
    if (!e.cell_valid) return TargetVerdict::InvalidCell;
    if ((e.requirements.target & (kLand | kWater)) != 0 && e.cell_surface != 2) {
        if (e.cell_surface == 0 && (e.requirements.target & kLand) == 0) return TargetVerdict::LandNotTarget;
        if (e.cell_surface == 1 && (e.requirements.target & kWater) == 0) return TargetVerdict::WaterNotTarget;
    }
    if (const auto v = check_contents(e); v != TargetVerdict::Valid) return v;
    if (!e.fire_into_shroud && e.cell_shrouded) return TargetVerdict::Shrouded;
    if (bad_range(e.range_minimum, e.range_maximum)) return TargetVerdict::BadRange;
    if (e.requires_launch_site) {
        bool any = false;
        for (const auto& s : e.launch_sites) any = any || s.active != 0;
        if (!any) return TargetVerdict::OutOfRange;
    }
    if (needs_range) {
        for (const auto& s : e.launch_sites)
            if (site_accepts(s, e, *e.target_cell)) return TargetVerdict::Valid;
        return TargetVerdict::OutOfRange;
    }
    return TargetVerdict::Valid;
}

namespace target_constraints {

bool allows_automatic_fire(std::uint16_t c, const AutoFireSituation& s) noexcept {
    const bool has_offensive = s.offensive_cell != std::pair<std::int32_t, std::int32_t>{0, 0};
    if ((c & 1) && has_offensive) return false;
    if ((c & 128) && !has_offensive) return false;
    if ((c & 256)) return false;
    if ((c & 4) && !s.has_enemy) return false;
    if ((c & 8) && s.lightning_storm_active) return false;
    if ((c & 16) && s.dominator_active) return false;
    if ((c & 32) && !(s.last_attacked_frame == 0 ||
                      static_cast<std::int64_t>(s.current_frame) <= static_cast<std::int64_t>(s.last_attacked_frame) + 75))
        return false;
    if ((c & 64) && !(s.power_drain != 0 && s.power_output < s.power_drain)) return false;
    return true;
}

}  // namespace target_constraints

}  // namespace zarnik::rules::model
