#pragma once
// A map's scripting tables: [Triggers], [Tags], [Events], [Actions] and
// [VariableNames], read into plain records for the trigger runtime.

#include <cstdint>
#include <functional>
#include <span>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "rules/ini/ini_parser.h"
#include "util/save/saved.h"

namespace zarnik::map::files {

struct MapTrigger {
    std::string id;
    std::vector<std::string> fields;
    std::optional<std::string> house;
    std::optional<std::string> linked_trigger;
    std::optional<std::string> name;
    bool enabled = false;
    bool easy = false;
    bool normal = false;
    bool hard = false;
    bool transfer_on_capture() const;
    friend bool operator==(const MapTrigger&, const MapTrigger&) = default;
};

struct MapTag {
    std::string name;
    std::optional<std::string> trigger;
    std::int32_t repeat = 0;
    friend bool operator==(const MapTag&, const MapTag&) = default;
};

struct EventCondition {
    std::int32_t kind = 0;
    std::int32_t value = 0;
    std::optional<std::string> type_name;
    std::optional<std::string> team_name;
    friend bool operator==(const EventCondition&, const EventCondition&) = default;
    ZARNIK_SAVED(EventCondition, kind, value, type_name, team_name)
};

struct MapEvent {
    std::string id;
    std::vector<std::string> fields;
    std::vector<EventCondition> conditions;  // last condition of the line first
    friend bool operator==(const MapEvent&, const MapEvent&) = default;
};

enum class DefinitionKind : std::uint8_t { TeamType, Trigger, Tag };
struct DefinitionReference {
    DefinitionKind kind = DefinitionKind::TeamType;
    std::variant<std::int32_t, std::string> target;
    friend bool operator==(const DefinitionReference&, const DefinitionReference&) = default;
};

struct ActionEntry {
    std::int32_t kind = 0;
    std::vector<std::string> params;
    std::optional<std::int32_t> waypoint_index;

    std::optional<std::int32_t> literal_value() const;
    std::int32_t auxiliary_value() const;
    std::string inline_type_name() const;
    std::optional<DefinitionReference> definition_reference() const;
    std::string csf_label() const;

    friend bool operator==(const ActionEntry&, const ActionEntry&) = default;
    ZARNIK_SAVED(ActionEntry, kind, params, waypoint_index)
};

struct MapAction {
    std::string id;
    std::vector<std::string> fields;
    std::vector<ActionEntry> entries;
    friend bool operator==(const MapAction&, const MapAction&) = default;
};

struct LocalVariable {
    std::string name;
    std::int32_t index = 0;
    std::optional<bool> initial;
    friend bool operator==(const LocalVariable&, const LocalVariable&) = default;
};

using TriggerTable = std::unordered_map<std::string, MapTrigger>;
using TagTable = std::unordered_map<std::string, MapTag>;
using EventTable = std::unordered_map<std::string, MapEvent>;
using ActionTable = std::unordered_map<std::string, MapAction>;
using LocalVariableTable = std::unordered_map<std::uint32_t, LocalVariable>;

TriggerTable parse_triggers(const rules::ini::IniFile& ini);
TagTable parse_tags(const rules::ini::IniFile& ini);
EventTable parse_events(const rules::ini::IniFile& ini);
ActionTable parse_actions(const rules::ini::IniFile& ini);
ActionEntry parse_action_entries(std::span<const std::string> group);
LocalVariableTable parse_local_variables(const rules::ini::IniFile& ini);

// What the rule set answers about animation types for `trigger_anim_class_roots`.
struct TriggerAnimRules {
    std::optional<std::string> drop_zone_flare;
    std::function<std::optional<std::string>(std::int32_t)> anim_key_by_index;
    std::function<bool(std::string_view)> has_anim_type;
};
std::vector<std::string> trigger_anim_class_roots(const ActionTable& actions, const TriggerAnimRules& rules);

}  // namespace zarnik::map::files
