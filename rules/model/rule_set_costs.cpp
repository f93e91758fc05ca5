// Cost, building, C4 and super weapon queries of the rule set.
#include <bit>

#include "rules/model/rule_set.h"
#include "util/classic/string_routines.h"
#include "util/classic/x87_masked.h"

namespace zarnik::rules::model {

namespace {

using util::classic::MaskedX87Chop53;
using util::classic::MaskedX87Value;

MaskedX87Value load(double v) { return MaskedX87Chop53::load_f64(std::bit_cast<std::uint64_t>(v)); }
MaskedX87Value load(float v) { return MaskedX87Chop53::load_f32(std::bit_cast<std::uint32_t>(v)); }

std::int32_t half(std::int32_t a, std::int32_t b) {
    // 32-bit signed sum with the classic wrap, halved toward zero.
    const auto sum = static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
    return sum / 2;
}

std::int32_t wrap_add(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

std::int32_t wrap_sub(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

}  // namespace

std::int32_t HouseCostFactors::adjust(std::int32_t c, std::size_t kind) const {
    const auto product = MaskedX87Chop53::mul(MaskedX87Chop53::mul(load(static_cast<double>(c)), load(plant[kind])),
                                              load(cost[kind]));
    return MaskedX87Chop53::ftol_i32_low_masked(product);
}

std::int32_t HouseCostFactors::ozzar_adjust(std::int32_t c, std::size_t kind, double plant_multiplier) const {
    const auto one = load(1.0);
    const auto reduced =
        MaskedX87Chop53::sub(one, MaskedX87Chop53::mul(MaskedX87Chop53::sub(one, load(plant[kind])), load(plant_multiplier)));
    const double as_double = std::bit_cast<double>(MaskedX87Chop53::store_f64_masked_chop(reduced));
    const float p = std::bit_cast<float>(MaskedX87Chop53::store_f32_masked_chop(load(as_double)));
    const auto product = MaskedX87Chop53::mul(MaskedX87Chop53::mul(load(static_cast<double>(c)), load(p)),
                                              load(cost[kind]));
    return MaskedX87Chop53::ftol_i32_low_masked(product);
}

std::size_t cost_kind(const ObjectType& t) {
    switch (t.category) {
        case ObjectCategory::Infantry: return 0;
        case ObjectCategory::Vehicle: return 1;
        case ObjectCategory::Aircraft: return 2;
        case ObjectCategory::Building: return t.build_cat == BuildCategory::Combat ? 4 : 3;
    }
    return 3;
}

std::optional<std::pair<const ObjectType*, const ObjectType*>> RuleSet::bundled_pad_aircraft(
    std::string_view building) const {
    if (general.separate_aircraft || refs.pad_aircraft.size() < 2) return std::nullopt;
    const ObjectType* first = object(refs.pad_aircraft[0]);
    const ObjectType* second = object(refs.pad_aircraft[1]);
    if (!first || !second) return std::nullopt;
    if (first->dock.empty() || !util::classic::eq_ignore_ascii_case(first->dock.front(), building)) return std::nullopt;
    return std::pair{first, second};
}

std::int32_t RuleSet::building_actual_cost(const ObjectType& t) const {
    std::int32_t c = t.cost;
    if (auto pads = bundled_pad_aircraft(t.id)) c = wrap_sub(c, half(pads->first->cost, pads->second->cost));
    if (t.free_unit) {
        const ObjectType* unit = object(*t.free_unit);
        c = std::max(0, wrap_sub(c, unit ? unit->cost : 0));
    }
    return c;
}

std::int32_t RuleSet::type_cost(const ObjectType& t) const {
    if (t.category != ObjectCategory::Building) return t.cost;
    return building_actual_cost(t);
}

std::int32_t RuleSet::adjusted_cost(const ObjectType& t, const HouseCostFactors* factors) const {
    std::int32_t c = t.cost;
    if (t.category == ObjectCategory::Building) {
        c = building_actual_cost(t);
    } else if (t.category == ObjectCategory::Vehicle && moltar_costs && t.organic) {
        if (!factors) return c;
        return MaskedX87Chop53::ftol_i32_low_masked(
            MaskedX87Chop53::mul(load(static_cast<double>(c)), load(factors->cost[1])));
    }
    if (!factors) return c;
    const std::size_t kind = cost_kind(t);
    if (ozzar_rules) return factors->ozzar_adjust(c, kind, t.factory_plant_multiplier.value_or(1.0));
    return factors->adjust(c, kind);
}

std::int32_t RuleSet::cost_of(const ObjectType& t, const HouseCostFactors* factors) const {
    std::int32_t r = adjusted_cost(t, factors);
    if (t.category != ObjectCategory::Building) return r;
    if (auto pads = bundled_pad_aircraft(t.id)) {
        r = wrap_add(r, half(adjusted_cost(*pads->second, factors), adjusted_cost(*pads->first, factors)));
    }
    if (t.free_unit) {
        if (const ObjectType* unit = object(*t.free_unit)) r = std::max(0, wrap_add(r, adjusted_cost(*unit, factors)));
    }
    return r;
}

std::optional<std::string> RuleSet::building_free_unit(std::string_view building) const {
    const ObjectType* t = object(building);
    if (!t || !t->free_unit) return std::nullopt;
    const ObjectType* unit = object(*t->free_unit);
    if (!unit) return std::nullopt;
    return unit->id;
}

bool RuleSet::is_build_tech(std::string_view name) const {
    for (const auto& n : refs.build_tech)
        if (util::classic::eq_ignore_ascii_case(n, name)) return true;
    return false;
}

bool RuleSet::harvester_can_dock_at(std::string_view harvester, std::string_view building) const {
    const ObjectType* h = object(harvester);
    if (!h || !object(building)) return false;
    for (const auto& d : h->dock)
        if (util::classic::eq_ignore_ascii_case(d, building)) return true;
    return false;
}

bool RuleSet::is_prism_type(const ObjectType& t) const {
    return prism_type && util::classic::eq_ignore_ascii_case(t.id, *prism_type);
}

BuildingDimensions RuleSet::building_dimensions(const ObjectType& t) const {
    const auto [w, d] = t.foundation.dimensions();
    const std::int32_t* height = find_upper_art_height(t.image);
    return {std::int32_t{w} * 256, std::int32_t{d} * 256,
            height ? static_cast<std::int32_t>(static_cast<std::uint32_t>(*height) * 104u) : 208};
}

std::int32_t RuleSet::building_launch_height(const ObjectType& t) const {
    const std::int32_t* height = find_upper_art_height(t.image);
    return height ? *height : 2;
}

const std::int32_t* RuleSet::find_upper_art_height(std::string_view image) const {
    return util::classic::with_ascii_uppercase(image, [&](std::string_view key) -> const std::int32_t* {
        auto it = art_heights.find(key);
        return it == art_heights.end() ? nullptr : &it->second;
    });
}

const ObjectType* RuleSet::first_building_type_for_overlay(std::uint8_t index,
                                                           const std::vector<std::string>& overlay_names) const {
    for (const auto& t : object_types) {
        if (t.category != ObjectCategory::Building || !t.to_overlay) continue;
        for (std::size_t i = 0; i < overlay_names.size() && i < 256; ++i) {
            if (util::classic::eq_ignore_ascii_case(overlay_names[i], *t.to_overlay)) {
                if (i == index) return &t;
                break;
            }
        }
    }
    return nullptr;
}

namespace {
const OzzarCustomMissile* custom_missile(const RuleSet& rs, std::string_view name, bool require_custom) {
    if (!rs.ozzar_rules) return nullptr;
    const ObjectType* t = rs.object_in_category(ObjectCategory::Aircraft, name);
    if (!t || !t->ozzar_missile) return nullptr;
    if (require_custom && !t->ozzar_missile->custom) return nullptr;
    return &*t->ozzar_missile;
}
}  // namespace

std::pair<const MissileSpawnParams*, bool> RuleSet::rocket_block(std::string_view rocket) const {
    const MissileSpawnParams* p = nullptr;
    if (const auto* m = custom_missile(*this, rocket, true)) {
        p = &m->params;
    } else {
        p = &missile_spawn.params(missile_spawn.rocket_family(rocket));
    }
    return {p, util::classic::eq_ignore_ascii_case(p->type_name, missile_spawn.cmisl.type_name)};
}

RocketTypeExt RuleSet::rocket_type_ext(std::string_view rocket) const {
    const auto* m = custom_missile(*this, rocket, false);
    if (!m) return {};
    RocketTypeExt r;
    r.takeoff_anim = m->takeoff_anim;
    r.trailer_anim = m->trailer_anim;
    r.trailer_separation = m->trailer_separation;
    if (m->custom) {
        r.weapon = m->weapon;
        r.elite_weapon = m->elite_weapon;
    }
    return r;
}

std::optional<std::int32_t> RuleSet::spawn_missile_wait_frames(std::string_view missile) const {
    const MissileSpawnParams* p = nullptr;
    if (const auto* m = custom_missile(*this, missile, true)) {
        p = &m->params;
    } else {
        auto family = missile_spawn.family_of(missile);
        if (!family) return std::nullopt;
        p = *family == MissileFamily::V3Rocket ? &missile_spawn.v3 : &missile_spawn.dmisl;
    }
    const auto sum = static_cast<std::int32_t>(static_cast<std::uint32_t>(p->pause_frames) +
                                               static_cast<std::uint32_t>(p->tilt_frames));
    return std::max(0, sum);
}

std::int32_t RuleSet::c4_delay_frames() const {
    return MaskedX87Chop53::ftol_i32_low_masked(MaskedX87Chop53::mul(load(c4_delay), load(900.0)));
}

std::int32_t RuleSet::c4_flash_frames() const {
    return MaskedX87Chop53::ftol_i32_low_masked(
        MaskedX87Chop53::mul(MaskedX87Chop53::mul(load(c4_delay), load(900.0)), load(0.5)));
}

const SuperWeaponTargetPolicy* RuleSet::super_weapon_target_policy(std::string_view name) const {
    const SuperWeaponType* sw = super_weapon(name);
    if (!sw || !sw->kind || *sw->kind == SuperWeaponKind::IonCannon || *sw->kind == SuperWeaponKind::ForceShield)
        return nullptr;
    const OzzarSuperWeaponMetadata* meta = super_weapon_metadata(name);
    if (!meta || !meta->target_policy) return nullptr;
    return &*meta->target_policy;
}

bool RuleSet::super_weapon_uses_ai_targeting(std::string_view name) const {
    if (!ozzar_rules) return false;
    const SuperWeaponTargetPolicy* policy = super_weapon_target_policy(name);
    return policy && policy->ai_targeting;
}

bool RuleSet::is_ozzar_prerequisite_alternate(ObjectCategory c, std::string_view name) const {
    auto h = type_handle_in_category(c, name);
    if (!h || ozzar_prerequisite_alternates.empty()) return false;
    return ozzar_prerequisite_alternates.contains(*h);
}

}  // namespace zarnik::rules::model
