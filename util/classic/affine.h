#pragma once
// The classic engine's single-precision 3-D matrix steps, bit for bit.
//
// Voxel poses, firing offsets and a few world effects were computed with f32
// matrices whose products and sums ran on the x87 unit (53-bit precision, chop
// rounding). Every element here is loaded exactly from its f32, every product
// and sum is an `X87Chop53` operation, and every element written is stored back
// to f32 by truncation. The order of the terms of each element is fixed per
// operation; another order gives other bits.
//
// A matrix is 16 f32 stored column by column: element (row i, column j) is
// value 4j + i. Columns 0-2 are the basis, column 3 the translation. Row 3 is
// never read: rotations and translations copy it, the product writes (0,0,0,1).

#include <array>
#include <cstdint>
#include <optional>

#include "util/classic/x87.h"

namespace zarnik::util::classic::affine {

using Matrix = std::array<float, 16>;
using Point = std::array<float, 3>;

constexpr std::size_t at(std::size_t row, std::size_t column) { return 4 * column + row; }

constexpr Matrix identity() {
    Matrix m{};
    m[at(0, 0)] = m[at(1, 1)] = m[at(2, 2)] = m[at(3, 3)] = 1.0f;
    return m;
}

// a·b (b applied first); absent when an element it reads is infinite or NaN or
// an element overflows f32.
std::optional<Matrix> matrix_product(const Matrix& a, const Matrix& b);

// m·(x, y, z, 1); absent under the same conditions.
std::optional<Point> transform_point(const Matrix& m, const Point& p);

// m times the right-handed rotation about the axis with sine s and cosine c
// (from the classic tables). Non-finite input or an f32 overflow is a broken
// invariant.
Matrix rotate_x(const Matrix& m, float s, float c);
Matrix rotate_y(const Matrix& m, float s, float c);
Matrix rotate_z(const Matrix& m, float s, float c);

// Moves the translation by the basis applied to v. `translate` rounds the
// running sums of rows 0 and 1 to f32 after each addition; `translate_xyz`
// sums the three products first, in its own order.
Matrix translate(const Matrix& m, const Point& v);
Matrix translate_xyz(const Matrix& m, const Point& v);
// Moves the translation by d times column `axis` (0 to 3).
Matrix translate_axis(const Matrix& m, std::size_t axis, float d);

// Exact load; absent for infinity or NaN.
std::optional<X87Value> load(float f);
// Truncating store; absent above the f32 range.
std::optional<float> store(const X87Value& v);
// Truncation toward zero when it fits an i32; absent otherwise.
std::optional<std::int32_t> ftol(const X87Value& v);

}  // namespace zarnik::util::classic::affine
