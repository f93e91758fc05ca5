#pragma once
// The enciphered index of MIX archives.
//
// The 80 bytes after the flags word hold the Blowfish key wrapped with RSA: two
// 40-byte little-endian numbers, each raised to the public exponent 65537
// modulo a 40-byte public modulus. The index itself is Blowfish in
// electronic-codebook mode.
//
// The public modulus is a setting: `classic_public_key()` is the built-in
// default that the classic archives use; another key (tests, tools) can be set
// process-wide or passed to the archive reader directly.

#include <array>
#include <cstdint>
#include <expected>
#include <span>

#include "assets/store/asset_error.h"

namespace zarnik::assets::archive::mix_crypto {

inline constexpr std::size_t kKeyBlockSize = 80;
inline constexpr std::size_t kModulusSize = 40;
inline constexpr std::size_t kBlowfishKeySize = 56;
inline constexpr std::uint32_t kPublicExponent = 65537;

struct PublicKey {
    // The modulus, least significant byte first.
    std::array<std::uint8_t, kModulusSize> modulus_le{};
    bool operator==(const PublicKey&) const = default;
};

// The modulus of the classic archives.
PublicKey classic_public_key();
// The key used by readers that are not given one (the classic key unless set).
PublicKey public_key();
void set_public_key(const PublicKey& key);

using BlowfishKey = std::array<std::uint8_t, kBlowfishKeySize>;

// Unwraps the 56-byte Blowfish key from the first 80 bytes of `key_block`.
std::expected<BlowfishKey, store::AssetError> extract_blowfish_key(std::span<const std::uint8_t> key_block);
std::expected<BlowfishKey, store::AssetError> extract_blowfish_key(std::span<const std::uint8_t> key_block,
                                                           const PublicKey& key);

// Deciphers `data` in place, block by block. The length is checked first (a
// multiple of 8), then the key (4 to 56 bytes).
std::expected<void, store::AssetError> blowfish_decrypt_ecb(std::span<const std::uint8_t> key,
                                                     std::span<std::uint8_t> data);

}  // namespace zarnik::assets::archive::mix_crypto
