#pragma once
// Loading a map by logical name or path: one lookup sequence over the loose
// map folders, the asset store and the map built into the program, bounded
// reads of loose files, and the re-reading of a saved game's map.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "assets/store/asset_store.h"
#include "map/files/map_file.h"
#include "map/files/map_source.h"
#include "rules/ini/ini_parser.h"

namespace zarnik::map::files {

struct MapLoadError {
    std::string message;
    std::string display() const { return message; }
    friend bool operator==(const MapLoadError&, const MapLoadError&) = default;
};

inline constexpr std::string_view kBundledMapName = "zarn-ice-lake.map";
inline constexpr std::string_view kTransferTooLarge = "map exceeds transfer size limit";

// The raw bytes of one map and the identity of exactly those bytes. Bytes are
// owned (a loose file read here) or borrowed (the asset store, the built-in map).
struct MapInput {
    std::shared_ptr<const std::vector<std::uint8_t>> owned;
    std::span<const std::uint8_t> bytes;
    LoadedMapSource source;

    static MapInput from_owned(std::vector<std::uint8_t> bytes, LoadedMapSource source);
    static MapInput from_asset(std::string candidate, const assets::store::AssetStoreBase& store,
                               const assets::store::AssetResolutionRef& found);
};

struct LoadedMap {
    MapFile map;
    LoadedMapSource source;
};

struct LoadedMapIni {
    rules::ini::IniFile ini;
    LoadedMapSource source;
};

// A campaign map of the store's community client installation named by `name`
// (a path below the mod folder or the client's own relative name): the map's
// name as the client gives it and its checked path under the mod folder.
struct CampaignMap {
    std::string name;
    std::expected<std::filesystem::path, MapLoadError> path;
};
std::optional<CampaignMap> campaign_map_of(const assets::store::AssetStoreBase* store, std::string_view name);

std::expected<MapInput, MapLoadError> read_loose_map_input_bounded(const std::filesystem::path& path,
                                                                   std::optional<std::uint64_t> limit);
// The built-in map's text for its name in any ASCII case.
std::optional<std::span<const std::uint8_t>> bundled_map_bytes(std::string_view name);

// Include expansion of map INIs is provided by the rule-set pipeline; until one
// is installed, maps are used as written. Only the Ozzar dialect expands.
//
// Every reader below parses map text with the INI dialect of the rule set the
// map is played with; the caller that knows the rule set passes it.
using MapIniExpander = std::function<std::expected<rules::ini::IniFile, std::string>(
    const assets::store::AssetStoreBase* store, rules::ini::IniFile ini, std::string_view label, bool network)>;
void set_map_ini_expander(MapIniExpander expander);
std::expected<rules::ini::IniFile, MapLoadError> expand_map_ini_with_options(rules::ini::IniFile ini,
                                                                             std::string_view label,
                                                                             const assets::store::AssetStoreBase* store,
                                                                             bool network, rules::ini::IniDialect dialect);
std::expected<rules::ini::IniFile, MapLoadError> expand_map_ini(rules::ini::IniFile ini, const LoadedMapSource& source,
                                                                const assets::store::AssetStoreBase* store,
                                                                rules::ini::IniDialect dialect);

LoadedMapIni decode_metadata(const MapInput& input, rules::ini::IniDialect dialect);
std::expected<LoadedMapIni, MapLoadError> decode_metadata_with_assets(const MapInput& input,
                                                                      const assets::store::AssetStoreBase* store,
                                                                      rules::ini::IniDialect dialect);

std::expected<LoadedMap, MapLoadError> load_map_by_name_or_path_with_assets(
    const std::filesystem::path& game_folder, std::string_view name, const assets::store::AssetStoreBase* store,
    rules::ini::IniDialect dialect);
std::expected<LoadedMapIni, MapLoadError> load_map_ini_by_name_or_path_with_assets(
    const std::filesystem::path& game_folder, std::string_view name, const assets::store::AssetStoreBase* store,
    rules::ini::IniDialect dialect);
// The lookup with every read bounded by `limit` and the metadata decode (no expansion).
std::expected<LoadedMapIni, MapLoadError> load_map_ini_bounded(const std::filesystem::path& game_folder,
                                                               std::string_view name,
                                                               const assets::store::AssetStoreBase* store,
                                                               std::uint64_t limit, rules::ini::IniDialect dialect);
std::expected<LoadedMapSource, MapLoadError> map_source_identity(const std::filesystem::path& game_folder,
                                                                 std::string_view name,
                                                                 const assets::store::AssetStoreBase* store);
std::expected<std::optional<rules::ini::IniFile>, MapLoadError> reread_saved_map_ini(
    const LoadedMapSource& saved, const std::filesystem::path& game_folder,
    const std::optional<std::filesystem::path>& primary_folder, const assets::store::AssetStoreBase* store,
    rules::ini::IniDialect dialect);

std::optional<rules::ini::IniFile> read_map_ini_for_metadata(const std::filesystem::path& path, rules::ini::IniDialect dialect);
std::optional<rules::ini::IniFile> read_effective_loose_map_ini(const std::filesystem::path& path,
                                                                const assets::store::AssetStoreBase* store,
                                                                rules::ini::IniDialect dialect);
std::expected<LoadedMap, MapLoadError> try_load_mmx(const std::filesystem::path& folder,
                                                    std::span<const std::string> names, rules::ini::IniDialect dialect);

}  // namespace zarnik::map::files
