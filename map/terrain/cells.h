#pragma once
// The cell storage of a terrain grid: the committed records in chunks of 256,
// a compact hot copy of the five fields nearly every lookup reads, and the
// private working copy of the one cell a recalculation is changing.

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "map/terrain/cell.h"
#include "util/save/synced.h"

namespace zarnik::map::terrain {

struct HotTerrainCell {
    std::uint8_t level = 0;
    std::uint8_t slope_type = 0;
    std::uint8_t land_type = 0;
    std::uint8_t zone_type = 0;
    std::uint32_t raw_flags = 0;
    friend bool operator==(const HotTerrainCell&, const HotTerrainCell&) = default;

    static HotTerrainCell of(const ResolvedTerrainCell& c) noexcept {
        return {c.level, c.slope_type, c.land_type, c.zone_type, c.bridge_facts.raw_flags};
    }
};

// Whether two records agree on every field a recalculation derives.
bool recalc_fields_eq(const ResolvedTerrainCell& a, const ResolvedTerrainCell& b) noexcept;

class TerrainCells {
public:
    static constexpr std::size_t kMaxDirty = 16;

    TerrainCells() = default;
    explicit TerrainCells(std::vector<ResolvedTerrainCell> records);

    std::uint64_t size() const noexcept { return cells_.size(); }

    const ResolvedTerrainCell* get(std::uint64_t i) const noexcept;
    ResolvedTerrainCell* get_mut(std::uint64_t i);
    const ResolvedTerrainCell& index(std::uint64_t i) const;
    ResolvedTerrainCell& index_mut(std::uint64_t i);

    HotTerrainCell hot_cell(std::uint64_t i) const;
    void refresh_hot();

    // Recalculation: the cell's reads and writes go to a working copy that
    // replaces the committed record only when a recalculated field changed.
    void begin_shadow(std::uint64_t i);
    const ResolvedTerrainCell* before_recalc(std::uint64_t i) const noexcept;
    void end_shadow();
    std::optional<std::uint64_t> shadow_index() const noexcept {
        return shadow_ ? std::optional<std::uint64_t>(shadow_->first) : std::nullopt;
    }

    bool hot_all_dirty() const noexcept { return hot_all_dirty_; }
    const std::vector<std::uint64_t>& hot_dirty_indices() const noexcept { return hot_dirty_; }

    // Makes `dst` equal to this storage, copying only the 256-record chunks
    // written since the last synchronisation into the same destination.
    void sync_into(TerrainCells& dst);

    // The committed records, for the grid's synchronisation and saving.
    const util::save::ChunkedVec<ResolvedTerrainCell>& committed() const noexcept { return cells_; }
    util::save::ChunkedVec<ResolvedTerrainCell>& committed_mut() noexcept { return cells_; }

private:
    void mark_dirty(std::uint64_t i);

    util::save::ChunkedVec<ResolvedTerrainCell> cells_;
    std::vector<HotTerrainCell> hot_;
    bool hot_all_dirty_ = false;
    std::vector<std::uint64_t> hot_dirty_;
    std::optional<std::pair<std::uint64_t, ResolvedTerrainCell>> shadow_;
};

}  // namespace zarnik::map::terrain
