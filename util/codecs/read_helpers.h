#pragma once
// Bounded little-endian reads: none when the value does not lie wholly
// inside the bytes.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace zarnik::util::codecs {

std::optional<std::uint16_t> read_u16_le(std::span<const std::uint8_t> bytes, std::size_t offset) noexcept;
std::optional<std::uint32_t> read_u32_le(std::span<const std::uint8_t> bytes, std::size_t offset) noexcept;
// The 32 bits as an IEEE 754 single, reinterpreted without conversion.
std::optional<float> read_f32_le(std::span<const std::uint8_t> bytes, std::size_t offset) noexcept;

}  // namespace zarnik::util::codecs
