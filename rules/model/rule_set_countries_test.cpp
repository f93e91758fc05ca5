#include <gtest/gtest.h>

#include "rules/model/rule_set.h"
#include "testsupport/rule_set_builder.h"
#include "util/fatal.h"

namespace zarnik::rules::model {
namespace {

using C = ObjectCategory;

RuleSet countries(bool ozzar) {
    RuleSet rs = testsupport::RuleSetBuilder()
                     .type(C::Building, "POWR")
                     .type(C::Building, "NAPOWR")
                     .type(C::Building, "TURRET", [](ObjectType& t) { t.build_cat = BuildCategory::Combat; })
                     .type(C::Vehicle, "MCV", [](ObjectType& t) { t.undeploys_into = "YARD"; })
                     .build();
    rs.ozzar_rules = ozzar;
    rs.country_names = {"Americans", "Russians"};
    CountryRules am;
    am.name = "America";
    am.income_mult = 1.5f;
    am.armor_mults = {1, 2, 3, 4, 5};
    am.multiplay_passive = true;
    am.random_selection_weight = 5;
    am.parent_country = "Russians";
    am.veteran_lists[1] = {"mcv"};
    am.power_plants = {"NAPOWR", "GHOST", "POWR"};
    rs.country_rules_by_name["Americans"] = am;
    CountryRules ru;
    ru.ai_random_selection_weight = 0;
    ru.can_be_driven = false;
    ru.multiplay_passive = true;
    ru.file_flag = "russia.pcx";
    rs.country_rules_by_name["Russians"] = ru;
    rs.country_index_map = {{"AMERICANS", 0}, {"RUSSIANS", 1}};
    rs.house_name_index_map = {{"AMERICANS", 0}, {"RUSSIANS", 1}, {"<NONE>", 1}};
    rs.country_sides = {SideIdx{0}, std::nullopt};
    rs.zaz_power_plant = "POWR";
    return rs;
}

TEST(RuleSetCountries, LookupsAndDefaultsOfUnknownCountries) {
    const RuleSet rs = countries(false);
    EXPECT_EQ(rs.country_index("americans"), 0);
    EXPECT_FALSE(rs.country_index_of_name("<RaNdOm>"));
    EXPECT_EQ(rs.ozzar_find_country("RUSSIANS"), 1);
    EXPECT_FALSE(rs.ozzar_find_country("NoNe"));
    EXPECT_EQ(rs.scenario_country_name(std::nullopt), "Americans");
    EXPECT_EQ(rs.scenario_country_name("russians"), "Russians");
    EXPECT_EQ(rs.trigger_house_type_index("<NONE>"), 0);
    EXPECT_EQ(rs.country_side_index("Americans"), 0);
    EXPECT_FALSE(rs.country_side_index("Russians"));
    EXPECT_EQ(rs.country_side_index_raw("Russians"), -1);
    EXPECT_FALSE(rs.country_side_index_raw("Martians"));

    EXPECT_EQ(rs.country_income_mult("Martians"), 1.0f);
    EXPECT_TRUE(rs.country_wall_owner("Martians"));
    EXPECT_EQ(rs.country_degrades("Martians"), 2);
    EXPECT_EQ(rs.country_list_index("Martians"), 100);
    EXPECT_EQ(rs.country_random_weight("Martians"), 1);
    EXPECT_EQ(rs.country_income_mult("americans"), 1.5f);
    EXPECT_TRUE(rs.country_can_be_driven("Americans"));
    EXPECT_FALSE(rs.country_can_be_driven("Russians"));
    EXPECT_EQ(rs.country_armor_mult_for_type("Americans", *rs.object("TURRET")), 5.0f);
    EXPECT_EQ(rs.country_armor_mult_for_type("Americans", *rs.object("POWR")), 4.0f);
    EXPECT_TRUE(rs.country_starts_veteran("Americans", *rs.object("MCV")));
    EXPECT_TRUE(rs.structure_type_selectable("mcv"));
    EXPECT_FALSE(rs.structure_type_selectable("powr"));
}

TEST(RuleSetCountries, OzzarValuesNeedTheOzzarRules) {
    const RuleSet off = countries(false);
    EXPECT_FALSE(off.country_flag_surface("Americans"));
    EXPECT_EQ(off.country_random_weight("Americans"), 1);
    const RuleSet on = countries(true);
    EXPECT_EQ(on.country_flag_surface("Americans"), "rani.pcx");
    EXPECT_EQ(on.country_insignia_pcx(1), "russia.pcx");
    EXPECT_FALSE(on.country_insignia_pcx(2));
    EXPECT_EQ(on.country_ai_random_weight("Americans"), 5);
    EXPECT_EQ(on.country_ai_random_weight("Russians"), 0);
    // Power plants do not depend on the switch: known names in list order.
    EXPECT_EQ(off.ozzar_power_plants("Americans", 0), (std::vector<std::int32_t>{1, 0}));
    EXPECT_EQ(off.ozzar_power_plants("Russians", 0), (std::vector<std::int32_t>{0}));
    EXPECT_TRUE(off.ozzar_power_plants("Russians", 7).empty());
}

TEST(RuleSetCountries, HouseIndexMasksNeverShiftNegatively) {
    const RuleSet rs = countries(false);
    EXPECT_EQ(rs.house_type_index("america"), 0);  // the Name is tested first
    EXPECT_EQ(rs.house_type_index("RUSSIANS"), 1);
    EXPECT_EQ(rs.house_type_index("<random>"), -2);
    EXPECT_EQ(rs.house_type_index("Martians"), -1);
    EXPECT_EQ(rs.country_owner_mask("Americans"), 2u);  // through its parent, the Russians
    EXPECT_EQ(rs.country_owner_mask("<Random>"), 1u << 30);
    EXPECT_EQ(rs.country_owner_mask("Martians"), 1u << 31);
}

TEST(RuleSetSides, AvailabilityRulesAndFallbacks) {
    RuleSet rs = countries(false);
    rs.sides.resize(6);
    rs.side_fallbacks.disguise = {std::string("E1"), std::string("E2"), std::string("INIT")};
    rs.refs.engineer = "ENGINEER";
    rs.refs.technician = "TECH";
    rs.refs.allied_base_defenses = {"GAPILL"};
    rs.refs.third_base_defenses = {"YAGGUN"};
    EXPECT_FALSE(rs.side_disguise(1));
    EXPECT_EQ(rs.side_engineer(0), "ENGINEER");  // rule A answers with the switch off
    EXPECT_FALSE(rs.side_technician(0));
    EXPECT_EQ(rs.side_disguise(4), "E1");
    rs.ozzar_rules = true;
    EXPECT_EQ(rs.side_disguise(1), "E2");
    rs.sides[1].default_disguise = SideName(std::optional<std::string>());
    EXPECT_FALSE(rs.side_disguise(1));  // given as none
    EXPECT_FALSE(rs.side_parachute_override(1));
    rs.sides[1].parachute_anim = SideName(std::optional<std::string>());
    const auto parachute = rs.side_parachute_override(1);
    EXPECT_TRUE(parachute.has_value() && !parachute->has_value());  // given as none
    EXPECT_FALSE(rs.side_engineer(6));

    EXPECT_EQ(rs.base_defense_types(5), std::vector<std::string>{"GAPILL"});  // a side without a list
    EXPECT_EQ(rs.base_defense_types(6), std::vector<std::string>{"YAGGUN"});  // beyond the sides
    EXPECT_EQ(rs.base_defense_types(-1), std::vector<std::string>{"YAGGUN"});
    rs.sides[5].ai_base_defenses = std::vector<std::string>{"OWN"};
    EXPECT_EQ(rs.base_defense_types(5), std::vector<std::string>{"OWN"});
    rs.ozzar_rules = false;
    EXPECT_EQ(rs.base_defense_types(0), std::vector<std::string>{"GAPILL"});

    rs.general.paradrops[2].counts = {3};
    rs.ozzar_rules = true;
    EXPECT_EQ(rs.side_paradrop(1)->second, std::vector<std::int32_t>{3});
}

TEST(RuleSetCountries, TheCountryLimitIsFatal) {
    RuleSet rs;
    rs.country_names.assign(65537, "X");
    rs.country_names.back() = "LAST";
    EXPECT_THROW((void)rs.ozzar_find_country("last"), util::FatalError);
}

}  // namespace
}  // namespace zarnik::rules::model
