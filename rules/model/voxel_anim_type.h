#pragma once
// Voxel animation types: tumbling voxel debris thrown by explosions and
// destroyed vehicles, one record per voxel animation section.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zarnik::rules::model {

struct VoxelAnimType {
    std::string name;
    std::string alpha_image;
    std::string image;
    std::vector<std::array<std::uint8_t, 16>> records;  // filled by the projection
    std::optional<std::string> start_sound, stop_sound, bounce_sound, expire_sound;
    std::optional<std::string> spawns, bounce_anim, expire_anim, trailer_anim, warhead, attached_system;
    double elasticity = 0.800000011920929;
    double min_angular_velocity = 0.0;
    double max_angular_velocity = 0.17452777777777778;
    double min_z_vel = 3.5, max_z_vel = 5.0, max_xy_vel = 15.0;
    std::int32_t voxel_index = 0, duration = 30, spawn_count = 0, damage = 0, damage_radius = 0;
    bool normalized = false, translucent = false, amberite = false, meteor = false;
    std::array<bool, 3> projection_flags{};

    static VoxelAnimType with_defaults(std::string_view name);
};

// Degrees to radians with pi taken as 3.1415: the significand times
// 5030420703781125 (3.1415/180 × 2^58, rounded up), truncated to 53 bits.
double classic_degrees_to_radians(double degrees);

}  // namespace zarnik::rules::model
