#pragma once
// The classic AI definitions of one match: team types, script types, task
// forces and AI trigger types, read from the installation's AI INI and then
// from the scenario, a later definition of the same identity (trimmed, ASCII
// upper case) replacing or overlaying the earlier one. Problems become typed
// diagnostics; nothing here fails.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "rules/readers/ini_adapter.h"
#include "util/save/saved.h"

namespace zarnik::rules::readers::team_ai_ini {

inline constexpr std::string_view kLogTarget = "zarnik_rules::rules::team_ai_ini";

enum class TeamAiDefinitionSource : std::uint8_t { FixedAimd, Scenario };
ZARNIK_SAVED_ENUM(TeamAiDefinitionSource, FixedAimd, Scenario)

struct ScriptActionIni {
    std::int32_t action = 0;
    std::int32_t argument = 0;
    friend bool operator==(const ScriptActionIni&, const ScriptActionIni&) = default;
};

struct ScriptTypeIni {
    std::string name;
    std::vector<ScriptActionIni> actions;
    TeamAiDefinitionSource source = TeamAiDefinitionSource::FixedAimd;
    friend bool operator==(const ScriptTypeIni&, const ScriptTypeIni&) = default;
};

struct TaskForceEntryIni {
    std::string type_name;
    std::int32_t count = 0;
    friend bool operator==(const TaskForceEntryIni&, const TaskForceEntryIni&) = default;
};

struct TaskForceIni {
    std::string name;
    std::vector<TaskForceEntryIni> entries;
    std::int32_t group = -1;
    TeamAiDefinitionSource source = TeamAiDefinitionSource::FixedAimd;
    friend bool operator==(const TaskForceIni&, const TaskForceIni&) = default;
};

struct TeamTypeIni {
    std::string name;
    ini_read::Section section;
    ini_read::Section last_read_section;
    TeamAiDefinitionSource source = TeamAiDefinitionSource::FixedAimd;
};

struct TeamTypeReadTransaction {
    std::string id;
    std::optional<TeamTypeIni> definition;
};

struct AiTriggerTypeIni {
    std::string id;
    std::array<std::string, 18> tokens;
    std::string display_name;
    std::optional<std::string> primary_team_type;
    std::optional<std::string> owner;
    std::int32_t condition = 0;
    std::optional<std::string> object_type;
    std::array<std::uint8_t, 32> comparison{};
    double starting_weight = 0, minimum_weight = 0, maximum_weight = 0;
    bool multiplayer = false;
    std::int32_t side = 0;
    bool base_defense = false;
    std::optional<std::string> secondary_team_type;
    std::array<bool, 3> difficulty_enabled{};
    bool enabled = false;
    TeamAiDefinitionSource source = TeamAiDefinitionSource::FixedAimd;
    friend bool operator==(const AiTriggerTypeIni&, const AiTriggerTypeIni&) = default;
};

namespace diagnostic {
struct MissingDefinitionSection {
    std::string registry, id;
    TeamAiDefinitionSource source;
};
struct MalformedScriptAction {
    std::string script_id;
    std::uint32_t key;
    std::string value;
    TeamAiDefinitionSource source;
};
struct MalformedTaskForceEntry {
    std::string task_force_id;
    std::uint32_t key;
    std::string value;
    TeamAiDefinitionSource source;
};
struct MalformedAiTrigger {
    std::string trigger_id;
    std::uint32_t token_count;
    TeamAiDefinitionSource source;
};
struct MalformedAiTriggerComparison {
    std::string trigger_id, value;
    TeamAiDefinitionSource source;
};
struct UnknownAiTriggerEnable {
    std::string trigger_id;
};
}  // namespace diagnostic

using TeamAiIniDiagnostic =
    std::variant<diagnostic::MissingDefinitionSection, diagnostic::MalformedScriptAction,
                 diagnostic::MalformedTaskForceEntry, diagnostic::MalformedAiTrigger,
                 diagnostic::MalformedAiTriggerComparison, diagnostic::UnknownAiTriggerEnable>;

// `Variant { field: value, ... }`, strings quoted.
std::string debug_text(const TeamAiIniDiagnostic& d);
std::string debug_text(const std::vector<TeamAiIniDiagnostic>& list);

struct TeamAiRegistryCounts {
    std::size_t team_types = 0, scripts = 0, task_forces = 0, ai_triggers = 0;
    friend bool operator==(const TeamAiRegistryCounts&, const TeamAiRegistryCounts&) = default;
};
std::string debug_text(const TeamAiRegistryCounts& c);

struct FixedTeamAiDefinitions {
    std::vector<TeamTypeIni> team_types;
    std::vector<ScriptTypeIni> scripts;
    std::vector<TaskForceIni> task_forces;
    std::vector<AiTriggerTypeIni> ai_triggers;
};

// Bit 24 of the launch's behaviour flags: listed AI triggers are enabled
// whatever [AITriggerTypesEnable] says.
inline constexpr std::uint64_t kForceEnableListedFlag = std::uint64_t{1} << 24;

struct TeamAiIniRegistry {
    std::vector<TeamTypeIni> team_types;
    std::vector<ScriptTypeIni> scripts;
    std::vector<TaskForceIni> task_forces;
    std::vector<AiTriggerTypeIni> ai_triggers;
    std::vector<TeamAiIniDiagnostic> diagnostics;
    FixedTeamAiDefinitions fixed;
    std::vector<TeamTypeReadTransaction> team_type_reads;
    TeamAiRegistryCounts fixed_counts;
    std::size_t fixed_team_type_reads = 0;
    bool force_enable_listed = false;

    static TeamAiIniRegistry from_sources(const ini_read::File& fixed_ini, const ini_read::File& scenario_ini,
                                          std::uint64_t behaviour_flags);
    // The "Name" of the team type with this id (buffer 49), else the id.
    std::string team_type_name(std::string_view id) const;
    // A registry of what the fixed AI INI gave alone.
    TeamAiIniRegistry fixed_resolution_view() const;
    // Empty when all four fixed counts are nonzero, else the structural
    // validation message for the AI root `ai_root`.
    std::optional<std::string> structural_error(std::string_view ai_root) const;
    // Logs each diagnostic at warning level.
    void log_diagnostics() const;
    // The animation keys the scripts may play (action 51), as a sorted set:
    // `anim_key` gives the runtime key of an animation index, or none.
    std::vector<std::string> script_anim_class_roots(
        const std::function<std::optional<std::string>(std::int32_t)>& anim_key) const;
};

// The parsers of one value.
std::optional<ScriptActionIni> parse_script_action(std::string_view value);
std::optional<TaskForceEntryIni> parse_task_force_entry(std::string_view value);
// 4294967295 for -1: the weight's 32-bit truncation read as unsigned.
double ai_trigger_weight(std::string_view token);

}  // namespace zarnik::rules::readers::team_ai_ini
