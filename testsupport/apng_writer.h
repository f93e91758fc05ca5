#pragma once
// PNG and APNG writers for picture fixtures. Pixels are stored unfiltered and
// deflated with zlib; every field is written as given, so tests can also build
// files a reader must refuse.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace zarnik::testsupport {

using PngBytes = std::vector<std::uint8_t>;

// One chunk: length, type, data, CRC.
PngBytes png_chunk(std::string_view type, std::span<const std::uint8_t> data);

struct PngImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint8_t bit_depth = 8;
    std::uint8_t color_type = 6;  // 0 grey, 2 RGB, 3 palette, 4 grey+alpha, 6 RGBA
    // Rows of samples, each row packed as the PNG stores it (no filter byte).
    std::vector<std::uint8_t> raw;
    std::vector<std::uint8_t> plte;   // written when not empty
    std::vector<std::uint8_t> trns;   // written when not empty
};

// A plain PNG.
PngBytes write_png(const PngImage& image);
// A plain 8-bit RGBA PNG.
PngBytes write_rgba_png(std::uint32_t width, std::uint32_t height, std::span<const std::uint8_t> rgba);

struct ApngFrame {
    std::uint32_t x = 0, y = 0, width = 0, height = 0;
    std::uint16_t delay_num = 0, delay_den = 0;
    std::uint8_t dispose = 0;  // 0 none, 1 background, 2 previous
    std::uint8_t blend = 0;    // 0 source, 1 over
    std::vector<std::uint8_t> rgba;
};

struct ApngOptions {
    // When set, the default image is this full-canvas RGBA picture without an
    // fcTL (not part of the animation); otherwise frame 0 is the default image.
    std::optional<std::vector<std::uint8_t>> hidden_default;
    // Frame count written in acTL (the number of frames when unset).
    std::optional<std::uint32_t> actl_frames;
};

// An 8-bit RGBA APNG with the given canvas.
PngBytes write_apng(std::uint32_t width, std::uint32_t height, const std::vector<ApngFrame>& frames,
                    const ApngOptions& options = {});

}  // namespace zarnik::testsupport
