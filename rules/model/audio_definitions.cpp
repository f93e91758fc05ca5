#include "rules/model/audio_definitions.h"

#include "rules/ini/ini_value.h"
#include "rules/rules_log.h"
#include "util/classic/string_routines.h"

namespace zarnik::rules::model {

void audio_definitions_warning(std::string_view reason) {
    std::string message = "Audio definitions: ";
    message += reason;
    rules_log::warn(kAudioDefinitionsTarget, message);
}

std::int32_t theme_index_by_name(const std::vector<ThemeEntry>& themes, std::string_view name) {
    if (name.empty()) return -1;
    for (std::size_t i = 0; i < themes.size(); ++i)
        if (util::classic::eq_ignore_ascii_case(themes[i].name, name)) return static_cast<std::int32_t>(i);
    return -1;
}

void merge_base_themes(std::vector<ThemeEntry>& catalogue, const std::vector<ThemeEntry>& base) {
    for (const auto& entry : base) {
        if (!entry.normal || !entry.available) continue;
        if (theme_index_by_name(catalogue, entry.name) >= 0) continue;
        ThemeEntry copy = entry;
        copy.normal = true;
        copy.available = true;
        catalogue.push_back(std::move(copy));
    }
}

std::vector<std::string> read_rules_sound_list(const std::vector<std::string_view>& names,
                                               const SoundRegistryLookup& registry) {
    std::vector<std::string> out;
    for (auto n : names) {
        if (util::classic::eq_ignore_ascii_case(n, "<none>")) continue;
        if (auto found = registry.find(n)) out.push_back(std::move(*found));
    }
    return out;
}

std::optional<std::string> eva_extra_column(std::optional<std::string_view> value) {
    if (!value) return std::nullopt;
    const std::string_view v = rules::ini::ini_value::strtrim_ascii(rules::ini::ini_value::truncate_native_bytes(*value, 15));
    if (v.empty()) return std::nullopt;
    return std::string(v.substr(0, 8));
}

}  // namespace zarnik::rules::model
