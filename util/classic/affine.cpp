#include "util/classic/affine.h"

#include <bit>
#include <fmt/format.h>

#include "util/fatal.h"

namespace zarnik::util::classic::affine {
namespace {

using X = X87Chop53;

// A failure whose message is the error itself.
[[noreturn]] void fail(const NativeX87Error& e) { fatal(e.debug()); }
// A named invariant followed by the error that broke it.
[[noreturn]] void fail(const char* invariant, const NativeX87Error& e) {
    fatal(fmt::format("{}: {}", invariant, e.debug()));
}

// Loads with a named invariant; nullptr names none (the error speaks).
X87Value load_or_die(float f, const char* invariant) {
    auto v = X::load_f32(std::bit_cast<std::uint32_t>(f));
    if (!v) [[unlikely]] {
        if (invariant) fatal(invariant);
        fail(v.error());
    }
    return *v;
}

float store_or_die(const X87Value& v, const char* invariant) {
    auto bits = X::store_f32(v);
    if (!bits) [[unlikely]] {
        if (invariant) fatal(invariant);
        fail(bits.error());
    }
    return std::bit_cast<float>(*bits);
}

// rotate_y names its invariants with the error appended.
X87Value load_or_die_y(float f) {
    auto v = X::load_f32(std::bit_cast<std::uint32_t>(f));
    if (!v) [[unlikely]]
        fail("voxel basis is finite", v.error());
    return *v;
}

float store_or_die_y(const X87Value& v) {
    auto bits = X::store_f32(v);
    if (!bits) [[unlikely]]
        fail("rotation fits a float", bits.error());
    return std::bit_cast<float>(*bits);
}

// Replaces columns p and q of m, rows 0-2, with
//   column p: Mp × c + Mq × s
//   column q: Mq × c − Mp × s
Matrix rotate_pair(const Matrix& m, std::size_t p, std::size_t q, float s, float c, const char* basis_message,
                   const char* entry_message) {
    const X87Value sv = load_or_die(s, entry_message);
    const X87Value cv = load_or_die(c, entry_message);
    Matrix out = m;
    for (std::size_t i = 0; i < 3; ++i) {
        const X87Value mp = load_or_die(m[at(i, p)], basis_message);
        const X87Value mq = load_or_die(m[at(i, q)], basis_message);
        out[at(i, p)] = store_or_die(X::add(X::mul(mp, cv), X::mul(mq, sv)), nullptr);
        out[at(i, q)] = store_or_die(X::sub(X::mul(mq, cv), X::mul(mp, sv)), nullptr);
    }
    return out;
}

}  // namespace

std::optional<X87Value> load(float f) {
    auto v = X::load_f32(std::bit_cast<std::uint32_t>(f));
    if (!v) return std::nullopt;
    return *v;
}

std::optional<float> store(const X87Value& v) {
    auto bits = X::store_f32(v);
    if (!bits) return std::nullopt;
    return std::bit_cast<float>(*bits);
}

std::optional<std::int32_t> ftol(const X87Value& v) {
    auto t = X::ftol_i64(v);
    if (!t || *t < INT32_MIN || *t > INT32_MAX) return std::nullopt;
    return static_cast<std::int32_t>(*t);
}

std::optional<Matrix> matrix_product(const Matrix& a, const Matrix& b) {
    Matrix c{};
    for (std::size_t j = 0; j < 4; ++j) {
        const auto b0 = load(b[at(0, j)]);
        const auto b1 = load(b[at(1, j)]);
        const auto b2 = load(b[at(2, j)]);
        if (!b0 || !b1 || !b2) return std::nullopt;
        for (std::size_t i = 0; i < 3; ++i) {
            const auto a0 = load(a[at(i, 0)]);
            const auto a1 = load(a[at(i, 1)]);
            const auto a2 = load(a[at(i, 2)]);
            if (!a0 || !a1 || !a2) return std::nullopt;
            X87Value sum = X::add(X::add(X::mul(*a2, *b2), X::mul(*a1, *b1)), X::mul(*a0, *b0));
            if (j == 3) {
                const auto a3 = load(a[at(i, 3)]);
                if (!a3) return std::nullopt;
                sum = X::add(sum, *a3);
            }
            const auto element = store(sum);
            if (!element) return std::nullopt;
            c[at(i, j)] = *element;
        }
        c[at(3, j)] = j == 3 ? 1.0f : 0.0f;
    }
    return c;
}

std::optional<Point> transform_point(const Matrix& m, const Point& p) {
    const auto x = load(p[0]);
    const auto y = load(p[1]);
    const auto z = load(p[2]);
    if (!x || !y || !z) return std::nullopt;
    Point out{};
    for (std::size_t i = 0; i < 3; ++i) {
        const auto m0 = load(m[at(i, 0)]);
        const auto m1 = load(m[at(i, 1)]);
        const auto m2 = load(m[at(i, 2)]);
        const auto m3 = load(m[at(i, 3)]);
        if (!m0 || !m1 || !m2 || !m3) return std::nullopt;
        const X87Value sum = X::add(X::add(X::add(X::mul(*m2, *z), X::mul(*m1, *y)), X::mul(*m0, *x)), *m3);
        const auto element = store(sum);
        if (!element) return std::nullopt;
        out[i] = *element;
    }
    return out;
}

Matrix rotate_x(const Matrix& m, float s, float c) {
    return rotate_pair(m, 1, 2, s, c, "finite voxel basis", "finite table entry");
}

Matrix rotate_z(const Matrix& m, float s, float c) {
    return rotate_pair(m, 0, 1, s, c, "finite voxel basis", "finite table entry");
}

Matrix rotate_y(const Matrix& m, float s, float c) {
    // Column 2 = M2 × c + M0 × s, column 0 = M0 × c − M2 × s.
    const X87Value sv = load_or_die_y(s);
    const X87Value cv = load_or_die_y(c);
    Matrix out = m;
    for (std::size_t i = 0; i < 3; ++i) {
        const X87Value m0 = load_or_die_y(m[at(i, 0)]);
        const X87Value m2 = load_or_die_y(m[at(i, 2)]);
        out[at(i, 2)] = store_or_die_y(X::add(X::mul(m2, cv), X::mul(m0, sv)));
        out[at(i, 0)] = store_or_die_y(X::sub(X::mul(m0, cv), X::mul(m2, sv)));
    }
    return out;
}

Matrix translate(const Matrix& m, const Point& v) {
    const X87Value vx = load_or_die(v[0], nullptr);
    const X87Value vy = load_or_die(v[1], nullptr);
    const X87Value vz = load_or_die(v[2], nullptr);
    Matrix out = m;
    for (std::size_t h = 0; h < 3; ++h) {
        const X87Value t0 = load_or_die(m[at(h, 3)], "finite voxel translation");
        const bool rounded = h < 2;  // rows 0 and 1 pass through an f32 between additions
        const auto round = [&](const X87Value& t) {
            return rounded ? load_or_die(store_or_die(t, nullptr), nullptr) : t;
        };
        X87Value t = round(X::add(t0, X::mul(vx, load_or_die(m[at(h, 0)], nullptr))));
        t = round(X::add(t, X::mul(vy, load_or_die(m[at(h, 1)], nullptr))));
        t = X::add(t, X::mul(vz, load_or_die(m[at(h, 2)], nullptr)));
        out[at(h, 3)] = store_or_die(t, "translation fits float");
    }
    return out;
}

Matrix translate_xyz(const Matrix& m, const Point& v) {
    const X87Value vx = load_or_die(v[0], "finite native translation");
    const X87Value vy = load_or_die(v[1], "finite native translation");
    const X87Value vz = load_or_die(v[2], "finite native translation");
    Matrix out = m;
    for (std::size_t h = 0; h < 3; ++h) {
        const X87Value p0 = X::mul(vx, load_or_die(m[at(h, 0)], nullptr));
        const X87Value p1 = X::mul(vy, load_or_die(m[at(h, 1)], nullptr));
        const X87Value p2 = X::mul(vz, load_or_die(m[at(h, 2)], nullptr));
        const X87Value t = load_or_die(m[at(h, 3)], nullptr);
        const X87Value sum = h == 0 ? X::add(X::add(X::add(p2, p1), p0), t) : X::add(X::add(X::add(p0, p1), p2), t);
        out[at(h, 3)] = store_or_die(sum, "native translation fits float");
    }
    return out;
}

Matrix translate_axis(const Matrix& m, std::size_t axis, float d) {
    ZARNIK_ASSERT(axis <= 3, "a translation axis is a column from 0 to 3");
    const X87Value dv = load_or_die(d, "finite native translation");
    Matrix out = m;
    for (std::size_t h = 0; h < 3; ++h) {
        const X87Value t = load_or_die(m[at(h, 3)], "finite voxel translation");
        const X87Value column = load_or_die(m[at(h, axis)], axis == 3 ? "finite voxel translation" : "finite voxel basis");
        out[at(h, 3)] = store_or_die(X::add(t, X::mul(dv, column)), "native translation fits float");
    }
    return out;
}

}  // namespace zarnik::util::classic::affine
