#include "util/classic/flh_transform.h"

#include <bit>

#include "util/fatal.h"
#include "util/classic/tangent_table.h"
#include "util/classic/x87.h"

namespace zarnik::util::classic::flh_transform {
namespace {

using classic::affine::at;
using classic::affine::Matrix;

std::pair<float, float> step_sin_cos(std::int32_t step) {
    const auto sc = classic::tangent_table::native_sin_cos_by_step(step);
    ZARNIK_ASSERT(sc.has_value(), "a five-bit pose step fits the native trig table");
    return *sc;
}

// A translation component widened to f64 and truncated to its low 32 bits;
// NaN, infinity and values beyond the signed 64-bit range give 0.
std::int32_t convert(float f) {
    return X87Chop53::ftol_f64_low_masked(std::bit_cast<std::uint64_t>(static_cast<double>(f)));
}

WorldDelta delta_of(const Matrix& m) {
    return {convert(m[at(0, 3)]), convert(-m[at(1, 3)]), convert(m[at(2, 3)]), true};
}

// Leptons to f32 with the host's round-to-nearest (exact below 2^24).
float lepton_f32(std::int32_t v) { return static_cast<float>(v); }

Matrix move_along_axes(Matrix m, const std::array<std::int32_t, 3>& offset) {
    for (std::size_t axis = 0; axis < 3; ++axis) m = classic::affine::translate_axis(m, axis, lepton_f32(offset[axis]));
    return m;
}

}  // namespace

Matrix rotate_z_by_step(const Matrix& m, std::int32_t step) {
    const auto [s, c] = step_sin_cos(step);
    return classic::affine::rotate_z(m, s, c);
}

Matrix rotate_y_by_step(const Matrix& m, std::int32_t step) {
    const auto [s, c] = step_sin_cos(step);
    return classic::affine::rotate_y(m, s, c);
}

WorldDelta native_flh_world_delta_xyz(std::int32_t forward, std::int32_t lateral, std::int32_t height,
                                      const std::array<float, 3>& turret_offset, std::uint64_t packed_facings,
                                      bool mirror, const FlhPose& pose) {
    const std::int32_t a = facing_step(static_cast<std::uint16_t>(packed_facings));
    const std::int32_t b = facing_step(static_cast<std::uint16_t>(packed_facings >> 16));
    const std::int32_t c = facing_step(static_cast<std::uint16_t>(packed_facings >> 32));
    Matrix start;
    std::int32_t turret_step;
    switch (pose.tag) {
        case FlhPose::kFacingTag:
            start = rotate_z_by_step(classic::affine::identity(), c - 8);
            turret_step = a - b;
            break;
        case FlhPose::kNoPoseTag:
            start = classic::affine::identity();
            turret_step = a - 8;
            break;
        default:
            start = pose.matrix;
            turret_step = a - b;
            break;
    }
    const Matrix m1 = classic::affine::translate_xyz(start, turret_offset);
    const Matrix m2 = rotate_z_by_step(m1, turret_step);
    const std::int32_t side =
        mirror ? static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(lateral)) : lateral;
    const Matrix m3 = classic::affine::translate_xyz(m2, {lepton_f32(forward), lepton_f32(side), lepton_f32(height)});
    return delta_of(m3);
}

WorldDelta native_building_barrel_world_delta(const std::array<std::int32_t, 3>& first,
                                              const std::array<std::int32_t, 3>& second,
                                              const std::array<std::int32_t, 3>& third, std::uint16_t turret_facing,
                                              std::uint16_t barrel_facing) {
    Matrix m = move_along_axes(classic::affine::identity(), first);
    m = rotate_z_by_step(m, facing_step(turret_facing) - 8);
    m = move_along_axes(m, second);
    m = rotate_y_by_step(m, 8 - facing_step(barrel_facing));
    m = move_along_axes(m, third);
    return delta_of(m);
}

}  // namespace zarnik::util::classic::flh_transform
