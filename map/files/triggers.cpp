#include "map/files/triggers.h"

#include <algorithm>

#include "map/files/map_ini.h"
#include "map/files/map_log.h"
#include "map/files/waypoints.h"
#include "rules/ini/ini_value.h"
#include "util/classic/string_routines.h"
#include "util/text/utf8.h"

namespace zarnik::map::files {

namespace {

using rules::ini::ini_value::crt_atoi;

std::vector<std::string> owned_fields(std::string_view value) {
    std::vector<std::string> out;
    for (std::string_view piece : map_ini::split_fields(value)) out.emplace_back(piece);
    return out;
}

// The first n characters of text (whole characters).
std::string first_chars(std::string_view text, std::size_t n) {
    return std::string(rules::ini::ini_value::truncate_native_bytes(text, n));
}

}  // namespace

bool MapTrigger::transfer_on_capture() const { return fields.size() >= 8 && crt_atoi(fields[7]) != 0; }

TriggerTable parse_triggers(const rules::ini::IniFile& ini) {
    TriggerTable out;
    const rules::ini::IniSection* s = map_ini::find_section(ini, "Triggers");
    if (s == nullptr) return out;
    for (const std::string& key : s->key_order()) {
        const std::string value = map_ini::read_string(*s, key, "", 512);
        if (value.empty()) continue;
        MapTrigger t;
        t.id = key;
        t.fields = owned_fields(value);
        const auto& f = t.fields;
        if (!f.empty()) t.house = f[0];
        if (f.size() > 1 && !((f[1].size() == 4 || f[1].size() == 6) && rules::ini::is_native_none_type_name(f[1]))) {
            t.linked_trigger = f[1];
        }
        if (f.size() > 2) t.name = first_chars(f[2], 48);
        t.enabled = f.size() > 3 && crt_atoi(f[3]) == 0;
        t.easy = f.size() > 4 && crt_atoi(f[4]) != 0;
        t.normal = f.size() > 5 && crt_atoi(f[5]) != 0;
        t.hard = f.size() > 6 && crt_atoi(f[6]) != 0;
        out.insert_or_assign(key, std::move(t));
    }
    if (!out.empty()) map_log::info("Parsed {} triggers from [Triggers]", out.size());
    return out;
}

TagTable parse_tags(const rules::ini::IniFile& ini) {
    TagTable out;
    const rules::ini::IniSection* s = map_ini::find_section(ini, "Tags");
    if (s == nullptr) return out;
    for (const std::string& key : s->key_order()) {
        auto value = map_ini::read_name(*s, key, 128);
        if (!value) continue;
        MapTag tag;
        tag.repeat = crt_atoi(*value);
        auto f = map_ini::split_fields(*value);
        if (f.size() > 1) tag.name = first_chars(f[1], 48);
        if (f.size() > 2) tag.trigger = std::string(f[2]);
        out.insert_or_assign(key, std::move(tag));
    }
    if (!out.empty()) map_log::info("Parsed {} tags from [Tags]", out.size());
    return out;
}

EventTable parse_events(const rules::ini::IniFile& ini) {
    EventTable out;
    const rules::ini::IniSection* s = map_ini::find_section(ini, "Events");
    if (s == nullptr) return out;
    for (const std::string& key : s->key_order()) {
        const std::string value = map_ini::read_string(*s, key, "", 512);
        MapEvent ev;
        ev.id = key;
        ev.fields = owned_fields(value);
        const auto& f = ev.fields;
        std::size_t at = 0;
        const std::int32_t count = f.empty() ? 0 : crt_atoi(f[at++]);
        for (std::int32_t i = 0; i < count; ++i) {
            if (at + 3 > f.size()) break;
            EventCondition c;
            c.kind = crt_atoi(f[at]);
            const std::int32_t t = crt_atoi(f[at + 1]);
            const std::string& arg = f[at + 2];
            at += 3;
            switch (t) {
                case 0: c.value = crt_atoi(arg); break;
                case 1: c.team_name = arg; break;
                case 2:
                    c.value = crt_atoi(arg);
                    if (at < f.size()) {
                        std::string_view name(f[at++]);
                        c.type_name = util::text::utf8::lossy(name.substr(0, std::min<std::size_t>(24, name.size())));
                    }
                    break;
                default: break;
            }
            ev.conditions.push_back(std::move(c));
        }
        std::reverse(ev.conditions.begin(), ev.conditions.end());
        out.insert_or_assign(key, std::move(ev));
    }
    if (!out.empty()) map_log::info("Parsed {} events from [Events]", out.size());
    return out;
}

ActionEntry parse_action_entries(std::span<const std::string> g) {
    ActionEntry e;
    if (g.empty()) return e;
    e.kind = crt_atoi(g[0]);
    e.params.assign(g.begin() + 1, g.end());
    e.waypoint_index = 0;
    if (g.size() == 8) {
        const std::int32_t t = crt_atoi(g[1]);
        if (t != 5 && t != 9 && t != 11 && !g[7].empty()) {
            auto w = decode_waypoint_token(g[7]);
            e.waypoint_index = w ? std::optional<std::int32_t>(static_cast<std::int32_t>(*w)) : std::nullopt;
        }
    }
    return e;
}

ActionTable parse_actions(const rules::ini::IniFile& ini) {
    ActionTable out;
    const rules::ini::IniSection* s = map_ini::find_section(ini, "Actions");
    if (s == nullptr) return out;
    for (const std::string& key : s->key_order()) {
        auto value = map_ini::read_name(*s, key, 512);
        if (!value) continue;
        MapAction a;
        a.id = key;
        a.fields = owned_fields(*value);
        if (!a.fields.empty()) {
            const std::int32_t n = std::max(crt_atoi(a.fields[0]), 0);
            std::size_t at = 1;
            for (std::int32_t i = 0; i < n && at < a.fields.size(); ++i) {
                const std::size_t len = std::min<std::size_t>(8, a.fields.size() - at);
                a.entries.push_back(parse_action_entries(std::span<const std::string>(a.fields).subspan(at, len)));
                at += len;
            }
        }
        out.insert_or_assign(key, std::move(a));
    }
    if (!out.empty()) map_log::info("Parsed {} actions from [Actions]", out.size());
    return out;
}

std::optional<std::int32_t> ActionEntry::literal_value() const {
    if (params.empty()) return 0;
    const std::int32_t t = crt_atoi(params[0]);
    switch (t) {
        case 0:
        case 11: return params.size() > 1 ? crt_atoi(params[1]) : 0;
        case 5:
        case 9: return params.size() >= 7 ? crt_atoi(params[6]) : 0;
        case 6:
        case 7:
        case 8: return std::nullopt;
        default: return 0;
    }
}

std::int32_t ActionEntry::auxiliary_value() const {
    if (params.empty()) return 0;
    if (crt_atoi(params[0]) == 11 && params.size() >= 7) return crt_atoi(params[6]);
    return 0;
}

std::string ActionEntry::inline_type_name() const {
    if (params.empty()) return {};
    const std::int32_t t = crt_atoi(params[0]);
    if (t != 9 && t != 10) return {};
    if (params.size() < 2) return {};
    std::string_view name = params[1];
    if (auto nul = name.find('\0'); nul != std::string_view::npos) name = name.substr(0, nul);
    return first_chars(name, 24);
}

std::optional<DefinitionReference> ActionEntry::definition_reference() const {
    if (params.size() < 2) return std::nullopt;
    const std::int32_t t = crt_atoi(params[0]);
    DefinitionKind kind;
    switch (t) {
        case 1:
        case 5: kind = DefinitionKind::TeamType; break;
        case 2: kind = DefinitionKind::Trigger; break;
        case 3: kind = DefinitionKind::Tag; break;
        default: return std::nullopt;
    }
    const std::int32_t n = crt_atoi(params[1]);
    if (n == -1) return std::nullopt;
    DefinitionReference ref{kind, {}};
    if (util::text::utf8::valid(params[1]) && rules::ini::ini_value::char_count(params[1]) < 3) ref.target = n;
    else ref.target = params[1];
    return ref;
}

std::string ActionEntry::csf_label() const {
    if (params.size() < 2 || crt_atoi(params[0]) != 4 || crt_atoi(params[1]) == -1) return {};
    std::string_view v = params[1];
    std::size_t start = 0;
    while (start < v.size() && static_cast<unsigned char>(v[start]) <= 32) ++start;
    std::string cut = first_chars(v.substr(start), 31);
    while (!cut.empty() && static_cast<unsigned char>(cut.back()) <= 32) cut.pop_back();
    return cut;
}

std::vector<std::string> trigger_anim_class_roots(const ActionTable& actions, const TriggerAnimRules& rules) {
    std::vector<std::string> out;
    for (const auto& [id, action] : actions) {
        for (const ActionEntry& e : action.entries) {
            switch (e.kind) {
                case 8:
                    if (rules.drop_zone_flare) out.push_back(*rules.drop_zone_flare);
                    break;
                case 41:
                    if (auto v = e.literal_value(); v && rules.anim_key_by_index) {
                        if (auto key = rules.anim_key_by_index(*v)) out.push_back(*key);
                    }
                    break;
                case 58:
                    if (rules.has_anim_type) {
                        if (rules.has_anim_type("METSMALL")) out.emplace_back("METSMALL");
                        if (rules.has_anim_type("METLARGE")) out.emplace_back("METLARGE");
                    }
                    break;
                default: break;
            }
        }
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

LocalVariableTable parse_local_variables(const rules::ini::IniFile& ini) {
    LocalVariableTable out;
    const rules::ini::IniSection* s = map_ini::find_section(ini, "VariableNames");
    if (s == nullptr) return out;
    std::size_t seen = 0;
    for (const std::string& key : s->key_order()) {
        if (seen++ >= 100) break;
        const std::int32_t index = crt_atoi(key);
        if (index < 0) continue;
        auto value = map_ini::read_name(*s, key, 128);
        auto f = map_ini::split_fields(value.value_or(std::string_view{}));
        auto [it, inserted] = out.try_emplace(static_cast<std::uint32_t>(index), LocalVariable{{}, index, {}});
        it->second.name = f.empty() ? std::string{} : std::string(f[0]);
        if (f.size() > 1) it->second.initial = crt_atoi(f[1]) != 0;
    }
    if (!out.empty()) map_log::info("Parsed {} local variables from [VariableNames]", out.size());
    return out;
}

}  // namespace zarnik::map::files
