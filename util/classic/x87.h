#pragma once
// Software model of the classic engine's x87 unit: 53-bit precision, rounding
// toward zero (chop), exponent unbounded inside the arithmetic.
//
// Every floating-point step whose result reaches simulation state goes through
// `X87Chop53` (finite values only) or `MaskedX87Chop53` (x87_masked.h,
// infinities and NaNs with every exception masked). The results never depend
// on the host's floating-point unit or its modes. Values an f64 holds as
// normal numbers are kept as f64 patterns, and an operation on two of them
// whose result is a normal f64 runs on the host's double unit: by one
// instruction with its own round-toward-zero where the host has AVX-512, or
// by the host's sum with an exactly computed error that steps it toward zero,
// which holds in every host rounding mode and with flush-to-zero on; products
// and quotients then take integer steps seeded, for the quotient, by one host
// division that is checked and corrected exactly. Everything else (zeros,
// wide exponents, results outside the normal range) takes the exact integer
// routes.
//
// The approximate square root, vector lengths and the height-to-screen
// adjustment built on this arithmetic live in namespace `x87` below.

#include <array>
#include <bit>
#include <cfloat>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <utility>

#include "util/save/saved.h"

namespace zarnik::util::classic {

namespace x87_detail {
__extension__ typedef unsigned __int128 U128;

// Exponent steps wrap on unsigned types: no chain of operations can hit signed
// overflow, whatever it does to the exponent.
constexpr std::int32_t exp_add(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
constexpr std::int32_t exp_sub(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}
}  // namespace x87_detail

// The parts of a finite value: mantissa × 2^(exponent − 52). A non-zero
// mantissa has its leading one at bit 52; zero has mantissa 0 and exponent 0.
struct X87Parts {
    std::uint64_t mantissa = 0;
    std::int32_t exponent = 0;
    bool sign = false;
    friend constexpr bool operator==(const X87Parts&, const X87Parts&) = default;
};

// One finite value of the arithmetic: 53-bit mantissa, unbounded exponent,
// signed zeros. Every value an f64 holds as a normal number or zero is kept
// as that f64's bit pattern (the common case, which the host's double unit
// then works on directly); the rest (exponents below −1022 or above 1023) is
// kept in wide form: the pattern word then holds the sign and the fraction
// under an all-ones exponent field (the look of an f64 NaN or infinity, which
// no f64-form value has, so every host route refuses it by itself) and a
// second word the exponent. Each value has exactly one representation, so
// equality compares the fields.
class X87Value {
public:
    constexpr X87Value() = default;  // +0
    // mantissa × 2^(exponent − 52). A non-zero mantissa must have its leading
    // one at bit 52 (a broken invariant otherwise); the exponent of a zero is
    // ignored.
    constexpr X87Value(std::uint64_t mantissa, std::int32_t exponent, bool sign);
    static constexpr X87Value from_parts(const X87Parts& p) { return X87Value(p.mantissa, p.exponent, p.sign); }

    constexpr std::uint64_t mantissa() const;
    constexpr std::int32_t exponent() const;
    constexpr bool sign() const { return (bits_ >> 63) != 0; }
    constexpr X87Parts parts() const { return {mantissa(), exponent(), sign()}; }
    constexpr bool is_zero() const { return (bits_ << 1) == 0; }
    constexpr X87Value negated() const;
    constexpr X87Value with_sign(bool s) const { return s == sign() ? *this : negated(); }

    // The representation, for the arithmetic: whether the value is kept as an
    // f64 pattern (a normal number or zero), and the pattern word (in wide
    // form the look of an f64 NaN or infinity).
    constexpr bool f64_form() const { return aux_ == 0; }
    constexpr std::uint64_t f64_bits() const { return bits_; }
    // A value from the pattern of a normal f64 or a zero (unchecked).
    static constexpr X87Value from_f64_bits(std::uint64_t bits) {
        X87Value v;
        v.bits_ = bits;
        return v;
    }

    friend constexpr bool operator==(const X87Value&, const X87Value&) = default;

private:
    friend class MaskedX87Value;

    // The wide form's second word: exponent in bits 0 to 31, form from bit 32.
    static constexpr std::uint64_t wide_word(std::uint32_t low, std::uint8_t form) {
        return std::uint64_t(low) | (std::uint64_t(form) << 32);
    }

    // The f64 pattern, or in wide form sign, all-ones exponent field, fraction.
    std::uint64_t bits_ = 0;
    // 0 in f64 form, else the wide word (form 1; the masked values add their
    // own forms). Two machine words in all: a value stays in two registers.
    std::uint64_t aux_ = 0;
};

// Result of a comparison. `Unordered` is given only by the masked arithmetic
// (a NaN operand).
enum class X87Ordering : std::uint8_t { Less, Equal, Greater, Unordered };

// The two storage formats an x87 value is loaded from and stored to.
enum class X87Format : std::uint8_t { F32, F64 };
constexpr std::string_view x87_format_name(X87Format f) { return f == X87Format::F32 ? "f32" : "f64"; }

// Failure of an unmasked operation.
class NativeX87Error {
public:
    enum class Kind : std::uint8_t { NonFiniteInput, StoreOverflow, DivisionByZero, IntegerConversion };

