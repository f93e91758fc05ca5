#pragma once
// The resolved terrain of one map: a record per real cell of the map's
// bounding rectangle with its tile, height, land, speeds, zone and bridge
// facts, the grid-wide tables later queries need, and the one shared
// fallback cell that answers every position outside the map.

#include <array>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "map/files/packed.h"
#include "map/terrain/cell.h"
#include "map/terrain/cells.h"
#include "map/terrain/shared_dummy.h"
#include "map/terrain/terrain_error.h"
#include "rules/model/terrain_rules.h"
#include "util/save/synced.h"

namespace zarnik::map::terrain {

// The largest grid side the classic cell numbering reaches.
inline constexpr std::uint32_t kMaxGridSide = 1024;

// The terrain facts of one cell of a theater tile.
struct TileMetadata {
    std::uint8_t land_type = 0;
    std::uint8_t slope_type = 0;
    bool has_ramp = false;
    std::uint8_t template_height = 0;
    std::int8_t height_in_pixels = 0;
    bool ground_blocked = false;
    bool build_blocked = false;
    SpeedCostProfile speed_costs;
    std::optional<std::uint16_t> tileset_index;
    // Whether the tile's file has an entry for the sub-tile; none when unknown.
    std::optional<bool> subtile_entry_valid;
    std::int32_t render_offset_x = 0;
    std::int32_t render_offset_y = 0;
    std::array<std::uint8_t, 3> radar_left{};
    std::array<std::uint8_t, 3> radar_right{};
    bool has_damaged_data = false;
    bool accepts_smudge = false;
    bool allows_amberite = false;
};

// Answers the metadata of (tile index, sub-tile); the theater binding supplies it.
using TileMetadataSource = std::function<TileMetadata(std::uint16_t tile, std::uint8_t sub_tile)>;

struct LevelSpan {
    std::int8_t min = 0;
    std::int8_t max = 0;
    friend bool operator==(const LevelSpan&, const LevelSpan&) = default;
};

struct TerrainBuildInputs {
    std::span<const files::MapCell> cells;
    // Tile facts; without one every tile resolves as plain Clear ground.
    const TileMetadataSource* tiles = nullptr;
    // The number of tiles of the theater; tiles at or past it are replaced.
    std::optional<std::uint32_t> tile_count;
    const rules::model::TerrainRules* terrain_rules = nullptr;
    std::uint16_t clear_tile = 0;
    std::optional<SharedCellDummy> shared_dummy;
};

struct ResolvedTerrainGrid {
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::array<SpeedCostProfile, 12> land_speed_costs{};
    TerrainCells cells;
    LevelSpan level_span;
    SharedCellDummy shared_cell_dummy;
    std::uint64_t mutation_epoch = 0;
    bool zone_types_cleared_by_user_load = false;
    std::optional<std::vector<bool>> native_allocated;
    util::save::Synced<std::vector<bool>> radar_color_valid;
    std::vector<TubeFact> tube_facts;
    std::vector<std::int16_t> native_tube_indices;
    std::vector<std::optional<std::int32_t>> tube_native_ids;
    std::uint16_t clear_tile_id = 0;
    std::optional<std::vector<bool>> tile_burrowing_permissions;
    std::vector<TerrainTileAnimation> tile_animations;

    // Builds the grid of a map's cells. Fails when a cell lies past the
    // native cell table or its tile data gives a slope past the slope tables.
    static std::expected<ResolvedTerrainGrid, TerrainError> build(const TerrainBuildInputs& inputs);

    // Makes `dst` (a presentation copy) equal to this grid; cell records move
    // only by the chunks written since the last synchronisation into `dst`,
    // and `dst` ends with a private fork of the fallback cell.
    void sync_into(ResolvedTerrainGrid& dst);

    std::uint64_t cell_count() const noexcept { return cells.size(); }
    const ResolvedTerrainCell* cell(std::uint16_t x, std::uint16_t y) const noexcept;
    bool allocated(std::uint64_t index) const noexcept {
        return !native_allocated || (index < native_allocated->size() && (*native_allocated)[index]);
    }
};

// Takes in a cell's level and, when its bridge facts fix a deck level d with
// d - 4 a signed 8-bit value, the bridge's art base level d - 4.
void widen_level_span(LevelSpan& span, const ResolvedTerrainCell& c) noexcept;

// The zone class of a cell: 7 outside the playfield, an overlay's zone,
// 4 Water, 3 Beach, 6 when wheels cannot move, then the terrain object's.
std::uint8_t zone_type_rule(const ResolvedTerrainCell& c) noexcept;

}  // namespace zarnik::map::terrain
