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

namespace zarnik::rules::model {

// Handle caches carry the serial of the rule set that filled them; 0 never
// matches a rule set (serials start at 1).
struct WeaponParts {
    std::optional<WarheadHandle> warhead;
    std::optional<ProjectileHandle> projectile;
    std::uint64_t serial = 0;
};

struct ResolvedDebris {
    std::vector<std::optional<VoxelAnimTypeId>> ids;
    std::uint64_t serial = 0;
};

struct WarheadType {
    std::string name;
    std::vector<std::string> debris_types;  // "DebrisTypes"
    bool mind_control = false;              // "MindControl"
    ResolvedDebris resolved_debris;
};

struct ProjectileType {
    std::string name;
};

struct WeaponType {
    std::string name;
    std::optional<std::string> warhead;     // "Warhead"
    std::optional<std::string> projectile;  // "Projectile"
    std::int32_t damage = 0;                // "Damage"
    std::array<std::vector<std::string>, 2> sound_lists;  // "Report", "DownSound"
    WeaponParts parts;
};

// A slot of the classic weapon array (map trigger actions name weapons by it).
struct WeaponArraySlot {
    std::string name;
    bool present = false;
};

struct SuperWeaponTargetPolicy {
    bool ai_targeting = false;
};

struct SuperWeaponType {
    std::string name;
    std::uint8_t kind = 255;  // SuperWeaponKind code; 255 unset
    std::array<std::optional<std::string>, 3> sounds;  // two sound names and an optional third
};

struct OzzarSuperWeaponMetadata {
    std::optional<SuperWeaponTargetPolicy> target_policy;
};

struct TerrainObjectType {
    std::string name;
};

struct ParticleType {
    std::string name;
};

}  // namespace zarnik::rules::model
