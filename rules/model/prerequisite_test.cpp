#include "rules/model/prerequisite.h"

#include <gtest/gtest.h>

#include "util/save/save_codec.h"
#include "util/save/save_codec_impl.h"

namespace zarnik::rules::model {
namespace {

namespace sc = util::save::save_codec;
using Bytes = std::vector<std::uint8_t>;

TEST(Prerequisites, TokensAndSavedForms) {
    EXPECT_EQ(prerequisite_group_from_token("bArRaCkS"), PrerequisiteGroup::Barracks);
    EXPECT_FALSE(prerequisite_group_from_token("Barrack"));
    // Expected bytes: struct.pack('<II', variant, payload).
    EXPECT_EQ(*sc::serialize(Prerequisite(prerequisite_variant::Group{PrerequisiteGroup::Radar})),
              (Bytes{0, 0, 0, 0, 3, 0, 0, 0}));
    EXPECT_EQ(*sc::serialize(Prerequisite(prerequisite_variant::Building{17})), (Bytes{1, 0, 0, 0, 17, 0, 0, 0}));
    EXPECT_EQ(*sc::serialize(Prerequisite(prerequisite_variant::GenericGroup{7})), (Bytes{2, 0, 0, 0, 7, 0, 0, 0}));
    EXPECT_FALSE(sc::deserialize<Prerequisite>(Bytes{3, 0, 0, 0, 0, 0, 0, 0}).has_value());
    EXPECT_FALSE(sc::deserialize<Prerequisite>(Bytes{0, 0, 0, 0, 6, 0, 0, 0}).has_value());
    EXPECT_EQ(*sc::deserialize<Prerequisite>(Bytes{1, 0, 0, 0, 17, 0, 0, 0}),
              Prerequisite(prerequisite_variant::Building{17}));
}

}  // namespace
}  // namespace zarnik::rules::model
