#pragma once
// One cell of a TMP terrain template: its 52-byte header, the diamond of
// palette indexes (with optional depth) and the optional extra image that
// reaches beyond the diamond, decoded into a colour and a depth plane.

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "assets/store/asset_error.h"

namespace zarnik::assets::formats {

struct TmpTile {
    // Palette indexes of the decoded image, width * height, 0 where nothing is drawn.
    std::vector<std::uint8_t> color;
    // Depth values of the decoded image, 0 where none was stored.
    std::vector<std::uint8_t> depth;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // extra y - y; 0 without an extra image.
    std::int32_t extra_offset_y = 0;
    // min(extra x - x, 0) and min(extra y - y, 0); the diamond sits at column
    // -origin_x, row -origin_y of the decoded image.
    std::int32_t origin_x = 0;
    std::int32_t origin_y = 0;
    bool flag_bit2 = false;
    std::uint8_t height_level = 0;
    std::uint8_t land_type = 0;
    std::uint8_t ramp_type = 0;
    std::array<std::uint8_t, 3> radar_left{};
    std::array<std::uint8_t, 3> radar_right{};
};

namespace tmp_decode {

inline constexpr std::size_t kCellHeaderSize = 52;
// Diamond bytes of one tile and decoded pixels of one cell.
inline constexpr std::uint64_t kTileByteBudget = 67'108'864;
// Largest side of a decoded cell with an extra image.
inline constexpr std::uint64_t kMaxDecodedSide = 2048;

// The header and geometry of one cell, checked against the file but not yet
// decoded: what a caller needs to budget the planes before they exist.
struct CellLayout {
    std::size_t cell_offset = 0;
    std::uint32_t tile_width = 0;
    std::uint32_t tile_height = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint32_t flags = 0;
    std::uint32_t extra_width = 0;
    std::uint32_t extra_height = 0;
    std::int64_t dx = 0;  // extra x - x
    std::int64_t dy = 0;  // extra y - y
    std::int64_t left = 0;
    std::int64_t top = 0;
    std::uint32_t width = 0;   // decoded
    std::uint32_t height = 0;  // decoded
    std::span<const std::uint8_t> diamond_color;
    std::optional<std::span<const std::uint8_t>> diamond_depth;
    std::optional<std::span<const std::uint8_t>> extra_color;
    std::optional<std::span<const std::uint8_t>> extra_depth;
    std::array<std::uint8_t, 9> facts{};  // header bytes 40..48

    bool has_extra() const { return (flags & 1) != 0; }
    bool has_depth() const { return (flags & 2) != 0; }
    std::uint64_t pixels() const { return std::uint64_t{width} * height; }
};

// Width of diamond row `row` of a tile `tile_height` rows tall.
std::uint32_t diamond_row_width(std::uint32_t row, std::uint32_t tile_height);

// The byte count of a tile's diamond rows, or the fault of a row (too wide for
// the tile, or past the tile budget).
std::expected<std::uint64_t, store::AssetError> diamond_byte_count(std::uint32_t tile_width, std::uint32_t tile_height);

// Reads and checks a cell's header, bounds and stored blocks; allocates nothing.
// `diamond`, when given, is `diamond_byte_count` of the same tile size, worked
// out once for all cells of a file.
std::expected<CellLayout, store::AssetError> read_cell_layout(
    std::span<const std::uint8_t> bytes, std::size_t cell_offset, std::uint32_t tile_width,
    std::uint32_t tile_height, const std::expected<std::uint64_t, store::AssetError>* diamond = nullptr);
// Decodes a checked cell into its planes.
std::expected<TmpTile, store::AssetError> decode_cell(const CellLayout& layout);

std::expected<TmpTile, store::AssetError> parse_tile_cell(std::span<const std::uint8_t> bytes, std::size_t cell_offset,
                                                   std::uint32_t tile_width, std::uint32_t tile_height);

// The `length` bytes at cell offset + relative offset, or the error naming `block`.
std::expected<std::span<const std::uint8_t>, store::AssetError> checked_cell_slice(std::span<const std::uint8_t> bytes,
                                                                            std::size_t cell_offset,
                                                                            std::uint64_t relative_offset,
                                                                            std::uint64_t length, std::string_view block);
std::expected<std::vector<std::uint8_t>, store::AssetError> zeroed_plane(std::uint64_t count, std::string_view plane);

// Places the packed diamond rows of `source` into `plane` (`plane_width`
// columns), the diamond's top-left at (`column`, `row`).
std::expected<void, store::AssetError> unpack_diamond(std::span<const std::uint8_t> source, std::vector<std::uint8_t>& plane,
                                               std::uint32_t plane_width, std::uint32_t tile_width,
                                               std::uint32_t tile_height, std::uint64_t column, std::uint64_t row);

// Lays an extra image over both planes at (`column`, `row`); colour 0 is
// transparent, and depth is written only where colour is and depth is given.
std::expected<void, store::AssetError> overlay_extra(std::span<const std::uint8_t> color,
                                              std::optional<std::span<const std::uint8_t>> depth,
                                              std::uint32_t extra_width, std::uint32_t extra_height,
                                              std::vector<std::uint8_t>& color_plane,
                                              std::vector<std::uint8_t>& depth_plane, std::uint32_t plane_width,
                                              std::uint64_t column, std::uint64_t row);

}  // namespace tmp_decode
}  // namespace zarnik::assets::formats
