#pragma once
// The game's Unicode bitmap font: a table from every UTF-16 code unit to a
// glyph record, and the records, one-bit-per-pixel bitmaps with a width each.
// Glyphs decode to white-on-transparent RGBA.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "assets/store/asset_error.h"

namespace zarnik::assets::formats {

struct FntGlyph {
    // width * bitmap_rows RGBA pixels, row-major.
    std::vector<std::uint8_t> bitmap;
    // The 1-based glyph record number.
    std::uint32_t index = 0;
    std::uint32_t width = 0;
};

struct FntFile {
    static constexpr std::size_t kTableOffset = 28;
    static constexpr std::size_t kGlyphsOffset = 131'100;
    static constexpr std::uint32_t kMagic = 0x546E6F66;  // "fonT"
    // A glyph record shared by this many code units is the font's placeholder.
    static constexpr std::uint32_t kSharedUses = 64;
    static constexpr std::uint64_t kDecodedBudget = 268'435'456;

    std::unordered_map<std::uint16_t, FntGlyph> glyphs;
    // Record numbers of placeholder glyphs, ascending.
    std::vector<std::uint32_t> shared_glyphs;
    // SHA-256 (hex) and length of the file; only for a font read from a file.
    std::optional<std::string> digest;
    std::optional<std::size_t> file_len;
    std::uint32_t cell_height = 0;
    std::uint32_t bitmap_rows = 0;
    std::uint32_t bytes_per_row = 0;
    std::uint32_t glyph_stride = 0;

    static std::expected<FntFile, store::AssetError> from_bytes(std::span<const std::uint8_t> bytes);
    // A font with no glyphs.
    static FntFile blank(std::uint32_t cell_height, std::uint32_t bitmap_rows);

    const FntGlyph* glyph(std::uint16_t code_unit) const;
    // Whether the code unit has a glyph that is not a placeholder.
    bool draws(std::uint16_t code_unit) const;
    std::vector<std::pair<std::uint16_t, const FntGlyph*>> drawn_codepoints() const;
    // Pixel width of one line of UTF-8 text, one pixel between glyphs.
    std::uint32_t text_width(std::string_view text) const;

private:
    bool shared(std::uint32_t index) const;
};

namespace fnt_file {

inline constexpr std::string_view kLogTarget = "zarnik_assets::assets::fnt_file";

// width * rows RGBA pixels from a record's bitmap bytes; bits past the record
// are clear.
std::vector<std::uint8_t> decode_glyph_bitmap(std::span<const std::uint8_t> bitmap, std::uint32_t width,
                                              std::uint32_t rows, std::uint32_t bytes_per_row);

}  // namespace fnt_file
}  // namespace zarnik::assets::formats
