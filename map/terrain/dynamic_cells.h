#pragma once
// Every cell that changed during play, with its mutable terrain state after
// the last change: saved with the world, folded into the state hash and
// written back into a freshly built grid after a load.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <utility>

#include "map/terrain/grid.h"
#include "util/save/saved.h"
#include "util/save/state_hasher.h"

namespace zarnik::map::terrain {

struct DynamicTerrainCellState {
    std::int32_t final_tile_index = 0;
    std::uint8_t final_sub_tile = 0;
    bool is_wood_bridge_repair_tile = false;
    std::uint8_t level = 0;
    bool filled_clear = false;
    std::optional<std::uint16_t> tileset_index;
    std::uint8_t land_type = 0;
    std::uint8_t slope_type = 0;
    std::uint8_t template_height = 0;
    std::int8_t height_in_pixels = 0;
    std::int32_t render_offset_x = 0;
    std::int32_t render_offset_y = 0;
    SpeedCostProfile speed_costs;
    bool accepts_smudge = false;
    bool allows_amberite = false;
    std::uint8_t variant = 0;
    bool has_ramp = false;
    std::optional<RampDirection> canonical_ramp;
    bool ground_walk_blocked = false;
    bool overlay_blocks = false;
    std::optional<std::uint8_t> overlay_zone_type;
    std::uint8_t zone_type = 0;
    bool base_ground_walk_blocked = false;
    bool base_build_blocked = false;
    std::uint8_t base_land_type = 0;
    SpeedCostProfile base_speed_costs;
    bool has_bridge_deck = false;
    bool bridge_walkable = false;
    bool bridge_transition = false;
    std::uint8_t bridge_deck_level = 0;
    std::optional<BridgeLayer> bridge_layer;
    BridgeCellFacts bridge_facts;
    std::array<std::uint8_t, 3> radar_left{};
    std::array<std::uint8_t, 3> radar_right{};
    bool has_damaged_data = false;

    friend bool operator==(const DynamicTerrainCellState&, const DynamicTerrainCellState&) = default;
    ZARNIK_SAVED(DynamicTerrainCellState, final_tile_index, final_sub_tile, is_wood_bridge_repair_tile, level,
                 filled_clear, tileset_index, land_type, slope_type, template_height, height_in_pixels,
                 render_offset_x, render_offset_y, speed_costs, accepts_smudge, allows_amberite, variant, has_ramp,
                 canonical_ramp, ground_walk_blocked, overlay_blocks, overlay_zone_type, zone_type,
                 base_ground_walk_blocked, base_build_blocked, base_land_type, base_speed_costs, has_bridge_deck,
                 bridge_walkable, bridge_transition, bridge_deck_level, bridge_layer, bridge_facts, radar_left,
                 radar_right, has_damaged_data)

    static DynamicTerrainCellState of(const ResolvedTerrainCell& c);
    void write_into(ResolvedTerrainCell& c) const;
    // Whether every code of the state lies in its table (land, zone, slope,
    // bridge anchor below `cell_count`): a saved state from outside may not.
    bool valid_codes(std::uint64_t cell_count) const noexcept;
};

using DynamicCellKey = std::pair<std::uint16_t, std::uint16_t>;

struct DynamicTerrainCells {
    std::map<DynamicCellKey, DynamicTerrainCellState> cells;
    friend bool operator==(const DynamicTerrainCells&, const DynamicTerrainCells&) = default;
    ZARNIK_SAVED_NEWTYPE(DynamicTerrainCells, cells)

    void clear() { cells.clear(); }
    void record(const ResolvedTerrainCell& c) { cells.insert_or_assign({c.rx, c.ry}, DynamicTerrainCellState::of(c)); }
    // Writes every entry into the grid in key order; the key of the first one
    // that could not be applied, none when all were.
    std::optional<DynamicCellKey> apply_to(ResolvedTerrainGrid& grid) const;
    void hash_simulation(util::save::StateHasher& h) const;
};

// Writes one saved cell state into the grid: false, with the grid untouched,
// for a cell outside the grid or the allocation mask or a state whose codes
// are out of range.
bool apply_dynamic_cell_state(ResolvedTerrainGrid& grid, std::uint16_t rx, std::uint16_t ry,
                              const DynamicTerrainCellState& state);

}  // namespace zarnik::map::terrain
