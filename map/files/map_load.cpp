#include "map/files/map_load.h"

#include <cstdio>
#include <fstream>
#include <mutex>

#include <fmt/format.h>

#include "assets/install/client_install.h"
#include "map/files/map_log.h"
#include "map/files/map_names.h"
#include "util/codecs/sha256.h"
#include "util/platform/io_error.h"
#include "util/text/ascii.h"
#include "util/text/utf8.h"

namespace zarnik::map::files {

namespace embedded {
extern const unsigned char ice_lake_map[];
extern const std::size_t ice_lake_map_size;
}  // namespace embedded

namespace fs = std::filesystem;
using assets::store::AssetStoreBase;
using rules::ini::IniFile;

namespace {

std::mutex expander_lock;
MapIniExpander& expander() {
    static MapIniExpander e;
    return e;
}

std::string path_label(const fs::path& p) { return util::text::utf8::lossy(p.native()); }

// The name as the client installation names its files: relative to the mod
// folder when it lies below it (whole components), else as given.
std::string name_relative_to(const fs::path& mod_folder, std::string_view name) {
    const fs::path path{std::string(name)};
    auto m = mod_folder.begin();
    auto p = path.begin();
    for (; m != mod_folder.end() && p != path.end(); ++m, ++p) {
        if (*m != *p) return std::string(name);
    }
    if (m != mod_folder.end() || p == path.end()) return std::string(name);
    fs::path rest;
    for (; p != path.end(); ++p) rest /= *p;
    return rest.generic_string();
}

}  // namespace

std::optional<CampaignMap> campaign_map_of(const AssetStoreBase* store, std::string_view name) {
    if (store == nullptr || !store->mod_folder()) return std::nullopt;
    const auto& client = store->mod_sources().client_install();
    if (!client) return std::nullopt;
    const std::string relative = name_relative_to(*store->mod_folder(), name);
    if (!util::text::utf8::valid(relative)) return std::nullopt;
    const assets::install::ClientCampaign* campaign = client->loose_campaign(relative);
    if (campaign == nullptr) return std::nullopt;
    CampaignMap found{campaign->map, {}};
    auto path = assets::install::client_install::loose_path(*campaign, *store->mod_folder());
    if (path) found.path = std::move(*path);
    else found.path = std::unexpected(MapLoadError{path.error().display()});
    return found;
}

namespace {

template <typename T, typename Decode>
std::expected<T, MapLoadError> lookup_sequence(const fs::path& game_folder, std::string_view name,
                                               const AssetStoreBase* store, std::optional<std::uint64_t> limit,
                                               Decode&& decode) {
    // A campaign map of the community client installation ends the lookup.
    if (auto campaign = campaign_map_of(store, name)) {
        if (!campaign->path) return std::unexpected(campaign->path.error());
        auto input = read_loose_map_input_bounded(*campaign->path, limit);
        if (!input) return std::unexpected(input.error());
        return decode(std::move(*input));
    }
    // Loose files of the mod, game and downloaded-maps folders.
    const fs::path* mod_folder = store && store->mod_folder() ? &*store->mod_folder() : nullptr;
    MapLoadError remembered;
    auto path = local_map_path_in(mod_folder, game_folder, downloaded_maps_dir(), name);
    if (!path) {
        remembered = {path.error()};
    } else {
        auto input = read_loose_map_input_bounded(*path, limit);
        if (!input) {
            remembered = input.error();
        } else {
            auto decoded = decode(std::move(*input));
            if (decoded) return decoded;
            remembered = decoded.error();
        }
    }
    const std::vector<std::string> candidates = asset_map_candidates(name);
    if (store != nullptr) {
        for (const std::string& candidate : candidates) {
            auto found = store->resolve_file_with_limit(candidate, limit);
            if (!found) {
                if (found.error().kind() == assets::store::AssetError::Kind::ReadLimitExceeded) {
                    return std::unexpected(MapLoadError{std::string(kTransferTooLarge)});
                }
                return std::unexpected(MapLoadError{found.error().display()});
            }
            if (!*found) continue;
            return decode(MapInput::from_asset(candidate, *store, **found));
        }
    }
    for (const std::string& candidate : candidates) {
        if (auto bytes = bundled_map_bytes(candidate)) {
            MapInput input;
            input.bytes = *bytes;
            input.source = map_source::Bundled{candidate, bytes->size(), util::codecs::sha256_hex(*bytes)};
            return decode(std::move(input));
        }
    }
    return std::unexpected(remembered);
}

std::expected<MapFile, MapLoadError> decode_map(const MapInput& input, const AssetStoreBase* store,
                                                rules::ini::IniDialect dialect) {
    std::expected<IniFile, MapError> ini =
        std::holds_alternative<map_source::Loose>(input.source)
            ? ini_from_file_bytes({input.bytes.begin(), input.bytes.end()}, dialect)
            : std::expected<IniFile, MapError>(IniFile::from_bytes(input.bytes, dialect));
    if (!ini) return std::unexpected(MapLoadError{ini.error().display()});
    auto expanded = expand_map_ini(std::move(*ini), input.source, store, dialect);
    if (!expanded) return std::unexpected(expanded.error());
    auto map = MapFile::from_ini(std::move(*expanded));
    if (!map) return std::unexpected(MapLoadError{map.error().display()});
    return std::move(*map);
}

}  // namespace

MapInput MapInput::from_owned(std::vector<std::uint8_t> bytes, LoadedMapSource source) {
    MapInput input;
    input.owned = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
    input.bytes = *input.owned;
    input.source = std::move(source);
    return input;
}

MapInput MapInput::from_asset(std::string candidate, const AssetStoreBase& store,
                              const assets::store::AssetResolutionRef& found) {
    MapInput input;
    input.bytes = found.bytes;
    const std::string sha = util::codecs::sha256_hex(found.bytes);
    const assets::store::LooseAsset* loose = store.loose_asset(candidate);
    if (loose != nullptr && found.source == loose->label()) {
        input.source = map_source::Loose{loose->path(), found.bytes.size(), sha, nullptr};
    } else {
        input.source = map_source::Mix{std::move(candidate), std::string(found.source),
                                       static_cast<std::int32_t>(found.id), found.bytes.size(), sha};
    }
    return input;
}

std::expected<MapInput, MapLoadError> read_loose_map_input_bounded(const fs::path& path,
                                                                   std::optional<std::uint64_t> limit) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return std::unexpected(MapLoadError{util::platform::IoError::last_os_error().display()});
    std::vector<std::uint8_t> bytes;
    std::uint8_t buf[65536];
    const std::uint64_t most = limit ? *limit + 1 : UINT64_MAX;
    while (bytes.size() < most) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(sizeof buf, most - bytes.size()));
        const std::size_t got = std::fread(buf, 1, want, f);
        bytes.insert(bytes.end(), buf, buf + got);
        if (got < want) {
            if (std::ferror(f)) {
                auto e = util::platform::IoError::last_os_error();
                std::fclose(f);
                return std::unexpected(MapLoadError{e.display()});
            }
            break;
        }
    }
    std::fclose(f);
    if (limit && bytes.size() > *limit) return std::unexpected(MapLoadError{std::string(kTransferTooLarge)});
    LoadedMapSource source = LoadedMapSource::loose_of(path, bytes);
    return MapInput::from_owned(std::move(bytes), std::move(source));
}

