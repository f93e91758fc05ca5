#pragma once
// Seed expansion of the classic 250-word XOR-lag generators, and the classic
// randomised timer given in minutes.

#include <array>
#include <cstdint>
#include <utility>

namespace zarnik::util::classic::random_seed {

inline constexpr std::size_t kSeededWords = 250;

// The classic seed expansion: word i is a four-round pseudo-DES hash of the
// seed and i. Every generator started from one seed draws the same numbers.
std::array<std::uint32_t, kSeededWords> seeded_words(std::uint32_t seed);

// The mixing step of one round (exposed for tests): wraps modulo 2^32; the
// high half and the second shift take the sign fill.
constexpr std::uint32_t mix(std::uint32_t v, std::uint32_t k) {
    const std::uint32_t lo = v & 0xFFFFu;
    const std::int32_t hi = static_cast<std::int32_t>(v) >> 16;
    const std::uint32_t t = lo * lo + ~static_cast<std::uint32_t>(hi * hi);
    const std::uint32_t u = (t << 16) | static_cast<std::uint32_t>(static_cast<std::int32_t>(t) >> 16);
    const auto hi_lo = static_cast<std::uint32_t>(static_cast<std::int64_t>(hi) * static_cast<std::int64_t>(lo));
    return (u ^ k) + hi_lo;
}

struct TimerFrames {
    std::int32_t frames;
    std::uint64_t upper_bound_bits;  // f64 bits of minutes × 1800
    friend bool operator==(const TimerFrames&, const TimerFrames&) = default;
};

// A timer of `minutes` (f64 bits) randomised by the draw r (0 to 2147483646)
// between half and twice minutes × 900 frames, in the masked x87 arithmetic:
// NaN, infinite or zero minutes give 0 frames.
TimerFrames minutes_timer_frames(std::uint64_t minutes_bits, std::int32_t r);

}  // namespace zarnik::util::classic::random_seed
