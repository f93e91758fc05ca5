#pragma once
// Wide byte copies for the decompressors: exact (nothing is written past the
// copied range) and, for back-references, equal to a forward copy one byte at
// a time, so a source that overlaps its destination repeats the bytes just
// written.

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace zarnik::util::codecs::detail {

using Byte = std::uint8_t;

inline void copy16(Byte* d, const Byte* s) {
    Byte v[16];
    std::memcpy(v, s, 16);
    std::memcpy(d, v, 16);
}
inline void copy8(Byte* d, const Byte* s) {
    std::uint64_t v;
    std::memcpy(&v, s, 8);
    std::memcpy(d, &v, 8);
}
inline void copy4(Byte* d, const Byte* s) {
    std::uint32_t v;
    std::memcpy(&v, s, 4);
    std::memcpy(d, &v, 4);
}

// Copies `len` bytes between regions that do not overlap, in wide pieces, and
// never writes past d + len (the caller's bytes beyond the result stay
// untouched).
inline void copy_disjoint(Byte* d, const Byte* s, std::size_t len) {
    if (len >= 16) {
        if (len > 64) {
            std::memcpy(d, s, len);
            return;
        }
        for (std::size_t k = 0; k + 16 < len; k += 16) copy16(d + k, s + k);
        copy16(d + len - 16, s + len - 16);
    } else if (len >= 8) {
        copy8(d, s);
        copy8(d + len - 8, s + len - 8);
    } else if (len >= 4) {
        copy4(d, s);
        copy4(d + len - 4, s + len - 4);
    } else if (len > 0) {
        d[0] = s[0];
        d[len / 2] = s[len / 2];
        d[len - 1] = s[len - 1];
    }
}

// The result of a forward byte-by-byte copy of `len` bytes from `dist` bytes
// back (1 <= dist <= bytes already written), done in wide pieces.
inline void copy_match(Byte* d, std::size_t dist, std::size_t len) {
    const Byte* s = d - dist;
    if (dist >= len) {
        // Most matches are short and do not overlap.
        if (len >= 8) {
            if (len > 16) {
                copy_disjoint(d, s, len);
                return;
            }
            copy8(d, s);
            copy8(d + len - 8, s + len - 8);
        } else if (len >= 4) {
            copy4(d, s);
            copy4(d + len - 4, s + len - 4);
        } else if (len > 0) {
            d[0] = s[0];
            d[len / 2] = s[len / 2];
            d[len - 1] = s[len - 1];
        }
        return;
    }
    if (dist >= 16) {
        // Each 16-byte read ends at or before the byte being written.
        std::size_t k = 0;
        for (; k + 16 < len; k += 16) copy16(d + k, s + k);
        copy16(d + len - 16, s + len - 16);
        return;
    }
    if (dist >= 8 && len <= 32) {
        std::size_t k = 0;
        for (; k + 8 < len; k += 8) copy8(d + k, s + k);
        copy8(d + len - 8, s + len - 8);
        return;
    }
    if (dist == 1) {
        std::memset(d, *s, len);
        return;
    }
    if (len < 16) {
        if (dist >= 4) {
            std::size_t k = 0;
            for (; k + 4 < len; k += 4) copy4(d + k, s + k);
            copy4(d + len - 4, s + len - 4);
        } else {
            for (std::size_t k = 0; k < len; ++k) d[k] = s[k];
        }
        return;
    }
    // A short period: the output repeats the last `dist` bytes. Store a
    // 16-byte image of the pattern at every multiple of `period` (the largest
    // multiple of `dist` up to 16), so no load waits on a store just made.
    static constexpr Byte kPeriod[16] = {0, 0, 16, 15, 16, 15, 12, 14, 16, 9, 10, 11, 12, 13, 14, 15};
    Byte pattern[16];
    for (std::size_t k = 0; k < dist; ++k) pattern[k] = s[k];
    for (std::size_t k = dist; k < 16; ++k) pattern[k] = pattern[k - dist];
    const std::size_t period = kPeriod[dist];
    std::size_t k = 0;
    for (; k + 16 <= len; k += period) std::memcpy(d + k, pattern, 16);
    std::memcpy(d + k, pattern, len - k);
}

}  // namespace zarnik::util::codecs::detail
