#include "map/files/packed.h"

#include <limits>
#include <set>

#include "map/files/map_header.h"
#include "map/files/map_ini.h"
#include "map/files/map_log.h"
#include "rules/ini/ini_value.h"
#include "util/codecs/lzo.h"

namespace zarnik::map::files {

namespace {

constexpr std::size_t kRecordBytes = 11;

std::int16_t le_i16(const std::uint8_t* p) { return static_cast<std::int16_t>(p[0] | (p[1] << 8)); }
std::int32_t le_i32(const std::uint8_t* p) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                                     (static_cast<std::uint32_t>(p[2]) << 16) |
                                     (static_cast<std::uint32_t>(p[3]) << 24));
}

std::optional<std::uint8_t> grid_byte(const std::vector<std::uint8_t>& bytes, bool large, std::uint16_t x,
                                      std::uint16_t y) noexcept {
    const unsigned s = large ? 10 : 9;
    if (x >= (1u << s) || y >= (1u << s)) return std::nullopt;
    const std::size_t at = (static_cast<std::size_t>(y) << s) + x;
    if (at >= bytes.size()) return std::nullopt;
    return bytes[at];
}

}  // namespace

std::optional<std::uint8_t> OverlayIdentityPack::read_byte(std::uint16_t x, std::uint16_t y) const noexcept {
    return grid_byte(bytes, large, x, y);
}

std::optional<std::uint8_t> OverlayDataPack::read_byte(std::uint16_t x, std::uint16_t y) const noexcept {
    return grid_byte(bytes, large, x, y);
}

OverlayDataPack OverlayDataPack::from_cells(
    std::span<const std::tuple<std::uint16_t, std::uint16_t, std::uint8_t>> cells) {
    OverlayDataPack pack;
    pack.large = std::any_of(cells.begin(), cells.end(),
                             [](const auto& c) { return std::get<0>(c) >= 512 || std::get<1>(c) >= 512; });
    const CellGrid grid{pack.large};
    pack.bytes.assign(grid.cell_count(), 0);
    for (const auto& [x, y, value] : cells) {
        if (x >= grid.side() || y >= grid.side()) continue;
        pack.bytes[(static_cast<std::size_t>(y) << grid.shift()) + x] = value;
    }
    pack.present = true;
    return pack;
}

std::expected<AuthoredOverlayPackReceipt, OverlayPacksAlreadyConsumed> AuthoredOverlayPackSlot::take() {
    if (!packs_) return std::unexpected(OverlayPacksAlreadyConsumed{});
    AuthoredOverlayPackReceipt receipt = std::move(*packs_);
    packs_.reset();
    return receipt;
}

