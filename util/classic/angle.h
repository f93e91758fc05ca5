#pragma once
// Facings and the classic arctangent.
//
// The classic engine turns a coordinate difference into a facing without an
// arctangent function: it divides the differences on the x87 (53-bit
// precision, chop rounding), scales the ratio into an index into a table of
// 4097 single-precision angles, fixes the quadrant and converts the angle into
// a 16-bit facing at 32767/pi per radian. Every turn toward a target, turret,
// fire offset and projectile pitch depends on these bits.
//
// Facing (16-bit): 65536 per turn, 0 along -y, growing clockwise in a frame
// whose y axis points down (about 16383 along +x). Angles are radians in the
// mathematical orientation from +x toward the flipped y axis. f32 operands are
// passed as their bit patterns.

#include <array>
#include <cstdint>

#include "util/classic/x87.h"

namespace zarnik::util::classic::angle {

inline constexpr std::size_t kAtanEntries = 4097;

// The arctangent table ATAN_BITS: entry i is the f32 angle of the ratio
// i * C (C = 3276705 * 2^-27), built once on first use from its stored form.
const std::array<std::uint32_t, kAtanEntries>& atan_bits();

// Loads of the classic angle constants and operands; a NaN or infinity is a
// broken invariant (callers pass differences of finite coordinates).
X87Value load_f32(std::uint32_t bits);
X87Value load_f64(std::uint64_t bits);

// The classic atan2 (y first), an angle in [-pi, pi], not rounded to f32.
X87Value native_atan2_f32_x87(std::uint32_t y_bits, std::uint32_t x_bits);

// The classic arctangent of a ratio, in [-pi/2, pi/2]. A huge ratio gives +0
// (the classic conversion's result), not pi/2.
X87Value native_atan_from_table(const X87Value& ratio);

// (pi/2 - angle) * 32767/pi truncated, kept modulo 65536.
std::uint16_t facing16_from_angle(const X87Value& angle);

// facing16_from_angle(native_atan2_f32_x87(y, x)), with a host fast path
// whose guards prove the same result.
std::uint16_t facing16_from_f32_pair(std::uint32_t y_bits, std::uint32_t x_bits);

struct Position {
    std::int32_t x;
    std::int32_t y;
};

// The facing from `from` toward `to`; toward itself 16383.
std::uint16_t facing16_between(Position from, Position to);

// The 8-bit facing (high byte of the 16-bit one) of the delta (to minus from).
std::uint8_t facing8_from_delta(std::int32_t dx, std::int32_t dy);

// A facing back to radians at pi/32767 per unit; facing 16383 gives -0.0.
double radians_from_facing16(std::uint16_t facing);

namespace detail {
// facing16_from_f32_pair without the fast path: the chain of x87 steps
// itself. Exposed so that tests and benchmarks can hold the fast path to it.
std::uint16_t facing16_from_f32_pair_exact(std::uint32_t y_bits, std::uint32_t x_bits);
}  // namespace detail

}  // namespace zarnik::util::classic::angle
