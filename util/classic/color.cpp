#include "util/classic/color.h"

#include "util/fatal.h"
#include "util/error.h"

namespace zarnik::util::classic::color {
namespace {

// 0 for a negative value, 255 above 255 (compared exactly), else truncated.
std::uint8_t to_byte(const X87Value& x) {
    if (!x.is_zero() && x.sign()) return 0;
    if (X87Chop53::compare(x, X87Chop53::load_i32(255)) == X87Ordering::Greater) return 255;
    auto v = X87Chop53::ftol_i64(x);
    ZARNIK_ASSERT(v.has_value() && *v >= 0 && *v <= 255, "a channel within 0..255 truncates to a byte");
    return static_cast<std::uint8_t>(*v);
}

X87Value channel(std::uint8_t c) { return X87Chop53::load_i32(c); }

}  // namespace

std::expected<Rgb8, NativeX87Error> scale_rgb8(Rgb8 colour, std::uint32_t factor_bits) {
    ZARNIK_TRY_ASSIGN(auto f, X87Chop53::load_f32(factor_bits));
    if (f.is_zero() || f.sign()) return Rgb8{0, 0, 0};
    auto scale = [&](std::uint8_t c) -> std::uint8_t {
        return c == 0 ? 0 : to_byte(X87Chop53::mul(channel(c), f));
    };
    return Rgb8{scale(colour.r), scale(colour.g), scale(colour.b)};
}

std::expected<Rgb8, NativeX87Error> interpolate_rgb8(Rgb8 from, Rgb8 to, std::uint32_t t_bits) {
    ZARNIK_TRY_ASSIGN(auto w, X87Chop53::load_f32(t_bits));
    const X87Value u = X87Chop53::sub(X87Chop53::load_i32(1), w);
    auto blend = [&](std::uint8_t a, std::uint8_t b) -> std::uint8_t {
        return to_byte(X87Chop53::add(X87Chop53::mul(channel(a), u), X87Chop53::mul(channel(b), w)));
    };
    return Rgb8{blend(from.r, to.r), blend(from.g, to.g), blend(from.b, to.b)};
}

}  // namespace zarnik::util::classic::color
