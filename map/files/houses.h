#pragma once
// [Houses] of a scenario map: the roster with colours, countries, base plans
// and allies, the alliance map keyed by normalised house names, and the
// alliance tests the simulation asks every frame.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "rules/ini/ini_parser.h"
#include "util/save/saved.h"

namespace zarnik::map::files {

using HouseColorIndex = std::uint8_t;

struct ScenarioBasePlanNode {
    std::int32_t type_or_control = -1;
    std::uint32_t packed_cell = 0;
    bool filled = false;
    std::int32_t retry_count = 0;
    friend bool operator==(const ScenarioBasePlanNode&, const ScenarioBasePlanNode&) = default;
    ZARNIK_SAVED(ScenarioBasePlanNode, type_or_control, packed_cell, filled, retry_count)
};

struct ScenarioBasePlanDefinition {
    std::int32_t percent_built = 0;
    std::vector<ScenarioBasePlanNode> nodes;
    friend bool operator==(const ScenarioBasePlanDefinition&, const ScenarioBasePlanDefinition&) = default;
    ZARNIK_SAVED(ScenarioBasePlanDefinition, percent_built, nodes)
};

struct ScenarioHouseSettings {
    std::int32_t tech_level = 0;
    std::int32_t credits = 0;
    std::int32_t edge = -1;
    std::int32_t ratio_team_aircraft = 75;
    std::int32_t ratio_team_infantry = 75;
    std::int32_t ratio_team_units = 75;
    friend bool operator==(const ScenarioHouseSettings&, const ScenarioHouseSettings&) = default;
};

struct HouseDefinition {
    std::string name;
    HouseColorIndex color = 2;
    std::optional<std::string> country;
    std::optional<std::string> side;
    std::optional<bool> player_control;
    std::int32_t iq = 0;
    std::optional<std::string> ui_name;
    std::uint32_t allies = 0;
    ScenarioBasePlanDefinition base_plan;

    ScenarioHouseSettings read_scenario_parameters(const rules::ini::IniFile& ini, std::int32_t default_tech_level) const;
    friend bool operator==(const HouseDefinition&, const HouseDefinition&) = default;
    ZARNIK_SAVED(HouseDefinition, name, color, country, side, player_control, iq, ui_name, allies, base_plan)
};

using AllianceMap = std::map<std::string, std::set<std::string, std::less<>>, std::less<>>;
using HouseColorMap = std::unordered_map<std::string, HouseColorIndex>;

struct HouseRoster {
    std::vector<HouseDefinition> houses;
    AllianceMap alliance_map() const;
    HouseColorMap color_map() const;
    friend bool operator==(const HouseRoster&, const HouseRoster&) = default;
    ZARNIK_SAVED(HouseRoster, houses)
};

// What the roster asks of the rule set.
struct HouseRuleQueries {
    // The rule set's country of that name, or its first country for none.
    std::function<std::optional<std::string>(std::optional<std::string_view>)> scenario_country_name;
    // The packed colour reference of a country (0 without a record).
    std::function<std::int32_t(std::string_view)> country_color_scheme;
    std::function<std::optional<std::int32_t>(std::string_view)> building_type_index;
};

// The dialect of the rule set decides how long an Allies list may be read.
HouseRoster parse_house_roster(const rules::ini::IniFile& ini, std::span<const std::string_view> colors,
                               const HouseRuleQueries* rules, rules::ini::IniDialect dialect);

std::string normalize_house_name(std::string_view name);
bool is_allied_with(const AllianceMap& map, std::string_view a, std::string_view b);
bool with_house_key(std::string_view key, const std::set<std::string, std::less<>>& set);
std::optional<std::size_t> find_house_index(std::span<const std::string> names, std::string_view name);

// One house's ally set looked up once for a series of questions.
class AllyTest {
public:
    bool allied_with(std::string_view other) const;

private:
    friend AllyTest ally_test(const AllianceMap& map, std::string_view name);
    std::string_view name_;
    const std::set<std::string, std::less<>>* allies_ = nullptr;
};
AllyTest ally_test(const AllianceMap& map, std::string_view name);

}  // namespace zarnik::map::files
