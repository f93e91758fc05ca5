#include "rules/readers/particle_type.h"

#include <gtest/gtest.h>

#include <bit>

namespace zarnik::rules::readers::particle {
namespace {

namespace ini = ::zarnik::rules::ini;
using model::ParticleBehavesLike;

ini::IniFile classic(std::string_view text) { return ini::IniFile::from_str(text, ini::IniDialect::Classic); }

TEST(Particle, ReadStateAcrossLayers) {
    model::ParticleReadState state;
    const auto first = classic("[Gas]\nColorList=(1,2,3),(4,5,6)\nEndStateAI=3\nBehavesLike=smoke\n");
    apply_pass(state, first.section_or_empty("Gas"));
    EXPECT_EQ(state.end_state_ai, 3);
    EXPECT_EQ(state.final_damage_state, 3);  // defaults to this pass's end state
    EXPECT_EQ(state.behaves_like, ParticleBehavesLike::Smoke);
    const auto second = classic("[Gas]\nFinalDamageState=260\n");
    apply_pass(state, second.section_or_empty("Gas"));
    EXPECT_TRUE(state.color_list.empty());  // replaced every pass
    EXPECT_EQ(state.behaves_like, ParticleBehavesLike::Unknown);
    EXPECT_EQ(state.end_state_ai, 3);
    EXPECT_EQ(state.final_damage_state, 4);  // low 8 bits
    const auto third = classic("[Gas]\nBehavesLike=plasma\n");
    apply_pass(state, third.section_or_empty("Gas"));
    EXPECT_EQ(state.behaves_like, ParticleBehavesLike::Unknown);
}

TEST(Particle, RecordsFromRetainedSections) {
    const auto file = classic(
        "[Spark]\nStateAIAdvance=260\nVelocity=2.5\nNextParticleOffset=1,2,3\nStartColor1=10,20,30\n"
        "DamageRange=1.5\nTranslucency=300\n"
        "[Sys]\nParticleCap=5000\nSparkSpawnFrames=-3\nSpiralRadius=10\nSpawnDirection=0.5,1,2\nLaserColor=1,2,3\n");
    model::ParticleReadState state;
    state.end_state_ai = 7;
    state.behaves_like = ParticleBehavesLike::Spark;
    const ParticleType p = ParticleType::from_read_state("Spark", file.section_or_empty("Spark"), state, 4U,
                                                         std::string("SparkWH"));
    EXPECT_EQ(p.image, "Spark");
    EXPECT_EQ(p.state_ai_advance, 4);
    EXPECT_EQ(p.translucent50_state, 255);
    EXPECT_EQ(p.translucency, 44);
    EXPECT_EQ(p.velocity, 2.5F);
    EXPECT_EQ(p.next_particle_offset, (ini::IntTriple{1, 2, 3}));
    EXPECT_EQ(p.start_color1, (model::ColorRgb{10, 20, 30}));
    EXPECT_EQ(std::bit_cast<double>(p.damage_range), 1.5);
    EXPECT_EQ(p.end_state_ai, 7);
    EXPECT_EQ(p.behaves_like, ParticleBehavesLike::Spark);
    EXPECT_EQ(p.next_particle, 4U);
    EXPECT_EQ(p.warhead, "SparkWH");
    EXPECT_EQ(p.max_ec, 1);

    const ParticleSystemType s = ParticleSystemType::from_read_state(
        "Sys", file.section_or_empty("Sys"), model::ParticleSystemBehavesLike::Gas, std::nullopt);
    EXPECT_EQ(s.particle_cap, 1024);
    EXPECT_EQ(s.spark_spawn_frames, 0);
    EXPECT_EQ(std::bit_cast<double>(s.spiral_radius), 10.0);
    EXPECT_EQ(std::bit_cast<double>(s.particles_per_coord), 0.1);
    EXPECT_EQ(std::bit_cast<double>(s.spiral_delta_per_coord), 0.025);
    EXPECT_EQ(s.spawn_direction, (std::array<float, 3>{0.5F, 1.0F, 2.0F}));
    EXPECT_EQ(s.laser_color, (model::ColorRgb{1, 2, 3}));
    EXPECT_EQ(s.lifetime, -1);
    EXPECT_EQ(s.behaves_like, model::ParticleSystemBehavesLike::Gas);
}

}  // namespace
}  // namespace zarnik::rules::readers::particle
