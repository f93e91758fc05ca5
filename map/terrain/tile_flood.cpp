#include "map/terrain/tile_flood.h"

namespace zarnik::map::terrain {

bool pavement_gate(const ResolvedTerrainGrid& grid, const NativeCellIdentity& id) {
    const auto i = real_index(id);
    if (!i) return false;
    return grid.cells.index(*i).has_damaged_data;
}

bool pavement_damaged_at(const ResolvedTerrainGrid& grid, std::uint16_t x, std::uint16_t y) {
    if (x >= grid.width || y >= grid.height) return false;
    const std::uint64_t i = std::uint64_t{y} * grid.width + x;
    if (i >= grid.cell_count() || !grid.allocated(i)) return false;
    return (grid.cells.hot_cell(i).raw_flags & kPavementDamaged) != 0;
}

void write_pavement_flags(ResolvedTerrainGrid& grid, const NativeCellIdentity& id, std::uint32_t flags) {
    if (const auto i = real_index(id)) {
        grid.cells.index_mut(*i).bridge_facts.raw_flags = flags;
        return;
    }
    grid.shared_cell_dummy.set_raw_flags(flags);
}

}  // namespace zarnik::map::terrain
