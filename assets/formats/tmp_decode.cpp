#include "assets/formats/tmp_decode.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include <fmt/format.h>

#include "util/codecs/read_helpers.h"
#include "util/error.h"

namespace zarnik::assets::formats::tmp_decode {

namespace {

store::AssetError invalid(std::string reason) { return store::AssetError::invalid_tmp_file(std::move(reason)); }

std::uint32_t u32_at(std::span<const std::uint8_t> bytes, std::size_t offset) {
    return *util::codecs::read_u32_le(bytes, offset);
}

}  // namespace

std::uint32_t diamond_row_width(std::uint32_t row, std::uint32_t tile_height) {
    // Rows widen by 4 up to row tile_height / 2 - 1, then narrow by 4 down to 0.
    const std::int64_t middle = std::int64_t{tile_height / 2} - 1;
    if (row <= middle) return 4 * (row + 1);
    const std::int64_t width = 4 * (2 * middle + 1 - std::int64_t{row});
    return width > 0 ? static_cast<std::uint32_t>(width) : 0;
}

std::expected<std::span<const std::uint8_t>, store::AssetError> checked_cell_slice(std::span<const std::uint8_t> bytes,
                                                                            std::size_t cell_offset,
                                                                            std::uint64_t relative_offset,
                                                                            std::uint64_t length, std::string_view block) {
    constexpr auto kMax = std::numeric_limits<std::uint64_t>::max();
    const std::uint64_t start = std::uint64_t{cell_offset} + relative_offset;
    if (relative_offset > kMax - cell_offset || length > kMax - start) {
        return std::unexpected(
            invalid(fmt::format("Stored {} range at {} with length {} overflows", block, start, length)));
    }
    const std::uint64_t end = start + length;
    if (end > bytes.size()) {
        return std::unexpected(invalid(
            fmt::format("Stored {} range {}..{} extends past file end {}", block, start, end, bytes.size())));
    }
    return bytes.subspan(static_cast<std::size_t>(start), static_cast<std::size_t>(length));
}

std::expected<std::vector<std::uint8_t>, store::AssetError> zeroed_plane(std::uint64_t count, std::string_view plane) {
    try {
        return std::vector<std::uint8_t>(static_cast<std::size_t>(count), 0);
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    return std::unexpected(invalid(fmt::format("Decoded {} plane of {} bytes cannot be allocated", plane, count)));
}

std::expected<void, store::AssetError> unpack_diamond(std::span<const std::uint8_t> source, std::vector<std::uint8_t>& plane,
                                               std::uint32_t plane_width, std::uint32_t tile_width,
                                               std::uint32_t tile_height, std::uint64_t column, std::uint64_t row) {
    if (plane_width == 0 || plane.size() % plane_width != 0) {
        return std::unexpected(
            invalid(fmt::format("Decoded pixel buffer length {} does not match width {}", plane.size(), plane_width)));
    }
    const std::uint64_t rows = plane.size() / plane_width;
    std::uint64_t offset = 0;
    for (std::uint32_t i = 0; i < tile_height; ++i) {
        const std::uint32_t w = diamond_row_width(i, tile_height);
        if (w == 0) break;  // the diamond has ended; later rows are empty too
        if (offset + w > source.size()) {
            return std::unexpected(invalid(fmt::format("Diamond row {} needs {} bytes at offset {}, but plane is {} bytes",
                                                       i, w, offset, source.size())));
        }
        const std::uint64_t x = column + (tile_width - std::min(w, tile_width)) / 2;
        const std::uint64_t y = row + i;
        if (w > tile_width || y >= rows || x + w > plane_width) {
            return std::unexpected(
                invalid(fmt::format("Diamond row {} falls outside decoded {}x{} buffer", i, plane_width, rows)));
        }
        std::memcpy(plane.data() + y * plane_width + x, source.data() + offset, w);
        offset += w;
    }
    return {};
}

std::expected<void, store::AssetError> overlay_extra(std::span<const std::uint8_t> color,
                                              std::optional<std::span<const std::uint8_t>> depth,
                                              std::uint32_t extra_width, std::uint32_t extra_height,
                                              std::vector<std::uint8_t>& color_plane,
                                              std::vector<std::uint8_t>& depth_plane, std::uint32_t plane_width,
                                              std::uint64_t column, std::uint64_t row) {
    if (color_plane.size() != depth_plane.size()) {
        return std::unexpected(invalid("Decoded color/depth buffers have inconsistent dimensions"));
    }
    if (plane_width == 0 || color_plane.size() % plane_width != 0) {
        return std::unexpected(invalid(
            fmt::format("Decoded pixel buffer length {} does not match width {}", color_plane.size(), plane_width)));
    }
    const std::uint64_t count = std::uint64_t{extra_width} * extra_height;
    if (color.size() < count || (depth && depth->size() < count)) {
        return std::unexpected(invalid("Diamond source range overflow"));
    }
    const std::uint64_t rows = color_plane.size() / plane_width;
    for (std::uint32_t r = 0; r < extra_height; ++r) {
        for (std::uint32_t c = 0; c < extra_width; ++c) {
            const std::size_t source = static_cast<std::size_t>(std::uint64_t{r} * extra_width + c);
            const std::uint8_t v = color[source];
            if (v == 0) continue;
            const std::uint64_t x = column + c;
            const std::uint64_t y = row + r;
            if (x >= plane_width || y >= rows) {
                return std::unexpected(invalid(
                    fmt::format("Extra pixel ({},{}) falls outside decoded {}x{} buffer", c, r, plane_width, rows)));
            }
            const std::size_t target = static_cast<std::size_t>(y * plane_width + x);
            color_plane[target] = v;
            if (depth) depth_plane[target] = (*depth)[source];
        }
    }
    return {};
}

std::expected<std::uint64_t, store::AssetError> diamond_byte_count(std::uint32_t tile_width, std::uint32_t tile_height) {
    if (tile_height < 2) {
        return std::unexpected(invalid(fmt::format("Tile height {} cannot contain a TMP diamond", tile_height)));
    }
    // The walk ends early on a row too wide or the budget: rows widen by 4
    // each step, so it takes a few thousand steps at most.
    std::uint64_t total = 0;
    for (std::uint32_t i = 0; i < tile_height; ++i) {
        const std::uint32_t w = diamond_row_width(i, tile_height);
        if (w > tile_width) {
            return std::unexpected(
                invalid(fmt::format("Diamond row {} width {} exceeds tile width {}", i, w, tile_width)));
        }
        total += w;
        if (total > kTileByteBudget) {
            return std::unexpected(invalid(
                fmt::format("Tile {}x{} exceeds the 67108864-byte tile budget", tile_width, tile_height)));
        }
        if (w == 0 && i >= tile_height / 2) break;  // every later row is empty too
    }
    return total;
}

std::expected<CellLayout, store::AssetError> read_cell_layout(std::span<const std::uint8_t> bytes, std::size_t cell_offset,
                                                       std::uint32_t tile_width, std::uint32_t tile_height,
                                                       const std::expected<std::uint64_t, store::AssetError>* diamond) {
    if (cell_offset > bytes.size() || bytes.size() - cell_offset < kCellHeaderSize) {
        return std::unexpected(
            invalid(fmt::format("Tile cell at offset {} extends past file end ({})", cell_offset, bytes.size())));
    }
    const auto header = bytes.subspan(cell_offset, kCellHeaderSize);
    CellLayout layout;
    layout.cell_offset = cell_offset;
    layout.tile_width = tile_width;
    layout.tile_height = tile_height;
    layout.x = static_cast<std::int32_t>(u32_at(header, 0));
    layout.y = static_cast<std::int32_t>(u32_at(header, 4));
    const std::uint32_t extra_color_offset = u32_at(header, 8);
    const std::uint32_t diamond_depth_offset = u32_at(header, 12);
    const std::uint32_t extra_depth_offset = u32_at(header, 16);
    const auto extra_x = static_cast<std::int32_t>(u32_at(header, 20));
    const auto extra_y = static_cast<std::int32_t>(u32_at(header, 24));
    layout.extra_width = u32_at(header, 28);
    layout.extra_height = u32_at(header, 32);
    layout.flags = u32_at(header, 36);
    std::copy_n(header.begin() + 40, 9, layout.facts.begin());

    if (!layout.has_extra()) {
        layout.width = tile_width;
        layout.height = tile_height;
    } else {
        std::int32_t dx = 0;
        std::int32_t dy = 0;
        if (__builtin_sub_overflow(extra_x, layout.x, &dx)) {
            return std::unexpected(invalid(fmt::format(
                "Extra X origin {} cannot be represented relative to stored tile X {}", extra_x, layout.x)));
        }
        if (__builtin_sub_overflow(extra_y, layout.y, &dy)) {
            return std::unexpected(invalid(fmt::format(
                "Extra Y origin {} cannot be represented relative to stored tile Y {}", extra_y, layout.y)));
        }
        layout.dx = dx;
        layout.dy = dy;
        layout.left = std::min<std::int64_t>(dx, 0);
        layout.top = std::min<std::int64_t>(dy, 0);
        const std::int64_t right = std::max<std::int64_t>(dx + std::int64_t{layout.extra_width}, tile_width);
        const std::int64_t bottom = std::max<std::int64_t>(dy + std::int64_t{layout.extra_height}, tile_height);
        const std::int64_t width = right - layout.left;
        const std::int64_t height = bottom - layout.top;
        constexpr std::int64_t kU32 = std::numeric_limits<std::uint32_t>::max();
        if (width > kU32) {
            return std::unexpected(invalid(fmt::format("Tile plus extra X bounds [{}, {}) do not fit a decoded image",
                                                       layout.left, right)));
        }
        if (height > kU32) {
            return std::unexpected(invalid(fmt::format("Tile plus extra Y bounds [{}, {}) do not fit a decoded image",
                                                       layout.top, bottom)));
        }
        if (width > static_cast<std::int64_t>(kMaxDecodedSide) || height > static_cast<std::int64_t>(kMaxDecodedSide)) {
            return std::unexpected(invalid(fmt::format(
                "Decoded tile dimensions {}x{} exceed 2048 px a side: the extra image's origin is nowhere near its tile",
                width, height)));
        }
        layout.width = static_cast<std::uint32_t>(width);
        layout.height = static_cast<std::uint32_t>(height);
    }

    ZARNIK_TRY_ASSIGN(const std::uint64_t diamond_bytes,
                      diamond == nullptr ? diamond_byte_count(tile_width, tile_height)
                                         : std::expected<std::uint64_t, store::AssetError>(*diamond));

    ZARNIK_TRY_ASSIGN(auto diamond_color, checked_cell_slice(bytes, cell_offset, kCellHeaderSize, diamond_bytes, "diamond color"));
    layout.diamond_color = diamond_color;
    if (layout.has_depth()) {
        ZARNIK_TRY_ASSIGN(auto slice, checked_cell_slice(bytes, cell_offset, diamond_depth_offset, diamond_bytes, "diamond depth"));
        layout.diamond_depth = slice;
    }
    if (layout.has_extra()) {
        const std::uint64_t extra_bytes = std::uint64_t{layout.extra_width} * layout.extra_height;
        ZARNIK_TRY_ASSIGN(auto color, checked_cell_slice(bytes, cell_offset, extra_color_offset, extra_bytes, "extra color"));
        layout.extra_color = color;
        if (layout.has_depth()) {
            ZARNIK_TRY_ASSIGN(auto depth, checked_cell_slice(bytes, cell_offset, extra_depth_offset, extra_bytes, "extra depth"));
            layout.extra_depth = depth;
        }
    }
    if (layout.pixels() > kTileByteBudget) {
        return std::unexpected(invalid(fmt::format("Decoded tile dimensions {}x{} exceed the 67108864-byte tile budget",
                                                   layout.width, layout.height)));
    }
    return layout;
}

std::expected<TmpTile, store::AssetError> decode_cell(const CellLayout& layout) {
    ZARNIK_TRY_ASSIGN(auto color, zeroed_plane(layout.pixels(), "color"));
    ZARNIK_TRY_ASSIGN(auto depth, zeroed_plane(layout.pixels(), "depth"));

    const auto column = static_cast<std::uint64_t>(-layout.left);
    const auto row = static_cast<std::uint64_t>(-layout.top);
    if (auto done = unpack_diamond(layout.diamond_color, color, layout.width, layout.tile_width, layout.tile_height,
                                   column, row);
        !done) {
        return std::unexpected(done.error());
    }
    if (layout.diamond_depth) {
        if (auto done = unpack_diamond(*layout.diamond_depth, depth, layout.width, layout.tile_width,
                                       layout.tile_height, column, row);
            !done) {
            return std::unexpected(done.error());
        }
    }
    if (layout.extra_color) {
        if (auto done = overlay_extra(*layout.extra_color, layout.extra_depth, layout.extra_width, layout.extra_height,
                                      color, depth, layout.width, static_cast<std::uint64_t>(layout.dx - layout.left),
                                      static_cast<std::uint64_t>(layout.dy - layout.top));
            !done) {
            return std::unexpected(done.error());
        }
    }

    TmpTile tile;
    tile.color = std::move(color);
    tile.depth = std::move(depth);
    tile.width = layout.width;
    tile.height = layout.height;
    tile.extra_offset_y = static_cast<std::int32_t>(layout.dy);
    tile.origin_x = static_cast<std::int32_t>(layout.left);
    tile.origin_y = static_cast<std::int32_t>(layout.top);
    tile.flag_bit2 = (layout.flags & 4) != 0;
    tile.height_level = layout.facts[0];
    tile.land_type = layout.facts[1];
    tile.ramp_type = layout.facts[2];
    tile.radar_left = {layout.facts[3], layout.facts[4], layout.facts[5]};
    tile.radar_right = {layout.facts[6], layout.facts[7], layout.facts[8]};
    return tile;
}

std::expected<TmpTile, store::AssetError> parse_tile_cell(std::span<const std::uint8_t> bytes, std::size_t cell_offset,
                                                   std::uint32_t tile_width, std::uint32_t tile_height) {
    ZARNIK_TRY_ASSIGN(auto layout, read_cell_layout(bytes, cell_offset, tile_width, tile_height));
    return decode_cell(layout);
}

}  // namespace zarnik::assets::formats::tmp_decode
