#include "rules/readers/particle_type.h"

#include <algorithm>
#include <bit>

namespace zarnik::rules::readers::particle {
namespace {

std::uint8_t low8(std::int32_t v) { return static_cast<std::uint8_t>(static_cast<std::uint32_t>(v)); }

std::uint8_t read_u8(const ini_read::Reader& in, std::string_view key, std::uint8_t def) {
    return low8(ini_read::read_int(in, key, def));
}

model::ColorRgb rgb(const ini_read::Reader& in, std::string_view key) {
    const ini_read::Rgb c = ini_read::read_color_rgb(in, key, ini_read::Rgb{});
    return {c.r, c.g, c.b};
}

std::uint64_t bits(double d) { return std::bit_cast<std::uint64_t>(d); }

std::string image_of(const ini_read::Reader& in, std::string_view name) {
    return std::string(ini_read::read_name(in, "Image", 25).value_or(name));
}

}  // namespace

void apply_pass(model::ParticleReadState& state, ini_read::Reader section) {
    state.color_list.clear();
    if (const auto colors = ini::read_color_list(section, "ColorList"))
        for (const auto& c : *colors) state.color_list.push_back({c.r, c.g, c.b});
    state.end_state_ai = read_u8(section, "EndStateAI", state.end_state_ai);
    state.final_damage_state = read_u8(section, "FinalDamageState", state.end_state_ai);
    const auto behaves = ini_read::read_name(section, "BehavesLike", 32);
    state.behaves_like = behaves ? model::parse_particle_behaves_like(*behaves).value_or(model::ParticleBehavesLike::Unknown)
                                 : model::ParticleBehavesLike::Unknown;
}

ParticleType ParticleType::from_read_state(std::string_view name, ini_read::Reader in,
                                           const model::ParticleReadState& state,
                                           std::optional<std::uint32_t> next_particle,
                                           std::optional<std::string> warhead) {
    ParticleType t;
    t.name = std::string(name);
    t.image = image_of(in, name);
    t.alpha_image = ini_read::read_object_alpha_image(in, "");
    t.start_frame = ini_read::read_int(in, "StartFrame", t.start_frame);
    t.max_dc = ini_read::read_int(in, "MaxDC", t.max_dc);
    t.max_ec = ini_read::read_int(in, "MaxEC", t.max_ec);
    t.damage = ini_read::read_int(in, "Damage", t.damage);
    t.warhead = std::move(warhead);
    t.num_loop_frames = ini_read::read_int(in, "NumLoopFrames", t.num_loop_frames);
    t.translucency = read_u8(in, "Translucency", t.translucency);
    t.wind_effect = ini_read::read_int(in, "WindEffect", t.wind_effect);
    t.velocity = ini_read::read_double_to_float(in, "Velocity", t.velocity);
    t.deacc = ini_read::read_double_to_float(in, "Deacc", t.deacc);
    t.radius = ini_read::read_int(in, "Radius", t.radius);
    t.delete_on_state_limit = ini_read::read_bool(in, "DeleteOnStateLimit", t.delete_on_state_limit);
    t.end_state_ai = state.end_state_ai;
    t.start_state_ai = read_u8(in, "StartStateAI", t.start_state_ai);
    t.state_ai_advance = read_u8(in, "StateAIAdvance", t.state_ai_advance);
    t.final_damage_state = state.final_damage_state;
    t.translucent25_state = read_u8(in, "Translucent25State", t.translucent25_state);
    t.translucent50_state = read_u8(in, "Translucent50State", t.translucent50_state);
    t.normalized = ini_read::read_bool(in, "Normalized", t.normalized);
    t.next_particle_offset = ini_read::read_coord_tokens(in, "NextParticleOffset", t.next_particle_offset);
    t.color_list = state.color_list;
    t.color_speed = ini_read::read_double(in, "ColorSpeed", t.color_speed);
    t.start_color1 = rgb(in, "StartColor1");
    t.start_color2 = rgb(in, "StartColor2");
    t.x_velocity = ini_read::read_int(in, "XVelocity", t.x_velocity);
    t.y_velocity = ini_read::read_int(in, "YVelocity", t.y_velocity);
    t.min_z_velocity = ini_read::read_int(in, "MinZVelocity", t.min_z_velocity);
    t.z_velocity_range = ini_read::read_int(in, "ZVelocityRange", t.z_velocity_range);
    t.damage_range = ini::read_ozzar_double_bits(in, "DamageRange", t.damage_range);
    t.behaves_like = state.behaves_like;
    t.next_particle = next_particle;
    return t;
}

ParticleSystemType ParticleSystemType::from_read_state(std::string_view name, ini_read::Reader in,
                                                       model::ParticleSystemBehavesLike behaves_like,
                                                       std::optional<std::uint32_t> holds_what) {
    ParticleSystemType s;
    s.name = std::string(name);
    s.image = image_of(in, name);
    s.alpha_image = ini_read::read_object_alpha_image(in, "");
    s.holds_what = holds_what;
    s.spawns = ini_read::read_bool(in, "Spawns", s.spawns);
    s.spawn_frames = ini_read::read_int(in, "SpawnFrames", s.spawn_frames);
    s.slowdown = ini_read::read_double_to_float(in, "Slowdown", s.slowdown);
    s.particle_cap = std::min(ini_read::read_int(in, "ParticleCap", s.particle_cap), 1024);
    s.spawn_radius = ini_read::read_int(in, "SpawnRadius", s.spawn_radius);
    s.spawn_cutoff = ini_read::read_double_to_float(in, "SpawnCutoff", s.spawn_cutoff);
    s.spawn_translucency_cutoff =
        ini_read::read_double_to_float(in, "SpawnTranslucencyCutoff", s.spawn_translucency_cutoff);
    s.lifetime = ini_read::read_int(in, "Lifetime", s.lifetime);
    s.spawn_direction = ini::read_float_tokens(in, "SpawnDirection", s.spawn_direction);
    s.particles_per_coord = ini::read_double_bits(in, "ParticlesPerCoord", bits(0.1));
    s.spiral_delta_per_coord = ini::read_double_bits(in, "SpiralDeltaPerCoord", bits(0.025));
    s.spiral_radius = ini::read_double_bits(in, "SpiralRadius", bits(25.0));
    s.position_perturbation_coefficient = ini::read_double_bits(in, "PositionPerturbationCoefficient", bits(0.0));
    s.movement_perturbation_coefficient = ini::read_double_bits(in, "MovementPerturbationCoefficient", bits(0.0));
    s.velocity_perturbation_coefficient = ini::read_double_bits(in, "VelocityPerturbationCoefficient", bits(0.0));
    s.spawn_spark_percentage = ini_read::read_double(in, "SpawnSparkPercentage", s.spawn_spark_percentage);
    s.spark_spawn_frames = std::max(ini_read::read_int(in, "SparkSpawnFrames", s.spark_spawn_frames), 0);
    s.light_size = ini_read::read_int(in, "LightSize", s.light_size);
    s.one_frame_light = ini_read::read_bool(in, "OneFrameLight", s.one_frame_light);
    s.laser = ini_read::read_bool(in, "Laser", s.laser);
    s.laser_color = rgb(in, "LaserColor");
    s.behaves_like = behaves_like;
    return s;
}

}  // namespace zarnik::rules::readers::particle
