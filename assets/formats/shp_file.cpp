#include "assets/formats/shp_file.h"

#include <algorithm>
#include <limits>

#include <fmt/format.h>

#include "assets/formats/shp_decode.h"
#include "util/error.h"

namespace zarnik::assets::formats {

namespace {

std::uint16_t u16_at(std::span<const std::uint8_t> bytes, std::size_t offset) {
    return static_cast<std::uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

std::uint32_t u32_at(std::span<const std::uint8_t> bytes, std::size_t offset) {
    return static_cast<std::uint32_t>(bytes[offset]) | (static_cast<std::uint32_t>(bytes[offset + 1]) << 8) |
           (static_cast<std::uint32_t>(bytes[offset + 2]) << 16) | (static_cast<std::uint32_t>(bytes[offset + 3]) << 24);
}

store::AssetError out_of_range(std::size_t index, std::uint16_t count) {
    const auto shown = static_cast<std::uint16_t>(std::min<std::size_t>(index, std::numeric_limits<std::uint16_t>::max()));
    return store::AssetError::shp_frame_out_of_range(shown, count);
}

}  // namespace

ShpFrameHeader ShpFrameHeader::read(std::span<const std::uint8_t> bytes) {
    ShpFrameHeader h;
    h.x = u16_at(bytes, 0);
    h.y = u16_at(bytes, 2);
    h.width = u16_at(bytes, 4);
    h.height = u16_at(bytes, 6);
    h.flags = bytes[8];
    h.radar_color = {bytes[12], bytes[13], bytes[14]};
    h.data_offset = u32_at(bytes, 20);
    return h;
}

std::expected<ShpHeaders, store::AssetError> ShpHeaders::parse(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < kFileHeaderSize) {
        return std::unexpected(store::AssetError::invalid_shp_header(
            fmt::format("File too small for header: {} bytes (need at least 8)", bytes.size())));
    }
    if (const auto zero = u16_at(bytes, 0); zero != 0) {
        return std::unexpected(store::AssetError::invalid_shp_header(
            fmt::format("First two bytes should be 0 for SHP(KV) format, got {}", zero)));
    }
    ShpHeaders headers;
    headers.width = u16_at(bytes, 2);
    headers.height = u16_at(bytes, 4);
    headers.frame_count = u16_at(bytes, 6);
    const std::size_t count = headers.frame_count;
    if ((bytes.size() - kFileHeaderSize) / ShpFrameHeader::kSize < count) {
        return std::unexpected(store::AssetError::invalid_shp_header(
            fmt::format("File too small for {} frame headers: {} bytes (need {})", count, bytes.size(),
                        count * ShpFrameHeader::kSize + kFileHeaderSize)));
    }
    headers.frame_table = bytes.subspan(kFileHeaderSize, count * ShpFrameHeader::kSize);
    return headers;
}

ShpFrameHeader ShpHeaders::frame(std::size_t index) const {
    return ShpFrameHeader::read(frame_table.subspan(index * ShpFrameHeader::kSize, ShpFrameHeader::kSize));
}

std::expected<ShpFile, store::AssetError> ShpFile::from_bytes(std::span<const std::uint8_t> bytes) {
    return from_bytes_with_budget(bytes, false, 0);
}

std::expected<ShpFile, store::AssetError> ShpFile::from_bytes_bounded(std::span<const std::uint8_t> bytes,
                                                               std::uint64_t budget) {
    return from_bytes_with_budget(bytes, true, budget);
}

std::expected<ShpFile, store::AssetError> ShpFile::from_bytes_with_budget(std::span<const std::uint8_t> bytes, bool bounded,
                                                                   std::uint64_t budget) {
    ZARNIK_TRY_ASSIGN(auto headers, ShpHeaders::parse(bytes));
    if (!bounded) {
        // Frames may share their data, so a small file could claim any number of
        // large frames: the total is checked before anything is decoded.
        std::uint64_t total = 0;
        for (std::size_t j = 0; j < headers.frame_count; ++j) {
            const ShpFrameHeader header = headers.frame(j);
            total += static_cast<std::uint64_t>(header.width) * header.height;
        }
        if (total > kFilePixelBudget) {
            return std::unexpected(formats::shp_decode::parse_error(
                fmt::format("Frames total {} pixels, past the {}-pixel file budget", total, kFilePixelBudget)));
        }
    }
    std::uint64_t remaining = bounded ? budget : kFilePixelBudget;
    ShpFile file;
    file.width = headers.width;
    file.height = headers.height;
    file.frames.reserve(headers.frame_count);
    for (std::size_t j = 0; j < headers.frame_count; ++j) {
        const ShpFrameHeader header = headers.frame(j);
        const std::uint64_t need = static_cast<std::uint64_t>(header.width) * header.height;
        if (remaining < need) {
            return std::unexpected(formats::shp_decode::parse_error("Decoded frames exceed the presentation pixel budget"));
        }
        ZARNIK_TRY_ASSIGN(auto frame, frame_at(bytes, j, header));
        remaining -= need;
        file.frames.push_back(std::move(frame));
    }
    return file;
}

std::expected<std::vector<std::uint8_t>, store::AssetError> ShpFile::frame_to_rgba(std::size_t index,
                                                                            const Palette& palette) const {
    if (index >= frames.size()) return std::unexpected(out_of_range(index, static_cast<std::uint16_t>(frames.size())));
    const auto& pixels = frames[index].pixels;
    std::vector<std::uint8_t> out(pixels.size() * 4);
    std::uint8_t* dst = out.data();
    for (const std::uint8_t v : pixels) {
        const Color& c = palette.colors[v];
        dst[0] = c.r;
        dst[1] = c.g;
        dst[2] = c.b;
        dst[3] = v == 0 ? 0 : 255;
        dst += 4;
    }
    return out;
}

std::expected<ShpFrame, store::AssetError> ShpFile::frame_at(std::span<const std::uint8_t> bytes, std::size_t index,
                                                      const ShpFrameHeader& header) {
    ShpFrame frame;
    frame.x = header.x;
    frame.y = header.y;
    frame.width = header.width;
    frame.height = header.height;
    frame.flags = header.flags;
    frame.radar_color = header.radar_color;
    if (header.empty()) return frame;

    ZARNIK_TRY_ASSIGN(auto data, frame_data_at(bytes, index, header.data_offset));
    if (header.run_length_encoded()) {
        ZARNIK_TRY_ASSIGN(auto pixels, formats::shp_decode::decode_rle_frame(data, header.width, header.height));
        frame.pixels = std::move(pixels);
        return frame;
    }
    const std::size_t needed = static_cast<std::size_t>(header.width) * header.height;
    if (data.size() < needed) {
        return std::unexpected(formats::shp_decode::parse_error(fmt::format(
            "Frame {} raw data extends past end of file ({} of {} bytes)", index, data.size(), needed)));
    }
    frame.pixels.assign(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(needed));
    return frame;
}

std::expected<std::span<const std::uint8_t>, store::AssetError> ShpFile::frame_data_at(std::span<const std::uint8_t> bytes,
                                                                                std::size_t index,
                                                                                std::uint32_t data_offset) {
    if (data_offset == 0) {
        return std::unexpected(
            formats::shp_decode::parse_error(fmt::format("Frame {} is nonempty but has a zero data offset", index)));
    }
    if (data_offset >= bytes.size()) {
        return std::unexpected(formats::shp_decode::parse_error(
            fmt::format("Frame {} data offset {} is past end of file ({})", index, data_offset, bytes.size())));
    }
    return bytes.subspan(data_offset);
}

std::expected<std::span<const std::uint8_t>, store::AssetError> ShpFile::encoded_frame_data(
    std::span<const std::uint8_t> bytes, std::size_t index) {
    ZARNIK_TRY_ASSIGN(auto headers, ShpHeaders::parse(bytes));
    if (index >= headers.frame_count) return std::unexpected(out_of_range(index, headers.frame_count));
    return frame_data_at(bytes, index, headers.frame(index).data_offset);
}

std::expected<std::vector<std::uint8_t>, store::AssetError> ShpFile::decode_frame(std::span<const std::uint8_t> bytes,
                                                                           std::size_t index) {
    ZARNIK_TRY_ASSIGN(auto headers, ShpHeaders::parse(bytes));
    if (index >= headers.frame_count) return std::unexpected(out_of_range(index, headers.frame_count));
    ZARNIK_TRY_ASSIGN(auto frame, frame_at(bytes, index, headers.frame(index)));
    return std::move(frame.pixels);
}

std::expected<std::pair<std::uint16_t, std::uint16_t>, store::AssetError> ShpFile::canvas_size_from_bytes(
    std::span<const std::uint8_t> bytes) {
    ZARNIK_TRY_ASSIGN(auto headers, ShpHeaders::parse(bytes));
    return std::pair{headers.width, headers.height};
}

std::expected<std::uint16_t, store::AssetError> ShpFile::frame_count_from_bytes(std::span<const std::uint8_t> bytes) {
    ZARNIK_TRY_ASSIGN(auto headers, ShpHeaders::parse(bytes));
    return headers.frame_count;
}

std::expected<ShpFrameBounds, store::AssetError> ShpFile::frame_bounds_from_bytes(std::span<const std::uint8_t> bytes,
                                                                           std::size_t index) {
    ZARNIK_TRY_ASSIGN(auto headers, ShpHeaders::parse(bytes));
    if (index >= headers.frame_count) return ShpFrameBounds{};
    const ShpFrameHeader h = headers.frame(index);
    return ShpFrameBounds{static_cast<std::int16_t>(h.x), static_cast<std::int16_t>(h.y),
                          static_cast<std::int16_t>(h.width), static_cast<std::int16_t>(h.height)};
}

std::uint32_t ShpFile::largest_frame_from_bytes(std::span<const std::uint8_t> bytes) {
    auto headers = ShpHeaders::parse(bytes);
    if (!headers) return 0;
    const auto count = static_cast<std::int16_t>(headers->frame_count);
    if (count <= 0) return 0;
    std::int32_t best_area = 0;
    std::uint32_t best = 0;
    for (std::int32_t i = 0; i < count; ++i) {
        const ShpFrameHeader h = headers->frame(static_cast<std::size_t>(i));
        // Each side is at most 32767 in magnitude, so the product fits.
        const std::int32_t area = std::int32_t{static_cast<std::int16_t>(h.width)} * static_cast<std::int16_t>(h.height);
        if (area > best_area) {
            best_area = area;
            best = static_cast<std::uint32_t>(i);
        }
    }
    return best;
}

std::expected<std::array<std::uint8_t, 3>, store::AssetError> ShpFile::frame_radar_color_from_bytes(
    std::span<const std::uint8_t> bytes, std::size_t index) {
    ZARNIK_TRY_ASSIGN(auto headers, ShpHeaders::parse(bytes));
    if (index >= headers.frame_count) return std::array<std::uint8_t, 3>{};
    return headers.frame(index).radar_color;
}

}  // namespace zarnik::assets::formats
