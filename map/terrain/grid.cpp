#include "map/terrain/grid.h"

#include <algorithm>
#include <unordered_map>


namespace zarnik::map::terrain {

namespace {

const rules::model::LandTypeSemantics* rules_row(const TerrainBuildInputs& in, std::uint8_t land) noexcept {
    if (in.terrain_rules == nullptr || land > kMaxLandType) return nullptr;
    return &in.terrain_rules->rows[land];
}

TileMetadata default_metadata(const TerrainBuildInputs& in) {
    TileMetadata m;
    if (const auto* row = rules_row(in, 0)) {
        m.speed_costs = row->speed_costs;
        m.ground_blocked = row->ground_blocked;
        m.build_blocked = !row->buildable;
    }
    return m;
}

}  // namespace

void widen_level_span(LevelSpan& span, const ResolvedTerrainCell& c) noexcept {
    const auto take = [&](std::int8_t l) {
        span.min = std::min(span.min, l);
        span.max = std::max(span.max, l);
    };
    take(static_cast<std::int8_t>(c.level));
    if (const auto d = c.bridge_facts.fixed_deck_level) {
        const std::int32_t base = std::int32_t{*d} - 4;
        if (base >= -128 && base <= 127) take(static_cast<std::int8_t>(base));
    }
}

std::uint8_t zone_type_rule(const ResolvedTerrainCell& c) noexcept {
    if (c.outside_playfield) return 7;
    if (c.overlay_zone_type) return *c.overlay_zone_type;
    if (c.land_type == 2) return 4;
    if (c.land_type == 6) return 3;
    if (c.speed_costs.wheel && rules::model::compare_speed_to_one_percent(*c.speed_costs.wheel) <= 1) return 6;
    if (!c.terrain_object_occupation) return 0;
    return *c.terrain_object_occupation == 7 ? 2 : 5;
}

const ResolvedTerrainCell* ResolvedTerrainGrid::cell(std::uint16_t x, std::uint16_t y) const noexcept {
    if (x >= width || y >= height) return nullptr;
    return cells.get(std::uint64_t{y} * width + x);
}

void ResolvedTerrainGrid::sync_into(ResolvedTerrainGrid& dst) {
    dst.width = width;
    dst.height = height;
    dst.land_speed_costs = land_speed_costs;
    dst.level_span = level_span;
    dst.mutation_epoch = mutation_epoch;
    dst.zone_types_cleared_by_user_load = zone_types_cleared_by_user_load;
    dst.tube_facts = tube_facts;
    if (dst.native_tube_indices != native_tube_indices) dst.native_tube_indices = native_tube_indices;
    dst.tube_native_ids = tube_native_ids;
    dst.clear_tile_id = clear_tile_id;
    dst.tile_burrowing_permissions = tile_burrowing_permissions;
    dst.tile_animations = tile_animations;
    cells.sync_into(dst.cells);
    if (dst.native_allocated != native_allocated) dst.native_allocated = native_allocated;
    radar_color_valid.sync_into_changed(dst.radar_color_valid);
    dst.shared_cell_dummy = shared_cell_dummy.fork_query_identity();
}

std::expected<ResolvedTerrainGrid, TerrainError> ResolvedTerrainGrid::build(const TerrainBuildInputs& in) {
    ResolvedTerrainGrid grid;
    if (in.shared_dummy) grid.shared_cell_dummy = *in.shared_dummy;
    grid.clear_tile_id = 0;

    // Dimensions first, so no crafted cell position can size the storage
    // past the native cell table.
    std::uint32_t w = 0;
    std::uint32_t h = 0;
    for (const auto& c : in.cells) {
        if (c.x >= kMaxGridSide || c.y >= kMaxGridSide)
            return std::unexpected(TerrainError{TerrainError::Kind::Dimensions, c.x, c.y, 0});
        w = std::max<std::uint32_t>(w, c.x + 1u);
        h = std::max<std::uint32_t>(h, c.y + 1u);
    }
    grid.width = static_cast<std::uint16_t>(w);
    grid.height = static_cast<std::uint16_t>(h);

    // Position -> the last cell of the list there; both sides are at most 1024.
    constexpr std::uint32_t kNone = 0xFFFFFFFFu;
    std::vector<std::uint32_t> by_position(std::size_t{w} * h, kNone);
    for (std::size_t i = 0; i < in.cells.size(); ++i)
        by_position[std::size_t{in.cells[i].y} * w + in.cells[i].x] = static_cast<std::uint32_t>(i);

    std::unordered_map<std::uint64_t, TileMetadata> cache;
    const auto metadata = [&](std::uint16_t tile, std::uint8_t sub) -> const TileMetadata& {
        const std::uint64_t key = tile | (std::uint64_t{sub} << 16);
        auto it = cache.find(key);
        if (it == cache.end())
            it = cache.emplace(key, in.tiles != nullptr ? (*in.tiles)(tile, sub) : default_metadata(in)).first;
        return it->second;
    };

    std::vector<ResolvedTerrainCell> records;
    records.reserve(std::size_t{w} * h);
    std::vector<bool> radar_valid;
    radar_valid.reserve(std::size_t{w} * h);
    for (std::uint32_t y = 0; y < h; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) {
            ResolvedTerrainCell c;
            c.rx = static_cast<std::uint16_t>(x);
            c.ry = static_cast<std::uint16_t>(y);
            const std::uint32_t found = by_position[std::size_t{y} * w + x];
            const files::MapCell* src = found == kNone ? nullptr : &in.cells[found];
            const std::int32_t t = src ? src->tile_index : 0;
            const std::uint8_t s = src ? src->sub_tile : 0;
            const bool invalid = src == nullptr || !has_tile(t) || (in.tile_count && std::uint32_t(t) >= *in.tile_count);
            const std::uint16_t u = invalid ? in.clear_tile : static_cast<std::uint16_t>(t);
            const std::uint8_t v = invalid ? 0 : s;
            const TileMetadata& m = metadata(u, v);
            if (m.slope_type > kMaxSlopeType)
                return std::unexpected(TerrainError{TerrainError::Kind::Slope, x, y, m.slope_type});
            const bool usable = m.subtile_entry_valid.value_or(true) || invalid;

            c.level = src ? src->level : 0;
            c.source_tile_index = src ? src->tile_index : -1;
            c.source_sub_tile = src ? src->sub_tile : 0;
            c.legacy_ice_byte = src ? src->ice_byte : 0;
            c.filled_clear = src == nullptr;
            c.base_land_type = m.land_type;
            c.land_type = m.land_type;
            c.base_speed_costs = m.speed_costs;
            c.speed_costs = m.speed_costs;
            if (!usable) {
                c.base_ground_walk_blocked = m.ground_blocked;
                c.base_build_blocked = m.build_blocked;
                c.final_tile_index = kNoTile;
                c.final_sub_tile = 0;
            } else {
                c.slope_type = m.slope_type;
                c.has_ramp = m.has_ramp;
                c.canonical_ramp = canonical_ramp_of(m.slope_type);
                c.tileset_index = m.tileset_index;
                c.base_ground_walk_blocked = c.canonical_ramp ? false : m.ground_blocked;
                c.base_build_blocked = m.build_blocked || c.canonical_ramp.has_value();
                c.final_tile_index = t;
                c.final_sub_tile = s;
                if (!invalid) {
                    c.accepts_smudge = m.accepts_smudge;
                    c.allows_amberite = m.allows_amberite;
                }
            }
            c.template_height = m.template_height;
            c.height_in_pixels = m.height_in_pixels;
            c.has_damaged_data = m.has_damaged_data;
            c.render_offset_x = m.render_offset_x;
            c.render_offset_y = m.render_offset_y;
            c.radar_left = m.radar_left;
            c.radar_right = m.radar_right;
            c.zone_type = zone_type_rule(c);
            c.ground_walk_blocked = c.canonical_ramp ? false : (usable ? c.base_ground_walk_blocked : m.ground_blocked);
            c.bridge_deck_level = c.level;
            radar_valid.push_back(m.subtile_entry_valid.value_or(false));
            records.push_back(std::move(c));
        }
    }

    for (const auto& c : records) widen_level_span(grid.level_span, c);
    grid.radar_color_valid = util::save::Synced<std::vector<bool>>(std::move(radar_valid));
    grid.native_tube_indices.assign(records.size(), -1);
    grid.cells = TerrainCells(std::move(records));
    if (in.terrain_rules != nullptr)
        for (std::size_t i = 0; i < 12; ++i) grid.land_speed_costs[i] = in.terrain_rules->rows[i].speed_costs;
    return grid;
}

}  // namespace zarnik::map::terrain