std::expected<ParsedIsoMapPack, MapError> decode_iso_map_pack_text(std::string_view text, bool large) {
    if (text.empty()) return std::unexpected(MapError::missing_iso_map_pack());
    const CellGrid grid{large};
    const std::uint64_t cells = grid.cell_count();
    const std::size_t budget = kRecordBytes * cells + 4;

    ParsedIsoMapPack out;
    // At most one record per cell of the grid. Reserving that much address
    // space up front costs nothing until a page is touched and saves the
    // copies of growing record by record.
    out.cells.reserve(static_cast<std::size_t>(cells));
    out.lookups.reserve(static_cast<std::size_t>(cells));
    std::vector<std::uint8_t> pending;
    std::size_t at = 0;  // first unread pending byte
    bool terminated = false;
    std::size_t records = 0;

    auto result = packed::decoded_blocks<MapError>(
        text, budget, packed::ZeroHeader::Ends,
        [](std::span<const std::uint8_t> in, std::span<std::uint8_t> o) -> std::expected<std::size_t, MapError> {
            auto n = util::codecs::lzo::lzo1x_decompress(in, o);
            if (!n) return std::unexpected(MapError::lzo_error(n.error()));
            return *n;
        },
        [](std::size_t unpacked, std::size_t remaining) -> std::optional<MapError> {
            if (unpacked > remaining) return MapError::lzo_error(util::codecs::lzo::LzoError::output_overflow());
            return std::nullopt;
        },
        [&](std::span<const std::uint8_t> block, std::size_t) {
            if (at > 0) {
                pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(at));
                at = 0;
            }
            pending.insert(pending.end(), block.begin(), block.end());
            while (pending.size() - at >= 4) {
                const std::uint8_t* p = pending.data() + at;
                const std::int16_t x = le_i16(p);
                const std::int16_t y = le_i16(p + 2);
                if (x == 0 && y == 0) {
                    terminated = true;
                    return false;
                }
                if (pending.size() - at < kRecordBytes) break;
                IsoMapPackLookup lookup;
                lookup.raw_x = x;
                lookup.raw_y = y;
                lookup.cell = grid.canonical_coord(x, y);
                if (lookup.cell) {
                    out.cells.push_back(MapCell{le_i32(p + 4), lookup.cell->first, lookup.cell->second, p[8], p[9],
                                                p[10]});
                }
                out.lookups.push_back(lookup);
                ++records;
                at += kRecordBytes;
            }
            return true;
        });
    if (!result) return std::unexpected(result.error());
    if (!terminated) {
        const std::size_t left = pending.size() - at;
        bool fails = false;
        if (records == 0) {
            fails = left > 0;
        } else if (left >= 4) {
            fails = true;
        } else if (left > 0) {
            fails = std::any_of(pending.begin() + static_cast<std::ptrdiff_t>(at), pending.end(),
                                [](std::uint8_t b) { return b != 0; });
        }
        if (fails) return std::unexpected(MapError::cell_data_truncated(left < 4 ? 4 : kRecordBytes, left));
    }

    // Statistics for the log line; tile indexes are mostly small, so a
    // bitmap counts the distinct ones and a set takes the rest.
    std::size_t negative = 0, none = 0;
    std::int64_t min = -1, max = -1;
    std::vector<std::uint64_t> seen(65536 / 64, 0);
    std::size_t distinct = 0;
    std::set<std::int32_t> others;
    for (const auto& c : out.cells) {
        const std::int32_t t = c.tile_index;
        if (t < 0) ++negative;
        if (t == 0xFFFF) ++none;
        if (min == -1 && max == -1 && distinct == 0) min = max = t;
        min = std::min<std::int64_t>(min, t);
        max = std::max<std::int64_t>(max, t);
        if (t >= 0 && t < 65536) {
            std::uint64_t& word = seen[static_cast<std::size_t>(t) >> 6];
            const std::uint64_t bit = std::uint64_t{1} << (t & 63);
            if (!(word & bit)) {
                word |= bit;
                ++distinct;
            }
        } else if (others.insert(t).second) {
            ++distinct;
        }
    }
    map_log::info(
        "IsoMapPack5: {} cells, {} raw-negative, {} positive-0xFFFF no-tile, tile_index min={}, max={}, distinct={}",
        out.cells.size(), negative, none, min, max, distinct);
    return out;
}

std::expected<ParsedIsoMapPack, MapError> parse_iso_map_pack(const rules::ini::IniFile& ini, std::int32_t width,
                                                             std::int32_t height) {
    const rules::ini::IniSection* section = map_ini::find_section(ini, "IsoMapPack5");
    if (section == nullptr) return std::unexpected(MapError::missing_iso_map_pack());
    return decode_iso_map_pack_text(map_ini::read_packed_text(*section), is_large_map(width, height));
}

