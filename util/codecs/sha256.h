#pragma once
// SHA-256: the digest that identifies maps, transfers, rule files, mods,
// replays and downloads. Peers compare its hex form, 64 lower-case digits.

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace zarnik::util::codecs {

using Sha256Digest = std::array<std::uint8_t, 32>;

// Incremental hashing: update once per piece, finalize once.
class Sha256 {
public:
    Sha256();
    Sha256(const Sha256& other);
    Sha256& operator=(const Sha256& other);
    Sha256(Sha256&&) noexcept;
    Sha256& operator=(Sha256&&) noexcept;
    ~Sha256();

    void update(std::span<const std::uint8_t> bytes);
    void update(std::string_view text);
    // The digest of everything fed so far; the state is used up.
    Sha256Digest finalize() &&;

    // Bytes fed so far.
    std::uint64_t total() const noexcept { return total_; }

private:
    // The crypto library's digest context.
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::uint64_t total_ = 0;
};

Sha256Digest sha256_bytes(std::span<const std::uint8_t> bytes);
Sha256Digest sha256_bytes(std::string_view text);
std::string sha256_hex(std::span<const std::uint8_t> bytes);
std::string sha256_hex(std::string_view text);
// Two lower-case hex digits per byte: always 64 characters.
std::string digest_hex(const Sha256Digest& digest);

}  // namespace zarnik::util::codecs
