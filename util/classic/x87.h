#pragma once
// Software model of the classic engine's x87 unit: 53-bit precision, rounding
// toward zero (chop), exponent unbounded inside the arithmetic.
//
// Every floating-point step whose result reaches simulation state goes through
// `X87Chop53` (finite values only) or `MaskedX87Chop53` (x87_masked.h,
// infinities and NaNs with every exception masked). The results never depend
// on the host's floating-point unit or its modes: the exact algorithms are
// integer code; sums of two values with exponents in −512..511 take the
// host's double addition and then correct it toward zero from the sign of an
// exactly computed error, which holds in every host rounding mode and with
// flush-to-zero on; the one host division in `div` only seeds a quotient
// that is then checked and corrected exactly.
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

// One finite value: mantissa × 2^(exponent − 52). A non-zero mantissa has its
// leading one at bit 52; zero has mantissa 0 (and exponent 0 when produced by
// an operation) and keeps its sign.
struct X87Value {
    std::uint64_t mantissa = 0;
    std::int32_t exponent = 0;
    bool sign = false;
    // Always zero. Filling the tail with fields keeps every copy of the value a
    // set of plain field stores; with bare padding the compiler copies 13 bytes
    // through an overlapping load that stalls store forwarding.
    std::uint8_t reserved8 = 0;
    std::uint16_t reserved16 = 0;

