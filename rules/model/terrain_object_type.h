#pragma once
// Terrain object types: the trees, rocks, lamp posts and veinholes placed on
// a map. The per-layer read state (saved, art_records.h) is folded into the
// final record at projection.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "rules/model/art_records.h"
#include "rules/model/foundation.h"
#include "rules/model/rules_error.h"

namespace zarnik::rules::model {

// The state a terrain type's layer reading starts with.
TerrainTypeReadState initial_terrain_read_state();

// The image a terrain type draws, as the layer reading keeps it.
struct TerrainImage {
    std::string image;
    bool theater = false;
    std::vector<std::string> shp_loads;
};

struct TerrainObjectType {
    std::string name;
    std::string image;
    std::string alpha_image;
    std::string armor = "wood";
    std::vector<TerrainRadarColorReadPass> radar_color_reads;
    std::string foundation = "1x1";
    std::int32_t animation_rate = 0;
    float animation_probability = 0.0f;
    std::int32_t armor_index = 6;
    std::int32_t strength = 0;
    std::int32_t temperate_occupation_bits = 7;
    std::int32_t snow_occupation_bits = 7;
    bool theater = false;
    bool is_logic = true;
    bool spawns_amberite = false;
    bool is_animated = false;
    bool immune = false;
    bool legal_target = false;
    bool is_flammable = false;
    bool bombable = true;
    bool insignificant = true;
    bool radar_invisible = true;
    bool water_bound = false;
    bool is_veinhole = false;
    bool occupies_cells = false;
    bool has_image = false;
    // Left unset by the reader; for the record's consumers.
    std::optional<std::string> extra_name;
    std::int32_t extra_a = 0, extra_b = 0;

    // The cells the object covers; a foundation beyond the eight native
    // terrain lists is an invalid value.
    std::expected<std::vector<CellOffset>, RulesError> occupied_cell_offsets() const;
};

}  // namespace zarnik::rules::model
