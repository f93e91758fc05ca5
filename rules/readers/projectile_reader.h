#pragma once
// Reading a projectile type from its rules section and, when given, its art
// section.

#include <optional>
#include <string>

#include "rules/model/projectile_type.h"
#include "rules/readers/ini_adapter.h"

namespace zarnik::rules::readers {

// Never fails. The Ozzar settings are read only in the Ozzar dialect; the
// colour scheme stays 0 (this reader has no scheme list).
model::ProjectileType read_projectile(std::string name, ini_read::Reader rules,
                                      std::optional<ini_read::Reader> art);

// The Ozzar projectile settings of a rules section.
model::BulletTypeExtRules read_bullet_ext(ini_read::Reader rules);

// The fallback type of a weapon whose projectile is missing: an invisible
// projectile with every other default.
const model::ProjectileType& missing_projectile_type();

}  // namespace zarnik::rules::readers
