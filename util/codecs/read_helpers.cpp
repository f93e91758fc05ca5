#include "util/codecs/read_helpers.h"

#include <bit>

namespace zarnik::util::codecs {

std::optional<std::uint16_t> read_u16_le(std::span<const std::uint8_t> bytes, std::size_t offset) noexcept {
    if (offset > bytes.size() || bytes.size() - offset < 2) return std::nullopt;
    return static_cast<std::uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

std::optional<std::uint32_t> read_u32_le(std::span<const std::uint8_t> bytes, std::size_t offset) noexcept {
    if (offset > bytes.size() || bytes.size() - offset < 4) return std::nullopt;
    return std::uint32_t{bytes[offset]} | (std::uint32_t{bytes[offset + 1]} << 8) |
           (std::uint32_t{bytes[offset + 2]} << 16) | (std::uint32_t{bytes[offset + 3]} << 24);
}

std::optional<float> read_f32_le(std::span<const std::uint8_t> bytes, std::size_t offset) noexcept {
    auto bits = read_u32_le(bytes, offset);
    if (!bits) return std::nullopt;
    return std::bit_cast<float>(*bits);
}

}  // namespace zarnik::util::codecs
