#include "map/files/map_export.h"

#include <algorithm>
#include <array>
#include <set>

#include <fmt/format.h>

#include "util/codecs/base64.h"
#include "util/codecs/lcw.h"
#include "util/codecs/lzo.h"
#include "util/text/ascii.h"
#include "util/text/utf8.h"

namespace zarnik::map::files {

namespace {

constexpr std::size_t kBlockBytes = 8192;

std::string filtered_name(std::string_view name) {
    std::string out;
    for (std::size_t at = 0; at < name.size();) {
        const std::size_t start = at;
        const char32_t c = util::text::utf8::decode_at(name, at);
        if (c == U';' || c < 0x20 || (c >= 0x7F && c <= 0x9F)) continue;
        out.append(name.substr(start, at - start));
    }
    return out;
}

void push_record(std::vector<std::uint8_t>& out, const MapCell& c) {
    const auto tile = static_cast<std::uint32_t>(c.tile_index);
    const std::uint8_t rec[11] = {static_cast<std::uint8_t>(c.x),        static_cast<std::uint8_t>(c.x >> 8),
                                  static_cast<std::uint8_t>(c.y),        static_cast<std::uint8_t>(c.y >> 8),
                                  static_cast<std::uint8_t>(tile),       static_cast<std::uint8_t>(tile >> 8),
                                  static_cast<std::uint8_t>(tile >> 16), static_cast<std::uint8_t>(tile >> 24),
                                  c.sub_tile,                            c.level,
                                  c.ice_byte};
    out.insert(out.end(), std::begin(rec), std::end(rec));
}

}  // namespace

void push_pack(std::string& text, std::string_view section, std::span<const std::uint8_t> bytes) {
    const std::string encoded = util::codecs::base64_encode(bytes);
    fmt::format_to(std::back_inserter(text), "[{}]\n", section);
    for (std::size_t at = 0, k = 1; at < encoded.size(); at += 70, ++k) {
        fmt::format_to(std::back_inserter(text), "{}={}\n", k, std::string_view(encoded).substr(at, 70));
    }
    text += '\n';
}

std::string multiplayer_map_text(const MapFile& map, std::string_view name, std::uint32_t min_players,
                                 std::uint32_t max_players, std::optional<ExportPreview> preview,
                                 const std::optional<PreviewSourceBounds>& bounds) {
    std::string t;
    auto out = std::back_inserter(t);
    const MapHeader& h = map.header;
    fmt::format_to(out,
                   "[Basic]\nName={}\nNewINIFormat=4\nMultiplayerOnly=1\nOfficial=no\nGameMode=standard\n"
                   "MinPlayer={}\nMaxPlayer={}\nMinPlayers={}\nMaxPlayers={}\n\n",
                   filtered_name(name), min_players, max_players, min_players, max_players);
    fmt::format_to(out, "[Map]\nTheater={}\nSize=0,0,{},{}\nLocalSize={},{},{},{}\n\n", h.theater, h.width,
                   h.height, h.local_size.x, h.local_size.y, h.local_size.width, h.local_size.height);

    // Retained sections; those this call writes from the map's records are
    // left out here, or they would appear twice (a second IsoMapPack5 or
    // OverlayPack would be joined into the first and corrupt the cells).
    const bool writes_preview = preview && preview->width != 0 &&
                                preview->rgba.size() == static_cast<std::uint64_t>(preview->width) * preview->height * 4;
    std::vector<std::string_view> written = {"Basic",       "Map",           "Waypoints",      "Terrain",
                                             "ZarnDerelicts", "OverlayPack", "OverlayDataPack", "IsoMapPack5"};
    if (bounds) written.push_back("Header");
    if (writes_preview) {
        written.push_back("Preview");
        written.push_back("PreviewPack");
    }
    auto has_category = [&](EntityCategory c) {
        return std::any_of(map.entities.begin(), map.entities.end(), [&](const MapEntity& e) { return e.category == c; });
    };
    if (has_category(EntityCategory::Structure)) written.push_back("Structures");
    if (has_category(EntityCategory::Unit)) written.push_back("Units");
    if (has_category(EntityCategory::Infantry)) written.push_back("Infantry");
    if (has_category(EntityCategory::Aircraft)) written.push_back("Aircraft");
    for (const auto& section : map.ini.sections()) {
        if (std::any_of(written.begin(), written.end(),
                        [&](std::string_view w) { return util::text::ascii::iequals(w, section.name()); })) {
            continue;
        }
        fmt::format_to(out, "[{}]\n", section.name());
        for (const std::string& key : section.key_order()) {
            if (auto v = section.get(key)) fmt::format_to(out, "{}={}\n", key, *v);
        }
        t += '\n';
    }

    if (bounds) {
        fmt::format_to(out, "[Header]\nStartX={}\nStartY={}\nWidth={}\nHeight={}\nNumberStartingPoints={}\n",
                       bounds->origin_x, bounds->origin_y, bounds->width, bounds->height, bounds->start_points.size());
        for (std::size_t i = 0; i < bounds->start_points.size(); ++i) {
            fmt::format_to(out, "Waypoint{}={},{}\n", i + 1, bounds->start_points[i].x, bounds->start_points[i].y);
        }
        t += '\n';
    }

    if (writes_preview) {
        fmt::format_to(out, "[Preview]\nSize=0,0,{},{}\n\n", preview->width, preview->height);
        std::vector<std::uint8_t> rgb;
        rgb.reserve(preview->rgba.size() / 4 * 3);
        for (std::size_t i = 0; i < preview->rgba.size(); i += 4) {
            rgb.insert(rgb.end(), preview->rgba.begin() + static_cast<std::ptrdiff_t>(i),
                       preview->rgba.begin() + static_cast<std::ptrdiff_t>(i + 3));
        }
        push_pack(t, "PreviewPack", util::codecs::lzo::compress_chunks(rgb, kBlockBytes));
    }

    std::vector<Waypoint> waypoints;
    for (const auto& [n, w] : map.waypoints) waypoints.push_back(w);
    std::sort(waypoints.begin(), waypoints.end(), [](const Waypoint& a, const Waypoint& b) { return a.index < b.index; });
    t += "[Waypoints]\n";
    for (const auto& w : waypoints) {
        fmt::format_to(out, "{}={}\n", w.index, static_cast<std::uint64_t>(w.ry) * 1000 + w.rx);
    }
    t += "\n[Terrain]\n";
    for (const auto& o : map.terrain_objects) {
        fmt::format_to(out, "{}={}\n",
                       static_cast<std::uint64_t>(static_cast<std::uint16_t>(o.ry)) * 1000 +
                           static_cast<std::uint16_t>(o.rx),
                       o.name);
    }
    t += '\n';

    std::vector<std::size_t> derelicts;
    for (EntityCategory category :
         {EntityCategory::Structure, EntityCategory::Unit, EntityCategory::Infantry, EntityCategory::Aircraft}) {
        std::size_t n = 0;
        for (const MapEntity& e : map.entities) {
            if (e.category != category) continue;
            if (n == 0) {
                switch (category) {
                    case EntityCategory::Structure: t += "[Structures]\n"; break;
                    case EntityCategory::Unit: t += "[Units]\n"; break;
                    case EntityCategory::Infantry: t += "[Infantry]\n"; break;
                    case EntityCategory::Aircraft: t += "[Aircraft]\n"; break;
                }
            }
            const std::string prefix = fmt::format("{},{},{},{},{}", e.owner, e.type_name, e.health, e.x, e.y);
            const std::int32_t vet = e.veterancy.value_or(0);
            switch (category) {
                case EntityCategory::Unit:
                    fmt::format_to(out, "{}={},{},None,None,{},{},{},-1,1,0\n", n, prefix, e.facing, vet, e.group,
                                   e.on_bridge ? 1 : 0);
                    break;
                case EntityCategory::Infantry:
                    fmt::format_to(out, "{}={},{},None,{},None,{},{},{},1,0\n", n, prefix, e.subcell, e.facing, vet,
                                   e.group, e.on_bridge ? 1 : 0);
                    break;
                case EntityCategory::Structure:
                    fmt::format_to(out, "{}={},{},None,1,0,{},0,0,None,None,None,1,0\n", n, prefix, e.facing,
                                   e.powered ? 1 : 0);
                    if (e.structure.derelict) derelicts.push_back(n);
                    break;
                case EntityCategory::Aircraft:
                    fmt::format_to(out, "{}={},{},None,None,{},{},1,0\n", n, prefix, e.facing, vet, e.group);
                    break;
            }
            ++n;
        }
        if (n > 0) t += '\n';
    }
    if (!derelicts.empty()) {
        t += "[ZarnDerelicts]\n";
        for (std::size_t n : derelicts) fmt::format_to(out, "{}=yes\n", n);
        t += '\n';
    }

    const bool large = static_cast<std::int64_t>(h.width) + h.height > 512;
    const std::size_t side = large ? 1024 : 512;
    std::vector<std::uint8_t> ids(side * side, 0xFF);
    std::vector<std::uint8_t> data(side * side, 0);
    for (const OverlayEntry& o : map.overlays) {
        if (o.x >= side || o.y >= side) continue;
        ids[o.y * side + o.x] = o.overlay;
        data[o.y * side + o.x] = o.data;
    }
    push_pack(t, "OverlayPack", util::codecs::lcw::compress_chunks(ids, kBlockBytes));
    push_pack(t, "OverlayDataPack", util::codecs::lcw::compress_chunks(data, kBlockBytes));

    std::vector<std::uint8_t> cells;
    cells.reserve(map.iso_map_pack.cells.size() * 11);
    for (const MapCell& c : map.iso_map_pack.cells) push_record(cells, c);
    push_pack(t, "IsoMapPack5", util::codecs::lzo::compress_chunks(cells, kBlockBytes));
    return t;
}

}  // namespace zarnik::map::files
