#pragma once
// PCX images: 8-bit paletted (one plane, 256-colour palette at the end) and
// 8-bit true colour (three planes) read under a default, a bounded or the
// peer-transfer policy; and the true-colour writer of screenshots and map
// previews.

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "assets/store/asset_error.h"

namespace zarnik::assets::formats {

struct PcxFile {
    static constexpr std::size_t kHeaderSize = 128;
    static constexpr std::size_t kVgaPaletteBlock = 769;
    // What a picture from another player may hold at most: whole file bytes
    // and pixels. Map previews are far smaller; the limits keep a hostile
    // peer from making the reader decode hundreds of megabytes.
    static constexpr std::size_t kTransferByteBudget = 4 * 1024 * 1024;
    static constexpr std::uint64_t kTransferPixelBudget = 2048 * 2048;

    // One plane: width * height palette indexes. Three planes: width * height
    // RGB triples. Row by row from the top.
    std::vector<std::uint8_t> pixels;
    // 256 RGB entries; all zero for true colour.
    std::array<std::uint8_t, 768> palette{};
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    bool true_color = false;

    static std::expected<PcxFile, store::AssetError> from_bytes(std::span<const std::uint8_t> bytes);
    // The decoded scan may not pass `budget` bytes.
    static std::expected<PcxFile, store::AssetError> from_bytes_bounded(std::span<const std::uint8_t> bytes,
                                                                 std::size_t budget);
    // Data from another player: exact padding, RLE stream and file end, and
    // the transfer byte and pixel budgets.
    static std::expected<PcxFile, store::AssetError> from_transfer_bytes(std::span<const std::uint8_t> bytes);
    static std::expected<PcxFile, store::AssetError> from_bytes_with_policy(std::span<const std::uint8_t> bytes, bool transfer,
                                                                     std::optional<std::size_t> budget);

    // width * height * 4 RGBA bytes; pixels of `transparent` get alpha 0
    // (paletted images only).
    std::vector<std::uint8_t> to_rgba(std::optional<std::uint8_t> transparent) const;
};

namespace pcx_file {

store::AssetError pcx_error(std::string detail);
// Exactly `needed` bytes of scan from the RLE stream.
std::expected<std::vector<std::uint8_t>, store::AssetError> decode_pcx_rle(std::span<const std::uint8_t> data,
                                                                    std::size_t needed, bool transfer);
// The first `width` bytes of each of `height` lines of `bytes_per_line`.
std::vector<std::uint8_t> trim_paletted_scanlines(std::span<const std::uint8_t> scan, std::size_t width,
                                                  std::size_t height, std::size_t bytes_per_line);
// Red, green and blue plane lines of each row interleaved into triples.
std::vector<std::uint8_t> decode_direct_rgb_scanlines(std::span<const std::uint8_t> scan, std::size_t width,
                                                      std::size_t height, std::size_t bytes_per_line);
// A complete three-plane PCX file of the RGB triples.
std::expected<std::vector<std::uint8_t>, store::AssetError> encode_direct_rgb(std::uint16_t width, std::uint16_t height,
                                                                       std::span<const std::uint8_t> rgb);

}  // namespace pcx_file
}  // namespace zarnik::assets::formats
