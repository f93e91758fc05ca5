#include "map/files/map_header.h"

#include <algorithm>
#include <cstdlib>

#include "map/files/map_ini.h"

namespace zarnik::map::files {

std::string read_map_theater(const rules::ini::IniFile& ini) {
    auto name = map_ini::read_name(map_ini::section_or_empty(ini, "Map"), "Theater", 128);
    if (!name) return "TEMPERATE";
    std::string out(*name);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

std::expected<MapHeader, MapError> parse_header(const rules::ini::IniFile& ini) {
    const rules::ini::IniSection* map = map_ini::find_section(ini, "Map");
    if (map == nullptr) return std::unexpected(MapError::missing_section("Map"));
    MapHeader h;
    h.theater = read_map_theater(ini);
    h.fill = map_ini::read_string(*map, "Fill", "Clear", 32);
    h.level = map_ini::read_int(*map, "Level", 0);
    auto size = map_ini::read_rect(*map, "Size", {1, 1, 50, 50});
    h.width = size[2];
    h.height = size[3];
    auto local = map_ini::read_rect(*map, "LocalSize", {0, 0, h.width, h.height});
    h.local_size = {local[0], local[1], local[2], local[3]};
    return h;
}

PlayfieldBounds PlayfieldBounds::from_map_header(const MapHeader& header) {
    return from_raw_local_size(header.width, header.height, header.local_size);
}

PlayfieldBounds PlayfieldBounds::from_raw_local_size(std::int32_t width, std::int32_t height, LocalSize rect) {
    std::int32_t left = 0, top = 0, w = 0, h = 0;
    if (width > 0 && height > 0 && rect.width > 0 && rect.height > 0) {
        bool empty = false;
        left = std::max(rect.x, 0);
        if (left >= width) empty = true;
        top = std::max(rect.y, 0);
        if (top >= height) empty = true;
        if (!empty) {
            w = std::min(rect.x + rect.width, width) - left;
            if (w <= 0) empty = true;
        }
        if (!empty) {
            h = std::min(rect.y + rect.height, height) - top;
            if (h <= 0) empty = true;
        }
        if (empty) left = top = w = h = 0;
    }
    PlayfieldBounds b;
    b.base = width;
    b.off_fc = left <= 2 ? 2 : left;
    b.off_100 = top <= 2 ? 2 : top;
    b.off_104 = std::min(w, width - b.off_fc - 2);
    b.off_108 = std::min(h, height - b.off_100 - 6);
    return b;
}

bool PlayfieldBounds::contains_height_aware_packed(std::int16_t x, std::int16_t y, std::int8_t level,
                                                   bool raised) const noexcept {
    const std::int32_t sx = x, sy = y;
    const std::int32_t sum = sx + sy;
    const std::int32_t diff = sx - sy;
    std::int32_t lift = base + level;
    if (raised && sum < lift + 2 * off_100 + 4) lift += 1;
    return lift + 2 * off_100 < sum && sum <= lift + 2 * (off_100 + off_108) + 2 &&
           diff < 2 * (off_fc + off_104) - base && sy - sx < base - 2 * off_fc;
}

std::pair<std::int32_t, std::int32_t> playfield_edge_cell(const PlayfieldBounds& b, std::int16_t x,
                                                          std::int16_t y) noexcept {
    const std::int32_t B = b.base, L = b.off_fc, T = b.off_100, W = b.off_104, H = b.off_108;
    std::int32_t column = B / 2 + ((static_cast<std::int32_t>(x) - y + (B & 1)) >> 1) - L;
    std::int32_t row = static_cast<std::int32_t>(x) + y - B - T;
    const std::int32_t cw = W / 2, ch = H / 2;
    if (std::abs(column - cw) < std::abs(row - ch)) {
        column = column >= cw ? W - 1 : 1;
    } else {
        row = row >= ch ? H - 1 : 1;
    }
    // The classic arithmetic wraps in 32 bits; the shifts see row + T unsigned.
    const auto u = [](std::int32_t v) { return static_cast<std::uint32_t>(v); };
    const std::uint32_t rt = u(row) + u(T);
    const std::uint32_t out_x = u(column) + u(L) + ((rt + 1u) >> 1);
    const std::uint32_t out_y = u(B) + (rt >> 1) - (u(column) + u(L));
    return {static_cast<std::int32_t>(out_x), static_cast<std::int32_t>(out_y)};
}

SquareRingCells::SquareRingCells(std::int32_t cx, std::int32_t cy, std::int32_t radius) noexcept
    : cx_(cx), cy_(cy), r_(radius) {}

std::optional<SquareRingCells::Cell> SquareRingCells::next() noexcept {
    if (r_ < 0) return std::nullopt;
    const std::int64_t r = r_;
    const std::int64_t rows = 2 * (2 * r + 1);  // top and bottom rows
    const std::int64_t cols = r > 0 ? 2 * (2 * r - 1) : 0;
    const std::int64_t k = step_;
    if (k >= rows + cols) return std::nullopt;
    ++step_;
    if (k < rows) {
        const auto dx = static_cast<std::int32_t>(-r + k / 2);
        return Cell{cx_ + dx, (k % 2 == 0) ? cy_ - r_ : cy_ + r_};
    }
    const std::int64_t j = k - rows;
    const auto dy = static_cast<std::int32_t>(1 - r + j / 2);
    return Cell{(j % 2 == 0) ? cx_ - r_ : cx_ + r_, cy_ + dy};
}

}  // namespace zarnik::map::files
