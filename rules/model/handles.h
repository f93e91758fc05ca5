#pragma once
// Handles into a rule set's record lists and the object categories.
//
// A handle is a plain 32-bit index, valid only for the rule set that produced
// it. Caches of handles stored in records carry the serial of the rule set
// that filled them and are used only while it matches.

#include <cstdint>
#include <string_view>

#include "util/save/saved.h"

namespace zarnik::rules::model {

enum class TypeHandle : std::uint32_t {};
enum class WeaponHandle : std::uint32_t {};
enum class WarheadHandle : std::uint32_t {};
enum class ProjectileHandle : std::uint32_t {};
enum class VoxelAnimTypeId : std::uint32_t {};
enum class ParticleSystemTypeId : std::uint32_t {};
enum class ParticleTypeId : std::uint32_t {};

// The process-wide serial of rule sets and sound-name tables: 1 first, never repeated.
std::uint64_t next_rule_set_serial();

template <typename H>
constexpr std::uint32_t index_of(H h) {
    return static_cast<std::uint32_t>(h);
}

// Infantry 0, Vehicle 1, Aircraft 2, Building 3.
enum class ObjectCategory : std::uint8_t { Infantry, Vehicle, Aircraft, Building };
ZARNIK_SAVED_ENUM(ObjectCategory, Infantry, Vehicle, Aircraft, Building)

inline constexpr ObjectCategory kObjectCategories[] = {ObjectCategory::Infantry, ObjectCategory::Vehicle,
                                                       ObjectCategory::Aircraft, ObjectCategory::Building};

constexpr std::string_view category_name(ObjectCategory c) {
    switch (c) {
        case ObjectCategory::Infantry: return "Infantry";
        case ObjectCategory::Vehicle: return "Vehicle";
        case ObjectCategory::Aircraft: return "Aircraft";
        case ObjectCategory::Building: return "Building";
    }
    return "Infantry";
}

}  // namespace zarnik::rules::model
