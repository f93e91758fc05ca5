#pragma once
// The classic engine's ballistic formulas for projectiles that fly an arc
// under gravity: the effective gravity of a shot, the launch speed for a range,
// and whether a shot of a given speed reaches a target. Computed step by step
// in the x87 arithmetic with the classic table square root, since every peer
// must reach the same firing decision.
//
// Units: leptons, leptons per frame, leptons per frame per frame.

#include <cstdint>

#include "util/classic/x87.h"

namespace zarnik::util::classic {

// The gravity a computation starts from: the rule set's integer gravity, or a
// projectile type's own floating-point gravity (a finite f64).
struct BallisticGravity {
    enum class Kind : std::uint8_t { Rules, Override };

    Kind kind = Kind::Rules;
    std::int32_t rules = 0;
    NativeF64Bits override_bits{};

    static constexpr BallisticGravity from_rules(std::int32_t g) { return {Kind::Rules, g, {}}; }
    static constexpr BallisticGravity from_override(NativeF64Bits g) { return {Kind::Override, 0, g}; }
};

// The gravity, halved for a floating projectile, held as f64.
X87Value ballistic_gravity(const BallisticGravity& gravity, bool floater);

// The launch speed of a projectile without its own speed for range r:
// √(|r × g × 1.2|) by the classic table, truncated.
std::int32_t ballistic_launch_speed(std::int32_t range, const BallisticGravity& gravity, bool floater);

// True when a shot of `speed` reaches a target `distance` away horizontally
// and `height` above the launch point. Signs of speed and distance do not
// matter. An override gravity so large that the computation leaves the f64
// (or, for the root, the f32) range counts as unreachable.
bool ballistic_can_reach(std::int32_t speed, std::int32_t distance, std::int32_t height,
                         const BallisticGravity& gravity, bool floater);

}  // namespace zarnik::util::classic
