#include "rules/model/weapon_offsets.h"

#include <algorithm>

namespace zarnik::rules::model {

Flh WeaponOffsets::weapon_flh(std::int32_t slot, bool elite_rank) const {
    if (slot < 0) return {};
    if (slot < 18) return (elite_rank ? elite : base)[static_cast<std::size_t>(slot)].flh;
    const auto& extra = elite_rank ? extra_elite : extra_base;
    const auto at = static_cast<std::size_t>(slot - 18);
    return at < extra.size() ? extra[at].flh : Flh{};
}

Flh WeaponOffsets::alternate_fire_flh(std::uint32_t index) const {
    if (index < 5) return alternate[index];
    if (index == 5) return alternate5.value_or(Flh{});
    return {};
}

std::optional<Flh> WeaponOffsets::extra_turret_offset(std::uint64_t turret) const {
    auto it = std::lower_bound(extra_turret_offsets.begin(), extra_turret_offsets.end(), turret,
                               [](const auto& entry, std::uint64_t t) { return entry.first < t; });
    if (it == extra_turret_offsets.end() || it->first != turret) return std::nullopt;
    return it->second;
}

}  // namespace zarnik::rules::model
