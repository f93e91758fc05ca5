#pragma once
// Reading a super weapon type from its section of the projected rules, and
// the Ozzar "SW.Range" pair.

#include <optional>
#include <string>

#include "rules/model/superweapon_type.h"
#include "rules/readers/ini_adapter.h"

namespace zarnik::rules::readers {

// "SW.Range" as an Ozzar read: a radius (closest single precision of the
// leading number, 0.0 when none) and a height (atoi of the second token, 0
// when there is none); absent or without tokens gives nothing.
std::optional<model::SuperWeaponRange> read_ozzar_sw_range(ini_read::Reader section);

// Never fails. `range_override` is the weapon's "SW.Range" from its Ozzar
// metadata when it has one; `psychic_reveal_radius` is [CombatDamage]
// "PsychicRevealRadius".
model::SuperWeaponType read_superweapon(std::string name, ini_read::Reader section,
                                        std::optional<model::SuperWeaponRange> range_override,
                                        std::int32_t psychic_reveal_radius);

}  // namespace zarnik::rules::readers
