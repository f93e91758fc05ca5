#pragma once
// Writes small scenario maps for tests: packed sections (11-byte cell
// records, overlay bytes, preview pixels) as block streams in base64 lines,
// and map INI text around them.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace zarnik::testsupport {

using MapBytes = std::vector<std::uint8_t>;

struct IsoRecord {
    std::int16_t x = 0;
    std::int16_t y = 0;
    std::int32_t tile = 0;
    std::uint8_t sub_tile = 0;
    std::uint8_t level = 0;
    std::uint8_t ice = 0;
};

// The 11-byte little-endian records, back to back.
MapBytes iso_records(const std::vector<IsoRecord>& records);

// Blocks of a u16 packed length, a u16 unpacked length and the data, with
// the data stored as-is (an LZO1X literal run or an LCW literal copy).
MapBytes lzo_literal_blocks(const MapBytes& raw, std::size_t block = 8192);
MapBytes lcw_literal_blocks(const MapBytes& raw, std::size_t block = 8192);
// One block with the given header and data, for broken streams.
MapBytes raw_block(std::uint16_t packed, std::uint16_t unpacked, const MapBytes& data);

// "[name]" and numbered lines of `width` base64 characters.
std::string packed_section(std::string_view name, const MapBytes& stream, std::size_t width = 70);

// A map INI: [Map] with the size and a local size, [IsoMapPack5] from the
// records, and `extra` text appended as it is.
std::string map_text(int width, int height, const std::vector<IsoRecord>& records, std::string_view extra = {});

}  // namespace zarnik::testsupport
