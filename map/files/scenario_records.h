#pragma once
// Map menu entries (name, author, preview, start positions, capacity and the
// preview's source area) and the skirmish scenario records built on them,
// with their matching to game modes.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "map/files/preview.h"
#include "map/files/skirmish_modes.h"
#include "map/files/waypoints.h"
#include "rules/ini/ini_parser.h"

namespace zarnik::map::files {

struct MapMenuEntry {
    std::string file_name;
    std::string display_name;
    std::optional<std::string> author;
    PreviewSection preview;
    std::vector<Waypoint> multiplayer_start_waypoints;
    std::int32_t player_capacity = 8;
    std::optional<PreviewSourceBounds> preview_source_bounds;
    friend bool operator==(const MapMenuEntry&, const MapMenuEntry&) = default;
};

MapMenuEntry read_map_menu_entry_from_ini(const rules::ini::IniFile& map_ini, std::string_view file_name);
std::optional<PreviewSourceBounds> preview_source_bounds_from_verified_source(const rules::ini::IniFile& map_ini);
// [Basic] Name when it has text, else the file name.
std::string display_name_from_basic_or_file(const rules::ini::IniFile& map_ini, std::string_view file_name);

namespace scenario_origin {
struct StockPkt { friend bool operator==(const StockPkt&, const StockPkt&) = default; };
struct LoosePkt { std::string file_name; friend bool operator==(const LoosePkt&, const LoosePkt&) = default; };
struct MapPackPkt { std::string file_name; friend bool operator==(const MapPackPkt&, const MapPackPkt&) = default; };
struct LooseMap { std::string file_name; friend bool operator==(const LooseMap&, const LooseMap&) = default; };
struct ArchiveMap { friend bool operator==(const ArchiveMap&, const ArchiveMap&) = default; };
struct ClientInstallMap { friend bool operator==(const ClientInstallMap&, const ClientInstallMap&) = default; };
struct ShippedMap { friend bool operator==(const ShippedMap&, const ShippedMap&) = default; };
struct LibraryMap { std::string name; friend bool operator==(const LibraryMap&, const LibraryMap&) = default; };
struct Other { friend bool operator==(const Other&, const Other&) = default; };
}  // namespace scenario_origin
using ScenarioOrigin =
    std::variant<scenario_origin::StockPkt, scenario_origin::LoosePkt, scenario_origin::MapPackPkt,
                 scenario_origin::LooseMap, scenario_origin::ArchiveMap, scenario_origin::ClientInstallMap,
                 scenario_origin::ShippedMap, scenario_origin::LibraryMap, scenario_origin::Other>;

struct PktEntryFields {
    std::string display_name;
    std::vector<std::string> game_modes;
    std::optional<std::uint8_t> min_players;
    std::optional<std::uint8_t> max_players;
};

struct SkirmishScenarioRecord {
    ScenarioOrigin origin;
    std::string file_name;
    std::string display_name;
    std::vector<Waypoint> multiplayer_start_waypoints;
    std::vector<std::string> game_modes;
    std::optional<std::string> title_key;
    std::optional<std::string> author;
    PreviewSection preview;
    std::optional<PreviewSourceBounds> preview_source_bounds;
    std::size_t catalog_index = 0;
    std::int32_t player_capacity = 8;
    std::optional<std::uint8_t> min_players;
    std::optional<std::uint8_t> max_players;
    bool official = false;
    bool random_map = false;

    static SkirmishScenarioRecord concrete_from_ini(std::size_t index, ScenarioOrigin origin, std::string_view file_name,
                                                    const rules::ini::IniFile& map_ini);
    static SkirmishScenarioRecord pkt_from_ini(std::size_t index, ScenarioOrigin origin, std::string_view file_name,
                                               const rules::ini::IniFile& map_ini, const PktEntryFields& fields);
    static SkirmishScenarioRecord from_map_menu_entry(std::size_t index, const MapMenuEntry& entry);
    MapMenuEntry to_map_menu_entry() const;
};

bool record_matches_mode(const SkirmishScenarioRecord& record, const SkirmishGameMode& mode);
bool is_valid_map(const SkirmishScenarioRecord& record, const SkirmishGameMode& mode, bool official_only);
std::vector<std::size_t> filter_records_for_mode(std::span<const SkirmishScenarioRecord> records,
                                                 const SkirmishGameMode& mode, bool official_only);
std::size_t upsert_random_map_sentinel(std::vector<SkirmishScenarioRecord>& records, std::string_view display_name,
                                       std::int32_t player_capacity);

}  // namespace zarnik::map::files
