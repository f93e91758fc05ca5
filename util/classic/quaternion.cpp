#include "util/classic/quaternion.h"
#include "util/error.h"

#include <bit>

namespace zarnik::util::classic::quaternion {

using X = X87Chop53;

std::expected<X87Value, NativeX87Error> stored(const X87Value& v) {
    ZARNIK_TRY_ASSIGN(auto bits, X::store_f32(v));
    return X::load_f32(bits);
}

std::expected<Matrix3x4, NativeX87Error> quaternion_to_matrix(const Quaternion& q) {
    X87Value c[4];
    for (int i = 0; i < 4; ++i) {
        ZARNIK_TRY_ASSIGN(auto v, X::load_f32(std::bit_cast<std::uint32_t>(q[i])));
        c[i] = v;
    }
    const X87Value &x = c[0], &y = c[1], &z = c[2], &w = c[3];
    const X87Value xx = X::mul(x, x), yy = X::mul(y, y), zz = X::mul(z, z);
    const X87Value xy = X::mul(x, y), xz = X::mul(x, z), xw = X::mul(x, w);
    const X87Value yz = X::mul(y, z), yw = X::mul(y, w), zw = X::mul(z, w);

    ZARNIK_TRY_ASSIGN(const auto r_xx, stored(xx));
    ZARNIK_TRY_ASSIGN(const auto r_yy, stored(yy));
    ZARNIK_TRY_ASSIGN(const auto r_xz, stored(xz));
    ZARNIK_TRY_ASSIGN(const auto r_yw, stored(yw));

    const X87Value one = X::load_i32(1);
    const auto twice = [](const X87Value& s) { return X::add(s, s); };
    const auto one_minus_twice = [&](const X87Value& s) {
        return X::add(one, twice(s).negated());
    };
    const X87Value elements[3][3] = {
        {one_minus_twice(X::add(r_yy, zz)), twice(X::sub(xy, zw)), twice(X::add(xz, r_yw))},
        {twice(X::add(xy, zw)), one_minus_twice(X::add(r_xx, zz)), twice(X::sub(yz, xw))},
        {twice(X::sub(r_xz, r_yw)), twice(X::add(yz, xw)), one_minus_twice(X::add(r_xx, r_yy))},
    };
    Matrix3x4 m{};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            ZARNIK_TRY_ASSIGN(auto bits, X::store_f32(elements[i][j]));
            m[i][j] = std::bit_cast<float>(bits);
        }
        m[i][3] = 0.0f;
    }
    return m;
}

}  // namespace zarnik::util::classic::quaternion
