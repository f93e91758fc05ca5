#include "rules/model/object_type_binding.h"

namespace zarnik::rules::model {

void bind_weapon_offsets(ObjectType& t, const WeaponOffsets& offsets) { t.weapon_offsets = offsets; }
void project_resolved_weapons(ObjectType& t, TypeWeapons weapons) { t.weapons = std::move(weapons); }
void project_additional_super_weapons(ObjectType& t, const std::vector<std::string>& names) {
    t.additional_super_weapons = names;
}
void set_secret_lab(ObjectType& t, SecretLabRules rules) { t.secret_lab = std::move(rules); }
void project_factory_owners(ObjectType& t, const OzzarFactoryOwners& owners) { t.factory_owners = owners; }
void project_aircraft_trailer(ObjectType& t, const AircraftTrailer& trailer) { t.aircraft_trailer = trailer; }
void bind_selection_group(ObjectType& t, std::string_view group) { t.selection_group.assign(group); }

void bind_ozzar_techno_rules(ObjectType& t, const OzzarTechnoBinding& processed, bool ozzar_way) {
    t.emp_type = processed.emp_type;
    if (!ozzar_way) return;
    t.promotion_abilities = processed.promotion_abilities;
    t.cloak_allowed = processed.cloak_allowed;
    t.turret_rot_override = processed.turret_rot_override;
    t.aircraft_crashable = processed.aircraft_crashable;
    t.curtain_modifiers = processed.curtain_modifiers;
}

std::vector<std::span<const Prerequisite>> ozzar_prerequisite_lists(const ObjectType& t) {
    std::vector<std::span<const Prerequisite>> out;
    out.emplace_back(t.prerequisites);
    for (const auto& list : t.extra_prerequisites) out.emplace_back(list);
    return out;
}

std::int32_t ozzar_techno_radial_radius(const ObjectType& t, bool use_range, std::int32_t range_leptons) {
    if (t.radial_indicator_radius) return *t.radial_indicator_radius;
    if (t.gap_generator) return t.gap_radius_in_cells;
    if (use_range && range_leptons > 0) return range_leptons >> 8;
    return 0;
}

}  // namespace zarnik::rules::model
