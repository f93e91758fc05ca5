#pragma once
// Connected-patch fills of the live map when a bridge is destroyed or
// repaired: pavement damage over a patch of equal tiles, and replacing a
// patch of one tile by another. Both walk eight neighbours depth first with
// an explicit stack, and visit every real cell and the fallback cell at most
// once, so they end on every map whatever the host's writes do.

#include <cstdint>
#include <expected>
#include <string>
#include <utility>
#include <vector>

#include "map/terrain/cell_query.h"

namespace zarnik::map::terrain {

inline constexpr std::int32_t kFallbackTile = 0xFFFF;

// The tile index a fill compares: the real cell's final tile, 0xFFFF for the fallback cell.
inline std::int32_t flood_tile_index(const ResolvedTerrainGrid& grid, const NativeCellIdentity& id) {
    if (auto i = real_index(id)) return grid.cells.index(*i).final_tile_index;
    return kFallbackTile;
}

// Whether the cell's tile has a damaged form; false for the fallback cell.
bool pavement_gate(const ResolvedTerrainGrid& grid, const NativeCellIdentity& id);
// Bit 0x2000 of the cell; false outside the grid or on an unallocated cell.
bool pavement_damaged_at(const ResolvedTerrainGrid& grid, std::uint16_t x, std::uint16_t y);
void write_pavement_flags(ResolvedTerrainGrid& grid, const NativeCellIdentity& id, std::uint32_t flags);

namespace flood_detail {

// One visit per real cell and one for the fallback cell.
class Visited {
public:
    explicit Visited(std::uint64_t cells) : real_(static_cast<std::size_t>(cells), false) {}
    // True the first time an identity is seen.
    bool first(const NativeCellIdentity& id) {
        if (auto i = real_index(id)) {
            if (*i >= real_.size() || real_[static_cast<std::size_t>(*i)]) return false;
            real_[static_cast<std::size_t>(*i)] = true;
            return true;
        }
        return !std::exchange(fallback_, true);
    }

private:
    std::vector<bool> real_;
    bool fallback_ = false;
};

struct Frame {
    std::int16_t x = 0;
    std::int16_t y = 0;
    bool expansion = false;
    bool gate_or_expected = false;  // visit: gate check (pavement) or an expected tile (flood)
    std::int32_t tile = 0;
    std::uint8_t next_direction = 0;
};

inline std::pair<std::int16_t, std::int16_t> step(std::int16_t x, std::int16_t y, std::uint8_t d) {
    return {static_cast<std::int16_t>(static_cast<std::uint16_t>(x) + static_cast<std::uint16_t>(kDirections[d].first)),
            static_cast<std::int16_t>(static_cast<std::uint16_t>(y) + static_cast<std::uint16_t>(kDirections[d].second))};
}

// Pops or advances an expansion frame; pushes a visit of a neighbour of the region's tile.
// `visit_flag` is the flag of the pushed visit: no gate check for pavement, an
// expected tile for the tile flood.
inline void expand(std::vector<Frame>& stack, const ResolvedTerrainGrid& grid, const NativeCellQuery& q,
                   bool visit_flag) {
    Frame& f = stack.back();
    const std::uint8_t d = f.next_direction;
    const auto [nx, ny] = step(f.x, f.y, d);
    const std::int32_t region = f.tile;
    if (d < 7)
        ++f.next_direction;
    else
        stack.pop_back();
    if (flood_tile_index(grid, q.lookup(nx, ny)) == region) stack.push_back(Frame{nx, ny, false, visit_flag, region, 0});
}

}  // namespace flood_detail

namespace bridge_pavement {

// Sets pavement damage (bit 0x2000) to `damaged` on the patch around (x, y).
// Host: ResolvedTerrainGrid& live_terrain(); void retain_real_write(const
// NativeCellIdentity&); void record_changed_cell(std::pair<uint16_t, uint16_t>).
template <typename Host>
void set_connected(Host& host, std::int16_t x, std::int16_t y, bool damaged) {
    using flood_detail::Frame;
    ResolvedTerrainGrid& grid = host.live_terrain();
    const auto q = NativeCellQuery::for_local_input(grid, false);
    flood_detail::Visited visited(grid.cell_count());
    std::vector<Frame> stack{Frame{x, y, false, true, 0, 0}};
    while (!stack.empty()) {
        if (stack.back().expansion) {
            flood_detail::expand(stack, grid, q, false);
            continue;
        }
        const Frame f = stack.back();
        const auto id = q.lookup(f.x, f.y);
        const std::int32_t tile = flood_tile_index(grid, id);
        if (f.gate_or_expected && (is_dummy(id) || tile == 255 || tile == kFallbackTile || !pavement_gate(grid, id))) {
            stack.pop_back();
            continue;
        }
        const auto real = real_index(id);
        const std::uint32_t flags = real ? grid.cells.hot_cell(*real).raw_flags : grid.shared_cell_dummy.raw_flags();
        if (((flags & kPavementDamaged) != 0) == damaged || !visited.first(id)) {
            stack.pop_back();
            continue;
        }
        write_pavement_flags(grid, id, damaged ? (flags | kPavementDamaged) : (flags & ~kPavementDamaged));
        host.retain_real_write(id);
        host.record_changed_cell(q.coord(id));
        stack.back() = Frame{f.x, f.y, true, false, tile, 0};
    }
}

}  // namespace bridge_pavement

namespace iso_tile_flood {

// Replaces the patch of equal tiles around (x, y) by `new_tile`. Host:
// const ResolvedTerrainGrid& live_terrain(); std::expected<void, std::string>
// write_tile(const NativeCellIdentity&, std::int32_t) and recalc(const
// NativeCellIdentity&, std::int8_t); void record_changed_cell(std::pair<uint16_t, uint16_t>).
template <typename Host>
std::expected<void, std::string> replace_connected(Host& host, std::int16_t x, std::int16_t y, std::int32_t new_tile,
                                                   std::int8_t level) {
    using flood_detail::Frame;
    const ResolvedTerrainGrid& grid = host.live_terrain();
    const auto q = NativeCellQuery::for_local_input(grid, false);
    flood_detail::Visited visited(grid.cell_count());
    std::vector<Frame> stack{Frame{x, y, false, false, 0, 0}};
    while (!stack.empty()) {
        if (stack.back().expansion) {
            flood_detail::expand(stack, grid, q, true);
            continue;
        }
        const Frame f = stack.back();
        const auto id = q.lookup(f.x, f.y);
        const std::int32_t current = flood_tile_index(grid, id);
        const std::int32_t region = f.gate_or_expected ? f.tile : current;
        if (current == new_tile || !visited.first(id)) {
            stack.pop_back();
            continue;
        }
        if (auto w = host.write_tile(id, new_tile); !w) return w;
        if (auto r = host.recalc(id, level); !r) return r;
        host.record_changed_cell(q.coord(id));
        stack.back() = Frame{f.x, f.y, true, false, region, 0};
    }
    return {};
}

}  // namespace iso_tile_flood

}  // namespace zarnik::map::terrain
