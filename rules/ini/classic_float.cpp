#include "rules/ini/classic_float.h"

#include "util/classic/x87.h"
#include "util/classic/x87_masked.h"

#include <bit>

namespace zarnik::rules::ini::classic_float {

using util::classic::MaskedX87Chop53;

double chop_mul_f64(double a, double b) {
    auto product = MaskedX87Chop53::mul(MaskedX87Chop53::load_f64(std::bit_cast<std::uint64_t>(a)),
                                        MaskedX87Chop53::load_f64(std::bit_cast<std::uint64_t>(b)));
    return std::bit_cast<double>(MaskedX87Chop53::store_f64_masked_chop(product));
}

float chop_store_f32(double a) {
    auto v = MaskedX87Chop53::load_f64(std::bit_cast<std::uint64_t>(a));
    return std::bit_cast<float>(MaskedX87Chop53::store_f32_masked_chop(v));
}

std::int32_t ftol_f64_low(double a) {
    return util::classic::X87Chop53::ftol_f64_low_masked(std::bit_cast<std::uint64_t>(a));
}

std::int32_t ftol_mul_low(double a, double b) {
    auto product = MaskedX87Chop53::mul(MaskedX87Chop53::load_f64(std::bit_cast<std::uint64_t>(a)),
                                        MaskedX87Chop53::load_f64(std::bit_cast<std::uint64_t>(b)));
    return MaskedX87Chop53::ftol_i32_low_masked(product);
}

}  // namespace zarnik::rules::ini::classic_float
