#include "assets/formats/tmp_file.h"

#include <algorithm>

#include <fmt/format.h>

#include "util/codecs/read_helpers.h"
#include "util/error.h"

namespace zarnik::assets::formats {

namespace {

store::AssetError invalid(std::string reason) { return store::AssetError::invalid_tmp_file(std::move(reason)); }

}  // namespace

std::expected<TmpFile, store::AssetError> TmpFile::from_bytes(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < kHeaderSize) {
        return std::unexpected(
            invalid(fmt::format("File too small for header: {} bytes (need 16)", bytes.size())));
    }
    const std::uint32_t raw_width = *util::codecs::read_u32_le(bytes, 0);
    const std::uint32_t raw_height = *util::codecs::read_u32_le(bytes, 4);
    const std::uint32_t tile_width = *util::codecs::read_u32_le(bytes, 8);
    const std::uint32_t tile_height = *util::codecs::read_u32_le(bytes, 12);
    const std::uint32_t w = raw_width & 0xFF;
    const std::uint32_t h = raw_height & 0xFF;
    const std::uint64_t raw_cells = std::uint64_t{raw_width} * raw_height;
    if (raw_cells != std::uint64_t{w} * h) {
        return std::unexpected(invalid(fmt::format(
            "Raw template cell count {} disagrees with low-byte count {} (raw dimensions {}x{}, decoded {}x{})",
            raw_cells, w * h, raw_width, raw_height, w, h)));
    }
    if (raw_width >= 256 || raw_height >= 256) {
        return std::unexpected(
            invalid(fmt::format("Template dimensions contain nonzero high bytes: {}x{}", raw_width, raw_height)));
    }
    if (w == 0 || h == 0) return std::unexpected(invalid(fmt::format("Template dimensions are zero: {}x{}", w, h)));
    if (tile_height < 2 || tile_width < 4) {
        return std::unexpected(
            invalid(fmt::format("Tile dimensions too small: {}x{} (min 4x2)", tile_width, tile_height)));
    }
    const std::size_t cells = std::size_t{w} * h;
    if ((bytes.size() - kHeaderSize) / 4 < cells) {
        return std::unexpected(invalid(fmt::format("File too small for offset table: {} bytes (need {} for {} cells)",
                                                   bytes.size(), kHeaderSize + 4 * cells, cells)));
    }

    TmpFile file;
    file.template_width = w;
    file.template_height = h;
    file.tile_width = tile_width;
    file.tile_height = tile_height;
    // Every cell is checked before any is decoded: cells may share one stored
    // cell, so the planes of all of them together are budgeted first.
    std::vector<std::optional<formats::tmp_decode::CellLayout>> layouts(cells);
    const auto diamond = formats::tmp_decode::diamond_byte_count(tile_width, tile_height);
    std::uint64_t total = 0;
    for (std::size_t j = 0; j < cells; ++j) {
        const std::uint32_t offset = *util::codecs::read_u32_le(bytes, kHeaderSize + 4 * j);
        if (offset == 0) continue;
        ZARNIK_TRY_ASSIGN(auto layout, formats::tmp_decode::read_cell_layout(bytes, offset, tile_width, tile_height, &diamond));
        total += layout.pixels();
        layouts[j] = std::move(layout);
    }
    if (total > kFilePixelBudget) {
        return std::unexpected(invalid(
            fmt::format("Decoded tiles total {} pixels, past the {}-pixel template budget", total, kFilePixelBudget)));
    }
    file.tiles.reserve(cells);
    for (const auto& layout : layouts) {
        if (!layout) {
            file.tiles.emplace_back();
            continue;
        }
        ZARNIK_TRY_ASSIGN(auto tile, formats::tmp_decode::decode_cell(*layout));
        file.tiles.emplace_back(std::move(tile));
    }
    return file;
}

std::expected<std::vector<std::uint8_t>, store::AssetError> TmpFile::tile_to_rgba(std::size_t index,
                                                                           const Palette& palette) const {
    const std::size_t cells = std::size_t{template_width} * template_height;
    if (index >= cells || index >= tiles.size()) return std::unexpected(store::AssetError::tmp_tile_out_of_range(index, cells));
    if (!tiles[index]) return std::unexpected(invalid(fmt::format("Tile {} is an empty cell", index)));
    const TmpTile& tile = *tiles[index];
    const std::int64_t th = tile_height;
    const std::int64_t tw = tile_width;
    std::vector<std::uint8_t> out(tile.color.size() * 4);
    std::size_t j = 0;
    for (std::uint32_t y = 0; y < tile.height; ++y) {
        // The diamond's span on this row, relative to the diamond: index 0 is
        // opaque inside it and transparent outside.
        const std::int64_t row = std::int64_t{y} + tile.origin_y;
        std::int64_t start = 0;
        std::int64_t stop = 0;
        if (row >= 0 && row < th) {
            const std::int64_t r = 4 * std::min(row + 1, th - row - 1);
            if (r != 0) {
                start = std::max<std::int64_t>((tw - r) / 2, 0);
                stop = std::min<std::int64_t>((tw - r) / 2 + r, tw);
            }
        }
        for (std::uint32_t x = 0; x < tile.width; ++x, ++j) {
            const std::uint8_t v = tile.color[j];
            const Color& c = palette.colors[v];
            const std::int64_t column = std::int64_t{x} + tile.origin_x;
            out[4 * j] = c.r;
            out[4 * j + 1] = c.g;
            out[4 * j + 2] = c.b;
            out[4 * j + 3] = (v != 0 || (column >= start && column < stop)) ? 255 : 0;
        }
    }
    return out;
}

std::expected<std::vector<std::pair<std::int32_t, bool>>, store::AssetError> TmpFile::pristine_header_fields_from_bytes(
    std::span<const std::uint8_t> bytes) {
    const auto fail = [] { return std::unexpected(invalid("Invalid TMP header/offset table for native draw dimensions")); };
    if (bytes.size() < kHeaderSize) return fail();
    const std::uint32_t w = *util::codecs::read_u32_le(bytes, 0);
    const std::uint32_t h = *util::codecs::read_u32_le(bytes, 4);
    const std::uint32_t tile_height = *util::codecs::read_u32_le(bytes, 12);
    if (w < 1 || w > 255 || h < 1 || h > 255) return fail();
    const std::size_t cells = std::size_t{w} * h;
    if ((bytes.size() - kHeaderSize) / 4 < cells) return fail();
    std::vector<std::pair<std::int32_t, bool>> out;
    out.reserve(cells);
    for (std::size_t j = 0; j < cells; ++j) {
        const std::uint32_t offset = *util::codecs::read_u32_le(bytes, kHeaderSize + 4 * j);
        if (offset == 0) {
            out.emplace_back(static_cast<std::int32_t>(tile_height), false);
            continue;
        }
        if (offset > bytes.size() || bytes.size() - offset < formats::tmp_decode::kCellHeaderSize) return fail();
        const std::uint32_t y = *util::codecs::read_u32_le(bytes, offset + 4);
        const std::uint32_t extra_y = *util::codecs::read_u32_le(bytes, offset + 24);
        const std::uint32_t flags = *util::codecs::read_u32_le(bytes, offset + 36);
        // Wrapping 32-bit arithmetic, as the classic draw height is computed.
        const std::uint32_t height = tile_height + ((flags & 1) != 0 ? y - extra_y : 0u);
        out.emplace_back(static_cast<std::int32_t>(height), (flags & 4) != 0);
    }
    return out;
}

}  // namespace zarnik::assets::formats
