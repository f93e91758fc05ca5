#include "rules/model/foundation.h"

#include <algorithm>
#include <limits>

#include "util/fatal.h"
#include "util/classic/string_routines.h"

namespace zarnik::rules::model {

namespace {

constexpr std::string_view kUnreachable =
    "internal error: entered unreachable code: invalid foundation rejected before projection";

[[noreturn]] void invalid_foundation() { util::fatal(kUnreachable); }

}  // namespace

const std::uint8_t* Foundation::stock_row() const {
    if (const auto* s = std::get_if<foundation_variant::Stock>(this)) return &s->row;
    return nullptr;
}

const CustomFoundation* Foundation::custom_shape() const {
    if (const auto* c = std::get_if<foundation_variant::Custom>(this)) return &c->shape;
    return nullptr;
}

std::pair<std::uint16_t, std::uint16_t> Foundation::dimensions() const {
    if (const auto* row = stock_row()) {
        ZARNIK_ASSERT(*row < kStockShapeCount, "stock foundation row within the stock table");
        return {kStockShapes[*row].width, kStockShapes[*row].height};
    }
    if (const auto* c = custom_shape()) {
        ZARNIK_ASSERT(c->width >= 0 && c->width <= 65535, "validated custom foundation width");
        ZARNIK_ASSERT(c->height >= 0 && c->height <= 65535, "validated custom foundation height");
        return {static_cast<std::uint16_t>(c->width), static_cast<std::uint16_t>(c->height)};
    }
    invalid_foundation();
}

std::pair<std::int32_t, std::int32_t> Foundation::dimensions_leptons() const {
    auto [w, h] = dimensions();
    return {std::int32_t{w} * 256, std::int32_t{h} * 256};
}

std::uint16_t Foundation::height_with_bib(bool delivering, bool bib) const {
    const std::uint16_t h = dimensions().second;
    return (delivering && bib) ? static_cast<std::uint16_t>(h + 1) : h;
}

FoundationCells Foundation::cell_offsets() const {
    if (const auto* row = stock_row()) {
        if (*row == kRefineryRow) return FoundationCells::listed(kRefineryCells);
        ZARNIK_ASSERT(*row < kStockShapeCount, "stock foundation row within the stock table");
        return FoundationCells::rectangle(kStockShapes[*row].width, kStockShapes[*row].height);
    }
    if (const auto* c = custom_shape()) return FoundationCells::listed(c->cells);
    invalid_foundation();
}

CellBounds Foundation::cell_bounds() const {
    std::int16_t min_x = 512, min_y = 512, max_x = -512, max_y = -512;
    bool any = false;
    for (auto [x, y] : cell_offsets()) {
        any = true;
        min_x = std::min(min_x, x);
        min_y = std::min(min_y, y);
        max_x = std::max(max_x, x);
        max_y = std::max(max_y, y);
    }
    if (!any) return {};
    return {min_x, min_y, max_x, max_y};
}

bool Foundation::contains_cell_offset(std::int16_t dx, std::int16_t dy) const {
    if (const auto* row = stock_row()) {
        if (*row == kRefineryRow) {
            return std::find(kRefineryCells.begin(), kRefineryCells.end(), CellOffset{dx, dy}) !=
                   kRefineryCells.end();
        }
        auto [w, h] = dimensions();
        return dx >= 0 && dx < w && dy >= 0 && dy < h;
    }
    if (const auto* c = custom_shape()) return std::binary_search(c->cells.begin(), c->cells.end(), CellOffset{dx, dy});
    invalid_foundation();
}

std::pair<std::uint16_t, std::uint16_t> Foundation::placement_origin_at_cursor(std::uint16_t x,
                                                                             std::uint16_t y) const {
    const CellBounds b = cell_bounds();
    const std::int32_t span_x = std::max(0, std::int32_t{b.max_x} - b.min_x);
    const std::int32_t span_y = std::max(0, std::int32_t{b.max_y} - b.min_y);
    // 16-bit wrapping: the origin of a large shape at the map edge wraps like the classic code.
    return {static_cast<std::uint16_t>(static_cast<std::uint32_t>(x) - static_cast<std::uint32_t>(span_x / 2)),
            static_cast<std::uint16_t>(static_cast<std::uint32_t>(y) - static_cast<std::uint32_t>(span_y / 2))};
}

bool Foundation::valid() const {
    if (const auto* row = stock_row()) return *row < kStockShapeCount;
    if (const auto* c = custom_shape()) {
        if (c->width < 0 || c->width > 65535 || c->height < 0 || c->height > 65535) return false;
        if (std::int64_t{c->width} * c->height > std::numeric_limits<std::int32_t>::max()) return false;
        if (c->outline.size() < 11 || c->outline.back() != kFoundationEndMarker) return false;
        for (std::size_t i = 0; i < c->cells.size(); ++i) {
            if (c->cells[i] == kFoundationEndMarker) return false;
            if (i > 0 && !(c->cells[i - 1] < c->cells[i])) return false;
        }
        return true;
    }
    return false;
}

std::string_view Foundation::text() const {
    if (const auto* row = stock_row()) return *row < kStockShapeCount ? kStockShapes[*row].name : "Custom";
    return "Custom";
}

void Foundation::hash_into(util::save::StateHasher& h) const {
    if (const auto* row = stock_row()) {
        h.write_word(*row);
        return;
    }
    if (const auto* c = custom_shape()) {
        h.write_word(std::uint8_t{1});
        h.write_word(c->width);
        h.write_word(c->height);
        h.write_word(static_cast<std::uint64_t>(c->cells.size()));
        for (auto [x, y] : c->cells) {
            h.write_word(x);
            h.write_word(y);
        }
        h.write_word(static_cast<std::uint64_t>(c->outline.size()));
        for (auto [x, y] : c->outline) {
            h.write_word(x);
            h.write_word(y);
        }
        return;
    }
    h.write_word(std::uint8_t{2});
}

bool Foundation::same_footprint_as(const Foundation& other) const {
    const auto* a = stock_row();
    const auto* b = other.stock_row();
    if (a && b) return *a == *b;
    if (a || b) return false;
    if (!custom_shape() || !other.custom_shape()) return false;
    if (dimensions() != other.dimensions()) return false;
    const auto x = cell_offsets();
    const auto y = other.cell_offsets();
    return std::equal(x.begin(), x.end(), y.begin(), y.end());
}

std::uint8_t stock_row_by_name(std::string_view name) {
    if (name.size() >= 16) return 0;
    for (std::size_t row = 0; row < kStockShapeCount; ++row) {
        if (util::classic::eq_ignore_ascii_case(kStockShapes[row].name, name)) return static_cast<std::uint8_t>(row);
    }
    return 0;
}

std::vector<CellOffset> foundation_cell_offsets(std::string_view name) {
    const auto cells = Foundation::stock(stock_row_by_name(name)).cell_offsets();
    return {cells.begin(), cells.end()};
}

std::vector<MapCell> footprint_cells(const Foundation& f, MapCell origin) {
    std::vector<MapCell> out;
    out.reserve(f.cell_offsets().size());
    walk_footprint(f, origin, [&](MapCell c) { out.push_back(c); });
    return out;
}

}  // namespace zarnik::rules::model
