#pragma once
// A small Ogg page writer (with its own CRC) for Ogg Opus tests.

#include <cstdint>
#include <vector>

namespace zarnik::testsupport::ogg {

using Bytes = std::vector<std::uint8_t>;

inline constexpr std::uint8_t kContinued = 0x01;
inline constexpr std::uint8_t kBos = 0x02;
inline constexpr std::uint8_t kEos = 0x04;

// One page holding whole packets (each laced in 255-byte segments).
Bytes page(std::uint32_t serial, std::uint32_t sequence, std::int64_t granule, std::uint8_t flags,
           const std::vector<Bytes>& packets);

// The Ogg CRC-32 (polynomial 0x04C11DB7, not reflected, no initial or final XOR).
std::uint32_t crc(const Bytes& bytes);

// "OpusTags" with a vendor string and no comments.
Bytes opus_tags();

}  // namespace zarnik::testsupport::ogg
