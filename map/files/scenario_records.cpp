#include "map/files/scenario_records.h"

#include <algorithm>

#include "map/files/basic.h"
#include "map/files/map_ini.h"
#include "rules/ini/ini_value.h"
#include "util/text/ascii.h"
#include "util/text/utf8.h"

namespace zarnik::map::files {

namespace {

std::optional<std::uint8_t> byte_count(const rules::ini::IniSection& s, std::string_view key, std::int32_t def) {
    const std::int32_t v = map_ini::read_int(s, key, def);
    if (v < 0 || v > 255) return std::nullopt;
    return static_cast<std::uint8_t>(v);
}

std::string lower_extension(std::string_view name) {
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos) return {};
    return util::text::ascii::lower(name.substr(dot + 1));
}

}  // namespace

std::string display_name_from_basic_or_file(const rules::ini::IniFile& map_ini, std::string_view file_name) {
    auto name = parse_basic_section(map_ini).name;
    if (name && !util::text::utf8::trim(*name).empty()) return *name;
    return std::string(file_name);
}

std::optional<PreviewSourceBounds> preview_source_bounds_from_verified_source(const rules::ini::IniFile& map_ini) {
    const rules::ini::IniSection* h = map_ini.section("Header");
    if (h == nullptr) return std::nullopt;
    for (std::string_view key : {"StartX", "StartY", "Width", "Height", "NumberStartingPoints"})
        if (!h->get(key)) return std::nullopt;
    PreviewSourceBounds b;
    b.origin_x = map_ini::read_int(*h, "StartX", 0);
    b.origin_y = map_ini::read_int(*h, "StartY", 0);
    b.width = map_ini::read_int(*h, "Width", 0);
    b.height = map_ini::read_int(*h, "Height", 0);
    const std::int32_t n = map_ini::read_int(*h, "NumberStartingPoints", 0);
    if (b.height <= 0 || b.width <= 0 || n < 1 || n > 120) return std::nullopt;
    for (std::int32_t i = 1; i <= n; ++i) {
        PreviewStartPoint p;
        auto value = map_ini::read_name(*h, "Waypoint" + std::to_string(i), 128);
        if (value) {
            std::array<std::int32_t, 2> xy{0, 0};
            if (rules::ini::ini_value::scan_int_fields(*value, xy) == 2) p = {xy[0], xy[1]};
        }
        b.start_points.push_back(p);
    }
    return b;
}

MapMenuEntry read_map_menu_entry_from_ini(const rules::ini::IniFile& map_ini, std::string_view file_name) {
    MapMenuEntry e;
    e.file_name = std::string(file_name);
    e.display_name = display_name_from_basic_or_file(map_ini, file_name);
    e.player_capacity = static_cast<std::int32_t>(skirmish_player_capacity(map_ini));
    e.author = parse_basic_section(map_ini).author;
    e.preview = parse_preview_section(map_ini);
    if (const rules::ini::IniSection* w = map_ini.section("Waypoints")) {
        const auto n = static_cast<std::uint32_t>(std::clamp(e.player_capacity, 8, 120));
        e.multiplayer_start_waypoints = read_numbered_waypoints(*w, 0, n);
    }
    e.preview_source_bounds = preview_source_bounds_from_verified_source(map_ini);
    return e;
}

SkirmishScenarioRecord SkirmishScenarioRecord::concrete_from_ini(std::size_t index, ScenarioOrigin origin,
                                                                 std::string_view file_name,
                                                                 const rules::ini::IniFile& map_ini) {
    SkirmishScenarioRecord r = from_map_menu_entry(index, read_map_menu_entry_from_ini(map_ini, file_name));
    const auto& basic = map_ini::section_or_empty(map_ini, "Basic");
    if (auto list = map_ini::read_name(basic, "GameMode", 256)) {
        for (std::string_view part : map_ini::split_fields(*list)) {
            r.game_modes.emplace_back(rules::ini::ini_value::strtrim_ascii(part));
        }
    }
    r.min_players = byte_count(basic, "MinPlayers", -1);
    r.max_players = byte_count(basic, "MaxPlayers", -1);
    r.official = map_ini::read_bool(basic, "Official", false);
    r.origin = std::move(origin);
    return r;
}

