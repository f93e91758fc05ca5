#include "map/files/authored_overlay.h"

namespace zarnik::map::files {

std::vector<CellXY> native_overlay_recalc_cells(std::int32_t w, std::int32_t h) {
    std::vector<CellXY> out;
    if (w < 1 || w > 1024 || h < 1 || h > 1024) return out;
    out.reserve(static_cast<std::size_t>(h) * static_cast<std::size_t>(2 * w - 1));
    std::int32_t x = 1, y = w, counter = w - 1;
    for (;;) {
        if (!(x - y < w && w < x + y && y - x < w && x + y <= w + 2 * h)) break;
        out.emplace_back(static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y));
        if (counter > 0) {
            ++x;
            --y;
            --counter;
        } else if ((w - x - y) % 2 != 0) {
            const std::int32_t nx = y + 1, ny = x;
            x = nx;
            y = ny;
            counter = w - 2;
        } else {
            const std::int32_t nx = y, ny = x + 1;
            x = nx;
            y = ny;
            counter = w - 1;
        }
    }
    return out;
}

LiveCellRef LiveOverlayCells::target(std::int32_t x, std::int32_t y) const {
    const auto sx = static_cast<std::int16_t>(x), sy = static_cast<std::int16_t>(y);
    const std::int64_t r = width_ <= 512 && height_ <= 512 ? 512 : 1024;
    const std::int64_t index = std::int64_t{sy} * r + sx;
    if (index >= 0 && index < r * r) {
        const auto cx = static_cast<std::size_t>(index % r), cy = static_cast<std::size_t>(index / r);
        const std::size_t at = cy * width_ + cx;
        if (cx < width_ && cy < height_ && at < cells_.size() && (!mask_ || (*mask_)[at] != 0)) {
            return {false, at, static_cast<std::uint16_t>(cx), static_cast<std::uint16_t>(cy)};
        }
    }
    return {true, 0, static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y)};
}

std::pair<std::uint32_t, std::uint8_t> LiveOverlayCells::read(const LiveCellRef& ref) const {
    if (ref.fallback) {
        const std::uint64_t word = fallback_ ? fallback_->overlay_word.load() : kNoOverlay;
        return {static_cast<std::uint32_t>(word), static_cast<std::uint8_t>(word >> 32)};
    }
    return {cells_[ref.index].identity, cells_[ref.index].data};
}

namespace {
void update_word(SharedFallbackCell* cell, std::uint64_t keep_mask, std::uint64_t bits) {
    if (cell == nullptr) return;
    std::uint64_t old = cell->overlay_word.load();
    while (!cell->overlay_word.compare_exchange_weak(old, (old & keep_mask) | bits)) {
    }
}
constexpr std::uint64_t kIdentityBits = 0xFFFFFFFFull;
constexpr std::uint64_t kDataBits = 0xFFull << 32;
}  // namespace

void LiveOverlayCells::write(const LiveCellRef& ref, std::uint32_t identity, std::uint8_t data) {
    if (ref.fallback) {
        update_word(fallback_.get(), ~(kIdentityBits | kDataBits), identity | (std::uint64_t{data} << 32));
        return;
    }
    cells_[ref.index] = {identity, data};
}

void LiveOverlayCells::write_identity(const LiveCellRef& ref, std::uint32_t identity) {
    if (ref.fallback) {
        update_word(fallback_.get(), ~kIdentityBits, identity);
        return;
    }
    cells_[ref.index].identity = identity;
}

void LiveOverlayCells::write_state(const LiveCellRef& ref, std::uint8_t data) {
    if (ref.fallback) {
        update_word(fallback_.get(), ~kDataBits, std::uint64_t{data} << 32);
        return;
    }
    cells_[ref.index].data = data;
}

void LiveOverlayCells::increment_wall_neighbor_count(const LiveCellRef& ref) {
    if (ref.fallback) {
        if (fallback_) fallback_->wall_neighbors.fetch_add(1);
        return;
    }
    ++walls_[ref.index];  // wraps: the count is a byte
}

std::uint8_t LiveOverlayCells::wall_neighbor_count(const LiveCellRef& ref) const {
    if (ref.fallback) return fallback_ ? fallback_->wall_neighbors.load() : 0;
    return walls_[ref.index];
}

FinalizedOverlay LiveOverlayCells::finish() && {
    FinalizedOverlay out{std::move(cells_), std::move(walls_), width_, height_};
    mask_.reset();
    fallback_.reset();
    return out;
}

}  // namespace zarnik::map::files
