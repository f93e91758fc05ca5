#pragma once
// A weapon: how it fires (rate, burst, ammunition, report sounds, minimum
// range, the flags that pick a firing behaviour) and the colours and
// durations of its visual effects. Damage, speed, range, projectile, warhead
// and animations come from the weapon family pass and are copied in at
// projection.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "rules/ini/ini_value.h"
#include "rules/model/handles.h"

namespace zarnik::rules::model {

// Handle caches carry the serial of the rule set that filled them; 0 never
// matches a rule set (serials start at 1).
struct WeaponParts {
    std::optional<WarheadHandle> warhead;
    std::optional<ProjectileHandle> projectile;
    std::uint64_t serial = 0;
};

using WeaponColor = ini::ini_value::Rgb;

struct WeaponType {
    std::optional<std::string> rad_type;  // "RadType" (Pellux)
    std::string name;
    std::int32_t rof = 0;                 // "ROF"
    std::int32_t burst = 1;               // "Burst"
    std::int32_t ammo = 1;                // "Ammo" (Ozzar)
    bool ozzar_is_mag_beam = false;       // "IsMagBeam" as the extension reads it
    std::optional<bool> apply_damage;     // "ApplyDamage" (Ozzar)
    std::int32_t projectile_range = 100000;  // "ProjectileRange", leptons
    bool reveal_on_fire = true;
    bool terrain_fire = false;
    bool disguise_fire_only = false;
    bool sabotage_cursor = false;
    bool mig_attack_cursor = false;
    std::int32_t ambient_damage = 0;
    std::int32_t disguise_fake_blink_time = 0;
    std::int32_t minimum_range = 0;       // leptons
    std::int32_t laser_duration = 10;     // low 8 bits, sign-extended
    std::int32_t rad_level = 0;
    WeaponColor laser_inner_color, laser_outer_color, laser_outer_spread;
    bool use_fire_particles = false, use_spark_particles = false, omni_fire = false,
         distributed_weapon_fire = false, is_railgun = false, lobber = false, bright = false, is_sonic = false,
         spawner = false, limbo_launch = false, decloak_to_fire = true, cell_rangefinding = false,
         fire_once = false, never_use = false, infinite_mind_control = false, fire_while_moving = true,
         drain_weapon = false, fire_in_transport = true, suicide = false, turbo_boost = false, supress = false,
         camera = false, charges = false, is_laser = false, disk_laser = false, is_line = false,
         is_big_laser = false, is_house_color = false, ion_sensitive = false, area_fire = false,
         is_electric_bolt = false, draw_bolt_as_laser = false, is_alternate_color = false, is_rad_beam = false,
         is_rad_eruption = false, is_mag_beam = false;
    std::int32_t no_money_no_talk = 0;    // "NoMoneyNoTalk" (Thrane)
    bool dont_need_money = false;         // "DontNeedMoney" (Thrane)

    // Filled at projection from the weapon family pass.
    std::int32_t speed = 0;
    std::int32_t range_leptons = 0;
    std::optional<std::string> projectile;  // "Projectile"
    std::int32_t damage = 0;                // "Damage"
    std::optional<std::string> warhead;     // "Warhead"
    std::vector<std::string> anim, assault_anim, occupant_anim, open_topped_anim;
    std::optional<std::string> attached_particle_system;

    // "Report" (read here) and "DownSound".
    std::array<std::vector<std::string>, 2> sound_lists;
    WeaponParts parts;

    const std::vector<std::string>& report() const { return sound_lists[0]; }
};

}  // namespace zarnik::rules::model
