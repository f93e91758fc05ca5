#pragma once
// Decoded movie pictures and the 8x8 block operations of the Bink video coder.
//
// A `BinkFrame` is planar 4:2:0: luma at full size, Cb and Cr at half size in
// each direction, every plane padded to a multiple of 16 samples in width and
// height so that whole 8x8 blocks (and the 16x16 area of a scaled block at the
// last even column or row) always fit.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zarnik::assets::media {

struct BinkFrame {
    // 0 luma (Y), 1 Cb, 2 Cr.
    std::array<std::vector<std::uint8_t>, 3> planes;
    std::size_t luma_stride = 0;
    std::size_t chroma_stride = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // Set for version k movies: their samples are full range.
    bool version_k = false;

    static BinkFrame alloc(std::uint32_t width, std::uint32_t height, bool version_k);

    std::size_t stride(int plane) const { return plane == 0 ? luma_stride : chroma_stride; }
    std::size_t rows(int plane) const { return planes[static_cast<std::size_t>(plane)].size() / stride(plane); }
};

// Copies 8 rows of 8 bytes.
void copy_block8(std::uint8_t* dst, std::size_t dst_stride, const std::uint8_t* src, std::size_t src_stride);

// The row pass's rounding: (v + 127) >> 8.
inline std::int32_t idct_row_munge(std::int32_t v) { return (v + 127) >> 8; }

// Stores the inverse transform of `coeffs` (natural order) as the 8x8 samples
// at `dst`; results wrap to their low 8 bits.
void bink_idct_put(std::uint8_t* dst, std::size_t stride, const std::int32_t* coeffs);
// Adds the inverse transform to the 8x8 samples at `dst`, modulo 256.
void bink_idct_add(std::uint8_t* dst, std::size_t stride, const std::int32_t* coeffs);
// The inverse transform alone: 64 results in natural order, before wrapping.
void bink_idct(const std::int32_t* coeffs, std::int32_t* out);

}  // namespace zarnik::assets::media
