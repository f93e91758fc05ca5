#pragma once
// Particles and particle systems: the per-layer read state of a particle
// type, and the final records built from a type's retained section, its read
// state and the references the pass processor resolved.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rules/model/particle_kinds.h"
#include "rules/readers/ini_adapter.h"

namespace zarnik::rules::readers::particle {

// One layer's reading of a particle type's section.
void apply_pass(model::ParticleReadState& state, ini_read::Reader section);

struct ParticleType {
    std::string name, image, alpha_image;
    std::int32_t start_frame = 0, max_dc = 0, max_ec = 1, damage = 0;
    std::optional<std::string> warhead;
    std::int32_t num_loop_frames = 1;
    std::uint8_t translucency = 0;
    std::int32_t wind_effect = 0;
    float velocity = 0, deacc = 0;
    std::int32_t radius = 0;
    bool delete_on_state_limit = false;
    std::uint8_t end_state_ai = 0, start_state_ai = 0, state_ai_advance = 4, final_damage_state = 0,
                 translucent25_state = 255, translucent50_state = 255;
    bool normalized = false;
    ini_read::Triple next_particle_offset{};
    std::vector<model::ColorRgb> color_list;
    double color_speed = 0;
    model::ColorRgb start_color1, start_color2;
    std::int32_t x_velocity = 1, y_velocity = 1, min_z_velocity = 0, z_velocity_range = 1;
    std::uint64_t damage_range = 0;  // f64 bits
    model::ParticleBehavesLike behaves_like = model::ParticleBehavesLike::Unknown;
    std::optional<std::uint32_t> next_particle;
    friend bool operator==(const ParticleType&, const ParticleType&) = default;

    static ParticleType from_read_state(std::string_view name, ini_read::Reader section,
                                        const model::ParticleReadState& state,
                                        std::optional<std::uint32_t> next_particle,
                                        std::optional<std::string> warhead);
};

struct ParticleSystemType {
    std::string name, image, alpha_image;
    std::optional<std::uint32_t> holds_what;
    bool spawns = false;
    std::int32_t spawn_frames = 1;
    float slowdown = 0;
    std::int32_t particle_cap = 50, spawn_radius = 0;
    float spawn_cutoff = 0, spawn_translucency_cutoff = 0;
    std::int32_t lifetime = -1;
    std::array<float, 3> spawn_direction{};
    // f64 bits
    std::uint64_t particles_per_coord = 0, spiral_delta_per_coord = 0, spiral_radius = 0,
                  position_perturbation_coefficient = 0, movement_perturbation_coefficient = 0,
                  velocity_perturbation_coefficient = 0;
    double spawn_spark_percentage = 0;
    std::int32_t spark_spawn_frames = 0, light_size = 0;
    bool one_frame_light = false, laser = false;
    model::ColorRgb laser_color;
    model::ParticleSystemBehavesLike behaves_like = model::ParticleSystemBehavesLike::Unknown;
    friend bool operator==(const ParticleSystemType&, const ParticleSystemType&) = default;

    static ParticleSystemType from_read_state(std::string_view name, ini_read::Reader section,
                                              model::ParticleSystemBehavesLike behaves_like,
                                              std::optional<std::uint32_t> holds_what);
};

}  // namespace zarnik::rules::readers::particle
