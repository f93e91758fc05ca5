#pragma once
// Writes VXL voxel models for test fixtures. Limb headers and tailers are
// given apart, so that several headers can select one tailer and broken
// files can be built by overriding a field.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "assets/formats/vxl_decode.h"

namespace zarnik::testsupport {

using Bytes = std::vector<std::uint8_t>;

struct VxlTailerSpec {
    std::uint8_t size_x = 1;
    std::uint8_t size_y = 1;
    std::uint8_t size_z = 1;
    std::uint8_t normals_mode = 4;
    float scale = 1.0f / 12.0f;
    std::array<float, 12> transform{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    std::array<float, 3> min_bounds{};
    std::array<float, 3> max_bounds{};
    // Encoded as spans, one per run of consecutive z in a column; columns
    // without voxels get the start value -1.
    std::vector<assets::formats::VxlVoxel> voxels;
    // When set, the limb's span tables and data are these bytes instead
    // (start table at 0, end table right after it, span data after both).
    std::optional<Bytes> raw_body;
    // Override the offsets written in the tailer (relative to the body start).
    std::optional<std::uint32_t> span_start_offset;
    std::optional<std::uint32_t> span_end_offset;
    std::optional<std::uint32_t> span_data_offset;
};

struct VxlLimbHeaderSpec {
    // Written as its bytes, cut or zero-padded to 16.
    std::string name;
    std::uint32_t tailer = 0;
};

struct VxlSpec {
    std::uint32_t palette_count = 0;
    std::vector<VxlLimbHeaderSpec> headers;
    std::vector<VxlTailerSpec> tailers;
    // Overrides of the header counts.
    std::optional<std::uint32_t> limb_count;
    std::optional<std::uint32_t> tailer_count;
    std::optional<std::uint32_t> body_size;
};

// The span encoding of one limb: start table, end table, span data.
Bytes encode_vxl_limb_body(const VxlTailerSpec& tailer);

Bytes write_vxl(const VxlSpec& spec);
// One limb header per tailer, named in order.
Bytes write_vxl(const std::vector<std::pair<std::string, VxlTailerSpec>>& limbs);

}  // namespace zarnik::testsupport
