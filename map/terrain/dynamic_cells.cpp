#include "map/terrain/dynamic_cells.h"

namespace zarnik::map::terrain {

namespace {

// The fields a runtime change may touch, in saved order, applied to a pair of records.
#define ZARNIK_DYNAMIC_FIELDS(X)                                                                                   \
    X(final_tile_index) X(final_sub_tile) X(is_wood_bridge_repair_tile) X(filled_clear) X(tileset_index)            \
    X(land_type) X(slope_type) X(template_height) X(height_in_pixels) X(render_offset_x) X(render_offset_y)          \
    X(speed_costs) X(accepts_smudge) X(allows_amberite) X(variant) X(has_ramp) X(canonical_ramp)                     \
    X(ground_walk_blocked) X(overlay_blocks) X(overlay_zone_type) X(zone_type) X(base_ground_walk_blocked)           \
    X(base_build_blocked) X(base_land_type) X(base_speed_costs) X(has_bridge_deck) X(bridge_walkable)                \
    X(bridge_transition) X(bridge_deck_level) X(bridge_layer) X(bridge_facts) X(radar_left) X(radar_right)           \
    X(has_damaged_data)

template <typename T>
void hash_optional(util::save::StateHasher& h, const std::optional<T>& v, auto&& each) {
    h.write_word(std::uint8_t{v.has_value()});
    if (v) each(*v);
}

void hash_zero_colour(util::save::StateHasher& h) {
    const std::array<std::uint8_t, 3> zero{};
    h.write_word(std::uint64_t{3});
    h.write(zero);
}

}  // namespace

DynamicTerrainCellState DynamicTerrainCellState::of(const ResolvedTerrainCell& c) {
    DynamicTerrainCellState s;
#define X(f) s.f = c.f;
    ZARNIK_DYNAMIC_FIELDS(X)
#undef X
    s.level = c.level;
    return s;
}

void DynamicTerrainCellState::write_into(ResolvedTerrainCell& c) const {
#define X(f) c.f = f;
    ZARNIK_DYNAMIC_FIELDS(X)
#undef X
    c.level = level;
}

bool DynamicTerrainCellState::valid_codes(std::uint64_t cell_count) const noexcept {
    if (land_type > kMaxLandType || base_land_type > kMaxLandType || slope_type > kMaxSlopeType || zone_type > 7)
        return false;
    if (overlay_zone_type && *overlay_zone_type > 7) return false;
    if (bridge_facts.native_anchor)
        if (const auto a = real_index(*bridge_facts.native_anchor); a && *a >= cell_count) return false;
    return true;
}

bool apply_dynamic_cell_state(ResolvedTerrainGrid& grid, std::uint16_t rx, std::uint16_t ry,
                              const DynamicTerrainCellState& state) {
    if (rx >= grid.width || ry >= grid.height) return false;
    const std::uint64_t i = std::uint64_t{ry} * grid.width + rx;
    if (i >= grid.cell_count() || !grid.allocated(i)) return false;
    if (!state.valid_codes(grid.cell_count())) return false;
    auto& c = grid.cells.index_mut(i);
    const bool unchanged = c.final_tile_index == state.final_tile_index &&
                           c.final_sub_tile == state.final_sub_tile && c.variant == state.variant;
    state.write_into(c);
    widen_level_span(grid.level_span, c);
    if (!unchanged && i < grid.radar_color_valid->size())
        grid.radar_color_valid.get_mut()[static_cast<std::size_t>(i)] = true;
    grid.cells.refresh_hot();
    return true;
}

std::optional<DynamicCellKey> DynamicTerrainCells::apply_to(ResolvedTerrainGrid& grid) const {
    for (const auto& [key, state] : cells)
        if (!apply_dynamic_cell_state(grid, key.first, key.second, state)) return key;
    return std::nullopt;
}

void DynamicTerrainCells::hash_simulation(util::save::StateHasher& h) const {
    h.write_word(std::uint64_t{cells.size()});
    for (const auto& [key, s] : cells) {
        h.write_word(key.first);
        h.write_word(key.second);
        h.write_word(s.final_tile_index);
        h.write_word(s.final_sub_tile);
        h.write_word(s.is_wood_bridge_repair_tile);
        h.write_word(s.level);
        h.write_word(s.filled_clear);
        hash_optional(h, s.tileset_index, [&](auto v) { h.write_word(v); });
        h.write_word(s.land_type);
        h.write_word(s.slope_type);
        h.write_word(s.template_height);
        h.write_word(s.height_in_pixels);
        h.write_word(std::int32_t{0});  // render offsets: presentation only
        h.write_word(std::int32_t{0});
        s.speed_costs.hash_into(h);
        h.write_word(s.accepts_smudge);
        h.write_word(s.allows_amberite);
        h.write_word(std::uint8_t{0});  // variant: presentation only
        h.write_word(s.has_ramp);
        hash_optional(h, s.canonical_ramp, [&](auto v) { h.write_word(static_cast<std::uint32_t>(v)); });
        h.write_word(s.ground_walk_blocked);
        h.write_word(s.overlay_blocks);
        hash_optional(h, s.overlay_zone_type, [&](auto v) { h.write_word(v); });
        h.write_word(s.zone_type);
        h.write_word(s.base_ground_walk_blocked);
        h.write_word(s.base_build_blocked);
        h.write_word(s.base_land_type);
        s.base_speed_costs.hash_into(h);
        h.write_word(s.has_bridge_deck);
        h.write_word(s.bridge_walkable);
        h.write_word(s.bridge_transition);
        h.write_word(s.bridge_deck_level);
        hash_optional(h, s.bridge_layer, [&](const BridgeLayer& l) {
            h.write_word(l.deck_level);
            h.write_word(static_cast<std::uint32_t>(l.direction));
        });
        const auto& f = s.bridge_facts;
        h.write_word(f.raw_flags);
        h.write_word(static_cast<std::uint32_t>(f.family));
        hash_optional(h, f.direction, [&](auto v) { h.write_word(v); });
        hash_optional(h, f.anchor, [&](const BridgeAnchorRelation& a) {
            h.write_word(a.anchor.first);
            h.write_word(a.anchor.second);
            h.write_word(static_cast<std::uint32_t>(a.slot));
            h.write_word(static_cast<std::uint32_t>(a.family));
            h.write_word(a.direction);
        });
        hash_optional(h, f.native_anchor, [&](const NativeCellIdentity& id) {
            const auto real = real_index(id);
            h.write_word(std::uint32_t{real ? 0u : 1u});
            if (real) h.write_word(*real);
        });
        hash_optional(h, f.fixed_deck_level, [&](auto v) { h.write_word(v); });
        hash_zero_colour(h);  // radar colours: presentation only
        hash_zero_colour(h);
        h.write_word(s.has_damaged_data);
    }
}

}  // namespace zarnik::map::terrain
