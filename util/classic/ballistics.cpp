#include "util/classic/ballistics.h"

#include <optional>

#include "util/fatal.h"

namespace zarnik::util::classic {
namespace {

using X = X87Chop53;

constexpr std::uint64_t kHalf = 0x3FE0000000000000ull;
constexpr std::uint64_t kOnePointTwo = 0x3FF3333333333333ull;  // just below 1.2
constexpr std::uint64_t kThousandth = 0x3F50624DD2F1A9FCull;

X87Value constant(std::uint64_t bits) { return *X::load_f64(bits); }

// The value stored as an f64 and loaded back; none beyond the f64 range.
std::optional<X87Value> held_as_f64(const X87Value& v) {
    const auto bits = X::store_f64(v);
    if (!bits) return std::nullopt;
    return *X::load_f64(*bits);
}

X87Value held_as_f64_or_die(const X87Value& v) {
    const auto held = held_as_f64(v);
    ZARNIK_ASSERT(held.has_value(), "signed32 ballistics stay finite");
    return *held;
}

bool negative_non_zero(const X87Value& v) { return !v.is_zero() && v.sign(); }

}  // namespace

X87Value ballistic_gravity(const BallisticGravity& gravity, bool floater) {
    X87Value g;
    if (gravity.kind == BallisticGravity::Kind::Override) {
        const auto loaded = X::load_f64(gravity.override_bits.bits);
        ZARNIK_ASSERT(loaded.has_value(), "the Pellux Gravity= reader drops a non-finite value");
        g = *loaded;
    } else {
        g = X::load_i32(gravity.rules);
    }
    if (floater) g = X::mul(g, constant(kHalf));
    return held_as_f64_or_die(g);
}

std::int32_t ballistic_launch_speed(std::int32_t range, const BallisticGravity& gravity, bool floater) {
    const X87Value g = ballistic_gravity(gravity, floater);
    const X87Value q = held_as_f64_or_die(X::mul(X::mul(X::load_i32(range), g), constant(kOnePointTwo)));
    const auto root = x87::sqrt_approx_f32(q);
    ZARNIK_ASSERT(root.has_value(), "signed32 ballistic inputs fit the native square-root lookup domain");
    const auto w = X::load_f32(*root);
    ZARNIK_ASSERT(w.has_value(), "Sqrt_Approx returns a finite value");
    const auto speed = X::ftol_i64(*w);
    ZARNIK_ASSERT(speed.has_value(), "ballistic speed fits the native signed64 conversion");
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(*speed)));
}

bool ballistic_can_reach(std::int32_t speed, std::int32_t distance, std::int32_t height,
                         const BallisticGravity& gravity, bool floater) {
    const X87Value g = ballistic_gravity(gravity, floater);
    // Magnitudes, exact (−2^31 gives 2^31).
    const auto magnitude = [](std::int32_t v) {
        return X::load_i32(v).with_sign(false);
    };
    const X87Value s = magnitude(speed);
    const X87Value s2 = X::mul(s, s);
    const X87Value d = distance == 0 ? constant(kThousandth) : magnitude(distance);
    const X87Value d2 = X::mul(d, d);
    const X87Value h = X::load_i32(height);
    const X87Value s4 = X::mul(X::mul(s2, s), s);
    const X87Value p = X::mul(X::mul(g, X::mul(s2, h)), X::load_i32(2));  // doubled exactly
    const X87Value a = X::sub(s4, p);
    const X87Value discriminant = X::sub(a, X::mul(X::mul(g, g), d2));
    if (negative_non_zero(discriminant)) return false;

    // With the rules' integer gravity every value below stays in range; an
    // override gravity large enough to leave it makes the shot unreachable.
    const auto held_d = held_as_f64(discriminant);
    const auto held_b = held_as_f64(X::sub(s2, X::mul(g, h)));
    if (!held_d || !held_b) return false;
    const auto root_bits = x87::sqrt_approx_f32(*held_d);
    if (!root_bits) return false;
    const auto root = X::load_f32(*root_bits);
    ZARNIK_ASSERT(root.has_value(), "Sqrt_Approx returns a finite value");

    if (!negative_non_zero(X::add(*root, *held_b))) return true;
    return !negative_non_zero(X::sub(*held_b, *root));
}

}  // namespace zarnik::util::classic
