#pragma once
// Fixed 24-bit marker words of the state-hash format. Each stands in place of
// a versioned tag ahead of a section that is usually absent; every peer must
// fold the same numbers, and the two must differ.

#include <cstdint>

namespace zarnik::sim::determinism::markers {

// Ahead of the bridge state's zone source size.
inline constexpr std::uint32_t kBridgeZoneSource = 0x425A53;  // "BZS"
// Ahead of the cells whose bridges are waiting to collapse.
inline constexpr std::uint32_t kPendingBridgeCells = 0x504243;  // "PBC"

static_assert(kBridgeZoneSource < (1u << 24) && kPendingBridgeCells < (1u << 24), "markers are 24-bit");
static_assert(kBridgeZoneSource != kPendingBridgeCells, "the two markers differ");

}  // namespace zarnik::sim::determinism::markers
