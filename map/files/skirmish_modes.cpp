#include "map/files/skirmish_modes.h"

#include <algorithm>

#include <fmt/format.h>

#include "map/files/map_ini.h"
#include "map/files/map_log.h"
#include "rules/ini/ini_value.h"
#include "assets/install/client_install.h"
#include "assets/store/mod_sources.h"
#include "util/text/ascii.h"

namespace zarnik::map::files {

namespace {

constexpr std::string_view kModesTarget = "zarnik_map::skirmish_modes";
constexpr MpModeClass kClasses[] = {MpModeClass::Battle,     MpModeClass::ManBattle,  MpModeClass::Siege,
                                    MpModeClass::Unholy,     MpModeClass::FreeForAll, MpModeClass::Cooperative};

void apply_override(const assets::store::AssetStoreBase& assets, SkirmishGameMode& mode,
                    rules::ini::IniDialect dialect) {
    auto found = assets.resolve_file_with_limit(mode.override_file, std::nullopt);
    if (!found || !*found) {
        map_log::emit(map_log::Level::Warn, kModesTarget,
                      fmt::format("Skirmish MPMode override {} is missing; using native constructor defaults",
                                  mode.override_file));
        return;
    }
    map_log::emit(map_log::Level::Trace, kModesTarget,
                  fmt::format("Loading Skirmish MPMode override {} ({} bytes) from {}", mode.override_file,
                              (*found)->bytes.size(), (*found)->source));
    const auto ini = rules::ini::IniFile::from_bytes((*found)->bytes, dialect);
    const auto& s = map_ini::section_or_empty(ini, "MultiplayerDialogSettings");
    mode.tournament_allowed = map_ini::read_bool(s, "QelnetTournamentAllowed", true);
    mode.clan_tournament_allowed = map_ini::read_bool(s, "QelnetClanTournamentAllowed", true);
    mode.allies_allowed = map_ini::read_bool(s, "AlliesAllowed", true);
    mode.must_ally = mode.allies_allowed && map_ini::read_bool(s, "MustAlly", false);
}

}  // namespace

std::string_view mp_mode_section(MpModeClass c) {
    switch (c) {
        case MpModeClass::Battle: return "Battle";
        case MpModeClass::ManBattle: return "ManBattle";
        case MpModeClass::Siege: return "Siege";
        case MpModeClass::Unholy: return "Unholy";
        case MpModeClass::FreeForAll: return "FreeForAll";
        case MpModeClass::Cooperative: return "Cooperative";
    }
    return {};
}

std::string SkirmishModeLoadError::display() const {
    switch (kind) {
        case Kind::MissingRoster: return fmt::format("{} is missing from the configured archive stack", name);
        case Kind::InvalidRoster: return fmt::format("{} from {} could not be parsed: {}", name, archive, message);
        case Kind::EmptyRoster: return fmt::format("{} from {} did not contain any usable mode rows", name, archive);
    }
    return {};
}

std::expected<std::vector<SkirmishGameMode>, SkirmishModeLoadError> skirmish_modes_from_assets(
    const assets::store::AssetStoreBase& assets, rules::ini::IniDialect dialect) {
    const std::string name = assets.ini_roots().modes;
    auto found = assets.resolve_file_with_limit(name, std::nullopt);
    if (!found || !*found) {
        return std::unexpected(SkirmishModeLoadError{SkirmishModeLoadError::Kind::MissingRoster, name, {}, {}});
    }
    const std::string archive((*found)->source);
    map_log::emit(map_log::Level::Info, kModesTarget,
                  fmt::format("Loading {} ({} bytes) from {}", name, (*found)->bytes.size(), archive));
    return skirmish_modes_from_selected_ini(assets, rules::ini::IniFile::from_bytes((*found)->bytes, dialect), archive,
                                            dialect);
}

std::expected<std::vector<SkirmishGameMode>, SkirmishModeLoadError> skirmish_modes_from_selected_ini(
    const assets::store::AssetStoreBase& assets, const rules::ini::IniFile& ini, std::string_view archive,
    rules::ini::IniDialect dialect) {
    std::vector<SkirmishGameMode> modes;
    for (MpModeClass c : kClasses) {
        const rules::ini::IniSection* s = ini.section(mp_mode_section(c));
        if (s == nullptr) continue;
        for (const std::string& key : s->key_order()) {
            std::vector<std::string> parts;
            const std::string row = map_ini::read_string(*s, key, "", 1023);
            for (std::string_view p : map_ini::split_fields(row)) {
                parts.emplace_back(rules::ini::ini_value::strtrim_ascii(p));
            }
            if (parts.size() < 5) continue;
            SkirmishGameMode m;
            m.id = rules::ini::ini_value::crt_atoi(key);
            m.ui_name_key = parts[0];
            m.tooltip_key = parts[1];
            m.override_file = parts[2];
            m.map_filter = parts[3];
            m.random_maps_allowed = !util::text::ascii::iequals(parts[4], "false");
            m.mode_class = c;
            apply_override(assets, m, dialect);
            modes.push_back(std::move(m));
        }
    }
    std::stable_sort(modes.begin(), modes.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
    if (const auto& client = assets.mod_sources().client_install()) {
        // A community client's own mode list narrows the modes; its modes
        // name the map filters they list.
        for (auto& m : modes) m.random_maps_allowed = false;
        std::erase_if(modes, [&](const SkirmishGameMode& m) {
            if (m.mode_class != MpModeClass::Battle && m.mode_class != MpModeClass::FreeForAll) return true;
            return std::none_of(client->modes.begin(), client->modes.end(), [&](const auto& cm) {
                return util::text::ascii::iequals(cm.name, m.map_filter);
            });
        });
    }
    if (modes.empty()) {
        return std::unexpected(SkirmishModeLoadError{SkirmishModeLoadError::Kind::EmptyRoster,
                                                     assets.ini_roots().modes, std::string(archive), {}});
    }
    return modes;
}

const SkirmishGameMode* mode_by_id(std::span<const SkirmishGameMode> modes, std::int32_t id) {
    for (const auto& m : modes)
        if (m.id == id) return &m;
    return nullptr;
}

const SkirmishGameMode* default_skirmish_mode(std::span<const SkirmishGameMode> modes) {
    auto battle_like = [](const SkirmishGameMode& m) {
        return m.mode_class == MpModeClass::Battle || m.mode_class == MpModeClass::FreeForAll;
    };
    if (const SkirmishGameMode* first = mode_by_id(modes, 1); first && battle_like(*first)) return first;
    for (const auto& m : modes)
        if (battle_like(m)) return &m;
    return nullptr;
}

std::expected<std::int32_t, std::optional<std::string>> validate_setup_start(MpModeClass c, bool bases,
                                                                             std::span<const std::int32_t> teams) {
    switch (c) {
        case MpModeClass::Battle:
        case MpModeClass::ManBattle: return 0;
        case MpModeClass::Siege: {
            bool besieged = false;
            int attackers = 0;
            for (std::int32_t t : teams) {
                if (t == 0) continue;
                if (t == 1) {
                    if (besieged) return std::unexpected(std::optional<std::string>("MP:OnlyOneBeseiged"));
                    besieged = true;
                } else if (t == 2) {
                    ++attackers;
                } else {
                    return std::unexpected(std::optional<std::string>("MP:IllegalTeam"));
                }
            }
            if (!besieged) return std::unexpected(std::optional<std::string>("MP:NoDefender"));
            if (attackers == 0) return std::unexpected(std::optional<std::string>("MP:NoAttackers"));
            return 0;
        }
        case MpModeClass::Unholy:
            if (bases) return 0;
            return std::unexpected(std::optional<std::string>{});
        case MpModeClass::FreeForAll: return 1;
        case MpModeClass::Cooperative: return 2;
    }
    return 0;
}

}  // namespace zarnik::map::files
