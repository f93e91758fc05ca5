#include "map/terrain/cells.h"

#include <algorithm>

#include "util/fatal.h"

namespace zarnik::map::terrain {

bool recalc_fields_eq(const ResolvedTerrainCell& a, const ResolvedTerrainCell& b) noexcept {
    return a.final_tile_index == b.final_tile_index && a.final_sub_tile == b.final_sub_tile &&
           a.is_wood_bridge_repair_tile == b.is_wood_bridge_repair_tile && a.level == b.level &&
           a.tileset_index == b.tileset_index && a.land_type == b.land_type && a.slope_type == b.slope_type &&
           a.template_height == b.template_height && a.height_in_pixels == b.height_in_pixels &&
           a.accepts_smudge == b.accepts_smudge && a.allows_amberite == b.allows_amberite &&
           a.has_ramp == b.has_ramp && a.canonical_ramp == b.canonical_ramp &&
           a.ground_walk_blocked == b.ground_walk_blocked && a.overlay_blocks == b.overlay_blocks &&
           a.overlay_zone_type == b.overlay_zone_type && a.outside_playfield == b.outside_playfield &&
           a.zone_type == b.zone_type && a.base_ground_walk_blocked == b.base_ground_walk_blocked &&
           a.base_build_blocked == b.base_build_blocked && a.base_land_type == b.base_land_type &&
           a.has_bridge_deck == b.has_bridge_deck && a.bridge_walkable == b.bridge_walkable &&
           a.bridge_transition == b.bridge_transition && a.bridge_deck_level == b.bridge_deck_level &&
           a.bridge_layer == b.bridge_layer && a.tube_index == b.tube_index && a.speed_costs == b.speed_costs &&
           a.base_speed_costs == b.base_speed_costs;
}

TerrainCells::TerrainCells(std::vector<ResolvedTerrainCell> records) {
    hot_.reserve(records.size());
    for (const auto& r : records) hot_.push_back(HotTerrainCell::of(r));
    cells_ = util::save::ChunkedVec<ResolvedTerrainCell>::from(std::move(records));
}

const ResolvedTerrainCell* TerrainCells::get(std::uint64_t i) const noexcept {
    if (shadow_ && shadow_->first == i) return &shadow_->second;
    return i < cells_.size() ? &cells_.index(i) : nullptr;
}

void TerrainCells::mark_dirty(std::uint64_t i) {
    if (hot_all_dirty_) return;
    if (hot_dirty_.size() >= kMaxDirty) {
        hot_all_dirty_ = true;
        hot_dirty_.clear();
        return;
    }
    if (std::find(hot_dirty_.begin(), hot_dirty_.end(), i) == hot_dirty_.end()) hot_dirty_.push_back(i);
}

ResolvedTerrainCell* TerrainCells::get_mut(std::uint64_t i) {
    if (shadow_ && shadow_->first == i) return &shadow_->second;
    mark_dirty(i);
    return cells_.get_mut(i);
}

const ResolvedTerrainCell& TerrainCells::index(std::uint64_t i) const {
    const auto* c = get(i);
    ZARNIK_ASSERT(c != nullptr, "terrain cell index in range");
    return *c;
}

ResolvedTerrainCell& TerrainCells::index_mut(std::uint64_t i) {
    auto* c = get_mut(i);
    ZARNIK_ASSERT(c != nullptr, "terrain cell index in range");
    return *c;
}

HotTerrainCell TerrainCells::hot_cell(std::uint64_t i) const {
    if (shadow_ && shadow_->first == i) return HotTerrainCell::of(shadow_->second);
    if (hot_all_dirty_ || std::find(hot_dirty_.begin(), hot_dirty_.end(), i) != hot_dirty_.end())
        return HotTerrainCell::of(cells_.index(i));
    ZARNIK_ASSERT(i < hot_.size(), "hot terrain cell index in range");
    return hot_[static_cast<std::size_t>(i)];
}

void TerrainCells::refresh_hot() {
    const auto n = cells_.size();
    const auto rebuild = [&] {
        hot_.clear();
        hot_.reserve(static_cast<std::size_t>(n));
        for (const auto& chunk : cells_.chunks())
            for (const auto& c : chunk) hot_.push_back(HotTerrainCell::of(c));
    };
    if (hot_all_dirty_) {
        if (hot_.size() != n) {
            rebuild();
        } else {
            std::size_t at = 0;
            for (const auto& chunk : cells_.chunks())
                for (const auto& c : chunk) hot_[at++] = HotTerrainCell::of(c);
        }
        hot_all_dirty_ = false;
    } else if (!hot_dirty_.empty()) {
        if (hot_.size() == n) {
            for (auto i : hot_dirty_)
                if (i < n) hot_[static_cast<std::size_t>(i)] = HotTerrainCell::of(cells_.index(i));
        } else {
            rebuild();
        }
    }
    hot_dirty_.clear();
}

void TerrainCells::sync_into(TerrainCells& dst) {
    refresh_hot();
    dst.refresh_hot();
    cells_.sync_into_ranges(dst.cells_, [&](std::uint64_t start, std::uint64_t end) {
        if (dst.hot_.size() != hot_.size() || (start == 0 && end == cells_.size())) {
            dst.hot_ = hot_;
            return;
        }
        const auto last = std::min<std::uint64_t>(end, hot_.size());
        std::copy(hot_.begin() + static_cast<std::ptrdiff_t>(start), hot_.begin() + static_cast<std::ptrdiff_t>(last),
                  dst.hot_.begin() + static_cast<std::ptrdiff_t>(start));
    });
    dst.shadow_.reset();
}

void TerrainCells::begin_shadow(std::uint64_t i) {
    shadow_.reset();
    if (i < cells_.size()) shadow_.emplace(i, cells_.index(i));
}

const ResolvedTerrainCell* TerrainCells::before_recalc(std::uint64_t i) const noexcept {
    return i < cells_.size() ? &cells_.index(i) : nullptr;
}

void TerrainCells::end_shadow() {
    if (!shadow_) return;
    auto [i, working] = std::move(*shadow_);
    shadow_.reset();
    ZARNIK_ASSERT(i < cells_.size(), "chunked index in range");
    if (recalc_fields_eq(working, cells_.index(i))) return;
    cells_.index_mut(i) = std::move(working);
    if (i < hot_.size()) hot_[static_cast<std::size_t>(i)] = HotTerrainCell::of(cells_.index(i));
}

}  // namespace zarnik::map::terrain
