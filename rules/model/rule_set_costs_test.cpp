#include <gtest/gtest.h>

#include <tuple>

#include "rules/model/rule_set.h"
#include "testsupport/rule_set_builder.h"

namespace zarnik::rules::model {
namespace {

using testsupport::RuleSetBuilder;
using C = ObjectCategory;

auto cost(std::int32_t c) {
    return [c](ObjectType& t) { t.cost = c; };
}

RuleSet airfield_rules(bool separate, std::int32_t a, std::int32_t b) {
    return RuleSetBuilder()
        .type(C::Building, "AIRFIELD", cost(1000))
        .type(C::Aircraft, "PLANE1",
              [a](ObjectType& t) {
                  t.cost = a;
                  t.dock = {"airfield", "OTHER"};
              })
        .type(C::Aircraft, "PLANE2", cost(b))
        .edit([separate](RuleSet& rs) {
            rs.refs.pad_aircraft = {"PLANE1", "PLANE2"};
            rs.general.separate_aircraft = separate;
        })
        .build();
}

TEST(RuleSetCosts, AirfieldsShareThePriceOfTheirPadAircraft) {
    const RuleSet rs = airfield_rules(false, 1000, 1500);
    const ObjectType& field = *rs.object("AIRFIELD");
    EXPECT_EQ(rs.type_cost(field), -250);
    EXPECT_EQ(rs.cost_of(field, nullptr), 1000);
    EXPECT_EQ(rs.bundled_pad_aircraft("Airfield")->first->id, "PLANE1");
    EXPECT_FALSE(rs.bundled_pad_aircraft("OTHER"));  // only the first Dock entry counts

    const RuleSet separate = airfield_rules(true, 1000, 1500);
    EXPECT_EQ(separate.type_cost(*separate.object("AIRFIELD")), 1000);
    RuleSet single = airfield_rules(false, 1000, 1500);
    single.refs.pad_aircraft.pop_back();
    EXPECT_EQ(single.type_cost(*single.object("AIRFIELD")), 1000);

    const RuleSet odd = airfield_rules(false, -1, -2);  // a pad sum of -3 halves to -1
    EXPECT_EQ(odd.type_cost(*odd.object("AIRFIELD")), 1001);
}

TEST(RuleSetCosts, FreeUnitsAreBundledWithTheirOwnFactors) {
    const RuleSet rs = RuleSetBuilder()
                           .type(C::Building, "REFINERY",
                                 [](ObjectType& t) {
                                     t.cost = 2000;
                                     t.free_unit = "harv";
                                 })
                           .type(C::Vehicle, "HARV", cost(1400))
                           .type(C::Building, "CHEAP",
                                 [](ObjectType& t) {
                                     t.cost = 100;
                                     t.free_unit = "HARV";
                                 })
                           .type(C::Building, "LOST",
                                 [](ObjectType& t) {
                                     t.cost = -50;
                                     t.free_unit = "NOWHERE";
                                 })
                           .type(C::Building, "NEG", cost(-50))
                           .build();
    const ObjectType& refinery = *rs.object("REFINERY");
    EXPECT_EQ(rs.type_cost(refinery), 600);
    EXPECT_EQ(rs.cost_of(refinery, nullptr), 2000);
    HouseCostFactors f;
    f.cost[3] = 0.5f;
    EXPECT_EQ(rs.cost_of(refinery, &f), 1700);
    EXPECT_EQ(rs.type_cost(*rs.object("CHEAP")), 0);
    EXPECT_EQ(rs.cost_of(*rs.object("CHEAP"), nullptr), 1400);
    EXPECT_EQ(rs.type_cost(*rs.object("LOST")), 0);           // clamps, subtracts nothing
    EXPECT_EQ(rs.cost_of(*rs.object("LOST"), nullptr), 0);    // adds nothing to the clamped building part
    EXPECT_EQ(rs.cost_of(*rs.object("NEG"), nullptr), -50);   // no free unit: no clamp
    EXPECT_EQ(rs.building_free_unit("refinery"), "HARV");
    EXPECT_FALSE(rs.building_free_unit("LOST"));
}

TEST(RuleSetCosts, FactorsByKindAndTheMoltarOrganicRule) {
    RuleSet rs = RuleSetBuilder()
                     .type(C::Vehicle, "BEAST",
                           [](ObjectType& t) {
                               t.cost = 1000;
                               t.organic = true;
                           })
                     .type(C::Building, "TURRET",
                           [](ObjectType& t) {
                               t.cost = 1000;
                               t.build_cat = BuildCategory::Combat;
                           })
                     .build();
    HouseCostFactors f;
    f.cost = {1.0f, 0.5f, 1.0f, 0.25f, 0.75f};
    f.plant[1] = 0.75f;
    EXPECT_EQ(rs.adjusted_cost(*rs.object("BEAST"), &f), 375);
    rs.moltar_costs = true;
    EXPECT_EQ(rs.adjusted_cost(*rs.object("BEAST"), &f), 500);
    EXPECT_EQ(rs.adjusted_cost(*rs.object("BEAST"), nullptr), 1000);
    EXPECT_EQ(cost_kind(*rs.object("TURRET")), 4u);
    EXPECT_EQ(rs.adjusted_cost(*rs.object("TURRET"), &f), 750);
}

TEST(RuleSetCosts, ChopArithmeticOfTheFactors) {
    HouseCostFactors f;
    f.cost[0] = 0.9f;   // 0.89999997615814208984375
    f.plant[0] = 1.1f;  // 1.10000002384185791015625
    // 1000 × 1.1f = 1100.0000238418579 (exact in 53 bits), × 0.9f = 989.99999... truncated.
    EXPECT_EQ(f.adjust(1000, 0), 989);
    // An out-of-range product converts to 0.
    f.cost[0] = 3.0e38f;
    EXPECT_EQ(f.adjust(1000, 0), 0);
    HouseCostFactors o;
    o.plant[3] = 0.5f;
    EXPECT_EQ(o.ozzar_adjust(1000, 3, 1.0), 500);
    EXPECT_EQ(o.ozzar_adjust(1000, 3, 0.5), 750);  // p = 1 − 0.5 × 0.5
    EXPECT_EQ(o.ozzar_adjust(1000, 3, 0.0), 1000);
}

TEST(RuleSetBuildings, DockTechPrismDimensionsAndOverlays) {
    RuleSet rs = RuleSetBuilder()
                     .type(C::Vehicle, "HARV", [](ObjectType& t) { t.dock = {"proc", "GHOST"}; })
                     .type(C::Building, "PROC", [](ObjectType& t) { t.foundation = Foundation::stock(5); })
                     .type(C::Building, "PRISM", [](ObjectType& t) { t.image = "prismimg"; })
                     .type(C::Building, "WALL1", [](ObjectType& t) { t.to_overlay = "gawall"; })
                     .type(C::Building, "WALL2", [](ObjectType& t) { t.to_overlay = "NAWALL"; })
                     .edit([](RuleSet& r) {
                         r.refs.build_tech = {"Prism"};
                         r.prism_type = "prism";
                         r.art_heights.insert_or_assign("PRISMIMG", 5);
                     })
                     .build();
    EXPECT_TRUE(rs.harvester_can_dock_at("harv", "PROC"));
    EXPECT_FALSE(rs.harvester_can_dock_at("harv", "GHOST"));  // listed but defined nowhere
    EXPECT_TRUE(rs.is_build_tech("PRISM"));
    EXPECT_FALSE(rs.is_build_tech("PRIS"));
    EXPECT_TRUE(rs.is_prism_type(*rs.object("PRISM")));
    EXPECT_FALSE(rs.is_prism_type(*rs.object("PROC")));
    EXPECT_EQ(rs.building_dimensions(*rs.object("PROC")), (BuildingDimensions{768, 512, 208}));
    EXPECT_EQ(rs.building_launch_height(*rs.object("PROC")), 2);
    EXPECT_EQ(rs.building_dimensions(*rs.object("PRISM")), (BuildingDimensions{256, 256, 520}));
    EXPECT_EQ(rs.building_launch_height(*rs.object("PRISM")), 5);

    const std::vector<std::string> overlays{"GASAND", "NAWALL", "GAWALL"};
    EXPECT_EQ(rs.first_building_type_for_overlay(2, overlays)->id, "WALL1");
    EXPECT_EQ(rs.first_building_type_for_overlay(1, overlays)->id, "WALL2");
    EXPECT_FALSE(rs.first_building_type_for_overlay(0, overlays));
    std::vector<std::string> long_list(300, "X");
    long_list[260] = "GAWALL";
    EXPECT_FALSE(rs.first_building_type_for_overlay(4, long_list));  // 260 mod 256: never matches
}

TEST(RuleSetQueries, C4FramesAndSuperWeaponPolicies) {
    RuleSet rs;
    for (auto [delay, frames, flash] : {std::tuple{0.03, 26, 13}, {0.05, 45, 22}, {1.0, 900, 450}}) {
        rs.c4_delay = delay;
        EXPECT_EQ(rs.c4_delay_frames(), frames) << delay;
        EXPECT_EQ(rs.c4_flash_frames(), flash) << delay;
    }
    rs = RuleSetBuilder()
             .super_weapon("Shield", 10)
             .super_weapon("Nuke", 0)
             .super_weapon("Odd", 21)
             .edit([](RuleSet& r) {
                 for (const char* n : {"SHIELD", "NUKE", "ODD"})
                     r.ozzar_super_weapon_metadata[n].target_policy = SuperWeaponTargetPolicy{true};
             })
             .build();
    EXPECT_FALSE(rs.super_weapon_target_policy("Shield"));
    EXPECT_FALSE(rs.super_weapon_target_policy("odd"));
    EXPECT_TRUE(rs.super_weapon_target_policy("nuke"));
    EXPECT_FALSE(rs.super_weapon_uses_ai_targeting("nuke"));
    rs.ozzar_rules = true;
    EXPECT_TRUE(rs.super_weapon_uses_ai_targeting("nuke"));
}

TEST(RuleSetQueries, PrerequisiteAlternates) {
    RuleSet rs = RuleSetBuilder().type(C::Building, "POW").type(C::Building, "APOW").build();
    EXPECT_FALSE(rs.is_ozzar_prerequisite_alternate(C::Building, "apow"));
    rs.ozzar_prerequisite_alternates.insert(*rs.type_handle("APOW"));
    EXPECT_TRUE(rs.is_ozzar_prerequisite_alternate(C::Building, "apow"));
    EXPECT_FALSE(rs.is_ozzar_prerequisite_alternate(C::Vehicle, "apow"));
    EXPECT_FALSE(rs.is_ozzar_prerequisite_alternate(C::Building, "pow"));
}

}  // namespace
}  // namespace zarnik::rules::model
