#pragma once
// Multiplayer game modes: the mode rows of the mode INI ("MPModesMD.ini" by
// default) with the switches of each mode's override INI, the default mode,
// and the team check of a setup before it starts.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "assets/store/asset_store.h"
#include "rules/ini/ini_parser.h"
#include "util/save/saved.h"

namespace zarnik::map::files {

enum class MpModeClass : std::uint8_t { Battle, ManBattle, Siege, Unholy, FreeForAll, Cooperative };
ZARNIK_SAVED_ENUM(MpModeClass, Battle, ManBattle, Siege, Unholy, FreeForAll, Cooperative)
std::string_view mp_mode_section(MpModeClass mode_class);

struct SkirmishGameMode {
    std::string ui_name_key;
    std::string tooltip_key;
    std::string override_file;
    std::string map_filter;
    std::int32_t id = 0;
    bool random_maps_allowed = true;
    bool allies_allowed = true;
    bool must_ally = false;
    bool tournament_allowed = true;
    bool clan_tournament_allowed = true;
    MpModeClass mode_class = MpModeClass::Battle;
    friend bool operator==(const SkirmishGameMode&, const SkirmishGameMode&) = default;
};

struct SkirmishModeLoadError {
    enum class Kind : std::uint8_t { MissingRoster, InvalidRoster, EmptyRoster };
    Kind kind = Kind::MissingRoster;
    std::string name;
    std::string archive;
    std::string message;
    std::string display() const;
};

std::expected<std::vector<SkirmishGameMode>, SkirmishModeLoadError> skirmish_modes_from_assets(
    const assets::store::AssetStoreBase& assets, rules::ini::IniDialect dialect);
std::expected<std::vector<SkirmishGameMode>, SkirmishModeLoadError> skirmish_modes_from_selected_ini(
    const assets::store::AssetStoreBase& assets, const rules::ini::IniFile& mode_ini, std::string_view archive,
    rules::ini::IniDialect dialect);
const SkirmishGameMode* mode_by_id(std::span<const SkirmishGameMode> modes, std::int32_t id);
const SkirmishGameMode* default_skirmish_mode(std::span<const SkirmishGameMode> modes);

// 0 ordinary start, 1 free-for-all, 2 cooperative; the error carries an optional label.
std::expected<std::int32_t, std::optional<std::string>> validate_setup_start(MpModeClass mode_class, bool bases,
                                                                             std::span<const std::int32_t> teams);

}  // namespace zarnik::map::files
