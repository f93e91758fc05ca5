#pragma once
// Facing buckets of the Ozzar rule-set extension: the frame slot of a
// 16-bit facing for an art entry with a given number of facings.

#include <cstdint>

namespace zarnik::rules::art::quantize {

// The facing turned by an eighth of a turn and rounded, halves upward, to the
// closest of 2^b buckets, 2^b being the largest power of two not above
// `count`. Counts below 8 give 0; counts of 65536 or more give facing + 8192
// unreduced. Callers check the result against their frame count.
std::uint32_t ozzar_facing_bucket(std::uint32_t count, std::uint16_t facing);

}  // namespace zarnik::rules::art::quantize
