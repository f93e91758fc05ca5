#include "assets/formats/vxl_decode.h"

#include <algorithm>
#include <string_view>

#include <fmt/format.h>

#include "util/codecs/read_helpers.h"
#include "util/text/utf8.h"

namespace zarnik::assets::formats::vxl_decode {

std::string read_null_string(std::span<const std::uint8_t> bytes, std::size_t max_length) {
    const std::size_t limit = std::min(bytes.size(), max_length);
    std::size_t end = 0;
    while (end < limit && bytes[end] != 0) ++end;
    return util::text::utf8::lossy(std::string_view(reinterpret_cast<const char*>(bytes.data()), end));
}

std::expected<std::vector<VxlVoxel>, store::AssetError> decode_limb_voxels(
    std::span<const std::uint8_t> file, std::uint64_t body_start, std::uint64_t span_start_offset,
    std::uint64_t span_end_offset, std::uint64_t span_data_offset, std::uint8_t size_x, std::uint8_t size_y,
    std::uint8_t size_z, std::uint64_t max_voxels) {
    const std::uint64_t len = file.size();
    const std::uint64_t columns = std::uint64_t{size_x} * size_y;
    std::uint64_t start_table = 0;
    std::uint64_t end_table = 0;
    std::uint64_t data_base = 0;
    const bool overflow = __builtin_add_overflow(body_start, span_start_offset, &start_table) ||
                          __builtin_add_overflow(body_start, span_end_offset, &end_table) ||
                          __builtin_add_overflow(body_start, span_data_offset, &data_base);
    if (overflow || start_table > len || end_table > len || len - start_table < 4 * columns ||
        len - end_table < 4 * columns) {
        return std::unexpected(store::AssetError::invalid_vxl_file(
            fmt::format("Column offset tables extend past file end (start={}, end={}, cols={}, file={})",
                        span_start_offset, span_end_offset, columns, len)));
    }

    std::vector<VxlVoxel> voxels;
    if (columns == 0 || size_z == 0) return voxels;

    const std::uint8_t* data = file.data();
    for (std::uint64_t i = 0; i < columns; ++i) {
        const auto x = static_cast<std::uint8_t>(i % size_x);
        const auto y = static_cast<std::uint8_t>(i / size_x);
        const auto start = static_cast<std::int32_t>(*util::codecs::read_u32_le(file, start_table + 4 * i));
        if (start < 0) continue;
        std::uint64_t p = 0;
        if (__builtin_add_overflow(data_base, static_cast<std::uint64_t>(start), &p) || p > len || len - p < 2) continue;

        unsigned z = 0;
        while (len - p >= 3) {
            const unsigned skip = data[p];
            const unsigned count = data[p + 1];
            z = std::min(255u, z + skip);
            if (count == 0) {
                p += 3;
                if (z >= size_z) break;
                continue;
            }
            if (2ull * count > len - (p + 2)) {
                return std::unexpected(store::AssetError::invalid_vxl_file(fmt::format(
                    "Voxel span needs {} bytes at offset {}, but file is {} bytes", 2 * count, p + 2, len)));
            }
            for (unsigned k = 0; k < count; ++k) {
                const unsigned vz = std::min(255u, z + k);
                if (vz >= size_z) continue;
                if (voxels.size() >= max_voxels) {
                    return std::unexpected(store::AssetError::invalid_vxl_file(
                        fmt::format("Voxels exceed the budget of {} voxels for one file", max_voxels)));
                }
                voxels.push_back(VxlVoxel{x, y, static_cast<std::uint8_t>(vz), data[p + 2 + 2 * k], data[p + 3 + 2 * k]});
            }
            const std::uint64_t trailer = p + 2 + 2ull * count;
            if (trailer >= len) break;
            p = trailer + 1;
            z = std::min(255u, z + count);
            if (z >= size_z) break;
        }
    }
    return voxels;
}

}  // namespace zarnik::assets::formats::vxl_decode
