#pragma once
// The rules every EMP path shares: the frames a warhead adds to an object,
// how they combine with the frames it already has, and when the frame count
// destroys the object.

#include <cstdint>
#include <cstdlib>

namespace zarnik::sim::entity::emp {

// Frames a warhead of `duration` adds to an object whose type has
// `modifier`: duration x modifier (x 1.0 for a duration of 0 or less) in the
// classic engine's 53-bit chopping x87 arithmetic, stored as an i32 (the
// integer indefinite 0x80000000 when out of range or NaN).
std::int32_t duration_delta(std::int32_t duration, double modifier);

// The object's new EMP frame count, before clamping at 0: `old` frames plus
// `delta` under the warhead's `cap` (negative: no stacking; 0: unlimited).
std::int32_t combine_frames(std::int32_t old, std::int32_t delta, std::int32_t cap);

// The stored count: never below 0.
constexpr std::int32_t stored_frames(std::int32_t combined) { return combined < 0 ? 0 : combined; }

// Whether `remaining` frames pass `threshold` (EMP.Threshold): never for 0
// or when |threshold| reaches the frames; a positive threshold destroys, a
// negative one ("inair") only an object `airborne_and_may_fall` says can.
// |threshold| is taken in 64 bits, so -2147483648 is no overflow.
constexpr bool threshold_exceeded(std::int32_t threshold, std::int32_t remaining, bool airborne_and_may_fall) {
    if (threshold == 0) return false;
    const std::int64_t magnitude = threshold < 0 ? -static_cast<std::int64_t>(threshold) : threshold;
    if (magnitude >= remaining) return false;
    return threshold > 0 || airborne_and_may_fall;
}

}  // namespace zarnik::sim::entity::emp
