#include "rules/model/type_references.h"

#include <array>

#include "rules/model/rule_set.h"
#include "util/classic/string_routines.h"

namespace zarnik::rules::model {

namespace {

using Refs = TypeReferenceValues;
using OptMember = std::optional<std::string> Refs::*;
using NameMember = std::string Refs::*;
using ListMember = std::vector<std::string> Refs::*;

struct OptionalName {
    OptMember m;
};
struct Name {
    NameMember m;
};
struct OptionalUpper {
    OptMember m;
};
using PointerSetter = std::variant<OptionalName, Name, OptionalUpper>;

struct PointerRow {
    std::string_view key;
    PointerSetter set;
};

struct NamesUnchanged {
    ListMember m;
};
struct NamesUpper {
    ListMember m;
};
struct RegisteredVehicles {
    ListMember m;
};
struct RegisteredBuildings {
    ListMember m;
};
struct BuildConst {};
struct NoEffect {};
using ListSetter = std::variant<NamesUnchanged, NamesUpper, RegisteredVehicles, RegisteredBuildings, BuildConst, NoEffect>;

struct ListRow {
    std::string_view key;
    ListSetter set;
};

const std::array<PointerRow, 46> kPointers{{
    {"EMPulseSparkles", OptionalName{&Refs::emp_pulse_sparkles}},
    {"FlameDamage", OptionalName{&Refs::flame_damage}},
    {"FlameDamage2", OptionalName{&Refs::flame_damage2}},
    {"C4Warhead", Name{&Refs::c4_warhead}},
    {"CrushWarhead", Name{&Refs::crush_warhead}},
    {"RureWarhead", OptionalName{&Refs::rure_warhead}},
    {"DrainAnimationType", OptionalName{&Refs::drain_animation_type}},
    {"ControlledAnimationType", OptionalName{&Refs::controlled_animation_type}},
    {"PermaControlledAnimationType", OptionalName{&Refs::perma_controlled_animation_type}},
    {"RadSiteWarhead", Name{&Refs::rad_site_warhead}},
    {"MutateWarhead", Name{&Refs::mutate_warhead}},
    {"MutateExplosionWarhead", Name{&Refs::mutate_explosion_warhead}},
    {"EMPulseWarhead", OptionalName{&Refs::emp_pulse_warhead}},
    {"OreTwinkle", OptionalName{&Refs::ore_twinkle}},
    {"BarrelExplode", OptionalName{&Refs::barrel_explode}},
    {"BarrelParticle", OptionalName{&Refs::barrel_particle}},
    {"NukeTakeOff", Name{&Refs::nuke_take_off}},
    {"Wake", Name{&Refs::wake}},
    {"DominatorWarhead", Name{&Refs::dominator_warhead}},
    {"DominatorFirstAnim", Name{&Refs::dominator_first_anim}},
    {"DominatorSecondAnim", Name{&Refs::dominator_second_anim}},
    {"ChronoPlacement", Name{&Refs::chrono_placement}},
    {"ChronoBlast", Name{&Refs::chrono_blast}},
    {"ChronoBlastDest", Name{&Refs::chrono_blast_dest}},
    {"Dig", OptionalName{&Refs::dig}},
    {"WebbedInfantry", OptionalName{&Refs::webbed_infantry}},
    {"WarpIn", Name{&Refs::warp_in}},
    {"WarpOut", Name{&Refs::warp_out}},
    {"WarpAway", Name{&Refs::warp_away}},
    {"ChronoSparkle1", Name{&Refs::chrono_sparkle1}},
    {"IronCurtainInvokeAnim", Name{&Refs::iron_curtain_invoke_anim}},
    {"ForceShieldInvokeAnim", Name{&Refs::force_shield_invoke_anim}},
    {"InfantryExplode", OptionalName{&Refs::infantry_explode}},
    {"FlamingInfantry", OptionalName{&Refs::flaming_infantry}},
    {"InfantryHeadPop", OptionalName{&Refs::infantry_head_pop}},
    {"InfantryNuked", OptionalName{&Refs::infantry_nuked}},
    {"InfantryVirus", OptionalName{&Refs::infantry_virus}},
    {"InfantryMutate", OptionalName{&Refs::infantry_mutate}},
    {"InfantryBrute", OptionalName{&Refs::infantry_brute}},
    {"MoveFlash", Name{&Refs::move_flash}},
    {"Parachute", OptionalUpper{&Refs::parachute}},
    {"Engineer", OptionalName{&Refs::engineer}},
    {"Technician", OptionalName{&Refs::technician}},
    {"AlliedCrew", OptionalName{&Refs::allied_crew}},
    {"RuvureCrew", OptionalName{&Refs::ruvure_crew}},
    {"ThirdCrew", OptionalName{&Refs::third_crew}},
}};

const std::array<PointerRow, 9> kDefaultParticleSystems{{
    {"DefaultLargeGreySmokeSystem", OptionalName{&Refs::default_large_grey_smoke_system}},
    {"DefaultSmallGreySmokeSystem", OptionalName{&Refs::default_small_grey_smoke_system}},
    {"DefaultSparkSystem", OptionalName{&Refs::default_spark_system}},
    {"DefaultLargeRedSmokeSystem", OptionalName{&Refs::default_large_red_smoke_system}},
    {"DefaultSmallRedSmokeSystem", OptionalName{&Refs::default_small_red_smoke_system}},
    {"DefaultDebrisSmokeSystem", OptionalName{&Refs::default_debris_smoke_system}},
    {"DefaultFireStreamSystem", OptionalName{&Refs::default_fire_stream_system}},
    {"DefaultTestParticleSystem", OptionalName{&Refs::default_test_particle_system}},
    {"DefaultRepairParticleSystem", OptionalName{&Refs::default_repair_particle_system}},
}};

const std::array<PointerRow, 2> kOzzarPointers{{
    {"LargeVisceroid", OptionalName{&Refs::large_visceroid}},
    {"SmallVisceroid", OptionalName{&Refs::small_visceroid}},
}};

const std::array<PointerRow, 1> kMoltarPointers{{
    {"VehicleParachute", OptionalUpper{&Refs::vehicle_parachute}},
}};

const std::array<ListRow, 23> kLists{{
    {"OnFire", NamesUnchanged{&Refs::on_fire}},
    {"BarrelDebris", NamesUnchanged{&Refs::barrel_debris}},
    {"RepairBay", NamesUnchanged{&Refs::repair_bay}},
    {"DamageFireTypes", NamesUpper{&Refs::damage_fire_types}},
    {"DeadBodies", NamesUnchanged{&Refs::dead_bodies}},
    {"Shipyard", NamesUnchanged{&Refs::shipyard}},
    {"BaseUnit", NamesUpper{&Refs::base_unit}},
    {"HarvesterUnit", RegisteredVehicles{&Refs::harvester_unit}},
    {"PadAircraft", NamesUpper{&Refs::pad_aircraft}},
    {"BuildConst", BuildConst{}},
    {"BuildPower", RegisteredBuildings{&Refs::build_power}},
    {"BuildRefinery", RegisteredBuildings{&Refs::build_refinery}},
    {"BuildBarracks", RegisteredBuildings{&Refs::build_barracks}},
    {"BuildTech", RegisteredBuildings{&Refs::build_tech}},
    {"BuildWeapons", RegisteredBuildings{&Refs::build_weapons}},
    {"AlliedBaseDefenses", RegisteredBuildings{&Refs::allied_base_defenses}},
    {"RuvureBaseDefenses", RegisteredBuildings{&Refs::ruvure_base_defenses}},
    {"ThirdBaseDefenses", RegisteredBuildings{&Refs::third_base_defenses}},
    {"BuildRadar", RegisteredBuildings{&Refs::build_radar}},
    {"ConcreteWalls", RegisteredBuildings{&Refs::concrete_walls}},
    {"NSGates", RegisteredBuildings{&Refs::ns_gates}},
    {"EWGates", RegisteredBuildings{&Refs::ew_gates}},
    {"NeutralTechBuildings", NoEffect{}},
}};

template <std::size_t N>
bool in_table(const std::array<PointerRow, N>& rows, std::string_view key) {
    for (const auto& r : rows)
        if (r.key == key) return true;
    return false;
}

std::string upper(std::string s) {
    util::classic::detail::ascii_uppercase_in_place(s.data(), s.size());
    return s;
}

void set_pointer(Refs& refs, const PointerSetter& setter, const std::string& value) {
    std::visit(
        [&](const auto& s) {
            using S = std::decay_t<decltype(s)>;
            if constexpr (std::is_same_v<S, Name>) {
                refs.*(s.m) = value;
            } else if constexpr (std::is_same_v<S, OptionalName>) {
                refs.*(s.m) = value.empty() ? std::nullopt : std::optional<std::string>(value);
            } else {
                refs.*(s.m) = value.empty() ? std::nullopt : std::optional<std::string>(upper(value));
            }
        },
        setter);
}

template <std::size_t N>
void apply_pointers(const std::array<PointerRow, N>& rows, const std::map<std::string, std::string>& pointers,
                    Refs& refs) {
    static const std::string kEmpty;
    for (const auto& row : rows) {
        auto it = pointers.find(std::string(row.key));
        set_pointer(refs, row.set, it == pointers.end() ? kEmpty : it->second);
    }
}

}  // namespace

bool RulesTypeReferences::is_pointer_key(std::string_view key, bool ozzar_way) {
    return in_table(kPointers, key) || in_table(kDefaultParticleSystems, key) ||
           (ozzar_way && in_table(kOzzarPointers, key)) || in_table(kMoltarPointers, key);
}

bool RulesTypeReferences::is_list_key(std::string_view key) {
    for (const auto& r : kLists)
        if (r.key == key) return true;
    return false;
}

void RulesTypeReferences::read_pointer(std::string_view key, const PointerValue& value, bool ozzar_way) {
    if (std::holds_alternative<PointerAbsent>(value)) return;
    if (!is_pointer_key(key, ozzar_way)) return;
    if (std::holds_alternative<PointerCleared>(value)) {
        if (auto it = pointers.find(std::string(key)); it != pointers.end()) pointers.erase(it);
        return;
    }
    pointers.insert_or_assign(std::string(key), std::get<std::string>(value));
}

void RulesTypeReferences::read_list(std::string_view key, const std::optional<std::vector<std::string>>& value) {
    if (!value) return;
    if (!is_list_key(key)) return;
    lists.insert_or_assign(std::string(key), *value);
}

void RulesTypeReferences::apply_to(RuleSet& rs, bool ozzar_way) const {
    Refs& refs = rs.refs;
    apply_pointers(kPointers, pointers, refs);
    apply_pointers(kDefaultParticleSystems, pointers, refs);
    if (ozzar_way) apply_pointers(kOzzarPointers, pointers, refs);
    apply_pointers(kMoltarPointers, pointers, refs);

    static const std::vector<std::string> kNone;
    for (const auto& row : kLists) {
        auto it = lists.find(std::string(row.key));
        const std::vector<std::string>& names = it == lists.end() ? kNone : it->second;
        std::visit(
            [&](const auto& s) {
                using S = std::decay_t<decltype(s)>;
                if constexpr (std::is_same_v<S, NamesUnchanged>) {
                    refs.*(s.m) = names;
                } else if constexpr (std::is_same_v<S, NamesUpper>) {
                    std::vector<std::string> up;
                    up.reserve(names.size());
                    for (const auto& n : names) up.push_back(upper(n));
                    refs.*(s.m) = std::move(up);
                } else if constexpr (std::is_same_v<S, RegisteredVehicles>) {
                    refs.*(s.m) = rs.registered_only(ObjectCategory::Vehicle, names);
                } else if constexpr (std::is_same_v<S, RegisteredBuildings>) {
                    refs.*(s.m) = rs.registered_only(ObjectCategory::Building, names);
                } else if constexpr (std::is_same_v<S, BuildConst>) {
                    rs.set_build_const_types(names);
                }
            },
            row.set);
    }
}

}  // namespace zarnik::rules::model
