#pragma once
// Sample inputs for the compression codecs' tests and benchmarks: the kinds
// of bytes packed map sections hold (cell records, previews, overlay planes)
// beside noise, runs and short periodic patterns.

#include <cstdint>
#include <string>
#include <vector>

namespace zarnik::testsupport {

struct CodecSample {
    std::string name;
    std::vector<std::uint8_t> bytes;
};

// Deterministic samples of about `size` bytes each.
std::vector<CodecSample> codec_samples(std::size_t size);

// Cell records as a map's cell pack holds them: 11 bytes per cell (x, y,
// tile index, sub-tile, height, ...), neighbouring cells alike.
std::vector<std::uint8_t> map_cells(std::size_t cells, unsigned seed);

// An RGB preview picture of smooth regions with noise.
std::vector<std::uint8_t> preview_pixels(std::size_t width, std::size_t height, unsigned seed);

}  // namespace zarnik::testsupport
