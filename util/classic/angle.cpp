#include "util/classic/angle.h"

#include <bit>
#include <cmath>

#include "util/fatal.h"

namespace zarnik::util::classic::angle {
namespace {

#include "util/classic/angle_atan_data.inc"

// The table step C = 3276705 * 2^-27 (f32 0x3CC7FE84).
constexpr X87Value kAtanStep{0x18FFD080000000, -6, false};
// pi/2 rounded to an f32 (0x3FC90FDB), the angle beyond the table's end.
constexpr X87Value kHalfPiF32{0x1921FB60000000, 0, false};
constexpr std::uint32_t kHalfPiF32Bits = 0x3FC90FDB;
// pi and -pi/2 as the f64 values.
constexpr X87Value kPi{0x1921FB54442D18, 1, false};
constexpr X87Value kMinusHalfPi{0x1921FB54442D18, 0, true};
// -32767/pi: radians to facing units.
constexpr X87Value kMinusFacingPerRadian{0x145F07AF68ECEF, 13, true};
// -pi/32767: facing units to radians (the negation of pi/32767).
constexpr X87Value kMinusRadianPerFacing{0x19222D989F5E57, -14, true};

// Host doubles of the same constants for the fast path.
constexpr double kAtanStepF64 = 0.024413354694843292;
constexpr double kPiF64 = 3.141592653589793;
constexpr double kMinusHalfPiF64 = -1.5707963267948966;
constexpr double kMinusFacingPerRadianF64 = -10430.060040584269;

constexpr std::uint32_t kF32Sign = 0x80000000u;

X87Value negated(X87Value v) { return v.negated(); }

bool f32_is_finite(std::uint32_t bits) { return ((bits >> 23) & 0xFF) != 0xFF; }
bool f32_is_zero(std::uint32_t bits) { return (bits & ~kF32Sign) == 0; }

// The table angle of index k, or pi/2 as an f32 beyond the table.
X87Value table_angle(std::uint32_t k) {
    return k < kAtanEntries ? load_f32(atan_bits()[k]) : kHalfPiF32;
}

// An i64 difference converted to an f32 by truncation toward zero: exact
// below 2^24 in magnitude, where the host conversion does it.
std::uint32_t difference_to_f32(std::int64_t d, std::int32_t minuend, std::int32_t subtrahend) {
    if (d > -(std::int64_t{1} << 24) && d < (std::int64_t{1} << 24))
        return std::bit_cast<std::uint32_t>(static_cast<float>(d));
    const X87Value diff = X87Chop53::sub(X87Chop53::load_i32(minuend), X87Chop53::load_i32(subtrahend));
    auto bits = X87Chop53::store_f32(diff);
    ZARNIK_ASSERT(bits.has_value(), "a 32-bit coordinate difference fits binary32");
    return *bits;
}

std::uint32_t i32_to_f32(std::int32_t v) {
    if (v > -(1 << 24) && v < (1 << 24))
        return std::bit_cast<std::uint32_t>(static_cast<float>(v));
    auto bits = X87Chop53::store_f32(X87Chop53::load_i32(v));
    ZARNIK_ASSERT(bits.has_value(), "a 32-bit integer fits binary32");
    return *bits;
}

// True when the fractional part of a non-negative v is too close to an
// integer for the host result to be trusted.
bool near_integer(double v) {
    const double frac = v - std::trunc(v);
    return frac <= 1e-8 || frac >= 0.99999999;
}

// The host fast path of facing16_from_f32_pair for finite non-zero operands;
// -1 when the exact computation must decide.
std::int32_t fast_facing(float y, float x) {
    const double r = std::fabs((static_cast<double>(y) / static_cast<double>(x)) / kAtanStepF64);
    if (!(r < 2e9)) return -1;  // also NaN
    double a;
    if (r >= 4097.5) {
        a = static_cast<double>(std::bit_cast<float>(kHalfPiF32Bits));
    } else {
        if (near_integer(r)) return -1;
        const auto i = static_cast<std::uint32_t>(r);
        a = static_cast<double>(std::bit_cast<float>(i < kAtanEntries ? atan_bits()[i] : kHalfPiF32Bits));
    }
    double b = x < 0 ? kPiF64 - a : a;
    if (y < 0) b = -b;
    const double f = (b + kMinusHalfPiF64) * kMinusFacingPerRadianF64;
    if (near_integer(std::fabs(f))) return -1;
    return static_cast<std::int32_t>(static_cast<std::uint16_t>(static_cast<std::int64_t>(f)));
}

}  // namespace

const std::array<std::uint32_t, kAtanEntries>& atan_bits() {
    static const std::array<std::uint32_t, kAtanEntries> table = [] {
        std::array<std::uint32_t, kAtanEntries> t{};
        for (std::size_t i = 0; i < kAtanLiterals.size(); ++i) t[i] = kAtanLiterals[i];
        for (std::size_t i = kAtanLiterals.size(); i < kAtanEntries; ++i)
            t[i] = t[i - 1] + kAtanIncrements[i - kAtanLiterals.size()];
        return t;
    }();
    return table;
}

X87Value load_f32(std::uint32_t bits) {
    auto value = X87Chop53::load_f32(bits);
    ZARNIK_ASSERT(value.has_value(), "active-retail angle constants are finite normal f32");
    return *value;
}

X87Value load_f64(std::uint64_t bits) {
    auto value = X87Chop53::load_f64(bits);
    ZARNIK_ASSERT(value.has_value(), "active-retail angle constants are finite normal f64");
    return *value;
}

X87Value native_atan2_f32_x87(std::uint32_t y_bits, std::uint32_t x_bits) {
    const X87Value y = load_f32(y_bits);
    const X87Value x = load_f32(x_bits);
    if (x.is_zero()) {
        if (y.is_zero()) return X87Value{0, 0, false};
        return kHalfPiF32.with_sign(y.sign());
    }

    std::uint32_t k = 0;
    if (!y.is_zero()) {
        auto ratio = X87Chop53::div(y, x);
        ZARNIK_ASSERT(ratio.has_value(), "a non-zero divisor");
        auto scaled = X87Chop53::div(*ratio, kAtanStep);
        ZARNIK_ASSERT(scaled.has_value(), "a non-zero divisor");
        auto n = X87Chop53::ftol_i64(*scaled);
        ZARNIK_ASSERT(n.has_value(), "finite i32 ratios fit the native integer-conversion domain");
        const auto low = static_cast<std::uint32_t>(static_cast<std::uint64_t>(*n));
        k = (low & kF32Sign) != 0 ? 0u - low : low;  // |m| as a u32; |-2^31| stays 2^31
    }

    X87Value a = table_angle(k);
    if (x.sign()) a = X87Chop53::add(kPi, negated(a));
    if (!y.is_zero() && y.sign()) a = negated(a);
    return a;
}

X87Value native_atan_from_table(const X87Value& ratio) {
    auto scaled = X87Chop53::div(ratio, kAtanStep);
    ZARNIK_ASSERT(scaled.has_value(), "a non-zero divisor");
    const auto low = static_cast<std::uint32_t>(X87Chop53::ftol_i32_low_masked(*scaled));
    const std::uint32_t k = (low & kF32Sign) != 0 ? 0u - low : low;

    X87Value a = table_angle(k);
    if (auto as_f32 = X87Chop53::store_f32(ratio); as_f32 && (*as_f32 & kF32Sign) != 0 && !f32_is_zero(*as_f32))
        a = negated(a);
    return a;
}

std::uint16_t facing16_from_angle(const X87Value& angle) {
    const X87Value t = X87Chop53::add(angle, kMinusHalfPi);
    const X87Value p = X87Chop53::mul(t, kMinusFacingPerRadian);
    auto n = X87Chop53::ftol_i64(p);
    ZARNIK_ASSERT(n.has_value(), "the bounded angle conversion fits the native integer domain");
    return static_cast<std::uint16_t>(static_cast<std::uint64_t>(*n));
}

namespace detail {
std::uint16_t facing16_from_f32_pair_exact(std::uint32_t y_bits, std::uint32_t x_bits) {
    return facing16_from_angle(native_atan2_f32_x87(y_bits, x_bits));
}
}  // namespace detail

std::uint16_t facing16_from_f32_pair(std::uint32_t y_bits, std::uint32_t x_bits) {
    const bool y_finite = f32_is_finite(y_bits);
    const bool x_finite = f32_is_finite(x_bits);
    if (y_finite && x_finite) {
        if (f32_is_zero(x_bits)) {
            if (f32_is_zero(y_bits)) return 0x3FFF;
            return (y_bits & kF32Sign) != 0 ? 0x7FFF : 0;
        }
        if (f32_is_zero(y_bits)) return (x_bits & kF32Sign) != 0 ? 0xC001 : 0x3FFF;
        const std::int32_t fast = fast_facing(std::bit_cast<float>(y_bits), std::bit_cast<float>(x_bits));
        if (fast >= 0) return static_cast<std::uint16_t>(fast);
    }
    return detail::facing16_from_f32_pair_exact(y_bits, x_bits);
}

std::uint16_t facing16_between(Position from, Position to) {
    const std::int64_t dy = std::int64_t{from.y} - to.y;
    const std::int64_t dx = std::int64_t{to.x} - from.x;
    return facing16_from_f32_pair(difference_to_f32(dy, from.y, to.y), difference_to_f32(dx, to.x, from.x));
}

std::uint8_t facing8_from_delta(std::int32_t dx, std::int32_t dy) {
    const auto y = static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(dy));  // wraps like the classic negation
    return static_cast<std::uint8_t>(facing16_from_f32_pair(i32_to_f32(y), i32_to_f32(dx)) >> 8);
}

double radians_from_facing16(std::uint16_t facing) {
    const auto s = static_cast<std::int32_t>(static_cast<std::int16_t>(facing));
    const X87Value r = X87Chop53::mul(X87Chop53::load_i32(s - 16383), kMinusRadianPerFacing);
    auto bits = X87Chop53::store_f64(r);
    ZARNIK_ASSERT(bits.has_value(), "a facing in radians fits binary64");
    return std::bit_cast<double>(*bits);
}

}  // namespace zarnik::util::classic::angle
