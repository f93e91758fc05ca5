#include "assets/formats/hva_file.h"

#include <fmt/format.h>

#include "assets/formats/vxl_decode.h"
#include "util/codecs/read_helpers.h"

namespace zarnik::assets::formats {

std::expected<HvaFile, store::AssetError> HvaFile::from_bytes(std::span<const std::uint8_t> bytes) {
    const std::uint64_t len = bytes.size();
    const auto frames = util::codecs::read_u32_le(bytes, 16);
    const auto sections = util::codecs::read_u32_le(bytes, 20);
    if (len < 24 || !frames || !sections) {
        return std::unexpected(
            store::AssetError::invalid_hva_file(fmt::format("File too small: {} bytes (need at least 24)", len)));
    }
    if (*sections == 0) return std::unexpected(store::AssetError::invalid_hva_file("Section count is zero"));
    const std::uint64_t names_size = 16 * std::uint64_t{*sections};
    if (len - 24 < names_size) {
        return std::unexpected(store::AssetError::invalid_hva_file(
            fmt::format("File too small for {} section names: {} bytes", *sections, len)));
    }
    const std::uint64_t matrix_count = std::uint64_t{*frames} * *sections;
    if ((len - 24 - names_size) / 48 < matrix_count) {
        return std::unexpected(store::AssetError::invalid_hva_file(
            fmt::format("File too small for {} frames of {} matrices: {} bytes", *frames, *sections, len)));
    }

    HvaFile out;
    out.frame_count = *frames;
    out.section_count = *sections;
    out.section_names.reserve(*sections);
    for (std::uint64_t s = 0; s < *sections; ++s) {
        out.section_names.push_back(formats::vxl_decode::read_null_string(bytes.subspan(24 + 16 * s), 16));
    }
    out.matrices.resize(matrix_count);
    const std::uint64_t base = 24 + names_size;
    for (std::uint64_t m = 0; m < matrix_count; ++m) {
        for (std::size_t k = 0; k < 12; ++k) out.matrices[m][k] = *util::codecs::read_f32_le(bytes, base + 48 * m + 4 * k);
    }
    return out;
}

}  // namespace zarnik::assets::formats
