#pragma once
// The few steps of the classic x87 arithmetic (53-bit precision, chop rounding,
// exceptions masked) that INI value readers take: a product stored as f64, a
// narrowing store to f32, and the float-to-integer conversions.

#include <cstdint>

namespace zarnik::rules::ini::classic_float {

// a * b in the masked 53-bit chop arithmetic, stored as f64 with truncation.
double chop_mul_f64(double a, double b);
// a (an f64) loaded exactly and stored as f32 with truncation; beyond the f32
// range gives the largest finite f32 of its sign.
float chop_store_f32(double a);
// X87Chop53::ftol_f64_low_masked: integer part, low 32 bits; 0 for
// magnitudes of 2^63 or more, infinities and NaN.
std::int32_t ftol_f64_low(double a);
// The masked product a * b kept in the register and converted with
// ftol_i32_low_masked.
std::int32_t ftol_mul_low(double a, double b);

}  // namespace zarnik::rules::ini::classic_float