    constexpr bool is_zero() const { return mantissa == 0; }
    friend constexpr bool operator==(const X87Value&, const X87Value&) = default;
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

// The finite decodings, without the non-finite check (exponent field not all ones).
constexpr X87Value decode_f32(std::uint32_t bits) {
    const std::uint32_t e = (bits >> 23) & 0xFF;
    const std::uint32_t f = bits & 0x7FFFFF;
    const bool sign = (bits >> 31) != 0;
    if (e != 0) [[likely]]
        return X87Value{std::uint64_t(f | 0x800000u) << 29, std::int32_t(e) - 127, sign};
    if (f == 0) return X87Value{0, 0, sign};
    const int h = 31 - std::countl_zero(f);
    return X87Value{std::uint64_t(f) << (52 - h), h - 149, sign};
}

// Zero and denormals, out of the way of the normal path.
[[gnu::noinline]] constexpr X87Value decode_f64_small(std::uint64_t bits) {
    const std::uint64_t f = bits & ((std::uint64_t(1) << 52) - 1);
    const bool sign = (bits >> 63) != 0;
    if (f == 0) return X87Value{0, 0, sign};
    const int h = 63 - std::countl_zero(f);
    return X87Value{f << (52 - h), h - 1074, sign};
}

constexpr X87Value decode_f64(std::uint64_t bits) {
    const std::uint32_t e = std::uint32_t(bits >> 52) & 0x7FF;
    if (e != 0) [[likely]]
        return X87Value{(bits & ((std::uint64_t(1) << 52) - 1)) | (std::uint64_t(1) << 52), std::int32_t(e) - 1023,
                        (bits >> 63) != 0};
    return decode_f64_small(bits);
}

// The exact quotient floor(n / d) of a dividend below 2^107, by long division
// in 64-bit steps; only reached when the host gave no faithful seed.
[[gnu::noinline]] constexpr std::uint64_t quotient_by_long_division(U128 n, std::uint64_t d) {
    return std::uint64_t(n / d);
}

// The quotient of finite values with a non-zero divisor.
constexpr X87Value divide(X87Value a, X87Value b) {
    const bool sign = a.sign != b.sign;
    if (a.mantissa == 0) [[unlikely]]
        return X87Value{0, 0, sign};
    const std::uint64_t ma = a.mantissa;
    const std::uint64_t mb = b.mantissa;
    // r without a branch: which mantissa is larger is not predictable.
    const std::uint32_t r = ma < mb ? 1u : 0u;
    const std::uint64_t ar = ma << r;  // below 2^54; the dividend is ar × 2^52
    // Seed from one host division of ma × 2^(52 + r) by mb, both exact
    // doubles built from their bits (a mantissa in [2^52, 2^53) plus the
    // biased exponent, its leading one carrying into it). A faithful quotient,
    // which every IEEE rounding mode gives, is floor(N / D) or one above it,
    // and one multiplication decides which. Any other seed is caught by the
    // remainder test and the quotient is then found by long division.
    const double num = std::bit_cast<double>(ma + (std::uint64_t(1074 + 52 + r) << 52));
    const double den = std::bit_cast<double>(mb + (std::uint64_t(1074) << 52));
    // The seed read straight from its bits: in [2^52, 2^53] the integer is
    // the pattern less the biased exponent 1074 (2^53 itself included).
    const std::uint64_t est = std::bit_cast<std::uint64_t>(num / den) - (std::uint64_t(1074) << 52);
    constexpr std::uint64_t kLead = std::uint64_t(1) << 52;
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
    return X87Value{q, exp_sub(exp_sub(a.exponent, b.exponent), std::int32_t(r)), sign};
}

// The sum by integer steps: exact for every pair of finite values. A value is
// L (larger exponent, a on a tie) or S; S is aligned to L with three extra low
// bits and a sticky bit, added or subtracted, normalised and truncated.
constexpr X87Value exact_add(const X87Value& a, const X87Value& b) {
    if (a.mantissa == 0 || b.mantissa == 0) [[unlikely]] {
        if (a.mantissa != 0) return a;
        if (b.mantissa != 0) return b;
        return X87Value{0, 0, a.sign && b.sign};
    }
    // L has the larger exponent (a on a tie). Selected without branches: the
    // order of random operands is not predictable.
    const std::uint64_t swap = 0 - std::uint64_t(b.exponent > a.exponent);  // all ones: swap
    const std::uint64_t mx = (a.mantissa ^ b.mantissa) & swap;
    const std::uint64_t lm = a.mantissa ^ mx;
    const std::uint64_t sm = b.mantissa ^ mx;
    const std::uint32_t ex = (std::uint32_t(a.exponent) ^ std::uint32_t(b.exponent)) & std::uint32_t(swap);
    const std::uint32_t le = std::uint32_t(a.exponent) ^ ex;
    const bool ls = swap != 0 ? b.sign : a.sign;
    std::uint32_t d = le - (std::uint32_t(b.exponent) ^ ex);
    // Three extra low bits; S aligned to L with a sticky bit for anything
    // shifted out. From a gap of 63 on, S' (< 2^56) leaves only the sticky bit,
    // so clamping the gap gives the same bits as any larger one.
    d = d < 63 ? d : 63;
    const std::uint64_t lw = lm << 3;
    const std::uint64_t s3 = sm << 3;
    std::uint64_t sw = (s3 >> d) | ((s3 & ((std::uint64_t(1) << d) - 1)) != 0 ? 1u : 0u);
    // Opposite signs subtract: add the two's complement, and if that went
    // below zero (only possible on equal exponents) negate and take S's sign.
    const std::uint64_t sub_mask = 0 - std::uint64_t(a.sign != b.sign);
    sw = (sw ^ sub_mask) - sub_mask;
    std::uint64_t r = lw + sw;
    const std::uint64_t neg_mask = sub_mask & (0 - (r >> 63));
    r = (r ^ neg_mask) - neg_mask;
    const bool negative = neg_mask != 0;
    if (r == 0) [[unlikely]]
        return X87Value{0, 0, false};
    // A carry out of a same-sign sum sits on bit 56: shift right once.
    // Otherwise normalise the leading one up to bit 55.
    const std::uint32_t carry = std::uint32_t(r >> 56);
    r >>= carry;
    const int shift = std::countl_zero(r) - 8;
    r <<= shift;
    return X87Value{r >> 3, std::int32_t(le + carry - std::uint32_t(shift)), ls != negative};
}

// The integer sum out of line, the operands passed field by field: the
// inlined fast path then never assembles the records for it.
[[gnu::noinline]] constexpr X87Value exact_add_fields(std::uint64_t am, std::int32_t ae, bool as, std::uint64_t bm,
                                                      std::int32_t be, bool bs) {
    return exact_add(X87Value{am, ae, as}, X87Value{bm, be, bs});
}

// The host window: non-zero values with exponents −512 to 511. Inside it the
// sum of two values is 0 or at least 2^-564 and below 2^513 in magnitude, so
// it is a normal double, and 53-bit chop equals the double sum truncated
// toward zero. Every intermediate below is a normal double or zero too, which
// keeps the host's flush-to-zero and denormals-are-zero settings out of play.
inline constexpr std::int32_t kHostWindowBias = 512;
// The host evaluates each double operation in double precision (no wider
// intermediates, as the x87 unit of a 32-bit build would give).
static_assert(FLT_EVAL_METHOD == 0, "the host-window sums need double operations rounded as doubles");

// Tells the optimiser a fact the arithmetic has proven (the sanitizer run
// checks every one).
constexpr void assume(bool fact) {
    if (!fact) __builtin_unreachable();
}
inline constexpr std::uint64_t kSignBit = std::uint64_t(1) << 63;
inline constexpr std::uint64_t kFractionMask = (std::uint64_t(1) << 52) - 1;

// Both operands in the window, in one test: a zero mantissa minus one sets
// the top bit, an exponent outside −512..511 plus 512 sets a bit from 10 up.
constexpr bool both_in_host_window(const X87Value& a, const X87Value& b) {
    const std::uint64_t zero = ((a.mantissa - 1) | (b.mantissa - 1)) >> 63;
    // Unsigned sums: any exponent, even one near the i32 limits, is tested
    // without overflow.
    const std::uint32_t range = ((std::uint32_t(a.exponent) + std::uint32_t(kHostWindowBias)) |
                                 (std::uint32_t(b.exponent) + std::uint32_t(kHostWindowBias))) >> 10;
    return (zero | range) == 0;
}

// The f64 pattern of a value in the window (its hidden bit carries into the
// biased exponent).
constexpr std::uint64_t window_bits(const X87Value& v) {
    return (std::uint64_t(v.sign) << 63) | ((std::uint64_t(std::uint32_t(v.exponent + 1022)) << 52) + v.mantissa);
}

// The sum of two values in the window on the host's double unit, in any of
// its rounding modes. With |x| >= |y|, whatever faithful rounding s of x + y
// the host gives, s − x is exact, so y − (s − x) has the sign of the exact
// error x + y − s (and is zero exactly when s is exact). s is one of the two
// doubles around the exact sum: when it lies beyond the sum it is stepped one
// unit toward zero, which is the truncated sum.
constexpr X87Value host_add(const X87Value& a, const X87Value& b) {
    const std::uint64_t ua = window_bits(a);
    const std::uint64_t ub = window_bits(b);
    // The larger magnitude first (a on a tie), chosen without a branch: the
    // order of operands is not predictable.
    const std::uint64_t swap = 0 - std::uint64_t((ua & ~kSignBit) < (ub & ~kSignBit));
    const std::uint64_t flip = (ua ^ ub) & swap;
    // The sum itself does not wait for the order (addition commutes).
    const double s = std::bit_cast<double>(ua) + std::bit_cast<double>(ub);
    const double x = std::bit_cast<double>(ua ^ flip);
    const double y = std::bit_cast<double>(ub ^ flip);
    const double t = y - (s - x);
    std::uint64_t us = std::bit_cast<std::uint64_t>(s);
    if ((us & ~kSignBit) == 0) [[unlikely]]
        return X87Value{0, 0, false};  // an exact cancellation is +0 in every mode
    const std::uint64_t ut = std::bit_cast<std::uint64_t>(t);
    us -= std::uint64_t((ut & ~kSignBit) != 0) & ((ut ^ us) >> 63);
    // The sum lies in [2^-564, 2^513]: a biased exponent of 459 to 1536
    // (a later store then needs no range test).
    const std::uint32_t field = std::uint32_t(us >> 52) & 0x7FF;
    assume(field >= 459 && field <= 1536);
    return X87Value{(us & kFractionMask) | (std::uint64_t(1) << 52), std::int32_t(field) - 1023, (us >> 63) != 0};
}

}  // namespace x87_detail

