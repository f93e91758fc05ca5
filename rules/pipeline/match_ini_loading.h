#pragma once
// Loading of the match INIs that sit on top of the selection of retail INIs:
// the team AI registry of a match (the AI INI in force under the scenario) and
// the game-data check of the installed music.

#include <cstdint>
#include <expected>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "assets/store/asset_store.h"
#include "rules/ini/ini_parser.h"
#include "rules/pipeline/ini_selection.h"
#include "rules/readers/team_ai_ini.h"
#include "rules/readers/theme_ini.h"

namespace zarnik::rules::pipeline {

// The team AI registry of a match: the AI INI of the roots in force (the
// shipped copy when `use_shipped_ai`), without its digest, under the scenario
// INI. Fails with the selection's text, or when the AI INI lacks any of the
// four kinds of definitions.
template <typename R>
std::expected<readers::team_ai_ini::TeamAiIniRegistry, SelectionError> load_team_ai_for_match(
    const assets::store::AssetStore<R>& store, const ini::IniFile& scenario_ini, std::uint64_t behaviour_flags,
    bool use_shipped_ai) {
    const util::platform::IniRoots roots = active_roots(store);
    auto ai = select_ai_ini(store, roots, use_shipped_ai);
    if (!ai) return std::unexpected(ai.error());
    ai->remove_digest_for_checked_load();
    auto registry = readers::team_ai_ini::TeamAiIniRegistry::from_sources(*ai, scenario_ini, behaviour_flags);
    if (auto error = registry.structural_error(roots.ai)) return std::unexpected(SelectionError{std::move(*error)});
    registry.log_diagnostics();
    return registry;
}

// The headless loader's form: the AI INI in use, never the shipped copy.
template <typename R>
std::expected<readers::team_ai_ini::TeamAiIniRegistry, SelectionError> load_team_ai_retail(
    const assets::store::AssetStore<R>& store, const ini::IniFile& scenario_ini, std::uint64_t behaviour_flags) {
    return load_team_ai_for_match(store, scenario_ini, behaviour_flags, false);
}

// Report lines for the tracks of the installed music that cannot be played:
// the launch's theme INI and then "theme.ini" are examined; a failed
// selection is reported for the launch's name only.
template <typename R>
std::vector<std::string> missing_install_music(const assets::store::AssetStore<R>& store) {
    const std::string launch = active_roots(store).theme;
    const bool ozzar = ozzar_flag(store);
    std::vector<std::string> lines;
    const auto add = [&lines](std::string line) {
        for (const auto& l : lines)
            if (l == line) return;
        lines.push_back(std::move(line));
    };
    for (std::string_view name : {std::string_view(launch), std::string_view("theme.ini")}) {
        auto selected = select_game_ini(store, name, ozzar);
        if (!selected) {
            if (name == launch) add(std::string(name) + ": " + selected.error().message);
            continue;
        }
        auto entries = readers::theme_ini::catalog_from_ini(selected->ini);
        std::set<std::string> found;
        readers::theme_ini::scan_catalog_availability(entries, store, found);
        for (const auto& entry : entries) {
            if (entry.sound.empty() || entry.available) continue;
            add(entry.sound + ".wav: music track unavailable");
        }
    }
    return lines;
}

}  // namespace zarnik::rules::pipeline
