#pragma once
// The classic behaviours of particles and particle systems (gas, smoke,
// fire, spark, railgun, web), their codes and saved forms.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "rules/model/general_rules.h"
#include "util/save/saved.h"

namespace zarnik::rules::model {

// Codes are the classic ones; declaration order (the saved index) puts
// Unknown before Web.
enum class ParticleBehavesLike : std::int32_t { Gas = 0, Smoke = 1, Fire = 2, Spark = 3, Railgun = 4, Unknown = -1, Web = 5 };
ZARNIK_SAVED_ENUM(ParticleBehavesLike, Gas, Smoke, Fire, Spark, Railgun, Unknown, Web)

enum class ParticleSystemBehavesLike : std::int32_t {
    Smoke = 0, Gas = 1, Fire = 2, Spark = 3, Railgun = 4, Unknown = -1, Web = 5,
};
ZARNIK_SAVED_ENUM(ParticleSystemBehavesLike, Smoke, Gas, Fire, Spark, Railgun, Unknown, Web)

// The whole value, ASCII case ignored; none for any other word.
std::optional<ParticleBehavesLike> parse_particle_behaves_like(std::string_view text);
std::optional<ParticleSystemBehavesLike> parse_particle_system_behaves_like(std::string_view text);

struct ColorRgb {
    std::uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const ColorRgb&, const ColorRgb&) = default;
    ZARNIK_SAVED_TUPLE(ColorRgb, r, g, b)
};

struct ParticleReadState {
    ParticleBehavesLike behaves_like = ParticleBehavesLike::Unknown;
    std::uint8_t end_state_ai = 0;
    std::uint8_t final_damage_state = 0;
    std::vector<ColorRgb> color_list;
    friend bool operator==(const ParticleReadState&, const ParticleReadState&) = default;
    ZARNIK_SAVED(ParticleReadState, behaves_like, end_state_ai, final_damage_state, color_list)
};

}  // namespace zarnik::rules::model
