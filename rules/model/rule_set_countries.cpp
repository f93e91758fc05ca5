// Country and side queries of the rule set.
#include <limits>

#include "rules/model/rule_set.h"
#include "util/classic/string_routines.h"
#include "util/fatal.h"

namespace zarnik::rules::model {

namespace {

using util::classic::eq_ignore_ascii_case;

template <typename V>
const V* find_upper_in(const NameMap<V>& map, std::string_view name) {
    return util::classic::with_ascii_uppercase(name, [&](std::string_view key) -> const V* {
        auto it = map.find(key);
        return it == map.end() ? nullptr : &it->second;
    });
}

std::size_t classic_side(std::int32_t side) { return side == 1 ? 1 : side == 2 ? 2 : 0; }

std::size_t category_slot(const ObjectType& t) {
    switch (t.category) {
        case ObjectCategory::Infantry: return 0;
        case ObjectCategory::Vehicle: return 1;
        case ObjectCategory::Aircraft: return 2;
        case ObjectCategory::Building: return t.build_cat == BuildCategory::Combat ? 4 : 3;
    }
    return 3;
}

std::optional<std::string> inherit(const SideName& value, const std::optional<std::string>& general) {
    if (!value) return general;
    return *value;
}

}  // namespace

std::optional<CountryIdx> RuleSet::country_index(std::string_view name) const {
    const CountryIdx* i = find_upper_in(country_index_map, name);
    return i ? std::optional(*i) : std::nullopt;
}

const CountryRules* RuleSet::country_rules(std::string_view name) const {
    auto i = country_index(name);
    if (!i || *i >= country_names.size() || country_rules_by_name.empty()) return nullptr;
    auto it = country_rules_by_name.find(country_names[*i]);
    return it == country_rules_by_name.end() ? nullptr : &it->second;
}

std::optional<CountryIdx> RuleSet::country_index_of_name(std::string_view name) const {
    if (eq_ignore_ascii_case(name, "<random>")) return std::nullopt;
    const CountryIdx* i = find_upper_in(house_name_index_map, name);
    return i ? std::optional(*i) : std::nullopt;
}

std::optional<CountryIdx> RuleSet::ozzar_find_country(std::string_view name) const {
    if (eq_ignore_ascii_case(name, "none") || eq_ignore_ascii_case(name, "<none>")) return std::nullopt;
    for (std::size_t i = 0; i < country_names.size(); ++i) {
        if (!eq_ignore_ascii_case(country_names[i], name)) continue;
        if (i > std::numeric_limits<CountryIdx>::max()) util::fatal("COUNTRY_LIMIT keeps the Country registry within u16");
        return static_cast<CountryIdx>(i);
    }
    return std::nullopt;
}

std::optional<std::string> RuleSet::scenario_country_name(std::optional<std::string_view> name) const {
    if (!name) {
        if (country_names.empty()) return std::nullopt;
        return country_names.front();
    }
    auto i = country_index_of_name(*name);
    if (!i || *i >= country_names.size()) return std::nullopt;
    return country_names[*i];
}

std::optional<CountryIdx> RuleSet::trigger_house_type_index(std::string_view name) const {
    if (name.size() == 6) {
        if (eq_ignore_ascii_case(name, "<none>")) {
            return country_names.empty() ? std::nullopt : std::optional<CountryIdx>(0);
        }
        const CountryIdx* i = find_upper_in(house_name_index_map, name);
        return i ? std::optional(*i) : std::nullopt;
    }
    return country_index_of_name(name);
}

std::optional<SideIdx> RuleSet::country_side_index(std::string_view name) const {
    auto i = country_index(name);
    if (!i || *i >= country_sides.size()) return std::nullopt;
    return country_sides[*i];
}

std::optional<std::int32_t> RuleSet::country_side_index_raw(std::string_view name) const {
    auto i = country_index(name);
    if (!i) return std::nullopt;
    if (*i >= country_sides.size() || !country_sides[*i]) return -1;
    return static_cast<std::int32_t>(*country_sides[*i]);
}

std::optional<SideIdx> RuleSet::side_index(std::string_view name) const {
    const SideIdx* i = find_upper_in(side_index_map, name);
    return i ? std::optional(*i) : std::nullopt;
}

std::int32_t RuleSet::house_type_index(std::string_view name) const {
    if (eq_ignore_ascii_case(name, "<random>")) return -2;
    for (std::size_t i = 0; i < country_names.size(); ++i) {
        auto it = country_rules_by_name.find(country_names[i]);
        const bool by_name = it != country_rules_by_name.end() && it->second.name &&
                             eq_ignore_ascii_case(*it->second.name, name);
        if (by_name || eq_ignore_ascii_case(country_names[i], name)) {
            if (i > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
                util::fatal("native Country index exceeds i32");
            return static_cast<std::int32_t>(i);
        }
    }
    return -1;
}

bool RuleSet::country_multiplay(std::string_view name) const {
    const auto* c = country_rules(name);
    return c && c->multiplay;
}
bool RuleSet::country_multiplay_passive(std::string_view name) const {
    const auto* c = country_rules(name);
    return c && c->multiplay_passive;
}
bool RuleSet::country_wall_owner(std::string_view name) const {
    const auto* c = country_rules(name);
    return !c || c->wall_owner;
}
float RuleSet::country_income_mult(std::string_view name) const {
    const auto* c = country_rules(name);
    return c ? c->income_mult : 1.0f;
}
std::array<float, 5> RuleSet::country_cost_mults(std::string_view name) const {
    const auto* c = country_rules(name);
    return c ? c->cost_mults : std::array<float, 5>{1, 1, 1, 1, 1};
}
std::array<float, 3> RuleSet::country_speed_mults(std::string_view name) const {
    const auto* c = country_rules(name);
    return c ? c->speed_mults : std::array<float, 3>{1, 1, 1};
}
float RuleSet::country_armor_mult_for_type(std::string_view name, const ObjectType& t) const {
    const auto* c = country_rules(name);
    return c ? c->armor_mults[category_slot(t)] : 1.0f;
}
float RuleSet::country_build_time_mult_for_type(std::string_view name, const ObjectType& t) const {
    const auto* c = country_rules(name);
    return c ? c->build_time_mults[category_slot(t)] : 1.0f;
}
std::array<double, 7> RuleSet::country_difficulty_biases(std::string_view name) const {
    const auto* c = country_rules(name);
    return c ? c->difficulty_biases : std::array<double, 7>{1, 1, 1, 1, 1, 1, 1};
}
std::int32_t RuleSet::country_color_scheme(std::string_view name) const {
    const auto* c = country_rules(name);
    return c ? c->color_scheme : 0;
}
std::pair<std::optional<std::string>, std::optional<std::string>> RuleSet::country_display_name_sources(
    std::string_view name) const {
    const auto* c = country_rules(name);
    if (!c) return {};
    return {c->ui_name, c->name};
}
std::optional<std::string> RuleSet::country_parent_name(std::string_view name) const {
    const auto* c = country_rules(name);
    if (!c) return std::nullopt;
    return c->parent_country;
}
std::uint32_t RuleSet::country_owner_mask(std::string_view name) const {
    const auto* c = country_rules(name);
    const std::int32_t index = house_type_index(c ? std::string_view(c->parent_country) : name);
    return house_bit(index);
}
bool RuleSet::country_gives_bounty(std::string_view name) const {
    const auto* c = country_rules(name);
    return c && c->gives_bounty;
}
std::uint8_t RuleSet::country_degrades(std::string_view name) const {
    const auto* c = country_rules(name);
    if (!c || !c->degrades) return 2;
    return *c->degrades ? 1 : 0;
}
bool RuleSet::country_can_be_driven(std::string_view name) const {
    const auto* c = country_rules(name);
    if (!c) return false;
    return c->can_be_driven.value_or(c->multiplay_passive);
}
std::optional<std::vector<std::string>> RuleSet::country_start_in_multiplayer_types(std::string_view name) const {
    const auto* c = country_rules(name);
    return c ? c->start_in_multiplayer_types : std::nullopt;
}
bool RuleSet::country_start_in_multiplayer_with_const(std::string_view name) const {
    const auto* c = country_rules(name);
    return c && c->start_in_multiplayer_with_const;
}
bool RuleSet::country_starts_veteran(std::string_view name, const ObjectType& t) const {
    const auto* c = country_rules(name);
    if (!c) return false;
    for (const auto& n : c->veteran_lists[static_cast<std::size_t>(t.category)])
        if (eq_ignore_ascii_case(n, t.id)) return true;
    return false;
}

std::optional<std::string> RuleSet::country_flag_surface(std::string_view name) const {
    const auto* c = country_rules(name);
    if (!ozzar_rules || !c) return std::nullopt;
    return c->file_flag.value_or("rani.pcx");
}
std::optional<std::string> RuleSet::country_insignia_pcx(CountryIdx index) const {
    if (!ozzar_rules || index >= country_names.size()) return std::nullopt;
    auto it = country_rules_by_name.find(country_names[index]);
    if (it == country_rules_by_name.end()) return std::nullopt;
    return it->second.file_flag.value_or("rani.pcx");
}
std::optional<std::string> RuleSet::country_taunt_pattern_by_index(CountryIdx index) const {
    if (!ozzar_rules || index >= country_names.size()) return std::nullopt;
    auto it = country_rules_by_name.find(country_names[index]);
    if (it == country_rules_by_name.end()) return std::nullopt;
    return it->second.file_taunt;
}
std::optional<std::string> RuleSet::country_status_key(std::string_view name) const {
    const auto* c = country_rules(name);
    return ozzar_rules && c ? c->menu_text_status : std::nullopt;
}
std::int32_t RuleSet::country_list_index(std::string_view name) const {
    const auto* c = country_rules(name);
    return ozzar_rules && c ? c->list_index : 100;
}
std::int32_t RuleSet::country_random_weight(std::string_view name) const {
    const auto* c = country_rules(name);
    return ozzar_rules && c ? c->random_selection_weight : 1;
}
std::int32_t RuleSet::country_ai_random_weight(std::string_view name) const {
    const auto* c = country_rules(name);
    return ozzar_rules && c ? c->ai_random_selection_weight.value_or(c->random_selection_weight) : 1;
}
std::optional<std::string> RuleSet::country_parachute_anim(std::string_view name) const {
    const auto* c = country_rules(name);
    return ozzar_rules && c ? c->parachute_anim : std::nullopt;
}
std::optional<std::string> RuleSet::country_paradrop_aircraft(std::string_view name) const {
    const auto* c = country_rules(name);
    return ozzar_rules && c ? c->paradrop_aircraft : std::nullopt;
}
std::optional<std::pair<std::vector<std::string>, std::vector<std::int32_t>>> RuleSet::country_paradrop_lists(
    std::string_view name) const {
    const auto* c = country_rules(name);
    if (!ozzar_rules || !c || c->paradrop_types.empty()) return std::nullopt;
    return std::pair{c->paradrop_types, c->paradrop_num};
}

std::vector<std::int32_t> RuleSet::ozzar_power_plants(std::string_view country, std::int32_t side_kind) const {
    std::vector<std::string_view> names;
    const auto* c = country_rules(country);
    if (c && !c->power_plants.empty()) {
        for (const auto& n : c->power_plants) names.push_back(n);
    } else {
        auto add = [&](const std::optional<std::string>& n) {
            if (n) names.push_back(*n);
        };
        if (side_kind == 0) add(zaz_power_plant);
        if (side_kind == 1) {
            add(zid_regular_power);
            add(zid_advanced_power);
        }
        if (side_kind == 2) add(third_power_plant);
    }
    std::vector<std::int32_t> out;
    for (auto n : names)
        if (auto pos = building_type_index(n)) out.push_back(*pos);
    return out;
}

// ---- Sides ----

namespace {
bool rule_a(const RuleSet& rs, std::int32_t side) {
    return side >= 0 && static_cast<std::size_t>(side) < rs.sides.size();
}
bool rule_b(const RuleSet& rs, std::int32_t side) { return rule_a(rs, side) && (side > 2 || rs.ozzar_rules); }
}  // namespace

std::optional<std::string> RuleSet::side_disguise(std::int32_t side) const {
    if (!rule_b(*this, side)) return std::nullopt;
    return inherit(sides[side].default_disguise, side_fallbacks.disguise[classic_side(side)]);
}
std::optional<std::string> RuleSet::side_crew(std::int32_t side) const {
    if (!rule_b(*this, side)) return std::nullopt;
    const std::optional<std::string>* general[] = {&refs.allied_crew, &refs.ruvure_crew, &refs.third_crew};
    return inherit(sides[side].crew, *general[classic_side(side)]);
}
std::optional<std::string> RuleSet::side_engineer(std::int32_t side) const {
    if (!rule_a(*this, side)) return std::nullopt;
    return inherit(sides[side].engineer, refs.engineer);
}
std::optional<std::string> RuleSet::side_technician(std::int32_t side) const {
    if (!rule_b(*this, side)) return std::nullopt;
    return inherit(sides[side].technician, refs.technician);
}
std::optional<std::pair<std::vector<std::string>, std::vector<std::int32_t>>> RuleSet::side_paradrop(
    std::int32_t side) const {
    if (!rule_b(*this, side)) return std::nullopt;
    const SideRules& s = sides[side];
    if (s.paradrop_types && s.paradrop_num) return std::pair{*s.paradrop_types, *s.paradrop_num};
    const ParadropList& general = general_paradrop(side);
    return std::pair{general.types, general.counts};
}
std::optional<std::string> RuleSet::side_paradrop_aircraft(std::int32_t side) const {
    if (!rule_b(*this, side) || !sides[side].paradrop_aircraft) return std::nullopt;
    return *sides[side].paradrop_aircraft;
}
std::optional<std::optional<std::string>> RuleSet::side_parachute_override(std::int32_t side) const {
    if (!rule_b(*this, side)) return std::nullopt;
    return sides[side].parachute_anim;
}
std::optional<std::string> RuleSet::side_hunter_seeker(std::int32_t side) const {
    if (!rule_a(*this, side) || !sides[side].hunter_seeker) return std::nullopt;
    return *sides[side].hunter_seeker;
}
std::optional<std::pair<std::optional<std::string>, std::optional<std::string>>> RuleSet::side_graphical_text(
    std::int32_t side) const {
    if (!rule_b(*this, side)) return std::nullopt;
    return std::pair{sides[side].graphical_text_image, sides[side].graphical_text_palette};
}
std::optional<Rgb8> RuleSet::side_tooltip_color(std::int32_t side) const {
    if (!rule_b(*this, side)) return std::nullopt;
    return sides[side].tooltip_color;
}
std::optional<std::int32_t> RuleSet::side_message_text_color_index(std::int32_t side) const {
    if (!rule_b(*this, side)) return std::nullopt;
    return sides[side].message_text_color;
}
std::optional<std::int32_t> RuleSet::side_eva_voice_index(std::int32_t side) const {
    if (!rule_a(*this, side)) return std::nullopt;
    return sides[side].eva_voice_index;
}
std::optional<std::int32_t> RuleSet::side_survivor_divisor(std::int32_t side) const {
    if (!rule_b(*this, side)) return std::nullopt;
    if (sides[side].survivor_divisor) return sides[side].survivor_divisor;
    return side_fallbacks.survivor_divisor[classic_side(side)];
}
std::optional<std::vector<std::int32_t>> RuleSet::side_base_defense_counts(std::int32_t side) const {
    if (!rule_b(*this, side)) return std::nullopt;
    if (sides[side].ai_base_defense_counts) return sides[side].ai_base_defense_counts;
    return side_fallbacks.base_defense_counts[classic_side(side)];
}
std::vector<std::string> RuleSet::base_defense_types(std::int32_t side) const {
    const std::vector<std::string>* by_index[] = {&refs.allied_base_defenses, &refs.ruvure_base_defenses,
                                                  &refs.third_base_defenses};
    const bool classic = (side >= 0 && side <= 2 && !ozzar_rules) || !rule_a(*this, side);
    if (classic) return side == 0 ? *by_index[0] : side == 1 ? *by_index[1] : *by_index[2];
    if (sides[side].ai_base_defenses) return *sides[side].ai_base_defenses;
    return *by_index[classic_side(side)];
}

bool RuleSet::structure_type_selectable(std::string_view name) const {
    const ObjectType* t = object(name);
    return t && t->undeploys_into.has_value();
}

const ParadropList& RuleSet::general_paradrop(std::int32_t side) const {
    // The general lists by side: 1 Sov, 2 Vashko, any other Ally.
    return general.paradrops[side == 1 ? 2 : side == 2 ? 3 : 1];
}

}  // namespace zarnik::rules::model