    static constexpr NativeX87Error non_finite_input(X87Format f) { return {Kind::NonFiniteInput, f}; }
    static constexpr NativeX87Error store_overflow(X87Format f) { return {Kind::StoreOverflow, f}; }
    static constexpr NativeX87Error division_by_zero() { return {Kind::DivisionByZero, X87Format::F64}; }
    static constexpr NativeX87Error integer_conversion() { return {Kind::IntegerConversion, X87Format::F64}; }

    constexpr Kind kind() const { return Kind(code_ & 0xFF); }
    // "f32" or "f64" for NonFiniteInput and StoreOverflow; empty for the others.
    constexpr std::string_view format() const {
        return has_format() ? x87_format_name(X87Format(code_ >> 8)) : std::string_view{};
    }

    // "f32 overflow is outside the verified x87 domain", ...
    std::string display() const;
    // The variant's name and, where it has one, its field: StoreOverflow { format: "f32" }
    std::string debug() const;

    friend constexpr bool operator==(const NativeX87Error& a, const NativeX87Error& b) {
        return a.kind() == b.kind() && a.format() == b.format();
    }

private:
    constexpr NativeX87Error(Kind k, X87Format f) : code_(std::uint64_t(k) | std::uint64_t(f) << 8) {}
    constexpr bool has_format() const { return kind() == Kind::NonFiniteInput || kind() == Kind::StoreOverflow; }

    // The kind in the low byte, the format in the next. One machine word: a
    // result holding either a value or this error then stays in registers
    // (the word overlays the value's mantissa).
    std::uint64_t code_;
};

// An f32 or f64 carried by its bit pattern, so that saved, hashed and sent
// state keeps it bit for bit.
struct NativeF32Bits {
    std::uint32_t bits = 0;
    // Saved and written to JSON as the unsigned integer of the bits.
    ZARNIK_SAVED_NEWTYPE(NativeF32Bits, bits)

    static constexpr NativeF32Bits from_f32(float f) { return {std::bit_cast<std::uint32_t>(f)}; }
    constexpr float to_f32() const { return std::bit_cast<float>(bits); }
    friend constexpr bool operator==(const NativeF32Bits&, const NativeF32Bits&) = default;
};

struct NativeF64Bits {
    std::uint64_t bits = 0;
    ZARNIK_SAVED_NEWTYPE(NativeF64Bits, bits)

    static constexpr NativeF64Bits from_f64(double f) { return {std::bit_cast<std::uint64_t>(f)}; }
    constexpr double to_f64() const { return std::bit_cast<double>(bits); }
    friend constexpr bool operator==(const NativeF64Bits&, const NativeF64Bits&) = default;
};

// The arithmetic: 53-bit precision, chop rounding, finite values only.
struct X87Chop53 {
    using Result = std::expected<X87Value, NativeX87Error>;

    static constexpr Result load_f32(std::uint32_t bits);
    static constexpr Result load_f64(std::uint64_t bits);
    static constexpr X87Value load_i32(std::int32_t v);

    [[gnu::always_inline]] static constexpr X87Value add(X87Value a, X87Value b);
    [[gnu::always_inline]] static constexpr X87Value sub(X87Value a, X87Value b);
    [[gnu::always_inline]] static constexpr X87Value mul(X87Value a, X87Value b);
    static constexpr Result div(X87Value a, X87Value b);
    static constexpr X87Ordering compare(X87Value a, X87Value b);

    static constexpr std::expected<std::uint32_t, NativeX87Error> store_f32(X87Value v);
    static constexpr std::expected<std::uint64_t, NativeX87Error> store_f64(X87Value v);
    // Overflow gives the largest finite f32 of the value's sign.
    static constexpr std::uint32_t store_f32_masked_chop(X87Value v);
    // A non-negative integer converted to f32 under chop rounding (24 bits kept).
    static constexpr std::uint32_t store_positive_u32_as_f32_bits(std::uint32_t v);

    // Truncation toward zero to a signed 64-bit integer.
    static constexpr std::expected<std::int64_t, NativeX87Error> ftol_i64(X87Value v);
    // The classic float-to-integer routine: low half of the 64-bit truncation,
    // 0 when that is out of range.
    static constexpr std::int32_t ftol_i32_low_masked(X87Value v);
    // The same for an f64 bit pattern: 0 for NaN and infinity.
    static constexpr std::int32_t ftol_f64_low_masked(std::uint64_t bits);

