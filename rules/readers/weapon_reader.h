#pragma once
// Reading a weapon from its section of the projected rules.

#include <string>

#include "rules/model/weapon_type.h"
#include "rules/readers/ini_adapter.h"

namespace zarnik::rules::readers {

// Never fails: every bad or missing value takes its default. Damage, speed,
// range, projectile, warhead and animations are left empty for the weapon
// family pass to fill.
model::WeaponType read_weapon(std::string name, ini_read::Reader section);

}  // namespace zarnik::rules::readers
