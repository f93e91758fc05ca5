#include "rules/pipeline/rule_policy.h"

#include <gtest/gtest.h>

#include "rules/pipeline/rules_compatibility.h"
#include "util/save/save_codec.h"
#include "util/save/saved_json.h"

namespace zarnik::rules::pipeline {
namespace {

namespace save = util::save;

TEST(RulePolicy, BuildersSetExactlyTheirBit) {
    struct Row {
        RulePolicy (RulePolicy::*with)(bool) const;
        unsigned bit;
    };
    const Row rows[] = {
        {&RulePolicy::with_mod_map_additions, 6},
        {&RulePolicy::with_dissolve_unfilled_teams, 8},
        {&RulePolicy::with_allows_ownerless_terrain_logic, 17},
        {&RulePolicy::with_uses_country_difficulty_biases, 19},
        {&RulePolicy::with_uses_campaign_diplomacy, 31},
        {&RulePolicy::with_allows_manual_alliances, 32},
    };
    for (const auto& row : rows) {
        for (std::uint64_t start : {std::uint64_t{0}, ~std::uint64_t{0}, std::uint64_t{0x2'0000'0001}}) {
            RulePolicy base{start};
            RulePolicy on = (base.*row.with)(true);
            RulePolicy off = (base.*row.with)(false);
            EXPECT_EQ(on.flags, start | (std::uint64_t{1} << row.bit));
            EXPECT_EQ(off.flags, start & ~(std::uint64_t{1} << row.bit));
            EXPECT_EQ(((on.*row.with)(false).*row.with)(true), on);  // the last value wins
            EXPECT_EQ((on.*row.with)(true), on);                     // the current value changes nothing
        }
    }
    EXPECT_EQ(RulePolicy{}.with_uses_campaign_diplomacy(true).flags, 0x8000'0000u);  // no sign-extended neighbour
    EXPECT_EQ(RulePolicy{}.with_allows_manual_alliances(true).flags, std::uint64_t{1} << 32);
    EXPECT_EQ(RulePolicy::campaign_stock().flags, 0x8606'0000u);
    EXPECT_TRUE(RulePolicy::campaign_stock().uses_campaign_discovery());
}

TEST(RulePolicy, SavedFormsKeepAllSixtyFourBits) {
    const RulePolicy policy{0xF000'0002'8000'0041ull};
    auto bytes = save::save_codec::serialize(policy);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes, (std::vector<std::uint8_t>{0x41, 0, 0, 0x80, 2, 0, 0, 0xF0}));
    EXPECT_EQ(*save::save_codec::deserialize<RulePolicy>(*bytes), policy);
    auto json = save::saved_json::to_json(policy);
    ASSERT_TRUE(json);
    EXPECT_EQ(json->dump(), "{\"flags\":" + std::to_string(policy.flags) + "}");
    EXPECT_EQ(*save::saved_json::from_json<RulePolicy>(*json), policy);
}

TEST(RulesCompatibility, OnlyRetailMatchesAndIndexesAreChecked) {
    for (std::uint32_t i = 0; i < 16; ++i) {
        const auto value = static_cast<RulesCompatibility>(i);
        EXPECT_EQ(matches_build(value), i == 0);
        auto bytes = save::save_codec::serialize(value);
        ASSERT_TRUE(bytes);
        EXPECT_EQ(*bytes, (std::vector<std::uint8_t>{static_cast<std::uint8_t>(i), 0, 0, 0}));
        EXPECT_EQ(*save::save_codec::deserialize<RulesCompatibility>(*bytes), value);
    }
    EXPECT_FALSE(save::save_codec::deserialize<RulesCompatibility>(std::vector<std::uint8_t>{16, 0, 0, 0}));
    EXPECT_FALSE(save::save_codec::deserialize<RulesCompatibility>(std::vector<std::uint8_t>{0xFF, 0xFF, 0xFF, 0xFF}));
}

}  // namespace
}  // namespace zarnik::rules::pipeline
