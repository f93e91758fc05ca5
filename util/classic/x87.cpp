#include "util/classic/x87.h"

#include <fmt/format.h>

#include <cstdlib>
#include <cstring>

#include "util/fatal.h"
#include "util/error.h"

#if __has_include(<valgrind/valgrind.h>)
#include <valgrind/valgrind.h>
#define ZARNIK_X87_HAVE_VALGRIND_H 1
#endif

namespace zarnik::util::classic {

namespace x87_detail {

void unnormalized_mantissa() { fatal("an x87 mantissa has its leading one at bit 52"); }

bool detect_embedded_rounding() {
#if defined(ZARNIK_X87_HAVE_VALGRIND_H)
    if (RUNNING_ON_VALGRIND) return false;
#endif
    // Without the header, valgrind still shows in its preloaded helpers.
    const char* preload = std::getenv("LD_PRELOAD");
    if (preload != nullptr && std::strstr(preload, "vgpreload") != nullptr) return false;
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f");
}

}  // namespace x87_detail

std::string NativeX87Error::display() const {
    switch (kind()) {
    case Kind::NonFiniteInput:
        return fmt::format("{} NaN or infinity is outside the verified x87 domain", format());
    case Kind::StoreOverflow:
        return fmt::format("{} overflow is outside the verified x87 domain", format());
    case Kind::DivisionByZero:
        return "x87 division by zero is outside the verified finite domain";
    case Kind::IntegerConversion:
        return "x87 integer conversion is outside the verified signed 64-bit domain";
    }
    return "x87 error";
}

std::string NativeX87Error::debug() const {
    switch (kind()) {
    case Kind::NonFiniteInput:
        return fmt::format("NonFiniteInput {{ format: \"{}\" }}", format());
    case Kind::StoreOverflow:
        return fmt::format("StoreOverflow {{ format: \"{}\" }}", format());
    case Kind::DivisionByZero:
        return "DivisionByZero";
    case Kind::IntegerConversion:
        return "IntegerConversion";
    }
    return "NativeX87Error";
}

namespace x87 {
namespace {

constexpr char kStandardInvariant[] = "the verified finite standard multiplier maps every i32 Z into i32";

// floor(√n), exactly, by Newton steps from above.
constexpr std::uint64_t isqrt(std::uint64_t n) {
    if (n < 2) return n;
    std::uint64_t x = std::uint64_t(1) << ((64 - std::countl_zero(n)) / 2 + 1);
    while (true) {
        const std::uint64_t y = (x + n / x) / 2;
        if (y >= x) return x;
        x = y;
    }
}

// Entry i holds the 23 fraction bits of √a, truncated, for a = 1 + i/8192 in
// the lower half and a = 2 × (1 + (i − 8192)/8192) in the upper. √a × 2^23 is
// √(a × 2^46), and a × 2^46 is an integer for every row, so an exact integer
// root gives the table; no host floating point is involved.
constexpr std::array<std::uint32_t, kSqrtApproxTableSize> build_sqrt_table() {
    std::array<std::uint32_t, kSqrtApproxTableSize> t{};
    for (std::uint64_t i = 0; i < t.size(); ++i) {
        const std::uint64_t scaled = i < 8192 ? (8192 + i) << 33 : i << 34;
        t[i] = std::uint32_t(isqrt(scaled) - (std::uint64_t(1) << 23));
    }
    return t;
}

// Built once on first use (concurrent first users wait), read without locks.
const std::array<std::uint32_t, kSqrtApproxTableSize>& sqrt_table() {
    static const std::array<std::uint32_t, kSqrtApproxTableSize> table = build_sqrt_table();
    return table;
}

// The f32 bits of the root from the exponent and the index parts.
inline std::uint32_t sqrt_bits(std::int32_t e, std::uint32_t fraction_top13) {
    const std::uint32_t index = ((std::uint32_t(e) & 1u) << 13) | fraction_top13;
    return ((std::uint32_t(e) & ~1u) << 22) + sqrt_table()[index] + 0x3F800000u;
}

std::int32_t length_of_sum(X87Value sum) {
    const auto root = sqrt_approx_f32(sum);
    ZARNIK_ASSERT(root.has_value(), "a sum of i32 squares is a finite f32");
    const auto loaded = X87Chop53::load_f32(*root);
    ZARNIK_ASSERT(loaded.has_value(), "Sqrt_Approx always returns a finite normal or zero");
    return X87Chop53::ftol_i32_low_masked(*loaded);
}

X87Value square(std::int32_t c) {
    const X87Value v = X87Chop53::load_i32(c);
    return X87Chop53::mul(v, v);
}

// z × m, + 1.0 from z = 728 up, + 0.5, truncated to 64 bits.
constexpr std::expected<std::int64_t, NativeX87Error> adjust_for_z_evaluate(std::int32_t z,
                                                                            std::uint64_t multiplier_bits) {
    ZARNIK_TRY_ASSIGN(const auto m, X87Chop53::load_f64(multiplier_bits));
    X87Value v = X87Chop53::mul(X87Chop53::load_i32(z), m);
    if (z >= 728) v = X87Chop53::add(v, X87Value{std::uint64_t(1) << 52, 0, false});  // + 1.0
    return X87Chop53::ftol_i64(X87Chop53::add(v, X87Value{std::uint64_t(1) << 52, -1, false}));  // + 0.5
}

constexpr std::array<std::int32_t, kAdjustForZTableSize> build_adjust_table() {
    std::array<std::int32_t, kAdjustForZTableSize> t{};
    for (std::size_t z = 0; z < t.size(); ++z) {
        // Every entry is a small offset: the standard multiplier never fails here.
        t[z] = std::int32_t(adjust_for_z_evaluate(std::int32_t(z), kStandardZMultiplierBits).value_or(0));
    }
    return t;
}

// Built once on first use from the same evaluation as the fallback path.
const std::array<std::int32_t, kAdjustForZTableSize>& adjust_table() {
    static const std::array<std::int32_t, kAdjustForZTableSize> table = build_adjust_table();
    return table;
}

}  // namespace

const std::array<std::uint32_t, kSqrtApproxTableSize>& sqrt_approx_table() { return sqrt_table(); }

std::expected<std::uint32_t, NativeX87Error> sqrt_approx_f32(X87Value x) {
    ZARNIK_TRY_ASSIGN(const auto stored, X87Chop53::store_f32(x));
    const std::uint32_t f = stored;
    const std::uint32_t a = f & 0x7FFFFFFFu;
    if (a == 0) return 0u;
    // A denormal counts as exponent −127 with its fraction bits read as if normal.
    const std::int32_t e = std::int32_t(a >> 23) - 127;
    return sqrt_bits(e, (f >> 10) & 0x1FFFu);
}

std::int32_t sqrt_approx_length(std::int32_t x, std::int32_t y) {
    return length_of_sum(X87Chop53::add(square(x), square(y)));
}

std::int32_t sqrt_approx_length(std::int32_t x, std::int32_t y, std::int32_t z) {
    return length_of_sum(X87Chop53::add(X87Chop53::add(square(x), square(y)), square(z)));
}

std::int32_t distance_3d_leptons(const std::array<std::int32_t, 3>& p, const std::array<std::int32_t, 3>& q) {
    std::array<std::int32_t, 3> d{};
    std::uint64_t s = 0;
    bool small = true;
    for (std::size_t i = 0; i < 3; ++i) {
        const std::uint32_t di = std::uint32_t(p[i]) - std::uint32_t(q[i]);
        d[i] = std::int32_t(di);
        const std::uint32_t mag = d[i] < 0 ? 0u - di : di;
        small = small && mag < (1u << 25);
        s += std::uint64_t(mag) * mag;
    }
    if (!small) [[unlikely]]
        return sqrt_approx_length(d[0], d[1], d[2]);
    // Below 2^25 per component the sum is exact (below 2^52) and its f32 store
    // truncates it just as the general path does.
    if (s == 0) return 0;
    const int h = 63 - std::countl_zero(s);
    const std::uint64_t m = h > 23 ? s >> (h - 23) : s << (23 - h);
    const std::uint32_t bits = sqrt_bits(h, std::uint32_t(m >> 10) & 0x1FFFu);
    // The root's exponent is h/2 <= 25: truncate (2^23 + fraction) × 2^(exponent − 23).
    const std::int32_t exponent = std::int32_t(bits >> 23) - 127;
    const std::uint32_t significand = (bits & 0x7FFFFFu) | 0x800000u;
    return exponent >= 23 ? std::int32_t(significand << (exponent - 23))
                          : std::int32_t(significand >> (23 - exponent));
}

std::expected<std::int32_t, NativeX87Error> adjust_for_z_with_multiplier(std::int32_t z,
                                                                         std::uint64_t multiplier_bits) {
    ZARNIK_TRY_ASSIGN(const auto t, adjust_for_z_evaluate(z, multiplier_bits));
    return std::int32_t(std::uint32_t(std::uint64_t(t)));  // the low half
}

std::int32_t adjust_for_z_standard_evaluated(std::int32_t z) {
    const auto r = adjust_for_z_with_multiplier(z, kStandardZMultiplierBits);
    ZARNIK_ASSERT(r.has_value(), kStandardInvariant);
    return *r;
}

std::int32_t adjust_for_z_standard(std::int32_t z) {
    if (std::uint32_t(z) < kAdjustForZTableSize) [[likely]]
        return adjust_table()[std::size_t(z)];
    return adjust_for_z_standard_evaluated(z);
}

}  // namespace x87

}  // namespace zarnik::util::classic
