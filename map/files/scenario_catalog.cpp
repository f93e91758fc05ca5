#include "map/files/scenario_catalog.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <set>

#include <fmt/format.h>

#include "assets/archive/mix_archive.h"
#include "assets/install/client_install.h"
#include "assets/store/archive_lookup.h"
#include "assets/store/mod_sources.h"
#include "map/files/map_ini.h"
#include "map/files/map_load.h"
#include "map/files/map_log.h"
#include "map/files/map_names.h"
#include "map/files/skirmish_modes.h"
#include "rules/ini/ini_value.h"
#include "util/classic/string_routines.h"
#include "util/platform/case_insensitive_path.h"
#include "util/platform/iv2_launch.h"
#include "util/text/ascii.h"
#include "util/text/utf8.h"

namespace zarnik::map::files {

namespace fs = std::filesystem;
using rules::ini::IniFile;

namespace {

constexpr std::string_view kCatalogTarget = "zarnik_map::map::scenario_sources";

std::optional<std::vector<std::uint8_t>> read_file(const fs::path& path) {
    auto input = read_loose_map_input_bounded(path, std::nullopt);
    if (!input) return std::nullopt;
    return std::vector<std::uint8_t>(input->bytes.begin(), input->bytes.end());
}

std::optional<IniFile> store_ini(const assets::store::AssetStoreBase& assets, std::string_view name,
                                 rules::ini::IniDialect dialect) {
    auto found = assets.resolve_file_with_limit(name, std::nullopt);
    if (!found || !*found) return std::nullopt;
    return IniFile::from_bytes((*found)->bytes, dialect);
}

std::optional<std::uint8_t> pkt_count(const rules::ini::IniSection& s, std::string_view key, std::int32_t def) {
    std::int32_t v = map_ini::read_int(s, key, def);
    if (v < 0 || v > 255) v = def;
    return static_cast<std::uint8_t>(v);
}

// Reads the [MultiMaps] entries of one PKT file into records.
template <typename FindMap>
void read_pkt(const IniFile& pkt, const ScenarioOrigin& origin, const assets::formats::CsfFile* strings,
              std::vector<SkirmishScenarioRecord>& out, FindMap&& find_map) {
    const rules::ini::IniSection* multi = pkt.section("MultiMaps");
    if (multi == nullptr) return;
    for (const std::string& key : multi->key_order()) {
        auto value = map_ini::read_name(*multi, key, 64);
        if (!value) continue;
        const std::string file_name = std::string(*value) + ".MAP";
        std::optional<IniFile> map_ini = find_map(file_name);
        if (!map_ini) continue;
        auto named = pkt_display_name(pkt, *value, strings);
        PktEntryFields fields;
        std::optional<std::string> title_key;
        if (named) {
            fields.display_name = named->first;
            title_key = named->second;
        } else {
            fields.display_name = display_name_from_basic_or_file(*map_ini, file_name);
        }
        const rules::ini::IniSection& entry = map_ini::section_or_empty(pkt, *value);
        if (auto list = map_ini::read_name(entry, "GameMode", 1024)) {
            for (std::string_view part : map_ini::split_fields(*list)) {
                fields.game_modes.emplace_back(rules::ini::ini_value::strtrim_ascii(part));
            }
        }
        fields.min_players = pkt_count(entry, "MinPlayers", 2);
        fields.max_players = pkt_count(entry, "MaxPlayers", 4);
        auto record = SkirmishScenarioRecord::pkt_from_ini(out.size(), origin, file_name, *map_ini, fields);
        record.title_key = title_key;
        finish_pkt_title(record, fields.display_name);
        out.push_back(std::move(record));
    }
}

std::optional<std::size_t> folder_index(const fs::path& path, const std::vector<fs::path>& folders) {
    for (std::size_t i = 0; i < folders.size(); ++i)
        if (path.parent_path() == folders[i]) return i;
    return std::nullopt;
}

}  // namespace

std::vector<std::pair<fs::path, std::string>> loose_files_with_extensions(
    const std::vector<fs::path>& listing, std::initializer_list<std::string_view> extensions) {
    std::vector<std::pair<fs::path, std::string>> out;
    for (const fs::path& p : listing) {
        std::error_code ec;
        if (!fs::is_regular_file(p, ec)) continue;
        const std::string name = p.filename().string();
        const std::string ext = p.extension().string();
        if (ext.size() < 2 || !util::text::utf8::valid(name)) continue;
        const std::string_view e = std::string_view(ext).substr(1);
        if (std::any_of(extensions.begin(), extensions.end(),
                        [&](std::string_view want) { return util::text::ascii::iequals(e, want); })) {
            out.emplace_back(p, name);
        }
    }
    return out;
}

std::optional<std::pair<std::string, std::optional<std::string>>> pkt_display_name(
    const IniFile& pkt, std::string_view map_name, const assets::formats::CsfFile* strings) {
    const rules::ini::IniSection* s = pkt.section(map_name);
    if (s == nullptr) return std::nullopt;
    if (auto text = map_ini::read_name(*s, "DescriptionText", 44)) {
        return std::pair{std::move(util::classic::decode_widened_utf8(*text)).into_string(), std::optional<std::string>{}};
    }
    if (auto key = map_ini::read_name(*s, "Description", 1024)) {
        std::string display = strings ? strings->text(*key) : std::string(*key);
        return std::pair{std::move(display), std::optional<std::string>(std::string(*key))};
    }
    return std::nullopt;
}

void finish_pkt_title(SkirmishScenarioRecord& record, std::string_view title) {
    std::string out(title);
    if (std::holds_alternative<scenario_origin::MapPackPkt>(record.origin) && record.min_players &&
        record.max_players) {
        if (*record.min_players == *record.max_players) out += fmt::format(" ({})", *record.min_players);
        else out += fmt::format(" ({}-{})", *record.min_players, *record.max_players);
        out = std::string(rules::ini::ini_value::truncate_native_bytes(out, 43));
    }
    record.display_name = std::move(out);
}

void relabel_records(std::vector<SkirmishScenarioRecord>& records, const assets::formats::CsfFile* strings) {
    for (auto& r : records) {
        if (!r.title_key) continue;
        finish_pkt_title(r, strings ? strings->text(*r.title_key) : *r.title_key);
    }
}

std::optional<SkirmishScenarioRecord> loose_map_record(const fs::path& path, std::string_view file_name,
                                                       std::size_t index, const assets::store::AssetStoreBase* assets,
                                                       rules::ini::IniDialect dialect) {
    const bool mpr = util::text::ascii::iequals(path.extension().string(), ".mpr");
    std::optional<IniFile> ini;
    if (mpr && assets != nullptr) {
        ini = read_effective_loose_map_ini(path, assets, dialect);
    } else {
        ini = read_map_ini_for_metadata(path, dialect);
    }
    if (!ini) return std::nullopt;
    if (mpr) {
        const rules::ini::IniSection* basic = ini->section("Basic");
        if (basic == nullptr || ini->section("Map") == nullptr) return std::nullopt;
        if (!map_ini::read_bool(*basic, "MultiplayerOnly", true)) return std::nullopt;
    }
    const std::string own = path.filename().string();
    return SkirmishScenarioRecord::concrete_from_ini(index, scenario_origin::LooseMap{std::string(file_name)},
                                                     util::text::utf8::valid(own) ? own : std::string{}, *ini);
}

std::expected<std::vector<MapMenuEntry>, CatalogError> list_available_maps_in(
    const fs::path& folder, const assets::store::AssetStoreBase* assets, rules::ini::IniDialect dialect) {
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) return std::unexpected(CatalogError{ec.message()});
    std::vector<MapMenuEntry> out;
    std::size_t seen = 0;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        const fs::path path = it->path();
        std::error_code type_ec;
        if (!it->is_regular_file(type_ec)) continue;
        const std::string name = path.filename().string();
        const std::string ext = util::text::ascii::lower(path.extension().string());
        if (!util::text::utf8::valid(name)) continue;
        if (ext != ".mmx" && ext != ".vko" && ext != ".map" && ext != ".mpr" && ext != ".vkm") continue;
        ++seen;
        if (ext == ".mpr") {
            if (auto r = loose_map_record(path, name, seen - 1, assets, dialect)) out.push_back(r->to_map_menu_entry());
            continue;
        }
        if (auto ini = read_map_ini_for_metadata(path, dialect)) {
            out.push_back(read_map_menu_entry_from_ini(*ini, name));
        } else {
            MapMenuEntry bare;
            bare.file_name = name;
            bare.display_name = name;
            out.push_back(std::move(bare));
        }
    }
    return out;
}

