#pragma once
// Writes PCX files for test fixtures: paletted and three-plane images with
// every header field, the scan, the run-length stream and the trailing VGA
// palette open to override, so broken files are as easy as good ones.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace zarnik::testsupport {

using Bytes = std::vector<std::uint8_t>;

struct PcxSpec {
    std::uint8_t manufacturer = 10;
    std::uint8_t version = 5;
    std::uint8_t encoding = 1;
    std::uint8_t bits_per_pixel = 8;
    std::uint16_t x_min = 0;
    std::uint16_t y_min = 0;
    std::uint16_t x_max = 0;
    std::uint16_t y_max = 0;
    std::uint8_t planes = 1;
    std::uint16_t bytes_per_line = 1;
    // planes * bytes_per_line * height bytes, line by line, planes in order
    // within a row; run-length encoded line by line unless `rle` is set.
    Bytes scan;
    // Written as the stream instead of the encoded scan.
    std::optional<Bytes> rle;
    // Appended as the marker 12 and 768 bytes when set.
    std::optional<std::array<std::uint8_t, 768>> palette;
};

// Runs of up to 63 equal bytes as (192 + n, byte); single bytes below 192 alone.
Bytes encode_pcx_rle(const Bytes& line);

Bytes write_pcx(const PcxSpec& spec);

// A well-formed paletted image: bytes per line rounded up to even (zero padding).
Bytes write_paletted_pcx(std::uint16_t width, std::uint16_t height, const Bytes& indexes,
                         const std::array<std::uint8_t, 768>& palette);

}  // namespace zarnik::testsupport
