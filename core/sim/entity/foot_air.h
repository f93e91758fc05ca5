#pragma once
// The aircraft tracker and air slots. Flyers are filed under one of 400
// buckets (a 20 x 20 grid over the map) with the order number of their entry,
// so queries meet them in a fixed order; a cell's air slot is held by at
// most one object. The store keeps the (bucket, order, id) keys; the cell
// map of air slots belongs to the object substrate and is reached through
// the narrow AirSlots interface.

#include <cstdint>
#include <optional>

#include "core/sim/entity/entity_store.h"
#include "core/sim/entity/game_entity.h"

namespace zarnik::sim::entity {

// The substrate's map from cell to the id holding its air slot.
class AirSlots {
public:
    virtual ~AirSlots() = default;
    virtual std::optional<std::uint64_t> holder(AirCell cell) const = 0;
    virtual void hold(AirCell cell, std::uint64_t id) = 0;
    virtual void release(AirCell cell) = 0;
};

// The tracker bucket of a cell on a map of the given size.
std::uint16_t air_tracker_bucket(AirCell cell, std::uint16_t map_width, std::uint16_t map_height);

// The tracker's state beside the store: the next order number (saved with
// the substrate) and the map size.
struct AircraftTracker {
    std::uint64_t next_order = 0;
    std::uint16_t map_width = 0;
    std::uint16_t map_height = 0;

    // The next order number; stays at its largest value once reached.
    std::uint64_t take_order();
    // Files an object that is not filed yet, at its current cell.
    void add(EntityStore& store, std::uint64_t id);
    // Reports the object's cell; refiles it when its bucket changed.
    void update_cell(EntityStore& store, std::uint64_t id, AirCell cell);
    // Takes an object out of the tracker.
    static void remove(EntityStore& store, std::uint64_t id);
};

// Claims (`set`) or frees the air slot of `cell` for `id`; false when another
// object holds it.
bool set_cell_air_slot(EntityStore& store, AirSlots& slots, AirCell cell, bool set, std::uint64_t id);
// Records that `id` now holds the slot of `cell` ((0, 0) for none), freeing
// the slot it held before when that is another cell.
void notify_foot_air_slot(EntityStore& store, AirSlots& slots, std::uint64_t id, AirCell cell);
// Frees the slot an object being destroyed holds.
void clear_foot_air_slot_at_destruction(const EntityStore& store, AirSlots& slots, std::uint64_t id);

}  // namespace zarnik::sim::entity
