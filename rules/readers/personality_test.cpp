#include "rules/readers/personality.h"

#include <gtest/gtest.h>

#include "testsupport/rules_log_capture.h"

namespace zarnik::rules::readers::personality {
namespace {

namespace ini = ::zarnik::rules::ini;

ini::IniFile classic(std::string_view text) { return ini::IniFile::from_str(text, ini::IniDialect::Classic); }

constexpr std::string_view kRules =
    "[Boris]\nCountry=Russians, Cuba\nSide=GDI\nTriggerDeny=Rush1 rush2\nTriggerWeight.ATTACK1=-5\n"
    "TriggerWeight.Half=50\nTriggerWeight.half=40\nTriggerRatio=101\nTeamDelayPercent=0\nDisplayName=Boris\n"
    "Entry2.Key=LOST\nEntry1.Key=StartGame\nEntry1.Video=clip\nEntry1.To=ALLIES, foo\nEntry1.Timeout=-1\n"
    "Entry3.Video=orphan\nENTRY4.Key=LOST\nEntry+5.Key=firstseen\nEntry5.Timeout=0\nEntry-6.Key=LOST\n"
    "Entry7x.Key=LOST\nEntry8.Key=bogus\nEntry9.Key=Lost\nEntry9.To=foo\n"
    "[Tanya]\nCountry=US,all,France\nTeamDelayPercent=1000\n"
    "[Fidel]\nCountry=Cuba\n";

TEST(Personality, ReadsRecordsWithClampsAndWarnings) {
    testsupport::RulesLogCapture log;
    const auto catalog = parse_personalities(classic(kRules), {"Boris", "Gone", "Tanya", "Fidel"});
    ASSERT_EQ(catalog.defs.size(), 4U);
    EXPECT_EQ(catalog.len(), 3U);
    EXPECT_TRUE(catalog.defs.back().built_in);
    EXPECT_EQ(catalog.defs.back().name, "Standard");
    const PersonalityDef& boris = catalog.defs[0];
    EXPECT_TRUE(boris.admits("cuba"));
    EXPECT_FALSE(boris.admits("France"));
    EXPECT_TRUE(boris.denies("RUSH2"));
    EXPECT_FALSE(boris.denies("Rush3"));
    EXPECT_EQ(boris.weight_percent("attack1"), 100);
    EXPECT_EQ(boris.weight_percent("HALF"), 40);  // a later key replaces
    EXPECT_EQ(boris.trigger_ratio, 100);
    EXPECT_EQ(boris.team_delay_percent, 100);
    EXPECT_EQ(boris.display_name, "Boris");
    ASSERT_EQ(boris.feedback_entries.size(), 4U);
    EXPECT_EQ(boris.feedback_entries[0],
              (FeedbackEntry{std::string("clip"), std::nullopt, FeedbackEvent::StartGame, kToAllies}));
    EXPECT_EQ(boris.feedback_entries[1].event, FeedbackEvent::Lost);
    EXPECT_EQ(boris.feedback_entries[1].to, kToAll);
    EXPECT_EQ(boris.feedback_entries[2],
              (FeedbackEntry{std::nullopt, 0U, FeedbackEvent::FirstSeen, kToAll}));  // Entry+5
    EXPECT_EQ(boris.feedback_entries[3].to, kToAll);                              // only an unknown piece
    EXPECT_TRUE(catalog.defs[1].countries.any());
    EXPECT_EQ(catalog.defs[1].team_delay_percent, 1000);

    EXPECT_EQ(log.lines, (std::vector<std::string>{
                             "[Boris] Side= is not supported; it is ignored. Write Country= with the [Countries] "
                             "keys this personality may be offered to",
                             "[Boris] TriggerWeight.ATTACK1=-5 is out of range; ignored",
                             "[Boris] TriggerRatio=101 is outside 0..=100; using 100",
                             "[Boris] TeamDelayPercent=0 is outside 1..=1000; using 100",
                             "[Boris] Entry8.Key=bogus is not a skirmish feedback event",
                             "Entry.To=foo is not ALLIES, ENEMIES or NEUTRAL",
                             "Entry.To=foo is not ALLIES, ENEMIES or NEUTRAL",
                             "[AIPersonalities] names Gone, but that section is missing",
                             "AIPersonalities: 3 loaded (2 with Country=, 1 any country), 2 with strategy entries",
                         }));
}

TEST(Personality, BuiltInStandardOnlyWhenMissing) {
    testsupport::RulesLogCapture log;
    const auto none = parse_personalities(classic(kRules), {"Gone"});
    ASSERT_EQ(none.defs.size(), 1U);
    EXPECT_EQ(none.len(), 0U);
    EXPECT_TRUE(none.is_empty());
    EXPECT_EQ(log.lines.size(), 1U);  // the missing section; no summary
    const auto own = parse_personalities(classic("[STANDARD]\nTriggerRatio=50\n"), {"STANDARD"});
    ASSERT_EQ(own.defs.size(), 1U);
    EXPECT_FALSE(own.defs[0].built_in);
}

TEST(Personality, HouseAssignmentAndWeights) {
    const auto catalog = parse_personalities(classic(kRules), {"Boris", "Tanya", "Fidel"});
    testsupport::RulesLogCapture log;
    EXPECT_EQ(personality_for_house(catalog, "Cuba", std::nullopt, 0), std::nullopt);
    EXPECT_EQ(personality_for_house(catalog, "Cuba", "None", 0), std::nullopt);
    EXPECT_TRUE(log.lines.empty());
    EXPECT_EQ(personality_for_house(catalog, "Cuba", "boris", 0), 0);
    // Fidel serves only Cuba: a French house takes a serving record by selector.
    EXPECT_EQ(personality_for_house(catalog, "France", "Fidel", 0), 1);  // Tanya, the only candidate
    EXPECT_EQ(personality_for_house(catalog, "Cuba", "Tanya", 5), 1);
    EXPECT_EQ(personality_for_house(catalog, "Iraq", "Fidel", 3), 1);
    EXPECT_EQ(personality_for_house(catalog, "Cuba", "Nobody", 0), std::nullopt);
    EXPECT_EQ(log.lines.back(), "Commander=Nobody names no [AIPersonalities] entry; the house gets none");
    const auto fidel_only = parse_personalities(classic(kRules), {"Fidel"});
    EXPECT_EQ(personality_for_house(fidel_only, "Iraq", "Fidel", 0), std::nullopt);
    EXPECT_EQ(log.lines.back(),
              "Commander=Fidel does not serve Iraq, and no [AIPersonalities] entry does; the house gets none");
    const auto two = parse_personalities(classic("[A]\nCountry=US\n[B]\nCountry=us\n[C]\nCountry=Cuba\n"),
                                         {"A", "B", "C"});
    EXPECT_EQ(personality_for_house(two, "US", "C", 3), 1);  // candidates A, B: 3 mod 2
    EXPECT_EQ(log.lines.back(), "Commander=C does not list US in Country=; B takes the slot instead so the "
                                "commander speaks its own side");

    PersonalityDef d;
    d.trigger_weights["HALF"] = 50;
    d.trigger_weights["BIG"] = 65535;
    d.denied_triggers.insert("NO");
    EXPECT_EQ(d.effective_weight("half", 3, 5000), 1);
    EXPECT_EQ(d.effective_weight("half", 5000, 5000), 5000);
    EXPECT_EQ(d.effective_weight("no", 10, 5000), std::nullopt);
    EXPECT_EQ(d.effective_weight("other", 10, 5000), 10);
    EXPECT_EQ(d.effective_weight("big", 2147483647, 5000), 2147483647);
    EXPECT_EQ(d.effective_weight("big", -2147483647, 5000), -2147483647 - 1);
}

TEST(Personality, CommanderFeedbackRules) {
    const auto r = parse_commander_feedback(classic("[CommanderFeedback]\nTroubleBuildingsLost=0\nTroubleQuiet=-4\n"
                                                    "Assign.Player 2=Boris\nASSIGN.x=Tanya\nassign.X=Fidel\n"
                                                    "Assign.=Nobody\nEnabled=no\n"));
    EXPECT_EQ(r.trouble_buildings_lost, 1);
    EXPECT_EQ(r.trouble_quiet, 0);
    EXPECT_FALSE(r.enabled);
    EXPECT_TRUE(r.personalities);
    EXPECT_EQ(r.assigned("player 2"), "Boris");
    EXPECT_EQ(r.assigned("x"), "Fidel");
    EXPECT_EQ(r.assignments.size(), 2U);
    const auto defaults = parse_commander_feedback(classic(""));
    EXPECT_EQ(defaults.trouble_quiet, 180);
    EXPECT_TRUE(defaults.enabled);
}

}  // namespace
}  // namespace zarnik::rules::readers::personality
