#include "rules/model/type_references.h"

#include <gtest/gtest.h>

#include "rules/model/rule_set.h"
#include "testsupport/rule_set_builder.h"
#include "util/save/save_codec.h"
#include "util/save/save_codec_impl.h"

namespace zarnik::rules::model {
namespace {

using C = ObjectCategory;
using Names = std::vector<std::string>;

RuleSet base_rules() {
    return testsupport::RuleSetBuilder()
        .type(C::Vehicle, "HARV")
        .type(C::Vehicle, "AMCV")
        .type(C::Building, "GACNST")
        .type(C::Building, "NACNST")
        .type(C::Building, "GAPOWR")
        .build();
}

TEST(TypeReferences, LaterLayersOverrideAndClearKeyByKey) {
    RulesTypeReferences refs;
    refs.read_pointer("FlameDamage", std::string("FlameWH"), false);
    refs.read_pointer("C4Warhead", std::string("C4WH"), false);
    refs.read_pointer("FlameDamage", PointerAbsent{}, false);  // a later layer that does not mention it
    EXPECT_EQ(refs.pointers.at("FlameDamage"), "FlameWH");
    refs.read_pointer("FlameDamage", PointerCleared{}, false);
    EXPECT_FALSE(refs.pointers.contains("FlameDamage"));
    refs.read_pointer("NotAKey", std::string("X"), false);
    refs.read_pointer("flamedamage", std::string("X"), false);  // keys match with case
    refs.read_list("BuildDefense", Names{"A"});
    EXPECT_EQ(refs.pointers.size(), 1u);
    EXPECT_TRUE(refs.lists.empty());

    RuleSet rs = base_rules();
    refs.apply_to(rs, false);
    EXPECT_FALSE(rs.refs.flame_damage);
    EXPECT_EQ(rs.refs.c4_warhead, "C4WH");
    EXPECT_EQ(rs.refs.crush_warhead, "");  // an unset name reference is empty
}

TEST(TypeReferences, OzzarPointersAreGatedAndMoltarOnesAreNot) {
    RulesTypeReferences refs;
    refs.read_pointer("LargeVisceroid", std::string("VISC_LG"), false);
    EXPECT_FALSE(refs.pointers.contains("LargeVisceroid"));
    refs.read_pointer("VehicleParachute", std::string("vparach"), false);
    refs.read_pointer("Parachute", std::string("parach"), false);

    RuleSet rs = base_rules();
    rs.refs.large_visceroid = "KEPT";
    refs.apply_to(rs, false);
    EXPECT_EQ(rs.refs.large_visceroid, "KEPT");  // not touched with the mode off
    EXPECT_EQ(rs.refs.vehicle_parachute, "VPARACH");
    EXPECT_EQ(rs.refs.parachute, "PARACH");

    refs.apply_to(rs, true);
    EXPECT_FALSE(rs.refs.large_visceroid);  // an absent key sets none with the mode on
    refs.read_pointer("SmallVisceroid", std::string("VISC_SM"), true);
    refs.apply_to(rs, true);
    EXPECT_EQ(rs.refs.small_visceroid, "VISC_SM");
}

TEST(TypeReferences, ListFormsFilterUpperCaseAndMarkConstructionYards) {
    RulesTypeReferences refs;
    refs.read_list("HarvesterUnit", Names{"HARV", "GHOST", "GACNST"});
    refs.read_list("BaseUnit", Names{"amcv", "smcv"});
    refs.read_list("BuildConst", Names{"nacnst", "HARV", "GHOST"});
    refs.read_list("BuildPower", Names{});
    refs.read_list("NeutralTechBuildings", Names{"GAPOWR"});
    refs.read_list("OnFire", Names{"fire1", "Fire2"});
    refs.read_list("Shipyard", std::nullopt);

    RuleSet rs = base_rules();
    rs.refs.shipyard = {"OLD"};
    refs.apply_to(rs, false);
    EXPECT_EQ(rs.refs.harvester_unit, Names{"HARV"});
    EXPECT_EQ(rs.refs.base_unit, (Names{"AMCV", "SMCV"}));
    EXPECT_EQ(rs.refs.build_const, Names{"nacnst"});
    EXPECT_EQ(rs.refs.on_fire, (Names{"fire1", "Fire2"}));
    EXPECT_TRUE(rs.refs.shipyard.empty());  // never given: cleared
    EXPECT_TRUE(rs.object("NACNST")->construction_yard);
    EXPECT_FALSE(rs.object("GACNST")->construction_yard);
    EXPECT_TRUE(refs.lists.contains("NeutralTechBuildings"));

    // An empty record still clears every list and every construction-yard mark.
    RulesTypeReferences().apply_to(rs, false);
    EXPECT_TRUE(rs.refs.build_const.empty());
    EXPECT_TRUE(rs.refs.base_unit.empty());
    EXPECT_FALSE(rs.object("NACNST")->construction_yard);
}

// Expected bytes from Python's struct module: maps as a u64 count, then key
// and value per entry in key order; strings as a u64 length and their bytes.
TEST(TypeReferences, SavedFormOrdersKeysByBytes) {
    RulesTypeReferences refs;
    refs.read_pointer("Wake", std::string("WAKE"), false);
    refs.read_pointer("AlliedCrew", std::string("E5"), false);
    refs.read_list("BaseUnit", Names{"amcv", "smcv"});
    const std::string hex =
        "02000000000000000a00000000000000416c6c6965644372657702000000000000004535040000000000000057616b6504000000"
        "0000000057414b450100000000000000080000000000000042617365556e697402000000000000000400000000000000616d6376"
        "0400000000000000736d6376";
    std::vector<std::uint8_t> expect;
    for (std::size_t i = 0; i < hex.size(); i += 2) expect.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    auto bytes = util::save::save_codec::serialize(refs);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes, expect);
    auto back = util::save::save_codec::deserialize<RulesTypeReferences>(*bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, refs);
}

}  // namespace
}  // namespace zarnik::rules::model
