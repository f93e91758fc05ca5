#include "rules/model/superweapon_launch.h"

#include <gtest/gtest.h>

#include "util/save/save_codec.h"
#include "util/save/save_codec_impl.h"

namespace zarnik::rules::model {
namespace {

namespace sc = util::save::save_codec;
using Bytes = std::vector<std::uint8_t>;

TEST(SuperWeaponLaunch, SavedFormsRoundTrip) {
    OzzarSuperWeaponLaunch launch;
    launch.paradrop.lists.push_back({paradrop_owner::Default{}, {}});
    launch.paradrop.lists.push_back({paradrop_owner::Side{1}, {OzzarParaDropPlane{"PDPLANE", {}, {3}}}});
    launch.paradrop.lists.push_back({paradrop_owner::Country{"Americans"}, {}});
    launch.spy_plane.mission = MissionType::SpyplaneApproach;
    launch.lighting.enabled = true;
    launch.lighting.red = 5;
    const auto bytes = sc::serialize(launch);
    ASSERT_TRUE(bytes);
    const auto back = sc::deserialize<OzzarSuperWeaponLaunch>(*bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, launch);

    EXPECT_EQ(*sc::serialize(launch.lighting), (Bytes{1, 0, 1, 5, 0, 0, 0, 0, 0}));
    EXPECT_EQ(*sc::serialize(launch.spy_plane), (Bytes{0, 0, 0, 0, 0, 31, 0, 0, 0}));
    EXPECT_FALSE(sc::deserialize<OzzarParaDropOwner>(Bytes{3, 0, 0, 0}).has_value());
    EXPECT_EQ(*sc::serialize(OzzarParaDropOwner(paradrop_owner::Side{1})), (Bytes{1, 0, 0, 0, 1, 0, 0, 0}));
    const auto global = sc::serialize(OzzarDropPodGlobalRules{});
    ASSERT_TRUE(global);
    EXPECT_TRUE(sc::deserialize<OzzarDropPodGlobalRules>(*global).has_value());
}

}  // namespace
}  // namespace zarnik::rules::model
