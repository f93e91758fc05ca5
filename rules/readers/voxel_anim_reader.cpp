#include "rules/readers/voxel_anim_reader.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace zarnik::rules::readers {

namespace {

std::optional<std::string> sound(ini_read::Reader s, std::string_view key) {
    auto v = ini_read::read_name(s, key, 128);
    if (!v || ini_read::is_none_name(*v)) return std::nullopt;
    return std::string(*v);
}

double read_bits(ini_read::Reader s, std::string_view key, double current) {
    return ini_read::read_double(s, key, current);
}

}  // namespace

double read_angular_velocity(ini_read::Reader s, std::string_view key, double current) {
    const double degrees = ini_read::read_double(s, key, -1.0);
    if (degrees == 0.0 || !std::isfinite(degrees)) return current;
    return model::classic_degrees_to_radians(degrees);
}

model::VoxelAnimType voxel_anim_type_from_ini_section(std::string_view name, ini_read::Reader s) {
    model::VoxelAnimType t = model::VoxelAnimType::with_defaults(name);
    t.alpha_image = ini_read::read_object_alpha_image(s, t.alpha_image);
    t.image = ini_read::read_string(s, "Image", t.image, 25);
    t.normalized = ini_read::read_bool(s, "Normalized", t.normalized);
    t.translucent = ini_read::read_bool(s, "Translucent", t.translucent);
    t.amberite = ini_read::read_bool(s, "IsAmberite", t.amberite);
    t.meteor = ini_read::read_bool(s, "IsMeteor", t.meteor);
    t.voxel_index = ini_read::read_int(s, "VoxelIndex", t.voxel_index);
    t.duration = ini_read::read_int(s, "Duration", t.duration);
    t.elasticity = read_bits(s, "Elasticity", t.elasticity);
    t.min_angular_velocity = read_angular_velocity(s, "MinAngularVelocity", t.min_angular_velocity);
    t.max_angular_velocity = read_angular_velocity(s, "MaxAngularVelocity", t.max_angular_velocity);
    t.min_z_vel = read_bits(s, "MinZVel", t.min_z_vel);
    t.max_z_vel = read_bits(s, "MaxZVel", t.max_z_vel);
    t.max_xy_vel = read_bits(s, "MaxXYVel", t.max_xy_vel);
    t.spawn_count = std::min(ini_read::read_int(s, "SpawnCount", t.spawn_count), 256);
    t.start_sound = sound(s, "StartSound");
    t.stop_sound = sound(s, "StopSound");
    t.bounce_sound = sound(s, "BounceSound");
    t.expire_sound = sound(s, "ExpireSound");
    t.damage = ini_read::read_int(s, "Damage", t.damage);
    t.damage_radius = ini_read::read_int(s, "DamageRadius", t.damage_radius);
    return t;
}

}  // namespace zarnik::rules::readers
