#include "rules/readers/team_ai_ini.h"

#include <gtest/gtest.h>

#include <string>

#include <fmt/format.h>

namespace zarnik::rules::readers::team_ai_ini {
namespace {

namespace ini = ::zarnik::rules::ini;
using Source = TeamAiDefinitionSource;

ini::IniFile classic(std::string_view text) { return ini::IniFile::from_str(text, ini::IniDialect::Classic); }

const std::string kHex(64, 'a');
std::string trigger(std::string_view weights = "100,0.5,-2") {
    return fmt::format("Name,MyTeam,<all>,1,2,<none>,{},{},1,0,1,0,<none>,1,1,0", kHex, weights);
}

TEST(TeamAiIni, ValueParsers) {
    EXPECT_EQ(parse_script_action("5, -3"), (ScriptActionIni{5, -3}));
    EXPECT_EQ(parse_script_action("+5,-3x"), (ScriptActionIni{5, -3}));
    EXPECT_EQ(parse_script_action(" 4294967301,1"), (ScriptActionIni{5, 1}));  // 32-bit wrap
    for (std::string_view bad : {"5 ,3", "5,", "5", "x,1", "5,x"})
        EXPECT_FALSE(parse_script_action(bad).has_value()) << bad;
    EXPECT_EQ(parse_task_force_entry("3,E1 extra"), (TaskForceEntryIni{"E1", 3}));
    EXPECT_EQ(parse_task_force_entry("2, HTNK,x"), (TaskForceEntryIni{"HTNK,x", 2}));
    for (std::string_view bad : {"3,<none>", "3,", "3", "E1,3"})
        EXPECT_FALSE(parse_task_force_entry(bad).has_value()) << bad;
    EXPECT_EQ(ai_trigger_weight("100"), 100.0);
    EXPECT_EQ(ai_trigger_weight("0.5"), 0.0);
    EXPECT_EQ(ai_trigger_weight("25.9"), 25.0);
    EXPECT_EQ(ai_trigger_weight("-1"), 4294967295.0);  // the classic unsigned reading
    EXPECT_EQ(ai_trigger_weight("-2"), 4294967294.0);
    EXPECT_EQ(ai_trigger_weight("x"), 0.0);
}

TEST(TeamAiIni, ScenarioOverridesKeepPositions) {
    const auto fixed = classic(
        "[TeamTypes]\n0=MyTeam\n1=Gone\n2=ABCDEFGHIJKLMNOPQRSTUVWXYZ01\n"
        "[MyTeam]\nName=Fixed team\nPriority=5\nScript=S1\n"
        "[ABCDEFGHIJKLMNOPQRSTUVWX]\nName=Long\n"
        "[ScriptTypes]\n0=S1\n1=S2\n[S1]\n0=1,2\n1=3,4\n3=5,6\n50=7,8\n[S2]\n0=bad\n1=51,0\n"
        "[TaskForces]\n0=TF\n[TF]\n0=3,E1\nGroup=7\n"
        "[AITriggerTypes]\nT1=" + trigger() + "\n");
    const auto scenario = classic(
        "[TeamTypes]\n0=mYtEaM\n[MyTeam]\nPriority=9\n"
        "[ScriptTypes]\n0=s1\n[s1]\n0=9,9\n"
        "[TaskForces]\n0=tf\n[tf]\n0=1,E2\n"
        "[AITriggerTypes]\nT2=" + trigger() + "\nT3=a,b,c\n"
        "[AITriggerTypesEnable]\nT2=yes\nNope=yes\n");
    const auto r = TeamAiIniRegistry::from_sources(fixed, scenario, 0);

    ASSERT_EQ(r.team_types.size(), 2U);
    EXPECT_EQ(r.team_types[0].name, "MyTeam");
    EXPECT_EQ(r.team_types[0].source, Source::Scenario);
    EXPECT_EQ(ini::read_int(r.team_types[0].section, "Priority", 0), 9);
    EXPECT_EQ(ini::read_string(r.team_types[0].section, "Script", "", 32), "S1");  // kept from the fixed INI
    EXPECT_FALSE(r.team_types[0].last_read_section.get("Script").has_value());
    EXPECT_EQ(r.team_types[1].name, "ABCDEFGHIJKLMNOPQRSTUVWX");
    EXPECT_EQ(r.team_type_name("mYtEaM"), "Fixed team");
    EXPECT_EQ(r.team_type_name("Other"), "Other");
    ASSERT_EQ(r.team_type_reads.size(), 4U);
    EXPECT_EQ(r.team_type_reads[1].id, "Gone");
    EXPECT_FALSE(r.team_type_reads[1].definition.has_value());
    EXPECT_EQ(r.team_type_reads[2].id, "ABCDEFGHIJKLMNOPQRSTUVWXYZ01");
    EXPECT_EQ(r.fixed_team_type_reads, 3U);

    ASSERT_EQ(r.scripts.size(), 2U);
    EXPECT_EQ(r.scripts[0].name, "s1");
    EXPECT_EQ(r.scripts[0].actions, (std::vector<ScriptActionIni>{{9, 9}}));
    EXPECT_EQ(r.fixed.scripts[0].actions, (std::vector<ScriptActionIni>{{1, 2}, {3, 4}, {5, 6}}));
    EXPECT_EQ(r.task_forces[0].group, 7);  // carried over from the fixed definition
    EXPECT_EQ(r.task_forces[0].entries, (std::vector<TaskForceEntryIni>{{"E2", 1}}));

    ASSERT_EQ(r.ai_triggers.size(), 2U);
    const AiTriggerTypeIni& t1 = r.ai_triggers[0];
    EXPECT_TRUE(t1.enabled);
    EXPECT_EQ(t1.primary_team_type, "MyTeam");
    EXPECT_FALSE(t1.owner.has_value());
    EXPECT_FALSE(t1.object_type.has_value());
    EXPECT_FALSE(t1.secondary_team_type.has_value());
    EXPECT_EQ(t1.comparison[0], 0xAA);
    EXPECT_EQ(t1.starting_weight, 100.0);
    EXPECT_EQ(t1.maximum_weight, 4294967294.0);
    EXPECT_EQ(t1.difficulty_enabled, (std::array<bool, 3>{true, true, false}));
    EXPECT_TRUE(r.ai_triggers[1].enabled);  // scenario-only, enabled by the list

    EXPECT_EQ(debug_text(r.diagnostics),
              "[MissingDefinitionSection { registry: \"TeamTypes\", id: \"Gone\", source: FixedAimd }, "
              "MalformedScriptAction { script_id: \"S2\", key: 0, value: \"bad\", source: FixedAimd }, "
              "MalformedAiTrigger { trigger_id: \"T3\", token_count: 3, source: Scenario }, "
              "UnknownAiTriggerEnable { trigger_id: \"Nope\" }]");
    EXPECT_EQ(r.structural_error("aimd.ini"), std::nullopt);

    // S2's action 51 plays animation 0 (scripts S1 and S2 in list order).
    const std::vector<std::string> anims{"TWLT", "ZAP"};
    const auto roots = r.script_anim_class_roots([&](std::int32_t i) -> std::optional<std::string> {
        if (i < 0 || static_cast<std::size_t>(i) >= anims.size()) return std::nullopt;
        return anims[static_cast<std::size_t>(i)];
    });
    EXPECT_EQ(roots, (std::vector<std::string>{"TWLT"}));

    const auto view = r.fixed_resolution_view();
    EXPECT_EQ(view.scripts[0].name, "S1");
    EXPECT_TRUE(view.diagnostics.empty());
    EXPECT_EQ(view.team_type_reads.size(), 3U);
}

TEST(TeamAiIni, TriggerEnablingAndValidation) {
    const auto scenario = classic("[AITriggerTypes]\nT=" + trigger() + "\nU=" + trigger() +
                                  "\nV=Name,a,,b,c,d,e,f,g,h,i,j,k,l,m,n,o,p\nW=" +
                                  trigger().replace(trigger().find(kHex), 64, std::string(63, 'a') + "g") +
                                  "\n[AITriggerTypesEnable]\nT=no\n");
    const auto r = TeamAiIniRegistry::from_sources(ini::IniFile::empty(), scenario, kForceEnableListedFlag);
    ASSERT_EQ(r.ai_triggers.size(), 2U);
    EXPECT_TRUE(r.ai_triggers[0].enabled);   // forced: 'no' still enables
    EXPECT_FALSE(r.ai_triggers[1].enabled);  // scenario-only, not listed
    ASSERT_EQ(r.diagnostics.size(), 2U);
    EXPECT_EQ(std::get<diagnostic::MalformedAiTrigger>(r.diagnostics[0]).token_count, 17U);
    EXPECT_TRUE(std::holds_alternative<diagnostic::MalformedAiTriggerComparison>(r.diagnostics[1]));
    EXPECT_EQ(*r.structural_error("aimd.ini"),
              "selected AI root aimd.ini failed structural validation: fixed_counts=TeamAiRegistryCounts { "
              "team_types: 0, scripts: 0, task_forces: 0, ai_triggers: 0 }, diagnostics=[" +
                  debug_text(r.diagnostics[0]) + ", " + debug_text(r.diagnostics[1]) + "]");
}

}  // namespace
}  // namespace zarnik::rules::readers::team_ai_ini
