#include "testsupport/x87_hardware.h"

#include <cstdio>
#include <cstdlib>
#include <ostream>

#include <fmt/format.h>

#if __has_include(<valgrind/valgrind.h>)
#include <valgrind/valgrind.h>
#define ZARNIK_HAVE_VALGRIND_H 1
#endif

namespace zarnik::testsupport {

bool x87_hardware_available() {
#if defined(ZARNIK_HAVE_VALGRIND_H)
    return RUNNING_ON_VALGRIND == 0;
#else
    return true;
#endif
}

namespace x87hw {

// Every block: save the caller's control word, load the classic one, run the
// instruction, clear the exception flags it raised, restore the control word.
#define ZX_PROLOGUE "fnstcw %[saved]\n\tfldcw %[cw]\n\t"
#define ZX_EPILOGUE "fnclex\n\tfldcw %[saved]\n\t"

#define ZX_BINARY(name, insn)                                                               \
    X87Reg name(X87Reg a, X87Reg b) {                                                       \
        X87Reg r{};                                                                         \
        std::uint16_t saved = 0;                                                            \
        const std::uint16_t cw = kX87ClassicControlWord;                                    \
        asm volatile(ZX_PROLOGUE "fldt %[b]\n\t"                                            \
                                 "fldt %[a]\n\t" insn " %%st(1), %%st\n\t"                  \
                                 "fstpt %[r]\n\t"                                           \
                                 "fstp %%st(0)\n\t" ZX_EPILOGUE                             \
                     : [r] "=m"(r), [saved] "=m"(saved)                                     \
                     : [a] "m"(a), [b] "m"(b), [cw] "m"(cw)                                 \
                     : "st", "st(1)");                                                      \
        return r;                                                                           \
    }

// st(0) = a, st(1) = b; the st(0)-destination forms compute st(0) op st(1).
ZX_BINARY(fadd, "fadd")
ZX_BINARY(fsub, "fsub")
ZX_BINARY(fmul, "fmul")
ZX_BINARY(fdiv, "fdiv")

X87Reg fsqrt(X87Reg a) {
    X87Reg r{};
    std::uint16_t saved = 0;
    const std::uint16_t cw = kX87ClassicControlWord;
    asm volatile(ZX_PROLOGUE "fldt %[a]\n\tfsqrt\n\tfstpt %[r]\n\t" ZX_EPILOGUE
                 : [r] "=m"(r), [saved] "=m"(saved)
                 : [a] "m"(a), [cw] "m"(cw)
                 : "st");
    return r;
}

util::classic::X87Ordering fcompare(X87Reg a, X87Reg b) {
    std::uint16_t saved = 0;
    const std::uint16_t cw = kX87ClassicControlWord;
    bool zf = false, pf = false, cf = false;
    asm volatile(ZX_PROLOGUE "fldt %[b]\n\t"
                             "fldt %[a]\n\t"
                             "fucomip %%st(1), %%st\n\t"
                             "fstp %%st(0)\n\t" ZX_EPILOGUE
                 : [saved] "=m"(saved), "=@ccz"(zf), "=@ccp"(pf), "=@ccc"(cf)
                 : [a] "m"(a), [b] "m"(b), [cw] "m"(cw)
                 : "st", "st(1)");
    if (pf) return util::classic::X87Ordering::Unordered;
    if (zf) return util::classic::X87Ordering::Equal;
    return cf ? util::classic::X87Ordering::Less : util::classic::X87Ordering::Greater;
}

#define ZX_LOAD(name, type, insn)                                                           \
    X87Reg name(type v) {                                                                   \
        X87Reg r{};                                                                         \
        std::uint16_t saved = 0;                                                            \
        const std::uint16_t cw = kX87ClassicControlWord;                                    \
        asm volatile(ZX_PROLOGUE insn " %[v]\n\tfstpt %[r]\n\t" ZX_EPILOGUE                 \
                     : [r] "=m"(r), [saved] "=m"(saved)                                     \
                     : [v] "m"(v), [cw] "m"(cw)                                             \
                     : "st");                                                               \
        return r;                                                                           \
    }

ZX_LOAD(fld_f32, std::uint32_t, "flds")
ZX_LOAD(fld_f64, std::uint64_t, "fldl")
ZX_LOAD(fild_i32, std::int32_t, "fildl")
ZX_LOAD(fild_i64, std::int64_t, "fildll")

#define ZX_STORE(name, type, insn)                                                          \
    type name(X87Reg a) {                                                                   \
        type r{};                                                                           \
        std::uint16_t saved = 0;                                                            \
        const std::uint16_t cw = kX87ClassicControlWord;                                    \
        asm volatile(ZX_PROLOGUE "fldt %[a]\n\t" insn " %[r]\n\t" ZX_EPILOGUE               \
                     : [r] "=m"(r), [saved] "=m"(saved)                                     \
                     : [a] "m"(a), [cw] "m"(cw)                                             \
                     : "st");                                                               \
        return r;                                                                           \
    }

ZX_STORE(fstp_f32, std::uint32_t, "fstps")
ZX_STORE(fstp_f64, std::uint64_t, "fstpl")
ZX_STORE(fistp_i32, std::int32_t, "fistpl")
ZX_STORE(fistp_i64, std::int64_t, "fistpll")

}  // namespace x87hw

namespace {

constexpr std::uint16_t kSignBit = 0x8000;
constexpr std::int32_t kBias = 16383;
constexpr std::uint64_t kIntegerBit = std::uint64_t(1) << 63;

[[noreturn]] void out_of_register_range(std::int32_t exponent) {
    std::fprintf(stderr, "x87 oracle: exponent %d does not fit the 80-bit register\n", exponent);
    std::abort();
}

}  // namespace

X87Reg to_x87_reg(const util::classic::X87Value& value) {
    const util::classic::X87Parts v = value.parts();
    const std::uint16_t sign = v.sign ? kSignBit : 0;
    if (v.mantissa == 0) return X87Reg{0, sign};
    if (v.exponent <= -kBias || v.exponent > kBias) out_of_register_range(v.exponent);
    return X87Reg{v.mantissa << 11, std::uint16_t(sign | std::uint16_t(v.exponent + kBias))};
}

X87Reg to_x87_reg(const util::classic::MaskedX87Value& v) {
    const std::uint16_t sign = v.sign() ? kSignBit : 0;
    switch (v.value_class()) {
    case util::classic::MaskedX87Class::Finite:
        return to_x87_reg(v.finite_value());
    case util::classic::MaskedX87Class::Infinity:
        return X87Reg{kIntegerBit, std::uint16_t(sign | 0x7FFF)};
    case util::classic::MaskedX87Class::NaN:
        return X87Reg{kIntegerBit | v.nan_significand(), std::uint16_t(sign | 0x7FFF)};
    }
    std::abort();
}

std::optional<util::classic::X87Value> finite_from_x87_reg(X87Reg r) {
    const auto m = masked_from_x87_reg(r);
    if (!m || !m->is_finite()) return std::nullopt;
    return m->finite_value();
}

std::optional<util::classic::MaskedX87Value> masked_from_x87_reg(X87Reg r) {
    const bool sign = (r.sign_exponent & kSignBit) != 0;
    const std::int32_t biased = r.sign_exponent & 0x7FFF;
    if (biased == 0x7FFF) {
        if (!(r.significand & kIntegerBit)) return std::nullopt;  // pseudo-NaN/infinity
        const std::uint64_t frac = r.significand & ~kIntegerBit;
        if (frac == 0) return util::classic::MaskedX87Value::infinity(sign);
        return util::classic::MaskedX87Value::nan(sign, frac);
    }
    if (biased == 0) {
        if (r.significand == 0) return util::classic::MaskedX87Value(util::classic::X87Value{0, 0, sign});
        return std::nullopt;  // register denormal
    }
    if (!(r.significand & kIntegerBit) || (r.significand & 0x7FF) != 0) return std::nullopt;
    return util::classic::MaskedX87Value(util::classic::X87Value{r.significand >> 11, biased - kBias, sign});
}

}  // namespace zarnik::testsupport

namespace zarnik::util::classic {

void PrintTo(const X87Value& v, std::ostream* os) {
    *os << fmt::format("{{{}0x{:014x} e{}}}", v.sign() ? "-" : "+", v.mantissa(), v.exponent());
}

void PrintTo(const MaskedX87Value& v, std::ostream* os) {
    switch (v.value_class()) {
    case MaskedX87Class::Finite:
        PrintTo(v.finite_value(), os);
        return;
    case MaskedX87Class::Infinity:
        *os << (v.sign() ? "-inf" : "+inf");
        return;
    case MaskedX87Class::NaN:
        *os << fmt::format("{}nan(0x{:016x})", v.sign() ? "-" : "+", v.nan_significand());
        return;
    }
}

void PrintTo(X87Ordering o, std::ostream* os) {
    constexpr const char* kNames[] = {"Less", "Equal", "Greater", "Unordered"};
    *os << kNames[static_cast<int>(o) & 3];
}

void PrintTo(const NativeX87Error& e, std::ostream* os) { *os << e.debug(); }

}  // namespace zarnik::util::classic
