#pragma once
// Deck levels of the high bridges a map authors: the straight runs of bridge
// overlays in the overlay pack, each given the height its deck lies at from
// the rim tiles at its two ends or, where none decides, from the terrain
// level of its end cells. Written over the terrain's narrow interface below,
// which the resolved terrain grid implements.
//
// Terrain host T:
//   std::uint32_t width() const; std::uint32_t height() const; std::size_t cell_count() const;
//   bool has_mask() const; std::uint8_t mask_at(std::size_t index) const;
//   std::optional<BridgeTerrainCell> cell(std::size_t index) const;
//   bool wood_rim_is_start(const BridgeTerrainCell& first, const BridgeTerrainCell& before, int direction_code) const;
//   bool wood_rim_is_end(const BridgeTerrainCell& after, int direction_code) const;
//   bool has_high_bridge_rim_tiles() const;
//   std::optional<int> high_rim_start_direction(std::int32_t tile, std::uint8_t sub_tile) const;
//   bool high_rim_is_end(std::int32_t tile, std::uint8_t sub_tile, int direction_code) const;

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "map/files/map_header.h"
#include "map/files/packed.h"

namespace zarnik::map::files {

enum class BridgeStampFamily : std::uint8_t { None = 0, Nesw = 1, Nwse = 2 };

struct BridgeStamp {
    BridgeStampFamily family = BridgeStampFamily::None;
    std::uint8_t direction = 0;  // 0 runs along x, 6 along y
    friend bool operator==(const BridgeStamp&, const BridgeStamp&) = default;
};

// The terrain cell fields the deck rule reads.
struct BridgeTerrainCell {
    std::int8_t level = 0;
    std::int32_t final_tile_index = 0;
    std::uint8_t final_sub_tile = 0;
};

using DeckMap = std::map<CellXY, std::int16_t>;  // by x, then y

// The stamp of a high-bridge overlay id (24, 25, 237, 238); none for others.
constexpr std::optional<BridgeStamp> authored_bridge_stamp(std::uint8_t id) noexcept {
    switch (id) {
        case 24: return BridgeStamp{BridgeStampFamily::Nesw, 0};
        case 25: return BridgeStamp{BridgeStampFamily::Nesw, 6};
        case 237: return BridgeStamp{BridgeStampFamily::Nwse, 0};
        case 238: return BridgeStamp{BridgeStampFamily::Nwse, 6};
        default: return std::nullopt;
    }
}

// The map's diamond for a map of width w and height h (signed 16-bit
// positions, 32-bit sums).
constexpr bool in_map_diamond(std::int32_t w, std::int32_t h, std::int16_t x16, std::int16_t y16) noexcept {
    const std::int32_t x = x16, y = y16;
    return y - x < w && w < x + y && x - y < w && x + y <= w + 2 * h;
}

// The side of the square the authored packs cover for a w x h map.
constexpr std::uint32_t authored_square_side(std::int32_t w, std::int32_t h) noexcept {
    return static_cast<std::int64_t>(w) + h < 513 ? 512u : 1024u;
}

namespace high_bridge {

// The terrain filter: the cell a stamp at (x, y) stands on, when the position
// lies inside the terrain, the square and the diamond, and the cell exists.
template <typename T>
std::optional<BridgeTerrainCell> terrain_cell_at(const T& terrain, std::int32_t w, std::int32_t h, std::uint32_t n,
                                                 std::uint32_t x, std::uint32_t y) {
    const std::uint32_t tw = terrain.width(), th = terrain.height();
    if (x >= tw || y >= th || x >= n || y >= n) return std::nullopt;
    const auto sx = static_cast<std::int16_t>(x), sy = static_cast<std::int16_t>(y);
    if (!in_map_diamond(w, h, sx, sy)) return std::nullopt;
    std::size_t index = 0;
    bool canonical = false;
    if (sx < 0 || sy < 0 || tw > 1024 || th > 1024) {
        const auto at = CellGrid{tw > 512 || th > 512}.canonical_coord(sx, sy);
        if (!at || at->first >= tw || at->second >= th) return std::nullopt;
        index = static_cast<std::size_t>(at->second) * tw + at->first;
        canonical = true;
    } else {
        index = static_cast<std::size_t>(y) * tw + x;
    }
    if (index >= terrain.cell_count()) return std::nullopt;
    if (terrain.has_mask()) {
        const std::uint8_t m = terrain.mask_at(index);
        if (canonical ? m == 0 : m != 1) return std::nullopt;
    }
    return terrain.cell(index);
}

}  // namespace high_bridge

// The deck level of every authored high-bridge cell. `admitted(id)` is the
// finaliser's own test for constructing an overlay (its art resolved or its
// type has a cell animation); `overlay_count` the number of overlay types.
template <typename T, typename Admitted>
DeckMap authored_high_bridge_decks(const T& terrain, const OverlayIdentityPack& identity, std::size_t overlay_count,
                                   Admitted&& admitted, std::int32_t w, std::int32_t h) {
    const std::uint32_t n = authored_square_side(w, h);
    struct Entry {
        BridgeStamp stamp;
        BridgeTerrainCell cell;
    };
    std::map<CellXY, Entry> stamps;
    for (std::uint32_t y = 0; y < n; ++y) {
        for (std::uint32_t x = 0; x < n; ++x) {
            const auto id = identity.read_byte(static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y));
            if (!id) continue;
            const auto stamp = authored_bridge_stamp(*id);
            if (!stamp || *id >= overlay_count || !admitted(*id)) continue;
            if (auto cell = high_bridge::terrain_cell_at(terrain, w, h, n, x, y)) {
                stamps.emplace(CellXY{static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y)}, Entry{*stamp, *cell});
            }
        }
    }

    DeckMap decks;
    for (const auto& [pos, entry] : stamps) {
        const bool along_x = entry.stamp.direction == 0;
        const int code = along_x ? 2 : 4;
        const auto step = [&](CellXY p, int by) {
            return along_x ? CellXY{static_cast<std::uint16_t>(p.first + by), p.second}
                           : CellXY{p.first, static_cast<std::uint16_t>(p.second + by)};
        };
        const auto same_run = [&](CellXY p) {
            auto it = stamps.find(p);
            return it != stamps.end() && it->second.stamp == entry.stamp;
        };
        const std::uint16_t axis = along_x ? pos.first : pos.second;
        if (axis != 0 && same_run(step(pos, -1))) continue;  // not the start of its run
        CellXY last = pos;
        while ((along_x ? last.first : last.second) < 0xFFFF && same_run(step(last, 1))) last = step(last, 1);
        const BridgeTerrainCell& first_cell = entry.cell;
        const BridgeTerrainCell& last_cell = stamps.at(last).cell;

        std::optional<std::int16_t> start;
        if (axis != 0) {
            const CellXY before = step(pos, -1);
            if (auto b = high_bridge::terrain_cell_at(terrain, w, h, n, before.first, before.second)) {
                if (terrain.wood_rim_is_start(first_cell, *b, code)) {
                    start = b->level;
                } else if (terrain.has_high_bridge_rim_tiles() && b->final_tile_index == first_cell.final_tile_index &&
                           terrain.high_rim_start_direction(first_cell.final_tile_index, first_cell.final_sub_tile) ==
                               std::optional<int>(code)) {
                    start = b->level;
                }
            }
        }
        std::optional<std::int16_t> deck;
        if ((along_x ? last.first : last.second) < 0xFFFF) {
            const CellXY after = step(last, 1);
            if (auto a = high_bridge::terrain_cell_at(terrain, w, h, n, after.first, after.second)) {
                if (terrain.wood_rim_is_end(*a, code) ||
                    (terrain.has_high_bridge_rim_tiles() &&
                     terrain.high_rim_is_end(a->final_tile_index, a->final_sub_tile, code))) {
                    deck = start ? std::min<std::int16_t>(a->level, *start) : std::int16_t{a->level};
                }
            }
        }
        if (!deck) {
            deck = start ? *start
                         : static_cast<std::int16_t>(std::min<std::int16_t>(first_cell.level, last_cell.level) + 4);
        }
        for (CellXY p = pos;; p = step(p, 1)) {
            decks[p] = *deck;
            if (p == last) break;
        }
    }
    return decks;
}

}  // namespace zarnik::map::files
