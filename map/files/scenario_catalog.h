#pragma once
// The skirmish scenario catalog: every playable map, gathered from a community
// client's map list, the stock and loose PKT files, map-pack archives, loose
// map files and the maps the program ships; and folder listings as menu entries.

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "assets/formats/csf_file.h"
#include "assets/store/asset_store.h"
#include "map/files/scenario_records.h"

namespace zarnik::map::files {

inline constexpr std::string_view kDesktopMapName = "Arctic_Circle_16_Ice_Passages.map";

struct CatalogError {
    std::string message;
    std::string display() const { return message; }
};

// Map, PKT and mode texts are read with `dialect`, the INI dialect of the rule
// set the catalog is built for.
std::expected<std::vector<SkirmishScenarioRecord>, CatalogError> skirmish_scenario_records_in(
    const std::filesystem::path& game_folder, assets::store::AssetStoreBase& assets,
    const assets::formats::CsfFile* strings, const std::optional<std::filesystem::path>& downloaded_maps,
    rules::ini::IniDialect dialect);

std::expected<std::vector<MapMenuEntry>, CatalogError> list_available_maps_in(
    const std::filesystem::path& folder, const assets::store::AssetStoreBase* assets, rules::ini::IniDialect dialect);

std::vector<std::pair<std::filesystem::path, std::string>> loose_files_with_extensions(
    const std::vector<std::filesystem::path>& listing, std::initializer_list<std::string_view> extensions);
std::optional<SkirmishScenarioRecord> loose_map_record(const std::filesystem::path& path, std::string_view file_name,
                                                       std::size_t index, const assets::store::AssetStoreBase* assets,
                                                       rules::ini::IniDialect dialect);
std::optional<std::pair<std::string, std::optional<std::string>>> pkt_display_name(
    const rules::ini::IniFile& pkt, std::string_view map_name, const assets::formats::CsfFile* strings);
void finish_pkt_title(SkirmishScenarioRecord& record, std::string_view title);
void relabel_records(std::vector<SkirmishScenarioRecord>& records, const assets::formats::CsfFile* strings);

}  // namespace zarnik::map::files
