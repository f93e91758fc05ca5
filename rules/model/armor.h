#pragma once
// Armor indices: the eleven classic armors in their fixed order, then the
// armors of the Ozzar armor catalog from 11 on, in catalog order.

#include <array>
#include <cstdint>
#include <string_view>

namespace zarnik::rules::model {

using ArmorId = std::uint32_t;

inline constexpr std::size_t kClassicArmorCount = 11;
inline constexpr std::array<std::string_view, kClassicArmorCount> kClassicArmorNames = {
    "none", "flak", "plate", "light", "medium", "heavy", "wood", "steel", "concrete", "special_1", "special_2",
};

namespace armor {
// The classic index of an armor name, ASCII case ignored, compared exactly as
// passed (callers trim); any other name is armor 0 (none).
ArmorId armor_index(std::string_view name);
// Narrows a registry index; 2^32 and above is a broken invariant.
ArmorId from_index(std::uint64_t index);
}  // namespace armor

}  // namespace zarnik::rules::model
