#include "rules/model/particle_kinds.h"

#include "util/classic/string_routines.h"

namespace zarnik::rules::model {

namespace {
constexpr std::string_view kWords[] = {"Gas", "Smoke", "Fire", "Spark", "Railgun", "Web"};

std::optional<std::size_t> word_of(std::string_view text) {
    for (std::size_t i = 0; i < std::size(kWords); ++i)
        if (util::classic::eq_ignore_ascii_case(kWords[i], text)) return i;
    return std::nullopt;
}
}  // namespace

std::optional<ParticleBehavesLike> parse_particle_behaves_like(std::string_view text) {
    constexpr ParticleBehavesLike kinds[] = {ParticleBehavesLike::Gas,   ParticleBehavesLike::Smoke,
                                             ParticleBehavesLike::Fire,  ParticleBehavesLike::Spark,
                                             ParticleBehavesLike::Railgun, ParticleBehavesLike::Web};
    auto w = word_of(text);
    if (!w) return std::nullopt;
    return kinds[*w];
}

std::optional<ParticleSystemBehavesLike> parse_particle_system_behaves_like(std::string_view text) {
    constexpr ParticleSystemBehavesLike kinds[] = {
        ParticleSystemBehavesLike::Gas,   ParticleSystemBehavesLike::Smoke,   ParticleSystemBehavesLike::Fire,
        ParticleSystemBehavesLike::Spark, ParticleSystemBehavesLike::Railgun, ParticleSystemBehavesLike::Web};
    auto w = word_of(text);
    if (!w) return std::nullopt;
    return kinds[*w];
}

}  // namespace zarnik::rules::model
