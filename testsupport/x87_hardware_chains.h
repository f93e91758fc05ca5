#pragma once
// The classic matrix and coordinate chains run on the x87 unit of the test
// machine, instruction for instruction in the order the classic engine used,
// as an oracle for the software chains. Only x87 arithmetic happens here: each
// step is one `x87hw` instruction under the classic control word.

#include <array>
#include <bit>
#include <cstdint>

#include "testsupport/x87_hardware.h"

namespace zarnik::testsupport::hw_chain {

using Matrix = std::array<float, 16>;
using Point = std::array<float, 3>;

inline constexpr std::size_t at(std::size_t row, std::size_t column) { return 4 * column + row; }

inline X87Reg ld(float f) { return x87hw::fld_f32(std::bit_cast<std::uint32_t>(f)); }
inline X87Reg ld64(double d) { return x87hw::fld_f64(std::bit_cast<std::uint64_t>(d)); }
inline float st(X87Reg r) { return std::bit_cast<float>(x87hw::fstp_f32(r)); }
inline X87Reg add(X87Reg a, X87Reg b) { return x87hw::fadd(a, b); }
inline X87Reg sub(X87Reg a, X87Reg b) { return x87hw::fsub(a, b); }
inline X87Reg mul(X87Reg a, X87Reg b) { return x87hw::fmul(a, b); }
inline X87Reg mul(float a, float b) { return mul(ld(a), ld(b)); }
// The classic float-to-integer routine: a 64-bit integer store, low half kept.
inline std::int32_t ftol_low(X87Reg r) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(x87hw::fistp_i64(r))));
}

inline Matrix product(const Matrix& a, const Matrix& b) {
    Matrix c{};
    for (std::size_t j = 0; j < 4; ++j) {
        for (std::size_t i = 0; i < 3; ++i) {
            X87Reg sum = add(add(mul(a[at(i, 2)], b[at(2, j)]), mul(a[at(i, 1)], b[at(1, j)])),
                             mul(a[at(i, 0)], b[at(0, j)]));
            if (j == 3) sum = add(sum, ld(a[at(i, 3)]));
            c[at(i, j)] = st(sum);
        }
        c[at(3, j)] = j == 3 ? 1.0f : 0.0f;
    }
    return c;
}

inline Point transform_point(const Matrix& m, const Point& p) {
    Point out{};
    for (std::size_t i = 0; i < 3; ++i)
        out[i] = st(add(add(add(mul(m[at(i, 2)], p[2]), mul(m[at(i, 1)], p[1])), mul(m[at(i, 0)], p[0])),
                        ld(m[at(i, 3)])));
    return out;
}

// Column p = Mp·c + Mq·s, column q = Mq·c − Mp·s.
inline Matrix rotate_pair(const Matrix& m, std::size_t p, std::size_t q, float s, float c) {
    Matrix out = m;
    for (std::size_t i = 0; i < 3; ++i) {
        out[at(i, p)] = st(add(mul(m[at(i, p)], c), mul(m[at(i, q)], s)));
        out[at(i, q)] = st(sub(mul(m[at(i, q)], c), mul(m[at(i, p)], s)));
    }
    return out;
}
inline Matrix rotate_x(const Matrix& m, float s, float c) { return rotate_pair(m, 1, 2, s, c); }
inline Matrix rotate_y(const Matrix& m, float s, float c) { return rotate_pair(m, 2, 0, s, c); }
inline Matrix rotate_z(const Matrix& m, float s, float c) { return rotate_pair(m, 0, 1, s, c); }

inline Matrix translate(const Matrix& m, const Point& v) {
    Matrix out = m;
    for (std::size_t h = 0; h < 3; ++h) {
        X87Reg t = add(ld(m[at(h, 3)]), mul(v[0], m[at(h, 0)]));
        if (h < 2) t = ld(st(t));
        t = add(t, mul(v[1], m[at(h, 1)]));
        if (h < 2) t = ld(st(t));
        out[at(h, 3)] = st(add(t, mul(v[2], m[at(h, 2)])));
    }
    return out;
}

inline Matrix translate_xyz(const Matrix& m, const Point& v) {
    Matrix out = m;
    for (std::size_t h = 0; h < 3; ++h) {
        const X87Reg p0 = mul(v[0], m[at(h, 0)]);
        const X87Reg p1 = mul(v[1], m[at(h, 1)]);
        const X87Reg p2 = mul(v[2], m[at(h, 2)]);
        const X87Reg sum = h == 0 ? add(add(p2, p1), p0) : add(add(p0, p1), p2);
        out[at(h, 3)] = st(add(sum, ld(m[at(h, 3)])));
    }
    return out;
}

inline Matrix translate_axis(const Matrix& m, std::size_t axis, float d) {
    Matrix out = m;
    for (std::size_t h = 0; h < 3; ++h) out[at(h, 3)] = st(add(ld(m[at(h, 3)]), mul(d, m[at(h, axis)])));
    return out;
}

}  // namespace zarnik::testsupport::hw_chain
