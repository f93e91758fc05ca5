#pragma once
// Firing offsets (forward, lateral, height in leptons) turned into world
// deltas by the classic matrix chain: body pose, move to the turret, turn by
// the turret's facing in 1/32-turn steps, move by the offset, read the
// translation back as whole leptons.

#include <array>
#include <cstdint>

#include "util/classic/affine.h"

namespace zarnik::util::classic::flh_transform {

// A 16-bit facing rounded to the closest 32nd of a turn (halves upward),
// modulo 32.
constexpr std::int32_t facing_step(std::uint16_t facing) { return (((facing >> 10) + 1) >> 1) & 31; }

// The body's pose: tag 0 turns the body by facing C; tag 2 is no pose (the
// identity); any other tag carries an explicit matrix.
struct FlhPose {
    static constexpr std::uint8_t kFacingTag = 0;
    static constexpr std::uint8_t kNoPoseTag = 2;

    std::uint8_t tag = kNoPoseTag;
    classic::affine::Matrix matrix = classic::affine::identity();

    static FlhPose facing() { return {kFacingTag, classic::affine::identity()}; }
    static FlhPose none() { return {kNoPoseTag, classic::affine::identity()}; }
    static FlhPose explicit_matrix(const classic::affine::Matrix& m) { return {1, m}; }
};

// Facing A (turret) in bits 0-15, B (body) in 16-31, C (facing pose) in 32-47.
constexpr std::uint64_t pack_facings(std::uint16_t a, std::uint16_t b, std::uint16_t c) {
    return std::uint64_t{a} | (std::uint64_t{b} << 16) | (std::uint64_t{c} << 32);
}

// A world delta in leptons (world y is the matrix frame's −y). `present` is
// always set by these operations.
struct WorldDelta {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t z = 0;
    bool present = true;
    friend bool operator==(const WorldDelta&, const WorldDelta&) = default;
};

// The firing offset of a weapon on a turret, as a world delta.
WorldDelta native_flh_world_delta_xyz(std::int32_t forward, std::int32_t lateral, std::int32_t height,
                                      const std::array<float, 3>& turret_offset, std::uint64_t packed_facings,
                                      bool mirror, const FlhPose& pose);

// The barrel tip of a building's voxel turret, as a world delta.
WorldDelta native_building_barrel_world_delta(const std::array<std::int32_t, 3>& first,
                                              const std::array<std::int32_t, 3>& second,
                                              const std::array<std::int32_t, 3>& third, std::uint16_t turret_facing,
                                              std::uint16_t barrel_facing);

// Rotations by a voxel pose step k (−31 to 31) with the classic step table.
classic::affine::Matrix rotate_z_by_step(const classic::affine::Matrix& m, std::int32_t step);
classic::affine::Matrix rotate_y_by_step(const classic::affine::Matrix& m, std::int32_t step);

}  // namespace zarnik::util::classic::flh_transform