    // Shared by the masked arithmetic: the finite store without its overflow
    // decision. `overflow` is set when the exponent is above the format's range.
    static constexpr std::uint32_t store_f32_bits(X87Value v, bool& overflow);
    static constexpr std::uint64_t store_f64_bits(X87Value v, bool& overflow);
    // The truncation of `ftol_i64`; false when it is outside the i64 range.
    static constexpr bool truncate_i64(X87Value v, std::int64_t& out);
};

// ---------------------------------------------------------------------------
// Implementation. Small enough to inline at every call site.

namespace x87_detail {

inline constexpr std::uint64_t kSignBit = std::uint64_t(1) << 63;
inline constexpr std::uint64_t kLead = std::uint64_t(1) << 52;
inline constexpr std::uint64_t kFractionMask = kLead - 1;

constexpr std::uint32_t field_of(std::uint64_t bits) { return std::uint32_t(bits >> 52) & 0x7FF; }

// Whether an f64 pattern is a normal number (exponent field neither 0 nor all
// ones), by one add and one mask test: the field plus one wraps to 0 or 1
// exactly for those two fields.
constexpr bool is_normal_f64(std::uint64_t bits) {
    return ((bits + kLead) & (std::uint64_t(0x7FE) << 52)) != 0;
}

// Whether a host result can stand as it is: exponent field 1 to 2045, i.e. a
// normal number below 2^1023 (an overflow under round-toward-zero gives the
// largest finite f64, field 2046, which is left to the general route). The
// field is read off the pattern shifted past its sign: one add, one compare.
constexpr bool is_plain_result(std::uint64_t bits) {
    return (bits << 1) - (std::uint64_t(1) << 53) < (std::uint64_t(2045) << 53);
}

// Tells the optimiser a fact the arithmetic has proven (the sanitizer run
// checks every one).
constexpr void assume(bool fact) {
    if (!fact) __builtin_unreachable();
}

// A mantissa without its leading one at bit 52.
[[noreturn]] void unnormalized_mantissa();

// Whether the host's double unit rounds toward zero by an instruction of its
// own (AVX-512 embedded rounding), decided once at start-up: off under
// valgrind, which does not run those instructions. The results are the same
// either way; only the route differs.
bool detect_embedded_rounding();
inline const bool kEmbeddedRounding = detect_embedded_rounding();

}  // namespace x87_detail

constexpr X87Value::X87Value(std::uint64_t mantissa, std::int32_t exponent, bool sign) {
    const std::uint64_t s = std::uint64_t(sign) << 63;
    if (mantissa == 0) {
        bits_ = s;
        return;
    }
    if ((mantissa >> 52) != 1) [[unlikely]]
        x87_detail::unnormalized_mantissa();
    // Unsigned: any exponent, even one near the i32 limits, is tested without overflow.
    if (std::uint32_t(exponent) + 1022u <= 2045u) {
        bits_ = s | ((std::uint64_t(std::uint32_t(exponent + 1022)) << 52) + mantissa);
        return;
    }
    bits_ = s | (std::uint64_t(0x7FF) << 52) | (mantissa & x87_detail::kFractionMask);
    aux_ = wide_word(std::uint32_t(exponent), 1);
}

constexpr std::uint64_t X87Value::mantissa() const {
    if (!f64_form()) return (bits_ & x87_detail::kFractionMask) | x87_detail::kLead;
    const std::uint64_t lead = std::uint64_t(x87_detail::field_of(bits_) != 0) << 52;
    return lead | (bits_ & x87_detail::kFractionMask);
}

constexpr std::int32_t X87Value::exponent() const {
    if (!f64_form()) return std::int32_t(std::uint32_t(aux_));
    const std::uint32_t field = x87_detail::field_of(bits_);
    return field != 0 ? std::int32_t(field) - 1023 : 0;
}

constexpr X87Value X87Value::negated() const {
    X87Value v = *this;
    v.bits_ ^= x87_detail::kSignBit;
    return v;
}

namespace x87_detail {

// The finite decodings, without the non-finite check (exponent field not all
// ones). Every finite f32 is a normal f64 or zero.
constexpr X87Value decode_f32(std::uint32_t bits) {
    const std::uint32_t e = (bits >> 23) & 0xFF;
    const std::uint32_t f = bits & 0x7FFFFF;
    const std::uint64_t sign = std::uint64_t(bits >> 31) << 63;
    if (e != 0) [[likely]]
        return X87Value::from_f64_bits(sign | (std::uint64_t(e + 896) << 52) | (std::uint64_t(f) << 29));
    if (f == 0) return X87Value::from_f64_bits(sign);
    const int h = 31 - std::countl_zero(f);
    return X87Value(std::uint64_t(f) << (52 - h), h - 149, sign != 0);
}

// Zero and denormals (kept wide), out of the way of the normal path.
[[gnu::noinline, gnu::const]] constexpr X87Value decode_f64_small(std::uint64_t bits) {
    const std::uint64_t f = bits & kFractionMask;
    const bool sign = (bits >> 63) != 0;
    if (f == 0) return X87Value::from_f64_bits(bits);
    const int h = 63 - std::countl_zero(f);
    return X87Value(f << (52 - h), h - 1074, sign);
}

constexpr X87Value decode_f64(std::uint64_t bits) {
    if (field_of(bits) != 0) [[likely]]
        return X87Value::from_f64_bits(bits);
    return decode_f64_small(bits);
}

// The exact quotient floor(n / d) of a dividend below 2^107; only reached
// when the host gave no faithful seed.
[[gnu::noinline, gnu::const]] constexpr std::uint64_t quotient_by_long_division(U128 n, std::uint64_t d) {
    return std::uint64_t(n / d);
}

// The truncated quotient of two normalised mantissas: ma × 2^(52 + r) ÷ mb
// with r = 1 when ma < mb (the quotient then has its leading one at bit 52).
// Seeded by one host division of exact doubles built from their bits (a
// mantissa in [2^52, 2^53) plus a biased exponent its leading one carries
// into). A faithful quotient, which every IEEE rounding mode gives, is the
// integer quotient or one above it, and one multiplication decides which.
// Any other seed is caught by the remainder test and the quotient is then
// found by long division.
constexpr std::uint64_t mantissa_quotient(std::uint64_t ma, std::uint64_t mb, std::uint32_t r) {
    const std::uint64_t ar = ma << r;  // below 2^54; the dividend is ar × 2^52
    const double num = std::bit_cast<double>(ma + (std::uint64_t(1074 + 52 + r) << 52));
    const double den = std::bit_cast<double>(mb + (std::uint64_t(1074) << 52));
    // The seed read straight from its bits: in [2^52, 2^53] the integer is
    // the pattern less the biased exponent 1074 (2^53 itself included).
    const std::uint64_t est = std::bit_cast<std::uint64_t>(num / den) - (std::uint64_t(1074) << 52);
    std::uint64_t q = est - kLead <= kLead ? est : kLead;
    // The remainder N − q × D in 64-bit halves; a faithful seed leaves it in
    // (−D, D), so it then fits a signed 64-bit word.
    const U128 p = U128(q) * mb;
    const std::uint64_t p_lo = std::uint64_t(p);
    const std::uint64_t p_hi = std::uint64_t(p >> 64);
    const std::uint64_t n_lo = ar << 52;
    const std::uint64_t n_hi = ar >> 12;
    const std::uint64_t r_lo = n_lo - p_lo;
    const std::uint64_t r_hi = n_hi - p_hi - std::uint64_t(n_lo < p_lo);
    const std::uint64_t negative = 0 - (r_lo >> 63);  // all ones: one step down (half of the time, no branch)
    const bool fits = r_hi == negative;
    q += negative;
    const std::uint64_t rem = r_lo + (mb & negative);
    if (!fits || rem >= mb) [[unlikely]]
        q = quotient_by_long_division(U128(ar) << 52, mb);
    return q;
}

// The quotient of finite values with a non-zero divisor, by parts.
constexpr X87Value exact_divide(const X87Parts& a, const X87Parts& b) {
    const bool sign = a.sign != b.sign;
    if (a.mantissa == 0) return X87Value(0, 0, sign);
    const std::uint32_t r = a.mantissa < b.mantissa ? 1u : 0u;
    return X87Value(mantissa_quotient(a.mantissa, b.mantissa, r), exp_sub(exp_sub(a.exponent, b.exponent), std::int32_t(r)),
                    sign);
}

// The product of finite values, by parts (the exponent wraps, never overflows).
constexpr X87Value exact_multiply(const X87Parts& a, const X87Parts& b) {
    const U128 p = U128(a.mantissa) * b.mantissa;
    const std::uint32_t top = std::uint32_t(std::uint64_t(p >> 64) >> 41);  // 1 when p >= 2^105
    const std::uint64_t m = std::uint64_t(p >> 52) >> top;  // p < 2^106: p >> 52 fits 64 bits
    return X87Value(m, exp_add(exp_add(a.exponent, b.exponent), std::int32_t(top)), a.sign != b.sign);
}

// The sum by integer steps: exact for every pair of finite values. A value is
// L (larger exponent, a on a tie) or S; S is aligned to L with three extra low
// bits and a sticky bit, added or subtracted, normalised and truncated.
constexpr X87Value exact_add(const X87Parts& a, const X87Parts& b) {
    if (a.mantissa == 0 || b.mantissa == 0) {
        if (a.mantissa != 0) return X87Value::from_parts(a);
        if (b.mantissa != 0) return X87Value::from_parts(b);
        return X87Value(0, 0, a.sign && b.sign);
    }
    const bool swap = b.exponent > a.exponent;
    const X87Parts& l = swap ? b : a;
    const X87Parts& s = swap ? a : b;
    std::uint32_t d = std::uint32_t(l.exponent) - std::uint32_t(s.exponent);
    // Three extra low bits; S aligned to L with a sticky bit for anything
    // shifted out. From a gap of 63 on, S' (< 2^56) leaves only the sticky bit,
    // so clamping the gap gives the same bits as any larger one.
    d = d < 63 ? d : 63;
    const std::uint64_t lw = l.mantissa << 3;
    const std::uint64_t s3 = s.mantissa << 3;
    std::uint64_t sw = (s3 >> d) | ((s3 & ((std::uint64_t(1) << d) - 1)) != 0 ? 1u : 0u);
    // Opposite signs subtract: add the two's complement, and if that went
    // below zero (only possible on equal exponents) negate and take S's sign.
    const std::uint64_t sub_mask = 0 - std::uint64_t(a.sign != b.sign);
    sw = (sw ^ sub_mask) - sub_mask;
    std::uint64_t r = lw + sw;
    const std::uint64_t neg_mask = sub_mask & (0 - (r >> 63));
    r = (r ^ neg_mask) - neg_mask;
    const bool negative = neg_mask != 0;
    if (r == 0) return X87Value(0, 0, false);
    // A carry out of a same-sign sum sits on bit 56: shift right once.
    // Otherwise normalise the leading one up to bit 55.
    const std::uint32_t carry = std::uint32_t(r >> 56);
    r >>= carry;
    const int shift = std::countl_zero(r) - 8;
    r <<= shift;
    return X87Value(r >> 3, std::int32_t(std::uint32_t(l.exponent) + carry - std::uint32_t(shift)), l.sign != negative);
}

// The general routes out of line: the inlined fast paths never assemble
// parts for them. Each out-of-line step is a function of its arguments alone
// (declared so: a caller's loop keeps what it holds in registers across it).
[[gnu::noinline, gnu::const]] constexpr X87Value slow_add(X87Value a, X87Value b) { return exact_add(a.parts(), b.parts()); }
[[gnu::noinline, gnu::const]] constexpr X87Value slow_mul(X87Value a, X87Value b) {
    return exact_multiply(a.parts(), b.parts());
}
[[gnu::noinline, gnu::const]] constexpr X87Value slow_div(X87Value a, X87Value b) { return exact_divide(a.parts(), b.parts()); }
[[gnu::noinline, gnu::const]] constexpr std::expected<X87Value, NativeX87Error> slow_div_checked(X87Value a, X87Value b) {
    if (b.is_zero()) return std::unexpected(NativeX87Error::division_by_zero());
    return exact_divide(a.parts(), b.parts());
}

// ---------------------------------------------------------------------------
// The fast routes, on two f64 patterns; each gives the pattern of the result
// or false when the general route must decide. The masked arithmetic passes
// infinities and NaNs here as well: each route then gives false.

// The host evaluates each double operation in double precision (no wider
// intermediates, as the x87 unit of a 32-bit build would give).
static_assert(FLT_EVAL_METHOD == 0, "the host sums need double operations rounded as doubles");

// The sum on the host's double unit, in any of its rounding modes, with
// flush-to-zero and denormals-are-zero on or off. With |x| >= |y|, whatever
// faithful rounding s of x + y the host gives, s − x is exact, so
// y − (s − x) has the sign of the exact error x + y − s (and is zero exactly
// when s is exact). s is one of the two doubles around the exact sum: when it
// lies beyond the sum it is stepped one unit toward zero, which is the
// truncated sum. Both operands have exponents of −969 or more: every error
// and intermediate is then a multiple of 2^-1021, a normal double or zero.
// A sum outside [2^-1021, 2^1023) is left to the general route.
constexpr bool portable_add(std::uint64_t ua, std::uint64_t ub, std::uint64_t& out) {
    if (((field_of(ua) - 54u) | (field_of(ub) - 54u)) >= 2048u) [[unlikely]]
        return false;
    // The larger magnitude first (a on a tie), chosen without a branch: the
    // order of operands is not predictable.
    const std::uint64_t swap = 0 - std::uint64_t((ua << 1) < (ub << 1));
    const std::uint64_t flip = (ua ^ ub) & swap;
    // The sum itself does not wait for the order (addition commutes).
    const double s = std::bit_cast<double>(ua) + std::bit_cast<double>(ub);
    const double x = std::bit_cast<double>(ua ^ flip);
    const double y = std::bit_cast<double>(ub ^ flip);
    const double t = y - (s - x);
    std::uint64_t us = std::bit_cast<std::uint64_t>(s);
    if (field_of(us) - 2u >= 2044u) [[unlikely]] {
        if ((us << 1) != 0) return false;
        out = 0;  // an exact cancellation is +0
        return true;
    }
    const std::uint64_t ut = std::bit_cast<std::uint64_t>(t);
    us -= std::uint64_t((ut << 1) != 0) & ((ut ^ us) >> 63);
    out = us;
    return true;
}

// The product by integer steps on the two patterns: both normal, the result
// normal.
constexpr bool portable_mul(std::uint64_t ua, std::uint64_t ub, std::uint64_t& out) {
    const std::uint32_t fa = field_of(ua);
    const std::uint32_t fb = field_of(ub);
    if (((fa - 1u) | (fb - 1u)) >= 2046u) [[unlikely]]
        return false;
    const U128 p = U128((ua & kFractionMask) | kLead) * ((ub & kFractionMask) | kLead);
    const std::uint32_t top = std::uint32_t(std::uint64_t(p >> 64) >> 41);  // 1 when p >= 2^105
    const std::uint64_t m = std::uint64_t(p >> 52) >> top;
    // The result's biased exponent less one, from −1023 to 3069.
    const std::uint32_t field1 = fa + fb + top - 1024u;
    if (field1 >= 2046u) [[unlikely]]
        return false;
    out = ((ua ^ ub) & kSignBit) | ((std::uint64_t(field1) << 52) + m);
    return true;
}

// The quotient on the two patterns: both normal, the result normal.
constexpr bool portable_div(std::uint64_t ua, std::uint64_t ub, std::uint64_t& out) {
    const std::uint32_t fa = field_of(ua);
    const std::uint32_t fb = field_of(ub);
    if (((fa - 1u) | (fb - 1u)) >= 2046u) [[unlikely]]
        return false;
    const std::uint64_t ma = (ua & kFractionMask) | kLead;
    const std::uint64_t mb = (ub & kFractionMask) | kLead;
    // r without a branch: which mantissa is larger is not predictable.
    const std::uint32_t r = ma < mb ? 1u : 0u;
    const std::uint32_t field1 = fa - fb - r + 1022u;
    if (field1 >= 2046u) [[unlikely]]
        return false;
    out = ((ua ^ ub) & kSignBit) | ((std::uint64_t(field1) << 52) + mantissa_quotient(ma, mb, r));
    return true;
}

// The same operations by one instruction each, rounding toward zero by its
// own embedded rounding (the host's rounding mode is neither read nor
// changed). Operands are normal or zero (never denormal), so
// denormals-are-zero has nothing to act on; a result outside the normal range
// [2^-1022, 2^1023), where flush-to-zero or the f64 range would act, goes to
// the general route.
#define ZARNIK_X87_RZ_OP(name, insn)                                                                  \
    inline bool name(std::uint64_t ua, std::uint64_t ub, std::uint64_t& out) {                         \
        double r;                                                                                      \
        asm(insn " %{rz-sae%}, %2, %1, %0" : "=x"(r) : "x"(std::bit_cast<double>(ua)),                   \
            "x"(std::bit_cast<double>(ub)));                                                           \
        const std::uint64_t ur = std::bit_cast<std::uint64_t>(r);                                      \
        out = ur;                                                                                      \
        return is_plain_result(ur);                                                                    \
    }
ZARNIK_X87_RZ_OP(rz_add, "vaddsd")
ZARNIK_X87_RZ_OP(rz_sub, "vsubsd")
ZARNIK_X87_RZ_OP(rz_mul, "vmulsd")
ZARNIK_X87_RZ_OP(rz_div, "vdivsd")
#undef ZARNIK_X87_RZ_OP

constexpr bool fast_add(std::uint64_t ua, std::uint64_t ub, std::uint64_t& out) {
    if !consteval {
        if (kEmbeddedRounding) return rz_add(ua, ub, out);
    }
    return portable_add(ua, ub, out);
}
constexpr bool fast_sub(std::uint64_t ua, std::uint64_t ub, std::uint64_t& out) {
    if !consteval {
        if (kEmbeddedRounding) return rz_sub(ua, ub, out);
    }
    return portable_add(ua, ub ^ kSignBit, out);
}
constexpr bool fast_mul(std::uint64_t ua, std::uint64_t ub, std::uint64_t& out) {
    if !consteval {
        if (kEmbeddedRounding) return rz_mul(ua, ub, out);
    }
    return portable_mul(ua, ub, out);
}
constexpr bool fast_div(std::uint64_t ua, std::uint64_t ub, std::uint64_t& out) {
    if !consteval {
        if (kEmbeddedRounding) return rz_div(ua, ub, out);
    }
    return portable_div(ua, ub, out);
}

}  // namespace x87_detail

constexpr X87Chop53::Result X87Chop53::load_f32(std::uint32_t bits) {
    if ((bits & 0x7F800000u) == 0x7F800000u) [[unlikely]]
        return std::unexpected(NativeX87Error::non_finite_input(X87Format::F32));
    return x87_detail::decode_f32(bits);
}

constexpr X87Chop53::Result X87Chop53::load_f64(std::uint64_t bits) {
    // One test on the normal path: biased exponent 1 to 2046.
    if (x87_detail::is_normal_f64(bits)) [[likely]]
        return X87Value::from_f64_bits(bits);
    if (x87_detail::field_of(bits) != 0) [[unlikely]]
        return std::unexpected(NativeX87Error::non_finite_input(X87Format::F64));
    return x87_detail::decode_f64_small(bits);
}

constexpr X87Value X87Chop53::load_i32(std::int32_t v) {
    if (v == 0) return X87Value{};
    const std::uint32_t mag = v < 0 ? 0u - std::uint32_t(v) : std::uint32_t(v);
    const int h = 31 - std::countl_zero(mag);
    return X87Value(std::uint64_t(mag) << (52 - h), h, v < 0);
}

constexpr X87Value X87Chop53::add(X87Value a, X87Value b) {
    std::uint64_t out = 0;
    if (x87_detail::fast_add(a.f64_bits(), b.f64_bits(), out)) [[likely]]
        return X87Value::from_f64_bits(out);
    return x87_detail::slow_add(a, b);
}

constexpr X87Value X87Chop53::sub(X87Value a, X87Value b) {
    std::uint64_t out = 0;
    if (x87_detail::fast_sub(a.f64_bits(), b.f64_bits(), out)) [[likely]]
        return X87Value::from_f64_bits(out);
    return x87_detail::slow_add(a, b.negated());
}

constexpr X87Value X87Chop53::mul(X87Value a, X87Value b) {
    std::uint64_t out = 0;
    if (x87_detail::fast_mul(a.f64_bits(), b.f64_bits(), out)) [[likely]]
        return X87Value::from_f64_bits(out);
    return x87_detail::slow_mul(a, b);
}

constexpr X87Chop53::Result X87Chop53::div(X87Value a, X87Value b) {
    // A zero divisor never passes the fast route (its quotient is not a
    // normal number), so the general route alone tests for it.
    std::uint64_t out = 0;
    if (x87_detail::fast_div(a.f64_bits(), b.f64_bits(), out)) [[likely]]
        return X87Value::from_f64_bits(out);
    return x87_detail::slow_div_checked(a, b);
}

constexpr X87Ordering X87Chop53::compare(X87Value a, X87Value b) {
    if (a.f64_form() && b.f64_form()) {
        // Normal numbers and zeros: the host's comparison, which no mode changes.
        const double x = std::bit_cast<double>(a.f64_bits());
        const double y = std::bit_cast<double>(b.f64_bits());
        return x < y ? X87Ordering::Less : x > y ? X87Ordering::Greater : X87Ordering::Equal;
    }
    const X87Parts pa = a.parts();
    const X87Parts pb = b.parts();
    const bool az = pa.mantissa == 0;
    const bool bz = pb.mantissa == 0;
    if (az || bz) {
        if (az && bz) return X87Ordering::Equal;
        if (az) return pb.sign ? X87Ordering::Greater : X87Ordering::Less;
        return pa.sign ? X87Ordering::Less : X87Ordering::Greater;
    }
    if (pa.sign != pb.sign) return pa.sign ? X87Ordering::Less : X87Ordering::Greater;
    if (pa == pb) return X87Ordering::Equal;
    const bool a_larger_magnitude =
        pa.exponent != pb.exponent ? pa.exponent > pb.exponent : pa.mantissa > pb.mantissa;
    return a_larger_magnitude != pa.sign ? X87Ordering::Greater : X87Ordering::Less;
}

constexpr std::uint32_t X87Chop53::store_f32_bits(X87Value v, bool& overflow) {
    overflow = false;
    // One test on the usual path: an f64 pattern of an exponent from −126 to 127.
    const std::uint32_t field = x87_detail::field_of(v.f64_bits());
    if (field - 897u < 254u && v.f64_form()) [[likely]]
        return (std::uint32_t(v.f64_bits() >> 63) << 31) | ((field - 896u) << 23) |
               (std::uint32_t(v.f64_bits() >> 29) & 0x7FFFFFu);
    const X87Parts p = v.parts();
    const std::uint32_t s = p.sign ? 0x80000000u : 0u;
    if (p.mantissa == 0) return s;
    const std::int32_t e = p.exponent;
    if (e >= -126) [[likely]] {
        if (e > 127) {
            overflow = true;
            return s | 0x7F7FFFFFu;
        }
        return s | (std::uint32_t(e + 127) << 23) | (std::uint32_t(p.mantissa >> 29) & 0x7FFFFFu);
    }
    if (e >= -149) return s | std::uint32_t(p.mantissa >> (-97 - e));
    return s;
}

constexpr std::uint64_t X87Chop53::store_f64_bits(X87Value v, bool& overflow) {
    overflow = false;
    // A pattern word below the all-ones exponent field is the f64 itself.
    if (x87_detail::field_of(v.f64_bits()) != 0x7FF) [[likely]]
        return v.f64_bits();
    // Wide form: the exponent is below −1022 or above 1023.
    const X87Parts p = v.parts();
    const std::uint64_t s = std::uint64_t(p.sign) << 63;
    const std::int32_t e = p.exponent;
    if (e > 1023) {
        overflow = true;
        return s | 0x7FEFFFFFFFFFFFFFull;
    }
    if (e >= -1074) return s | (p.mantissa >> (-1022 - e));
    return s;
}

constexpr std::expected<std::uint32_t, NativeX87Error> X87Chop53::store_f32(X87Value v) {
    bool overflow = false;
    const std::uint32_t bits = store_f32_bits(v, overflow);
    if (overflow) [[unlikely]]
        return std::unexpected(NativeX87Error::store_overflow(X87Format::F32));
    return bits;
}

constexpr std::expected<std::uint64_t, NativeX87Error> X87Chop53::store_f64(X87Value v) {
    bool overflow = false;
    const std::uint64_t bits = store_f64_bits(v, overflow);
    if (overflow) [[unlikely]]
        return std::unexpected(NativeX87Error::store_overflow(X87Format::F64));
    return bits;
}

constexpr std::uint32_t X87Chop53::store_f32_masked_chop(X87Value v) {
    bool overflow = false;
    return store_f32_bits(v, overflow);
}

constexpr std::uint32_t X87Chop53::store_positive_u32_as_f32_bits(std::uint32_t v) {
    if (v == 0) return 0;
    const int h = 31 - std::countl_zero(v);
    const std::uint32_t aligned = h > 23 ? v >> (h - 23) : v << (23 - h);
    return (std::uint32_t(h + 127) << 23) | (aligned & 0x7FFFFFu);
}

constexpr bool X87Chop53::truncate_i64(X87Value v, std::int64_t& out) {
    out = 0;
    // The parts straight from an f64 pattern (zero has field 0 and gives 0).
    const bool f64 = v.f64_form();
    const std::uint32_t field = x87_detail::field_of(v.f64_bits());
    const X87Parts p = f64 ? X87Parts{(v.f64_bits() & x87_detail::kFractionMask) | x87_detail::kLead,
                                      std::int32_t(field) - 1023, (v.f64_bits() >> 63) != 0}
                           : v.parts();
    if (p.mantissa == 0 || p.exponent < 0) return true;
    if (p.exponent > 63) return false;
    // exponent <= 63 keeps the shifted mantissa below 2^64.
    const std::uint64_t mag = p.exponent <= 52 ? p.mantissa >> (52 - p.exponent)
                                               : p.mantissa << (p.exponent - 52);
    constexpr std::uint64_t kTop = std::uint64_t(1) << 63;
    if (!p.sign) {
        if (mag >= kTop) return false;
        out = std::int64_t(mag);
        return true;
    }
    if (mag > kTop) return false;
    out = std::int64_t(0 - mag);  // 2^63 wraps to the most negative value
    return true;
}

constexpr std::expected<std::int64_t, NativeX87Error> X87Chop53::ftol_i64(X87Value v) {
    std::int64_t out = 0;
    if (!truncate_i64(v, out)) [[unlikely]]
        return std::unexpected(NativeX87Error::integer_conversion());
    return out;
}

constexpr std::int32_t X87Chop53::ftol_i32_low_masked(X87Value v) {
    std::int64_t out = 0;
    if (!truncate_i64(v, out)) [[unlikely]]
        return 0;
    return std::int32_t(std::uint32_t(std::uint64_t(out)));
}

constexpr std::int32_t X87Chop53::ftol_f64_low_masked(std::uint64_t bits) {
    const std::uint32_t e = std::uint32_t(bits >> 52) & 0x7FF;
    if (e == 2047 || e < 1023) return 0;  // NaN, infinity, denormals and every |x| < 1
    return ftol_i32_low_masked(X87Value::from_f64_bits(bits));
}

// ---------------------------------------------------------------------------
// The classic table square root, vector lengths and the height-to-screen
// adjustment, all in `X87Chop53` arithmetic.

namespace x87 {

inline constexpr std::size_t kSqrtApproxTableSize = 16384;
inline constexpr std::size_t kAdjustForZTableSize = 16384;
// The standard height multiplier, 0.14350360082660085, as f64 bits.
inline constexpr std::uint64_t kStandardZMultiplierBits = 0x3FC25E5374344960ull;

// Square-root table: index bit 13 is the parity of the input's exponent, bits
// 0..12 its top 13 fraction bits; each entry holds the 23 fraction bits of the
// root, truncated. Built once on first use, read without locks afterwards.
const std::array<std::uint32_t, kSqrtApproxTableSize>& sqrt_approx_table();

// The f32 bit pattern of the approximate square root of |x| (the sign of x is
// ignored). Fails with StoreOverflow "f32" when x does not fit an f32.
std::expected<std::uint32_t, NativeX87Error> sqrt_approx_f32(X87Value x);

// Approximate length of an integer vector: squares summed left to right,
// table root, truncated toward zero.
std::int32_t sqrt_approx_length(std::int32_t x, std::int32_t y);
std::int32_t sqrt_approx_length(std::int32_t x, std::int32_t y, std::int32_t z);
template <std::size_t N>
    requires(N == 2 || N == 3)
std::int32_t sqrt_approx_length(const std::array<std::int32_t, N>& v) {
    if constexpr (N == 2)
        return sqrt_approx_length(v[0], v[1]);
    else
        return sqrt_approx_length(v[0], v[1], v[2]);
}

// Approximate distance between two points in leptons (x, y, z); equal to
// `sqrt_approx_length` of the wrapped component differences, by an integer
// shortcut when every difference is below 2^25.
std::int32_t distance_3d_leptons(const std::array<std::int32_t, 3>& p, const std::array<std::int32_t, 3>& q);

// Screen offset of a height z under a multiplier given as f64 bits: z × m,
// plus 1.0 from z = 728 up, plus 0.5, truncated; the low 32 bits of the
// 64-bit truncation.
std::expected<std::int32_t, NativeX87Error> adjust_for_z_with_multiplier(std::int32_t z,
                                                                         std::uint64_t multiplier_bits);
// The standard multiplier, from a table (built on first use) for 0 <= z < 16384.
std::int32_t adjust_for_z_standard(std::int32_t z);
// The standard multiplier, always evaluated.
std::int32_t adjust_for_z_standard_evaluated(std::int32_t z);

}  // namespace x87

}  // namespace zarnik::util::classic
