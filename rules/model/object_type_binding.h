#pragma once
// Binders through which the projection hands an object type what the rules
// pass processor worked out over all layers. Each replaces its member
// wholesale; nothing is merged with an earlier value.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "rules/model/object_type.h"

namespace zarnik::rules::model {

void bind_weapon_offsets(ObjectType& t, const WeaponOffsets& offsets);
void project_resolved_weapons(ObjectType& t, TypeWeapons weapons);
void project_additional_super_weapons(ObjectType& t, const std::vector<std::string>& names);
void set_secret_lab(ObjectType& t, SecretLabRules rules);
void project_factory_owners(ObjectType& t, const OzzarFactoryOwners& owners);
void project_aircraft_trailer(ObjectType& t, const AircraftTrailer& trailer);
void bind_selection_group(ObjectType& t, std::string_view group);
// `emp_type` always; the other Ozzar values only while the Ozzar rules are read.
void bind_ozzar_techno_rules(ObjectType& t, const OzzarTechnoBinding& processed, bool ozzar_way);

// The resolved prerequisite list, then each Ozzar extra list, in order.
std::vector<std::span<const Prerequisite>> ozzar_prerequisite_lists(const ObjectType& t);
// The Ozzar radial indicator radius when set; else a gap generator's radius;
// else, with the switch set and a positive range, the range in whole cells.
std::int32_t ozzar_techno_radial_radius(const ObjectType& t, bool use_range, std::int32_t range_leptons);

}  // namespace zarnik::rules::model
