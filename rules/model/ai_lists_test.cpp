#include "rules/model/ai_lists.h"

#include <gtest/gtest.h>

#include "rules/model/audio_definitions.h"
#include "util/save/save_codec.h"
#include "util/save/save_codec_impl.h"

namespace zarnik::rules::model {
namespace {

namespace sc = util::save::save_codec;

TEST(AiLists, IdentitiesCandidatesAndTuningItems) {
    const std::vector<std::string_view> ids{" team1 ", "Other", "TEAM1"};
    EXPECT_EQ(identity_index(ids)[0].first, "TEAM1");
    EXPECT_EQ(identity_index_map(ids), (std::map<std::string, std::size_t>{{"OTHER", 1}, {"TEAM1", 2}}));

    const std::vector<std::vector<ScriptAction>> scripts{{{51, 3}, {51, 3}, {52, 3}}, {{51, 9}}};
    const auto roots = script_anim_class_roots(scripts, [](std::int32_t i) -> std::optional<std::string> {
        if (i == 3) return "FIRE";
        return std::nullopt;
    });
    EXPECT_EQ(roots, (std::vector<std::string>{"FIRE", "FIRE"}));

    const auto candidates = personality_candidates(70000, [](std::size_t i) { return i % 20000 == 5; });
    EXPECT_EQ(candidates, (std::vector<std::uint16_t>{5, 20005, 40005, 60005}));

    EXPECT_EQ(tuning_list_items({"a", "none", "", "NONE", "b"}), (std::vector<std::string>{"a", "b"}));
}

TEST(AiLists, SavedForms) {
    CrateRules c;
    c.free_mcv = true;
    c.minimum = 1;
    c.silver_crate = 7;
    const auto bytes = *sc::serialize(c);
    // bool, four absent optionals, three i32, u64, absent optional, i32, three u64.
    EXPECT_EQ(bytes.size(), 1u + 4u + 12u + 8u + 1u + 4u + 24u);
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(bytes[5], 1);
    EXPECT_EQ(sc::serialize(PowerupTable{})->size(), 19u * (4 + 4 + 1 + 8));
    EXPECT_EQ(sc::serialize(SecretLabRules{})->size(), 4u);

    using Bytes = std::vector<std::uint8_t>;
    EXPECT_EQ(*sc::serialize(SoundReference(sound_reference_variant::Index{-1})),
              (Bytes{1, 0, 0, 0, 0xff, 0xff, 0xff, 0xff}));
    EXPECT_EQ(*sc::serialize(SoundReference(sound_reference_variant::Name{"a"})),
              (Bytes{0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 'a'}));
    EXPECT_FALSE(sc::deserialize<SoundReference>(Bytes{2, 0, 0, 0, 0, 0, 0, 0}).has_value());
}

TEST(AudioDefinitions, ThemesMergeAndColumns) {
    auto theme = [](std::string name, std::string sound, bool normal, bool repeat, bool available) {
        ThemeEntry t;
        t.name = std::move(name);
        t.sound = std::move(sound);
        t.normal = normal;
        t.repeat = repeat;
        t.available = available;
        return t;
    };
    std::vector<ThemeEntry> catalogue{theme("Grinder", "grinder.wav", true, false, true)};
    const std::vector<ThemeEntry> base{theme("GRINDER", "g.wav", true, false, true),
                                       theme("Bully", "bully.wav", true, true, true),
                                       theme("Missing", "m.wav", true, false, false),
                                       theme("Quiet", "q.wav", false, false, true)};
    merge_base_themes(catalogue, base);
    ASSERT_EQ(catalogue.size(), 2u);
    EXPECT_EQ(catalogue[1].name, "Bully");
    EXPECT_TRUE(catalogue[1].repeat);
    EXPECT_EQ(theme_index_by_name(catalogue, "bully"), 1);
    EXPECT_EQ(theme_index_by_name(catalogue, ""), -1);
    EXPECT_EQ(theme_index_by_name({}, "x"), -1);

    EXPECT_EQ(eva_extra_column(std::string_view("  LongerVoiceName")), "LongerVo");
    EXPECT_FALSE(eva_extra_column(std::string_view("   ")));
    EXPECT_FALSE(eva_extra_column(std::nullopt));
}

}  // namespace
}  // namespace zarnik::rules::model
