#pragma once
// File-name ids of MIX archive members and the CRC-32 routines around them.
//
// MIX archives store no member names: each index entry carries a 32-bit id
// computed from the name. `crc_engine` is the padded CRC the INI parser also
// uses for its section index; `crc32` is the plain CRC-32 of zlib.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace zarnik::assets::archive::mix_hash {

// The reflected CRC-32 byte table (polynomial 0xEDB88320), built in.
extern const std::array<std::uint32_t, 256> CRC32_TABLE;

// The plain CRC-32 of the bytes (IEEE 802.3, zlib). Empty input gives 0.
std::uint32_t crc32(std::span<const std::uint8_t> bytes);
std::uint32_t crc32(std::string_view bytes);

// The padded CRC-32: the bytes, then for a length n with r = n % 4 != 0 the
// byte r and (3 - r) copies of the byte at n - r. No case folding.
std::uint32_t crc_engine(std::span<const std::uint8_t> bytes);
std::uint32_t crc_engine(std::string_view bytes);

// The 32-bit id of a member name: the padded CRC of the name upper-cased in ASCII.
std::uint32_t mix_hash(std::string_view name);

}  // namespace zarnik::assets::archive::mix_hash