SkirmishScenarioRecord SkirmishScenarioRecord::pkt_from_ini(std::size_t index, ScenarioOrigin origin,
                                                            std::string_view file_name,
                                                            const rules::ini::IniFile& map_ini,
                                                            const PktEntryFields& fields) {
    SkirmishScenarioRecord r = concrete_from_ini(index, std::move(origin), file_name, map_ini);
    r.display_name = fields.display_name;
    r.game_modes = fields.game_modes;
    r.min_players = fields.min_players.value_or(2);
    r.max_players = fields.max_players.value_or(4);
    r.official = true;
    return r;
}

SkirmishScenarioRecord SkirmishScenarioRecord::from_map_menu_entry(std::size_t index, const MapMenuEntry& e) {
    SkirmishScenarioRecord r;
    r.file_name = e.file_name;
    r.display_name = e.display_name;
    r.author = e.author;
    r.preview = e.preview;
    r.multiplayer_start_waypoints = e.multiplayer_start_waypoints;
    r.player_capacity = e.player_capacity;
    r.preview_source_bounds = e.preview_source_bounds;
    r.catalog_index = index;
    const std::string ext = lower_extension(e.file_name);
    if (ext == "pkt") r.origin = scenario_origin::LoosePkt{e.file_name};
    else if (ext == "vko") r.origin = scenario_origin::MapPackPkt{e.file_name};
    else if (ext == "map" || ext == "vkm" || ext == "mpr") r.origin = scenario_origin::LooseMap{e.file_name};
    else r.origin = scenario_origin::Other{};
    return r;
}

MapMenuEntry SkirmishScenarioRecord::to_map_menu_entry() const {
    return {file_name, display_name, author, preview, multiplayer_start_waypoints, player_capacity,
            preview_source_bounds};
}

bool record_matches_mode(const SkirmishScenarioRecord& r, const SkirmishGameMode& mode) {
    if (r.random_map) return mode.random_maps_allowed;
    if (r.game_modes.empty()) return mode.map_filter == "standard";
    const bool client = std::holds_alternative<scenario_origin::ClientInstallMap>(r.origin);
    return std::any_of(r.game_modes.begin(), r.game_modes.end(), [&](const std::string& g) {
        return client ? util::text::ascii::iequals(g, mode.map_filter) : g == mode.map_filter;
    });
}

bool is_valid_map(const SkirmishScenarioRecord& r, const SkirmishGameMode& mode, bool official_only) {
    if (official_only && !r.official) return false;
    return record_matches_mode(r, mode);
}

std::vector<std::size_t> filter_records_for_mode(std::span<const SkirmishScenarioRecord> records,
                                                 const SkirmishGameMode& mode, bool official_only) {
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < records.size(); ++i)
        if (is_valid_map(records[i], mode, official_only)) out.push_back(i);
    return out;
}

std::size_t upsert_random_map_sentinel(std::vector<SkirmishScenarioRecord>& records, std::string_view display_name,
                                       std::int32_t player_capacity) {
    for (std::size_t i = 0; i < records.size(); ++i) {
        SkirmishScenarioRecord& r = records[i];
        if (!r.random_map) continue;
        r.display_name = std::string(display_name);
        r.file_name = "RandMap.Sed";
        r.origin = scenario_origin::Other{};
        r.multiplayer_start_waypoints.clear();
        r.game_modes.clear();
        r.player_capacity = player_capacity;
        r.preview_source_bounds.reset();
        r.min_players = 2;
        r.max_players = 120;
        r.official = true;
        return i;
    }
    SkirmishScenarioRecord r;
    r.catalog_index = records.size();
    r.origin = scenario_origin::Other{};
    r.file_name = "RandMap.Sed";
    r.display_name = std::string(display_name);
    r.player_capacity = player_capacity;
    r.min_players = 2;
    r.max_players = 120;
    r.official = true;
    r.random_map = true;
    records.push_back(std::move(r));
    return records.size() - 1;
}

}  // namespace zarnik::map::files
