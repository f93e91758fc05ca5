#include "assets/formats/vxl_file.h"

#include <cstring>
#include <unordered_map>

#include <fmt/format.h>

#include "util/codecs/read_helpers.h"

namespace zarnik::assets::formats {
namespace {

constexpr char kMagic[16] = "Voxel Animation";  // with its zero byte

store::AssetError invalid(std::string reason) { return store::AssetError::invalid_vxl_file(std::move(reason)); }

store::AssetError past_end(std::uint32_t limb) { return invalid(fmt::format("Limb {} lies past the end of the file", limb)); }

}  // namespace

std::expected<VxlFile, store::AssetError> VxlFile::from_bytes(std::span<const std::uint8_t> bytes) {
    return from_bytes_bounded(bytes, kFileVoxelBudget);
}

std::expected<VxlFile, store::AssetError> VxlFile::from_bytes_bounded(std::span<const std::uint8_t> bytes,
                                                               std::uint64_t voxel_budget) {
    const std::uint64_t len = bytes.size();
    if (len < kHeaderSize) {
        return std::unexpected(invalid(fmt::format("File too small for header: {} bytes (need 32)", len)));
    }
    const std::uint32_t palette_count = *util::codecs::read_u32_le(bytes, 16);
    const std::uint32_t limb_count = *util::codecs::read_u32_le(bytes, 20);
    const std::uint32_t tailer_count = *util::codecs::read_u32_le(bytes, 24);
    const std::uint32_t body_size = *util::codecs::read_u32_le(bytes, 28);
    if (std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) {
        return std::unexpected(invalid("Missing 'Voxel Animation' magic string"));
    }
    if (limb_count == 0) return std::unexpected(invalid("Limb count is zero"));

    const std::uint64_t limb_header_start = kHeaderSize + std::uint64_t{palette_count} * kPaletteBlockSize;
    const std::uint64_t body_start = limb_header_start + std::uint64_t{limb_count} * kLimbHeaderSize;
    const std::uint64_t tailer_start = body_start + body_size;
    if (len < tailer_start || len < tailer_start + std::uint64_t{tailer_count} * kTailerSize) {
        return std::unexpected(invalid(fmt::format(
            "File too small: {} bytes for {} limbs, {} tailers, a body of {} bytes, palette_count={}", len,
            limb_count, tailer_count, body_size, palette_count)));
    }

    const store::SharedBytes body = store::SharedBytes::copy_of(bytes.subspan(body_start, body_size));

    VxlFile out;
    out.limb_count = limb_count;
    out.body_size = body_size;
    out.limbs.reserve(limb_count);
    std::uint64_t remaining = voxel_budget;
    // Limbs that select the same tailer get the same voxels: walk each tailer
    // once and copy (the copies still count against the budget).
    std::unordered_map<std::uint32_t, std::size_t> first_limb_of_tailer;

    for (std::uint32_t i = 0; i < limb_count; ++i) {
        const std::uint64_t header = limb_header_start + kLimbHeaderSize * i;
        if (header > len || len - header < 16) return std::unexpected(past_end(i));
        VxlLimb limb;
        limb.name = formats::vxl_decode::read_null_string(bytes.subspan(header), 16);
        const auto tailer_index = util::codecs::read_u32_le(bytes, header + 16);
        if (!tailer_index) return std::unexpected(past_end(i));
        if (*tailer_index >= tailer_count) {
            return std::unexpected(invalid(fmt::format("Limb header {} selects tailer {}, but tailer_count is {}", i,
                                                       *tailer_index, tailer_count)));
        }
        const std::uint64_t tailer = tailer_start + kTailerSize * *tailer_index;
        if (tailer > len || len - tailer < kTailerSize) return std::unexpected(past_end(i));
        for (std::size_t k = 0; k < 12; ++k) limb.transform[k] = *util::codecs::read_f32_le(bytes, tailer + 16 + 4 * k);
        for (std::size_t k = 0; k < 3; ++k) {
            limb.min_bounds[k] = *util::codecs::read_f32_le(bytes, tailer + 64 + 4 * k);
            limb.max_bounds[k] = *util::codecs::read_f32_le(bytes, tailer + 76 + 4 * k);
        }
        limb.size_x = bytes[tailer + 88];
        limb.size_y = bytes[tailer + 89];
        limb.size_z = bytes[tailer + 90];
        limb.normals_mode = bytes[tailer + 91];
        limb.span_start_offset = *util::codecs::read_u32_le(bytes, tailer);
        limb.span_end_offset = *util::codecs::read_u32_le(bytes, tailer + 4);
        limb.span_data_offset = *util::codecs::read_u32_le(bytes, tailer + 8);
        limb.scale = *util::codecs::read_f32_le(bytes, tailer + 12);

        if (const auto seen = first_limb_of_tailer.find(*tailer_index); seen != first_limb_of_tailer.end()) {
            const auto& voxels = out.limbs[seen->second].voxels;
            if (voxels.size() > remaining) {
                return std::unexpected(invalid(
                    fmt::format("Voxels exceed the budget of {} voxels for one file", voxel_budget)));
            }
            remaining -= voxels.size();
            limb.voxels = voxels;
        } else {
            auto voxels = formats::vxl_decode::decode_limb_voxels(bytes, body_start, limb.span_start_offset,
                                                         limb.span_end_offset, limb.span_data_offset, limb.size_x,
                                                         limb.size_y, limb.size_z, remaining);
            if (!voxels) {
                // The message of a limb's own overrun names the whole file's budget.
                if (voxels.error().text().starts_with("Voxels exceed the budget")) {
                    return std::unexpected(invalid(
                        fmt::format("Voxels exceed the budget of {} voxels for one file", voxel_budget)));
                }
                return std::unexpected(std::move(voxels.error()));
            }
            remaining -= voxels->size();
            limb.voxels = std::move(*voxels);
            first_limb_of_tailer.emplace(*tailer_index, out.limbs.size());
        }
        limb.body = body;
        out.limbs.push_back(std::move(limb));
    }
    return out;
}

}  // namespace zarnik::assets::formats
