#include "map/files/houses.h"

#include <gtest/gtest.h>

#include "map/files/test_log.h"

namespace zarnik::map::files {
namespace {

constexpr auto kClassic = rules::ini::IniDialect::Classic;

rules::ini::IniFile ini(std::string_view text) { return rules::ini::IniFile::from_str(text, kClassic); }

TEST(HouseRosterTest, ReadsHousesAndSkipsRepeats) {
    MapLogCapture log;
    const std::vector<std::string_view> colors = {"Gold", "Red", "Blue"};
    auto roster = parse_house_roster(
        ini("[Houses]\n0=Allies\n1=allies\n2=AVeryLongHouseNameIsCut\n3=Soviet\n"
            "[Allies]\nCountry=Americans\nColor=blue\nSide=GDI\nPlayerControl=yes\nIQ=3\nUIName=Name:Allies\n"
            "Allies=Soviet,Nobody\nNodeCount=2\nPercentBuilt=50\n000=-3,10,20\n001=GAPOWR,52,66\n"
            "[Soviet]\nColor=Purple\nPlayerControl=maybe\nNodeCount=1500\n"),
        colors, nullptr, kClassic);
    ASSERT_EQ(roster.houses.size(), 3u);
    const HouseDefinition& a = roster.houses[0];
    EXPECT_EQ(a.name, "Allies");
    EXPECT_EQ(a.color, 2);
    EXPECT_EQ(a.country, "Americans");
    EXPECT_EQ(a.side, "GDI");
    EXPECT_EQ(a.player_control, true);
    EXPECT_EQ(a.iq, 3);
    EXPECT_EQ(a.ui_name, "Name:Allies");
    EXPECT_EQ(a.allies, (1u << 2) | (1u << 31));
    EXPECT_EQ(a.base_plan.percent_built, 50);
    ASSERT_EQ(a.base_plan.nodes.size(), 2u);
    EXPECT_EQ(a.base_plan.nodes[0].type_or_control, -3);
    EXPECT_EQ(a.base_plan.nodes[0].packed_cell, 20u * 65536 + 10);
    EXPECT_EQ(a.base_plan.nodes[1].type_or_control, -1);  // no rule set
    EXPECT_EQ(a.base_plan.nodes[1].packed_cell, 66u * 65536 + 52);
    EXPECT_EQ(roster.houses[1].name, "AVeryLongHouseNameI");
    const HouseDefinition& s = roster.houses[2];
    EXPECT_EQ(s.color, 2);  // no such colour: the default reference 5 is beyond the list
    EXPECT_EQ(s.player_control, std::nullopt);
    EXPECT_EQ(s.base_plan.nodes.size(), 1024u);
    EXPECT_TRUE(log.has(map_log::Level::Warn, "[Houses] 1=allies repeats an earlier House; skipped"));
    EXPECT_TRUE(log.has(map_log::Level::Warn, "[Soviet] NodeCount=1500 asks for more base nodes than the 1024 read"));
    EXPECT_TRUE(log.has(map_log::Level::Info, "HouseRoster: 3 entries parsed from map"));

    MapLogCapture none;
    EXPECT_TRUE(parse_house_roster(ini("[Map]\nA=1\n"), colors, nullptr, kClassic).houses.empty());
    EXPECT_TRUE(none.has(map_log::Level::Info, "No [Houses] section in map - all entities use default Gold color"));
}

TEST(HouseRosterTest, RuleSetColoursAndBuildings) {
    HouseRuleQueries rules;
    rules.scenario_country_name = [](std::optional<std::string_view> c) -> std::optional<std::string> {
        if (!c) return "First";
        if (*c == "Russians") return "Russians";
        return std::nullopt;
    };
    rules.country_color_scheme = [](std::string_view c) { return c == "Russians" ? 3 : 1; };
    rules.building_type_index = [](std::string_view n) -> std::optional<std::int32_t> {
        if (n == "NAPOWR") return 7;
        return std::nullopt;
    };
    const std::vector<std::string_view> colors = {"Gold", "Red", "Blue"};
    auto roster = parse_house_roster(ini("[Houses]\n0=A\n1=B\n2=C\n[A]\nCountry=Russians\nNodeCount=1\n000=NAPOWR,1,2\n"
                                         "[C]\nCountry=Nowhere\n"),
                                     colors, &rules, kClassic);
    EXPECT_EQ(roster.houses[0].color, 1);  // reference 3: entry 1
    EXPECT_EQ(roster.houses[0].base_plan.nodes[0].type_or_control, 7);
    EXPECT_EQ(roster.houses[1].color, 0);  // first country, reference 1
    EXPECT_EQ(roster.houses[2].color, 0);  // unknown country: reference 0 names entry 0, which matches
    EXPECT_EQ(roster.color_map().at("B"), 0);
}

TEST(HouseRosterTest, AlliancesAreOneWay) {
    auto roster = parse_house_roster(ini("[Houses]\n0=A\n1=B\n[A]\nAllies=B,A\n"), {}, nullptr, kClassic);
    auto map = roster.alliance_map();
    EXPECT_TRUE(is_allied_with(map, "A", "b "));
    EXPECT_FALSE(is_allied_with(map, "B", "A"));
    EXPECT_TRUE(is_allied_with(map, "Ghost", "ghost"));
    EXPECT_TRUE(map.at("A").contains("B"));
    EXPECT_FALSE(map.at("A").contains("A"));
    auto test = ally_test(map, " a");
    EXPECT_TRUE(test.allied_with("B"));
    EXPECT_FALSE(ally_test(map, "B").allied_with("A"));
    EXPECT_EQ(normalize_house_name("  ab\xC3\xA9  "), "AB\xC3\xA9");
    const std::vector<std::string> names = {"A", "B"};
    EXPECT_EQ(find_house_index(names, "B"), 1u);
    EXPECT_EQ(find_house_index(names, "b"), std::nullopt);
}

// An Allies list is read into 128 bytes by the classic loader and 2048 by the
// Ozzar one: a house named past the 127th character counts only in Ozzar.
TEST(HouseRosterTest, AlliesListLengthFollowsTheDialect) {
    std::string list;
    for (int i = 0; i < 100; ++i) list += "Q,";  // 200 characters of unknown houses
    list += "B";
    const std::string text = "[Houses]\n0=A\n1=B\n[A]\nAllies=" + list + "\n";
    struct Case {
        rules::ini::IniDialect dialect;
        bool allied;
    };
    for (const Case c : {Case{kClassic, false}, Case{rules::ini::IniDialect::Ozzar, true}}) {
        SCOPED_TRACE(c.dialect == rules::ini::IniDialect::Ozzar ? "Ozzar" : "Classic");
        const auto roster = parse_house_roster(rules::ini::IniFile::from_str(text, c.dialect), {}, nullptr, c.dialect);
        ASSERT_EQ(roster.houses.size(), 2u);
        EXPECT_EQ((roster.houses[0].allies & 0b10u) != 0, c.allied);
        EXPECT_NE(roster.houses[0].allies & (1u << 31), 0u);  // the unknown names
        EXPECT_EQ(is_allied_with(roster.alliance_map(), "A", "B"), c.allied);
    }
}

TEST(HouseRosterTest, ScenarioParameters) {
    const auto map = ini("[Houses]\n0=A\n[A]\nTechLevel=7\nCredits=5000\nEdge=west\nRatioTeamUnits=10\n");
    auto roster = parse_house_roster(map, {}, nullptr, kClassic);
    auto p = roster.houses[0].read_scenario_parameters(map, 3);
    EXPECT_EQ(p, (ScenarioHouseSettings{7, 5000, 3, 75, 75, 10}));
    HouseDefinition other;
    other.name = "Z";
    EXPECT_EQ(other.read_scenario_parameters(map, 3), (ScenarioHouseSettings{3, 0, -1, 75, 75, 75}));
}

}  // namespace
}  // namespace zarnik::map::files
