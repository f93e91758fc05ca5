#pragma once
// Terrain asset facts the rules alone do not give: each terrain type's radar
// colour, and for animated Amberite spawners the frame count of their SHP
// (the simulation derives a spawner's midpoint frame from it).

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "rules/model/art_records.h"
#include "util/save/state_hasher.h"

namespace zarnik::rules::art {

inline constexpr std::string_view kTerrainAssetCatalogTarget = "zarnik_rules::rules::terrain_asset_catalog";

using RadarRgb = std::array<std::uint8_t, 3>;

// One terrain object type as the bind reads and writes it.
struct TerrainObjectArt {
    std::string id;
    std::string image;
    bool theater = false;          // art "Theater"
    bool spawns_amberite = false;  // "SpawnsAmberite"
    bool is_animated = false;      // "IsAnimated"
    bool has_shp_load = false;     // `theater`, or a non-empty load list of its image state
    std::vector<model::TerrainRadarColorReadPass> radar_reads;
    RadarRgb radar_color{};  // written by the bind
};

// Where the bind gets its art: the asset store, the game-folder noting and
// the declared HD pictures of the art registry.
class TerrainArtSource {
public:
    virtual ~TerrainArtSource() = default;
    // Outer none: the image declares no picture. Inner none: the picture
    // could not be found or decoded. Otherwise the mean colour of frame 0.
    virtual std::optional<std::optional<RadarRgb>> declared_picture_color(std::string_view image) = 0;
    // The picture declared for the type (the trimmed image, or the ID when it
    // is empty, else the ID). Outer none: no declaration. Inner none: the
    // header could not be read. When `note_for` is given the picture is noted
    // as the game-folder replacement of that file name.
    virtual std::optional<std::optional<std::uint32_t>> declared_picture_frames(
        std::string_view image, std::string_view id, std::optional<std::string_view> note_for) = 0;
    // A file's bytes; `noting` records a game-folder replacement.
    virtual std::optional<std::vector<std::uint8_t>> read(std::string_view name, bool noting) = 0;
};

struct TerrainAssetEntry {
    std::optional<std::string> shape_filename;
    std::optional<std::uint16_t> spawner_frame_count;
    friend bool operator==(const TerrainAssetEntry&, const TerrainAssetEntry&) = default;
};

struct TerrainAssetCatalog {
    std::map<std::string, TerrainAssetEntry> entries;  // by trimmed, ASCII-upper-cased type ID

    // Writes the radar colours into the types and builds the catalog.
    static TerrainAssetCatalog bind(std::span<TerrainObjectArt> types, TerrainArtSource& source,
                                    std::string_view theater_extension, bool restoring_save);

    std::optional<std::uint16_t> frame_count(std::string_view name) const;
    std::optional<std::string> shape_filename(std::string_view name) const;
    void hash(util::save::StateHasher& h) const;

private:
    const TerrainAssetEntry* find(std::string_view name) const;
};

namespace terrain_asset_catalog {
// "tem", "sno", "urb", "ubn", "des", "lun" (any case) to the theater name.
std::optional<std::string_view> theater_name_of_extension(std::string_view extension);
// A raw "RadarColor" value: three integers after cutting to 63 bytes and trimming.
std::optional<RadarRgb> parse_radar_color(std::string_view raw);
}  // namespace terrain_asset_catalog

}  // namespace zarnik::rules::art
