#pragma once
// The [Map] header of a scenario map, the playable rectangle with its classic
// margins and containment tests, and the cell-coordinate arithmetic of the
// 512- or 1024-wide cell grid. Everything here but `parse_header` is plain
// integer arithmetic without allocation: the simulation calls it per cell.

#include <cstdint>
#include <expected>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "map/files/map_error.h"
#include "rules/ini/ini_parser.h"
#include "util/save/saved.h"

namespace zarnik::map::files {

struct LocalSize {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    friend bool operator==(const LocalSize&, const LocalSize&) = default;
};

struct MapHeader {
    std::string theater;
    std::string fill;
    std::int32_t level = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    LocalSize local_size;
    friend bool operator==(const MapHeader&, const MapHeader&) = default;
};

// The header of a map INI; `MissingSection` "Map" without a [Map] section.
std::expected<MapHeader, MapError> parse_header(const rules::ini::IniFile& ini);
// [Map] Theater: at most 127 characters, upper-cased; "TEMPERATE" when absent or empty.
std::string read_map_theater(const rules::ini::IniFile& ini);

// Whether a map of this size uses the 1024-wide grid.
constexpr bool is_large_map(std::int64_t width, std::int64_t height) { return width + height >= 513; }

struct PlayfieldBounds {
    std::int32_t base = 0;     // the map width
    std::int32_t off_fc = 0;   // left edge of the playable rectangle
    std::int32_t off_100 = 0;  // top edge
    std::int32_t off_104 = 0;  // width
    std::int32_t off_108 = 0;  // height

    static PlayfieldBounds from_map_header(const MapHeader& header);
    static PlayfieldBounds from_raw_local_size(std::int32_t width, std::int32_t height, LocalSize rect);

    bool contains_geometry_packed(std::int16_t x, std::int16_t y) const noexcept {
        return contains_height_aware_packed(x, y, 0, false);
    }
    bool contains_height_aware_packed(std::int16_t x, std::int16_t y, std::int8_t level, bool raised) const noexcept;

    friend bool operator==(const PlayfieldBounds&, const PlayfieldBounds&) = default;
    ZARNIK_SAVED(PlayfieldBounds, base, off_fc, off_100, off_104, off_108)
};

// The cell on the playable rectangle's edge toward which (x, y) lies.
std::pair<std::int32_t, std::int32_t> playfield_edge_cell(const PlayfieldBounds& bounds, std::int16_t x,
                                                          std::int16_t y) noexcept;

using CellXY = std::pair<std::uint16_t, std::uint16_t>;

struct CellGrid {
    bool large = false;

    constexpr unsigned shift() const noexcept { return large ? 10u : 9u; }
    constexpr std::uint32_t side() const noexcept { return 1u << shift(); }
    constexpr std::uint64_t cell_count() const noexcept { return std::uint64_t{1} << (2 * shift()); }

    // (y << s) + x folded back into the grid; none outside it.
    constexpr std::optional<CellXY> canonical_coord(std::int16_t x, std::int16_t y) const noexcept {
        const std::int64_t index = static_cast<std::int64_t>(y) * static_cast<std::int64_t>(side()) + x;
        return coord_from_index(static_cast<std::uint64_t>(index));
    }
    constexpr std::optional<CellXY> coord_from_index(std::uint64_t index) const noexcept {
        if (index >= cell_count()) return std::nullopt;
        return CellXY{static_cast<std::uint16_t>(index & (side() - 1)), static_cast<std::uint16_t>(index >> shift())};
    }
    friend bool operator==(const CellGrid&, const CellGrid&) = default;
};

constexpr std::optional<CellXY> canonical_cell_coord(std::int16_t x, std::int16_t y) noexcept {
    return CellGrid{false}.canonical_coord(x, y);
}

// The ring of cells at Chebyshev distance `radius`, produced lazily: the top
// and bottom rows left to right in pairs, then the side columns in pairs.
class SquareRingCells {
public:
    using Cell = std::pair<std::int32_t, std::int32_t>;
    SquareRingCells(std::int32_t cx, std::int32_t cy, std::int32_t radius) noexcept;

    std::optional<Cell> next() noexcept;

    class iterator {
    public:
        using value_type = Cell;
        using difference_type = std::ptrdiff_t;
        iterator() = default;
        explicit iterator(SquareRingCells* owner) : owner_(owner) { ++*this; }
        Cell operator*() const noexcept { return value_; }
        iterator& operator++() noexcept {
            auto c = owner_->next();
            if (c) value_ = *c;
            else owner_ = nullptr;
            return *this;
        }
        void operator++(int) noexcept { ++*this; }
        bool operator==(std::default_sentinel_t) const noexcept { return owner_ == nullptr; }

    private:
        SquareRingCells* owner_ = nullptr;
        Cell value_{};
    };
    iterator begin() noexcept { return iterator(this); }
    std::default_sentinel_t end() const noexcept { return {}; }

private:
    std::int32_t cx_, cy_, r_;
    std::int64_t step_ = 0;  // position in the sequence
};

inline SquareRingCells square_ring_cells(std::int32_t cx, std::int32_t cy, std::int32_t radius) noexcept {
    return SquareRingCells(cx, cy, radius);
}

// The identity of a native cell: a real cell by index, or the one shared
// fallback cell that stands for every position off the grid.
namespace native_cell {
struct Real {
    std::uint64_t index = 0;
    friend bool operator==(const Real&, const Real&) = default;
    ZARNIK_SAVED_NEWTYPE(Real, index)
};
struct Dummy {
    friend bool operator==(const Dummy&, const Dummy&) = default;
    ZARNIK_SAVED_UNIT(Dummy)
};
}  // namespace native_cell
struct NativeCellIdentity : std::variant<native_cell::Real, native_cell::Dummy> {
    using variant::variant;
    ZARNIK_SAVED_ONEOF(NativeCellIdentity)
};

}  // namespace zarnik::map::files
