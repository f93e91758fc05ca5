#pragma once
// 256-colour palettes (PAL) and voxel lighting palettes (VPL).
//
// A PAL file is 256 red, green, blue triples of 6-bit intensities; a VPL file
// holds lookup tables that map a palette index to another per lighting level.

#include <array>
#include <cstdint>
#include <expected>
#include <span>
#include <vector>

#include "assets/store/asset_error.h"

namespace zarnik::assets::formats {

struct Color {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 0;

    bool operator==(const Color&) const = default;
};

// A house colour ramp: 16 colours; only red, green and blue are used.
using HouseRamp = std::array<Color, 16>;

struct Palette {
    static constexpr std::size_t kFileSize = 768;

    std::array<Color, 256> colors{};

    // A PAL file: exactly 768 bytes. Components are widened as (v * 4) mod 256;
    // every entry gets alpha 255.
    static std::expected<Palette, store::AssetError> from_bytes(std::span<const std::uint8_t> bytes);

    // 1024 bytes: red, green, blue, alpha of each entry in index order.
    std::vector<std::uint8_t> to_rgba_bytes() const;

    // A copy whose entries 16..31 take the ramp's colours (alpha 255).
    Palette with_house_colors(const HouseRamp& ramp) const;

    const Color& operator[](std::size_t index) const { return colors[index]; }
    bool operator==(const Palette&) const = default;
};

struct VplFile {
    static constexpr std::size_t kTablesOffset = 784;

    std::uint32_t remap_start = 0;
    std::uint32_t remap_end = 0;
    std::uint32_t section_count = 0;
    // section_count * 256 bytes; section s maps index i to tables[s * 256 + i].
    std::vector<std::uint8_t> tables;

    static std::expected<VplFile, store::AssetError> from_bytes(std::span<const std::uint8_t> bytes);
};

}  // namespace zarnik::assets::formats
