#pragma once
// The whole resolved terrain as a saved game carries it: every cell record
// and the grid's per-cell tables, validated before a load trusts any of it,
// and restored into a grid whose theater facts are bound afterwards.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "map/terrain/grid.h"
#include "util/save/saved.h"

namespace zarnik::map::terrain {

enum class SavedLandRole : std::uint8_t { Baseline, LiveEffective };
ZARNIK_SAVED_ENUM(SavedLandRole, Baseline, LiveEffective)

struct SavedTerrainError {
    enum class Kind : std::uint8_t {
        BaselineOnlyLand,
        LiveLandShape,
        Land,
        Dimensions,
        Storage,
        Coordinate,
        TubeReference,
        Slope,
        AnimationCell,
        Assets,
        TilePermissions,
        Zone,
        BridgeAnchor,
        TubeCount,
    };
    Kind kind = Kind::Dimensions;
    std::uint64_t index = 0;  // cell, animation or count
    std::uint64_t value = 0;  // land, slope, tube, zone, anchor; width for Dimensions
    std::uint64_t height = 0;
    std::pair<std::uint64_t, std::uint64_t> found{};
    std::pair<std::uint64_t, std::uint64_t> expected{};
    std::string text;  // Storage: the plane; Assets: the catalog's message
    friend bool operator==(const SavedTerrainError&, const SavedTerrainError&) = default;

    std::string display() const;
};

// The land types of a template for a user load; absent where no cell is allocated.
struct UserLoadLandValues {
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::vector<std::optional<std::uint8_t>> values;
};

struct SavedTerrainTemplate {
    SavedLandRole land_role = SavedLandRole::Baseline;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::vector<ResolvedTerrainCell> cells;
    std::optional<std::vector<bool>> native_allocated;
    std::vector<bool> radar_color_valid;
    std::vector<TubeFact> tube_facts;
    std::vector<std::int16_t> native_tube_indices;
    std::vector<std::optional<std::int32_t>> tube_native_ids;
    std::vector<TerrainTileAnimation> tile_animations;
    std::optional<std::vector<bool>> tile_burrowing_permissions;
    friend bool operator==(const SavedTerrainTemplate&, const SavedTerrainTemplate&) = default;
    ZARNIK_SAVED(SavedTerrainTemplate, land_role, width, height, cells, native_allocated, radar_color_valid,
                 tube_facts, native_tube_indices, tube_native_ids, tile_animations, tile_burrowing_permissions)

    static std::expected<SavedTerrainTemplate, SavedTerrainError> capture(const ResolvedTerrainGrid& grid);
    std::expected<void, SavedTerrainError> validate() const;
    std::expected<void, SavedTerrainError> capture_live_cell_land(const ResolvedTerrainGrid& live);
    std::expected<UserLoadLandValues, SavedTerrainError> user_load_land_values() const;
    // Consumes the template; the theater's facts are bound to the grid afterwards.
    static std::expected<ResolvedTerrainGrid, SavedTerrainError> restore_values(SavedTerrainTemplate tmpl,
                                                                                SharedCellDummy dummy);
};

std::expected<void, SavedTerrainError> restore_user_loaded_land(ResolvedTerrainGrid& grid,
                                                                const UserLoadLandValues& values);

}  // namespace zarnik::map::terrain
