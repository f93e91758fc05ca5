#pragma once
// HVA section matrices: for every frame of a voxel model's animation, one
// placement matrix per section (section s drives limb s of the VXL file).

#include <array>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include "assets/store/asset_error.h"

namespace zarnik::assets::formats {

struct HvaFile {
    // 3 x 4, row by row; the fourth value of each row is its translation.
    using Matrix = std::array<float, 12>;

    std::vector<std::string> section_names;
    // frame_count * section_count matrices in file order: frame f, section s
    // is number f * section_count + s.
    std::vector<Matrix> matrices;
    std::uint32_t frame_count = 0;
    std::uint32_t section_count = 0;

    static std::expected<HvaFile, store::AssetError> from_bytes(std::span<const std::uint8_t> bytes);
};

}  // namespace zarnik::assets::formats