std::expected<std::vector<SkirmishScenarioRecord>, CatalogError> skirmish_scenario_records_in(
    const fs::path& game_folder, assets::store::AssetStoreBase& assets, const assets::formats::CsfFile* strings,
    const std::optional<fs::path>& downloaded_maps, rules::ini::IniDialect dialect) {
    std::vector<SkirmishScenarioRecord> out;
    std::vector<fs::path> folders = {game_folder};
    if (assets.mod_folder()) folders.push_back(*assets.mod_folder());
    auto merged = [&]() -> std::expected<std::vector<fs::path>, CatalogError> {
        auto listing = util::platform::case_insensitive_path::native_listing_over(std::span<const fs::path>(folders));
        if (!listing) return std::unexpected(CatalogError{listing.error().display()});
        return std::move(*listing);
    };

    // 1. A community client's map list replaces every other source.
    if (const auto& client = assets.mod_sources().client_install(); client && assets.mod_folder()) {
        auto modes = skirmish_modes_from_assets(assets, dialect);
        if (!modes) return std::unexpected(CatalogError{modes.error().display()});
        for (const auto& m : client->maps) {
            const bool listed = std::any_of(m.game_modes.begin(), m.game_modes.end(), [&](const std::string& key) {
                return std::any_of(modes->begin(), modes->end(), [&](const SkirmishGameMode& mode) {
                    return util::text::ascii::iequals(key, mode.map_filter);
                });
            });
            if (!listed) continue;
            auto bytes = read_file(*assets.mod_folder() / m.file);
            if (!bytes) continue;
            auto ini = ini_from_file_bytes(std::move(*bytes), dialect);
            if (!ini) continue;
            auto r = SkirmishScenarioRecord::concrete_from_ini(out.size(), scenario_origin::ClientInstallMap{},
                                                               fs::path(m.file).filename().string(), *ini);
            if (m.description) r.display_name = *m.description;
            r.game_modes = m.game_modes;
            r.min_players = m.min_players;
            r.max_players = m.max_players;
            if (m.max_players) r.player_capacity = std::min<std::int32_t>(r.player_capacity, *m.max_players);
            out.push_back(std::move(r));
        }
        return out;
    }

    // 2. The stock PKT of the store.
    const std::string pkt_name = assets.ini_roots().map_catalog;
    if (auto pkt = store_ini(assets, pkt_name, dialect)) {
        read_pkt(*pkt, scenario_origin::StockPkt{}, strings, out,
                 [&](const std::string& file) { return store_ini(assets, file, dialect); });
    }

    // 3. Loose PKT files of the game and mod folders.
    auto listing = merged();
    if (!listing) return std::unexpected(listing.error());
    for (const auto& [path, name] : loose_files_with_extensions(*listing, {"pkt"})) {
        if (util::text::ascii::iequals(name, "missionsmd.pkt") ||
            util::text::ascii::iequals(name, pkt_name)) {
            continue;
        }
        auto bytes = read_file(path);
        if (!bytes) continue;
        const IniFile pkt = IniFile::from_bytes(*bytes, dialect);
        read_pkt(pkt, scenario_origin::LoosePkt{name}, strings, out, [&](const std::string& file) -> std::optional<IniFile> {
            const fs::path found = game_folder_file_in(game_folder, assets.mod_folder() ? &*assets.mod_folder() : nullptr, file);
            if (auto b = read_file(found)) {
                if (auto ini = ini_from_file_bytes(std::move(*b), dialect)) return std::move(*ini);
            }
            return store_ini(assets, file, dialect);
        });
    }

    // 4. Map packs and their PKT files.
    if (!util::platform::iv2_launch::enabled()) {
        auto packs = merged();
        if (!packs) return std::unexpected(packs.error());
        for (const auto& [path, name] : loose_files_with_extensions(*packs, {"vko"})) {
            if (util::text::ascii::iequals(name, "missions.vko")) continue;
            const std::string pack_pkt = fs::path(name).replace_extension("PKT").string();
            if (!assets::store::archive_is_known(assets, name)) {
                if (auto archive = assets::archive::MixArchive::load(path)) {
                    assets.append_registered_archive({name, std::move(*archive)});
                }
            }
            if (auto pkt = store_ini(assets, pack_pkt, dialect)) {
                read_pkt(*pkt, scenario_origin::MapPackPkt{name}, strings, out,
                         [&](const std::string& file) { return store_ini(assets, file, dialect); });
            }
        }
    }

    // 5. Loose maps; a name in a later folder shadows the same name elsewhere.
    auto loose = merged();
    if (!loose) return std::unexpected(loose.error());
    std::map<std::string, std::optional<std::size_t>> ranks;
    auto note = [&](const std::string& key, std::optional<std::size_t> index) {
        auto [it, inserted] = ranks.try_emplace(key, index);
        if (!inserted && index && (!it->second || *it->second < *index)) it->second = index;
    };
    for (const fs::path& p : *loose) {
        if (!is_loose_map_name(p)) continue;
        const auto index = folder_index(p, folders);
        note(util::text::ascii::lower(p.filename().string()), index);
        note(util::text::ascii::lower(p.stem().string()), index);
    }
    auto candidates = loose_files_with_extensions(*loose, {"vkm", "mpr"});
    if (downloaded_maps) {
        std::error_code ec;
        if (fs::exists(*downloaded_maps, ec)) {
            auto own = util::platform::case_insensitive_path::native_listing(*downloaded_maps);
            if (!own) {
                map_log::emit(map_log::Level::Warn, kCatalogTarget,
                              fmt::format("Could not list {}: {}", downloaded_maps->string(), own.error().display()));
            } else {
                for (auto& c : loose_files_with_extensions(*own, {"map", "vkm", "mpr"})) candidates.push_back(std::move(c));
            }
        }
    }
    std::set<std::string> taken;
    for (const auto& r : out) taken.insert(util::text::ascii::lower(r.file_name));
    for (const auto& [path, name] : candidates) {
        const std::string key = util::text::ascii::lower(name);
        if (auto it = ranks.find(key); it != ranks.end() && it->second) {
            const auto own = folder_index(path, folders);
            if (!own || *own < *it->second) continue;
        }
        if (!taken.insert(key).second) continue;
        if (auto r = loose_map_record(path, name, out.size(), &assets, dialect)) out.push_back(std::move(*r));
    }

    // 6. The shipped maps.
    if (!assets.mod_folder() && assets.ini_roots().is_stock() && !util::platform::iv2_launch::enabled()) {
        std::optional<SkirmishScenarioRecord> held;
        const auto is_desktop = [](const SkirmishScenarioRecord& r) {
            return std::holds_alternative<scenario_origin::LooseMap>(r.origin) &&
                   util::text::ascii::iequals(r.file_name, kDesktopMapName);
        };
        if (out.empty() || (out.size() == 1 && is_desktop(out[0]))) {
            if (!out.empty()) {
                held = std::move(out[0]);
                out.clear();
            }
            auto entries = list_available_maps_in(game_folder, &assets, dialect);
            if (!entries) return std::unexpected(entries.error());
            for (std::size_t i = 0; i < entries->size(); ++i) {
                out.push_back(SkirmishScenarioRecord::from_map_menu_entry(i, (*entries)[i]));
            }
        }
        for (std::string_view name : {kBundledMapName, kDesktopMapName}) {
            const bool present = std::any_of(out.begin(), out.end(), [&](const SkirmishScenarioRecord& r) {
                return util::text::ascii::iequals(r.file_name, name);
            });
            if (present) continue;
            if (held && util::text::ascii::iequals(held->file_name, name)) {
                out.push_back(std::move(*held));
                held.reset();
                continue;
            }
            auto loaded = load_map_by_name_or_path_with_assets(game_folder, name, &assets, dialect);
            if (!loaded) continue;
            ScenarioOrigin origin;
            if (std::holds_alternative<map_source::Loose>(loaded->source)) origin = scenario_origin::LooseMap{std::string(name)};
            else if (std::holds_alternative<map_source::Mix>(loaded->source)) origin = scenario_origin::ArchiveMap{};
            else if (std::holds_alternative<map_source::Bundled>(loaded->source)) origin = scenario_origin::ShippedMap{};
            else continue;
            out.push_back(SkirmishScenarioRecord::concrete_from_ini(out.size(), std::move(origin), name, loaded->map.ini));
        }
    }
    return out;
}

}  // namespace zarnik::map::files
