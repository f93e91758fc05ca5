#include "assets/media/bink_frame.h"

#include <cstring>

namespace zarnik::assets::media {

BinkFrame BinkFrame::alloc(std::uint32_t width, std::uint32_t height, bool version_k) {
    BinkFrame f;
    f.width = width;
    f.height = height;
    f.version_k = version_k;
    const std::size_t w = width, h = height;
    f.luma_stride = (w + 15) / 16 * 16;
    f.chroma_stride = (w + 31) / 32 * 16;
    const std::size_t luma_rows = (h + 15) / 16 * 16;
    const std::size_t chroma_rows = (h + 31) / 32 * 16;
    f.planes[0].assign(f.luma_stride * luma_rows, 0);
    f.planes[1].assign(f.chroma_stride * chroma_rows, 0);
    f.planes[2].assign(f.chroma_stride * chroma_rows, 0);
    return f;
}

void copy_block8(std::uint8_t* dst, std::size_t dst_stride, const std::uint8_t* src, std::size_t src_stride) {
    for (int i = 0; i < 8; ++i) std::memcpy(dst + i * dst_stride, src + i * src_stride, 8);
}

namespace {

// Wrapping 32-bit arithmetic.
inline std::int32_t add(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
inline std::int32_t sub(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}
inline std::int32_t mul(std::int32_t v, std::int32_t k) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(v) * static_cast<std::uint32_t>(k)) >> 11;
}

template <class In, class Out>
inline void butterfly(In x, Out out) {
    const std::int32_t a0 = add(x(0), x(4));
    const std::int32_t a1 = sub(x(0), x(4));
    const std::int32_t a2 = add(x(2), x(6));
    const std::int32_t a3 = mul(sub(x(2), x(6)), 2896);
    const std::int32_t a4 = add(x(5), x(3));
    const std::int32_t a5 = sub(x(5), x(3));
    const std::int32_t a6 = add(x(1), x(7));
    const std::int32_t a7 = sub(x(1), x(7));
    const std::int32_t b0 = add(a4, a6);
    const std::int32_t b1 = mul(add(a5, a7), 3784);
    const std::int32_t b2 = add(sub(mul(a5, -5352), b0), b1);
    const std::int32_t b3 = sub(mul(sub(a6, a4), 2896), b2);
    const std::int32_t b4 = sub(add(mul(a7, 2217), b3), b1);
    out(0, add(add(a0, a2), b0));
    out(1, add(sub(add(a1, a3), a2), b2));
    out(2, add(add(sub(a1, a3), a2), b3));
    out(3, sub(sub(a0, a2), b4));
    out(4, add(sub(a0, a2), b4));
    out(5, sub(add(sub(a1, a3), a2), b3));
    out(6, sub(sub(add(a1, a3), a2), b2));
    out(7, sub(add(a0, a2), b0));
}

}  // namespace

void bink_idct(const std::int32_t* c, std::int32_t* out) {
    std::int32_t t[64];
    for (int j = 0; j < 8; ++j) {
        if ((c[8 + j] | c[16 + j] | c[24 + j] | c[32 + j] | c[40 + j] | c[48 + j] | c[56 + j]) == 0) {
            for (int k = 0; k < 8; ++k) t[8 * k + j] = c[j];
            continue;
        }
        butterfly([&](int k) { return c[8 * k + j]; }, [&](int k, std::int32_t v) { t[8 * k + j] = v; });
    }
    for (int r = 0; r < 8; ++r)
        butterfly([&](int k) { return t[8 * r + k]; },
                  [&](int k, std::int32_t v) { out[8 * r + k] = add(v, 127) >> 8; });
}

void bink_idct_put(std::uint8_t* dst, std::size_t stride, const std::int32_t* coeffs) {
    std::int32_t out[64];
    bink_idct(coeffs, out);
    for (int r = 0; r < 8; ++r)
        for (int k = 0; k < 8; ++k) dst[r * stride + k] = static_cast<std::uint8_t>(out[8 * r + k]);
}

void bink_idct_add(std::uint8_t* dst, std::size_t stride, const std::int32_t* coeffs) {
    std::int32_t out[64];
    bink_idct(coeffs, out);
    for (int r = 0; r < 8; ++r)
        for (int k = 0; k < 8; ++k) {
            std::uint8_t& s = dst[r * stride + k];
            s = static_cast<std::uint8_t>(s + out[8 * r + k]);
        }
}

}  // namespace zarnik::assets::media
