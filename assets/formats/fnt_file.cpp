#include "assets/formats/fnt_file.h"

#include <algorithm>

#include <fmt/format.h>

#include "assets/store/asset_log.h"
#include "util/codecs/read_helpers.h"
#include "util/codecs/sha256.h"
#include "util/text/utf8.h"

namespace zarnik::assets::formats {

namespace {

store::AssetError fnt_error(std::string detail) { return store::AssetError::parse_error("FNT", std::move(detail)); }

}  // namespace

namespace fnt_file {

std::vector<std::uint8_t> decode_glyph_bitmap(std::span<const std::uint8_t> bitmap, std::uint32_t width,
                                              std::uint32_t rows, std::uint32_t bytes_per_row) {
    std::vector<std::uint8_t> out(std::size_t{width} * rows * 4, 0);
    for (std::uint32_t y = 0; y < rows; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            // A glyph wider than its row's bytes reads on into the next row's.
            const std::uint64_t at = std::uint64_t{y} * bytes_per_row + x / 8;
            if (at >= bitmap.size() || (bitmap[static_cast<std::size_t>(at)] & (0x80u >> (x % 8))) == 0) continue;
            std::fill_n(out.begin() + static_cast<std::ptrdiff_t>((std::size_t{y} * width + x) * 4), 4, 255);
        }
    }
    return out;
}

}  // namespace fnt_file

std::expected<FntFile, store::AssetError> FntFile::from_bytes(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < kGlyphsOffset) {
        return std::unexpected(fnt_error(fmt::format("file too small: {} < {}", bytes.size(), kGlyphsOffset)));
    }
    const std::uint32_t magic = *util::codecs::read_u32_le(bytes, 0);
    if (magic != kMagic) {
        return std::unexpected(fnt_error(fmt::format("bad magic: 0x{:08X}, expected 0x546E6F66", magic)));
    }
    FntFile font;
    font.bytes_per_row = *util::codecs::read_u32_le(bytes, 8);
    font.bitmap_rows = *util::codecs::read_u32_le(bytes, 12);
    font.cell_height = *util::codecs::read_u32_le(bytes, 16);
    const std::uint32_t glyph_count = *util::codecs::read_u32_le(bytes, 20);
    font.glyph_stride = *util::codecs::read_u32_le(bytes, 24);
    if (font.glyph_stride == 0 || font.bitmap_rows == 0 || font.bytes_per_row == 0) {
        return std::unexpected(fnt_error("zero-valued header field"));
    }
    if (font.bytes_per_row > 32 || font.bitmap_rows > 255) {
        return std::unexpected(fnt_error(fmt::format("glyph bitmap of {} rows of {} bytes is past 255 rows of 32",
                                                     font.bitmap_rows, font.bytes_per_row)));
    }
    const std::uint32_t bitmap_bytes = font.bitmap_rows * font.bytes_per_row;
    if (font.glyph_stride <= bitmap_bytes) {
        return std::unexpected(fnt_error(fmt::format("glyph_stride {} holds less than its {} rows of {} bytes ({})",
                                                     font.glyph_stride, font.bitmap_rows, font.bytes_per_row,
                                                     1 + bitmap_bytes)));
    }
    if (font.glyph_stride != 1 + bitmap_bytes) {
        store::log::record(store::log::Level::Warn, fnt_file::kLogTarget,
                    "FNT glyph_stride {} != expected {} (1 + {} \u00d7 {}), using file value", font.glyph_stride,
                    1 + bitmap_bytes, font.bytes_per_row, font.bitmap_rows);
    }
    const auto area = bytes.subspan(kGlyphsOffset);
    if (area.size() < std::uint64_t{glyph_count} * font.glyph_stride) {
        return std::unexpected(fnt_error(fmt::format("file too small for {} glyphs of {} bytes: {}", glyph_count,
                                                     font.glyph_stride, bytes.size())));
    }

    // The record of code unit c, or nothing when it has none that fits with a width.
    const auto record_of = [&](std::uint32_t c) -> std::optional<std::pair<std::uint16_t, std::span<const std::uint8_t>>> {
        const std::uint16_t n = *util::codecs::read_u16_le(bytes, kTableOffset + 2 * std::size_t{c});
        if (n == 0) return std::nullopt;
        const std::uint64_t start = std::uint64_t{n - 1u} * font.glyph_stride;
        if (start + font.glyph_stride > area.size()) return std::nullopt;
        const auto record = area.subspan(static_cast<std::size_t>(start), font.glyph_stride);
        if (record[0] == 0) return std::nullopt;
        return std::pair{n, record};
    };
    // The decoded size is totalled before any glyph is decoded: code units may
    // all share one large record.
    std::uint64_t decoded = 0;
    for (std::uint32_t c = 0; c < 65536; ++c) {
        if (const auto found = record_of(c)) {
            decoded += std::uint64_t{found->second[0]} * font.bitmap_rows * 4;
            if (decoded > kDecodedBudget) return std::unexpected(fnt_error("glyphs decode to more than 268435456 bytes"));
        }
    }
    std::unordered_map<std::uint32_t, std::uint32_t> uses;
    for (std::uint32_t c = 0; c < 65536; ++c) {
        const auto found = record_of(c);
        if (!found) continue;
        const auto [n, record] = *found;
        const std::uint8_t width = record[0];
        auto bitmap = fnt_file::decode_glyph_bitmap(record.subspan(1), width, font.bitmap_rows, font.bytes_per_row);
        ++uses[n];
        font.glyphs.emplace(static_cast<std::uint16_t>(c), FntGlyph{std::move(bitmap), n, width});
    }
    for (const auto& [number, count] : uses) {
        if (count >= kSharedUses) font.shared_glyphs.push_back(number);
    }
    std::sort(font.shared_glyphs.begin(), font.shared_glyphs.end());
    store::log::record(store::log::Level::Info, fnt_file::kLogTarget,
                "Parsed GAME.FNT: {} glyphs, cell_height={}, bitmap_rows={}, bytes_per_row={}", font.glyphs.size(),
                font.cell_height, font.bitmap_rows, font.bytes_per_row);
    font.digest = util::codecs::sha256_hex(bytes);
    font.file_len = bytes.size();
    return font;
}

