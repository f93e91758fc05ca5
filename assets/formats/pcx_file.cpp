#include "assets/formats/pcx_file.h"

#include <algorithm>
#include <new>

#include <fmt/format.h>

#include "util/codecs/read_helpers.h"
#include "util/error.h"

namespace zarnik::assets::formats {

namespace pcx_file {

store::AssetError pcx_error(std::string detail) { return store::AssetError::parse_error("PCX", std::move(detail)); }

std::expected<std::vector<std::uint8_t>, store::AssetError> decode_pcx_rle(std::span<const std::uint8_t> data,
                                                                    std::size_t needed, bool transfer) {
    const std::uint64_t largest = std::uint64_t{data.size()} + std::uint64_t{data.size() / 2} * 61;
    if (needed > largest) {
        return std::unexpected(pcx_error(fmt::format("PCX scan needs {} bytes but {} encoded bytes cannot expand past {}",
                                                     needed, data.size(), largest)));
    }
    std::vector<std::uint8_t> out;
    out.reserve(needed);
    std::size_t at = 0;
    while (out.size() < needed && at < data.size()) {
        const std::uint8_t b = data[at++];
        if (b < 192) {
            out.push_back(b);
            continue;
        }
        if (at >= data.size()) return std::unexpected(pcx_error("Truncated PCX RLE run"));
        const std::uint8_t value = data[at++];
        const std::size_t count = b & 63u;
        if (count == 0 && transfer) return std::unexpected(pcx_error("Empty transfer PCX RLE run"));
        out.insert(out.end(), count, value);
    }
    if (out.size() < needed) return std::unexpected(pcx_error("PCX RLE stream ended early"));
    if (transfer) {
        if (at != data.size() || out.size() != needed) return std::unexpected(pcx_error("Unreferenced transfer PCX data"));
    } else {
        out.resize(needed);
    }
    return out;
}

std::vector<std::uint8_t> trim_paletted_scanlines(std::span<const std::uint8_t> scan, std::size_t width,
                                                  std::size_t height, std::size_t bytes_per_line) {
    std::vector<std::uint8_t> out(width * height);
    for (std::size_t r = 0; r < height; ++r) {
        std::copy_n(scan.begin() + static_cast<std::ptrdiff_t>(r * bytes_per_line), width,
                    out.begin() + static_cast<std::ptrdiff_t>(r * width));
    }
    return out;
}

std::vector<std::uint8_t> decode_direct_rgb_scanlines(std::span<const std::uint8_t> scan, std::size_t width,
                                                      std::size_t height, std::size_t bytes_per_line) {
    std::vector<std::uint8_t> out(width * height * 3);
    std::size_t o = 0;
    for (std::size_t r = 0; r < height; ++r) {
        const std::size_t row = r * 3 * bytes_per_line;
        for (std::size_t x = 0; x < width; ++x) {
            out[o++] = scan[row + x];
            out[o++] = scan[row + bytes_per_line + x];
            out[o++] = scan[row + 2 * bytes_per_line + x];
        }
    }
    return out;
}

std::expected<std::vector<std::uint8_t>, store::AssetError> encode_direct_rgb(std::uint16_t width, std::uint16_t height,
                                                                       std::span<const std::uint8_t> rgb) {
    if (rgb.size() != std::size_t{width} * 3 * height) {
        return std::unexpected(pcx_error("RGB buffer does not match the given dimensions"));
    }
    if (width == 0 || height == 0) return std::unexpected(pcx_error("PCX dimensions must be non-zero"));

    std::vector<std::uint8_t> out(PcxFile::kHeaderSize, 0);
    auto put16 = [&](std::size_t at, std::uint16_t v) {
        out[at] = static_cast<std::uint8_t>(v);
        out[at + 1] = static_cast<std::uint8_t>(v >> 8);
    };
    out[0] = 10;
    out[1] = 5;
    out[2] = 1;
    out[3] = 8;
    put16(8, static_cast<std::uint16_t>(width - 1));
    put16(10, static_cast<std::uint16_t>(height - 1));
    put16(12, width);
    put16(14, height);
    out[65] = 3;
    put16(66, width);
    put16(68, 1);
    put16(70, width);
    put16(72, height);

    std::vector<std::uint8_t> line(width);
    for (std::size_t r = 0; r < height; ++r) {
        for (std::size_t channel = 0; channel < 3; ++channel) {
            for (std::size_t x = 0; x < width; ++x) line[x] = rgb[(r * width + x) * 3 + channel];
            for (std::size_t x = 0; x < width;) {
                const std::uint8_t value = line[x];
                std::size_t run = 1;
                while (run < 47 && x + run < width && line[x + run] == value) ++run;
                if (run >= 2 || value >= 192) out.push_back(static_cast<std::uint8_t>(192 + run));
                out.push_back(value);
                x += run;
            }
        }
    }
    return out;
}

}  // namespace pcx_file

using pcx_file::pcx_error;

std::expected<PcxFile, store::AssetError> PcxFile::from_bytes(std::span<const std::uint8_t> bytes) {
    return from_bytes_with_policy(bytes, false, std::nullopt);
}

std::expected<PcxFile, store::AssetError> PcxFile::from_bytes_bounded(std::span<const std::uint8_t> bytes,
                                                               std::size_t budget) {
    return from_bytes_with_policy(bytes, false, budget);
}

std::expected<PcxFile, store::AssetError> PcxFile::from_transfer_bytes(std::span<const std::uint8_t> bytes) {
    return from_bytes_with_policy(bytes, true, std::nullopt);
}

std::expected<PcxFile, store::AssetError> PcxFile::from_bytes_with_policy(std::span<const std::uint8_t> bytes, bool transfer,
                                                                   std::optional<std::size_t> budget) {
    if (bytes.size() < kHeaderSize) return std::unexpected(pcx_error("PCX too short"));
    if (transfer && bytes.size() > kTransferByteBudget) {
        return std::unexpected(pcx_error(
            fmt::format("Transfer PCX of {} bytes exceeds the {}-byte budget", bytes.size(), kTransferByteBudget)));
    }
    if (bytes[0] != 10 || bytes[2] != 1 || bytes[3] != 8) return std::unexpected(pcx_error("Unsupported PCX header"));
    const std::uint8_t planes = bytes[65];
    if (planes != 1 && planes != 3) return std::unexpected(pcx_error("Only 1-plane or 3-plane PCX is supported"));
    const std::uint16_t x_min = *util::codecs::read_u16_le(bytes, 4);
    const std::uint16_t y_min = *util::codecs::read_u16_le(bytes, 6);
    const std::uint16_t x_max = *util::codecs::read_u16_le(bytes, 8);
    const std::uint16_t y_max = *util::codecs::read_u16_le(bytes, 10);
    const auto width = static_cast<std::uint16_t>(x_max - x_min + 1);
    const auto height = static_cast<std::uint16_t>(y_max - y_min + 1);
    if (x_max < x_min || width == 0) return std::unexpected(pcx_error("Invalid PCX width"));
    if (y_max < y_min || height == 0) return std::unexpected(pcx_error("Invalid PCX height"));
    const std::uint16_t bytes_per_line = *util::codecs::read_u16_le(bytes, 66);
    if (bytes_per_line < width) return std::unexpected(pcx_error("Invalid PCX bytes per line"));
    if (transfer) {
        if (bytes_per_line > width + width % 2) return std::unexpected(pcx_error("Unreferenced transfer PCX row data"));
        const std::uint64_t pixels = std::uint64_t{width} * height;
        if (pixels > kTransferPixelBudget) {
            return std::unexpected(pcx_error(
                fmt::format("Transfer PCX of {} pixels exceeds the {}-pixel budget", pixels, kTransferPixelBudget)));
        }
    }
    const std::size_t scan_size = std::size_t{planes} * bytes_per_line * height;
    if (budget && scan_size > *budget) {
        return std::unexpected(pcx_error("Decoded scan exceeds the presentation byte budget"));
    }

    PcxFile out;
    std::span<const std::uint8_t> rle = bytes.subspan(kHeaderSize);
    const std::size_t len = bytes.size();
    if (len >= kHeaderSize + kVgaPaletteBlock && bytes[len - kVgaPaletteBlock] == 12) {
        if (planes == 1) std::copy(bytes.end() - 768, bytes.end(), out.palette.begin());
        rle = bytes.subspan(kHeaderSize, len - kVgaPaletteBlock - kHeaderSize);
    } else if (planes == 1) {
        return std::unexpected(pcx_error("Missing PCX VGA palette"));
    }

    ZARNIK_TRY_ASSIGN(auto scan, pcx_file::decode_pcx_rle(rle, scan_size, transfer));
    if (transfer && bytes_per_line != width) {
        for (std::size_t line = 0; line < std::size_t{planes} * height; ++line) {
            if ((scan)[line * bytes_per_line + width] != 0) {
                return std::unexpected(pcx_error("Nonzero transfer PCX row padding"));
            }
        }
    }
    out.pixels = planes == 1 ? pcx_file::trim_paletted_scanlines(scan, width, height, bytes_per_line)
                             : pcx_file::decode_direct_rgb_scanlines(scan, width, height, bytes_per_line);
    out.width = width;
    out.height = height;
    out.true_color = planes == 3;
    return out;
}

std::vector<std::uint8_t> PcxFile::to_rgba(std::optional<std::uint8_t> transparent) const {
    std::vector<std::uint8_t> out;
    if (true_color) {
        out.reserve(pixels.size() / 3 * 4);
        for (std::size_t i = 0; i + 3 <= pixels.size(); i += 3) {
            out.insert(out.end(), {pixels[i], pixels[i + 1], pixels[i + 2], 255});
        }
        return out;
    }
    out.reserve(pixels.size() * 4);
    for (const std::uint8_t index : pixels) {
        const std::size_t p = std::size_t{index} * 3;
        const std::uint8_t alpha = transparent && *transparent == index ? 0 : 255;
        out.insert(out.end(), {palette[p], palette[p + 1], palette[p + 2], alpha});
    }
    return out;
}

}  // namespace zarnik::assets::formats
