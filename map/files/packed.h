#pragma once
// The packed sections of a map: [IsoMapPack5] (11-byte cell records in LZO1X
// blocks) and the two overlay packs (one byte per cell in LCW blocks), all
// base64 text over numbered lines; and the plain [Terrain] and [Smudge] lists.
// Every decoder works against a byte budget derived from the grid, so no block
// header can make it produce more.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "map/files/map_error.h"
#include "rules/ini/ini_parser.h"
#include "util/codecs/base64.h"
#include "util/codecs/lcw.h"
#include "util/save/saved.h"

namespace zarnik::map::files {

struct MapCell {
    std::int32_t tile_index = 0;
    std::uint16_t x = 0;
    std::uint16_t y = 0;
    std::uint8_t sub_tile = 0;
    std::uint8_t level = 0;
    std::uint8_t ice_byte = 0;
    friend bool operator==(const MapCell&, const MapCell&) = default;
};

struct IsoMapPackLookup {
    std::optional<std::pair<std::uint16_t, std::uint16_t>> cell;
    std::int16_t raw_x = 0;
    std::int16_t raw_y = 0;
    friend bool operator==(const IsoMapPackLookup&, const IsoMapPackLookup&) = default;
};

struct ParsedIsoMapPack {
    std::vector<MapCell> cells;
    std::vector<IsoMapPackLookup> lookups;
    friend bool operator==(const ParsedIsoMapPack&, const ParsedIsoMapPack&) = default;
};

struct OverlayEntry {
    std::uint16_t x = 0;
    std::uint16_t y = 0;
    std::uint8_t overlay = 0;
    std::uint8_t data = 0;
    friend bool operator==(const OverlayEntry&, const OverlayEntry&) = default;
};

struct OverlayIdentityPack {
    std::vector<std::uint8_t> bytes;  // row after row; 255 means no overlay
    bool large = false;
    std::optional<std::uint8_t> read_byte(std::uint16_t x, std::uint16_t y) const noexcept;
    friend bool operator==(const OverlayIdentityPack&, const OverlayIdentityPack&) = default;
};

struct OverlayDataPack {
    std::vector<std::uint8_t> bytes;
    bool present = false;
    bool large = false;
    std::optional<std::uint8_t> read_byte(std::uint16_t x, std::uint16_t y) const noexcept;
    std::uint8_t byte_at(std::uint16_t x, std::uint16_t y) const noexcept { return read_byte(x, y).value_or(0); }
    // A pack with each (x, y, value) written in; large when any x or y is 512 or more.
    static OverlayDataPack from_cells(std::span<const std::tuple<std::uint16_t, std::uint16_t, std::uint8_t>> cells);
    friend bool operator==(const OverlayDataPack&, const OverlayDataPack&) = default;
};

struct AuthoredOverlayPackReceipt {
    OverlayIdentityPack identity;
    OverlayDataPack data;
};

// The decoded overlay packs, held until the load pipeline takes them once.
class AuthoredOverlayPackSlot {
public:
    AuthoredOverlayPackSlot() = default;
    AuthoredOverlayPackSlot(OverlayIdentityPack identity, OverlayDataPack data)
        : packs_(AuthoredOverlayPackReceipt{std::move(identity), std::move(data)}) {}
    bool is_full() const noexcept { return packs_.has_value(); }
    const AuthoredOverlayPackReceipt* peek() const noexcept { return packs_ ? &*packs_ : nullptr; }
    std::expected<AuthoredOverlayPackReceipt, OverlayPacksAlreadyConsumed> take();
    friend bool operator==(const AuthoredOverlayPackSlot& a, const AuthoredOverlayPackSlot& b) {
        if (a.packs_.has_value() != b.packs_.has_value()) return false;
        return !a.packs_ || (a.packs_->identity == b.packs_->identity && a.packs_->data == b.packs_->data);
    }

private:
    std::optional<AuthoredOverlayPackReceipt> packs_;
};

struct TerrainObject {
    std::int16_t rx = 0;
    std::int16_t ry = 0;
    std::string name;
    friend bool operator==(const TerrainObject&, const TerrainObject&) = default;
    ZARNIK_SAVED(TerrainObject, rx, ry, name)
};

struct MapSmudgeEntry {
    std::string name;
    std::int16_t rx = 0;
    std::int16_t ry = 0;
    friend bool operator==(const MapSmudgeEntry&, const MapSmudgeEntry&) = default;
};

namespace packed {

// Where the block stream of a packed section ends and how its budget binds.
enum class ZeroHeader { Ends, Skipped };

// Reads the block stream of `text` (lenient base64): for each block, checks
// `budget_refuses(unpacked, remaining)` (an error ends the stream), decodes it
// with `decompress(input, zero-filled output)` and hands the kept bytes (at
// most the remaining budget) to `sink`, which may return false to stop.
template <typename Error, typename Decompress, typename BudgetCheck, typename Sink>
std::expected<void, Error> decoded_blocks(std::string_view text, std::size_t budget, ZeroHeader zero,
                                          Decompress&& decompress, BudgetCheck&& budget_refuses, Sink&& sink) {
    util::codecs::PackedSectionBytes bytes(text);
    std::vector<std::uint8_t> in;
    std::vector<std::uint8_t> out;
    std::size_t remaining = budget;
    for (;;) {
        std::uint8_t header[4];
        if (bytes.read(header) < 4) return {};
        const std::size_t packed_len = header[0] | (header[1] << 8);
        const std::size_t unpacked_len = header[2] | (header[3] << 8);
        if (packed_len == 0 && unpacked_len == 0) {
            if (zero == ZeroHeader::Ends) return {};
            continue;
        }
        in.resize(packed_len);
        if (bytes.read(in) < packed_len) return {};
        if (auto refused = budget_refuses(unpacked_len, remaining)) return std::unexpected(*refused);
        out.assign(unpacked_len, 0);
        auto produced = decompress(std::span<const std::uint8_t>(in), std::span<std::uint8_t>(out));
        if (!produced) return std::unexpected(Error(std::move(produced.error())));
        const std::size_t keep = std::min({*produced, remaining, unpacked_len});
        remaining -= keep;
        if (!sink(std::span<const std::uint8_t>(out.data(), keep), remaining)) return {};
    }
}

}  // namespace packed

// [IsoMapPack5] of a map `width` x `height`.
std::expected<ParsedIsoMapPack, MapError> parse_iso_map_pack(const rules::ini::IniFile& ini, std::int32_t width,
                                                             std::int32_t height);
// The same over the joined packed text (the decoder itself; benchmarks call it).
std::expected<ParsedIsoMapPack, MapError> decode_iso_map_pack_text(std::string_view packed_text, bool large);

// One overlay pack: LCW blocks within one byte per cell; none when absent,
// empty or undecodable (logged).
std::optional<std::vector<std::uint8_t>> decode_pack_section(const rules::ini::IniFile& ini, std::string_view section,
                                                             bool large);

struct ParsedOverlayPacks {
    OverlayIdentityPack identity;
    std::vector<OverlayEntry> entries;
    OverlayDataPack data;
};
ParsedOverlayPacks parse_overlay_packs(const rules::ini::IniFile& ini, bool large);

std::vector<TerrainObject> parse_terrain_objects(const rules::ini::IniFile& ini, std::int32_t format);
std::vector<MapSmudgeEntry> parse_smudges(const rules::ini::IniFile& ini);

}  // namespace zarnik::map::files
