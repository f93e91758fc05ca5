#include "rules/model/voxel_anim_type.h"

#include <bit>
#include <cmath>

#include "util/int128.h"

namespace zarnik::rules::model {

VoxelAnimType VoxelAnimType::with_defaults(std::string_view name) {
    VoxelAnimType t;
    t.name = std::string(name);
    t.image = std::string(name);
    return t;
}

double classic_degrees_to_radians(double degrees) {
    if (degrees == 0.0 || !std::isfinite(degrees)) return degrees;
    constexpr std::uint64_t kFactor = 5030420703781125ull;
    int exp = 0;
    const double frac = std::frexp(std::fabs(degrees), &exp);
    const auto m = static_cast<std::uint64_t>(std::ldexp(frac, 53));  // 53-bit significand
    const util::u128 product = util::u128{m} * kFactor;
    const auto high = static_cast<std::uint64_t>(product >> 64);
    const int bits = high != 0 ? 128 - std::countl_zero(high) : 64 - std::countl_zero(static_cast<std::uint64_t>(product));
    // Keep the top 53 bits of the exact product, truncating the rest.
    const int drop = bits > 53 ? bits - 53 : 0;
    const auto kept = static_cast<std::uint64_t>(product >> drop);
    const double magnitude = std::ldexp(static_cast<double>(kept), exp - 53 - 58 + drop);
    return degrees < 0 ? -magnitude : magnitude;
}

}  // namespace zarnik::rules::model
