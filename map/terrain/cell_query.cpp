#include "map/terrain/cell_query.h"

#include "util/fatal.h"
#include "util/wrapping.h"

namespace zarnik::map::terrain {

namespace {

// The wrapped lookup: (y << shift) + x split back by the classic numbering.
std::optional<std::uint64_t> wrapped_index(std::uint16_t w, std::uint16_t h, std::int64_t x, std::int64_t y,
                                           const auto& allocated) noexcept {
    const bool large = w > 512 || h > 512;
    const unsigned shift = large ? 10u : 9u;
    const std::int64_t number = y * (std::int64_t{1} << shift) + x;
    if (static_cast<std::uint64_t>(number) >= (std::uint64_t{1} << (2 * shift))) return std::nullopt;
    const auto xx = static_cast<std::uint64_t>(number) & ((std::uint64_t{1} << shift) - 1);
    const auto yy = static_cast<std::uint64_t>(number) >> shift;
    if (xx >= w || yy >= h) return std::nullopt;
    const std::uint64_t index = yy * w + xx;
    return allocated(index) ? std::optional(index) : std::nullopt;
}

bool direct(std::uint16_t w, std::uint16_t h, std::int64_t x, std::int64_t y) noexcept {
    return x >= 0 && y >= 0 && x < w && y < h && w <= kMaxGridSide && h <= kMaxGridSide;
}

}  // namespace

std::optional<std::uint64_t> native_resolved_cell_index(std::uint16_t width, std::uint16_t height,
                                                        const std::vector<bool>* allocated, std::uint64_t stored,
                                                        std::int32_t x, std::int32_t y) noexcept {
    const auto ok = [&](std::uint64_t i) {
        return i < stored && (allocated == nullptr || (i < allocated->size() && (*allocated)[i]));
    };
    if (direct(width, height, x, y)) {
        const std::uint64_t i = std::uint64_t(y) * width + std::uint64_t(x);
        return ok(i) ? std::optional(i) : std::nullopt;
    }
    return wrapped_index(width, height, x, y, ok);
}

NativeCellQuery NativeCellQuery::for_local_input(const ResolvedTerrainGrid& grid, bool isolated) {
    return NativeCellQuery(grid, isolated ? grid.shared_cell_dummy.fork_query_identity() : grid.shared_cell_dummy);
}

NativeCellIdentity NativeCellQuery::lookup_slow(std::int16_t x, std::int16_t y) const {
    const auto alloc = grid_->native_allocated ? &*grid_->native_allocated : nullptr;
    if (auto i = native_resolved_cell_index(grid_->width, grid_->height, alloc, grid_->cells.size(), x, y))
        return real_cell(*i);
    dummy_.stamp_coord(x, y);
    return dummy_cell();
}

NativeCellIdentity NativeCellQuery::lookup_world(std::int32_t wx, std::int32_t wy) const {
    const std::uint16_t w = grid_->width;
    const std::uint16_t h = grid_->height;
    const std::int32_t cx = wx / 256;
    const std::int32_t cy = wy / 256;
    const auto ok = [&](std::uint64_t i) { return allocated_real(i); };
    if (w <= kMaxGridSide && h <= kMaxGridSide && wx >= 0 && wy >= 0 && cx < w && cy < h) {
        const std::uint64_t i = std::uint64_t(cy) * w + std::uint64_t(cx);
        if (ok(i)) return real_cell(i);
    } else {
        const bool large = w > 512 || h > 512;
        const unsigned shift = large ? 10u : 9u;
        const std::int32_t number = util::wrapping_add(util::wrapping_mul(cy, std::int32_t{1} << shift), cx);
        if (number >= 0) {
            if (auto i = wrapped_index(w, h, number & ((1 << shift) - 1), number >> shift, ok))
                return real_cell(*i);
        }
    }
    dummy_.stamp_coord(static_cast<std::int16_t>(cx), static_cast<std::int16_t>(cy));
    return dummy_cell();
}

std::pair<std::uint16_t, std::uint16_t> NativeCellQuery::coord(const NativeCellIdentity& id) const {
    if (auto i = real_index(id)) {
        const std::uint64_t w = grid_->width == 0 ? 1 : grid_->width;
        return {static_cast<std::uint16_t>(*i % w), static_cast<std::uint16_t>(*i / w)};
    }
    return dummy_.coord();
}

NativeCellIdentity NativeCellQuery::neighbor(const NativeCellIdentity& id, std::uint8_t direction) const {
    if (direction > 7) return id;
    const auto [x, y] = coord(id);
    const auto [dx, dy] = kDirections[direction];
    return lookup(static_cast<std::int16_t>(x + dx), static_cast<std::int16_t>(y + dy));
}

std::pair<std::uint8_t, std::uint32_t> NativeCellQuery::projection_view(std::int16_t x, std::int16_t y) const {
    const auto id = lookup(x, y);
    if (auto i = real_index(id)) {
        const auto hot = grid_->cells.hot_cell(*i);
        return {hot.level, hot.raw_flags & kBridgeFlags};
    }
    return {static_cast<std::uint8_t>(dummy_.cell_word() >> 32), dummy_.bridge_flags_0x1180()};
}

bool NativeCellQuery::is_tube_cell(const NativeCellIdentity& id) const {
    std::int32_t land = 0;
    std::int16_t tube = -1;
    if (auto i = real_index(id)) {
        land = grid_->cells.hot_cell(*i).land_type;
        ZARNIK_ASSERT(*i < grid_->native_tube_indices.size(), "tube cell index within the native tube indices");
        tube = grid_->native_tube_indices[static_cast<std::size_t>(*i)];
    } else {
        land = dummy_.land_type();
        tube = grid_->shared_cell_dummy.raw_tube_index();
    }
    return land == kLandTunnel && !grid_->tube_facts.empty() && tube >= 0 &&
           static_cast<std::size_t>(tube) < grid_->tube_facts.size();
}

bool NativeCellQuery::is_at_tube_entrance(const NativeCellIdentity& c0) const {
    if (is_tube_cell(c0)) return true;
    const auto s1 = neighbor(c0, kDirSE);
    const auto s2 = neighbor(s1, kDirSE);
    if (is_tube_cell(s1) || is_tube_cell(s2)) return true;
    const auto s3 = neighbor(s1, kDirS);
    const auto s4 = neighbor(s1, kDirE);
    return is_tube_cell(s3) || is_tube_cell(s4);
}

bool NativeCellQuery::is_near_tube_northwest(const NativeCellIdentity& c0) const {
    if (is_tube_cell(c0)) return true;
    for (const std::uint8_t d : {kDirN, kDirW}) {
        const auto c1 = neighbor(c0, d);
        const auto c2 = neighbor(c1, d);
        const bool t2 = is_tube_cell(c2);
        if (is_tube_cell(c1) && !t2) return true;
        const auto c3 = neighbor(c2, d);
        if (!t2) continue;
        if (!is_tube_cell(c3)) return true;
    }
    return false;
}

std::optional<NativeCellIdentity> NativeLocalCellCursor::next_in_query(const std::array<std::int32_t, 5>& rect,
                                                                      const NativeCellQuery& query) {
    const auto [w, l, t, rw, rh] = rect;
    for (;;) {
        const std::int32_t cx = x;
        const std::int32_t cy = y;
        if (std::int64_t{cx} + cy > std::int64_t{w} + 2 * (std::int64_t{rh} + t) + 12) return std::nullopt;
        if (std::int64_t{cx} - cy < 2 * (std::int64_t{rw} + l) - w - 2) {
            x = cx + 1;
            y = cy - 1;
        } else {
            x = cx + 2 - rw;
            y = cy + rw - 1;
        }
        const auto sx = static_cast<std::int16_t>(cx);
        const auto sy = static_cast<std::int16_t>(cy);
        const auto id = query.lookup(sx, sy);
        std::int8_t level = 0;
        std::uint8_t slope = 0;
        if (auto i = real_index(id)) {
            const auto hot = query.grid().cells.hot_cell(*i);
            level = static_cast<std::int8_t>(hot.level);
            slope = hot.slope_type;
        } else {
            const auto word = query.fallback().cell_word();
            level = static_cast<std::int8_t>(word >> 32);
            slope = static_cast<std::uint8_t>(word >> 40);
        }
        const std::int64_t sum = std::int64_t{sx} + sy;
        const std::int64_t diff = std::int64_t{sx} - sy;
        std::int64_t base = std::int64_t{level} + w;
        if (slope != 0 && sum < std::int64_t{level} + w + 2 * std::int64_t{t} + 4) base += 1;
        if (diff < 2 * (std::int64_t{rw} + l) - w && -diff < std::int64_t{w} - 2 * l && sum > 2 * std::int64_t{t} + base &&
            sum <= base + 2 * (std::int64_t{rh} + t) + 2)
            return query.lookup(sx, sy);
    }
}

}  // namespace zarnik::map::terrain
