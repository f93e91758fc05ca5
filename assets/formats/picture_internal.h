#pragma once
// Decoder state behind `FrameStream`, shared by the PNG and WebP sources.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <vector>

#include "assets/formats/picture_file.h"

namespace zarnik::assets::formats::picture_detail {

enum class Dispose : std::uint8_t { None = 0, Background = 1, Previous = 2 };

struct Fctl {
    std::uint32_t width = 0, height = 0, x = 0, y = 0;
    std::uint16_t delay_num = 0, delay_den = 0;
    Dispose dispose = Dispose::None;
    bool blend_over = false;
};

// A PNG or APNG file read up to its first image data, with the place of the
// next frame's chunks.
struct PngDecoder {
    std::span<const std::uint8_t> file;
    std::span<const std::uint8_t> ihdr;  // the 13 data bytes
    std::uint32_t width = 0, height = 0;
    // Whole chunks (length, type, data, CRC) between IHDR and the image data
    // that every rebuilt frame carries (palette, transparency...).
    std::vector<std::span<const std::uint8_t>> header_chunks;
    std::optional<std::uint32_t> animation_frames;  // acTL
    std::optional<Fctl> default_fctl;               // fcTL before the first IDAT
    std::size_t idat_offset = 0;                    // first IDAT chunk
    std::size_t next_chunk = 0;                     // where the next frame is looked for
    bool default_consumed = false;
    // Output layout after expansion and 16-bit stripping.
    std::uint32_t channels = 0;

    std::vector<std::uint8_t> frame_buffer;
    std::vector<std::uint8_t> backup;
    PictureRegion pending;
    Dispose pending_op = Dispose::None;
};

struct AnmfFrame {
    std::uint32_t x = 0, y = 0, width = 0, height = 0;
    std::size_t payload_start = 0, payload_end = 0;
    std::uint32_t duration = 0;
    bool blend = false;
    bool dispose = false;
};

struct WebpDecoder {
    std::span<const std::uint8_t> file;
    std::vector<AnmfFrame> frames;  // empty for a still picture
    std::vector<std::uint8_t> scratch;
    bool pending_dispose = false;
    PictureRegion pending;
};

struct WebpOpen {
    std::uint32_t width = 0, height = 0, frames = 1;
    bool animated = false;
};

bool is_webp(std::span<const std::uint8_t> bytes);
// Canvas size and frame count from the WebP container.
std::expected<WebpOpen, PictureError> webp_container(std::span<const std::uint8_t> bytes);
// The ANMF frames of an animation, checked against the canvas.
std::expected<std::vector<AnmfFrame>, PictureError> webp_frames(std::span<const std::uint8_t> bytes,
                                                                 std::uint32_t width, std::uint32_t height);

// True when (x + w, y + h) stays inside the canvas, in 32 bits.
bool region_inside(const PictureRegion& r, std::uint32_t width, std::uint32_t height);

}  // namespace zarnik::assets::formats::picture_detail
