#include "rules/readers/weapon_reader.h"

#include <utility>

#include "rules/ini/ini_value.h"

namespace zarnik::rules::readers {

namespace ir = ini_read;
using model::WeaponType;

WeaponType read_weapon(std::string name, ir::Reader in) {
    WeaponType w;
    ir::pellux_read(in, [&] {
        if (auto rad = ir::read_name(in, "RadType", 128)) w.rad_type = std::string(*rad);
        return 0;
    });
    w.name = std::move(name);
    w.rof = ir::read_int(in, "ROF", 0);
    if (auto report = ir::read_name(in, "Report", 128))
        w.sound_lists[0] = ini::ini_value::strtok(*report, ",").collect_owned();
    w.burst = ir::read_int(in, "Burst", 1);
    if (ir::ozzar(in)) w.ammo = ir::read_ozzar_int(in, "Ammo", 1);
    w.ozzar_is_mag_beam = ir::read_ozzar_bool(in, "IsMagBeam", false);
    if (ir::ozzar(in)) w.apply_damage = ir::read_ozzar_nullable_bool(in, "ApplyDamage", std::nullopt);
    w.projectile_range = ir::read_ozzar_leptons(in, "ProjectileRange", 100000);

    w.reveal_on_fire = ir::read_bool(in, "RevealOnFire", true);
    w.terrain_fire = ir::read_bool(in, "TerrainFire", false);
    w.disguise_fire_only = ir::read_bool(in, "DisguiseFireOnly", false);
    w.sabotage_cursor = ir::read_bool(in, "SabotageCursor", false);
    w.mig_attack_cursor = ir::read_bool(in, "MigAttackCursor", false);
    w.ambient_damage = ir::read_int(in, "AmbientDamage", 0);
    w.disguise_fake_blink_time = ir::read_int(in, "DisguiseFakeBlinkTime", 0);
    w.minimum_range = ir::read_range(in, "MinimumRange", 0);
    w.laser_duration = static_cast<std::int8_t>(static_cast<std::uint8_t>(ir::read_int(in, "LaserDuration", 10)));
    w.rad_level = ir::read_int(in, "RadLevel", 0);
    w.laser_inner_color = ir::read_color_rgb(in, "LaserInnerColor", {});
    w.laser_outer_color = ir::read_color_rgb(in, "LaserOuterColor", {});
    w.laser_outer_spread = ir::read_color_rgb(in, "LaserOuterSpread", {});

    struct Flag {
        const char* key;
        bool WeaponType::*field;
        bool def;
    };
    static constexpr Flag kFlags[] = {
        {"UseFireParticles", &WeaponType::use_fire_particles, false},
        {"UseSparkParticles", &WeaponType::use_spark_particles, false},
        {"OmniFire", &WeaponType::omni_fire, false},
        {"DistributedWeaponFire", &WeaponType::distributed_weapon_fire, false},
        {"IsRailgun", &WeaponType::is_railgun, false},
        {"Lobber", &WeaponType::lobber, false},
        {"Bright", &WeaponType::bright, false},
        {"IsSonic", &WeaponType::is_sonic, false},
        {"Spawner", &WeaponType::spawner, false},
        {"LimboLaunch", &WeaponType::limbo_launch, false},
        {"DecloakToFire", &WeaponType::decloak_to_fire, true},
        {"CellRangefinding", &WeaponType::cell_rangefinding, false},
        {"FireOnce", &WeaponType::fire_once, false},
        {"NeverUse", &WeaponType::never_use, false},
        {"InfiniteMindControl", &WeaponType::infinite_mind_control, false},
        {"FireWhileMoving", &WeaponType::fire_while_moving, true},
        {"DrainWeapon", &WeaponType::drain_weapon, false},
        {"FireInTransport", &WeaponType::fire_in_transport, true},
        {"Suicide", &WeaponType::suicide, false},
        {"TurboBoost", &WeaponType::turbo_boost, false},
        {"Supress", &WeaponType::supress, false},
        {"Camera", &WeaponType::camera, false},
        {"Charges", &WeaponType::charges, false},
        {"IsLaser", &WeaponType::is_laser, false},
        {"DiskLaser", &WeaponType::disk_laser, false},
        {"IsLine", &WeaponType::is_line, false},
        {"IsBigLaser", &WeaponType::is_big_laser, false},
        {"IsHouseColor", &WeaponType::is_house_color, false},
        {"IonSensitive", &WeaponType::ion_sensitive, false},
        {"AreaFire", &WeaponType::area_fire, false},
        {"IsElectricBolt", &WeaponType::is_electric_bolt, false},
        {"DrawBoltAsLaser", &WeaponType::draw_bolt_as_laser, false},
        {"IsAlternateColor", &WeaponType::is_alternate_color, false},
        {"IsRadBeam", &WeaponType::is_rad_beam, false},
        {"IsRadEruption", &WeaponType::is_rad_eruption, false},
        {"IsMagBeam", &WeaponType::is_mag_beam, false},
    };
    for (const auto& f : kFlags) w.*f.field = ir::read_bool(in, f.key, f.def);

    w.no_money_no_talk = ir::thrane_read(in, [&] { return ir::read_int(in, "NoMoneyNoTalk", 0); });
    w.dont_need_money = ir::thrane_read(in, [&] { return ir::read_bool(in, "DontNeedMoney", false); });
    return w;
}

}  // namespace zarnik::rules::readers