std::optional<LoadedMapSource::RestoredLookup> LoadedMapSource::restored_campaign_lookup(
    const std::optional<fs::path>& game_folder, const std::optional<fs::path>& primary_folder,
    const AssetStoreBase* store, std::string_view campaign) const {
    RestoredLookup fallback = restored_loose_lookup(game_folder, primary_folder);
    const auto* loose = std::get_if<map_source::Loose>(this);
    if (loose == nullptr || store == nullptr || !store->mod_folder()) return fallback;
    const auto& client = store->mod_sources().client_install();
    if (!client) return fallback;
    const assets::install::ClientCampaign* found = client->loose_campaign(campaign);
    if (found == nullptr) return fallback;
    auto path = assets::install::client_install::loose_path(*found, *store->mod_folder());
    if (!path) return fallback;
    const RestoredLookup by_campaign{found->map, std::nullopt};
    if (loose->path == *path) return by_campaign;
    if (fallback.folder) return fallback;
    auto current = read_loose_map_input_bounded(*path, loose->payload_len);
    if (!current) return std::nullopt;
    if (!identities_match(current->source.physical_identity(), physical_identity())) return std::nullopt;
    return by_campaign;
}

std::optional<std::span<const std::uint8_t>> bundled_map_bytes(std::string_view name) {
    if (!util::text::ascii::iequals(name, kBundledMapName)) return std::nullopt;
    return std::span<const std::uint8_t>(embedded::ice_lake_map, embedded::ice_lake_map_size);
}

