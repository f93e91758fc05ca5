#include "map/terrain/saved_template.h"

#include <fmt/format.h>

namespace zarnik::map::terrain {

namespace {

using Kind = SavedTerrainError::Kind;

SavedTerrainError error(Kind k, std::uint64_t index = 0, std::uint64_t value = 0) {
    SavedTerrainError e;
    e.kind = k;
    e.index = index;
    e.value = value;
    return e;
}

SavedTerrainError storage(std::string plane, std::uint64_t expected, std::uint64_t found) {
    SavedTerrainError e = error(Kind::Storage, expected, found);
    e.text = std::move(plane);
    return e;
}

bool all_set(const std::vector<bool>& v) {
    for (bool b : v)
        if (!b) return false;
    return true;
}

}  // namespace

std::string SavedTerrainError::display() const {
    switch (kind) {
        case Kind::BaselineOnlyLand: return "saved terrain has no captured live Cell Land values";
        case Kind::LiveLandShape: return "live Cell Land dimensions or allocation differ from the saved terrain";
        case Kind::Land: return fmt::format("saved terrain cell {} has invalid LandType {}", index, value);
        case Kind::Dimensions:
            return fmt::format("saved terrain dimensions {}x{} exceed the native cell table", value, height);
        case Kind::Storage:
            return fmt::format("saved terrain {} storage has {} entries, expected {}", text, value, index);
        case Kind::Coordinate:
            return fmt::format("saved terrain cell {} has coordinate ({}, {}), expected ({}, {})", index, found.first,
                               found.second, expected.first, expected.second);
        case Kind::TubeReference: return fmt::format("saved terrain cell {} references missing Tube {}", index, value);
        case Kind::Slope:
            return fmt::format("saved terrain cell {} has slope {}, past the slope tables", index, value);
        case Kind::AnimationCell:
            return fmt::format("saved terrain animation {} has no allocated cell at ({}, {})", index, found.first,
                               found.second);
        case Kind::Assets: return "saved terrain resident assets: " + text;
        case Kind::TilePermissions:
            return fmt::format("saved terrain has {} tile permissions, beyond the physical tile registry limit", index);
        case Kind::Zone: return fmt::format("saved terrain cell {} has invalid zone type {}", index, value);
        case Kind::BridgeAnchor:
            return fmt::format("saved terrain cell {} has a bridge anchor at missing cell {}", index, value);
        case Kind::TubeCount:
            return fmt::format("saved terrain has {} Tubes, beyond the native Tube index range", index);
    }
    return "saved terrain error";
}

std::expected<void, SavedTerrainError> SavedTerrainTemplate::validate() const {
    const std::uint64_t w = width;
    const std::uint64_t h = height;
    if (w > kMaxGridSide || h > kMaxGridSide || ((w == 0) != (h == 0))) {
        auto e = error(Kind::Dimensions, 0, w);
        e.height = h;
        return std::unexpected(e);
    }
    const std::uint64_t n = w * h;
    if (cells.size() != n) return std::unexpected(storage("cells", n, cells.size()));
    if (radar_color_valid.size() != n) return std::unexpected(storage("radar validity", n, radar_color_valid.size()));
    if (native_tube_indices.size() != n)
        return std::unexpected(storage("native Tube indices", n, native_tube_indices.size()));
    if (native_allocated && native_allocated->size() != n)
        return std::unexpected(storage("allocation", n, native_allocated->size()));
    if (tube_native_ids.size() != tube_facts.size())
        return std::unexpected(storage("Tube native identities", tube_facts.size(), tube_native_ids.size()));
    // Tube indices are 16 bits with the top bit meaning none: more tubes
    // than that would alias.
    if (tube_facts.size() > 0x7FFF) return std::unexpected(error(Kind::TubeCount, tube_facts.size()));
    if (tile_burrowing_permissions && tile_burrowing_permissions->size() > 65535)
        return std::unexpected(error(Kind::TilePermissions, tile_burrowing_permissions->size()));
    for (std::uint64_t i = 0; w > 0 && i < n; ++i) {
        const auto& c = cells[i];
        if (c.rx != i % w || c.ry != i / w) {
            auto e = error(Kind::Coordinate, i);
            e.found = {c.rx, c.ry};
            e.expected = {i % w, i / w};
            return std::unexpected(e);
        }
        if (c.tube_index && *c.tube_index >= tube_native_ids.size())
            return std::unexpected(error(Kind::TubeReference, i, *c.tube_index));
        if (c.slope_type > kMaxSlopeType) return std::unexpected(error(Kind::Slope, i, c.slope_type));
        if (c.land_type > kMaxLandType) return std::unexpected(error(Kind::Land, i, c.land_type));
        if (c.base_land_type > kMaxLandType) return std::unexpected(error(Kind::Land, i, c.base_land_type));
        if (c.zone_type > 7) return std::unexpected(error(Kind::Zone, i, c.zone_type));
        if (c.overlay_zone_type && *c.overlay_zone_type > 7)
            return std::unexpected(error(Kind::Zone, i, *c.overlay_zone_type));
        if (c.bridge_facts.native_anchor)
            if (const auto a = real_index(*c.bridge_facts.native_anchor); a && *a >= n)
                return std::unexpected(error(Kind::BridgeAnchor, i, *a));
    }
    for (std::uint64_t j = 0; j < tile_animations.size(); ++j) {
        const auto& a = tile_animations[j];
        const bool inside = a.rx < w && a.ry < h;
        const bool ok = inside && (!native_allocated || (*native_allocated)[std::uint64_t{a.ry} * w + a.rx]);
        if (!ok) {
            auto e = error(Kind::AnimationCell, j);
            e.found = {a.rx, a.ry};
            return std::unexpected(e);
        }
    }
    return {};
}

std::expected<SavedTerrainTemplate, SavedTerrainError> SavedTerrainTemplate::capture(const ResolvedTerrainGrid& grid) {
    SavedTerrainTemplate t;
    t.width = grid.width;
    t.height = grid.height;
    t.cells = grid.cells.committed().to_vec();
    if (const auto s = grid.cells.shadow_index())
        if (const auto* working = grid.cells.get(*s)) t.cells[static_cast<std::size_t>(*s)] = *working;
    t.native_allocated = grid.native_allocated;
    t.radar_color_valid = grid.radar_color_valid.get();
    t.tube_facts = grid.tube_facts;
    t.native_tube_indices = grid.native_tube_indices;
    t.tube_native_ids = grid.tube_native_ids;
    t.tile_animations = grid.tile_animations;
    t.tile_burrowing_permissions = grid.tile_burrowing_permissions;
    if (auto ok = t.validate(); !ok) return std::unexpected(ok.error());
    return t;
}

std::expected<void, SavedTerrainError> SavedTerrainTemplate::capture_live_cell_land(const ResolvedTerrainGrid& live) {
    if (auto ok = validate(); !ok) return ok;
    const std::uint64_t n = cells.size();
    if (live.width != width || live.height != height || live.cell_count() != n ||
        (live.native_allocated && live.native_allocated->size() != n))
        return std::unexpected(error(Kind::LiveLandShape));
    const bool masks_agree =
        (!native_allocated && !live.native_allocated) ||
        (native_allocated && live.native_allocated && *native_allocated == *live.native_allocated) ||
        (!native_allocated && all_set(*live.native_allocated)) || (!live.native_allocated && all_set(*native_allocated));
    if (!masks_agree) return std::unexpected(error(Kind::LiveLandShape));
    const auto tested = [&](std::uint64_t i) { return !native_allocated || (*native_allocated)[i]; };
    for (std::uint64_t i = 0; i < n; ++i)
        if (tested(i) && live.cells.index(i).land_type > kMaxLandType)
            return std::unexpected(error(Kind::Land, i, live.cells.index(i).land_type));
    for (std::uint64_t i = 0; i < n; ++i)
        if (tested(i)) cells[i].land_type = live.cells.index(i).land_type;
    land_role = SavedLandRole::LiveEffective;
    return {};
}

std::expected<UserLoadLandValues, SavedTerrainError> SavedTerrainTemplate::user_load_land_values() const {
    if (auto ok = validate(); !ok) return std::unexpected(ok.error());
    if (land_role == SavedLandRole::Baseline) return std::unexpected(error(Kind::BaselineOnlyLand));
    UserLoadLandValues out{width, height, {}};
    out.values.reserve(cells.size());
    for (std::uint64_t i = 0; i < cells.size(); ++i) {
        if (native_allocated && !(*native_allocated)[i]) {
            out.values.emplace_back();
            continue;
        }
        if (cells[i].land_type > kMaxLandType) return std::unexpected(error(Kind::Land, i, cells[i].land_type));
        out.values.emplace_back(cells[i].land_type);
    }
    return out;
}

std::expected<void, SavedTerrainError> restore_user_loaded_land(ResolvedTerrainGrid& grid,
                                                                const UserLoadLandValues& values) {
    const std::uint64_t n = grid.cell_count();
    if (grid.width != values.width || grid.height != values.height || values.values.size() != n)
        return std::unexpected(error(Kind::LiveLandShape));
    for (std::uint64_t i = 0; i < n; ++i)
        if (values.values[i].has_value() != grid.allocated(i)) return std::unexpected(error(Kind::LiveLandShape));
    for (std::uint64_t i = 0; i < n; ++i) {
        const auto v = values.values[i];
        if (!v) continue;
        auto& c = grid.cells.index_mut(i);
        c.land_type = *v;
        c.speed_costs = *v <= kMaxLandType ? grid.land_speed_costs[*v] : SpeedCostProfile{};
        c.ground_walk_blocked = ((*v >= 2 && *v <= 4) && !c.canonical_ramp) || c.terrain_object_blocks || c.overlay_blocks;
        c.zone_type = 0;
    }
    grid.cells.refresh_hot();
    grid.zone_types_cleared_by_user_load = true;
    return {};
}

std::expected<ResolvedTerrainGrid, SavedTerrainError> SavedTerrainTemplate::restore_values(SavedTerrainTemplate tmpl,
                                                                                          SharedCellDummy dummy) {
    if (auto ok = tmpl.validate(); !ok) return std::unexpected(ok.error());
    ResolvedTerrainGrid grid;
    grid.width = tmpl.width;
    grid.height = tmpl.height;
    for (const auto& c : tmpl.cells) widen_level_span(grid.level_span, c);
    grid.cells = TerrainCells(std::move(tmpl.cells));
    grid.native_allocated = std::move(tmpl.native_allocated);
    grid.radar_color_valid = util::save::Synced<std::vector<bool>>(std::move(tmpl.radar_color_valid));
    grid.tube_facts = std::move(tmpl.tube_facts);
    grid.native_tube_indices = std::move(tmpl.native_tube_indices);
    grid.tube_native_ids = std::move(tmpl.tube_native_ids);
    grid.tile_animations = std::move(tmpl.tile_animations);
    grid.tile_burrowing_permissions = std::move(tmpl.tile_burrowing_permissions);
    grid.shared_cell_dummy = std::move(dummy);
    return grid;
}

}  // namespace zarnik::map::terrain
