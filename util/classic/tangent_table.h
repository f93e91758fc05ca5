#pragma once
// The classic tangent table, the 63-step voxel sine/cosine table and the
// facing step of a world position, read exactly as the classic engine did.

#include <cstdint>
#include <optional>
#include <utility>

#include "util/classic/x87.h"

namespace zarnik::util::classic::tangent_table {

// Tangent of an angle in radians: the angle is scaled by 2048/pi, truncated
// and wrapped to 4096 entries per turn.
X87Value native_tan_from_table(const X87Value& angle);

// (sine, cosine) of voxel pose step s (1/32 turn per step) for -31 <= s <= 31;
// nothing otherwise. Positive steps read two table steps short of the exact
// angle, as the classic table did.
std::optional<std::pair<float, float>> native_sin_cos_by_step(std::int32_t step);

struct WorldXY {
    std::int32_t x;
    std::int32_t y;
    friend bool operator==(const WorldXY&, const WorldXY&) = default;
};

// The point `distance` away from `origin` in the direction of `facing`
// (facing 0 toward -y, 16384 toward +x), x' = trunc(x + cos * d) and
// y' = trunc(y - sin * d) evaluated without rounding.
WorldXY facing_step_world_xy(WorldXY origin, std::int16_t facing, std::int32_t distance);

}  // namespace zarnik::util::classic::tangent_table
