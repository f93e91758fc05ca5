#include "assets/formats/palette.h"

#include <fmt/format.h>

#include "util/codecs/read_helpers.h"

namespace zarnik::assets::formats {

std::expected<Palette, store::AssetError> Palette::from_bytes(std::span<const std::uint8_t> bytes) {
    if (bytes.size() != kFileSize) return std::unexpected(store::AssetError::invalid_pal_size(kFileSize, bytes.size()));
    Palette palette;
    for (std::size_t i = 0; i < 256; ++i) {
        // Shifted left by two, low eight bits kept: 63 becomes 252, 64 wraps to 0.
        palette.colors[i] = Color{static_cast<std::uint8_t>(bytes[3 * i] << 2),
                                  static_cast<std::uint8_t>(bytes[3 * i + 1] << 2),
                                  static_cast<std::uint8_t>(bytes[3 * i + 2] << 2), 255};
    }
    return palette;
}

std::vector<std::uint8_t> Palette::to_rgba_bytes() const {
    std::vector<std::uint8_t> out;
    out.reserve(1024);
    for (const Color& c : colors) {
        out.push_back(c.r);
        out.push_back(c.g);
        out.push_back(c.b);
        out.push_back(c.a);
    }
    return out;
}

Palette Palette::with_house_colors(const HouseRamp& ramp) const {
    Palette out = *this;
    for (std::size_t k = 0; k < ramp.size(); ++k) out.colors[16 + k] = Color{ramp[k].r, ramp[k].g, ramp[k].b, 255};
    return out;
}

std::expected<VplFile, store::AssetError> VplFile::from_bytes(std::span<const std::uint8_t> bytes) {
    const auto remap_start = util::codecs::read_u32_le(bytes, 0);
    const auto remap_end = util::codecs::read_u32_le(bytes, 4);
    const auto section_count = util::codecs::read_u32_le(bytes, 8);
    if (bytes.size() < kTablesOffset || !remap_start || !remap_end || !section_count) {
        return std::unexpected(store::AssetError::parse_error(
            "VPL", fmt::format("File too small: {} bytes (need at least {})", bytes.size(), kTablesOffset)));
    }
    const std::uint64_t available = (bytes.size() - kTablesOffset) / 256;
    if (available < *section_count) {
        return std::unexpected(store::AssetError::parse_error(
            "VPL", fmt::format("File too small for {} sections: {} bytes hold {}", *section_count, bytes.size(),
                               available)));
    }
    VplFile file;
    file.remap_start = *remap_start;
    file.remap_end = *remap_end;
    file.section_count = *section_count;
    const auto table_bytes = static_cast<std::size_t>(*section_count) * 256;
    const auto tables = bytes.subspan(kTablesOffset, table_bytes);
    file.tables.assign(tables.begin(), tables.end());
    return file;
}

}  // namespace zarnik::assets::formats
