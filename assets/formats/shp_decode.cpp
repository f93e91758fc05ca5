#include "assets/formats/shp_decode.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include <fmt/format.h>

namespace zarnik::assets::formats::shp_decode {

store::AssetError parse_error(std::string detail) { return store::AssetError::parse_error("SHP", std::move(detail)); }

namespace {

bool try_reserve(std::vector<std::uint8_t>& out, std::size_t count) {
    try {
        out.reserve(count);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
}

}  // namespace

std::expected<std::vector<std::uint8_t>, store::AssetError> decode_rle_frame(std::span<const std::uint8_t> data,
                                                                       std::size_t width, std::size_t height) {
    constexpr std::size_t kMax = std::numeric_limits<std::size_t>::max();
    if (width != 0 && height > kMax / width) {
        return std::unexpected(parse_error("RLE frame dimensions overflow addressable memory"));
    }
    const std::size_t pixels = width * height;
    if (pixels > kFramePixelBudget) {
        return std::unexpected(parse_error(fmt::format(
            "RLE frame rectangle {}x{} is {} pixels, past the 16777216-pixel frame budget", width, height, pixels)));
    }
    // No encoding yields more than 255 pixels per two bytes.
    const std::size_t pairs = data.size() / 2;
    const std::size_t max = pairs > kMax / 255 ? kMax : pairs * 255;
    if (pixels > max) {
        return std::unexpected(parse_error(fmt::format("RLE frame needs {} pixels but {} frame bytes cannot produce past {}",
                                                       pixels, data.size(), max)));
    }
    const auto allocation_error = [&] {
        return parse_error(fmt::format("RLE frame could not allocate its pixels for {}x{}", width, height));
    };
    std::vector<std::uint8_t> out;
    if (pixels != 0 && !try_reserve(out, std::min(pixels, kInitialReserve))) return std::unexpected(allocation_error());

    const std::uint8_t* const bytes = data.data();
    const std::size_t length = data.size();
    std::size_t offset = 0;
    for (std::size_t row = 0; row < height; ++row) {
        if (offset > kMax - 2) return std::unexpected(parse_error(fmt::format("RLE scanline {} prefix offset overflow", row)));
        if (offset + 2 > length) {
            return std::unexpected(parse_error(fmt::format("RLE data truncated at scanline {} (offset {})", row, offset)));
        }
        const std::size_t line = static_cast<std::size_t>(bytes[offset]) | (static_cast<std::size_t>(bytes[offset + 1]) << 8);
        if (line < 2) {
            return std::unexpected(
                parse_error(fmt::format("RLE scanline {} length {} is smaller than its 2-byte prefix", row, line)));
        }
        const std::size_t end = offset + line;
        if (end > length) {
            return std::unexpected(
                parse_error(fmt::format("RLE scanline {} extends past frame data ({} > {})", row, end, length)));
        }
        if (out.capacity() - out.size() < width && !try_reserve(out, pixels)) return std::unexpected(allocation_error());

        // The row starts as all transparent; runs of 0 just move past pixels.
        const std::size_t base = out.size();
        out.resize(base + width);
        std::uint8_t* const dst = out.data() + base;
        std::size_t produced = 0;
        std::size_t position = offset + 2;
        while (produced < width) {
            if (position >= end) {
                return std::unexpected(parse_error(
                    fmt::format("RLE scanline {} under-runs: produced {} of {} pixels", row, produced, width)));
            }
            // A run of literal indexes up to the next 0 code, copied at once.
            const std::size_t limit = std::min(end - position, width - produced);
            const auto* zero = static_cast<const std::uint8_t*>(std::memchr(bytes + position, 0, limit));
            const std::size_t literals = zero == nullptr ? limit : static_cast<std::size_t>(zero - (bytes + position));
            std::memcpy(dst + produced, bytes + position, literals);
            produced += literals;
            position += literals;
            if (zero == nullptr) continue;
            // A 0 code and its count: transparent pixels, already zero in the row.
            if (position + 1 >= end) {
                return std::unexpected(parse_error(fmt::format("RLE scanline {} ends inside a zero run", row)));
            }
            produced += std::min<std::size_t>(bytes[position + 1], width - produced);
            position += 2;
        }
        offset = end;
    }
    return out;
}

}  // namespace zarnik::assets::formats::shp_decode
