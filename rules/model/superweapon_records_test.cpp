#include "rules/model/superweapon_records.h"

#include <gtest/gtest.h>

#include <set>

#include "util/save/save_codec.h"
#include "util/save/save_codec_impl.h"
#include "util/save/saved_json.h"

namespace zarnik::rules::model {
namespace {

namespace sc = util::save::save_codec;
using Bytes = std::vector<std::uint8_t>;

TEST(SuperWeaponRecords, BuildingRequirements) {
    auto owner_of = [](std::set<std::string> owned) {
        return [owned](std::string_view b) { return owned.contains(std::string(b)); };
    };
    SuperWeaponBuildingRequirements r;
    EXPECT_TRUE(r.allows(owner_of({})));
    r.auxiliary = {"A", "B"};
    EXPECT_TRUE(r.allows(owner_of({"B"})));
    EXPECT_FALSE(r.allows(owner_of({"C"})));
    r.negative = {"N"};
    EXPECT_FALSE(r.allows(owner_of({"A", "N"})));
    EXPECT_TRUE(r.allows(owner_of({"A"})));
}

TEST(SuperWeaponRecords, MasksAndWords) {
    EXPECT_EQ(read_house_mask("trump"), 5);
    EXPECT_EQ(read_house_mask("TEAM"), 3);
    EXPECT_EQ(read_house_mask("owner,enemies"), 5);
    EXPECT_FALSE(read_house_mask("owner,friends"));
    EXPECT_FALSE(read_house_mask("ownerownerowner1"));
    EXPECT_EQ(read_target_mask("infantry, units"), 24);
    EXPECT_EQ(read_target_mask("all"), 255);
    EXPECT_EQ(ai_targeting_mode("LightningRandom"), 20);
    EXPECT_FALSE(ai_targeting_mode("nukes"));
    EXPECT_EQ(ai_targeting_constraints("enemy,attacked"), 36);
    EXPECT_EQ(ai_targeting_preference("Defensive"), 2);
}

TEST(SuperWeaponRecords, SavedForms) {
    EXPECT_EQ(*sc::serialize(DeliveryOwner::Civilian), (Bytes{3, 0, 0, 0}));
    OzzarSuperWeaponPresentation absent, none;
    none.animation = std::optional<std::string>();
    const Bytes a = *sc::serialize(absent), n = *sc::serialize(none);
    EXPECT_EQ(a[0], 0);
    EXPECT_EQ((Bytes{n[0], n[1]}), (Bytes{1, 0}));
    const auto back = sc::deserialize<OzzarSuperWeaponPresentation>(n);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, none);
    EXPECT_NE(*back, absent);
    EXPECT_EQ(util::save::saved_json::to_json(TechnoTypeReference{ObjectCategory::Vehicle, "HTNK"}).value().dump(),
              R"({"category":"Vehicle","id":"HTNK"})");
    EXPECT_EQ(sc::serialize(OzzarSuperWeaponTargetingState{})->size(), 1u + 1 + 1 + 1 + 4 + 1 + 1 + 2 + 1 + 1 + 16 + 1);
}

}  // namespace
}  // namespace zarnik::rules::model
