#pragma once
// Colour scaling and blending with the classic engine's float arithmetic, so
// that colours derived from rule values (radar terrain, map previews, spark
// particles) come out as the classic engine produced them.

#include <cstdint>
#include <expected>

#include "util/classic/x87.h"

namespace zarnik::util::classic::color {

struct Rgb8 {
    std::uint8_t r;
    std::uint8_t g;
    std::uint8_t b;
    friend bool operator==(const Rgb8&, const Rgb8&) = default;
};

// Each channel times the f32 factor, truncated to a byte (clamped at 255);
// a zero or negative factor gives black. A NaN or infinite factor is refused.
std::expected<Rgb8, NativeX87Error> scale_rgb8(Rgb8 colour, std::uint32_t factor_bits);

// from * (1 - t) + to * t per channel, truncated and clamped to 0..255; t
// outside 0..1 extrapolates. A NaN or infinite t is refused.
std::expected<Rgb8, NativeX87Error> interpolate_rgb8(Rgb8 from, Rgb8 to, std::uint32_t t_bits);

}  // namespace zarnik::util::classic::color
