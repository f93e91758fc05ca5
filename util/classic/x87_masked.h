#pragma once
// The x87 arithmetic over the whole value set (finite values, infinities and
// NaNs) with every floating-point exception masked: where `X87Chop53` refuses
// an input, this returns what the x87 unit returns under the classic control
// settings. No exception flags are kept; the masked results are the whole
// behaviour. Finite operands take the `X87Chop53` routes.

#include <cstdint>

#include "util/classic/x87.h"

namespace zarnik::util::classic {

enum class MaskedX87Class : std::uint8_t { Finite, Infinity, NaN };

// One value of the masked arithmetic. A NaN carries its significand with the
// quiet bit (62) set and bit 63 clear; loading a signalling NaN makes it quiet
// and keeps its payload. Laid out as `X87Value`, whose two forms it keeps for
// finite values; infinities and NaNs are kept as f64 patterns too, so that
// the host routes refuse every one by itself. A NaN whose significand bits
// 0 to 10 are not all clear keeps them in the second word (form 2).
class MaskedX87Value {
public:
    constexpr MaskedX87Value() = default;
    constexpr MaskedX87Value(X87Value finite)  // NOLINT: finite values widen freely
        : bits_(finite.bits_), aux_(finite.aux_) {}

    static constexpr MaskedX87Value finite(X87Value v) { return MaskedX87Value(v); }
    static constexpr MaskedX87Value infinity(bool sign) {
        return from_f64_pattern((std::uint64_t(sign) << 63) | kExponentField);
    }
    static constexpr MaskedX87Value nan(bool sign, std::uint64_t significand) {
        constexpr std::uint64_t kQuiet = std::uint64_t(1) << 62;
        const std::uint64_t q = (significand | kQuiet) & ~(std::uint64_t(1) << 63);
        MaskedX87Value v = from_f64_pattern((std::uint64_t(sign) << 63) | kExponentField | (q >> 11));
        if ((q & 0x7FF) != 0) v.aux_ = X87Value::wide_word(std::uint32_t(q & 0x7FF), kWideNaN);
        return v;
    }
    // The x87 real indefinite: negative, significand 2^62.
    static constexpr MaskedX87Value default_nan() { return nan(true, std::uint64_t(1) << 62); }

    constexpr MaskedX87Class value_class() const {
        if (form() == kWideNaN) return MaskedX87Class::NaN;
        if (aux_ != 0 || (bits_ & kExponentField) != kExponentField) return MaskedX87Class::Finite;
        return (bits_ & x87_detail::kFractionMask) == 0 ? MaskedX87Class::Infinity : MaskedX87Class::NaN;
    }
    constexpr bool is_finite() const { return value_class() == MaskedX87Class::Finite; }
    constexpr bool is_infinity() const { return value_class() == MaskedX87Class::Infinity; }
    constexpr bool is_nan() const { return value_class() == MaskedX87Class::NaN; }
    constexpr bool sign() const { return (bits_ >> 63) != 0; }
    // The finite value; meaningful only when `is_finite()`.
    constexpr X87Value finite_value() const {
        X87Value v;
        v.bits_ = bits_;
        v.aux_ = aux_;
        return v;
    }
    // The NaN significand; meaningful only when `is_nan()`.
    constexpr std::uint64_t nan_significand() const {
        const std::uint64_t low = form() == kWideNaN ? std::uint64_t(std::uint32_t(aux_)) : 0;
        return ((bits_ & x87_detail::kFractionMask) << 11) | low;
    }

    // The representation, for the arithmetic: an f64 pattern (a normal
    // number, zero, infinity or NaN) when `f64_form()`; the pattern word.
    constexpr bool f64_form() const { return aux_ == 0; }
    constexpr std::uint64_t f64_bits() const { return bits_; }

    friend constexpr bool operator==(const MaskedX87Value&, const MaskedX87Value&) = default;

private:
    static constexpr std::uint64_t kExponentField = 0x7FF0000000000000ull;
    // Forms beyond those of `X87Value` (0: f64 pattern, 1: wide finite).
    static constexpr std::uint8_t kWideNaN = 2;

    static constexpr MaskedX87Value from_f64_pattern(std::uint64_t bits) {
        MaskedX87Value v;
        v.bits_ = bits;
        return v;
    }

    constexpr std::uint8_t form() const { return std::uint8_t(aux_ >> 32); }

    // As in `X87Value`.
    std::uint64_t bits_ = 0;
    std::uint64_t aux_ = 0;
};

struct MaskedX87Chop53 {
    static constexpr MaskedX87Value load_f32(std::uint32_t bits);
    static constexpr MaskedX87Value load_f64(std::uint64_t bits);

