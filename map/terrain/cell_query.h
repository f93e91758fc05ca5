#pragma once
// Cell lookups the classic way: a position inside the allocated map is a real
// cell; one past the side of the classic 512- or 1024-wide numbering folds
// into a neighbouring row; anything else stamps its position into the shared
// fallback cell and answers with it.

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "map/terrain/grid.h"

namespace zarnik::map::terrain {

// The eight directions, north first and clockwise.
inline constexpr std::array<std::pair<std::int8_t, std::int8_t>, 8> kDirections{
    {{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}}};
inline constexpr std::uint8_t kDirN = 0, kDirE = 2, kDirSE = 3, kDirS = 4, kDirW = 6;

// The classic lookup over raw grid parameters, with no fallback cell and no stamp.
std::optional<std::uint64_t> native_resolved_cell_index(std::uint16_t width, std::uint16_t height,
                                                        const std::vector<bool>* allocated, std::uint64_t stored,
                                                        std::int32_t x, std::int32_t y) noexcept;

class NativeCellQuery {
public:
    // A query on the grid's shared fallback cell, or on a fork when isolated.
    static NativeCellQuery for_local_input(const ResolvedTerrainGrid& grid, bool isolated);
    static NativeCellQuery isolated(const ResolvedTerrainGrid& grid) { return for_local_input(grid, true); }

    NativeCellIdentity lookup(std::int16_t x, std::int16_t y) const {
        // The direct path of an unmasked grid, kept inline for the hot callers.
        const std::uint32_t w = grid_->width;
        if (static_cast<std::uint32_t>(x) < w && static_cast<std::uint32_t>(y) < grid_->height && w <= kMaxGridSide &&
            grid_->height <= kMaxGridSide && !grid_->native_allocated) {
            const std::uint64_t i = std::uint64_t(static_cast<std::uint32_t>(y)) * w + static_cast<std::uint32_t>(x);
            if (i < grid_->cells.size()) return real_cell(i);
        }
        return lookup_slow(x, y);
    }
    NativeCellIdentity lookup_world(std::int32_t wx, std::int32_t wy) const;
    std::pair<std::uint16_t, std::uint16_t> coord(const NativeCellIdentity& id) const;
    NativeCellIdentity neighbor(const NativeCellIdentity& id, std::uint8_t direction) const;
    // (level, bridge flags 0x1180) of a position.
    std::pair<std::uint8_t, std::uint32_t> projection_view(std::int16_t x, std::int16_t y) const;
    std::uint64_t dummy_overlay_identity() const noexcept { return dummy_.state().overlay.load(); }

    bool is_tube_cell(const NativeCellIdentity& id) const;
    bool is_at_tube_entrance(const NativeCellIdentity& id) const;
    bool is_near_tube_northwest(const NativeCellIdentity& id) const;

    const SharedCellDummy& fallback() const noexcept { return dummy_; }
    const ResolvedTerrainGrid& grid() const noexcept { return *grid_; }

private:
    NativeCellIdentity lookup_slow(std::int16_t x, std::int16_t y) const;
    NativeCellQuery(const ResolvedTerrainGrid& grid, SharedCellDummy dummy) : grid_(&grid), dummy_(std::move(dummy)) {}
    bool allocated_real(std::uint64_t index) const noexcept {
        return index < grid_->cells.size() && grid_->allocated(index);
    }

    const ResolvedTerrainGrid* grid_;
    SharedCellDummy dummy_;
};

// Walks the cells of a local screen rectangle in the classic order.
struct NativeLocalCellCursor {
    std::int32_t x = 0;
    std::int32_t y = 0;
    // rect: the map's Size width, then left, top, width and height.
    std::optional<NativeCellIdentity> next_in_query(const std::array<std::int32_t, 5>& rect,
                                                    const NativeCellQuery& query);
};

}  // namespace zarnik::map::terrain
