#pragma once
// The classic conversion of an orientation quaternion into a rotation matrix,
// with its mix of precisions: some products are rounded to f32 before use,
// others keep the 53 bits of the x87 register.

#include <array>
#include <expected>

#include "util/classic/x87.h"

namespace zarnik::util::classic::quaternion {

// x, y, z, w (w the scalar part), assumed of unit length; nothing normalises.
using Quaternion = std::array<float, 4>;

// Three rows of four f32, row-major (the classic 3×4 layout); columns 0-2 hold
// the rotation acting on column vectors, column 3 is always +0.
using Matrix3x4 = std::array<std::array<float, 4>, 3>;

// NonFiniteInput ("f32") for an infinite or NaN component; StoreOverflow
// ("f32") when a rounded product or an element exceeds f32.
std::expected<Matrix3x4, NativeX87Error> quaternion_to_matrix(const Quaternion& q);

// v rounded to single precision (stored to f32 and loaded back).
std::expected<X87Value, NativeX87Error> stored(const X87Value& v);

}  // namespace zarnik::util::classic::quaternion
