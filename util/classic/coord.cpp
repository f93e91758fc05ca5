#include "util/classic/coord.h"

#include "util/fatal.h"

namespace zarnik::util::classic::coord {

template <std::size_t N>
std::array<std::int32_t, N> interpolate(const std::array<std::int32_t, N>& a, const std::array<std::int32_t, N>& b,
                                        const X87Value& t) {
    using X = X87Chop53;
    const X87Value w = X::sub(X::load_i32(1), t);
    std::array<std::int32_t, N> out{};
    for (std::size_t i = 0; i < N; ++i) {
        const X87Value s = X::add(X::mul(X::load_i32(a[i]), w), X::mul(X::load_i32(b[i]), t));
        const auto whole = X::ftol_i64(s);
        ZARNIK_ASSERT(whole.has_value(), "finite signed-coordinate interpolation fits i64");
        out[i] = static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(*whole)));
    }
    return out;
}

template std::array<std::int32_t, 2> interpolate<2>(const std::array<std::int32_t, 2>&,
                                                    const std::array<std::int32_t, 2>&, const X87Value&);
template std::array<std::int32_t, 3> interpolate<3>(const std::array<std::int32_t, 3>&,
                                                    const std::array<std::int32_t, 3>&, const X87Value&);

std::int64_t squared_xy_distance_for_map(XY a, XY b, bool saturate, bool wide) {
    if (wide) {
        // |difference| < 2^32, so each square fits u64; a sum past 2^63 (far
        // beyond any map) wraps rather than overflowing.
        const std::int64_t dx = std::int64_t{a.x} - b.x;
        const std::int64_t dy = std::int64_t{a.y} - b.y;
        const std::uint64_t sum = static_cast<std::uint64_t>(dx) * static_cast<std::uint64_t>(dx) +
                                  static_cast<std::uint64_t>(dy) * static_cast<std::uint64_t>(dy);
        return static_cast<std::int64_t>(sum);
    }
    const std::uint32_t dx = static_cast<std::uint32_t>(a.x) - static_cast<std::uint32_t>(b.x);
    const std::uint32_t dy = static_cast<std::uint32_t>(a.y) - static_cast<std::uint32_t>(b.y);
    if (saturate) {
        const std::int64_t sx = static_cast<std::int32_t>(dx);
        const std::int64_t sy = static_cast<std::int32_t>(dy);
        const std::uint64_t sum = static_cast<std::uint64_t>(sx * sx) + static_cast<std::uint64_t>(sy * sy);
        return sum > 2147483647u ? 2147483647 : static_cast<std::int64_t>(sum);
    }
    return static_cast<std::int32_t>(dx * dx + dy * dy);
}

}  // namespace zarnik::util::classic::coord
