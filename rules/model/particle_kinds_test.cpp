#include "rules/model/particle_kinds.h"

#include <gtest/gtest.h>

#include "util/save/save_codec.h"
#include "util/save/save_codec_impl.h"

namespace zarnik::rules::model {
namespace {

namespace sc = util::save::save_codec;
using Bytes = std::vector<std::uint8_t>;

TEST(ParticleKinds, WordsCodesAndSavedIndices) {
    for (const char* w : {"gas", "GAS", "Gas"}) EXPECT_EQ(parse_particle_behaves_like(w), ParticleBehavesLike::Gas);
    EXPECT_FALSE(parse_particle_behaves_like("Unknown"));
    EXPECT_FALSE(parse_particle_behaves_like("Gases"));
    EXPECT_EQ(static_cast<std::int32_t>(*parse_particle_behaves_like("web")), 5);
    EXPECT_EQ(static_cast<std::int32_t>(*parse_particle_system_behaves_like("web")), 5);
    EXPECT_EQ(static_cast<std::int32_t>(*parse_particle_system_behaves_like("Smoke")), 0);
    EXPECT_EQ(static_cast<std::int32_t>(*parse_particle_behaves_like("Smoke")), 1);
    EXPECT_EQ(*sc::serialize(ParticleBehavesLike::Web), (Bytes{6, 0, 0, 0}));
    EXPECT_EQ(*sc::deserialize<ParticleBehavesLike>(Bytes{5, 0, 0, 0}), ParticleBehavesLike::Unknown);
    EXPECT_FALSE(sc::deserialize<ParticleBehavesLike>(Bytes{7, 0, 0, 0}).has_value());

    ParticleReadState s{ParticleBehavesLike::Fire, 3, 4, {{1, 2, 3}}};
    EXPECT_EQ(*sc::serialize(s), (Bytes{2, 0, 0, 0, 3, 4, 1, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3}));
}

}  // namespace
}  // namespace zarnik::rules::model
