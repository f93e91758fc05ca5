#include "assets/install/client_multiplayer.h"
#include "assets/store/asset_manager.h"

#include <algorithm>
#include <map>

#include "assets/install/client_paths.h"
#include "util/text/utf8.h"
#include "util/text/ascii.h"
#include "util/error.h"

namespace zarnik::assets::install::client_install {

namespace {


bool present_not_empty(const ClientIni& ini, std::string_view section, std::string_view key) {
    const auto value = ini.value(section, key);
    return value && !value->empty();
}

// Splits at commas, trimming each item.
std::vector<std::string_view> comma_items(std::string_view text) {
    std::vector<std::string_view> out;
    while (true) {
        const std::size_t comma = text.find(',');
        out.push_back(util::text::utf8::trim(text.substr(0, comma)));
        if (comma == std::string_view::npos) return out;
        text.remove_prefix(comma + 1);
    }
}

}  // namespace

bool unsupported(const ClientIni& catalog, std::string_view section, bool is_mode) {
    static constexpr std::string_view valued[] = {
        "ForcedOptions",          "ForcedSpawnIniOptions",        "BaseSection",
        "AllowedStartingLocations", "DisallowedPlayerSides",      "DisallowedHumanPlayerSides",
        "DisallowedComputerPlayerSides", "RandomizedMapCodeIniNames", "ExtraIniName",
        "MinPlayersOverride",     "MaxPlayersOverride",           "CoopDifficultyLevel",
        "Bases"};
    static constexpr std::string_view flags[] = {"MultiplayerOnly",  "ClientMultiplayerOnly",     "HumanPlayersOnly",
                                                 "IsCoopMission",    "ForceRandomStartLocations", "ForceNoTeams",
                                                 "UseDifficultyDropDown"};
    static constexpr std::string_view amounts[] = {"Credits", "UnitCount", "NeutralColor", "SpecialColor"};
    for (std::string_view key : valued) {
        if (present_not_empty(catalog, section, key)) return true;
    }
    for (std::string_view key : flags) {
        if (catalog.enabled(section, key)) return true;
    }
    for (std::string_view key : amounts) {
        const auto value = catalog.value(section, key);
        if (value && !value->empty() && *value != "-1") return true;
    }
    if (!is_mode) return present_not_empty(catalog, section, "CustomIniPath");
    if (catalog.enabled(section, "EnforceMinPlayers")) return true;
    const ClientSection* forced = catalog.section(std::string(section) + "ForcedSpawnIniOptions");
    return forced != nullptr && !forced->entries.empty();
}

std::variant<std::monostate, std::uint8_t, InvalidCount> player_count(const ClientIni& catalog,
                                                                       std::string_view section,
                                                                       const std::array<std::string_view, 3>& keys) {
    for (std::string_view key : keys) {
        const auto value = catalog.value(section, key);
        if (!value) continue;
        std::string_view digits = *value;
        if (digits.starts_with('+')) digits.remove_prefix(1);
        if (digits.empty()) return InvalidCount{};
        unsigned count = 0;
        for (char c : digits) {
            if (c < '0' || c > '9') return InvalidCount{};
            count = count * 10 + static_cast<unsigned>(c - '0');
            if (count > 255) return InvalidCount{};
        }
        return static_cast<std::uint8_t>(count);
    }
    return std::monostate{};
}

std::expected<std::optional<ClientMultiplayer>, InstallError> read_multiplayer(const std::filesystem::path& root,
                                                                              const ClientIni& definitions) {
    using Result = std::expected<std::optional<ClientMultiplayer>, InstallError>;
    const auto configured = definitions.value("Settings", "MPMapsPath");
    const bool from_setting = configured && !configured->empty();
    const std::string catalog_path = from_setting ? std::string(*configured) : std::string("INI/MPMaps.ini");
    ZARNIK_TRY_ASSIGN(auto catalog_file, resolve_file(root, catalog_path));
    if (!catalog_file) {
        if (from_setting) return std::unexpected(InstallError::missing("Client map catalog is unavailable: " + catalog_path));
        return Result(std::nullopt);
    }
    ZARNIK_TRY_ASSIGN(auto read, ClientIni::read(*catalog_file));
    const ClientIni& catalog = read;

    std::string extension = "map";
    if (const auto value = definitions.value("Settings", "MapFileExtension")) {
        const bool plain = !value->empty() && std::all_of(value->begin(), value->end(), util::text::ascii::is_alnum);
        if (!plain) return std::unexpected(InstallError::invalid_value("[Settings] MapFileExtension must be a plain file extension"));
        extension = *value;
    }

    ClientMultiplayer out;
    std::map<std::string, std::string, std::less<>> mode_table;
    if (const ClientSection* modes = catalog.section("GameModes")) {
        std::vector<std::string> seen;  // lower-cased names that passed the feature test
        for (const auto& [key, name] : modes->entries) {
            if (name.empty() || unsupported(catalog, name, true)) continue;
            std::string folded = util::text::ascii::lower(name);
            if (std::find(seen.begin(), seen.end(), folded) != seen.end()) continue;
            seen.push_back(folded);

            std::optional<std::filesystem::path> ini;
            if (const auto custom = catalog.value(name, "CustomIniPath"); custom && !custom->empty()) {
                ZARNIK_TRY_ASSIGN(auto found, resolve_file(root, *custom));
                if (found) {
                    ini = std::move(*found);
                } else {
                    ZARNIK_TRY_ASSIGN(auto parts, path_parts(*custom));
                    if (parts.size() != 2 || util::text::ascii::lower((parts)[0]) != "ini") continue;
                    ZARNIK_TRY_ASSIGN(auto in_map_code, resolve_file(root, "INI/Map Code/" + (parts)[1]));
                    if (!in_map_code) continue;
                    ini = std::move(*in_map_code);
                }
            } else {
                const auto named = catalog.value(name, "MapCodeIniName");
                const bool by_default = !named || named->empty();
                const std::string ini_name = by_default ? name + ".ini" : std::string(*named);
                ZARNIK_TRY(path_parts(ini_name));
                ZARNIK_TRY_ASSIGN(auto found, resolve_file(root, "INI/Map Code/" + ini_name));
                if (found) {
                    ini = std::move(*found);
                } else if (!by_default) {
                    continue;
                }
            }
            mode_table.emplace(std::move(folded), name);
            out.modes.push_back(ClientMode{name, std::move(ini)});
        }
    }

    if (const ClientSection* maps = catalog.section("MultiMaps")) {
        const ClientSection* aliases = catalog.section("GameModeAliases");
        for (const auto& [key, map_name] : maps->entries) {
            if (map_name.empty() || unsupported(catalog, map_name, false)) continue;
            ZARNIK_TRY_ASSIGN(auto found, resolve_file(root, map_name + "." + extension));
            if (!found) continue;

            std::vector<std::string> game_modes;
            const std::string_view listed = catalog.value(map_name, "GameModes").value_or("Default");
            for (std::string_view item : comma_items(listed)) {
                std::vector<std::string_view> pieces{item};
                if (aliases != nullptr) {
                    if (const auto alias = aliases->value(item)) pieces = comma_items(*alias);
                }
                for (std::string_view piece : pieces) {
                    const auto mode = mode_table.find(util::text::ascii::lower(util::text::utf8::trim(piece)));
                    if (mode != mode_table.end()) game_modes.push_back(mode->second);
                }
            }
            if (game_modes.empty()) continue;

            const auto min = player_count(catalog, map_name, {"ClientMinPlayer", "MinPlayers", "MinPlayer"});
            const auto max = player_count(catalog, map_name, {"ClientMaxPlayer", "MaxPlayers", "MaxPlayer"});
            if (std::holds_alternative<InvalidCount>(min) || std::holds_alternative<InvalidCount>(max)) continue;
            const auto* min_count = std::get_if<std::uint8_t>(&min);
            const auto* max_count = std::get_if<std::uint8_t>(&max);
            if (min_count != nullptr && max_count != nullptr && *max_count < *min_count) continue;
            if (catalog.enabled(map_name, "EnforceMinPlayers") && (min_count == nullptr || *min_count >= 3)) continue;

            ZARNIK_TRY_ASSIGN(auto file, relative_file_name(root, *found));
            ClientMap map{std::move(file), std::move(game_modes), std::nullopt, std::nullopt, std::nullopt};
            if (const auto text = catalog.value(map_name, "Description"); text && !text->empty()) {
                map.description = std::string(*text);
            }
            if (min_count != nullptr) map.min_players = *min_count;
            if (max_count != nullptr) map.max_players = *max_count;
            out.maps.push_back(std::move(map));
        }
    }
    return Result(std::move(out));
}

}  // namespace zarnik::assets::install::client_install
