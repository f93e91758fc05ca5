#pragma once
// Pieces of the VXL reader that the HVA reader shares: lenient fixed-width
// names and the span walk of one limb's voxel columns.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "assets/store/asset_error.h"

namespace zarnik::assets::formats {

// One visible voxel: its place in the limb's box, palette index and normal index.
struct VxlVoxel {
    std::uint8_t x = 0;
    std::uint8_t y = 0;
    std::uint8_t z = 0;
    std::uint8_t colour = 0;
    std::uint8_t normal = 0;
    bool operator==(const VxlVoxel&) const = default;
};
static_assert(sizeof(VxlVoxel) == 5);

namespace vxl_decode {

// The bytes before the first zero within `max_length` (all of them when none),
// read as UTF-8 with each invalid sequence replaced by U+FFFD.
std::string read_null_string(std::span<const std::uint8_t> bytes, std::size_t max_length);

// Walks the x size * y size columns of one limb. Offsets are relative to
// `body_start`; every bound is taken against the end of `file`. At most
// `max_voxels` voxels are produced: past that the limb fails, so that columns
// sharing span data cannot expand a small file without end.
std::expected<std::vector<VxlVoxel>, store::AssetError> decode_limb_voxels(
    std::span<const std::uint8_t> file, std::uint64_t body_start, std::uint64_t span_start_offset,
    std::uint64_t span_end_offset, std::uint64_t span_data_offset, std::uint8_t size_x, std::uint8_t size_y,
    std::uint8_t size_z, std::uint64_t max_voxels = std::numeric_limits<std::uint64_t>::max());

}  // namespace vxl_decode
}  // namespace zarnik::assets::formats
