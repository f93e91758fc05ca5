#include "rules/model/rule_set.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "testsupport/rule_set_builder.h"
#include "util/fatal.h"

namespace zarnik::rules::model {
namespace {

using testsupport::RuleSetBuilder;
using C = ObjectCategory;

RuleSet sample() {
    return RuleSetBuilder()
        .type(C::Infantry, "E1")
        .type(C::Vehicle, "VIZA")
        .type(C::Aircraft, "ORCA")
        .type(C::Building, "GACNST")
        .type(C::Building, "GAPOWR")
        .listed_only(C::Building, "GHOST")
        .weapon("Vulcan", "SA", "Invisible")
        .weapon("vulcan2", "Gone")
        .warhead("SA", {"Debris1", "Nope"})
        .projectile("Invisible")
        .super_weapon("NukeSpecial", 0)
        .voxel_anim("DEBRIS1")
        .particle_system("SmallGreySSys")
        .particle("Spark")
        .particle("Gas")
        .build();
}

TEST(RuleSetLookup, TypesFoldCaseAndRespectCategories) {
    const RuleSet rs = sample();
    ASSERT_TRUE(rs.object("viza"));
    EXPECT_EQ(rs.object("viza")->id, "VIZA");
    EXPECT_EQ(rs.type_handle("ViZa"), rs.type_handle("VIZA"));
    EXPECT_FALSE(rs.type_handle(""));
    EXPECT_FALSE(rs.type_handle("VIZAX"));
    EXPECT_TRUE(rs.object_in_category(C::Vehicle, "viza"));
    EXPECT_FALSE(rs.object_in_category(C::Building, "viza"));
    EXPECT_EQ(rs.building_type_index("gapowr"), 1);
    EXPECT_FALSE(rs.type_array_index(C::Vehicle, "gapowr"));
    // A long name with lower-case letters takes the allocating path and still finds nothing wrong.
    EXPECT_FALSE(rs.type_handle(std::string(100, 'a')));
}

TEST(RuleSetLookup, PositionsOutOfRangeOrUnknownGiveNone) {
    const RuleSet rs = sample();
    EXPECT_FALSE(rs.building_type_at(-1));
    EXPECT_EQ(rs.building_type_at(0)->id, "GACNST");
    EXPECT_EQ(rs.building_type_at(1)->id, "GAPOWR");
    EXPECT_FALSE(rs.building_type_at(2));  // listed but not defined
    EXPECT_FALSE(rs.building_type_at(3));  // the length of the list
    EXPECT_FALSE(rs.type_array_at(C::Infantry, 5));
}

TEST(RuleSetLookup, FoldedLookupPrefersTheExactSpelling) {
    const RuleSet rs = RuleSetBuilder().weapon("Laser").weapon("LASER").weapon("Other").build();
    EXPECT_EQ(rs.weapon("Laser")->name, "Laser");
    EXPECT_EQ(rs.weapon("LASER")->name, "LASER");
    const WeaponType* folded = rs.weapon("laser");
    ASSERT_TRUE(folded);
    EXPECT_TRUE(folded->name == "Laser" || folded->name == "LASER");
    EXPECT_EQ(rs.weapon("OTHER")->name, "Other");
    EXPECT_FALSE(rs.weapon("Othe"));
    EXPECT_EQ(rs.weapon_index("other"), rs.weapon_handle("Other"));
    EXPECT_FALSE(RuleSet{}.weapon("x"));
}

TEST(RuleSetLookup, WeaponArrayAndScans) {
    RuleSet rs = sample();
    rs.weapon_array.push_back({"Vulcan", false});
    EXPECT_EQ(rs.weapon_by_array_index(0)->name, "Vulcan");
    EXPECT_FALSE(rs.weapon_by_array_index(-1));
    EXPECT_FALSE(rs.weapon_by_array_index(2));  // marked absent
    EXPECT_FALSE(rs.weapon_by_array_index(3));
    EXPECT_EQ(rs.super_weapon_index("nukespecial"), 0u);
    EXPECT_EQ(rs.super_weapon("NUKESPECIAL")->name, "NukeSpecial");
    EXPECT_EQ(rs.p_type_id_by_name("GAS"), ParticleTypeId{1});
    EXPECT_FALSE(rs.p_type_id_by_name("Ga"));
    EXPECT_EQ(rs.ps_type_id_by_name("smallgreyssys"), ParticleSystemTypeId{0});
}

TEST(RuleSetLookup, NativeTechnoLookups) {
    const RuleSet rs = RuleSetBuilder()
                           .type(C::Vehicle, "TANK")
                           .native_without_type("TANK")
                           .type(C::Building, "YARD")
                           .type(C::Vehicle, "Twin")
                           .type(C::Aircraft, "Twin")
                           .build();
    // The later entry decides, even without a type.
    EXPECT_FALSE(rs.native_techno_type_exact("TANK"));
    EXPECT_FALSE(rs.native_techno_type_exact("tank"));
    EXPECT_EQ(rs.native_techno_type_exact("Twin")->category, C::Aircraft);
    EXPECT_FALSE(rs.ozzar_find_techno_type("tank"));
    EXPECT_EQ(rs.ozzar_find_techno_type("yard")->id, "YARD");
    for (const char* none : {"none", "NoNe", "<NONE>", "<none>"}) {
        EXPECT_FALSE(rs.ozzar_find_techno_type(none)) << none;
        EXPECT_FALSE(rs.ozzar_find_building(none)) << none;
    }
    EXPECT_EQ(rs.ozzar_find_building("yard"), 0);
}

TEST(RuleSetLookup, MultiCategoryLookups) {
    const RuleSet rs = sample();
    EXPECT_EQ(rs.ai_trigger_object("gacnst")->id, "GACNST");
    EXPECT_FALSE(rs.task_force_member_object("gacnst"));
    EXPECT_EQ(rs.task_force_member_object("orca")->id, "ORCA");
}

TEST(RuleSetCaches, ResolvedHandlesAreUsedOnlyForTheirOwnRuleSet) {
    RuleSet rs = sample();
    EXPECT_NE(rs.serial, 0u);
    const WeaponType& vulcan = *rs.weapon("Vulcan");
    EXPECT_EQ(rs.weapon_warhead(vulcan)->name, "SA");
    EXPECT_EQ(rs.weapon_projectile(vulcan)->name, "Invisible");
    EXPECT_FALSE(rs.weapon_warhead(*rs.weapon("vulcan2")));  // an unresolved name is a cached none

    // A matching serial trusts the cache and ignores the name.
    WeaponType renamed = vulcan;
    renamed.warhead = "Gone";
    EXPECT_EQ(rs.weapon_warhead(renamed)->name, "SA");
    // Another serial looks the name up.
    WeaponType foreign = vulcan;
    foreign.parts.serial = rs.serial + 1000;
    foreign.warhead = "sa";
    EXPECT_EQ(rs.weapon_warhead(foreign)->name, "SA");
    foreign.parts.warhead.reset();
    foreign.parts.serial = rs.serial;
    EXPECT_FALSE(rs.weapon_warhead(foreign));

    const WarheadType& sa = *rs.warhead("SA");
    DebrisIds cached = rs.warhead_debris_types(sa);
    EXPECT_EQ(cached.index(), 0u);
    EXPECT_EQ(debris_ids(cached), (std::vector<std::optional<VoxelAnimTypeId>>{VoxelAnimTypeId{0}, std::nullopt}));
    WarheadType copy = sa;
    copy.resolved_debris.serial = 0;
    DebrisIds fresh = rs.warhead_debris_types(copy);
    EXPECT_EQ(fresh.index(), 1u);
    EXPECT_EQ(debris_ids(fresh), debris_ids(cached));
}

TEST(RuleSetCaches, TypeWeaponsFollowTheSlotLists) {
    RuleSet rs = RuleSetBuilder()
                     .weapon("Gun")
                     .type(C::Vehicle, "T",
                           [](ObjectType& t) {
                               t.primary = "gun";
                               t.secondary = "Missing";
                               t.weapon_slot_names[2] = "GUN";
                           })
                     .build();
    const TypeWeapons& w = rs.object("T")->weapons;
    EXPECT_EQ(w.primary, WeaponHandle{0});
    EXPECT_FALSE(w.secondary);
    ASSERT_EQ(w.weapon_slots.size(), kWeaponSlots);
    ASSERT_EQ(w.elite_weapon_slots.size(), kWeaponSlots);
    EXPECT_EQ(w.weapon_slots[2], WeaponHandle{0});
    EXPECT_FALSE(w.weapon_slots[0]);
    EXPECT_EQ(w.serial, rs.serial);
}

TEST(RuleSetSerial, SerialsAreUniqueAcrossThreads) {
    std::vector<std::uint64_t> a, b;
    std::thread t1([&] { for (int i = 0; i < 1000; ++i) a.push_back(next_rule_set_serial()); });
    std::thread t2([&] { for (int i = 0; i < 1000; ++i) b.push_back(next_rule_set_serial()); });
    t1.join();
    t2.join();
    std::set<std::uint64_t> all(a.begin(), a.end());
    all.insert(b.begin(), b.end());
    EXPECT_EQ(all.size(), 2000u);
    EXPECT_GE(*all.begin(), 1u);
}

TEST(RuleSetViews, ByUpperIdSortsByFoldedThenSpelledName) {
    const RuleSet rs = RuleSetBuilder().weapon("b").weapon("A").weapon("a").weapon("AB").build();
    std::vector<std::string> order;
    for (auto& [id, name] : by_upper_id(rs.weapon_entries(), [](const WeaponType& w) { return w.name; })) {
        order.push_back(id + "/" + name);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"A/A", "A/a", "AB/AB", "B/b"}));
    std::size_t n = 0;
    for (auto [name, record] : rs.warhead_entries()) {
        EXPECT_EQ(name, record.name);
        ++n;
    }
    EXPECT_EQ(n, rs.warhead_records.size());
}

TEST(RuleSetMapTypes, InstalledTerrainTypeIsFoundInAnyCase) {
    RuleSet rs;
    auto named = [](const char* n) {
        TerrainObjectType t;
        t.name = n;
        return t;
    };
    rs.install_map_terrain_type(named("tree01"));
    EXPECT_EQ(rs.terrain_object_type_case_insensitive("TREE01")->name, "tree01");
    EXPECT_EQ(rs.terrain_object_type_case_insensitive("Tree01")->name, "tree01");
    rs.install_map_terrain_type(named("TREE01"));
    EXPECT_EQ(rs.terrain_object_type_case_insensitive("tree01")->name, "TREE01");
    EXPECT_EQ(rs.terrain_object_types.size(), 1u);
}

TEST(RuleSetInvariants, OutOfRangeHandlesAreFatal) {
    RuleSet rs = sample();
    rs.type_handles.insert_or_assign("BROKEN", TypeHandle{99});
    EXPECT_THROW((void)rs.object("broken"), util::FatalError);
    rs.native_techno_positions.insert_or_assign("BAD", 99u);
    EXPECT_THROW((void)rs.ozzar_find_techno_type("bad"), util::FatalError);
}

}  // namespace
}  // namespace zarnik::rules::model
