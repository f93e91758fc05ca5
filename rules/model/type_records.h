#pragma once
// The smallest shape of the gameplay records that the rule set's lookups and
// caches need: weapons, warheads, projectiles, super weapons, terrain object
// types and particle types. Their full readers belong to the other gameplay
// type readers; these records grow there.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "rules/model/handles.h"
#include "rules/model/projectile_type.h"
#include "rules/model/superweapon_type.h"
#include "rules/model/terrain_object_type.h"
#include "rules/model/warhead_type.h"
#include "rules/model/weapon_type.h"

namespace zarnik::rules::model {

// A slot of the classic weapon array (map trigger actions name weapons by it).
struct WeaponArraySlot {
    std::string name;
    bool present = false;
};

struct SuperWeaponTargetPolicy {
    bool ai_targeting = false;
};

struct OzzarSuperWeaponMetadata {
    std::optional<SuperWeaponTargetPolicy> target_policy;
};

struct ParticleType {
    std::string name;
};

}  // namespace zarnik::rules::model
