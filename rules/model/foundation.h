#pragma once
// Building foundations: the cells a building (or a terrain object, through the
// same name table) stands on, as offsets from its top-left origin cell.
//
// A foundation is one of 22 stock shapes named by the art data ("3x2",
// "3x3Refinery", ...), a custom shape listed cell by cell by the Ozzar
// extension, or the marker of a custom shape whose keys were out of range
// (refused when the rules are projected). Every walk over a building's cells
// inherits the order of `cell_offsets`, so searches for a first matching cell
// are deterministic. The walks allocate nothing.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "util/save/saved.h"
#include "util/save/state_hasher.h"

namespace zarnik::rules::model {

// (dx, dy) in cells.
using CellOffset = std::pair<std::int16_t, std::int16_t>;

// The pair that closes outlines and may end a custom cell list.
inline constexpr CellOffset kFoundationEndMarker{32767, 32767};

struct StockShape {
    std::string_view name;
    std::uint16_t width;
    std::uint16_t height;
};

inline constexpr std::size_t kStockShapeCount = 22;
inline constexpr std::uint8_t kRefineryRow = 9;

// The stock table; the row number is the saved payload.
inline constexpr std::array<StockShape, kStockShapeCount> kStockShapes{{
    {"1x1", 1, 1}, {"2x1", 2, 1}, {"1x2", 1, 2}, {"2x2", 2, 2}, {"2x3", 2, 3}, {"3x2", 3, 2},
    {"3x3", 3, 3}, {"3x5", 3, 5}, {"4x2", 4, 2}, {"3x3Refinery", 3, 3}, {"1x3", 1, 3}, {"3x1", 3, 1},
    {"4x3", 4, 3}, {"1x4", 1, 4}, {"1x5", 1, 5}, {"2x6", 2, 6}, {"2x5", 2, 5}, {"5x3", 5, 3},
    {"4x4", 4, 4}, {"3x4", 3, 4}, {"6x4", 6, 4}, {"0x0", 0, 0},
}};

// The refinery covers its 3 by 3 square but the middle of the right column.
inline constexpr std::array<CellOffset, 8> kRefineryCells{{
    {0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {0, 2}, {1, 2}, {2, 2},
}};

struct CustomFoundation {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<CellOffset> cells;    // ascending (x, then y), no duplicates, no end marker
    std::vector<CellOffset> outline;  // key order, at least 11 entries, closed by the end marker
    friend bool operator==(const CustomFoundation&, const CustomFoundation&) = default;
    ZARNIK_SAVED(CustomFoundation, width, height, cells, outline)
};

namespace foundation_variant {
struct Stock {
    std::uint8_t row = 0;
    friend bool operator==(const Stock&, const Stock&) = default;
    ZARNIK_SAVED_NEWTYPE(Stock, row)
};
struct Custom {
    CustomFoundation shape;
    friend bool operator==(const Custom&, const Custom&) = default;
    ZARNIK_SAVED_NEWTYPE(Custom, shape)
};
struct InvalidCustom {
    friend bool operator==(const InvalidCustom&, const InvalidCustom&) = default;
    ZARNIK_SAVED_UNIT(InvalidCustom)
};
}  // namespace foundation_variant

// The cells of a foundation in walking order, without allocation: a stock
// rectangle expanded row by row, or a borrowed list (refinery, custom shape).
class FoundationCells {
public:
    class iterator {
    public:
        using value_type = CellOffset;
        using difference_type = std::ptrdiff_t;
        iterator() = default;
        CellOffset operator*() const {
            if (list_) return *list_;
            return {static_cast<std::int16_t>(x_), static_cast<std::int16_t>(y_)};
        }
        iterator& operator++() {
            if (list_) {
                ++list_;
            } else if (++x_ == width_) {
                x_ = 0;
                ++y_;
            }
            return *this;
        }
        iterator operator++(int) {
            iterator old = *this;
            ++*this;
            return old;
        }
        friend bool operator==(const iterator& a, const iterator& b) {
            return a.list_ == b.list_ && a.x_ == b.x_ && a.y_ == b.y_;
        }

    private:
        friend class FoundationCells;
        const CellOffset* list_ = nullptr;
        std::uint32_t width_ = 0, x_ = 0, y_ = 0;
    };

    static FoundationCells rectangle(std::uint16_t width, std::uint16_t height) {
        FoundationCells c;
        c.width_ = width;
        c.height_ = (width == 0) ? 0 : height;
        return c;
    }
    static FoundationCells listed(std::span<const CellOffset> cells) {
        FoundationCells c;
        c.list_ = cells;
        return c;
    }

    iterator begin() const {
        iterator it;
        if (!list_.empty()) {
            it.list_ = list_.data();
        } else {
            it.width_ = width_;
        }
        return it;
    }
    iterator end() const {
        iterator it;
        if (!list_.empty()) {
            it.list_ = list_.data() + list_.size();
        } else {
            it.width_ = width_;
            it.y_ = height_;
        }
        return it;
    }
    std::size_t size() const { return list_.empty() ? std::size_t{width_} * height_ : list_.size(); }

    // Calls `visit(CellOffset)` for each cell in order; stops when it returns
    // true and then returns true. The fast form of the iteration.
    template <typename Visit>
    bool visit(Visit&& visit) const {
        if (!list_.empty()) {
            for (CellOffset c : list_)
                if (visit(c)) return true;
            return false;
        }
        for (std::uint32_t y = 0; y < height_; ++y)
            for (std::uint32_t x = 0; x < width_; ++x)
                if (visit(CellOffset{static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)})) return true;
        return false;
    }

private:
    std::span<const CellOffset> list_;
    std::uint32_t width_ = 0, height_ = 0;
};

struct CellBounds {
    std::int16_t min_x = 0, min_y = 0, max_x = 0, max_y = 0;
    friend bool operator==(const CellBounds&, const CellBounds&) = default;
};

class Foundation : public std::variant<foundation_variant::Stock, foundation_variant::Custom,
                                       foundation_variant::InvalidCustom> {
public:
    using variant::variant;
    Foundation() : variant(foundation_variant::Stock{0}) {}
    ZARNIK_SAVED_ONEOF(Foundation)

    static Foundation stock(std::uint8_t row) { return Foundation(foundation_variant::Stock{row}); }
    static Foundation custom(CustomFoundation shape) {
        return Foundation(foundation_variant::Custom{std::move(shape)});
    }
    static Foundation invalid_custom() { return Foundation(foundation_variant::InvalidCustom{}); }

    bool is_stock() const { return index() == 0; }
    // The stock row, or none for a custom shape.
    const std::uint8_t* stock_row() const;
    const CustomFoundation* custom_shape() const;

    // The queries below are defined for usable foundations only: asking an
    // InvalidCustom (refused before projection) is a broken invariant.
    std::pair<std::uint16_t, std::uint16_t> dimensions() const;
    std::pair<std::int32_t, std::int32_t> dimensions_leptons() const;
    std::uint16_t height_with_bib(bool delivering, bool bib) const;
    FoundationCells cell_offsets() const;
    CellBounds cell_bounds() const;
    bool contains_cell_offset(std::int16_t dx, std::int16_t dy) const;
    std::pair<std::uint16_t, std::uint16_t> placement_origin_at_cursor(std::uint16_t x, std::uint16_t y) const;
    bool valid() const;

    // The display text: the stock row's name, or "Custom".
    std::string_view text() const;

    // The state- and configuration-hash contribution.
    void hash_into(util::save::StateHasher& h) const;

    // Same foundation for the rubble-link check: equal stock rows, or two
    // custom shapes of equal size and equal cell sequences.
    bool same_footprint_as(const Foundation& other) const;
};

// The stock row whose name equals the text with ASCII letters folded; texts
// of 16 bytes or more, and unknown names, give row 0.
std::uint8_t stock_row_by_name(std::string_view name);
// The cells of a stock shape given by name, collected.
std::vector<CellOffset> foundation_cell_offsets(std::string_view name);

// Footprint walks: an offset placed at a building's origin cell. A cell whose
// coordinate would leave 0..65535 is skipped.
struct MapCell {
    std::uint16_t x = 0, y = 0;
    friend bool operator==(const MapCell&, const MapCell&) = default;
};
inline std::optional<MapCell> footprint_cell(MapCell origin, CellOffset offset) {
    const std::int32_t x = std::int32_t{origin.x} + offset.first;
    const std::int32_t y = std::int32_t{origin.y} + offset.second;
    if (x < 0 || x > 65535 || y < 0 || y > 65535) return std::nullopt;
    return MapCell{static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y)};
}

