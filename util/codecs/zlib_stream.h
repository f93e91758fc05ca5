#pragma once
// zlib streams (RFC 1950) held in memory: one-shot compression at a chosen
// level, and bounded decompression that never produces more than a cap.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

namespace zarnik::util::codecs {

struct ZlibError {
    std::string message;
    std::string display() const { return message; }
};

std::vector<std::uint8_t> zlib_compress(std::span<const std::uint8_t> bytes, int level);

struct ZlibInflated {
    std::vector<std::uint8_t> bytes;
    // Every input byte was consumed by one complete stream, and the output stayed within the cap.
    bool consumed_all = false;
};

// Decompresses one stream, feeding the input through a buffer of `chunk`
// bytes and stopping once `cap` bytes have been produced.
std::expected<ZlibInflated, ZlibError> zlib_decompress_bounded(std::span<const std::uint8_t> bytes, std::size_t cap,
                                                               std::size_t chunk = 32'768);

}  // namespace zarnik::util::codecs
