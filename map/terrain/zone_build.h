#pragma once
// The map side of the movement zone topology: cells are cut into base nodes by
// a scanline flood over movement classes and levels, neighbouring nodes are
// linked, and the nodes passable to one movement zone are numbered by
// connected component. The order of seeds, runs and edges fixes every number.

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <utility>
#include <vector>

namespace zarnik::map::terrain::zone_build {

inline constexpr std::uint8_t kNoNodeClass = 7;

class BaseEdgeBuckets {
public:
    BaseEdgeBuckets() = default;
    void register_native_pair(std::uint32_t a, std::uint32_t b);
    // Per node 0..n, its neighbours in bucket order.
    std::vector<std::vector<std::uint32_t>> into_adjacency(std::uint32_t n) const;
    const std::array<std::vector<std::pair<std::uint32_t, std::uint32_t>>, 256>& buckets() const { return buckets_; }

private:
    std::array<std::vector<std::pair<std::uint32_t, std::uint32_t>>, 256> buckets_;
};

struct ScanlineRun {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t left = 0;
    std::int32_t right = 0;
    std::int32_t cursor = 0;
    bool second_pass = false;
};

struct BaseZoneComponents {
    std::vector<std::int32_t> node_indices;
    BaseEdgeBuckets buckets;
    std::uint32_t node_count = 0;
};

// classes and levels: one entry per cell, y * width + x.
BaseZoneComponents rebuild_node_indices(std::span<const std::uint8_t> classes, std::span<const std::uint8_t> levels,
                                        bool signed_levels, std::uint16_t width, std::uint16_t height);

std::vector<std::uint8_t> node_movement_classes(std::span<const std::uint8_t> classes,
                                                std::span<const std::int32_t> node_indices, std::uint32_t n);

std::vector<std::int32_t> rebuild_zone_ids_for_passability(std::span<const std::uint8_t> node_classes, std::uint32_t n,
                                                           const std::vector<std::vector<std::uint32_t>>& adjacency,
                                                           const std::function<bool(std::uint8_t)>& passable,
                                                           std::int32_t entry0);

// Whether movement zone `zone` (0 Normal .. 12 CrusherAll) may enter class `cls`.
bool movement_zone_passable(std::uint8_t zone, std::uint8_t cls);

}  // namespace zarnik::map::terrain::zone_build