void set_map_ini_expander(MapIniExpander e) {
    std::lock_guard lock(expander_lock);
    expander() = std::move(e);
}

std::expected<IniFile, MapLoadError> expand_map_ini_with_options(IniFile ini, std::string_view label,
                                                                 const AssetStoreBase* store, bool network,
                                                                 rules::ini::IniDialect dialect) {
    if (dialect != rules::ini::IniDialect::Ozzar) return ini;
    MapIniExpander e;
    {
        std::lock_guard lock(expander_lock);
        e = expander();
    }
    if (!e) return ini;
    auto expanded = e(store, std::move(ini), label, network);
    if (!expanded) return std::unexpected(MapLoadError{expanded.error()});
    return std::move(*expanded);
}

std::expected<IniFile, MapLoadError> expand_map_ini(IniFile ini, const LoadedMapSource& source,
                                                    const AssetStoreBase* store, rules::ini::IniDialect dialect) {
    std::string label = std::visit(
        [](const auto& s) -> std::string {
            using T = std::decay_t<decltype(s)>;
            if constexpr (std::is_same_v<T, map_source::Loose>) return path_label(s.path);
            else if constexpr (std::is_same_v<T, map_source::Mix> || std::is_same_v<T, map_source::Bundled>)
                return s.logical_name;
            else return "<map>";
        },
        static_cast<const LoadedMapSource::variant&>(source));
    return expand_map_ini_with_options(std::move(ini), label, store, false, dialect);
}

LoadedMapIni decode_metadata(const MapInput& input, rules::ini::IniDialect dialect) {
    auto ini = ini_from_file_bytes({input.bytes.begin(), input.bytes.end()}, dialect);
    return {ini ? std::move(*ini) : IniFile::empty(), input.source};
}

std::expected<LoadedMapIni, MapLoadError> decode_metadata_with_assets(const MapInput& input,
                                                                      const AssetStoreBase* store,
                                                                      rules::ini::IniDialect dialect) {
    LoadedMapIni out = decode_metadata(input, dialect);
    auto expanded = expand_map_ini(std::move(out.ini), out.source, store, dialect);
    if (!expanded) return std::unexpected(expanded.error());
    out.ini = std::move(*expanded);
    return out;
}

std::expected<LoadedMap, MapLoadError> load_map_by_name_or_path_with_assets(const fs::path& game_folder,
                                                                            std::string_view name,
                                                                            const AssetStoreBase* store,
                                                                            rules::ini::IniDialect dialect) {
    return lookup_sequence<LoadedMap>(game_folder, name, store, std::nullopt,
                                      [&](MapInput&& input) -> std::expected<LoadedMap, MapLoadError> {
                                          auto map = decode_map(input, store, dialect);
                                          if (!map) return std::unexpected(map.error());
                                          return LoadedMap{std::move(*map), std::move(input.source)};
                                      });
}

std::expected<LoadedMapIni, MapLoadError> load_map_ini_by_name_or_path_with_assets(const fs::path& game_folder,
                                                                                   std::string_view name,
                                                                                   const AssetStoreBase* store,
                                                                                   rules::ini::IniDialect dialect) {
    return lookup_sequence<LoadedMapIni>(game_folder, name, store, std::nullopt, [&](MapInput&& input) {
        return decode_metadata_with_assets(input, store, dialect);
    });
}

std::expected<LoadedMapIni, MapLoadError> load_map_ini_bounded(const fs::path& game_folder, std::string_view name,
                                                               const AssetStoreBase* store, std::uint64_t limit,
                                                               rules::ini::IniDialect dialect) {
    return lookup_sequence<LoadedMapIni>(
        game_folder, name, store, limit,
        [dialect](MapInput&& input) -> std::expected<LoadedMapIni, MapLoadError> {
            return decode_metadata(input, dialect);
        });
}

