#include "map/files/map_file.h"

#include <algorithm>
#include <set>

#include "map/files/map_ini.h"
#include "map/files/map_log.h"

namespace zarnik::map::files {

namespace {

constexpr std::size_t kMaxExaminedEntries = 64;
constexpr std::uint64_t kMaxExaminedBytes = 32ull * 1024 * 1024;

bool all_clean(std::span<const std::uint8_t> bytes) {
    return std::all_of(bytes.begin(), bytes.end(), is_clean_ini_byte);
}

// A metadata member of a transferred archive: [MultiMaps] and the sections it lists.
std::expected<void, MapError> validate_map_description(const rules::ini::IniFile& ini) {
    const rules::ini::IniSection* multi = ini.section("MultiMaps");
    if (multi == nullptr || multi->name() != "MultiMaps") {
        return std::unexpected(MapError::invalid_transfer(transfer_reason::kNotMapDescription));
    }
    std::set<std::string, std::less<>> listed;
    for (const std::string& key : multi->key_order()) {
        if (auto v = map_ini::read_name(*multi, key, 128)) listed.emplace(*v);
    }
    if (listed.empty()) return std::unexpected(MapError::invalid_transfer(transfer_reason::kUnrelatedMetadata));
    for (const auto& section : ini.sections()) {
        if (section.name() == "MultiMaps") continue;
        if (!listed.contains(section.name())) {
            return std::unexpected(MapError::invalid_transfer(transfer_reason::kUnrelatedMetadata));
        }
    }
    return {};
}

}  // namespace

bool is_clean_ini_byte(std::uint8_t b) { return b == 0x09 || b == 0x0A || b == 0x0D || (b >= 0x20 && b != 0x7F); }

std::expected<MapFile, MapError> MapFile::from_bytes(std::span<const std::uint8_t> bytes,
                                                     rules::ini::IniDialect dialect) {
    return from_ini(rules::ini::IniFile::from_bytes(bytes, dialect));
}

std::expected<MapFile, MapError> MapFile::from_ini(rules::ini::IniFile ini) {
    ini.remove_digest_for_checked_load();
    auto header = parse_header(ini);
    if (!header) return std::unexpected(header.error());
    const auto w = static_cast<std::uint32_t>(header->width);
    const auto h = static_cast<std::uint32_t>(header->height);
    const std::uint64_t sum = static_cast<std::uint64_t>(w) + h;
    if (w == 0 || h == 0 || sum > 0xFFFFFFFFull || sum > 1024) {
        return std::unexpected(MapError::invalid_dimensions(w, h));
    }
    MapFile map;
    map.header = std::move(*header);
    map.basic = parse_basic_section(ini);
    map.ranking = parse_ranking_section(ini);
    map.special_flags = parse_special_flags_section(ini);
    map.preview = parse_preview_section(ini);
    auto picture = decode_preview_image_from_ini(ini);
    if (!picture) {
        map_log::warn("Map preview decode failed; continuing without preview: {}", picture.error().display());
    } else if (*picture) {
        map.preview.decoded = std::move(**picture);
    } else {
        map_log::warn(
            "Map preview unavailable; continuing without preview because [Preview] size or [PreviewPack] data is "
            "missing");
    }
    auto iso = parse_iso_map_pack(ini, map.header.width, map.header.height);
    if (!iso) return std::unexpected(iso.error());
    map.iso_map_pack = std::move(*iso);
    const std::int32_t format = map.basic.new_ini_format.value_or(0);
    map.entities = parse_map_entities(ini, format);
    auto overlays = parse_overlay_packs(ini, is_large_map(map.header.width, map.header.height));
    map.overlays = std::move(overlays.entries);
    map.authored_overlay_packs = AuthoredOverlayPackSlot(std::move(overlays.identity), std::move(overlays.data));
    map.terrain_objects = parse_terrain_objects(ini, format);
    map.smudges = parse_smudges(ini);
    map.waypoints = parse_waypoints(ini);
    map.tags = parse_tags(ini);
    map.triggers = parse_triggers(ini);
    map.events = parse_events(ini);
    map.actions = parse_actions(ini);
    map.local_variables = parse_local_variables(ini);
    map.ini = std::move(ini);
    return map;
}

std::expected<MapFile, MapError> MapFile::with_additions(MapFile map, std::span<const rules::ini::IniFile> additions) {
    rules::ini::IniFile ini = std::move(map.ini);
    for (const auto& addition : additions) ini.merge_source_sections(addition, true);
    return from_ini(std::move(ini));
}

void MapFile::initialize_authored_home_waypoint() {
    const std::int64_t number = basic.home_cell.value_or(699);
    if (number < 0 || number >= kWaypointSlots) return;
    const auto n = static_cast<std::uint32_t>(number);
    if (auto it = waypoints.find(n); it != waypoints.end() && (it->second.rx != 0 || it->second.ry != 0)) return;
    const auto centre = static_cast<std::uint16_t>((header.width + header.height) / 2);
    waypoints[n] = Waypoint{n, centre, centre};
}

std::expected<rules::ini::IniFile, MapError> ini_from_file_bytes(std::vector<std::uint8_t> bytes,
                                                                rules::ini::IniDialect dialect) {
    if (bytes.size() < 2 || bytes[0] != 0 || bytes[1] != 0) return rules::ini::IniFile::from_bytes(bytes, dialect);
    auto archive = assets::archive::MixArchive::from_bytes(std::move(bytes));
    if (!archive) return std::unexpected(MapError::asset(archive.error().display()));
    return pick_map_ini(*archive, false, dialect);
}

std::expected<rules::ini::IniFile, MapError> ini_from_transfer_bytes(std::vector<std::uint8_t> bytes,
                                                                bool allow_archive,
                                                                    rules::ini::IniDialect dialect) {
    if (bytes.empty()) return rules::ini::IniFile::from_bytes(bytes, dialect);
    if (bytes.size() >= 2 && bytes[0] == 0 && bytes[1] == 0) {
        if (!allow_archive) return std::unexpected(MapError::invalid_transfer(transfer_reason::kSeedMustBePlaintext));
        auto archive = assets::archive::MixArchive::from_bytes(std::move(bytes));
        if (!archive) return std::unexpected(MapError::asset(archive.error().display()));
        if (archive->entry_count() > kMaxExaminedEntries) return std::unexpected(MapError::wrapped_map_work_limit());
        if (auto ok = archive->validate_complete_layout(); !ok) {
            return std::unexpected(MapError::asset(ok.error().display()));
        }
        return pick_map_ini(*archive, true, dialect);
    }
    if (!all_clean(bytes)) return std::unexpected(MapError::invalid_transfer(transfer_reason::kBinaryControlBytes));
    return rules::ini::IniFile::from_bytes(bytes, dialect);
}

std::expected<rules::ini::IniFile, MapError> pick_map_ini(const assets::archive::MixArchive& archive, bool strict,
                                                         rules::ini::IniDialect dialect) {
    std::vector<assets::archive::MixEntry> entries = archive.entries();
    if (entries.empty()) return std::unexpected(MapError::missing_iso_map_pack());
    std::stable_sort(entries.begin(), entries.end(),
                     [](const assets::archive::MixEntry& a, const assets::archive::MixEntry& b) { return a.size > b.size; });
    std::size_t examined = 0;
    std::uint64_t total = 0;
    std::optional<rules::ini::IniFile> candidate;
    for (const auto& entry : entries) {
        if (examined >= kMaxExaminedEntries) return std::unexpected(MapError::wrapped_map_work_limit());
        ++examined;
        auto member = archive.get_by_id(static_cast<std::uint32_t>(entry.id));
        if (!member) continue;
        total += member->size();
        if (total > kMaxExaminedBytes) return std::unexpected(MapError::wrapped_map_work_limit());
        if (strict && !all_clean(*member)) {
            return std::unexpected(MapError::invalid_transfer(transfer_reason::kBinaryControlBytes));
        }
        rules::ini::IniFile ini = rules::ini::IniFile::from_bytes(*member, dialect);
        const rules::ini::IniSection* map = map_ini::find_section(ini, "Map");
        if (map != nullptr) {
            if (!strict) return ini;
            if (candidate || map->name() != "Map") {
                return std::unexpected(MapError::invalid_transfer(transfer_reason::kAmbiguousMember));
            }
            candidate = std::move(ini);
            continue;
        }
        if (!strict) continue;
        if (auto ok = validate_map_description(ini); !ok) return std::unexpected(ok.error());
    }
    if (strict && candidate) return std::move(*candidate);
    return std::unexpected(MapError::missing_iso_map_pack());
}

}  // namespace zarnik::map::files
