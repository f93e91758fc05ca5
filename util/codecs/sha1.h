#pragma once
// SHA-1 content checksums (INI files, art data, received map archives).

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace zarnik::util::codecs {

using Sha1Digest = std::array<std::uint8_t, 20>;

Sha1Digest sha1_bytes(std::span<const std::uint8_t> bytes);
Sha1Digest sha1_bytes(std::string_view text);

}  // namespace zarnik::util::codecs