std::expected<LoadedMapSource, MapLoadError> map_source_identity(const fs::path& game_folder, std::string_view name,
                                                                 const AssetStoreBase* store) {
    return lookup_sequence<LoadedMapSource>(
        game_folder, name, store, std::nullopt,
        [](MapInput&& input) -> std::expected<LoadedMapSource, MapLoadError> { return std::move(input.source); });
}

std::expected<std::optional<IniFile>, MapLoadError> reread_saved_map_ini(const LoadedMapSource& saved,
                                                                         const fs::path& game_folder,
                                                                         const std::optional<fs::path>& primary_folder,
                                                                         const AssetStoreBase* store,
                                                                         rules::ini::IniDialect dialect) {
    if (std::holds_alternative<map_source::Generated>(saved) ||
        std::holds_alternative<map_source::LegacyFallback>(saved)) {
        return std::optional<IniFile>{};
    }
    const auto expected = saved.physical_identity();
    std::string name;
    if (std::holds_alternative<map_source::Loose>(saved)) {
        auto lookup = saved.restored_loose_lookup(game_folder, primary_folder);
        if (!lookup.name) return std::unexpected(MapLoadError{"the saved map path has no file name"});
        name = *lookup.name;
    } else if (const auto* mix = std::get_if<map_source::Mix>(&saved)) {
        name = mix->logical_name;
    } else {
        name = std::get<map_source::Bundled>(saved).logical_name;
    }
    auto ini = lookup_sequence<LoadedMapIni>(
        game_folder, name, store, std::nullopt, [&](MapInput&& input) -> std::expected<LoadedMapIni, MapLoadError> {
            if (!identities_match(input.source.physical_identity(), expected)) {
                return std::unexpected(
                    MapLoadError{fmt::format("the map file {} is not the one the game was saved on", name)});
            }
            return decode_metadata_with_assets(input, store, dialect);
        });
    if (!ini) return std::unexpected(ini.error());
    return std::optional<IniFile>(std::move(ini->ini));
}

std::optional<IniFile> read_map_ini_for_metadata(const fs::path& path, rules::ini::IniDialect dialect) {
    auto input = read_loose_map_input_bounded(path, std::nullopt);
    if (!input) return std::nullopt;
    auto ini = ini_from_file_bytes({input->bytes.begin(), input->bytes.end()}, dialect);
    if (!ini) return std::nullopt;
    return std::move(*ini);
}

std::optional<IniFile> read_effective_loose_map_ini(const fs::path& path, const AssetStoreBase* store,
                                                    rules::ini::IniDialect dialect) {
    auto ini = read_map_ini_for_metadata(path, dialect);
    if (!ini) return std::nullopt;
    auto expanded = expand_map_ini_with_options(std::move(*ini), path_label(path), store, false, dialect);
    if (!expanded) return std::nullopt;
    return std::move(*expanded);
}

std::expected<LoadedMap, MapLoadError> try_load_mmx(const fs::path& folder, std::span<const std::string> names,
                                                    rules::ini::IniDialect dialect) {
    for (const std::string& name : names) {
        const fs::path path = folder / name;
        std::error_code ec;
        if (!fs::exists(path, ec)) continue;
        auto input = read_loose_map_input_bounded(path, std::nullopt);
        std::expected<MapFile, MapError> map = std::unexpected(MapError::missing_iso_map_pack());
        std::string failure;
        if (!input) {
            failure = input.error().display();
        } else {
            auto ini = ini_from_file_bytes({input->bytes.begin(), input->bytes.end()}, dialect);
            if (!ini) failure = ini.error().display();
            else map = MapFile::from_ini(std::move(*ini));
            if (ini && !map) failure = map.error().display();
        }
        if (!failure.empty()) {
            map_log::emit(map_log::Level::Warn, map_log::kSourceTarget, fmt::format("Failed to load {}: {}", name, failure));
            continue;
        }
        map_log::emit(map_log::Level::Info, map_log::kSourceTarget, fmt::format("Loaded map from {}", name));
        return LoadedMap{std::move(*map), std::move(input->source)};
    }
    return std::unexpected(MapLoadError{fmt::format("No .mmx map files found in {}", path_label(folder))});
}

}  // namespace zarnik::map::files
