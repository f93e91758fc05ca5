#include "map/files/triggers.h"

#include <gtest/gtest.h>

namespace zarnik::map::files {
namespace {

constexpr auto kClassic = rules::ini::IniDialect::Classic;

rules::ini::IniFile ini(std::string_view text) { return rules::ini::IniFile::from_str(text, kClassic); }

TEST(TriggersTest, TriggerFieldsAndLinks) {
    const std::string long_name(60, 'n');
    auto t = parse_triggers(ini("[Triggers]\nT1=Americans,<none>,Intro,0,1,1,1,0\nT2=Americans,T1,Name,1,1,1,1\n"
                                "T3=Americans,T1,Name\nT4=Americans,,Name,0,1,1,1,1\nT6=A,NONE,x\nT7=A,<None>,x\n"
                                "T8=A,"+ long_name + ",x\n"));
    EXPECT_EQ(t.at("T1").house, "Americans");
    EXPECT_EQ(t.at("T1").linked_trigger, std::nullopt);
    EXPECT_TRUE(t.at("T1").enabled);
    EXPECT_TRUE(t.at("T1").hard);
    EXPECT_FALSE(t.at("T1").transfer_on_capture());
    EXPECT_EQ(t.at("T2").linked_trigger, "T1");
    EXPECT_FALSE(t.at("T2").enabled);
    EXPECT_FALSE(t.at("T3").enabled);
    EXPECT_FALSE(t.at("T3").easy);
    EXPECT_EQ(t.at("T4").linked_trigger, "Name");
    EXPECT_EQ(t.at("T4").name, "0");
    EXPECT_FALSE(t.at("T4").enabled);
    EXPECT_EQ(t.at("T4").fields.size(), 7u);
    EXPECT_EQ(t.at("T6").linked_trigger, std::nullopt);
    EXPECT_EQ(t.at("T7").linked_trigger, std::nullopt);
    EXPECT_EQ(t.at("T8").linked_trigger, long_name);
    auto named = parse_triggers(ini("[Triggers]\nT9=A,B," + long_name + ",0,0,0,0,1\n"));
    EXPECT_EQ(named.at("T9").name, std::string(48, 'n'));
    EXPECT_TRUE(named.at("T9").transfer_on_capture());
}

TEST(TriggersTest, Tags) {
    auto tags = parse_tags(ini("[Tags]\nG1=2,Intro tag,T1\nG2=1\nG3=,Name,T1\n"));
    EXPECT_EQ(tags.at("G1"), (MapTag{"Intro tag", "T1", 2}));
    EXPECT_EQ(tags.at("G2"), (MapTag{"", std::nullopt, 1}));
    EXPECT_EQ(tags.at("G3"), (MapTag{"T1", std::nullopt, 0}));
    EXPECT_TRUE(parse_tags(ini("[Map]\nA=1\n")).empty());
}

TEST(TriggersTest, EventsInReverse) {
    auto e = parse_events(ini("[Events]\nE1=2,13,0,5,27,2,0,TANK1\nE2=1,4,1,01000012\nE3=3,13,0,5\n"
                              "E4=1,27,2,0,ABCDEFGHIJKLMNOPQRSTUVWXYZ\nE6=0\nE7=-1,13,0,5\n"));
    const auto& c1 = e.at("E1").conditions;
    ASSERT_EQ(c1.size(), 2u);
    EXPECT_EQ(c1[0], (EventCondition{27, 0, "TANK1", std::nullopt}));
    EXPECT_EQ(c1[1], (EventCondition{13, 5, std::nullopt, std::nullopt}));
    EXPECT_EQ(e.at("E2").conditions.at(0), (EventCondition{4, 0, std::nullopt, "01000012"}));
    EXPECT_EQ(e.at("E3").conditions.size(), 1u);
    EXPECT_EQ(e.at("E4").conditions.at(0).type_name, "ABCDEFGHIJKLMNOPQRSTUVWX");
    EXPECT_TRUE(e.at("E6").conditions.empty());
    EXPECT_TRUE(e.at("E7").conditions.empty());
}

TEST(TriggersTest, ActionsAndAccessors) {
    auto a = parse_actions(ini("[Actions]\nA1=1,11,0,0,0,0,0,0,B\nA2=1,11,5,0,0,0,0,7,B\nA3=1,21,0,0,0,0,0,0,0\n"
                               "A4=2,12,0,3\nA5=-3,12,0,3\nA6=0\n"));
    const auto& e1 = a.at("A1").entries.at(0);
    EXPECT_EQ(e1.kind, 11);
    EXPECT_EQ(e1.params.size(), 7u);
    EXPECT_EQ(e1.waypoint_index, 1);
    const auto& e2 = a.at("A2").entries.at(0);
    EXPECT_EQ(e2.waypoint_index, 0);
    EXPECT_EQ(e2.literal_value(), 0);
    EXPECT_EQ(a.at("A3").entries.at(0).waypoint_index, std::nullopt);
    EXPECT_EQ(a.at("A4").entries.size(), 1u);
    EXPECT_EQ(a.at("A4").entries[0].waypoint_index, 0);
    EXPECT_TRUE(a.at("A5").entries.empty());
    EXPECT_TRUE(a.at("A6").entries.empty());
    EXPECT_EQ(a.at("A6").fields, std::vector<std::string>{"0"});

    auto entry = [](std::vector<std::string> params) { return ActionEntry{1, std::move(params), 0}; };
    EXPECT_EQ(entry({"1", "01000023"}).definition_reference(),
              (DefinitionReference{DefinitionKind::TeamType, std::string("01000023")}));
    EXPECT_EQ(entry({"1", "12"}).definition_reference(), (DefinitionReference{DefinitionKind::TeamType, 12}));
    EXPECT_EQ(entry({"3", "123"}).definition_reference(), (DefinitionReference{DefinitionKind::Tag, std::string("123")}));
    EXPECT_EQ(entry({"1", "-1"}).definition_reference(), std::nullopt);
    EXPECT_EQ(entry({"4", "  Name:Intro  "}).csf_label(), "Name:Intro");
    EXPECT_EQ(entry({"4", "-1"}).csf_label(), "");
    EXPECT_EQ(entry({"10", std::string("ABCDE\0FG", 8)}).inline_type_name(), "ABCDE");
    EXPECT_EQ(entry({"11", "4", "0", "0", "0", "0", "9"}).auxiliary_value(), 9);
    EXPECT_EQ(entry({"11", "4"}).literal_value(), 4);
    EXPECT_EQ(entry({"7", "4"}).literal_value(), std::nullopt);
    EXPECT_EQ(entry({}).literal_value(), 0);
}

TEST(TriggersTest, AnimRootsAndLocalVariables) {
    auto actions = parse_actions(ini("[Actions]\nA=2,58,0,0,0,0,0,0,A,8,0\nB=1,58,0,0,0,0,0,0,A\nC=1,41,0,3\n"));
    TriggerAnimRules rules;
    rules.drop_zone_flare = "FLARE";
    rules.has_anim_type = [](std::string_view n) { return n == "METLARGE"; };
    rules.anim_key_by_index = [](std::int32_t i) -> std::optional<std::string> {
        if (i == 3) return "ANIM3";
        return std::nullopt;
    };
    EXPECT_EQ(trigger_anim_class_roots(actions, rules), (std::vector<std::string>{"ANIM3", "FLARE", "METLARGE"}));

    std::string many = "[VariableNames]\n0=Alarm,1\n1=Door\n-2=X\n";
    for (int i = 2; i < 102; ++i) many += std::to_string(i) + "=V" + std::to_string(i) + "\n";
    auto vars = parse_local_variables(ini(many));
    EXPECT_EQ(vars.at(0), (LocalVariable{"Alarm", 0, true}));
    EXPECT_EQ(vars.at(1), (LocalVariable{"Door", 1, std::nullopt}));
    EXPECT_TRUE(vars.contains(98));
    EXPECT_FALSE(vars.contains(99));  // the 101st key and on are not read
}

}  // namespace
}  // namespace zarnik::map::files
