#include "core/sim/entity/foot_air.h"

#include <map>

#include <gtest/gtest.h>

#include "testsupport/sim/entities.h"

namespace zarnik::sim::entity {
namespace {

using testsupport::sim::EntityFactory;

class MapAirSlots : public AirSlots {
public:
    std::optional<std::uint64_t> holder(AirCell cell) const override {
        const auto it = cells.find(cell);
        if (it == cells.end()) return std::nullopt;
        return it->second;
    }
    void hold(AirCell cell, std::uint64_t id) override { cells[cell] = id; }
    void release(AirCell cell) override { cells.erase(cell); }
    std::map<AirCell, std::uint64_t> cells;
};

TEST(FootAir, TrackerBuckets) {
    EXPECT_EQ(air_tracker_bucket({57, 20}, 100, 60), 131);
    EXPECT_EQ(air_tracker_bucket({300, 300}, 100, 60), 399);
    EXPECT_EQ(air_tracker_bucket({7, 0}, 10, 10), 7);
    EXPECT_EQ(air_tracker_bucket({25, 0}, 10, 10), 19);
    // Coordinates count as unsigned: a negative cell lies past the far edge.
    EXPECT_EQ(air_tracker_bucket({-1, 0}, 100, 100), 19);
}

TEST(FootAir, TrackerFilesOnceAndRefilesOnlyAcrossBuckets) {
    EntityStore s;
    AircraftTracker t{5, 100, 100};
    EntityFactory(1).at(12, 12).into(s);
    EntityFactory(2).at(13, 12).into(s);
    t.add(s, 1);
    t.add(s, 1);
    EXPECT_EQ(s.get(1)->foot_air->air_spatial_enter_order, 5u);
    EXPECT_EQ(s.get(1)->foot_air->air_tracker_cell, (AirCell{12, 12}));
    t.add(s, 2);
    t.update_cell(s, 1, {14, 14});  // same bucket: order kept
    EXPECT_EQ(s.get(1)->foot_air->air_spatial_enter_order, 5u);
    t.update_cell(s, 2, {40, 12});  // another bucket: a new order
    EXPECT_EQ(s.get(2)->foot_air->air_spatial_enter_order, 7u);
    EXPECT_EQ(s.airborne_ids(), (std::vector<std::uint64_t>{1, 2}));
    AircraftTracker::remove(s, 1);
    EXPECT_EQ(s.get(1)->foot_air->air_tracker_cell, (AirCell{0, 0}));
    EXPECT_EQ(s.airborne_ids(), (std::vector<std::uint64_t>{2}));

    // An object at (0, 0) without a foot_air gets one through the
    // membership change, its tracker cell staying (0, 0).
    EntityFactory(3).into(s);
    t.add(s, 3);
    ASSERT_TRUE(s.get(3)->foot_air.has_value());
    EXPECT_EQ(s.get(3)->foot_air->air_tracker_cell, (AirCell{0, 0}));

    AircraftTracker top{~0ULL, 100, 100};
    EXPECT_EQ(top.take_order(), ~0ULL);
    EXPECT_EQ(top.take_order(), ~0ULL);
}

TEST(FootAir, AirSlotsHoldOneObjectAndMoveWithIt) {
    EntityStore s;
    MapAirSlots slots;
    EntityFactory(1).into(s);
    EntityFactory(2).into(s);
    EntityFactory(3).category(EntityCategory::Structure).into(s);
    EXPECT_TRUE(set_cell_air_slot(s, slots, {10, 10}, true, 1));
    EXPECT_FALSE(set_cell_air_slot(s, slots, {10, 10}, true, 2));
    // Claiming the slot it holds keeps the reservation.
    EXPECT_TRUE(set_cell_air_slot(s, slots, {10, 10}, true, 1));
    EXPECT_EQ(slots.holder({10, 10}), 1u);
    // A second claim frees the first.
    EXPECT_TRUE(set_cell_air_slot(s, slots, {11, 10}, true, 1));
    EXPECT_EQ(slots.cells, (std::map<AirCell, std::uint64_t>{{{11, 10}, 1}}));
    EXPECT_EQ(s.get(1)->foot_air->air_slot_cell, (AirCell{11, 10}));
    // Freeing clears the holder's cell first.
    EXPECT_TRUE(set_cell_air_slot(s, slots, {11, 10}, false, 2));
    EXPECT_TRUE(slots.cells.empty());
    EXPECT_EQ(s.get(1)->foot_air->air_slot_cell, (AirCell{0, 0}));
    // A structure's claim is stored, its foot_air untouched.
    EXPECT_TRUE(set_cell_air_slot(s, slots, {5, 5}, true, 3));
    EXPECT_EQ(slots.holder({5, 5}), 3u);
    EXPECT_FALSE(s.get(3)->foot_air.has_value());
    // Destruction frees the slot, the record stays as it is.
    EXPECT_TRUE(set_cell_air_slot(s, slots, {6, 6}, true, 2));
    clear_foot_air_slot_at_destruction(s, slots, 2);
    EXPECT_FALSE(slots.holder({6, 6}).has_value());
    EXPECT_EQ(s.get(2)->foot_air->air_slot_cell, (AirCell{6, 6}));
    EXPECT_EQ(s.check_invariants(), "");
}

}  // namespace
}  // namespace zarnik::sim::entity
