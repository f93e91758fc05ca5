#include "util/classic/sine_table.h"

#include <cmath>

#include "util/fatal.h"

namespace zarnik::util::classic {
namespace {

#include "util/classic/sine_table_data.inc"

// The two entries near the zero crossings are not exact truncations: the
// classic table holds what the x87 gave for the sine of pi and 2 pi.
constexpr std::uint32_t kSineHalfTurn = 0x250D3000;  // 1.2246063538223773e-16
constexpr std::uint32_t kSineFullTurn = 0xA58D3000;  // -2.4492127076447545e-16

constexpr std::uint32_t kStepsPerRadianF32 = 0x4522F983;  // 8192/pi as an f32

// pi/2 as the f64 value.
constexpr X87Value kHalfPi{0x1921FB54442D18, 0, false};

X87Value negated(X87Value v) { return v.negated(); }

}  // namespace

X87Value table_value(float entry) {
    auto value = X87Chop53::load_f32(std::bit_cast<std::uint32_t>(entry));
    return value ? *value : X87Value{0, 0, false};
}

const TrigTable& TrigTable::embedded() {
    static const TrigTable table;
    return table;
}

TrigTable::TrigTable() {
    // A quarter turn is stored; sin(pi - a) = sin(a) and sin(pi + a) = -sin(a)
    // hold for the truncated values too, since truncation is symmetric in sign.
    constexpr std::uint32_t kSign = 0x80000000u;
    for (std::size_t i = 0; i <= 2048; ++i) {
        const std::uint32_t q = kSineQuarter[i];
        bits_[i] = q;
        bits_[4096 - i] = q;
        bits_[4096 + i] = q == 0 ? 0 : (q | kSign);
        bits_[8192 - i] = q == 0 ? 0 : (q | kSign);
        bits_[8192 + i] = q;
    }
    bits_[4096] = kSineHalfTurn;
    bits_[8192] = kSineFullTurn;
}

std::int32_t TrigTable::step_of(const X87Value& angle) {
    const MaskedX87Value scale = MaskedX87Chop53::load_f32(kStepsPerRadianF32);
    const MaskedX87Value product = MaskedX87Chop53::mul(MaskedX87Value::finite(angle), scale);
    return MaskedX87Chop53::ftol_i32_low_masked(product);
}

const AcosTable& AcosTable::retail() {
    static const AcosTable table;
    return table;
}

AcosTable::AcosTable() {
    for (std::size_t i = 0; i < kEntries; ++i) {
        const double x = static_cast<double>(i) / 2048.0 - 1.0;  // exact
        auto value = X87Chop53::load_f64(std::bit_cast<std::uint64_t>(std::asin(x)));
        ZARNIK_ASSERT(value.has_value(), "an arcsine of [-1, 1] is finite");
        auto bits = X87Chop53::store_f32(*value);
        ZARNIK_ASSERT(bits.has_value(), "|asin| <= pi/2 fits binary32");
        bits_[i] = *bits;
    }
}

AcosTable::Lookup AcosTable::asin_lookup(const X87Value& x) const {
    auto as_double = X87Chop53::store_f64(x);
    ZARNIK_ASSERT(as_double.has_value(), "AsinFromTable takes a finite double");
    auto rounded = X87Chop53::load_f64(*as_double);
    ZARNIK_ASSERT(rounded.has_value(), "AsinFromTable takes a finite double");

    const X87Value w = X87Chop53::add(*rounded, X87Chop53::load_i32(1));
    const X87Value p = X87Chop53::mul(w, X87Chop53::load_i32(2048));  // exact scaling
    auto truncated = X87Chop53::ftol_i64(p);
    const std::int64_t index = truncated ? *truncated : 0;
    ZARNIK_ASSERT(index >= 0 && index < static_cast<std::int64_t>(kEntries),
                  "an arcsine table argument lies in [-1, 1]");
    return {index, table_value(entry(static_cast<std::size_t>(index)))};
}

AcosTable::Lookup AcosTable::acos_lookup(const X87Value& x) const {
    const Lookup a = asin_lookup(x);
    return {a.index, X87Chop53::add(kHalfPi, negated(a.angle))};
}

X87Value AcosTable::acos_lookup_nan() const {
    auto first = X87Chop53::load_f32(bits_[0]);
    ZARNIK_ASSERT(first.has_value(), "finite Acos entry");
    return X87Chop53::sub(kHalfPi, *first);
}

}  // namespace zarnik::util::classic
