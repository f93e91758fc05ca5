#include "rules/model/object_type_binding.h"

#include <gtest/gtest.h>

namespace zarnik::rules::model {
namespace {

TEST(ObjectTypeBinding, BindersReplaceWholesale) {
    ObjectType t;
    WeaponOffsets filled;
    filled.extra_base.resize(2);
    bind_weapon_offsets(t, filled);
    bind_weapon_offsets(t, WeaponOffsets{});
    EXPECT_TRUE(t.weapon_offsets.extra_base.empty());

    bind_selection_group(t, "ALPHA");
    EXPECT_EQ(t.selection_group, "ALPHA");
    bind_selection_group(t, "");
    EXPECT_TRUE(t.selection_group.empty());

    OzzarTechnoBinding processed;
    processed.emp_type = EmpTypeRules{};
    processed.cloak_allowed = true;
    t.cloak_allowed = false;
    t.turret_rot_override = 7;
    bind_ozzar_techno_rules(t, processed, false);
    EXPECT_TRUE(t.emp_type.has_value());
    EXPECT_FALSE(t.cloak_allowed);
    EXPECT_EQ(t.turret_rot_override, 7);  // kept with the Ozzar rules off
    bind_ozzar_techno_rules(t, processed, true);
    EXPECT_TRUE(t.cloak_allowed);
    EXPECT_FALSE(t.turret_rot_override);
}

TEST(ObjectTypeBinding, PrerequisiteListsAndRadialRadius) {
    ObjectType t;
    EXPECT_EQ(ozzar_prerequisite_lists(t).size(), 1u);
    t.extra_prerequisites = {{prerequisite_variant::Building{2}}, {}};
    const auto lists = ozzar_prerequisite_lists(t);
    ASSERT_EQ(lists.size(), 3u);
    EXPECT_EQ(lists[1].size(), 1u);

    EXPECT_EQ(ozzar_techno_radial_radius(t, true, 300), 1);
    EXPECT_EQ(ozzar_techno_radial_radius(t, false, 300), 0);
    EXPECT_EQ(ozzar_techno_radial_radius(t, true, 0), 0);
    t.radial_indicator_radius = 0;
    EXPECT_EQ(ozzar_techno_radial_radius(t, true, 3000), 0);
    t.radial_indicator_radius.reset();
    t.gap_generator = true;
    t.gap_radius_in_cells = 6;
    EXPECT_EQ(ozzar_techno_radial_radius(t, true, 3000), 6);
}

}  // namespace
}  // namespace zarnik::rules::model
