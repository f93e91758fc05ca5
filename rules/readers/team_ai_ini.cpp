#include "rules/readers/team_ai_ini.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <map>

#include <fmt/format.h>

#include "rules/ini/ini_value.h"
#include "rules/model/ai_lists.h"
#include "rules/readers/scan_number.h"
#include "rules/rules_log.h"
#include "util/classic/x87.h"
#include "util/text/ascii.h"
#include "util/text/utf8.h"

namespace zarnik::rules::readers::team_ai_ini {
namespace {

namespace ascii = util::text::ascii;
namespace iv = ini::ini_value;
using Source = TeamAiDefinitionSource;

std::string identity(std::string_view name) { return ascii::upper(util::text::utf8::trim(name)); }

template <typename T>
std::map<std::string, std::size_t> identities(const std::vector<T>& list, auto name_of) {
    std::vector<std::string_view> names;
    names.reserve(list.size());
    for (const auto& item : list) names.push_back(name_of(item));
    return model::identity_index_map(names);
}

// Replaces the record of the same identity in place, or appends it.
template <typename T>
void merge(std::vector<T>& list, std::map<std::string, std::size_t>& index, std::string id, T record) {
    if (const auto it = index.find(id); it != index.end()) {
        list[it->second] = std::move(record);
        return;
    }
    index.emplace(std::move(id), list.size());
    list.push_back(std::move(record));
}

// The text up to a leading comma that is not the last character.
bool take_inner_comma(std::string_view& text) {
    if (text.size() < 2 || text.front() != ',') return false;
    text.remove_prefix(1);
    return true;
}

const char* source_name(Source s) { return s == Source::FixedAimd ? "FixedAimd" : "Scenario"; }

std::optional<std::string> team_reference(std::string_view token) {
    const std::string_view v = iv::strtrim_ascii(iv::truncate_native_bytes(token, 23));
    if (ascii::iequals(v, "<none>")) return std::nullopt;
    return std::string(v);
}

bool nonzero(std::string_view token) { return iv::crt_atoi(token) != 0; }

std::optional<std::array<std::uint8_t, 32>> comparison_bytes(std::string_view token) {
    const std::string_view hex = util::text::utf8::trim(token);
    if (hex.size() != 64) return std::nullopt;
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::array<std::uint8_t, 32> out{};
    for (std::size_t i = 0; i < out.size(); ++i) {
        const int hi = nibble(hex[2 * i]), lo = nibble(hex[2 * i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out[i] = static_cast<std::uint8_t>(hi * 16 + lo);
    }
    return out;
}

class Reading {
public:
    explicit Reading(TeamAiIniRegistry& r) : r_(r) {}

    void team_types(const ini_read::File& ini, Source source) {
        if (!ini_read::has_section(ini, "TeamTypes")) return;
        auto index = identities(r_.team_types, [](const TeamTypeIni& t) -> std::string_view { return t.name; });
        const ini_read::Reader list = ini_read::section_of(ini, "TeamTypes", {});
        for (std::string_view key : list.section().physical_keys()) {
            const auto listed = listed_name(list, key, 32);
            if (!listed) continue;
            const std::string canonical = canonical_name(*listed);
            const ini_read::Section* section = ini.section(canonical);
            if (section == nullptr) {
                r_.team_type_reads.push_back({std::string(*listed), std::nullopt});
                r_.diagnostics.emplace_back(diagnostic::MissingDefinitionSection{"TeamTypes", std::string(*listed), source});
                continue;
            }
            const std::string id = identity(canonical);
            TeamTypeIni* record = nullptr;
            if (const auto it = index.find(id); it != index.end()) {
                record = &r_.team_types[it->second];
            } else {
                index.emplace(id, r_.team_types.size());
                TeamTypeIni fresh;
                fresh.name = canonical;
                fresh.section = ini_read::Section(canonical);
                record = &r_.team_types.emplace_back(std::move(fresh));
            }
            record->section.overlay_rules_pass(*section);
            record->last_read_section = *section;
            record->source = source;
            r_.team_type_reads.push_back({std::string(*listed), *record});
        }
    }

    void scripts(const ini_read::File& ini, Source source) {
        if (!ini_read::has_section(ini, "ScriptTypes")) return;
        auto index = identities(r_.scripts, [](const ScriptTypeIni& s) -> std::string_view { return s.name; });
        const ini_read::Reader list = ini_read::section_of(ini, "ScriptTypes", {});
        for (std::string_view key : list.section().physical_keys()) {
            const auto listed = listed_name(list, key, 24);
            if (!listed) continue;
            const ini_read::Section* section = definition(ini, "ScriptTypes", *listed, source);
            if (section == nullptr) continue;
            ScriptTypeIni s{std::string(*listed), {}, source};
            for (std::uint32_t n = 0; n < 50; ++n) {
                const auto value = ini_read::read_name(*section, std::to_string(n), 128);
                if (!value) continue;
                if (const auto action = parse_script_action(*value)) s.actions.push_back(*action);
                else r_.diagnostics.emplace_back(diagnostic::MalformedScriptAction{s.name, n, std::string(*value), source});
            }
            merge(r_.scripts, index, identity(*listed), std::move(s));
        }
    }

    void task_forces(const ini_read::File& ini, Source source) {
        if (!ini_read::has_section(ini, "TaskForces")) return;
        auto index = identities(r_.task_forces, [](const TaskForceIni& t) -> std::string_view { return t.name; });
        const ini_read::Reader list = ini_read::section_of(ini, "TaskForces", {});
        for (std::string_view key : list.section().physical_keys()) {
            const auto listed = listed_name(list, key, 24);
            if (!listed) continue;
            const ini_read::Section* section = definition(ini, "TaskForces", *listed, source);
            if (section == nullptr) continue;
            TaskForceIni t{std::string(*listed), {}, -1, source};
            for (std::uint32_t n = 0; n < 6; ++n) {
                const auto value = ini_read::read_name(*section, std::to_string(n), 128);
                if (!value) continue;
                if (const auto entry = parse_task_force_entry(*value)) t.entries.push_back(*entry);
                else r_.diagnostics.emplace_back(diagnostic::MalformedTaskForceEntry{t.name, n, std::string(*value), source});
            }
            const std::string id = identity(*listed);
            const auto earlier = index.find(id);
            t.group = ini_read::read_int(*section, "Group",
                                         earlier == index.end() ? -1 : r_.task_forces[earlier->second].group);
            merge(r_.task_forces, index, id, std::move(t));
        }
    }

    void ai_triggers(const ini_read::File& ini, Source source) {
        if (!ini_read::has_section(ini, "AITriggerTypes")) return;
        auto index = identities(r_.ai_triggers, [](const AiTriggerTypeIni& t) -> std::string_view { return t.id; });
        const ini_read::Reader list = ini_read::section_of(ini, "AITriggerTypes", {});
        for (std::string_view key : list.section().physical_keys()) {
            const std::string_view trimmed = util::text::utf8::trim(key);
            if (trimmed.empty() || trimmed.front() == '<') continue;
            const auto value = ini_read::read_name(list, key, 512);
            if (!value) continue;
            const auto tokens = iv::strtok(*value, ",").collect();
            if (tokens.size() != 18) {
                r_.diagnostics.emplace_back(diagnostic::MalformedAiTrigger{
                    std::string(key), static_cast<std::uint32_t>(tokens.size()), source});
                continue;
            }
            const auto comparison = comparison_bytes(tokens[6]);
            if (!comparison) {
                r_.diagnostics.emplace_back(
                    diagnostic::MalformedAiTriggerComparison{std::string(key), std::string(tokens[6]), source});
                continue;
            }
            const std::string id = identity(key);
            const auto earlier = index.find(id);
            AiTriggerTypeIni t;
            t.id = std::string(key);
            for (std::size_t i = 0; i < 18; ++i) t.tokens[i] = std::string(tokens[i]);
            t.display_name = std::string(tokens[0]);
            t.primary_team_type = team_reference(tokens[1]);
            if (!ascii::iequals(tokens[2], "<all>")) t.owner = std::string(tokens[2]);
            t.condition = iv::crt_atoi(tokens[4]);
            const std::string_view object = util::text::utf8::trim(tokens[5]);
            if (!object.empty() && object.front() != '<') t.object_type = std::string(object);
            t.comparison = *comparison;
            t.starting_weight = ai_trigger_weight(tokens[7]);
            t.minimum_weight = ai_trigger_weight(tokens[8]);
            t.maximum_weight = ai_trigger_weight(tokens[9]);
            t.multiplayer = nonzero(tokens[10]);
            t.side = iv::crt_atoi(tokens[12]);
            t.base_defense = nonzero(tokens[13]);
            t.secondary_team_type = team_reference(tokens[14]);
            t.difficulty_enabled = {nonzero(tokens[15]), nonzero(tokens[16]), nonzero(tokens[17])};
            t.enabled = earlier != index.end() ? r_.ai_triggers[earlier->second].enabled : source == Source::FixedAimd;
            t.source = source;
            merge(r_.ai_triggers, index, id, std::move(t));
        }
    }

    void enable_list(const ini_read::File& scenario) {
        if (!ini_read::has_section(scenario, "AITriggerTypesEnable")) return;
        const auto index = identities(r_.ai_triggers, [](const AiTriggerTypeIni& t) -> std::string_view { return t.id; });
        const ini_read::Reader in = ini_read::section_of(scenario, "AITriggerTypesEnable", {});
        for (std::string_view key : in.section().physical_keys()) {
            const auto it = index.find(identity(key));
            if (it == index.end()) {
                r_.diagnostics.emplace_back(diagnostic::UnknownAiTriggerEnable{std::string(key)});
                continue;
            }
            r_.ai_triggers[it->second].enabled = r_.force_enable_listed || ini_read::read_bool(in, key, false);
        }
    }

private:
    static std::optional<std::string_view> listed_name(const ini_read::Reader& list, std::string_view key,
                                                       std::size_t size) {
        const auto name = ini_read::read_name(list, key, size);
        if (!name || ini_read::is_none_name(*name)) return std::nullopt;
        return name;
    }

    const ini_read::Section* definition(const ini_read::File& ini, std::string_view registry, std::string_view name,
                                        Source source) {
        const ini_read::Section* section = ini.section(name);
        if (section == nullptr)
            r_.diagnostics.emplace_back(
                diagnostic::MissingDefinitionSection{std::string(registry), std::string(name), source});
        return section;
    }

    // The id of the first earlier read whose first 24 characters equal the
    // listed name (ASCII case ignored), cut to 24; else the listed name cut.
    std::string canonical_name(std::string_view listed) const {
        for (const auto& read : r_.team_type_reads) {
            const std::string_view id = iv::truncate_native_bytes(read.id, 24);
            if (ascii::iequals(id, listed)) return std::string(id);
        }
        return std::string(iv::truncate_native_bytes(listed, 24));
    }

    TeamAiIniRegistry& r_;
};

}  // namespace

std::optional<ScriptActionIni> parse_script_action(std::string_view value) {
    std::string_view rest = value;
    const auto action = take_leading_int(rest);
    if (!action || !take_inner_comma(rest)) return std::nullopt;
    const auto argument = take_leading_int(rest);
    if (!argument) return std::nullopt;
    return ScriptActionIni{*action, *argument};
}

std::optional<TaskForceEntryIni> parse_task_force_entry(std::string_view value) {
    std::string_view rest = value;
    const auto count = take_leading_int(rest);
    if (!count || rest.empty() || rest.front() != ',') return std::nullopt;
    rest.remove_prefix(1);
    std::size_t i = 0;
    while (i < rest.size() && is_scan_space(rest[i])) ++i;
    std::size_t end = i;
    while (end < rest.size() && !is_scan_space(rest[end])) ++end;
    const std::string_view type = rest.substr(i, end - i);
    if (type.empty() || type.front() == '<') return std::nullopt;
    return TaskForceEntryIni{std::string(type), *count};
}

double ai_trigger_weight(std::string_view token) {
    const double parsed = iv::try_parse_leading_f64(token, false).value_or(0.0);
    if (!std::isfinite(parsed)) return 0.0;
    const auto loaded = util::classic::X87Chop53::load_f64(std::bit_cast<std::uint64_t>(parsed));
    if (!loaded) return 0.0;
    // The classic weights keep the truncation's low 32 bits read as unsigned.
    return static_cast<double>(static_cast<std::uint32_t>(util::classic::X87Chop53::ftol_i32_low_masked(*loaded)));
}

TeamAiIniRegistry TeamAiIniRegistry::from_sources(const ini_read::File& fixed_ini, const ini_read::File& scenario_ini,
                                                  std::uint64_t behaviour_flags) {
    TeamAiIniRegistry r;
    r.force_enable_listed = (behaviour_flags & kForceEnableListedFlag) != 0;
    Reading reading(r);
    reading.team_types(fixed_ini, Source::FixedAimd);
    r.fixed.team_types = r.team_types;
    r.fixed_counts.team_types = r.team_types.size();
    r.fixed_team_type_reads = r.team_type_reads.size();
    reading.team_types(scenario_ini, Source::Scenario);
    reading.scripts(fixed_ini, Source::FixedAimd);
    r.fixed.scripts = r.scripts;
    r.fixed_counts.scripts = r.scripts.size();
    reading.scripts(scenario_ini, Source::Scenario);
    reading.task_forces(fixed_ini, Source::FixedAimd);
    r.fixed.task_forces = r.task_forces;
    r.fixed_counts.task_forces = r.task_forces.size();
    reading.task_forces(scenario_ini, Source::Scenario);
    reading.ai_triggers(fixed_ini, Source::FixedAimd);
    r.fixed.ai_triggers = r.ai_triggers;
    r.fixed_counts.ai_triggers = r.ai_triggers.size();
    reading.ai_triggers(scenario_ini, Source::Scenario);
    reading.enable_list(scenario_ini);
    return r;
}

std::string TeamAiIniRegistry::team_type_name(std::string_view id) const {
    for (const auto& t : team_types)
        if (ascii::iequals(t.name, id)) return ini_read::read_string(t.section, "Name", id, 49);
    return std::string(id);
}

TeamAiIniRegistry TeamAiIniRegistry::fixed_resolution_view() const {
    TeamAiIniRegistry v;
    v.team_types = fixed.team_types;
    v.scripts = fixed.scripts;
    v.task_forces = fixed.task_forces;
    v.ai_triggers = fixed.ai_triggers;
    v.fixed = fixed;
    v.team_type_reads.assign(team_type_reads.begin(),
                             team_type_reads.begin() + static_cast<std::ptrdiff_t>(fixed_team_type_reads));
    v.fixed_counts = fixed_counts;
    v.fixed_team_type_reads = fixed_team_type_reads;
    v.force_enable_listed = force_enable_listed;
    return v;
}

std::optional<std::string> TeamAiIniRegistry::structural_error(std::string_view ai_root) const {
    const auto& c = fixed_counts;
    if (c.team_types != 0 && c.scripts != 0 && c.task_forces != 0 && c.ai_triggers != 0) return std::nullopt;
    return fmt::format("selected AI root {} failed structural validation: fixed_counts={}, diagnostics={}", ai_root,
                       debug_text(c), debug_text(diagnostics));
}

void TeamAiIniRegistry::log_diagnostics() const {
    for (const auto& d : diagnostics) rules_log::warn(kLogTarget, "Team AI INI diagnostic: " + debug_text(d));
}

std::vector<std::string> TeamAiIniRegistry::script_anim_class_roots(
    const std::function<std::optional<std::string>(std::int32_t)>& anim_key) const {
    std::vector<std::vector<model::ScriptAction>> actions;
    actions.reserve(scripts.size());
    for (const auto& script : scripts) {
        auto& list = actions.emplace_back();
        for (const auto& a : script.actions) list.push_back({a.action, a.argument});
    }
    std::vector<std::string> keys = model::script_anim_class_roots(actions, anim_key);
    std::ranges::sort(keys);
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    return keys;
}

std::string debug_text(const TeamAiIniDiagnostic& d) {
    using namespace diagnostic;
    auto q = [](std::string_view s) { return fmt::format("\"{}\"", s); };
    return std::visit(
        [&](const auto& v) -> std::string {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, MissingDefinitionSection>)
                return fmt::format("MissingDefinitionSection {{ registry: {}, id: {}, source: {} }}", q(v.registry),
                                   q(v.id), source_name(v.source));
            else if constexpr (std::is_same_v<T, MalformedScriptAction>)
                return fmt::format("MalformedScriptAction {{ script_id: {}, key: {}, value: {}, source: {} }}",
                                   q(v.script_id), v.key, q(v.value), source_name(v.source));
            else if constexpr (std::is_same_v<T, MalformedTaskForceEntry>)
                return fmt::format("MalformedTaskForceEntry {{ task_force_id: {}, key: {}, value: {}, source: {} }}",
                                   q(v.task_force_id), v.key, q(v.value), source_name(v.source));
            else if constexpr (std::is_same_v<T, MalformedAiTrigger>)
                return fmt::format("MalformedAiTrigger {{ trigger_id: {}, token_count: {}, source: {} }}",
                                   q(v.trigger_id), v.token_count, source_name(v.source));
            else if constexpr (std::is_same_v<T, MalformedAiTriggerComparison>)
                return fmt::format("MalformedAiTriggerComparison {{ trigger_id: {}, value: {}, source: {} }}",
                                   q(v.trigger_id), q(v.value), source_name(v.source));
            else
                return fmt::format("UnknownAiTriggerEnable {{ trigger_id: {} }}", q(v.trigger_id));
        },
        d);
}

std::string debug_text(const std::vector<TeamAiIniDiagnostic>& list) {
    std::string out = "[";
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i > 0) out += ", ";
        out += debug_text(list[i]);
    }
    return out + "]";
}

std::string debug_text(const TeamAiRegistryCounts& c) {
    return fmt::format("TeamAiRegistryCounts {{ team_types: {}, scripts: {}, task_forces: {}, ai_triggers: {} }}",
                       c.team_types, c.scripts, c.task_forces, c.ai_triggers);
}

}  // namespace zarnik::rules::readers::team_ai_ini