constexpr X87Chop53::Result X87Chop53::load_f32(std::uint32_t bits) {
    if ((bits & 0x7F800000u) == 0x7F800000u) [[unlikely]]
        return std::unexpected(NativeX87Error::non_finite_input(X87Format::F32));
    return x87_detail::decode_f32(bits);
}

constexpr X87Chop53::Result X87Chop53::load_f64(std::uint64_t bits) {
    // One test on the normal path: biased exponent 1 to 2046.
    const std::uint32_t e = std::uint32_t(bits >> 52) & 0x7FF;
    if (e - 1 < 2046) [[likely]]
        return X87Value{(bits & ((std::uint64_t(1) << 52) - 1)) | (std::uint64_t(1) << 52), std::int32_t(e) - 1023,
                        (bits >> 63) != 0};
    if (e != 0) [[unlikely]]
        return std::unexpected(NativeX87Error::non_finite_input(X87Format::F64));
    return x87_detail::decode_f64_small(bits);
}

constexpr X87Value X87Chop53::load_i32(std::int32_t v) {
    if (v == 0) return X87Value{};
    const std::uint32_t mag = v < 0 ? 0u - std::uint32_t(v) : std::uint32_t(v);
    const int h = 31 - std::countl_zero(mag);
    return X87Value{std::uint64_t(mag) << (52 - h), h, v < 0};
}

