#pragma once
// TMP terrain templates: a grid of map cells, each empty or an isometric tile
// decoded into colour and depth planes with its terrain facts.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "assets/store/asset_error.h"
#include "assets/formats/palette.h"
#include "assets/formats/tmp_decode.h"

namespace zarnik::assets::formats {

struct TmpFile {
    static constexpr std::size_t kHeaderSize = 16;
    // Decoded pixels of all cells of one file together: cells may share one
    // stored cell, so without a total a small file could decode to an
    // unbounded size.
    static constexpr std::uint64_t kFilePixelBudget = 67'108'864;

    // One entry per cell in cell index order; empty cells are absent.
    std::vector<std::optional<TmpTile>> tiles;
    std::uint32_t template_width = 0;
    std::uint32_t template_height = 0;
    std::uint32_t tile_width = 0;
    std::uint32_t tile_height = 0;

    static std::expected<TmpFile, store::AssetError> from_bytes(std::span<const std::uint8_t> bytes);

    // 4 * width * height RGBA bytes of one tile. Index 0 is opaque inside the
    // tile's diamond and transparent outside it.
    std::expected<std::vector<std::uint8_t>, store::AssetError> tile_to_rgba(std::size_t index, const Palette& palette) const;

    // Per cell: (draw height, flags bit 2), from the headers alone.
    static std::expected<std::vector<std::pair<std::int32_t, bool>>, store::AssetError> pristine_header_fields_from_bytes(
        std::span<const std::uint8_t> bytes);
};

}  // namespace zarnik::assets::formats
