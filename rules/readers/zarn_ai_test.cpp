#include "rules/readers/zarn_ai.h"

#include <gtest/gtest.h>

#include <bit>

#include "util/classic/x87_masked.h"

namespace zarnik::rules::readers::zarn_ai {
namespace {

namespace ini = ::zarnik::rules::ini;

TEST(ZarnAi, BuiltInTextHoldsTheBuiltInValues) {
    const ZarnAiRules r = ZarnAiRules::from_text(built_in_text());
    EXPECT_EQ(r.team_delays, (std::vector<std::int32_t>{900, 1500, 3000}));
    EXPECT_FALSE(r.minimum_ai_defensive_teams.has_value());
    EXPECT_FALSE(r.maximum_ai_defensive_teams.has_value());
    EXPECT_EQ(r.brain_flags, (std::vector<std::int32_t>{1, 0, 0}));
    EXPECT_EQ(r.repair_delay->size(), 3U);
    BrainTuning expected;
    expected.prior_enemy = {"VIZA", "ZAZO", "LTNK", "E2", "E1", "INIT"};
    expected.multi_tactics = true;
    EXPECT_EQ(r.brain, expected);
    EXPECT_EQ(match_rules(), r);  // no tuning override installed in tests
}

TEST(ZarnAi, ListsAndClamps) {
    const ZarnAiRules r = ZarnAiRules::from_text(
        "[ZarnAI]\nTeamDelays=900, 1500x,abc\nTotalAITeamCap=,,\nRepairDelay=.01,5%\n"
        "[ZarnAIBrain]\nThinkFrames=0\nStepCells=1\nLabFrames=-5\nDronePercent=-1\nFavorUnits=VIZA,NONE,,E1\n");
    EXPECT_EQ(r.team_delays, (std::vector<std::int32_t>{900, 1500, 0}));
    EXPECT_EQ(r.total_ai_team_cap, std::vector<std::int32_t>{});
    ASSERT_EQ(r.repair_delay->size(), 2U);
    EXPECT_EQ((*r.repair_delay)[0], static_cast<double>(0.01F));
    // 5 x 0.01 in the 53-bit chop arithmetic.
    using util::classic::MaskedX87Chop53;
    const auto product = MaskedX87Chop53::mul(MaskedX87Chop53::load_f64(std::bit_cast<std::uint64_t>(5.0)),
                                              MaskedX87Chop53::load_f64(std::bit_cast<std::uint64_t>(0.01)));
    EXPECT_EQ(std::bit_cast<std::uint64_t>((*r.repair_delay)[1]), MaskedX87Chop53::store_f64_masked_chop(product));
    EXPECT_EQ(r.brain.think_frames, 1);
    EXPECT_EQ(r.brain.step_cells, 2);
    EXPECT_EQ(r.brain.lab_frames, 0);
    EXPECT_EQ(r.brain.drone_percent, -1);
    EXPECT_EQ(r.brain.favor_units, (std::vector<std::string>{"VIZA", "E1"}));
    EXPECT_FALSE(r.brain.multi_tactics);

    const ZarnAiRules none = ZarnAiRules::from_text("[General]\nX=1\n");
    EXPECT_EQ(none, ZarnAiRules{});
}

TEST(ZarnAi, AiRulesFallBackToTheMatchLists) {
    model::GeneralRules general;
    general.team_delays = {1, 2, 3};
    general.ai_super_defense_probability = {7};
    const ZarnAiRules zarn = ZarnAiRules::from_text("[ZarnAI]\nTeamDelays=,\nAISuperDefenseProbability=9\n");
    const AiRules plain(general, nullptr, false);
    EXPECT_EQ(std::vector<std::int32_t>(plain.team_delays().begin(), plain.team_delays().end()),
              (std::vector<std::int32_t>{1, 2, 3}));
    const AiRules commander(general, &zarn, false);
    EXPECT_TRUE(commander.team_delays().empty());  // present and empty: no fallback
    EXPECT_EQ(commander.ai_super_defense_probability()[0], 9);
    EXPECT_TRUE(commander.total_ai_team_cap().empty());
    const AiRules classic(general, &zarn, true);
    EXPECT_EQ(classic.ai_super_defense_probability()[0], 7);
    EXPECT_EQ(seat_override(0), nullptr);
    EXPECT_EQ(seat_override(1), nullptr);  // no table installed
}

TEST(ZarnAi, ModScenarioRootTurnsTheCommanderOff) {
    const auto with = ini::IniFile::from_str("[General]\nZarnAI=yes\n", ini::IniDialect::Classic);
    ini::ReadRecorder recorder;
    EXPECT_FALSE(mod_scenario_root(with, &recorder).has_value());
    EXPECT_FALSE(recorder.reads().empty());
    const auto without = ini::IniFile::from_str("[General]\nOther=1\n", ini::IniDialect::Classic);
    const auto changed = mod_scenario_root(without);
    ASSERT_TRUE(changed.has_value());
    EXPECT_FALSE(ini::read_bool(changed->section_or_empty("General"), "ZarnAI", true));
    EXPECT_EQ(ini::read_int(changed->section_or_empty("General"), "Other", 0), 1);
    const auto empty = mod_scenario_root(ini::IniFile::empty());
    ASSERT_TRUE(empty.has_value());
    EXPECT_FALSE(ini::read_bool(empty->section_or_empty("General"), "ZarnAI", true));
}

}  // namespace
}  // namespace zarnik::rules::readers::zarn_ai
