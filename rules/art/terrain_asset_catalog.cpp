#include "rules/art/terrain_asset_catalog.h"

#include <algorithm>
#include <array>
#include <unordered_map>

#include <fmt/format.h>

#include "assets/formats/shp_file.h"
#include "rules/ini/ini_value.h"
#include "rules/rules_log.h"
#include "util/save/lookup_hash.h"
#include "util/text/ascii.h"
#include "util/text/utf8.h"

namespace zarnik::rules::art {

namespace ascii = util::text::ascii;

namespace terrain_asset_catalog {

std::optional<std::string_view> theater_name_of_extension(std::string_view extension) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 6> kTable{{{"tem", "TEMPERATE"},
                                                                                        {"sno", "SNOW"},
                                                                                        {"urb", "URBAN"},
                                                                                        {"ubn", "NEWURBAN"},
                                                                                        {"des", "DESERT"},
                                                                                        {"lun", "LUNAR"}}};
    for (const auto& [ext, name] : kTable) {
        if (ascii::iequals(ext, extension)) return name;
    }
    return std::nullopt;
}

std::optional<RadarRgb> parse_radar_color(std::string_view raw) {
    const std::string_view v = ini::ini_value::strtrim_ascii(ini::ini_value::truncate_native_bytes(raw, 63));
    std::array<std::int32_t, 3> fields{};
    if (ini::ini_value::scan_int_fields(v, fields) != 3) return std::nullopt;
    return RadarRgb{static_cast<std::uint8_t>(fields[0]), static_cast<std::uint8_t>(fields[1]),
                    static_cast<std::uint8_t>(fields[2])};
}

}  // namespace terrain_asset_catalog

namespace {

std::string catalog_key(std::string_view name) { return ascii::upper(util::text::utf8::trim(name)); }

// The colour of one image, computed once per upper-cased image per bind.
class ImageColors {
public:
    explicit ImageColors(TerrainArtSource& source) : source_(source) {}

    std::optional<RadarRgb> of(std::string_view image) {
        std::string key = ascii::upper(image);
        if (auto it = cache_.find(key); it != cache_.end()) return it->second;
        std::optional<RadarRgb> color;
        if (auto declared = source_.declared_picture_color(image)) {
            color = *declared;
        } else if (auto bytes = source_.read(std::string(image) + ".SHP", false)) {
            if (auto c = assets::formats::ShpFile::frame_radar_color_from_bytes(*bytes, 0)) color = *c;
        }
        cache_.emplace(std::move(key), color);
        return color;
    }

private:
    TerrainArtSource& source_;
    std::unordered_map<std::string, std::optional<RadarRgb>, util::save::lookup_hash::Hash<std::string>> cache_;
};

}  // namespace

TerrainAssetCatalog TerrainAssetCatalog::bind(std::span<TerrainObjectArt> types, TerrainArtSource& source,
                                              std::string_view theater_extension, bool restoring_save) {
    ImageColors colors(source);
    for (auto& t : types) {
        RadarRgb color{};
        for (const auto& read : t.radar_reads) {
            if (read.image) {
                if (auto c = colors.of(*read.image)) color = *c;
            }
            if (read.radar_color) {
                if (auto c = terrain_asset_catalog::parse_radar_color(*read.radar_color)) color = *c;
            }
        }
        t.radar_color = color;
    }

    TerrainAssetCatalog catalog;
    for (const auto& t : types) {
        std::string key = catalog_key(t.id);
        if (key.empty()) continue;
        const std::string file =
            t.theater ? t.id + "." + std::string(theater_extension) : t.image + ".SHP";
        const bool animated_spawner = t.spawns_amberite && t.is_animated;
        std::optional<std::uint16_t> count;
        const auto trimmed_image = util::text::utf8::trim(t.image);
        if (auto frames = source.declared_picture_frames(trimmed_image, t.id,
                                                         animated_spawner ? std::optional<std::string_view>(file)
                                                                          : std::nullopt)) {
            if (*frames) count = static_cast<std::uint16_t>(std::min<std::uint32_t>(**frames, 65535));
        } else if (auto bytes = source.read(file, animated_spawner)) {
            if (auto n = assets::formats::ShpFile::frame_count_from_bytes(*bytes)) count = *n;
        }
        if (animated_spawner && !count) {
            rules_log::warn(kTerrainAssetCatalogTarget,
                            fmt::format("Terrain spawner [{}] has no valid SHP {}; no validated midpoint is available",
                                        key, file));
        }
        TerrainAssetEntry entry;
        entry.spawner_frame_count = animated_spawner ? count : std::nullopt;
        if (count && t.has_shp_load && (!restoring_save || t.theater)) entry.shape_filename = file;
        catalog.entries.insert_or_assign(std::move(key), std::move(entry));
    }
    return catalog;
}

const TerrainAssetEntry* TerrainAssetCatalog::find(std::string_view name) const {
    const std::string key = catalog_key(name);
    if (key.empty()) return nullptr;
    auto it = entries.find(key);
    return it == entries.end() ? nullptr : &it->second;
}

std::optional<std::uint16_t> TerrainAssetCatalog::frame_count(std::string_view name) const {
    const auto* e = find(name);
    return e ? e->spawner_frame_count : std::nullopt;
}

std::optional<std::string> TerrainAssetCatalog::shape_filename(std::string_view name) const {
    const auto* e = find(name);
    return e ? e->shape_filename : std::nullopt;
}

void TerrainAssetCatalog::hash(util::save::StateHasher& h) const {
    const auto counted = std::ranges::count_if(entries, [](const auto& e) { return e.second.spawner_frame_count.has_value(); });
    h.write_word(static_cast<std::uint64_t>(counted));
    for (const auto& [key, e] : entries) {
        if (!e.spawner_frame_count) continue;
        h.write(key);
        h.write_word(255u);
        h.write_word(*e.spawner_frame_count);
    }
}

}  // namespace zarnik::rules::art
