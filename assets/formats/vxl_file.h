#pragma once
// VXL voxel models: limbs (sections) of coloured voxels with their bounds,
// placement transform, scale and box size. The companion HVA file replaces
// the transforms frame by frame (assets/formats/hva_file.h).

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "assets/store/asset_error.h"
#include "assets/store/shared_bytes.h"
#include "assets/formats/vxl_decode.h"

namespace zarnik::assets::formats {

struct VxlLimb {
    std::string name;
    // Column order (x fastest), each column bottom to top.
    std::vector<VxlVoxel> voxels;
    std::array<float, 3> min_bounds{};
    std::array<float, 3> max_bounds{};
    // 3 x 4, row by row; the fourth value of each row is its translation.
    std::array<float, 12> transform{};
    // The file's whole body, one copy shared by every limb of the file, so a
    // renderer can walk the raw spans itself through the three offsets.
    std::optional<store::SharedBytes> body;
    std::uint64_t span_start_offset = 0;
    std::uint64_t span_end_offset = 0;
    std::uint64_t span_data_offset = 0;
    float scale = 0.0f;
    std::uint8_t size_x = 0;
    std::uint8_t size_y = 0;
    std::uint8_t size_z = 0;
    std::uint8_t normals_mode = 0;
};

struct VxlFile {
    static constexpr std::size_t kHeaderSize = 32;
    static constexpr std::uint64_t kPaletteBlockSize = 770;
    static constexpr std::uint64_t kLimbHeaderSize = 28;
    static constexpr std::uint64_t kTailerSize = 92;
    // What `from_bytes` decodes at most from one file, over all limbs. Columns
    // may share span data and limbs may share a tailer, so without a total a
    // small file from a mod or a peer could expand without end. Classic models
    // stay far below it.
    static constexpr std::uint64_t kFileVoxelBudget = 16'777'216;

    std::vector<VxlLimb> limbs;
    std::uint32_t limb_count = 0;
    std::uint32_t body_size = 0;

    // Reads every limb within `kFileVoxelBudget` voxels in all.
    static std::expected<VxlFile, store::AssetError> from_bytes(std::span<const std::uint8_t> bytes);
    // The same under the caller's budget of voxels for the whole file.
    static std::expected<VxlFile, store::AssetError> from_bytes_bounded(std::span<const std::uint8_t> bytes,
                                                                 std::uint64_t voxel_budget);
};

}  // namespace zarnik::assets::formats
