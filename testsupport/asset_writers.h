#pragma once
// Small writers of the classic asset formats, for test fixtures: palettes,
// voxel lighting palettes, SHP sprites (raw and run-length frames), TMP
// terrain templates, FNT fonts, AUD sounds, IMA ADPCM blocks, WAV files and
// audio index/bag pairs. Each writes exactly what it is told, so tests can
// also build broken files by overriding a field.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace zarnik::testsupport {

using Bytes = std::vector<std::uint8_t>;
using Rgb = std::array<std::uint8_t, 3>;

// --- little-endian appends ---
void put_u8(Bytes& out, std::uint8_t v);
void put_u16(Bytes& out, std::uint16_t v);
void put_u32(Bytes& out, std::uint32_t v);
void put_bytes(Bytes& out, std::span<const std::uint8_t> bytes);
void set_u32(Bytes& out, std::size_t offset, std::uint32_t v);

// --- palettes ---
// 768 bytes: the given 6-bit triples in index order, the rest 0.
Bytes write_pal(const std::vector<Rgb>& entries);
// Header, a zero palette and the tables (section_count is tables.size() / 256
// unless given).
Bytes write_vpl(std::uint32_t remap_start, std::uint32_t remap_end, const Bytes& tables,
                std::optional<std::uint32_t> section_count = std::nullopt);

// --- SHP ---
struct ShpFrameDef {
    std::uint16_t x = 0;
    std::uint16_t y = 0;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    // Stored as given; run-length encoded when bit 1 is set and `raw_data` is empty.
    std::uint8_t flags = 0;
    Rgb radar{};
    // width * height palette indexes.
    Bytes pixels;
    // Written instead of the encoded pixels when set.
    std::optional<Bytes> raw_data;
    // Points the frame at another frame's data instead of its own.
    std::optional<std::size_t> share_data_of;
    // Overrides the data offset written in the header.
    std::optional<std::uint32_t> data_offset;
};
// One scanline per row: a u16 length then the codes, runs of 0 as (0, n).
Bytes encode_shp_rle(std::span<const std::uint8_t> pixels, std::size_t width, std::size_t height);
Bytes write_shp(std::uint16_t canvas_width, std::uint16_t canvas_height, const std::vector<ShpFrameDef>& frames);

// --- TMP ---
struct TmpExtraDef {
    std::int32_t x = 0;  // absolute, like the cell's x
    std::int32_t y = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    Bytes color;
    std::optional<Bytes> depth;  // written when the cell has depth
};
struct TmpCellDef {
    std::int32_t x = 0;
    std::int32_t y = 0;
    // The packed diamond rows (diamond_byte_count bytes).
    Bytes diamond_color;
    std::optional<Bytes> diamond_depth;
    std::optional<TmpExtraDef> extra;
    bool flag_bit2 = false;
    std::uint8_t height_level = 0;
    std::uint8_t land_type = 0;
    std::uint8_t ramp_type = 0;
    Rgb radar_left{};
    Rgb radar_right{};
    // Makes this cell's table entry point at an earlier cell's header.
    std::optional<std::size_t> share_of;
};
std::size_t diamond_byte_count(std::uint32_t tile_width, std::uint32_t tile_height);
// Cells in cell index order; nullopt is an empty cell (offset 0).
Bytes write_tmp(std::uint32_t template_width, std::uint32_t template_height, std::uint32_t tile_width,
                std::uint32_t tile_height, const std::vector<std::optional<TmpCellDef>>& cells);

// --- FNT ---
struct FntGlyphDef {
    std::uint8_t width = 0;
    // bitmap_rows * bytes_per_row bytes, one bit per pixel, MSB leftmost.
    Bytes bitmap;
};
struct FntDef {
    std::uint32_t bytes_per_row = 1;
    std::uint32_t bitmap_rows = 8;
    std::uint32_t cell_height = 8;
    std::optional<std::uint32_t> glyph_stride;  // default 1 + rows * bytes
    std::optional<std::uint32_t> glyph_count;   // default glyphs.size()
    std::vector<FntGlyphDef> glyphs;           // record 1 first
    // code unit -> 1-based record number
    std::vector<std::pair<std::uint16_t, std::uint16_t>> map;
};
Bytes write_fnt(const FntDef& def);

// --- IMA ADPCM ---
struct ImaEncoderState {
    std::int32_t predictor = 0;
    std::int32_t index = 0;
};
// Encodes samples to nibbles, two a byte, low nibble first (an odd count pads
// with a nibble of 0).
Bytes encode_ima_nibbles(std::span<const std::int16_t> samples, ImaEncoderState& state);
// Blocks of `block_size` bytes from interleaved samples: each block takes a
// header frame then enough frames for its groups (the last block is padded by
// repeating the last frame).
Bytes encode_ima_blocks(std::span<const std::int16_t> samples, std::size_t channels, std::size_t block_size);

// --- AUD ---
struct AudChunkDef {
    Bytes data;
    std::uint16_t declared_output = 0;
    std::uint32_t magic = 0x0000DEAF;
};
Bytes write_aud(std::uint16_t sample_rate, std::uint32_t uncompressed_size, std::uint8_t flags,
                std::uint8_t compression, const std::vector<AudChunkDef>& chunks);
// An IMA ADPCM AUD of the samples, in chunks of up to `chunk_samples`.
Bytes write_ima_aud(std::uint16_t sample_rate, std::span<const std::int16_t> samples, std::size_t chunk_samples = 1024);

// --- WAV ---
struct WavDef {
    std::uint16_t format_tag = 1;
    std::uint16_t channels = 1;
    std::uint32_t sample_rate = 22050;
    std::uint16_t block_align = 2;
    std::uint16_t bits_per_sample = 16;
    // For IMA ADPCM: written as cbSize 2 and this value.
    std::optional<std::uint16_t> samples_per_block;
    Bytes data;
    std::optional<std::uint32_t> declared_data_size;
};
Bytes write_wav(const WavDef& def);

// --- audio index and bag ---
struct BagEntryDef {
    std::string name;  // up to 16 bytes
    Bytes sample;
    std::uint32_t sample_rate = 22050;
    std::uint32_t flags = 0;
    std::uint32_t chunk_size = 0;
    // Overrides the offset / size written for the entry.
    std::optional<std::uint32_t> offset;
    std::optional<std::uint32_t> size;
};
struct AudioBagPair {
    Bytes idx;
    Bytes bag;
};
// `entry_size` 32 or 36; the first two words are written as given.
AudioBagPair write_audio_bag(const std::vector<BagEntryDef>& entries, std::uint32_t word0, std::uint32_t version,
                             std::size_t entry_size);

}  // namespace zarnik::testsupport
