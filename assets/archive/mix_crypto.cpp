#include "assets/archive/mix_crypto.h"

#include <fmt/format.h>

#include <algorithm>
#include <mutex>

#include "assets/archive/blowfish.h"
#include "util/big_int.h"

namespace zarnik::assets::archive::mix_crypto {

namespace {

// The classic modulus, most significant byte first.
constexpr std::array<std::uint8_t, kModulusSize> kClassicModulusBe = {
    0x51, 0xBC, 0xDA, 0x08, 0x6D, 0x39, 0xFC, 0xE4, 0x56, 0x51, 0x60, 0xD6, 0x51, 0x71,
    0x3F, 0xA2, 0xE8, 0xAA, 0x54, 0xFA, 0x66, 0x82, 0xB0, 0x4A, 0xAB, 0xDD, 0x0E, 0x6A,
    0xF8, 0xB0, 0xC1, 0xE6, 0xD1, 0xFB, 0x4F, 0x3D, 0xAA, 0x43, 0x7F, 0x15,
};

std::mutex g_key_mutex;
PublicKey g_key = classic_public_key();

}  // namespace

PublicKey classic_public_key() {
    PublicKey key;
    std::reverse_copy(kClassicModulusBe.begin(), kClassicModulusBe.end(), key.modulus_le.begin());
    return key;
}

PublicKey public_key() {
    std::lock_guard lock(g_key_mutex);
    return g_key;
}

void set_public_key(const PublicKey& key) {
    std::lock_guard lock(g_key_mutex);
    g_key = key;
}

std::expected<BlowfishKey, store::AssetError> extract_blowfish_key(std::span<const std::uint8_t> key_block) {
    return extract_blowfish_key(key_block, public_key());
}

std::expected<BlowfishKey, store::AssetError> extract_blowfish_key(std::span<const std::uint8_t> key_block,
                                                           const PublicKey& key) {
    if (key_block.size() < kKeyBlockSize) {
        return std::unexpected(store::AssetError::mix_decryption_error(
            fmt::format("RSA key block too small: {} bytes (need 80)", key_block.size())));
    }
    const util::BigInt n = util::BigInt::from_le_bytes(key.modulus_le);
    const util::BigInt e(kPublicExponent);
    BlowfishKey out{};
    auto unwrap = [&](std::span<const std::uint8_t> half) {
        util::BigInt c = util::BigInt::from_le_bytes(half);
        // A value at or above the modulus is not raised: it counts as 1.
        util::BigInt m = c < n && !n.is_zero() ? c.pow_mod(e, n) : util::BigInt(1);
        auto bytes = m.to_le_bytes();
        if (bytes.empty()) bytes.push_back(0);
        return bytes;
    };
    auto m1 = unwrap(key_block.subspan(0, 40));
    auto m2 = unwrap(key_block.subspan(40, 40));
    std::copy_n(m1.begin(), std::min<std::size_t>(m1.size(), 39), out.begin());
    std::copy_n(m2.begin(), std::min<std::size_t>(m2.size(), 17), out.begin() + 39);
    return out;
}

std::expected<void, store::AssetError> blowfish_decrypt_ecb(std::span<const std::uint8_t> key,
                                                     std::span<std::uint8_t> data) {
    if (data.size() % 8 != 0) {
        return std::unexpected(store::AssetError::mix_decryption_error(
            fmt::format("Blowfish data length {} is not a multiple of block size 8", data.size())));
    }
    auto cipher = Blowfish::create(key);
    if (!cipher) {
        return std::unexpected(store::AssetError::mix_decryption_error(
            fmt::format("Blowfish key length {} is not 4 to 56 bytes", key.size())));
    }
    for (std::size_t at = 0; at < data.size(); at += 8) cipher->decrypt_block(data.subspan(at).first<8>());
    return {};
}

}  // namespace zarnik::assets::archive::mix_crypto