    [[gnu::always_inline]] static constexpr MaskedX87Value add(const MaskedX87Value& a, const MaskedX87Value& b);
    [[gnu::always_inline]] static constexpr MaskedX87Value sub(const MaskedX87Value& a, const MaskedX87Value& b);
    [[gnu::always_inline]] static constexpr MaskedX87Value mul(const MaskedX87Value& a, const MaskedX87Value& b);
    [[gnu::always_inline]] static constexpr MaskedX87Value div(const MaskedX87Value& a, const MaskedX87Value& b);
    static constexpr X87Ordering compare(const MaskedX87Value& a, const MaskedX87Value& b);

    static constexpr std::uint32_t store_f32_masked_chop(const MaskedX87Value& v);
    static constexpr std::uint64_t store_f64_masked_chop(const MaskedX87Value& v);
    // An x87 integer store to 32 bits: 0x80000000 (the integer indefinite) for
    // NaN, infinity and every result outside the i32 range.
    static constexpr std::int32_t fistp_i32_masked(const MaskedX87Value& v);
    // The classic float-to-integer routine: 0 for NaN and infinity.
    static constexpr std::int32_t ftol_i32_low_masked(const MaskedX87Value& v);

private:
    // Everything but two normal operands with a normal result, out of line:
    // the inlined fast routes keep their operands in registers around it.
    [[gnu::noinline, gnu::const]] static constexpr MaskedX87Value add_general(MaskedX87Value a, MaskedX87Value b) {
        if (a.is_finite() && b.is_finite())
            return x87_detail::slow_add(a.finite_value(), b.finite_value());
        if (a.is_nan() || b.is_nan()) return propagate_nan(a, b);
        return add_non_finite(a, b);
    }
    [[gnu::noinline, gnu::const]] static constexpr MaskedX87Value sub_general(MaskedX87Value a, MaskedX87Value b) {
        if (a.is_finite() && b.is_finite())
            return x87_detail::slow_add(a.finite_value(), b.finite_value().negated());
        if (a.is_nan() || b.is_nan()) return propagate_nan(a, b);
        // A finite b here meets an infinite a, which is the result whatever b's sign.
        return add_non_finite(a, b.is_infinity() ? MaskedX87Value::infinity(!b.sign()) : b);
    }
    [[gnu::noinline, gnu::const]] static constexpr MaskedX87Value mul_general(MaskedX87Value a, MaskedX87Value b) {
        if (a.is_finite() && b.is_finite())
            return x87_detail::slow_mul(a.finite_value(), b.finite_value());
        if (a.is_nan() || b.is_nan()) return propagate_nan(a, b);
        const bool s = a.sign() != b.sign();
        if ((a.is_finite() && a.finite_value().is_zero()) || (b.is_finite() && b.finite_value().is_zero()))
            return MaskedX87Value::default_nan();
        return MaskedX87Value::infinity(s);
    }
    [[gnu::noinline, gnu::const]] static constexpr MaskedX87Value div_general(MaskedX87Value a, MaskedX87Value b) {
        if (a.is_finite() && b.is_finite()) {
            const X87Value fa = a.finite_value();
            const X87Value fb = b.finite_value();
            if (!fb.is_zero()) return x87_detail::slow_div(fa, fb);
            if (fa.is_zero()) return MaskedX87Value::default_nan();
            return MaskedX87Value::infinity(fa.sign() != fb.sign());
        }
        if (a.is_nan() || b.is_nan()) return propagate_nan(a, b);
        const bool s = a.sign() != b.sign();
        if (a.is_infinity()) return b.is_infinity() ? MaskedX87Value::default_nan() : MaskedX87Value::infinity(s);
        return X87Value{0, 0, s};  // finite ÷ infinity
    }
    static constexpr MaskedX87Value propagate_nan(const MaskedX87Value& a, const MaskedX87Value& b);
    static constexpr MaskedX87Value add_non_finite(const MaskedX87Value& a, const MaskedX87Value& b);
};

// ---------------------------------------------------------------------------
// Implementation.

constexpr MaskedX87Value MaskedX87Chop53::load_f32(std::uint32_t bits) {
    if ((bits & 0x7F800000u) != 0x7F800000u) [[likely]]
        return x87_detail::decode_f32(bits);
    const bool sign = (bits >> 31) != 0;
    const std::uint32_t f = bits & 0x7FFFFFu;
    if (f == 0) return MaskedX87Value::infinity(sign);
    return MaskedX87Value::nan(sign, std::uint64_t(f | 0x400000u) << 40);
}

constexpr MaskedX87Value MaskedX87Chop53::load_f64(std::uint64_t bits) {
    // One test on the normal path, as for the finite load.
    if (x87_detail::is_normal_f64(bits)) [[likely]]
        return X87Value::from_f64_bits(bits);
    constexpr std::uint64_t kExp = 0x7FF0000000000000ull;
    if ((bits & kExp) != kExp) return x87_detail::decode_f64_small(bits);
    const bool sign = (bits >> 63) != 0;
    const std::uint64_t f = bits & ((std::uint64_t(1) << 52) - 1);
    if (f == 0) return MaskedX87Value::infinity(sign);
    return MaskedX87Value::nan(sign, f << 11);
}

// At least one operand is a NaN.
constexpr MaskedX87Value MaskedX87Chop53::propagate_nan(const MaskedX87Value& a, const MaskedX87Value& b) {
    if (!b.is_nan()) return a;
    if (!a.is_nan()) return b;
    if (a.nan_significand() != b.nan_significand())
        return a.nan_significand() > b.nan_significand() ? a : b;
    return a.sign() && !b.sign() ? b : a;
}

// No NaN; at least one operand is an infinity.
constexpr MaskedX87Value MaskedX87Chop53::add_non_finite(const MaskedX87Value& a, const MaskedX87Value& b) {
    if (a.is_infinity() && b.is_infinity())
        return a.sign() == b.sign() ? a : MaskedX87Value::default_nan();
    return a.is_infinity() ? a : b;
}

constexpr MaskedX87Value MaskedX87Chop53::add(const MaskedX87Value& a, const MaskedX87Value& b) {
    std::uint64_t out = 0;
    if (x87_detail::fast_add(a.f64_bits(), b.f64_bits(), out)) [[likely]]
        return X87Value::from_f64_bits(out);
    return add_general(a, b);
}

constexpr MaskedX87Value MaskedX87Chop53::sub(const MaskedX87Value& a, const MaskedX87Value& b) {
    std::uint64_t out = 0;
    if (x87_detail::fast_sub(a.f64_bits(), b.f64_bits(), out)) [[likely]]
        return X87Value::from_f64_bits(out);
    return sub_general(a, b);
}

constexpr MaskedX87Value MaskedX87Chop53::mul(const MaskedX87Value& a, const MaskedX87Value& b) {
    std::uint64_t out = 0;
    if (x87_detail::fast_mul(a.f64_bits(), b.f64_bits(), out)) [[likely]]
        return X87Value::from_f64_bits(out);
    return mul_general(a, b);
}

constexpr MaskedX87Value MaskedX87Chop53::div(const MaskedX87Value& a, const MaskedX87Value& b) {
    std::uint64_t out = 0;
    if (x87_detail::fast_div(a.f64_bits(), b.f64_bits(), out)) [[likely]]
        return X87Value::from_f64_bits(out);
    return div_general(a, b);
}

constexpr X87Ordering MaskedX87Chop53::compare(const MaskedX87Value& a, const MaskedX87Value& b) {
    if (a.is_finite() && b.is_finite()) [[likely]]
        return X87Chop53::compare(a.finite_value(), b.finite_value());
    if (a.is_nan() || b.is_nan()) return X87Ordering::Unordered;
    if (a.is_infinity() && b.is_infinity()) {
        if (a.sign() == b.sign()) return X87Ordering::Equal;
        return a.sign() ? X87Ordering::Less : X87Ordering::Greater;
    }
    if (a.is_infinity()) return a.sign() ? X87Ordering::Less : X87Ordering::Greater;
    return b.sign() ? X87Ordering::Greater : X87Ordering::Less;
}

constexpr std::uint32_t MaskedX87Chop53::store_f32_masked_chop(const MaskedX87Value& v) {
    if (v.is_finite()) [[likely]]
        return X87Chop53::store_f32_masked_chop(v.finite_value());
    const std::uint32_t s = v.sign() ? 0x80000000u : 0u;
    if (v.is_infinity()) return s | 0x7F800000u;
    return s | 0x7F800000u | std::uint32_t(v.nan_significand() >> 40);
}

constexpr std::uint64_t MaskedX87Chop53::store_f64_masked_chop(const MaskedX87Value& v) {
    // The pattern word is the store of everything but a wide finite value: a
    // normal number, zero, infinity, or a NaN with its significand's top bits.
    if (x87_detail::field_of(v.f64_bits()) != 0x7FF || !v.is_finite()) [[likely]]
        return v.f64_bits();
    bool overflow = false;
    return X87Chop53::store_f64_bits(v.finite_value(), overflow);
}

constexpr std::int32_t MaskedX87Chop53::fistp_i32_masked(const MaskedX87Value& v) {
    constexpr std::int32_t kIndefinite = std::int32_t(-2147483647 - 1);
    if (!v.is_finite()) return kIndefinite;
    std::int64_t t = 0;
    if (!X87Chop53::truncate_i64(v.finite_value(), t)) return kIndefinite;
    if (t < -2147483648LL || t > 2147483647LL) return kIndefinite;
    return std::int32_t(t);
}

constexpr std::int32_t MaskedX87Chop53::ftol_i32_low_masked(const MaskedX87Value& v) {
    if (!v.is_finite()) return 0;
    return X87Chop53::ftol_i32_low_masked(v.finite_value());
}

}  // namespace zarnik::util::classic
