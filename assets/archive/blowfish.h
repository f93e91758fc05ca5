#pragma once
// The Blowfish block cipher (64-bit blocks, keys of 4 to 56 bytes).
//
// Blocks are two 32-bit words read big-endian: bytes 0..3 the left word (byte 0
// most significant), bytes 4..7 the right word. One value holds one expanded
// key and is not changed after it is built.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <tuple>
#include <utility>

namespace zarnik::assets::archive {

class Blowfish {
public:
    // The expanded cipher, or nothing when the key is not 4 to 56 bytes long.
    static std::optional<Blowfish> create(std::span<const std::uint8_t> key);

    std::pair<std::uint32_t, std::uint32_t> encrypt(std::uint32_t left, std::uint32_t right) const;
    std::pair<std::uint32_t, std::uint32_t> decrypt(std::uint32_t left, std::uint32_t right) const;

    void encrypt_block(std::span<std::uint8_t, 8> block) const;
    void decrypt_block(std::span<std::uint8_t, 8> block) const;

private:
    Blowfish() = default;
    std::uint32_t f(std::uint32_t x) const {
        return ((s_[0][x >> 24] + s_[1][(x >> 16) & 0xFF]) ^ s_[2][(x >> 8) & 0xFF]) + s_[3][x & 0xFF];
    }

    std::array<std::uint32_t, 18> p_{};
    std::array<std::array<std::uint32_t, 256>, 4> s_{};
};

}  // namespace zarnik::assets::archive
