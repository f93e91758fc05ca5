#include "rules/model/object_type_queries.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>

#include "rules/model/rule_set.h"
#include "testsupport/rule_set_builder.h"

namespace zarnik::rules::model {
namespace {

using C = ObjectCategory;

ObjectType of(C c) {
    ObjectType t;
    t.category = c;
    return t;
}

TEST(ObjectTypeQueries, AttackMoveSelectionAndReservations) {
    ObjectType v = of(C::Vehicle);
    EXPECT_FALSE(can_attack_move(v));
    v.primary = "<NONE>";
    EXPECT_FALSE(can_attack_move(v));
    v.primary = "Cannon";
    EXPECT_TRUE(can_attack_move(v));
    v.prevent_attack_move = true;
    EXPECT_FALSE(can_attack_move(v));
    ObjectType plane = of(C::Aircraft);
    plane.primary = "Cannon";
    EXPECT_FALSE(can_attack_move(plane));

    ObjectType mcv = of(C::Vehicle);
    mcv.undeploys_into = "YARD";
    EXPECT_TRUE(is_1x1_with_undeploy(mcv));
    EXPECT_TRUE(band_selectable(mcv));
    mcv.mass_selectable = false;
    EXPECT_FALSE(band_selectable(mcv));

    ObjectType yard = of(C::Building);
    yard.foundation = Foundation::stock(6);
    EXPECT_TRUE(base_reservation_writer_eligible(yard));
    yard.undeploys_into = "MCV";
    EXPECT_TRUE(base_reservation_writer_eligible(yard));
    yard.resource_gatherer = true;
    EXPECT_FALSE(base_reservation_writer_eligible(yard));
    yard.ai_base_normal = true;
    EXPECT_TRUE(base_reservation_writer_eligible(yard));
    v.ai_base_normal = true;
    EXPECT_FALSE(base_reservation_writer_eligible(v));
}

TEST(ObjectTypeQueries, SensorRangeAndDocks) {
    ObjectType t = of(C::Building);
    t.sensor_array = true;
    t.cloak_radius_in_cells = 7;
    t.sensors_sight = 9;
    EXPECT_EQ(building_sensor_range(t, false, false, 0, false, false), 7);
    EXPECT_EQ(building_sensor_range(t, false, false, 0, true, false), 9);
    EXPECT_EQ(building_sensor_range(t, false, true, 511, false, true), 1);  // vetoed: falls to the range
    t.sensor_array = false;
    EXPECT_EQ(building_sensor_range(t, false, true, -300, false, false), 0);
    t.radial_indicator_radius = 12;
    EXPECT_EQ(building_sensor_range(t, false, false, 0, true, false), 12);
    t.gap_generator = true;
    t.gap_radius_in_cells = 3;
    t.super_gap_radius_in_cells = 5;
    EXPECT_EQ(building_sensor_range(t, true, false, 0, false, false), 5);

    for (auto [docks, expect] : {std::pair{0, 1}, {-4, 1}, {1000, 256}, {3, 3}}) {
        t.number_of_docks = docks;
        EXPECT_EQ(dock_contact_capacity(t), expect);
    }
}

TEST(ObjectTypeQueries, PipCounts) {
    RuleSet rs = testsupport::RuleSetBuilder()
                     .weapon("MindBlast", "MindWH")
                     .weapon("Plain", "PlainWH")
                     .warhead("MindWH")
                     .warhead("PlainWH")
                     .edit([](RuleSet& r) {
                         r.general.weed_capacity = 7;
                         r.weapon_records[0].damage = 3;
                         r.weapon_records[1].damage = -2;
                         r.warhead_records[0].mind_control = true;
                     })
                     .build();
    ObjectType b = of(C::Building);
    b.pip_scale = PipScale::Power;
    b.foundation = Foundation::stock(6);
    EXPECT_EQ(pip_max(b, rs), 22);
    b.foundation = Foundation::stock(18);
    EXPECT_EQ(pip_max(b, rs), 30);
    b.pip_scale = PipScale::Amberite;
    b.weeder = true;
    EXPECT_EQ(pip_max(b, rs), 7);
    rs.general.weed_capacity = -1;
    EXPECT_EQ(pip_max(b, rs), 0);
    ObjectType inf = of(C::Infantry);
    inf.pip_scale = PipScale::Amberite;
    EXPECT_EQ(pip_max(inf, rs), 3);
    ObjectType veh = of(C::Vehicle);
    veh.pip_scale = PipScale::Amberite;
    EXPECT_EQ(pip_max(veh, rs), 5);

    ObjectType psi = of(C::Infantry);
    psi.pip_scale = PipScale::MindControl;
    psi.primary = "Plain";
    psi.secondary = "MindBlast";
    EXPECT_EQ(pip_max(psi, rs), -2);  // without the Ozzar rules: the primary's damage
    rs.ozzar_rules = true;
    EXPECT_EQ(pip_max(psi, rs), 3);  // the secondary controls minds
    psi.primary = "MindBlast";
    psi.secondary.reset();
    EXPECT_EQ(pip_max(psi, rs), 3);
}

TEST(ObjectTypeQueries, FlightAngles) {
    ObjectType t;
    t.pitch_angle = 98304;
    EXPECT_EQ(fly_pitch_angle_radians(t), 1.5f);
    t.roll_angle = 1e39;
    EXPECT_EQ(std::bit_cast<std::uint32_t>(fly_roll_angle_f32(t)), 0u);
    t.roll_angle = -0.1;  // truncation keeps the magnitude at or below the double's
    const float r = fly_roll_angle_f32(t);
    EXPECT_LE(std::fabs(static_cast<double>(r)), 0.1);
    EXPECT_EQ(r, std::nextafter(static_cast<float>(-0.1), 0.0f));
    EXPECT_EQ(std::bit_cast<std::uint32_t>(narrow_toward_zero(-0.0)), 0x80000000u);
    EXPECT_EQ(narrow_toward_zero(1e-46), 0.0f);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(narrow_toward_zero(3e-45)), 2u);  // subnormal, truncated
    EXPECT_EQ(narrow_toward_zero(NAN), 0.0f);
    EXPECT_EQ(narrow_toward_zero(3.4028235677973366e38), 3.4028234663852886e38f);  // just below 2^128
}

}  // namespace
}  // namespace zarnik::rules::model
