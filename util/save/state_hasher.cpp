#include "util/save/state_hasher.h"

#include <vector>

namespace zarnik::util::save {

namespace {
inline std::uint64_t load_le64(const std::uint8_t* p) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
    return v;
}
}  // namespace

void StateHasher::write(std::span<const std::uint8_t> bytes) {
    const std::uint8_t* p = bytes.data();
    const std::size_t n = bytes.size();
    std::uint64_t s = state_;
    std::size_t at = 0;
    if (n >= 32) {
        std::uint64_t l0 = s ^ K0, l1 = s ^ K1, l2 = s ^ K2, l3 = s ^ K3;
        for (; at + 32 <= n; at += 32) {
            l0 = fold(l0 ^ load_le64(p + at), K0);
            l1 = fold(l1 ^ load_le64(p + at + 8), K1);
            l2 = fold(l2 ^ load_le64(p + at + 16), K2);
            l3 = fold(l3 ^ load_le64(p + at + 24), K3);
        }
        std::uint64_t t = fold(s ^ l0, K0);
        t = fold(t ^ l1, K0);
        t = fold(t ^ l2, K0);
        s = fold(t ^ l3, K0);
    }
    for (; at + 8 <= n; at += 8) s = fold(s ^ load_le64(p + at), K0);
    std::uint64_t tail = 0;
    for (std::size_t i = 0; at + i < n; ++i) tail |= static_cast<std::uint64_t>(p[at + i]) << (8 * i);
    s = fold(s ^ tail, K0);
    s = fold(s ^ static_cast<std::uint64_t>(n), K0);
    state_ = s;
}

std::uint64_t StateHasher::finish() const {
    std::uint64_t x = state_;
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdULL;
    x ^= x >> 33;
    x *= 0xc4ceb9fe1a85ec53ULL;
    x ^= x >> 33;
    return x;
}

void hash_indices(std::span<const std::size_t> indices, StateHasher& hasher) {
    hasher.write_word(static_cast<std::uint64_t>(indices.size()));
    std::vector<std::uint8_t> bytes(indices.size() * 8);
    for (std::size_t i = 0; i < indices.size(); ++i) {
        const auto v = static_cast<std::uint64_t>(indices[i]);
        for (int b = 0; b < 8; ++b) bytes[i * 8 + b] = static_cast<std::uint8_t>(v >> (8 * b));
    }
    hasher.write(bytes);
}

}  // namespace zarnik::util::save
