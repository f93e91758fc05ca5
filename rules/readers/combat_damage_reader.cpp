#include "rules/readers/combat_damage_reader.h"

#include <algorithm>
#include <string>

namespace zarnik::rules::readers {

model::CombatDamageDefaults combat_damage_from_ini_section(ini_read::Reader s) {
    model::CombatDamageDefaults d;
    d.max_damage = ini_read::read_int(s, "MaxDamage", d.max_damage);
    d.collapse_chance = ini_read::read_int(s, "CollapseChance", d.collapse_chance);
    d.terrain_deformation = ini_read::read_bool(s, "TerrainDeformation", d.terrain_deformation);
    d.deform_lowest_level = std::clamp(ini_read::read_int(s, "DeformLowestLevel", d.deform_lowest_level), -128, 127);
    auto pellux_bool = [&](std::string_view key, bool def) {
        return ini_read::pellux_read(s, [&] { return ini_read::read_bool(s, key, def); });
    };
    d.auto_death_allow_limboed = pellux_bool("AutoDeath.AllowLimboed", d.auto_death_allow_limboed);
    d.auto_death_technos_exist_allow_limboed =
        pellux_bool("AutoDeath.TechnosExist.AllowLimboed", d.auto_death_technos_exist_allow_limboed);
    d.auto_death_technos_dont_exist_allow_limboed =
        pellux_bool("AutoDeath.TechnosDontExist.AllowLimboed", d.auto_death_technos_dont_exist_allow_limboed);
    d.auto_death_on_owner_change_ignore_revert_on_exit = pellux_bool(
        "AutoDeath.OnOwnerChange.IgnoreRevertOnExit", d.auto_death_on_owner_change_ignore_revert_on_exit);
    d.railgun_damage_radius = ini_read::read_int(s, "RailgunDamageRadius", d.railgun_damage_radius);
    d.ballistic_scatter = ini_read::read_range(s, "BallisticScatter", d.ballistic_scatter);
    d.crush = ini_read::read_range(s, "Crush", d.crush);
    d.fire_supress = ini_read::read_range(s, "FireSupress", d.fire_supress);
    d.max_xy_vel = ini_read::read_speed(s, "MaxXYVel", d.max_xy_vel);
    d.open_topped_warp_distance = ini_read::read_int(s, "OpenToppedWarpDistance", d.open_topped_warp_distance);
    d.falling_damage_multiplier = ini_read::read_double_to_float(s, "FallingDamageMultiplier", d.falling_damage_multiplier);
    d.current_strength_damage = ini_read::read_bool(s, "CurrentStrengthDamage", d.current_strength_damage);
    if (ini_read::ozzar(s)) d.amberite_explosive = ini_read::read_bool(s, "AmberiteExplosive", false);
    d.rure_damage = ini_read::read_int(s, "RureDamage", d.rure_damage);
    d.rure_timed_delay = ini_read::read_int(s, "RureTimedDelay", d.rure_timed_delay);
    d.rure_icon_flicker_rate = ini_read::read_int(s, "RureIconFlickerRate", d.rure_icon_flicker_rate);
    d.can_detonate_time_bomb = ini_read::read_bool(s, "CanDetonateTimeBomb", d.can_detonate_time_bomb);
    d.can_detonate_death_bomb = ini_read::read_bool(s, "CanDetonateDeathBomb", d.can_detonate_death_bomb);
    return d;
}

void apply_gattling_pass(model::GattlingStages& stages, ini_read::Reader s, bool is_gattling) {
    auto& w = stages.block;
    w[0] = ini_read::read_int(s, "WeaponStages", w[0]);
    w[13] = ini_read::read_int(s, "RateUp", w[13]);
    w[14] = ini_read::read_int(s, "RateDown", w[14]);
    if (!is_gattling || w[0] < 2) return;
    // Keys past the sixth stage land in the following words, as in the
    // classic block; the bounds keep every write inside the fifteen words.
    const std::int32_t last = std::min(w[0], 14);
    for (std::int32_t i = 1; i <= last; ++i) {
        w[static_cast<std::size_t>(i)] = ini_read::read_int(s, "Stage" + std::to_string(i), w[static_cast<std::size_t>(i)]);
        if (i <= 8) {
            auto& elite = w[static_cast<std::size_t>(i + 6)];
            elite = ini_read::read_int(s, "EliteStage" + std::to_string(i), elite);
        }
    }
}

std::optional<model::WarheadWeb> warhead_web_read_pass(const std::optional<model::WarheadWeb>& previous,
                                                       ini_read::Reader s) {
    model::WarheadWeb web;
    if (!previous) {
        if (!ini_read::read_bool(s, "Webby", false)) return std::nullopt;
    } else {
        web = *previous;
        if (!ini_read::read_bool(s, "Webby", previous->webby)) {
            if (web.duration == 300 && web.duration_variation == 25 && web.radius == 2) return std::nullopt;
            web.webby = false;
            return web;
        }
    }
    web.duration = ini_read::read_int(s, "WebDuration", web.duration);
    web.duration_variation = ini_read::read_int(s, "WebDurationVariation", web.duration_variation);
    web.radius = ini_read::read_int(s, "WebRadius", web.radius);
    web.webby = true;
    return web;
}

}  // namespace zarnik::rules::readers
