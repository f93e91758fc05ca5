#pragma once
// The x87 unit of the test machine as an oracle for the software x87 model.
//
// Each function runs one x87 instruction (with the loads and stores around it)
// under the classic control word 0x0E7F: 53-bit precision, rounding toward zero,
// every exception masked. It saves the caller's control word first, clears the
// exception flags and restores the control word afterwards, so the host's own
// floating-point state is left as it was.
//
// Values travel as the 80-bit register image. The software model has an
// unbounded exponent; values whose exponent lies within about ±16000 map onto
// the register format exactly, and results in that range never meet the
// register format's own limits.

#include <cstdint>
#include <iosfwd>
#include <optional>

#include "util/classic/x87.h"
#include "util/classic/x87_masked.h"

namespace zarnik::testsupport {

inline constexpr std::uint16_t kX87ClassicControlWord = 0x0E7F;

// The 80-bit register image: 64-bit significand with its explicit integer bit
// at bit 63, then sign (bit 15) and the biased exponent (bias 16383).
struct X87Reg {
    std::uint64_t significand = 0;
    std::uint16_t sign_exponent = 0;
    friend bool operator==(const X87Reg&, const X87Reg&) = default;
};

// False when the x87 unit cannot serve as an oracle (under valgrind, which
// ignores the precision and rounding control). Tests skip then.
bool x87_hardware_available();

// Skips the current test where the x87 unit is no faithful oracle (valgrind).
#define REQUIRE_X87_HARDWARE()                                                   \
    do {                                                                         \
        if (!::zarnik::testsupport::x87_hardware_available())                    \
            GTEST_SKIP() << "the x87 unit is not a faithful oracle here";       \
    } while (0)

namespace x87hw {

X87Reg fadd(X87Reg a, X87Reg b);   // a + b
X87Reg fsub(X87Reg a, X87Reg b);   // a − b
X87Reg fmul(X87Reg a, X87Reg b);   // a × b
X87Reg fdiv(X87Reg a, X87Reg b);   // a ÷ b
X87Reg fsqrt(X87Reg a);
// fucomi of a against b.
util::classic::X87Ordering fcompare(X87Reg a, X87Reg b);

X87Reg fld_f32(std::uint32_t bits);
X87Reg fld_f64(std::uint64_t bits);
X87Reg fild_i32(std::int32_t v);
X87Reg fild_i64(std::int64_t v);

std::uint32_t fstp_f32(X87Reg a);  // fstp dword
std::uint64_t fstp_f64(X87Reg a);  // fstp qword
std::int32_t fistp_i32(X87Reg a);  // fistp dword
std::int64_t fistp_i64(X87Reg a);  // fistp qword

}  // namespace x87hw

// Conversions between the software values and the register image.
// `to_x87_reg` needs an exponent the register format holds (|exponent| < 16383);
// it aborts the test program otherwise.
X87Reg to_x87_reg(const util::classic::X87Value& v);
X87Reg to_x87_reg(const util::classic::MaskedX87Value& v);
// Nothing when the image is not a finite value the model can hold exactly
// (non-finite, register denormal, or more than 53 significant bits).
std::optional<util::classic::X87Value> finite_from_x87_reg(X87Reg r);
// Nothing only when the image has more than 53 significant bits, is a register
// denormal or is not a valid x87 encoding.
std::optional<util::classic::MaskedX87Value> masked_from_x87_reg(X87Reg r);

}  // namespace zarnik::testsupport

namespace zarnik::util::classic {
// Readable failure messages in tests.
void PrintTo(const X87Value& v, std::ostream* os);
void PrintTo(const MaskedX87Value& v, std::ostream* os);
void PrintTo(X87Ordering o, std::ostream* os);
void PrintTo(const NativeX87Error& e, std::ostream* os);
}  // namespace zarnik::util::classic
