#pragma once
// Coordinate steps shared by the simulation, presentation and map-wide
// searches: the x87-exact interpolation between two points and the squared
// distance in its classic 32-bit, saturating and wide forms.

#include <array>
#include <cstddef>
#include <cstdint>

#include "util/classic/x87.h"

namespace zarnik::util::classic::coord {

// a × (1 − t) + b × t per component in the x87 arithmetic, truncated toward
// zero to 64 bits and kept to the low 32. A sum beyond the signed 64-bit range
// is a broken invariant.
template <std::size_t N>
std::array<std::int32_t, N> interpolate(const std::array<std::int32_t, N>& a, const std::array<std::int32_t, N>& b,
                                        const X87Value& t);

extern template std::array<std::int32_t, 2> interpolate<2>(const std::array<std::int32_t, 2>&,
                                                           const std::array<std::int32_t, 2>&, const X87Value&);
extern template std::array<std::int32_t, 3> interpolate<3>(const std::array<std::int32_t, 3>&,
                                                           const std::array<std::int32_t, 3>&, const X87Value&);

struct XY {
    std::int32_t x;
    std::int32_t y;
};

// (ax − bx)² + (ay − by)². `wide` (maps of 513 cells or more along the side):
// exact in 64 bits. Otherwise the differences wrap in 32 bits, and the sum
// either saturates at 2147483647 (`saturate`) or wraps in 32 bits like the
// classic integers.
std::int64_t squared_xy_distance_for_map(XY a, XY b, bool saturate, bool wide);

}  // namespace zarnik::util::classic::coord
