#pragma once
// Recomputes the checksums a format carries, on mutated input, so that the
// fuzzer's mutations reach the decoder behind the check instead of stopping
// at it. Each fixer rewrites checksum fields in place and touches nothing else;
// input too broken to walk is left as it is.

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace zarnik::fuzz {

inline std::uint32_t read_be32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}
inline std::uint32_t read_le32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[3]} << 24);
}
inline std::uint16_t read_le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
inline void write_be32(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v >> 24);
    p[1] = static_cast<std::uint8_t>(v >> 16);
    p[2] = static_cast<std::uint8_t>(v >> 8);
    p[3] = static_cast<std::uint8_t>(v);
}
inline void write_le32(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
    p[2] = static_cast<std::uint8_t>(v >> 16);
    p[3] = static_cast<std::uint8_t>(v >> 24);
}

inline std::uint32_t crc32_of(const std::uint8_t* p, std::size_t n) {
    return static_cast<std::uint32_t>(::crc32(::crc32(0L, Z_NULL, 0), p, static_cast<uInt>(n)));
}

// PNG and APNG: after the 8-byte signature, chunks of length, type, data and a
// CRC-32 over type and data.
inline void fix_png_crcs(std::span<std::uint8_t> bytes) {
    std::size_t at = 8;
    while (at + 12 <= bytes.size()) {
        const std::uint32_t length = read_be32(&bytes[at]);
        if (length > bytes.size() - at - 12) break;
        write_be32(&bytes[at + 8 + length], crc32_of(&bytes[at + 4], 4 + std::size_t{length}));
        at += 12 + std::size_t{length};
    }
}

// Ogg pages: "OggS", a 27-byte header with the CRC at offset 22, the segment
// table, then the body; the CRC (polynomial 0x04C11DB7, not reflected, start 0)
// covers the page with its CRC field zeroed.
inline void fix_ogg_crcs(std::span<std::uint8_t> bytes) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t r = i << 24;
            for (int k = 0; k < 8; ++k) r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
            t[i] = r;
        }
        return t;
    }();
    std::size_t at = 0;
    while (at + 27 <= bytes.size()) {
        if (bytes[at] != 'O' || bytes[at + 1] != 'g' || bytes[at + 2] != 'g' || bytes[at + 3] != 'S') break;
        const std::size_t segments = bytes[at + 26];
        if (at + 27 + segments > bytes.size()) break;
        std::size_t body = 0;
        for (std::size_t i = 0; i < segments; ++i) body += bytes[at + 27 + i];
        const std::size_t page = 27 + segments + body;
        if (page > bytes.size() - at) break;
        std::fill_n(&bytes[at + 22], 4, std::uint8_t{0});
        std::uint32_t crc = 0;
        for (std::size_t i = 0; i < page; ++i) crc = (crc << 8) ^ table[((crc >> 24) ^ bytes[at + i]) & 0xFF];
        write_le32(&bytes[at + 22], crc);
        at += page;
    }
}

// ZIP: the CRC-32 of each stored (uncompressed) entry, in its local header and
// in the central directory record that points at that header. Compressed
// entries keep theirs: their CRC covers the inflated data.
inline void fix_zip_crcs(std::span<std::uint8_t> bytes) {
    const std::size_t n = bytes.size();
    for (std::size_t at = 0; at + 30 <= n; ++at) {
        if (read_le32(&bytes[at]) != 0x04034B50u) continue;
        if (read_le16(&bytes[at + 8]) != 0) continue;  // stored entries only
        const std::size_t size = read_le32(&bytes[at + 18]);
        const std::size_t data = at + 30 + read_le16(&bytes[at + 26]) + read_le16(&bytes[at + 28]);
        if (data > n || size > n - data) continue;
        const std::uint32_t crc = crc32_of(&bytes[data], size);
        write_le32(&bytes[at + 14], crc);
        for (std::size_t c = 0; c + 46 <= n; ++c) {
            if (read_le32(&bytes[c]) == 0x02014B50u && read_le32(&bytes[c + 42]) == at) write_le32(&bytes[c + 16], crc);
        }
    }
}

}  // namespace zarnik::fuzz
