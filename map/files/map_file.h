#pragma once
// One parsed scenario map, read from classic map INI text, loose or as the map
// member of a MIX archive, from the player's own files or from a peer.

#include <cstdint>
#include <expected>
#include <map>
#include <span>
#include <vector>

#include "assets/archive/mix_archive.h"
#include "map/files/basic.h"
#include "map/files/entities.h"
#include "map/files/map_error.h"
#include "map/files/map_header.h"
#include "map/files/packed.h"
#include "map/files/preview.h"
#include "map/files/triggers.h"
#include "map/files/waypoints.h"
#include "rules/ini/ini_parser.h"

namespace zarnik::map::files {

struct MapFile {
    MapHeader header;
    BasicSection basic;
    RankingSection ranking;
    SpecialFlagsSection special_flags;
    PreviewSection preview;
    ParsedIsoMapPack iso_map_pack;
    std::vector<MapEntity> entities;
    std::vector<OverlayEntry> overlays;
    AuthoredOverlayPackSlot authored_overlay_packs;
    std::vector<MapSmudgeEntry> smudges;
    std::vector<TerrainObject> terrain_objects;
    WaypointMap waypoints;
    TagTable tags;
    TriggerTable triggers;
    EventTable events;
    ActionTable actions;
    LocalVariableTable local_variables;
    rules::ini::IniFile ini;

    // `dialect` is the loader rules of the rule set the map is played with.
    static std::expected<MapFile, MapError> from_bytes(std::span<const std::uint8_t> bytes,
                                                       rules::ini::IniDialect dialect);
    static std::expected<MapFile, MapError> from_ini(rules::ini::IniFile ini);
    static std::expected<MapFile, MapError> with_additions(MapFile map, std::span<const rules::ini::IniFile> additions);
    // Makes sure the home waypoint ([Basic] HomeCell, else 699) exists off (0, 0).
    void initialize_authored_home_waypoint();

    // The grid the map's cells live on.
    CellGrid grid() const { return CellGrid{is_large_map(header.width, header.height)}; }
};

// Map text or a MIX holding one, from the player's installation or folders.
// Every reader below takes the INI dialect of the rule set the map is read for.
std::expected<rules::ini::IniFile, MapError> ini_from_file_bytes(std::vector<std::uint8_t> bytes,
                                                                rules::ini::IniDialect dialect);
// Map text (or, when `allow_archive`, a MIX) received from a peer or service.
std::expected<rules::ini::IniFile, MapError> ini_from_transfer_bytes(std::vector<std::uint8_t> bytes, bool allow_archive,
                                                                    rules::ini::IniDialect dialect);
// The map member of an archive; `strict` for transfers.
std::expected<rules::ini::IniFile, MapError> pick_map_ini(const assets::archive::MixArchive& archive, bool strict,
                                                         rules::ini::IniDialect dialect);

// TAB, LF, CR, printable ASCII or 0x80 and above.
bool is_clean_ini_byte(std::uint8_t b);

}  // namespace zarnik::map::files