FntFile FntFile::blank(std::uint32_t cell_height, std::uint32_t bitmap_rows) {
    FntFile font;
    font.cell_height = cell_height;
    font.bitmap_rows = bitmap_rows;
    font.bytes_per_row = 3;
    font.glyph_stride = 3 * bitmap_rows + 1;
    return font;
}

bool FntFile::shared(std::uint32_t index) const {
    return std::binary_search(shared_glyphs.begin(), shared_glyphs.end(), index);
}

const FntGlyph* FntFile::glyph(std::uint16_t code_unit) const {
    const auto it = glyphs.find(code_unit);
    return it == glyphs.end() ? nullptr : &it->second;
}

bool FntFile::draws(std::uint16_t code_unit) const {
    const FntGlyph* g = glyph(code_unit);
    return g != nullptr && !shared(g->index);
}

std::vector<std::pair<std::uint16_t, const FntGlyph*>> FntFile::drawn_codepoints() const {
    std::vector<std::pair<std::uint16_t, const FntGlyph*>> out;
    for (const auto& [unit, g] : glyphs) {
        if (!shared(g.index)) out.emplace_back(unit, &g);
    }
    return out;
}

std::uint32_t FntFile::text_width(std::string_view text) const {
    std::uint32_t sum = 0;
    std::uint32_t count = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        const char32_t c = util::text::utf8::decode_at(text, pos);
        if (c > 0xFFFF) continue;
        if (const FntGlyph* g = glyph(static_cast<std::uint16_t>(c))) {
            sum += g->width;
            ++count;
        }
    }
    return count > 0 ? sum + count - 1 : 0;
}

}  // namespace zarnik::assets::formats
