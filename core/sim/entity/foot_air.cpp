#include "core/sim/entity/foot_air.h"

#include <algorithm>
#include <limits>

namespace zarnik::sim::entity {

namespace {

constexpr AirCell kNoCell{0, 0};

// The entity's foot_air, created on demand. A write of the store: the
// caller has handed the entity out already.
FootAirState& foot_air_of(GameEntity& e) {
    if (!e.foot_air) e.foot_air = FootAirState::created_for(e.stable_id);
    return *e.foot_air;
}

}  // namespace

std::uint16_t air_tracker_bucket(AirCell cell, std::uint16_t map_width, std::uint16_t map_height) {
    const std::uint16_t sx = std::max<std::uint16_t>(static_cast<std::uint16_t>(map_width / 20), 1);
    const std::uint16_t sy = std::max<std::uint16_t>(static_cast<std::uint16_t>(map_height / 20), 1);
    const auto x = static_cast<std::uint16_t>(cell.first);
    const auto y = static_cast<std::uint16_t>(cell.second);
    return static_cast<std::uint16_t>(std::min(x / sx, 19) + 20 * std::min(y / sy, 19));
}

std::uint64_t AircraftTracker::take_order() {
    const std::uint64_t order = next_order;
    if (next_order != std::numeric_limits<std::uint64_t>::max()) ++next_order;
    return order;
}

void AircraftTracker::add(EntityStore& store, std::uint64_t id) {
    const GameEntity* seen = store.get(id);
    if (seen == nullptr || (seen->foot_air && seen->foot_air->air_spatial_bucket)) return;
    const AirCell cell{seen->position.rx, seen->position.ry};
    const std::uint64_t order = take_order();
    if (seen->foot_air || cell != kNoCell) foot_air_of(*store.get_mut(id)).air_tracker_cell = cell;
    store.set_air_membership(id, air_tracker_bucket(cell, map_width, map_height), order);
}

void AircraftTracker::update_cell(EntityStore& store, std::uint64_t id, AirCell cell) {
    const GameEntity* seen = store.get(id);
    if (seen == nullptr) return;
    if (cell != kNoCell || seen->foot_air) foot_air_of(*store.get_mut(id)).air_tracker_cell = cell;
    const std::uint16_t bucket = air_tracker_bucket(cell, map_width, map_height);
    const GameEntity& e = *store.get(id);
    if (!e.foot_air || e.foot_air->air_spatial_bucket != bucket) store.set_air_membership(id, bucket, take_order());
}

void AircraftTracker::remove(EntityStore& store, std::uint64_t id) {
    const GameEntity* seen = store.get(id);
    if (seen == nullptr) return;
    if (seen->foot_air) store.get_mut(id)->foot_air->air_tracker_cell = kNoCell;
    store.set_air_membership(id, std::nullopt, 0);
}

bool set_cell_air_slot(EntityStore& store, AirSlots& slots, AirCell cell, bool set, std::uint64_t id) {
    const std::optional<std::uint64_t> holder = slots.holder(cell);
    if (set) {
        if (holder && *holder != id) return false;
        slots.hold(cell, id);
        notify_foot_air_slot(store, slots, id, cell);
        return true;
    }
    if (holder) notify_foot_air_slot(store, slots, *holder, kNoCell);
    slots.release(cell);
    return true;
}

void notify_foot_air_slot(EntityStore& store, AirSlots& slots, std::uint64_t id, AirCell cell) {
    const GameEntity* seen = store.get(id);
    if (seen == nullptr || seen->category == EntityCategory::Structure) return;
    const AirCell old = seen->foot_air ? seen->foot_air->air_slot_cell : kNoCell;
    // Moving to another slot frees the previous one; re-claiming the slot it
    // holds keeps the reservation.
    if (cell != kNoCell && old != kNoCell && old != cell && slots.holder(old) == id) slots.release(old);
    if (cell == old) return;
    foot_air_of(*store.get_mut(id)).air_slot_cell = cell;
}

void clear_foot_air_slot_at_destruction(const EntityStore& store, AirSlots& slots, std::uint64_t id) {
    const GameEntity* e = store.get(id);
    if (e == nullptr || e->category == EntityCategory::Structure || !e->foot_air) return;
    const AirCell held = e->foot_air->air_slot_cell;
    if (held != kNoCell && slots.holder(held) == id) slots.release(held);
}

}  // namespace zarnik::sim::entity
