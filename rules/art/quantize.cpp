#include "rules/art/quantize.h"

#include <bit>

namespace zarnik::rules::art::quantize {

std::uint32_t ozzar_facing_bucket(std::uint32_t count, std::uint16_t facing) {
    if (count == 0) return 0;
    const auto b = static_cast<std::uint32_t>(std::bit_width(count) - 1);
    if (b < 3) return 0;
    const std::uint32_t turned = std::uint32_t{facing} + 8192u;
    if (b > 15) return turned;
    return (((turned >> (15 - b)) + 1) >> 1) & ((1u << b) - 1);
}

}  // namespace zarnik::rules::art::quantize
