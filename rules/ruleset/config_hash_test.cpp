#include "rules/ruleset/config_hash.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <set>

#include "rules/model/rule_set.h"
#include "testsupport/recording_hasher.h"

namespace zarnik::rules::ruleset {
namespace {

using testsupport::RecordingHasher;

model::RuleSet with_countries(std::vector<std::tuple<std::string, std::optional<std::string>, std::string>> list) {
    model::RuleSet rules;
    for (auto& [name, ui, parent] : list) {
        rules.country_names.push_back(name);
        model::CountryRules record;
        record.name = ui;
        record.parent_country = parent;
        rules.country_rules_by_name.emplace(name, std::move(record));
    }
    return rules;
}

model::RuleSet full_fixture() {
    model::RuleSet rules = with_countries({{"Americans", "Name:Americans", ""}, {"Zed", std::nullopt, "Americans"}});
    rules.layer_content_hash = 0x0123456789abcdefULL;
    rules.extension_plays.ozzar = true;
    rules.extension_plays.moltar = true;
    rules.extension_plays.moltar_fixes = 1;
    rules.general.building_production_queue = true;
    rules.general.collapse_isolated_fences = false;
    rules.mind_control_sounds = {std::string("Vashko"), std::nullopt, std::string("Overload")};
    const std::vector<std::tuple<model::ObjectCategory, const char*, std::optional<std::string>>> types = {
        {model::ObjectCategory::Building, "zbase", "zap"},
        {model::ObjectCategory::Infantry, "gi", "one"},
        {model::ObjectCategory::Infantry, "GI", std::nullopt},
        {model::ObjectCategory::Vehicle, "Tank", "t"},
        {model::ObjectCategory::Infantry, "E1", "e"}};
    for (const auto& [category, name, sound] : types) {
        model::ObjectType t;
        t.category = category;
        t.id = name;
        t.mind_cleared_sound = sound;
        rules.object_types.push_back(std::move(t));
    }
    rules.general.fog_regrowth_interval = 0.1;
    return rules;
}

TEST(ConfigHash, GoldenValuesFromTheIndependentTranscription) {
    // rules/tools/config_hash_golden.py writes the same streams from their description.
    EXPECT_EQ(simulation_config_hash(model::RuleSet{}), 0xbb37df136f474020ULL);
    EXPECT_EQ(simulation_config_hash(full_fixture()), 0x04fef53705a48771ULL);
}

TEST(ConfigHash, StreamStartsWithTheRootTagAndTheLayerHash) {
    model::RuleSet rules;
    rules.layer_content_hash = 42;
    RecordingHasher rec;
    write_config_stream(rules, rec);
    ASSERT_GE(rec.ops.size(), 2u);
    const std::string root(kConfigRootTag);
    EXPECT_EQ(rec.ops[0], (RecordingHasher::Op{true, 0, std::vector<std::uint8_t>(root.begin(), root.end())}));
    EXPECT_EQ(rec.ops[1], (RecordingHasher::Op{false, 42, {}}));
    // The stream is a pure function of the rule set.
    EXPECT_EQ(simulation_config_hash(rules), simulation_config_hash(rules));
}

TEST(ConfigHash, GroupsFollowTheCatalogueAndTheirConditions) {
    struct Case {
        const char* what;
        std::function<void(model::RuleSet&)> edit;
        std::vector<std::string_view> tags;
    };
    const std::vector<Case> cases = {
        {"every switch off, behaviour defaults", [](model::RuleSet&) {},
         {"independent-high-bridge-deck-v6", "mind-control-sound-references-v1", "country-parent-v1", "rules-build-compatibility-v1",
          "no-collapse-isolated-fences", "no-collapse-detached-bridges", "no-pause-uncaptured-tech-anims",
          "no-stop-sold-gattling-sound", "no-alternate-single-burst-unit-sides", "no-unselectable-spawned-aircraft",
          "no-reset-scenario-screen-shake", "no-clear-held-scroll-keys-on-pause"}},
        {"Ozzar, Moltar and its fixes",
         [](model::RuleSet& r) {
             r.extension_plays = {.ozzar = true, .moltar = true, .moltar_fixes = 1};
             r.general.fog_regrowth_interval = -0.0;
             r.general.building_production_queue = true;
             r.general.collapse_isolated_fences = false;
             r.general.clear_held_scroll_keys_on_pause = false;
         },
         {"independent-high-bridge-deck-v6", "mind-control-sound-references-v1", "country-parent-v1", "ozzar-side-defaults-v1",
          "rules-build-compatibility-v1", "ozzar-plays-v1", "fog-regrowth-rate-v1", "moltar-features-v1", "moltar-fixes-v1",
          "building-production-queue", "no-collapse-detached-bridges", "no-pause-uncaptured-tech-anims",
          "no-stop-sold-gattling-sound", "no-alternate-single-burst-unit-sides", "no-unselectable-spawned-aircraft",
          "no-reset-scenario-screen-shake"}},
        {"a fixes state other than 1 writes no fixes tag",
         [](model::RuleSet& r) { r.extension_plays.moltar_fixes = 2; },
         {"independent-high-bridge-deck-v6", "mind-control-sound-references-v1", "country-parent-v1", "rules-build-compatibility-v1",
          "no-collapse-isolated-fences", "no-collapse-detached-bridges", "no-pause-uncaptured-tech-anims",
          "no-stop-sold-gattling-sound", "no-alternate-single-burst-unit-sides", "no-unselectable-spawned-aircraft",
          "no-reset-scenario-screen-shake", "no-clear-held-scroll-keys-on-pause"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        model::RuleSet rules;
        c.edit(rules);
        RecordingHasher rec;
        write_config_stream(rules, rec);
        const std::vector<std::string> tags = rec.tags();
        EXPECT_EQ(tags, std::vector<std::string>(c.tags.begin(), c.tags.end()));
        // Whatever is written follows the catalogue order.
        std::vector<std::size_t> at;
        for (const std::string& t : tags) {
            auto it = std::find(kConfigGroupTags.begin(), kConfigGroupTags.end(), t);
            ASSERT_NE(it, kConfigGroupTags.end()) << t;
            at.push_back(static_cast<std::size_t>(it - kConfigGroupTags.begin()));
        }
        EXPECT_TRUE(std::is_sorted(at.begin(), at.end()));
    }
}

TEST(ConfigHash, CatalogueHoldsEveryGroupOnce) {
    const std::set<std::string_view> unique(kConfigGroupTags.begin(), kConfigGroupTags.end());
    EXPECT_EQ(unique.size(), kConfigGroupTags.size());
    EXPECT_EQ(kConfigGroupTags[0], "rules-simulation-config-v34");
    EXPECT_EQ(kConfigGroupTags[53], "retained-armor-bindings-and-ozzar-versus-v1");
    EXPECT_EQ(kConfigGroupTags[81], "Ozzar.SuperWeaponBuildingRequirements");
    EXPECT_EQ(kConfigGroupTags[112], "building-slot-config-v1");
}

TEST(ConfigHash, CountryParentsFollowRuleSetOrder) {
    const model::RuleSet ab = with_countries({{"A", "x", ""}, {"B", std::nullopt, "A"}});
    const model::RuleSet ba = with_countries({{"B", std::nullopt, "A"}, {"A", "x", ""}});
    EXPECT_NE(simulation_config_hash(ab), simulation_config_hash(ba));

    RecordingHasher rec;
    write_config_stream(ab, rec);
    // After the group's tag: count 2; "A", present option "x", "" ; "B", absent option, "A".
    const auto tag = std::find_if(rec.ops.begin(), rec.ops.end(), [](const RecordingHasher::Op& op) {
        return op.is_write && std::string(op.bytes.begin(), op.bytes.end()) == "country-parent-v1";
    });
    ASSERT_NE(tag, rec.ops.end());
    using Op = RecordingHasher::Op;
    auto w = [](std::string s) { return Op{true, 0, std::vector<std::uint8_t>(s.begin(), s.end())}; };
    auto f = [](std::uint64_t v) { return Op{false, v, {}}; };
    const std::vector<Op> expected = {f(2),   w("A"), f(0xff), f(1), w("x"), f(0xff), w(""), f(0xff),
                                      w("B"), f(0xff), f(0),   w("A"), f(0xff)};
    ASSERT_GE(rec.ops.end() - tag, static_cast<std::ptrdiff_t>(expected.size() + 1));
    EXPECT_EQ(std::vector<Op>(tag + 1, tag + 1 + static_cast<std::ptrdiff_t>(expected.size())), expected);
}

TEST(ConfigHash, PerTypeMapsAreOrderedByTypeKeyWithTheLaterTypeWinning) {
    model::RuleSet forward = full_fixture();
    model::RuleSet shuffled = forward;
    // Types of different keys in another order: the same value.
    std::swap(shuffled.object_types[0], shuffled.object_types[3]);
    EXPECT_EQ(simulation_config_hash(forward), simulation_config_hash(shuffled));
    // "gi" and "GI" share a key: which comes later decides.
    model::RuleSet swapped = forward;
    std::swap(swapped.object_types[1], swapped.object_types[2]);
    EXPECT_NE(simulation_config_hash(forward), simulation_config_hash(swapped));
    EXPECT_EQ(type_key(0, "gi"), type_key(0, "GI"));
    EXPECT_LT(type_key(0, "ZZ"), type_key(1, "AA"));
    EXPECT_EQ(type_key(2, "\xc3\xa9" "a").upper_name, "\xc3\xa9" "A");  // ASCII letters only
}

TEST(ConfigStream, EncodingsZeroExtendAndKeepRealBits) {
    RecordingHasher rec;
    ConfigStream out(rec);
    out.integer(std::int32_t{-1});
    out.integer(std::int8_t{-2});
    out.boolean(true);
    out.real(0.0);
    out.real(-0.0);
    out.real(std::bit_cast<double>(0x7ff8000000000123ULL));  // a NaN keeps its payload
    const std::array<std::int32_t, 2> ints{1, -1};
    out.integers(std::span<const std::int32_t>(ints));
    out.string_tag("Ozzar.UnitDelivery");
    using Op = RecordingHasher::Op;
    const std::string sw = "Ozzar.UnitDelivery";
    const std::vector<Op> expected = {
        {false, 0xffffffffULL, {}},
        {false, 0xfeULL, {}},
        {false, 1, {}},
        {false, 0, {}},
        {false, 0x8000000000000000ULL, {}},
        {false, 0x7ff8000000000123ULL, {}},
        {false, 2, {}},
        {true, 0, {1, 0, 0, 0, 0xff, 0xff, 0xff, 0xff}},
        {true, 0, std::vector<std::uint8_t>(sw.begin(), sw.end())},
        {false, 0xff, {}},
    };
    EXPECT_EQ(rec.ops, expected);
}

TEST(StoredHash, ZeroIsRemappedSoASaveNeverPassesUnchecked) {
    EXPECT_EQ(stored_hash(0), 1u);
    EXPECT_EQ(stored_hash(7), 7u);
    EXPECT_TRUE(stored_hash_accepts(0, 123));        // written without a hash
    EXPECT_TRUE(stored_hash_accepts(stored_hash(0), 0));
    EXPECT_TRUE(stored_hash_accepts(9, 9));
    EXPECT_FALSE(stored_hash_accepts(9, 10));
    EXPECT_FALSE(stored_hash_accepts(1, 2));
    EXPECT_EQ(replay_hash_mismatch(0, 5), std::nullopt);
    EXPECT_EQ(replay_hash_mismatch(0xab, 0xab), std::nullopt);
    EXPECT_EQ(replay_hash_mismatch(0xAB, 0x1f), "replay rules hash mismatch: header ab, current 1f");
}

}  // namespace
}  // namespace zarnik::rules::ruleset
