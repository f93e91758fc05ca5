#pragma once
// SHP sprite files: a canvas size and a table of frames, each a rectangle of
// palette indexes stored raw or as run-length-encoded scanlines.

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <utility>
#include <vector>

#include "assets/store/asset_error.h"
#include "assets/formats/palette.h"

namespace zarnik::assets::formats {

// One 24-byte entry of the frame table.
struct ShpFrameHeader {
    static constexpr std::size_t kSize = 24;

    std::uint16_t x = 0;
    std::uint16_t y = 0;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    // Bit 1 (value 2) selects run-length-encoded scanlines.
    std::uint8_t flags = 0;
    std::array<std::uint8_t, 3> radar_color{};
    std::uint32_t data_offset = 0;

    // `bytes` holds at least 24 bytes.
    static ShpFrameHeader read(std::span<const std::uint8_t> bytes);
    bool empty() const { return width == 0 || height == 0; }
    bool run_length_encoded() const { return (flags & 2) != 0; }
};

// The header view over undecoded bytes.
struct ShpHeaders {
    static constexpr std::size_t kFileHeaderSize = 8;

    std::span<const std::uint8_t> frame_table;
    std::uint16_t frame_count = 0;
    std::uint16_t width = 0;
    std::uint16_t height = 0;

    static std::expected<ShpHeaders, store::AssetError> parse(std::span<const std::uint8_t> bytes);
    // Header of frame `index` (below `frame_count`).
    ShpFrameHeader frame(std::size_t index) const;
};

struct ShpFrame {
    // Exactly width * height palette indexes, row-major; empty for an empty frame.
    std::vector<std::uint8_t> pixels;
    std::uint16_t x = 0;
    std::uint16_t y = 0;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::uint8_t flags = 0;
    std::array<std::uint8_t, 3> radar_color{};
};

// (x, y, width, height), each field read as a signed 16-bit number.
struct ShpFrameBounds {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    bool operator==(const ShpFrameBounds&) const = default;
};

struct ShpFile {
    // What `from_bytes` decodes at most from one file: frames may share their
    // data, so without a total a small file could decode to an unbounded size.
    static constexpr std::uint64_t kFilePixelBudget = 268'435'456;

    std::vector<ShpFrame> frames;
    std::uint16_t width = 0;
    std::uint16_t height = 0;

    // Reads and decodes every frame, within `kFilePixelBudget` pixels in all.
    static std::expected<ShpFile, store::AssetError> from_bytes(std::span<const std::uint8_t> bytes);
    // The same under the caller's budget of decoded pixels.
    static std::expected<ShpFile, store::AssetError> from_bytes_bounded(std::span<const std::uint8_t> bytes,
                                                                 std::uint64_t budget);
    // The worker of both: `budget` frame by frame when `bounded`, else the
    // frames' total against `kFilePixelBudget` before any is decoded.
    static std::expected<ShpFile, store::AssetError> from_bytes_with_budget(std::span<const std::uint8_t> bytes, bool bounded,
                                                                     std::uint64_t budget);

    // 4 * width * height RGBA bytes of one frame; index 0 is transparent but
    // keeps palette entry 0's colour.
    std::expected<std::vector<std::uint8_t>, store::AssetError> frame_to_rgba(std::size_t index, const Palette& palette) const;

    // --- on undecoded bytes ---
    static std::expected<ShpFrame, store::AssetError> frame_at(std::span<const std::uint8_t> bytes, std::size_t index,
                                                        const ShpFrameHeader& header);
    // The bytes from `data_offset` to the end of the file.
    static std::expected<std::span<const std::uint8_t>, store::AssetError> frame_data_at(std::span<const std::uint8_t> bytes,
                                                                                  std::size_t index,
                                                                                  std::uint32_t data_offset);
    static std::expected<std::span<const std::uint8_t>, store::AssetError> encoded_frame_data(
        std::span<const std::uint8_t> bytes, std::size_t index);
    static std::expected<std::vector<std::uint8_t>, store::AssetError> decode_frame(std::span<const std::uint8_t> bytes,
                                                                             std::size_t index);

    // --- header-only queries ---
    static std::expected<std::pair<std::uint16_t, std::uint16_t>, store::AssetError> canvas_size_from_bytes(
        std::span<const std::uint8_t> bytes);
    static std::expected<std::uint16_t, store::AssetError> frame_count_from_bytes(std::span<const std::uint8_t> bytes);
    // Zeros when `index` is not below the frame count.
    static std::expected<ShpFrameBounds, store::AssetError> frame_bounds_from_bytes(std::span<const std::uint8_t> bytes,
                                                                             std::size_t index);
    // The first frame of the largest signed area; 0 on any header error.
    static std::uint32_t largest_frame_from_bytes(std::span<const std::uint8_t> bytes);
    // Zeros when `index` is not below the frame count.
    static std::expected<std::array<std::uint8_t, 3>, store::AssetError> frame_radar_color_from_bytes(
        std::span<const std::uint8_t> bytes, std::size_t index);
};

}  // namespace zarnik::assets::formats
