#include "map/files/houses.h"

#include <algorithm>

#include <fmt/format.h>

#include "map/files/map_ini.h"
#include "map/files/map_log.h"
#include "rules/ini/ini_value.h"
#include "util/classic/string_routines.h"
#include "util/text/ascii.h"
#include "util/text/utf8.h"

namespace zarnik::map::files {

namespace {

using rules::ini::IniSection;
using rules::ini::ini_value::crt_atoi;

std::int32_t read_color_scheme(const IniSection& s, std::string_view key, std::int32_t current,
                               std::span<const std::string_view> colors) {
    std::string_view def;
    if (current >= 0 && static_cast<std::size_t>(current >> 1) < colors.size()) def = colors[current >> 1];
    const std::string text = map_ini::read_string(s, key, def, 32);
    for (std::size_t c = 0; c < colors.size(); ++c) {
        if (util::text::ascii::iequals(colors[c], text)) return static_cast<std::int32_t>(2 * c + 1);
    }
    return current;
}

std::uint32_t read_houses_list(const IniSection& s, std::string_view key, std::uint32_t def,
                               std::span<const std::string> houses, rules::ini::IniDialect dialect) {
    if (!s.get(key)) return def;
    auto value = map_ini::read_name(s, key, dialect == rules::ini::IniDialect::Ozzar ? 2048 : 128);
    if (!value) return 0;
    std::uint32_t mask = 0;
    for (std::string_view piece : map_ini::split_fields(*value)) {
        auto it = std::find(houses.begin(), houses.end(), piece);
        if (it == houses.end()) mask |= 1u << 31;
        else mask |= 1u << (static_cast<std::size_t>(it - houses.begin()) % 32);
    }
    return mask;
}

std::int32_t read_edge(const IniSection& s, std::string_view key, std::int32_t def) {
    static constexpr std::string_view kEdges[] = {"North", "East", "South", "West", "Air"};
    auto v = map_ini::read_name(s, key, 128);
    if (!s.get(key)) return def;
    if (!v) return def;
    for (std::size_t i = 0; i < std::size(kEdges); ++i)
        if (util::text::ascii::iequals(kEdges[i], *v)) return static_cast<std::int32_t>(i);
    return -1;
}

template <typename F>
decltype(auto) with_normalized(std::string_view name, F&& f) {
    return util::classic::with_ascii_uppercase(util::text::utf8::trim(name), std::forward<F>(f));
}

}  // namespace

HouseRoster parse_house_roster(const rules::ini::IniFile& ini, std::span<const std::string_view> colors,
                               const HouseRuleQueries* rules, rules::ini::IniDialect dialect) {
    HouseRoster roster;
    const IniSection* list = map_ini::find_section(ini, "Houses");
    if (list == nullptr) {
        // The classic text had a mis-decoded dash here; ours is a plain one.
        map_log::info("No [Houses] section in map - all entities use default Gold color");
        return roster;
    }
    std::vector<const IniSection*> own;
    for (const std::string& key : list->key_order()) {
        auto value = map_ini::read_name(*list, key, 20);
        if (!value) continue;
        const bool repeated = std::any_of(roster.houses.begin(), roster.houses.end(), [&](const HouseDefinition& h) {
            return util::text::ascii::iequals(h.name, *value);
        });
        if (repeated) {
            map_log::warn("[Houses] {}={} repeats an earlier House; skipped", key, *value);
            continue;
        }
        HouseDefinition h;
        h.name = std::string(*value);
        const IniSection* section = ini.section(h.name);
        const IniSection& s = section ? *section : IniSection::empty();
        if (auto c = map_ini::read_name(s, "Country", 128)) h.country = std::string(*c);
        std::int32_t def = 5;
        if (rules != nullptr) {
            def = 0;
            if (auto country = rules->scenario_country_name(h.country)) def = rules->country_color_scheme(*country);
        }
        const std::int32_t r = read_color_scheme(s, "Color", def, colors);
        h.color = (r >= 0 && static_cast<std::size_t>(r >> 1) < colors.size()) ? static_cast<HouseColorIndex>(r >> 1) : 2;
        if (auto v = map_ini::read_name(s, "Side", 128)) h.side = std::string(*v);
        h.player_control = map_ini::read_bool_value(s, "PlayerControl");
        h.iq = map_ini::read_int(s, "IQ", 0);
        if (auto v = map_ini::read_name(s, "UIName", 32)) h.ui_name = std::string(*v);
        if (section != nullptr) {
            h.base_plan.percent_built = map_ini::read_int(s, "PercentBuilt", 0);
            const std::int32_t n = map_ini::read_int(s, "NodeCount", 0);
            if (n > 1024) map_log::warn("[{}] NodeCount={} asks for more base nodes than the {} read", h.name, n, 1024);
            const std::int32_t count = std::clamp(n, 0, 1024);
            for (std::int32_t i = 0; i < count; ++i) {
                const std::string key_text = fmt::format("{:03}", i);
                const std::string_view value_text = map_ini::read_name(s, key_text, 128).value_or("");
                const auto tokens = map_ini::split_fields(value_text);
                const std::string_view first = tokens.size() > 0 ? tokens[0] : std::string_view{};
                ScenarioBasePlanNode node;
                if (!value_text.empty() && value_text.front() == '-') {
                    node.type_or_control = crt_atoi(first);
                } else if (rules != nullptr && rules->building_type_index) {
                    node.type_or_control = rules->building_type_index(first).value_or(-1);
                }
                const std::int32_t x = tokens.size() > 1 ? crt_atoi(tokens[1]) : 0;
                const std::int32_t y = tokens.size() > 2 ? crt_atoi(tokens[2]) : 0;
                node.packed_cell = (static_cast<std::uint32_t>(y) << 16) | (static_cast<std::uint32_t>(x) & 0xFFFF);
                h.base_plan.nodes.push_back(node);
            }
        }
        roster.houses.push_back(std::move(h));
        own.push_back(section);
    }
    std::vector<std::string> names;
    for (const auto& h : roster.houses) names.push_back(h.name);
    for (std::size_t i = 0; i < roster.houses.size(); ++i) {
        const IniSection& s = own[i] ? *own[i] : IniSection::empty();
        roster.houses[i].allies = read_houses_list(s, "Allies", 0, names, dialect);
    }
    map_log::info("HouseRoster: {} entries parsed from map", roster.houses.size());
    return roster;
}

ScenarioHouseSettings HouseDefinition::read_scenario_parameters(const rules::ini::IniFile& ini,
                                                                std::int32_t default_tech_level) const {
    const IniSection* section = ini.section(name);
    const IniSection& s = section ? *section : IniSection::empty();
    ScenarioHouseSettings out;
    out.tech_level = map_ini::read_int(s, "TechLevel", default_tech_level);
    out.credits = map_ini::read_int(s, "Credits", 0);
    out.edge = read_edge(s, "Edge", -1);
    out.ratio_team_aircraft = map_ini::read_int(s, "RatioTeamAircraft", 75);
    out.ratio_team_infantry = map_ini::read_int(s, "RatioTeamInfantry", 75);
    out.ratio_team_units = map_ini::read_int(s, "RatioTeamUnits", 75);
    return out;
}

std::string normalize_house_name(std::string_view name) {
    return with_normalized(name, [](std::string_view n) { return std::string(n); });
}

AllianceMap HouseRoster::alliance_map() const {
    AllianceMap map;
    for (const auto& h : houses) map[normalize_house_name(h.name)];
    for (std::size_t l = 0; l < houses.size(); ++l) {
        for (std::size_t i = 0; i < houses.size(); ++i) {
            if (i == l) continue;
            if (houses[l].allies & (1u << (i % 32))) {
                map[normalize_house_name(houses[l].name)].insert(normalize_house_name(houses[i].name));
            }
        }
    }
    return map;
}

HouseColorMap HouseRoster::color_map() const {
    HouseColorMap out;
    for (const auto& h : houses) out.emplace(h.name, h.color);
    return out;
}

bool with_house_key(std::string_view key, const std::set<std::string, std::less<>>& set) {
    return with_normalized(key, [&](std::string_view n) { return set.contains(n); });
}

bool is_allied_with(const AllianceMap& map, std::string_view a, std::string_view b) {
    if (util::text::ascii::iequals(a, b)) return true;
    const auto* allies = with_normalized(a, [&](std::string_view n) -> const std::set<std::string, std::less<>>* {
        auto it = map.find(n);
        return it == map.end() ? nullptr : &it->second;
    });
    return allies != nullptr && with_house_key(b, *allies);
}

AllyTest ally_test(const AllianceMap& map, std::string_view name) {
    AllyTest t;
    t.name_ = name;
    t.allies_ = with_normalized(name, [&](std::string_view n) -> const std::set<std::string, std::less<>>* {
        auto it = map.find(n);
        return it == map.end() ? nullptr : &it->second;
    });
    return t;
}

bool AllyTest::allied_with(std::string_view other) const {
    if (util::text::ascii::iequals(name_, other)) return true;
    return allies_ != nullptr && with_house_key(other, *allies_);
}

std::optional<std::size_t> find_house_index(std::span<const std::string> names, std::string_view name) {
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return i;
    return std::nullopt;
}

}  // namespace zarnik::map::files