std::optional<std::vector<std::uint8_t>> decode_pack_section(const rules::ini::IniFile& ini, std::string_view name,
                                                             bool large) {
    const rules::ini::IniSection* section = map_ini::find_section(ini, name);
    if (section == nullptr) return std::nullopt;
    const std::string text = map_ini::read_packed_text(*section);
    if (text.empty()) return std::nullopt;
    const std::size_t budget = CellGrid{large}.cell_count();
    std::vector<std::uint8_t> out;
    auto result = packed::decoded_blocks<util::codecs::lcw::LcwError>(
        text, budget, packed::ZeroHeader::Skipped,
        [](std::span<const std::uint8_t> in, std::span<std::uint8_t> o) { return util::codecs::lcw::lcw_decompress(in, o); },
        [](std::size_t unpacked, std::size_t remaining) -> std::optional<util::codecs::lcw::LcwError> {
            const std::size_t limit = std::max<std::size_t>(remaining, 8192);
            if (unpacked > limit) return util::codecs::lcw::LcwError::output_overflow(unpacked, limit);
            return std::nullopt;
        },
        [&](std::span<const std::uint8_t> block, std::size_t) {
            out.insert(out.end(), block.begin(), block.end());
            return out.size() < budget;
        });
    if (!result) {
        map_log::warn("{} LCW decompress failed: {}", name, result.error().display());
        return std::nullopt;
    }
    return out;
}

ParsedOverlayPacks parse_overlay_packs(const rules::ini::IniFile& ini, bool large) {
    ParsedOverlayPacks out;
    if (auto identity = decode_pack_section(ini, "OverlayPack", large)) {
        out.identity.bytes = std::move(*identity);
        out.identity.large = large;
    }
    if (auto data = decode_pack_section(ini, "OverlayDataPack", large)) {
        out.data.bytes = std::move(*data);
        out.data.present = true;
        out.data.large = large;
    }
    const CellGrid grid{large};
    const std::size_t limit = std::min<std::size_t>(out.identity.bytes.size(), grid.cell_count());
    for (std::size_t j = 0; j < limit; ++j) {
        const std::uint8_t id = out.identity.bytes[j];
        if (id == 255) continue;
        const auto x = static_cast<std::uint16_t>(j & (grid.side() - 1));
        const auto y = static_cast<std::uint16_t>(j >> grid.shift());
        const std::size_t at = (static_cast<std::size_t>(y) << grid.shift()) + x;
        const std::uint8_t data = at < out.data.bytes.size() ? out.data.bytes[at] : 0;
        out.entries.push_back({x, y, id, data});
    }
    map_log::info("Parsed {} overlay entries from OverlayPack", out.entries.size());
    return out;
}

std::vector<TerrainObject> parse_terrain_objects(const rules::ini::IniFile& ini, std::int32_t format) {
    std::vector<TerrainObject> out;
    const rules::ini::IniSection* section = map_ini::find_section(ini, "Terrain");
    if (section == nullptr) {
        map_log::trace("No [Terrain] section in map");
        return out;
    }
    const std::int32_t divisor = format < 4 ? 128 : 1000;
    for (const std::string& key : section->key_order()) {
        auto name = map_ini::read_name(*section, key, 128);
        if (!name) continue;
        const std::int32_t k = rules::ini::ini_value::crt_atoi(key);
        out.push_back({static_cast<std::int16_t>(k % divisor), static_cast<std::int16_t>(k / divisor),
                       std::string(*name)});
    }
    map_log::info("Parsed {} terrain objects from [Terrain]", out.size());
    return out;
}

std::vector<MapSmudgeEntry> parse_smudges(const rules::ini::IniFile& ini) {
    std::vector<MapSmudgeEntry> out;
    const rules::ini::IniSection* section = map_ini::find_section(ini, "Smudge");
    if (section == nullptr) return out;
    for (const std::string& key : section->key_order()) {
        auto value = map_ini::read_name(*section, key, 128);
        if (!value) continue;
        auto pieces = map_ini::split_fields(*value);
        if (pieces.size() < 3) continue;
        if (pieces.size() >= 4 && rules::ini::ini_value::crt_atoi(pieces[3]) != 0) continue;
        std::string name(pieces[0]);
        for (char& c : name)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        out.push_back({std::move(name), static_cast<std::int16_t>(rules::ini::ini_value::crt_atoi(pieces[1])),
                       static_cast<std::int16_t>(rules::ini::ini_value::crt_atoi(pieces[2]))});
    }
    return out;
}

}  // namespace zarnik::map::files
