#pragma once
// Recoil of a voxel object's turret and barrel: pushed back when it fires,
// held, then brought forward over the following frames. Drawing reads it
// only, so it uses ordinary IEEE single and double precision.

#include <array>
#include <cstdint>

#include "rules/model/weapon_offsets.h"
#include "util/save/saved.h"

namespace zarnik::sim::entity {

struct Recoil {
    enum Phase : std::int32_t { kIdle = 0, kCompressing = 1, kHolding = 2, kRecovering = 3 };

    rules::model::RecoilControl control;
    // Change of `travel` per frame in the current phase.
    float step = 0.0f;
    // Current displacement.
    float travel = 0.0f;
    std::int32_t state = kIdle;
    // Frames left in the phase.
    std::int32_t left = 0;
    ZARNIK_SAVED(Recoil, control, step, travel, state, left)
    bool operator==(const Recoil&) const = default;

    // A shot: compress from the current displacement.
    void fire();
    // One frame of motion.
    void advance();
};

struct VoxelRecoil {
    // The turret first, the barrel second.
    std::array<Recoil, 2> parts{};
    ZARNIK_SAVED(VoxelRecoil, parts)
    bool operator==(const VoxelRecoil&) const = default;

    static VoxelRecoil from_config(const rules::model::RecoilConfig& config);
    // Starts both parts when `fires` (the firing object has a turret).
    void fire(bool fires);
    void advance();
    bool moves() const { return parts[0].state != Recoil::kIdle || parts[1].state != Recoil::kIdle; }

    struct Pose {
        float turret = 0.0f;
        float barrel = 0.0f;
        bool moving = false;
        bool operator==(const Pose&) const = default;
    };
    Pose pose() const { return Pose{parts[0].travel, parts[1].travel, moves()}; }
};

}  // namespace zarnik::sim::entity
