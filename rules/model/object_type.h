#pragma once
// The rule set's record of one techno type (infantry, vehicle, aircraft or
// building): the values its own section gives, completed by the projection
// (weapons, foundation, extension records) and then only read.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "rules/model/foundation.h"
#include "rules/model/handles.h"
#include "rules/model/type_records.h"

namespace zarnik::rules::model {

inline constexpr std::size_t kWeaponSlots = 18;

// The weapon handles of a type, resolved once per rule set.
struct TypeWeapons {
    std::optional<WeaponHandle> primary;
    std::optional<WeaponHandle> secondary;
    std::vector<std::optional<WeaponHandle>> weapon_slots;
    std::vector<std::optional<WeaponHandle>> elite_weapon_slots;
    std::uint64_t serial = 0;
};

// "BuildCat": Tech 0, Resource 1, Power 2, Infrastructure 3, Combat 4; absent 255.
enum class BuildCategory : std::uint8_t { Tech, Resource, Power, Infrastructure, Combat, Absent = 255 };

// The three house bit masks of a type, over house-type indices.
struct HouseMasks {
    std::uint32_t owner_mask = 0;
    std::uint32_t required_mask = 0;
    std::uint32_t forbidden_mask = 0;
    friend bool operator==(const HouseMasks&, const HouseMasks&) = default;
};

struct ObjectType {
    std::string id;
    ObjectCategory category = ObjectCategory::Infantry;
    std::string image;  // the art image name (the id unless "Image" names another)

    // Ownership inputs.
    std::vector<std::string> owner;
    std::vector<std::string> required_houses;
    std::vector<std::string> forbidden_houses;
    bool required_houses_given_empty = false;

    // Economy and building facts read by the cost and building queries.
    std::int32_t cost = 0;
    std::optional<std::string> free_unit;
    std::vector<std::string> dock;
    BuildCategory build_cat = BuildCategory::Absent;
    bool organic = false;
    bool bib = false;
    std::optional<std::string> to_overlay;
    std::optional<double> factory_plant_multiplier;  // Ozzar "FactoryPlant.Multiplier"
    bool construction_yard = false;                   // set by the BuildConst type reference

    // Weapons: names of the primary, secondary and the two slot lists, and
    // their handles once resolved.
    std::optional<std::string> primary;
    std::optional<std::string> secondary;
    std::array<std::optional<std::string>, kWeaponSlots> weapon_slot_names{};
    std::array<std::optional<std::string>, kWeaponSlots> elite_weapon_slot_names{};
    TypeWeapons weapons;

    std::vector<std::string> debris_types;  // "DebrisTypes"
    ResolvedDebris resolved_debris;

    Foundation foundation;
};

}  // namespace zarnik::rules::model
