#pragma once
// One live world object. This holds the fields the entity store keeps its
// indexes from; the other fields of the record join it with the subsystems
// that own them.

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "core/sim/entity/ids.h"
#include "core/sim/entity/timer.h"
#include "util/save/saved.h"
#include "util/save/sparse.h"

namespace zarnik::sim::entity {

// Animation objects are named by their u64 stable ids.
using AnimId = std::uint64_t;

// EMP state of an affected object.
struct EmpState {
    std::int32_t remaining = 0;
    // Mission before the EMP; all ones for none.
    std::int32_t last_mission = -1;
    std::optional<AnimId> sparkle;
    ZARNIK_SAVED(EmpState, remaining, last_mission, sparkle)
    bool operator==(const EmpState&) const = default;
    static const EmpState& sparse_default() { return util::save::sparse::shared_default<EmpState>(); }
};

// A cell by its coordinates; (0, 0) means none where a cell is optional.
using AirCell = std::pair<std::int16_t, std::int16_t>;

// Air-slot and aircraft-tracker state; an entity without one has no bucket,
// its own id as enter order and no cells.
struct FootAirState {
    std::optional<std::uint16_t> air_spatial_bucket;
    std::uint64_t air_spatial_enter_order = 0;
    AirCell air_tracker_cell{0, 0};
    AirCell air_slot_cell{0, 0};
    ZARNIK_SAVED(FootAirState, air_spatial_bucket, air_spatial_enter_order, air_tracker_cell, air_slot_cell)
    bool operator==(const FootAirState&) const = default;

    // The state created on demand for entity `id`.
    static FootAirState created_for(std::uint64_t id) {
        FootAirState s;
        s.air_spatial_enter_order = id;
        return s;
    }
};

// Where an object stands: its cell and level.
struct Position {
    std::int16_t rx = 0;
    std::int16_t ry = 0;
    std::uint8_t z = 0;
    ZARNIK_SAVED(Position, rx, ry, z)
    bool operator==(const Position&) const = default;
};

struct ObjectFallState {
    std::optional<AnimId> parachute_animation;
    std::int32_t rate = 0;
    bool parachuted = false;
    bool falling = false;
    bool was_falling = false;
    bool dropped_as_bomb = false;
    ZARNIK_SAVED(ObjectFallState, parachute_animation, rate, parachuted, falling, was_falling, dropped_as_bomb)
    bool operator==(const ObjectFallState&) const = default;
    static const ObjectFallState& sparse_default() {
        return util::save::sparse::shared_default<ObjectFallState>();
    }
};

// The body animation an object plays.
struct Animation {
    std::uint16_t frame_index = 0;
    std::uint16_t elapsed_frames = 0;
    bool finished = false;
    ZARNIK_SAVED(Animation, frame_index, elapsed_frames, finished)
    bool operator==(const Animation&) const = default;
};

struct ParasiteGrapple {
    std::optional<AnimId> animation;
    std::int32_t phase = 0;
    std::int32_t stage = 0;
    std::int32_t delay = 0;
    ZARNIK_SAVED(ParasiteGrapple, animation, phase, stage, delay)
    bool operator==(const ParasiteGrapple&) const = default;
};
struct ParasiteState {
    ParasiteGrapple grapple;
    ZARNIK_SAVED(ParasiteState, grapple)
    bool operator==(const ParasiteState&) const = default;
};
struct FootParasite {
    std::optional<std::uint64_t> eater;
    std::optional<ParasiteState> state;
    ZARNIK_SAVED(FootParasite, eater, state)
    bool operator==(const FootParasite&) const = default;
};

struct AttachedEffect {
    std::optional<AnimId> animation;
    ZARNIK_SAVED(AttachedEffect, animation)
    bool operator==(const AttachedEffect&) const = default;
};
// The extension part: effects attached to the object.
struct ExtensionPart {
    std::vector<AttachedEffect> attached_effects;
    ZARNIK_SAVED(ExtensionPart, attached_effects)
    bool operator==(const ExtensionPart&) const = default;
    static const ExtensionPart& sparse_default() { return util::save::sparse::shared_default<ExtensionPart>(); }
};

// Mission state; `ai_counter` counts mission AI visits.
struct MissionCom {
    CdTimer dispatch_timer;
    std::int32_t current = -1;
    std::uint32_t ai_counter = 0;
    ZARNIK_SAVED(MissionCom, dispatch_timer, current, ai_counter)
    bool operator==(const MissionCom&) const = default;
};

// Hit points.
struct Health {
    std::int32_t current = 0;
    ZARNIK_SAVED_NEWTYPE(Health, current)
    bool operator==(const Health&) const = default;
};

struct GameEntity {
    std::uint64_t stable_id = 0;
    util::save::Sparse<EmpState> emp;
    Position position;
    InternedId owner;
    Health health;
    InternedId type_ref;
    EntityCategory category = EntityCategory::Unit;
    std::optional<FootAirState> foot_air;
    std::optional<Animation> animation;
    util::save::Sparse<ObjectFallState> fall;
    MissionCom mission;
    FootParasite parasite;
    util::save::Sparse<ExtensionPart> ext;
    // The ids this entity names may have changed since the expiry listeners
    // last read them.
    bool unread_names_mark = true;

    // The air-slot state, or the default one (no bucket, own id as order).
    FootAirState air_state() const {
        return foot_air ? *foot_air : FootAirState::created_for(stable_id);
    }

    // Calls f(animation id) for every animation the entity holds, in the
    // fixed order: parachute, EMP sparkle, parasite grapple, attached effects.
    template <typename F>
    void for_each_held_animation(F&& f) const {
        if (const auto& a = fall.get().parachute_animation) f(*a);
        if (const auto& a = emp.get().sparkle) f(*a);
        if (parasite.state && parasite.state->grapple.animation) f(*parasite.state->grapple.animation);
        for (const AttachedEffect& e : ext.get().attached_effects) {
            if (e.animation) f(*e.animation);
        }
    }
};

}  // namespace zarnik::sim::entity
