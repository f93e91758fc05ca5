#include "rules/readers/foundation_reader.h"

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "util/classic/string_routines.h"

namespace zarnik::rules::readers {

namespace {

constexpr std::int32_t kMaxOutlineLength = 1048576;
constexpr std::size_t kCellValueBytes = 2048;

model::CellOffset low16(const ini_read::Pair& p) {
    // Classic 16-bit cell fields: the low 16 bits, two's complement.
    return {static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(p[0]))),
            static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(p[1])))};
}

std::optional<model::CellOffset> read_cell(ini_read::Reader s, std::string_view prefix, std::int64_t n) {
    std::string key(prefix);
    key += std::to_string(n);
    auto fields = ini_read::read_int_fields_present(s, key, kCellValueBytes, std::nullopt, {0, 0});
    if (!fields) return std::nullopt;
    return low16(*fields);
}

}  // namespace

std::uint8_t read_foundation(ini_read::Reader section, std::uint8_t current_row) {
    const std::string_view current =
        current_row < model::kStockShapeCount ? model::kStockShapes[current_row].name : std::string_view{};
    const std::string value = ini_read::read_string(section, "Foundation", current, 32);
    return model::stock_row_by_name(value);
}

void read_stock_pass(model::Foundation& f, std::string_view image_name, std::string_view own_id,
                     const ini_read::File& art, const ini_read::Context& context) {
    const std::uint8_t* row = f.stock_row();
    if (!row) return;
    const std::uint8_t a = read_foundation(ini_read::section_of(art, image_name, context), *row);
    const std::uint8_t b = read_foundation(ini_read::section_of(art, own_id, context), a);
    f = model::Foundation::stock(b == 0 ? a : b);
}

void read_custom_pass(model::Foundation& f, ini_read::Reader image_art) {
    const auto scope = ini_read::ozzar_scope(image_art);
    if (!f.is_stock()) return;
    const std::string value = ini_read::read_string(image_art, "Foundation", "", 2048);
    if (!util::classic::eq_ignore_ascii_case(value, "custom")) return;

    const std::int32_t x = ini_read::read_int(image_art, "Foundation.X", 0);
    const std::int32_t y = ini_read::read_int(image_art, "Foundation.Y", 0);
    const std::int32_t length = ini_read::read_int(image_art, "FoundationOutline.Length", 0);
    const std::int64_t area = std::int64_t{x} * y;
    if (x < 0 || x > 65535 || y < 0 || y > 65535 || area > std::numeric_limits<std::int32_t>::max() ||
        length > kMaxOutlineLength) {
        f = model::Foundation::invalid_custom();
        return;
    }

    model::CustomFoundation shape;
    shape.width = x;
    shape.height = y;
    for (std::int64_t i = 0; i < area; ++i) {
        auto cell = read_cell(image_art, "Foundation.", i);
        if (!cell) break;  // keys after a gap are never read
        shape.cells.push_back(*cell);
    }
    std::sort(shape.cells.begin(), shape.cells.end());
    shape.cells.erase(std::unique(shape.cells.begin(), shape.cells.end()), shape.cells.end());
    if (auto end = std::find(shape.cells.begin(), shape.cells.end(), model::kFoundationEndMarker);
        end != shape.cells.end()) {
        shape.cells.erase(end, shape.cells.end());
    }

    const std::int32_t outline_count = length >= 11 ? length : 10;
    shape.outline.reserve(static_cast<std::size_t>(outline_count) + 1);
    for (std::int32_t j = 0; j < outline_count; ++j) {
        shape.outline.push_back(read_cell(image_art, "FoundationOutline.", j).value_or(model::kFoundationEndMarker));
    }
    shape.outline.push_back(model::kFoundationEndMarker);
    f = model::Foundation::custom(std::move(shape));
}

}  // namespace zarnik::rules::readers