constexpr X87Value X87Chop53::add(X87Value a, X87Value b) {
    if (x87_detail::both_in_host_window(a, b)) [[likely]]
        return x87_detail::host_add(a, b);
    return x87_detail::exact_add_fields(a.mantissa, a.exponent, a.sign, b.mantissa, b.exponent, b.sign);
}

constexpr X87Value X87Chop53::sub(X87Value a, X87Value b) {
    b.sign = !b.sign;
    return add(a, b);
}

constexpr X87Value X87Chop53::mul(X87Value a, X87Value b) {
    // No branch for zero: a zero mantissa gives a zero product, and the
    // exponent is then set to 0.
    const x87_detail::U128 p = x87_detail::U128(a.mantissa) * b.mantissa;
    const std::uint32_t top = std::uint32_t(std::uint64_t(p >> 64) >> 41);  // 1 when p >= 2^105
    const std::uint64_t m = std::uint64_t(p >> 52) >> top;  // p < 2^106: p >> 52 fits 64 bits
    const std::int32_t e = x87_detail::exp_add(x87_detail::exp_add(a.exponent, b.exponent), std::int32_t(top));
    return X87Value{m, m != 0 ? e : 0, a.sign != b.sign};
}

constexpr X87Chop53::Result X87Chop53::div(X87Value a, X87Value b) {
    if (b.mantissa == 0) [[unlikely]]
        return std::unexpected(NativeX87Error::division_by_zero());
    return x87_detail::divide(a, b);
}

constexpr X87Ordering X87Chop53::compare(X87Value a, X87Value b) {
    const bool az = a.mantissa == 0;
    const bool bz = b.mantissa == 0;
    if (az || bz) [[unlikely]] {
        if (az && bz) return X87Ordering::Equal;
        if (az) return b.sign ? X87Ordering::Greater : X87Ordering::Less;
        return a.sign ? X87Ordering::Less : X87Ordering::Greater;
    }
    if (a.sign != b.sign) return a.sign ? X87Ordering::Less : X87Ordering::Greater;
    if (a.exponent == b.exponent && a.mantissa == b.mantissa) return X87Ordering::Equal;
    const bool a_larger_magnitude =
        a.exponent != b.exponent ? a.exponent > b.exponent : a.mantissa > b.mantissa;
    return a_larger_magnitude != a.sign ? X87Ordering::Greater : X87Ordering::Less;
}

constexpr std::uint32_t X87Chop53::store_f32_bits(X87Value v, bool& overflow) {
    overflow = false;
    const std::uint32_t s = v.sign ? 0x80000000u : 0u;
    if (v.mantissa == 0) return s;
    const std::int32_t e = v.exponent;
    if (e >= -126) [[likely]] {
        if (e > 127) {
            overflow = true;
            return s | 0x7F7FFFFFu;
        }
        return s | (std::uint32_t(e + 127) << 23) | (std::uint32_t(v.mantissa >> 29) & 0x7FFFFFu);
    }
    if (e >= -149) return s | std::uint32_t(v.mantissa >> (-97 - e));
    return s;
}

constexpr std::uint64_t X87Chop53::store_f64_bits(X87Value v, bool& overflow) {
    overflow = false;
    const std::uint64_t s = std::uint64_t(v.sign) << 63;
    // One test on the normal path: a non-zero value with exponent −1022 to 1023.
    if (v.mantissa != 0 && std::uint32_t(v.exponent) + 1022u <= 2045u) [[likely]]
        return s | (std::uint64_t(std::uint32_t(v.exponent + 1023)) << 52) | (v.mantissa & ((std::uint64_t(1) << 52) - 1));
    if (v.mantissa == 0) return s;
    const std::int32_t e = v.exponent;
    if (e > 1023) {
        overflow = true;
        return s | 0x7FEFFFFFFFFFFFFFull;
    }
    if (e >= -1074) return s | (v.mantissa >> (-1022 - e));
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
    if (v.mantissa == 0 || v.exponent < 0) return true;
    if (v.exponent > 63) return false;
    // exponent <= 63 keeps the shifted mantissa below 2^64.
    const std::uint64_t mag = v.exponent <= 52 ? v.mantissa >> (52 - v.exponent)
                                               : v.mantissa << (v.exponent - 52);
    constexpr std::uint64_t kTop = std::uint64_t(1) << 63;
    if (!v.sign) {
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
    const X87Value v{(bits & ((std::uint64_t(1) << 52) - 1)) | (std::uint64_t(1) << 52), std::int32_t(e) - 1023,
                     (bits >> 63) != 0};
    return ftol_i32_low_masked(v);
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