// Calls `visit(MapCell)` for each footprint cell in walking order; a visit
// that returns true stops the walk, and the walk then returns true.
template <typename Visit>
bool walk_footprint(const Foundation& f, MapCell origin, Visit&& visit) {
    return f.cell_offsets().visit([&](CellOffset o) -> bool {
        const auto c = footprint_cell(origin, o);
        if (!c) return false;
        if constexpr (std::is_same_v<std::invoke_result_t<Visit&, MapCell>, bool>) {
            return visit(*c);
        } else {
            visit(*c);
            return false;
        }
    });
}

// The movement-blocking footprint: without Bib every footprint cell blocks;
// with Bib a cell blocks only when the next cell along x also belongs to the
// foundation, which leaves the last column free.
template <typename Visit>
bool walk_movement_blocking(const Foundation& f, MapCell origin, bool bib, Visit&& visit) {
    return walk_footprint(f, origin, [&](MapCell c) -> bool {
        if (bib) {
            if (c.x == 65535) return false;
            const std::int32_t dx = std::int32_t{c.x} - origin.x + 1;
            const std::int32_t dy = std::int32_t{c.y} - origin.y;
            if (dx > 32767 || dx < -32768 || dy > 32767 || dy < -32768) return false;
            if (!f.contains_cell_offset(static_cast<std::int16_t>(dx), static_cast<std::int16_t>(dy))) return false;
        }
        if constexpr (std::is_same_v<std::invoke_result_t<Visit&, MapCell>, bool>) {
            return visit(c);
        } else {
            visit(c);
            return false;
        }
    });
}

// The occupied cells of a building, collected in walking order.
std::vector<MapCell> footprint_cells(const Foundation& f, MapCell origin);

}  // namespace zarnik::rules::model
